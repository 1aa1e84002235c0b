/*
 * Builds the program's main window, a tabbed set of label designs with menus, toolbars, tool
 * windows and a status bar, and passes commands on to the design whose tab is current. FormCreate
 * loads the settings first and creates the actions next, since the other parts look them up by
 * object name. FDocuments, the tabs and the pages of JvPageList1 share one index, so code that
 * adds or removes a design has to keep the three in step. Designs report captions, marks and
 * command states back through the host methods near the end, and FormClose stores layout and
 * settings once.
 */
#include "workspace/main/frm_veltrane_main.h"

#include <QAction>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QKeyEvent>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "controls/form_teardown.h"
#include "controls/plain_text.h"
#include "controls/screen_area.h"
#include "controls/themed_controls.h"
#include "core/document/cd_label.h"
#include "core/document/doc_edit.h"
#include "core/document/cd_side.h"
#include "core/settings/registry_center.h"
#include "core/settings/setting_names.h"
#include "core/stream/stream_io.h"
#include "platform/base/delphi_math.h"
#include "platform/base/file_io.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"
#include "controls/alt_fix.h"
#include "controls/hint_window.h"
#include "controls/theme.h"
#include "workspace/document/doc_command_hooks.h"
#include "workspace/document/doc_commands.h"
#include "workspace/editors/frm_edit_shape.h"
#include "workspace/editors/frm_text_edit.h"
#include "workspace/document/picture_files.h"
#include "workspace/editors/frm_toolbox.h"
#include "workspace/document/doc_label_host.h"
#include "workspace/document/frm_doc.h"
#include "workspace/main/dropped_files.h"
#include "workspace/main/main_actions.h"
#include "workspace/main/startup.h"
#include "printing/ui/print_command.h"
#include "workspace/pictures/frm_image_browser.h"
#include "workspace/pictures/picture_hooks.h"
#include "workspace/dialogs/frm_fields_editor.h"
#include "workspace/main/new_wizard_command.h"
#include "workspace/pictures/acquire_image.h"
#include "workspace/pictures/export_part.h"
#include "workspace/pictures/frm_pic_prop.h"
#include "disc/ui/frm_file_list.h"
#include "services/frm_config_wizard.h"
#include "workspace/dialogs/frm_label_properties.h"
#include "printing/ui/frm_printer_setup.h"
#include "platform/help/help.h"
#include "platform/lang/language_file.h"
#include "controls/form_texts.h"
#include "services/error_reporting.h"
#include "services/frm_about.h"
#include "services/frm_check_updates.h"
#include "services/frm_language.h"
#include "services/frm_options.h"
#include "services/frm_tutorial_balloon.h"
#include "services/tip_of_the_day.h"
#include "services/web_pages.h"
#include "platform/shell/folders.h"

namespace names = settings::names;


TfrmVeltraneMain* frmVeltraneMain = nullptr;

namespace {

// The toolbars' and docks' places, under their own key beside the settings.
const QString kToolbarsKey = QStringLiteral("\\Toolbars\\Free");
const QString kToolbarsState = QStringLiteral("State");
const QString kWindowGeometry = QStringLiteral("Geometry");
// Given to both saveState and restoreState. Qt refuses a state saved under another number, so
// changing this value drops the toolbar arrangement users have stored and leaves the one built in
// code.
constexpr int kLayoutVersion = 1;

// Repainting of a widget held off while a document is built; released on every path.
class TUpdateLock {
 public:
  // The former state is remembered instead of assuming that updates were on. An inner lock on the
  // same widget then puts back "off", and painting resumes when the outermost lock ends.
  explicit TUpdateLock(QWidget* w) : FWidget(w), FWas(w->updatesEnabled()) {
    FWidget->setUpdatesEnabled(false);
  }
  ~TUpdateLock() { FWidget->setUpdatesEnabled(FWas); }
  TUpdateLock(const TUpdateLock&) = delete;
  TUpdateLock& operator=(const TUpdateLock&) = delete;

 private:
  QWidget* FWidget;
  bool FWas;
};

// Fills the first %s with a and then looks for another one for b: "%s: %s" with "a.vrx" and "full"
// gives "a.vrx: full". A text without a placeholder comes back unchanged, so a translation that
// leaves one out does no harm.
QString Formatted(int id, const QString& a, const QString& b = {}) {
  QString text = MainText(id);
  const qsizetype first = text.indexOf(QLatin1String("%s"));
  if (first >= 0) text.replace(first, 2, a);
  const qsizetype second = text.indexOf(QLatin1String("%s"));
  if (second >= 0) text.replace(second, 2, b);
  return text;
}

// Icons from the desktop's icon theme for the commands that have a usual one.
const QHash<QString, QString>& CommandIcons() {
  // The keys are the object names of the actions, and BuildActions looks each action up here. A
  // command that is not listed gets an empty name and stays without an icon, so renaming an action
  // means renaming its key too.
  static const QHash<QString, QString> icons = {
      {"ANew", "document-new"},           {"AOpen", "document-open"},
      {"ASave", "document-save"},         {"ASaveAs", "document-save-as"},
      {"APrint", "document-print"},       {"APrintSetup", "document-page-setup"},
      {"AExportCurrent", "document-send"}, {"AExit", "application-exit"},
      {"EditUndo1", "edit-undo"},         {"EditRedo1", "edit-redo"},
      {"EditCut1", "edit-cut"},           {"EditCopy1", "edit-copy"},
      {"EditPaste1", "edit-paste"},       {"ADelete", "edit-delete"},
      {"ASelectAll", "edit-select-all"},  {"AProperties", "document-properties"},
      {"AInsertPicture", "insert-image"}, {"AInsertText", "insert-text"},
      {"AInsertShape", "insert-object"},  {"AScan", "scanner"},
      {"AZoomIn", "zoom-in"},             {"AZoomOut", "zoom-out"},
      {"AZoomPage", "zoom-fit-best"},     {"AZoomSelected", "zoom-original"},
      {"ABookPrev", "go-previous"},       {"ABookNext", "go-next"},
      {"ABookAdd", "list-add"},           {"ABookDelete", "list-remove"},
      {"ABookPageLeft", "go-first"},      {"ABookPageRight", "go-last"},
      {"AMoveToFront", "go-top"},         {"AMoveToBack", "go-bottom"},
      {"AMoveUp", "go-up"},               {"AMoveDown", "go-down"},
      {"ACenterHoriz", "format-justify-center"}, {"AAlignLeft", "format-justify-left"},
      {"AAlignRight", "format-justify-right"},   {"ALock", "changes-prevent"},
      {"ALockRatio", "insert-link"},      {"AContents", "help-contents"},
      {"AAbout", "help-about"},           {"AConfig", "preferences-system"},
      {"AReadDrive", "media-optical"},    {"ASideBkColor", "applications-graphics"},
      {"ARotate90", "object-rotate-left"}, {"ARotate270", "object-rotate-right"},
      {"AInsertCircledText", "format-text-direction-ltr"},
      {"ANewFromTemplate", "document-open-recent"},
  };
  return icons;
}

// The help context of control, else of the nearest control around it in its window (an open
// list belongs to the window it drops from); 0, the contents, when none has one.
int WindowHelpContext(const QWidget* control) {
  if (!control) return 0;
  // Popups opened from popups are climbed one at a time until an ordinary window is reached. A
  // popup without a parent ends the climb and is then searched as the window itself.
  const QWidget* window = control->window();
  while (window->windowType() == Qt::Popup && window->parentWidget()) window = window->parentWidget()->window();
  return HelpContextOf(control, window);
}

}  // namespace

// ---- creation ------------------------------------------------------------------------------

TfrmVeltraneMain::TfrmVeltraneMain(const TMainWindowOptions& options, QWidget* parent)
    : QMainWindow(parent) {
  // Set before FormCreate, so code that runs while the window is still being built already finds
  // it through the global pointer.
  frmVeltraneMain = this;
  FormCreate(options);
}

TfrmVeltraneMain::~TfrmVeltraneMain() {
  DisconnectChildren(this);
  // Reached without a close event, for example when the window is simply deleted, FormClose still
  // stores layout and settings here. FormCloseQuery is not called on this path, so nobody is asked
  // about unsaved designs.
  if (!FClosed) FormClose();
  // The window owns both the label host and the settings object. The former ones are put back
  // before the members are destroyed, or the program-wide pointers would be left on freed objects.
  SetLabelHost(FPreviousLabelHost);
  SetSettings(FPreviousSettings);
  // The pointer is cleared only while it still names this window; a main window created later has
  // put itself there and keeps its place.
  if (frmVeltraneMain == this) frmVeltraneMain = nullptr;
}

void TfrmVeltraneMain::FormCreate(const TMainWindowOptions& options) {
  RegisterMainTexts();
  setObjectName(QStringLiteral("frmVeltraneMain"));
  setWindowTitle(QStringLiteral("Quillora"));
  setMinimumSize(450, 300);
  resize(1009, 709);
  setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
  setAcceptDrops(true);

  // The settings, and the window's position from them.
  FRC = std::make_unique<TRegistryCenter>(options.storeFile);
  settings::SetupProgramSettings(*FRC);
  FRC->LoadValues();
  FPreviousSettings = SetSettings(FRC.get());
  // Settings stored by Options take effect at once: here the size toolbar's steps (the open
  // designs subscribe themselves).
  connect(&FRC->Notice(), &TSettingsNotice::Changed, this,
          &TfrmVeltraneMain::UpdateSizeIncrements);
  FLabelHost = std::make_unique<TDocLabelHost>();
  FPreviousLabelHost = SetLabelHost(FLabelHost.get());

  CopyShippedFilesOnce();

  // The language of the settings (a built-in one or a language file of the program folder); the
  // first start takes the locale's once the window is up.
  if (const QString language = settings::Get<settings::Language>(FRC->Values());
      !language.isEmpty())
    settings::Set<settings::Language>(
        FRC->Values(), lang::ApplyLanguage(language, GetExeFolder(), QLocale::system().name()));
  // The language has to be in force before the Build methods run, because they fetch their
  // captions with MainText while creating the widgets.
  FollowQtTexts(lang::CurrentLanguage());

  // The order is needed. Centre, menus and toolbars look up the actions; the toolbars hang
  // FRecentMenu, made by BuildMenus, on the Open button; BuildDocks fills the Toolbars1 menu and
  // creates FToolbox, which InstallDocumentCommandHooks dereferences further down.
  BuildActions();
  BuildCentre();
  BuildMenus();
  BuildToolbars();
  BuildDocks();
  BuildStatusBar();

  // Accelerator underlines follow the Alt key; hints are drawn in the theme's look.
  FAltFix = new TVistaAltFix(this);
  FHint = new TmbTBXHint(this);
  FHint->setObjectName(QStringLiteral("mbTBXHint1"));
  InstallDocumentCommandHooks();
  // The key preview of every window of the program (F1; the arrows on a design).
  qApp->installEventFilter(this);
  ApplyTheme(settings::Get<settings::Style>(FRC->Values()));
  if (settings::Get<settings::Server>(FRC->Values()).isEmpty())
    settings::Set<settings::Server>(FRC->Values(), settings::Server::Default());

  PictureDialogs().Load(settings::Get<settings::LastImgFilter>(FRC->Values()));
  LoadRecentFiles();
  LoadSettingsBlobs();
  if (QAction* a = Action(QStringLiteral("ALockRatio")))
    a->setChecked(settings::Get<settings::LastLockRatio>(FRC->Values()));

  // Size and place are set before the window is shown, so it comes up where it belongs. The
  // arrangement of toolbars and tool windows waits for the first showEvent, which calls FormShow.
  RestoreLayout();
  if (options.show) show();
  // BuildCentre made a tab with no design behind it. Unless a design has come in by now, an empty
  // one is created to fill that tab.
  if (DocumentCount() == 0) ANewExecute();

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(500);
  // Fires once, half a second after the start. Timer1Timer starts it again itself while files
  // named at start are still waiting to be opened.
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, &TfrmVeltraneMain::Timer1Timer);
  if (options.startTimer) Timer1->start();
  UpdateSizeIncrements();
}

void TfrmVeltraneMain::CopyShippedFilesOnce() {
  // Needs the loaded settings, since the flag comes from them. It is set only after a run without
  // failures; an exception is swallowed so that the program still starts, and the unset flag then
  // brings another try at the next start.
  if (settings::Get<settings::LayoutsMoved>(FRC->Values())) return;
  try {
    const startup::TShippedCopy r = startup::CopyShippedFiles(
        GetExeFolder(), startup::UserLayoutsFolder(), startup::UserTemplatesFolder());
    // Tried again at the next start when a file could not be copied.
    if (r.failed == 0) settings::Set<settings::LayoutsMoved>(FRC->Values(), true);
  } catch (const std::exception&) {
  }
}

void TfrmVeltraneMain::LoadSettingsBlobs() {
  // The wizard's last answers: only a record of the right size, else the defaults.
  const std::optional<QByteArray> wizard =
      FRC->ReadBinary(QString(), names::kNewWizardData, TNewWizardData::kSize);
  std::optional<TNewWizardData> data;
  if (wizard) data = TNewWizardData::FromBytes(*wizard);
  // A missing record and one that FromBytes rejects both leave data empty, so both end in the same
  // defaults. These are kept in memory and not written back at this point.
  if (data) {
    FNewWizardData = *data;
  } else {
    FNewWizardData = TNewWizardData{};
    DefaultNewWizardData(FNewWizardData);
  }
  // The default text font: a value of another size counts as missing.
  const std::optional<QByteArray> font =
      FRC->ReadBinary(QString(), names::kDefaultTextFont, TFontRecord::kSize);
  TFontRecord rec;
  if (!font || !TFontRecord::FromBytes(*font, &rec)) rec = TFontRecord{};
  // Catches a record that was never stored as well as one of the right size whose name is empty or
  // whose size is 0. The replacement is written back at once, so other readers of the stored value
  // find a usable font.
  if (rec.Name.isEmpty() || rec.Size == 0) {
    rec = TFontRecord{};
    rec.Name = QByteArrayLiteral("Arial");
    rec.Size = 12;
    rec.Charset = 1;
    FRC->WriteBinary(QString(), names::kDefaultTextFont, rec.ToBytes());
  }
  // A template path of the program's own templates moves to the templates folder in use.
  const QString relocated = RelocateTemplatePath(
      FNewWizardData.Template, GetExeFolder() + QStringLiteral("Templates/"), GetTemplatesFolder());
  // The record is stored again only when the path really moved, so an ordinary start writes
  // nothing here.
  if (relocated != FNewWizardData.Template) {
    FNewWizardData.Template = relocated;
    FRC->WriteBinary(QString(), names::kNewWizardData, FNewWizardData.ToBytes());
  }
}

void TfrmVeltraneMain::BuildActions() {
  FActions = CreateCommandActions(this, this);  // added to the window: keys work anywhere in it
  FViewGroup = new QActionGroup(this);
  FViewGroup->setExclusive(true);
  for (QAction* a : FActions) {
    const QString name = a->objectName();
    FActionByName.insert(name, a);
    const QString icon = CommandIcons().value(name);
    if (!icon.isEmpty()) a->setIcon(QIcon::fromTheme(icon));
    // Any action whose name begins with "AView" joins the exclusive group, where checking one
    // unchecks the others. An action that does not choose a part must therefore not use that
    // prefix.
    if (name.startsWith(QLatin1String("AView"))) FViewGroup->addAction(a);
  }
  // The group needs a starting choice; the front is checked until a design reports the part it
  // shows.
  if (QAction* a = Action(QStringLiteral("AViewFront"))) a->setChecked(true);
}

void TfrmVeltraneMain::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("TBMainMenu"));
  // Creates a menu and stores its text number in the TextId property. RetranslateUi finds the
  // menus again by that property, so a menu made without it would keep its first language.
  auto menu = [](QWidget* parent, const char* name, int textId) {
    auto* m = new QMenu(MainText(textId), parent);
    m->setObjectName(QLatin1String(name));
    m->setProperty("TextId", textId);
    return m;
  };
  // A null entry in the list gives a separator. A name with no action behind it is skipped without
  // a message, so a misspelt name shows up merely as a missing menu entry.
  auto add = [this](QMenu* m, std::initializer_list<const char*> names) {
    for (const char* n : names) {
      if (!n) {
        m->addSeparator();
      } else if (QAction* a = Action(QLatin1String(n))) {
        m->addAction(a);
      }
    }
  };
  // File
  QMenu* file = menu(bar, "File1", maintext::kMenuFile);
  add(file, {"ANew", "ANewWizard", "ANewFromTemplate", "AOpen", "ASave", "ASaveAs", "AClose", nullptr});
  QMenu* exportMenu = menu(file, "Export1", maintext::kMenuExport);
  add(exportMenu, {"AExportFront", "AExportInside", "AExportBack", "AExportSleeve", "AExportDVD",
                   "AExportBooklet", "AExportCDLabel", "AExportBus"});
  file->addMenu(exportMenu);
  file->addSeparator();
  add(file, {"APrintSetup", "APrint", nullptr});
  FRecentMenu = menu(file, "MRUList", maintext::kMenuRecent);
  FRecentMenu->setIcon(QIcon::fromTheme(QStringLiteral("document-open-recent")));
  file->addMenu(FRecentMenu);
  file->addSeparator();
  add(file, {"AExit"});
  bar->addMenu(file);
  // Edit
  QMenu* edit = menu(bar, "Edit1", maintext::kMenuEdit);
  add(edit, {"EditUndo1", "EditRedo1", nullptr, "EditCut1", "EditCopy1", "EditPaste1", nullptr,
             "ASelectAll"});
  bar->addMenu(edit);
  // Label
  QMenu* label = menu(bar, "Label1", maintext::kMenuLabel);
  add(label, {"ASideBkColor", "ASetBackground", "AClearBackground", "ABkProperties", nullptr,
              "AFileList", "AColInc", "AColDec", "AReadDrive", nullptr, "ACustomFields", nullptr,
              "AEditSpine", "AGetDimFromLayout", "ALabelProperties"});
  bar->addMenu(label);
  // Object
  QMenu* object = menu(bar, "Object1", maintext::kMenuObject);
  QMenu* insert = menu(object, "Insert1", maintext::kMenuInsert);
  add(insert, {"AInsertPicture", "AScan", "AInsertShape", "AInsertText", "AInsertCircledText"});
  object->addMenu(insert);
  add(object, {"ADelete", nullptr, "AGroup", "AUngroup", "ALock", nullptr});
  QMenu* arrange = menu(object, "Arrange1", maintext::kMenuArrange);
  add(arrange, {"AAlignHPage", "AAlignVPage", "ACenterHoriz", "ACenterVert", "AAlignLeft",
                "AAlignRight", "AAlignTop", "AAlignBottom", nullptr, "AMoveUp", "AMoveDown",
                "AMoveToFront", "AMoveToBack"});
  object->addMenu(arrange);
  QMenu* rotate = menu(object, "Rotate1", maintext::kMenuRotate);
  add(rotate, {"ARotate270", "ARotate180", "ARotate90"});
  object->addMenu(rotate);
  QMenu* picture = menu(object, "Picture2", maintext::kMenuPicture);
  add(picture, {"ASetAsBackground", "AResetSize", "AResetRatioKeepHor", "AResetRatioKeepVer"});
  object->addMenu(picture);
  add(object, {"AChangeBkColor", nullptr, "AProperties"});
  bar->addMenu(object);
  // Booklet
  QMenu* booklet = menu(bar, "Booklet1", maintext::kMenuBooklet);
  add(booklet, {"ABookPrev", "ABookNext", "ABookAdd", "ABookDelete", "ABookPageLeft",
                "ABookPageRight"});
  bar->addMenu(booklet);
  // View
  QMenu* view = menu(bar, "View1", maintext::kMenuView);
  // Left empty here: the first call of ApplyTheme fills it with the theme names.
  FStyleMenu = menu(view, "Style1", maintext::kMenuStyle);
  view->addMenu(FStyleMenu);
  // BuildDocks finds this menu by its object name and fills it, because the bars and tool windows
  // it lists do not exist yet.
  QMenu* toolbars = menu(view, "Toolbars1", maintext::kMenuToolbars);
  view->addMenu(toolbars);
  add(view, {"AViewFront", "AViewInside", "AViewBack", "AViewSleeve", "AViewDVD", "AViewBooklet",
             "AViewLabel", "AViewBus", nullptr, "AZoomIn", "AZoomOut", "AZoomSelected",
             "AZoomPage"});
  bar->addMenu(view);
  // Tools
  QMenu* tools = menu(bar, "Tools1", maintext::kMenuTools);
  add(tools, {"AConfigWizard", "AConfig", "ALanguage"});
  bar->addMenu(tools);
  // Help
  QMenu* help = menu(bar, "Help1", maintext::kMenuHelp);
  add(help, {"AContents", "AResetTutorials", "ATipOfTheDay"});
  // This entry is created here and not taken from the action list, so TranslateActions does not
  // reach it; RetranslateUi looks it up as About1 and sets its text separately.
  QAction* about = help->addAction(MainText(maintext::kMenuAbout));
  about->setObjectName(QStringLiteral("About1"));
  about->setIcon(QIcon::fromTheme(QStringLiteral("help-about")));
  connect(about, &QAction::triggered, this, [this] { AAboutExecute(); });
  help->addSeparator();
  add(help, {"ACheckForUpdates", nullptr, "ASendMail", "AOnlineSupport", "ASupportForum",
             "AProductWebPage"});
  bar->addMenu(help);
  // The stored list has not been loaded at this point, so the menu first gets its disabled "empty"
  // line. LoadRecentFiles rebuilds it later in FormCreate.
  RebuildRecentMenu();
}

void TfrmVeltraneMain::BuildToolbars() {
  auto bar = [this](const char* name, int textId) {
    auto* t = new QToolBar(MainText(textId), this);
    // saveState and restoreState recognise toolbars and docks by their object names. Renaming one
    // makes its stored place and visibility unusable.
    t->setObjectName(QLatin1String(name));
    t->setProperty("TextId", textId);
    t->setIconSize(QSize(16, 16));
    t->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Toolbars dock at the top or the bottom; the sides hold the tool windows.
    t->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    return t;
  };
  auto add = [this](QToolBar* t, std::initializer_list<const char*> names) {
    for (const char* n : names) {
      if (!n) t->addSeparator();
      else if (QAction* a = Action(QLatin1String(n))) t->addAction(a);
    }
  };
  TBMainToolbar = bar("TBMainToolbar", maintext::kTbMain);
  add(TBMainToolbar, {"ANew", "AOpen", "ASave", nullptr, "APrint", "AExportCurrent"});
  // The recent files drop down beside Open.
  if (auto* open = qobject_cast<QToolButton*>(TBMainToolbar->widgetForAction(Action(QStringLiteral("AOpen"))))) {
    // The button shares the menu object of the File menu, so one RebuildRecentMenu updates both
    // places.
    open->setMenu(FRecentMenu);
    open->setPopupMode(QToolButton::MenuButtonPopup);
  }
  TBEditToolbar = bar("TBEditToolbar", maintext::kTbEdit);
  add(TBEditToolbar, {"EditUndo1", "EditRedo1", nullptr, "EditCut1", "EditCopy1", "EditPaste1",
                      "ADelete"});
  TBObjectToolbar = bar("TBObjectToolbar", maintext::kTbObject);
  add(TBObjectToolbar, {"AInsertText", "AInsertCircledText", "AInsertPicture", "AInsertShape",
                        "AScan", nullptr, "AMoveToFront", "AMoveToBack", nullptr, "ARotate270",
                        "ARotate90", "ALock", nullptr, "AProperties"});
  TBZoomToolbar = bar("TBZoomToolbar", maintext::kTbZoom);
  add(TBZoomToolbar, {"AZoomOut"});
  TBXComboBoxItem1 = new TmbTBXComboBox(TBZoomToolbar);
  TBXComboBoxItem1->setObjectName(QStringLiteral("TBXComboBoxItem1"));
  TBXComboBoxItem1->setEditable(true);
  // The list offers 25% to 200% in eight steps of 25. Typed values may go further, as
  // ParseZoomText accepts up to 500.
  for (int z = 25; z <= 200; z += 25) TBXComboBoxItem1->addItem(QString::number(z) + '%');
  TBXComboBoxItem1->setCurrentText(QStringLiteral("100%"));
  TBXComboBoxItem1->setToolTip(MainText(maintext::kZoomPercent));
  TBXComboBoxItem1->setMinimumContentsLength(5);
  connect(TBXComboBoxItem1, &QComboBox::textActivated, this, [this] { ApplyZoomBox(); });
  if (QLineEdit* e = TBXComboBoxItem1->lineEdit())
    connect(e, &QLineEdit::returnPressed, this, [this] { ApplyZoomBox(); });
  TBZoomToolbar->addWidget(TBXComboBoxItem1);
  add(TBZoomToolbar, {"AZoomIn", "AZoomSelected", "AZoomPage"});
  TBBookletToolbar = bar("TBBookletToolbar", maintext::kTbBooklet);
  add(TBBookletToolbar, {"ABookPrev"});
  TBXEditItem1 = new TmbTBXEdit(TBBookletToolbar);
  TBXEditItem1->setObjectName(QStringLiteral("TBXEditItem1"));
  TBXEditItem1->setText(QStringLiteral("1 / 1"));
  TBXEditItem1->setToolTip(MainText(maintext::kPageNumber));
  TBXEditItem1->setAlignment(Qt::AlignCenter);
  TBXEditItem1->setFixedWidth(64);
  TBXEditItem1->setEnabled(false);  // until a design shows its booklet
  // TBXEditItem1Accept answers with the text the box has to show next, so whatever was typed is
  // replaced by the command's own reply.
  connect(TBXEditItem1, &QLineEdit::returnPressed, this,
          [this] { TBXEditItem1->setText(FCommands.TBXEditItem1Accept(TBXEditItem1->text())); });
  TBBookletToolbar->addWidget(TBXEditItem1);
  add(TBBookletToolbar, {"ABookNext", nullptr, "ABookAdd", "ABookDelete", nullptr,
                         "ABookPageLeft", "ABookPageRight"});
  TBSizeToolbar = bar("TBSizeToolbar", maintext::kTbSize);
  auto box = [this](const char* name, int tag, int tip) {
    auto* s = new TmbTBXFloatSpinEdit(TBSizeToolbar);
    s->setObjectName(QLatin1String(name));
    s->setProperty("Tag", tag);
    s->setToolTip(MainText(tip));
    s->setDecimals(3);
    s->setRange(-10000, 10000);
    s->setFixedWidth(84);
    s->setEnabled(false);  // the document enables the boxes that fit its selection
    s->setKeyboardTracking(false);  // a typed value applies on Enter or when the box is left
    // The tag, 1 to 4 for left, top, width and height, tells SizeBoxChanged which measure was
    // edited. The signal also follows a setValue from code, which is why ShowSizeToolbar blocks it
    // while it fills the boxes.
    connect(s, &QDoubleSpinBox::valueChanged, this, [this, tag](double value) {
      const QAction* lock = Action(QStringLiteral("ALockRatio"));
      FCommands.SizeBoxChanged(tag, value, lock && lock->isChecked());
    });
    TBSizeToolbar->addWidget(s);
    return s;
  };
  ObjX = box("ObjX", 1, maintext::kLeftPosition);
  ObjY = box("ObjY", 2, maintext::kTopPosition);
  ObjWidth = box("ObjWidth", 3, maintext::kWidth);
  ObjHeight = box("ObjHeight", 4, maintext::kHeight);
  add(TBSizeToolbar, {"ALockRatio"});
  TBViewToolbar = bar("TBViewToolbar", maintext::kTbView);
  TBViewToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  add(TBViewToolbar, {"AViewFront", "AViewInside", "AViewBack", "AViewSleeve", "AViewDVD",
                      "AViewBooklet", "AViewLabel", "AViewBus"});

  // Three rows at the top; the view toolbar is hidden at first.
  addToolBar(Qt::TopToolBarArea, TBMainToolbar);
  addToolBar(Qt::TopToolBarArea, TBEditToolbar);
  addToolBar(Qt::TopToolBarArea, TBObjectToolbar);
  addToolBarBreak(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, TBZoomToolbar);
  addToolBar(Qt::TopToolBarArea, TBBookletToolbar);
  addToolBar(Qt::TopToolBarArea, TBSizeToolbar);
  addToolBarBreak(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, TBViewToolbar);
  TBViewToolbar->hide();
}

void TfrmVeltraneMain::BuildDocks() {
  // Makes a dock holding a panel with a short grey text. Both docks get their real content further
  // down through setWidget, which takes the place of that panel.
  auto dock = [this](const char* name, int textId, int placeholder, int minW, int minH) {
    auto* d = new QDockWidget(MainText(textId), this);
    d->setObjectName(QLatin1String(name));
    d->setProperty("TextId", textId);
    d->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto* panel = new TmbTBXPanel(d);
    panel->setObjectName(QLatin1String(name) + QStringLiteral("Panel"));
    panel->setMinimumSize(minW, minH);
    auto* layout = new QVBoxLayout(panel);
    auto* text = new QLabel(MainText(placeholder), panel);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text->setEnabled(false);
    layout->addWidget(text);
    layout->addStretch(1);
    d->setWidget(panel);
    return d;
  };
  TBImageBrowser = dock("TBImageBrowser", maintext::kTbImageBrowser, maintext::kBrowserPlaceholder, 155, 200);
  TBToolbox = dock("TBToolbox", maintext::kTbToolbox, maintext::kToolboxPlaceholder, 230, 300);
  // The toolbox follows the selection of the active design.
  FToolbox = new TfrmToolbox(this, TBToolbox);
  // The toolbox names a main window command and it runs as if chosen from a menu, provided it
  // exists and is enabled; otherwise the request has no effect.
  FToolbox->OnMainCommand = [this](const QString& name) {
    if (QAction* a = Action(name); a && a->isEnabled()) a->trigger();
  };
  FToolbox->LoadPrintLayouts();
  FToolbox->SetPanelStates(settings::Get<settings::ToolboxStates>(FRC->Values()));
  TBToolbox->setWidget(FToolbox);
  // Pictures of a folder, added to the active design or dragged onto it.
  auto* browser = new TfrmImageBrowser(TBImageBrowser);
  // Answers false when no design is active, and otherwise whatever the design says about the
  // insertion, so the browser can tell whether the picture arrived.
  browser->OnInsertPicture = [this](const QString& fileName) {
    TfrmDoc* doc = GetActiveDocument();
    return doc && doc->InsertPictureFile(fileName);
  };
  TBImageBrowser->setWidget(browser);
  addDockWidget(Qt::LeftDockWidgetArea, TBImageBrowser);
  addDockWidget(Qt::RightDockWidgetArea, TBToolbox);
  // The browser starts wide enough for its toolbars and some of the folder names.
  resizeDocks({TBImageBrowser, TBToolbox}, {std::max(260, browser->minimumWidth()), 240}, Qt::Horizontal);

  // View > Toolbars shows or hides each bar and tool window.
  if (auto* toolbars = findChild<QMenu*>(QStringLiteral("Toolbars1"))) {
    // Qt keeps the text of a toggle action equal to the title of its bar or dock, so these entries
    // change language when RetranslateUi sets the window titles.
    for (QToolBar* t : {TBMainToolbar, TBEditToolbar, TBObjectToolbar, TBViewToolbar,
                        TBZoomToolbar, TBSizeToolbar, TBBookletToolbar})
      toolbars->addAction(t->toggleViewAction());
    toolbars->addSeparator();
    toolbars->addAction(TBToolbox->toggleViewAction());
    toolbars->addAction(TBImageBrowser->toggleViewAction());
  }
}

void TfrmVeltraneMain::BuildCentre() {
  Panel1 = new TmbTBXPanel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* layout = new QVBoxLayout(Panel1);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  JvPageList1 = new QStackedWidget(Panel1);
  JvPageList1->setObjectName(QStringLiteral("JvPageList1"));
  JvTabBar1 = new TmbTBXJvTabBar(Panel1);
  JvTabBar1->setObjectName(QStringLiteral("JvTabBar1"));
  JvTabBar1->setShape(QTabBar::RoundedSouth);
  JvTabBar1->setTabsClosable(true);
  JvTabBar1->setExpanding(false);
  JvTabBar1->setDocumentMode(true);
  // This tab has no design yet: the bar counts one tab while FDocuments is empty. AddDocumentTab
  // takes it over for the first design, and the signals are connected below, after it was added,
  // so its creation does not call JvTabBar1TabSelected.
  JvTabBar1->addTab(MainText(maintext::kUntitled));
  JvTabBar1->setContextMenuPolicy(Qt::ActionsContextMenu);
  for (const char* n : {"ANew", "ASave", "ASaveAs", "AClose"})
    if (QAction* a = Action(QLatin1String(n))) JvTabBar1->addAction(a);
  connect(JvTabBar1, &QTabBar::currentChanged, this, &TfrmVeltraneMain::JvTabBar1TabSelected);
  connect(JvTabBar1, &QTabBar::tabCloseRequested, this, [this](int index) {
    // The close button of a tab in the background can be pressed too. Its design is brought to the
    // front first, so that the question about saving appears over the design it concerns.
    JvTabBar1->setCurrentIndex(index);
    JvTabBar1TabClosed(index);
  });
  layout->addWidget(JvPageList1, 1);
  layout->addWidget(JvTabBar1);
  setCentralWidget(Panel1);
}

void TfrmVeltraneMain::BuildStatusBar() {
  QStatusBar* s = statusBar();
  s->setObjectName(QStringLiteral("StatusBar1"));
  // The left panel takes the text designs send through SetStatusText; the right one shows the
  // hints from AppHint.
  FStatusPanel0 = new QLabel(s);
  FStatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
  FStatusPanel0->setFixedWidth(200);
  FStatusPanel0->setAlignment(Qt::AlignCenter);
  FStatusPanel1 = new QLabel(s);
  FStatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
  FStatusPanel1->setMinimumWidth(200);
  FStatusPanel1->setText(MainText(maintext::kReady));
  s->addWidget(FStatusPanel0);
  s->addWidget(FStatusPanel1, 1);
}

void TfrmVeltraneMain::ApplyTheme(const QString& name) {
  // The name that comes back is kept, not the one asked for, since the two may differ. FTheme is
  // what the menu checks below and what FormClose stores.
  FTheme = ::ApplyTheme(name);
  const QStringList names = ThemeNames();
  // View > Style lists the themes; the current one is checked.
  if (!FStyleMenu) return;
  // The entries are created on the first call and stay for good; later calls only move the check
  // mark. setChecked does not emit triggered, so the loop below cannot call ApplyTheme again.
  if (FStyleMenu->isEmpty()) {
    auto* group = new QActionGroup(FStyleMenu);
    group->setExclusive(true);
    for (const QString& n : names) {
      QAction* a = FStyleMenu->addAction(ThemeCaption(n));
      a->setObjectName(QStringLiteral("Style_") + n);
      a->setData(n);
      a->setCheckable(true);
      group->addAction(a);
      connect(a, &QAction::triggered, this, [this, n] { ApplyTheme(n); });
    }
  }
  for (QAction* a : FStyleMenu->actions()) a->setChecked(a->data().toString() == FTheme);
}

void TfrmVeltraneMain::RestoreLayout() {
  // Left and Top place the window's frame (its title bar included); the first start centres
  // it on the screen's free area.
  TFormPosition pos{x(), y(), width(), height(), false};
  // These are the defaults handed to LoadFormPosition. On a free area of 1920 x 1040 at the
  // origin, the 1009 x 709 window gets left 455 and top 165. The lower bound of 0 keeps the title
  // bar reachable when the window is larger than the area.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect free = screen->availableGeometry();
    pos.Left = free.left() + std::max(0, (free.width() - width()) / 2);
    pos.Top = free.top() + std::max(0, (free.height() - height()) / 2);
  }
  QList<QRect> screens;
  for (QScreen* s : QGuiApplication::screens()) screens << s->availableGeometry();
  FRC->LoadFormPosition(pos, screens);
  // A stored size below the window's minimum is taken as unusable, and then neither size nor place
  // is applied.
  if (pos.Width >= minimumWidth() && pos.Height >= minimumHeight()) {
    resize(pos.Width, pos.Height);
    move(pos.Left, pos.Top);
  }
  // Applied after the plain position, so where Qt's own geometry record exists and is accepted, it
  // decides.
  if (const auto geometry = FRC->ReadBinary(kToolbarsKey, kWindowGeometry))
    restoreGeometry(*geometry);
  if (pos.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmVeltraneMain::FormShow() {
  // Toolbar and tool-window positions, as the last run left them.
  if (const auto state = FRC->ReadBinary(kToolbarsKey, kToolbarsState))
    restoreState(*state, kLayoutVersion);
  // A floating tool window is shown while the main window is still coming up, and a window shown
  // before the one it belongs to ends behind it: once the main window is on the screen, each
  // comes up again where it was left, inside the screen, above the main window.
  QTimer::singleShot(0, this, [this] {
    for (QDockWidget* dock : {TBToolbox, TBImageBrowser}) {
      if (!dock || !dock->isFloating() || !dock->isVisible()) continue;
      // Read before hide() and set again before show(), because a window shown anew could
      // otherwise be placed elsewhere by the system.
      const QRect where = dock->geometry();
      dock->hide();
      dock->setGeometry(where);
      KeepWindowOnScreen(*dock);
      dock->show();
      dock->raise();
    }
  });
  if (FToolbox) FToolbox->ScrollToTop();
}

void TfrmVeltraneMain::SaveLayout() {
  FRC->WriteBinary(kToolbarsKey, kToolbarsState, saveState(kLayoutVersion));
  FRC->WriteBinary(kToolbarsKey, kWindowGeometry, saveGeometry());
}

void TfrmVeltraneMain::showEvent(QShowEvent* event) {
  // A show event also comes when a hidden window is shown again. Without the flag, each of these
  // would throw the toolbars back to their stored places and undo what the user moved meanwhile.
  if (!FStateRestored) {
    FStateRestored = true;
    FormShow();
  }
  QMainWindow::showEvent(event);
}

bool TfrmVeltraneMain::event(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) RetranslateUi();
  // Hints end here and do not go on to QMainWindow, which would show them as a temporary status
  // bar message covering both panels.
  if (e->type() == QEvent::StatusTip) {
    AppHint(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QMainWindow::event(e);
}

// Dropped files are only read: the answer is always Copy, so that a source offering Move never
// deletes its files; a source that cannot copy is refused.
static bool AcceptAsCopy(QDropEvent* event) {
  if (!(event->possibleActions() & Qt::CopyAction) || !drop::OffersFiles(event->mimeData())) {
    event->ignore();
    return false;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

void TfrmVeltraneMain::dragEnterEvent(QDragEnterEvent* event) { AcceptAsCopy(event); }

void TfrmVeltraneMain::dragMoveEvent(QDragMoveEvent* event) { AcceptAsCopy(event); }

void TfrmVeltraneMain::dropEvent(QDropEvent* event) {
  const QStringList files = drop::DroppedFileNames(event->mimeData());
  if (files.isEmpty() || !AcceptAsCopy(event)) return;
  drop::DropFilesOnMainWindow(*this, files, event->position().toPoint());
}

void TfrmVeltraneMain::AppHint(const QString& hint) {
  // A hint may have two parts, of which the status bar shows the second: "Open|Opens a design"
  // gives "Opens a design". Without a bar the whole text is shown, and an empty hint clears the
  // panel.
  const qsizetype bar = hint.indexOf(QLatin1Char('|'));
  FStatusPanel1->setText(bar >= 0 ? hint.mid(bar + 1) : hint);
}

void TfrmVeltraneMain::UpdateSizeIncrements() {
  // Ten pixels expressed in the measuring unit of the settings. It is worked out again whenever
  // the settings report a change, so switching the unit also changes the step of all four boxes.
  const double step = PixelsToMeasUnit(10);
  for (TmbTBXFloatSpinEdit* s : {ObjX, ObjY, ObjWidth, ObjHeight})
    if (s) s->setSingleStep(step);
}

void TfrmVeltraneMain::Timer1Timer() {
  Timer1->stop();
  // The designs named at start open first: the start-up questions come over them, whatever
  // kept the window's first showing busy.
  if (!FStartupFiles.isEmpty()) {
    // Waits another half second and looks again. The list becomes empty as soon as
    // OpenStartupFiles takes it, and the questions below then follow on the next timeout.
    Timer1->start();
    return;
  }
  // Settings that could not be read were reset: said once, before anything else asks.
  if (FRC->TakeResetNotice())
    dialogs::MessageDlg(Formatted(maintext::kSettingsReset, FRC->Store().FilePath()),
                        dialogs::mtWarning, dialogs::mbOK, this);
  TKeyValues& v = FRC->Values();
  // The language comes first (at the first start the locale's, which the user then confirms or
  // changes), so that every question after it speaks that language.
  if (settings::Get<settings::Language>(v).isEmpty()) SetLanguage(QString());
  if (settings::Get<settings::FirstStart>(v)) {
    // Cleared before the question is put, so No or closing the box counts as an answer just as Yes
    // does.
    settings::Set<settings::FirstStart>(v, false);
    const QString text = MainText(maintext::kAutoCheckQuestion) + QStringLiteral("\n\n") +
                         MainText(maintext::kAutoCheckExplained);
    const bool yes = dialogs::MessageDlg(text, dialogs::mtConfirmation, dialogs::mbYesNo, this) ==
                     dialogs::mrYes;
    // Stored before AutoCheckDue reads it below, so a Yes can already lead to a check in this same
    // pass.
    settings::Set<settings::AutoCheck>(v, yes);
  }
  // A report a crash left behind is offered first.
  OfferPendingReports(CrashReportFolder());
  if (AutoCheckDue(settings::Get<settings::AutoCheck>(v),
                   settings::Get<settings::LastAutoCheck>(v), QDateTime::currentDateTime()))
    ShowCheckUpdates(true, v, this);
  if (settings::Get<settings::ShowTipOfTheDay>(v)) ATipOfTheDayExecute();
  if (settings::Get<settings::TutStart>(v)) ATutorialExecute();
}

// ---- closing ---------------------------------------------------------------------------------

bool TfrmVeltraneMain::FormCloseQuery() {
  // Asks every design in tab order and stops at the first refusal. No design has been closed by
  // then, so a cancelled exit leaves the whole set open. A modified one is brought to the front,
  // so the user sees which design is meant.
  for (int i = 0; i < FDocuments.size(); ++i) {
    TfrmDoc* doc = FDocuments[i];
    if (doc->Modified()) JvTabBar1->setCurrentIndex(i);
    if (!doc->FormCloseQuery()) return false;
  }
  return true;
}

void TfrmVeltraneMain::closeEvent(QCloseEvent* event) {
  // A further close event after FormClose is simply accepted; the questions and the storing have
  // been done.
  if (FClosed) {
    event->accept();
    return;
  }
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

void TfrmVeltraneMain::FormClose() {
  if (FClosed) return;
  // Set before the work begins, so neither the destructor nor a call arriving while designs are
  // closing runs it a second time.
  FClosed = true;
  help::CloseHelp();  // the help goes with the program
  SaveLayout();
  TKeyValues& v = FRC->Values();
  settings::Set<settings::Style>(v, FTheme);
  if (FToolbox) settings::Set<settings::ToolboxStates>(v, FToolbox->PanelStates());
  settings::Set<settings::LastImgFilter>(
      v, PictureDialogs().LastImgFilter(settings::Get<settings::LastImgFilter>(v)));
  // Every design closes, the last first; a titled one goes to the recent files.
  while (!FDocuments.isEmpty()) {
    TfrmDoc* doc = FDocuments.last();
    // The design is still in FDocuments while it closes, so the caption and mark methods of this
    // window still accept calls for it. After that every reference goes before the object is
    // deleted, for the two tables use its address as their key.
    doc->FormClose();
    FDocuments.removeLast();
    FCaptions.remove(doc);
    FModifiedMarks.remove(doc);
    JvPageList1->removeWidget(doc);
    delete doc;
  }
  // Has to follow the loop, because the designs closed there may just have been added to the list.
  SaveRecentFiles();
  TFormPosition pos;
  // A maximised window stores the size it would return to. Its current geometry fills the screen,
  // and storing that would leave nothing to go back to at the next start.
  const QRect r = (windowState() & Qt::WindowMaximized) ? normalGeometry() : geometry();
  pos.Left = x();  // the frame's place, as the next start puts it back
  pos.Top = y();
  pos.Width = r.width();
  pos.Height = r.height();
  pos.Maximized = windowState() & Qt::WindowMaximized;
  // A settings file that cannot be written gives a warning in the log and does not keep the
  // program from closing.
  try {
    FRC->SaveFormPosition(pos);
    FRC->SaveValues();
  } catch (const std::exception& e) {
    qWarning("settings not saved: %s", e.what());
  }
}

void TfrmVeltraneMain::AExitExecute(QAction*) { close(); }

// ---- documents -------------------------------------------------------------------------------

TfrmDoc* TfrmVeltraneMain::GetActiveDocument() const {
  // The result is null before the tab bar exists and while its first tab has no design behind it.
  // Callers have to test for both cases, above all during FormCreate.
  const int i = JvTabBar1 ? JvTabBar1->currentIndex() : -1;
  if (i < 0 || i >= DocumentCount()) return nullptr;
  return FDocuments[i];
}

TfrmDoc* TfrmVeltraneMain::CreateDocument() {
  auto* doc = new TfrmDoc(this, nullptr);
  // The design gets its index here but neither tab nor page. The caller has to go on with
  // AddDocumentTab, or take it out again with RemoveDocument when something fails.
  FDocuments.append(doc);
  return doc;
}

void TfrmVeltraneMain::AddDocumentTab(TfrmDoc* doc) {
  const int index = static_cast<int>(FDocuments.indexOf(doc));
  JvPageList1->insertWidget(index, doc);
  const QString caption = doc->FileName().isEmpty() ? MainText(maintext::kUntitled)
                                                   : QFileInfo(doc->FileName()).fileName();
  FCaptions.insert(doc, caption);
  // The first design has index 0 while the bar already holds one tab, so that tab is renamed. A
  // second design has index 1 with one tab present, so a new tab is inserted.
  if (index >= JvTabBar1->count()) {
    const QSignalBlocker block(JvTabBar1);
    JvTabBar1->insertTab(index, caption);
  } else {
    JvTabBar1->setTabText(index, caption);
  }
  {
    // Without the blocker, currentChanged would activate the design before its page is in front.
    // JvTabBar1TabSelected is called once at the end instead, which also covers the case where the
    // current index does not change.
    const QSignalBlocker block(JvTabBar1);
    JvTabBar1->setCurrentIndex(index);
  }
  JvPageList1->setCurrentWidget(doc);
  doc->show();
  JvTabBar1TabSelected(index);
}

void TfrmVeltraneMain::RemoveDocument(TfrmDoc* doc) {
  const int index = static_cast<int>(FDocuments.indexOf(doc));
  // A design that is not in the list is neither removed nor deleted, so a second call with the
  // same pointer does nothing.
  if (index < 0) return;
  FDocuments.removeAt(index);
  FCaptions.remove(doc);
  FModifiedMarks.remove(doc);
  JvPageList1->removeWidget(doc);
  // The last tab stays, ready for the design ANewExecute makes next. A design that failed before
  // it got a tab has none to lose: with three tabs and three designs, a fourth has index 3 and the
  // bar is left alone.
  if (JvTabBar1->count() > 1 && index < JvTabBar1->count()) {
    const QSignalBlocker block(JvTabBar1);
    JvTabBar1->removeTab(index);
  }
  delete doc;
  // The blocked signal told nobody which tab is current now, so the matching page is brought
  // forward here. Activating that design is left to the caller.
  const int current = JvTabBar1->currentIndex();
  if (current >= 0 && current < DocumentCount()) JvPageList1->setCurrentWidget(FDocuments[current]);
}

void TfrmVeltraneMain::ANewExecute(QAction*) {
  TUpdateLock lock(this);
  TfrmDoc* doc = CreateDocument();
  try {
    doc->Document().SetFileName(QString());
    AddDocumentTab(doc);  // shows and activates the window
    // Filling in the new design may have marked it as changed. The mark is cleared and the history
    // started afterwards, so undo begins at the finished empty design.
    doc->SetModified(false);
    doc->StartUndoHistory();
  } catch (...) {
    // A design that was only partly set up is taken out of list, tabs and pages before the error
    // goes on to the caller.
    RemoveDocument(doc);
    throw;
  }
  const int zoom = settings::Get<settings::DefaultZoom>(FRC->Values());
  // A default of 0 or less leaves the design's own zoom. SetZoom works on the active design, which
  // is this one since AddDocumentTab made its tab current.
  if (zoom != doc->Label().FZoom && zoom > 0) SetZoom(zoom);
  RefreshPartCommands();
}

bool TfrmVeltraneMain::OpenDocument(const QString& path, bool asTemplate) {
  const bool exists = qfile::IsRegularFile(path);
  // A missing file is an error only for an ordinary open. With asTemplate set the code goes on and
  // delivers an empty untitled design.
  if (!exists && !asTemplate) {
    dialogs::MessageDlg(Formatted(maintext::kFileDoesNotExist, path), dialogs::mtError,
                        dialogs::mbOK, this);
    return false;
  }
  auto lock = std::make_unique<TUpdateLock>(this);
  TfrmDoc* active = GetActiveDocument();
  // An untouched, untitled and empty design is replaced by the opened file, so opening a file
  // right after the start leaves one tab and not two. A template always gets a tab of its own.
  const bool reuse = !asTemplate && active && !active->Modified() && active->FileName().isEmpty() &&
                     active->IsEmpty();
  TfrmDoc* doc = reuse ? active : CreateDocument();
  // Everything below draws the design once, at the end; the opened file is the history's one
  // snapshot.
  doc->BeginUpdate();
  try {
    // The document reads into a new design and takes it over only when all of it was read.
    if (exists) doc->OpenFile(path, asTemplate);
    // A design made from a template stays without a name, so that Save goes through SaveDocumentAs
    // and does not write over the template.
    doc->Document().SetFileName(asTemplate ? QString() : path);
    // The recent list is for designs that are not open. The path returns to it when the design is
    // closed, or saved under another name.
    if (!asTemplate) RemoveFromRecentFiles(path);
    if (reuse) {
      FCaptions.insert(doc, asTemplate ? FCaptions.value(doc) : QFileInfo(path).fileName());
      UpdateTabText(doc);
      doc->RedrawCurrentPart();
      // The current tab does not change on reuse, so no tab signal activates the design; it is
      // done by hand.
      doc->FormActivate();
    } else {
      AddDocumentTab(doc);  // shows and activates the window
    }
  } catch (const std::exception& e) {
    // A reused design stays open after the failure, so the BeginUpdate above needs its EndUpdate,
    // or it would no longer redraw. A design created for this file is deleted, together with its
    // tab if it got one.
    if (reuse)
      doc->EndUpdate();
    else
      RemoveDocument(doc);
    // A stream that does not read is "File format invalid!" to the user, whatever the reader
    // found; a file that cannot be read at all says why.
    QString message = dynamic_cast<const TStreamError*>(&e)
                          ? MainText(maintext::kFileFormatInvalid) + QStringLiteral("\n") + path
                          : QString::fromUtf8(e.what());
    if (message.isEmpty()) message = MainText(maintext::kFileFormatInvalid);
    lock.reset();  // the window repaints behind the message
    dialogs::MessageDlg(message, dialogs::mtError, dialogs::mbOK, this);
    return false;
  }
  const int zoom = settings::Get<settings::DefaultZoom>(FRC->Values());
  if (zoom > 0 && zoom != doc->Label().FZoom) SetZoom(zoom);
  RefreshPartCommands();
  ShowFirstUsedPart(doc);
  // Nothing was read when the template file is missing, so the history gets its starting state
  // here.
  if (!exists) doc->StartUndoHistory();
  doc->EndUpdate();
  UpdateTitle();
  return true;
}

void TfrmVeltraneMain::ShowFirstUsedPart(TfrmDoc* doc) {
  struct Part { int side; const char* view; };
  static const Part order[] = {{siFront, "AViewFront"},   {siInside, "AViewInside"},
                               {siBack, "AViewBack"},     {siSleeve, "AViewSleeve"},
                               {siDVDBox, "AViewDVD"},    {siBooklet, "AViewBooklet"},
                               {siDisc, "AViewLabel"},    {siBusinessCard, "AViewBus"}};
  for (const Part& p : order) {
    TCDSide* side = doc->Label().GetSide(p.side);
    // A part counts as used when it is visible and holds at least one object. If there is none,
    // the loop runs out and the part shown stays as it is.
    if (!side || !side->FVisible || !side->FObjects || side->FObjects->GetCount() == 0) continue;
    ShowPart(doc, p.side, p.view);
    return;
  }
}

void TfrmVeltraneMain::OpenStartupFiles() {
  // The list is emptied before the first file is opened. A call that comes in while a file is
  // loading finds nothing and cannot open the same files twice, and Timer1Timer sees that nobody
  // is waiting any more.
  const QStringList files = std::exchange(FStartupFiles, {});
  for (const QString& entry : files)
    if (startup::IsStartupPath(entry)) OpenDocument(entry, false);
}

QStringList TfrmVeltraneMain::DesignFilters() const {
  // AOpenExecute picks its preselected filter by position in this list, so a change of order here
  // also changes what that dialog starts with.
  return {MainText(maintext::kFilterDesigns), MainText(maintext::kFilterOld),
          MainText(maintext::kFilterTemplates), MainText(maintext::kFilterSupported),
          MainText(maintext::kFilterAll)};
}

void TfrmVeltraneMain::AOpenExecute(QAction*) {
  dialogs::FileChoice c;
  c.caption = MainText(maintext::kOpenTitle);
  c.filters = DesignFilters();
  c.filterIndex = 3;
  c.defaultSuffix = QStringLiteral("vrx");
  if (TfrmDoc* doc = GetActiveDocument(); doc && !doc->FileName().isEmpty())
    c.folder = QFileInfo(doc->FileName()).absolutePath();
  const QString name = dialogs::Chooser().OpenFile(this, c);
  if (!name.isEmpty()) OpenDocument(name, false);
}

void TfrmVeltraneMain::ANewFromTemplateExecute(QAction*) {
  dialogs::FileChoice c;
  c.caption = MainText(maintext::kOpenTitle);
  c.filters = {MainText(maintext::kFilterTemplates), MainText(maintext::kFilterAll)};
  c.defaultSuffix = QStringLiteral("vpz");
  c.folder = GetTemplatesFolder();
  const QString name = dialogs::Chooser().OpenFile(this, c);
  if (!name.isEmpty()) OpenDocument(name, true);
}

bool TfrmVeltraneMain::WriteDocument(TfrmDoc* doc, const QString& fileName) {
  try {
    // Failure is reported here and returned as false. SaveDocumentAs then stops before it touches
    // captions or the recent list.
    doc->SaveToFile(fileName);
  } catch (const std::exception& e) {
    dialogs::MessageDlg(Formatted(maintext::kSaveFailed, fileName, QString::fromUtf8(e.what())),
                        dialogs::mtError, dialogs::mbOK, this);
    return false;
  }
  return true;  // the document took the name
}

bool TfrmVeltraneMain::SaveDocument(TfrmDoc* doc) {
  if (!doc) return false;
  if (doc->FileName().isEmpty()) return SaveDocumentAs(doc);
  return WriteDocument(doc, doc->FileName());
}

bool TfrmVeltraneMain::SaveDocumentAs(TfrmDoc* doc) {
  if (!doc) return false;
  dialogs::FileChoice c;
  c.caption = MainText(maintext::kSaveTitle);
  c.filters = DesignFilters();
  c.defaultSuffix = QStringLiteral("vrx");
  if (!doc->FileName().isEmpty()) {
    c.fileName = doc->FileName();
    c.folder = QFileInfo(doc->FileName()).absolutePath();
  }
  QString name = dialogs::Chooser().SaveFile(this, c);
  if (name.isEmpty()) return false;
  // A name typed without an extension gets one: "cover" becomes "cover.vrx", while "cover.vpz"
  // stays as it is.
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".vrx");
  // Has to be read before writing, because a successful save gives the design its new name.
  const QString previous = doc->FileName();
  if (!WriteDocument(doc, name)) return false;
  // After saving "a.vrx" as "b.vrx", the first file is no longer open and goes to the recent list,
  // while the second is open and leaves it. Saving under the same name adds nothing.
  if (!previous.isEmpty() && previous != name) AddToRecentFiles(previous);
  RemoveFromRecentFiles(name);
  FCaptions.insert(doc, QFileInfo(name).fileName());
  UpdateTabText(doc);
  doc->FormActivate();
  UpdateTitle();
  return true;
}

void TfrmVeltraneMain::ASaveExecute(QAction*) { SaveDocument(GetActiveDocument()); }
void TfrmVeltraneMain::ASaveAsExecute(QAction*) { SaveDocumentAs(GetActiveDocument()); }

void TfrmVeltraneMain::ACloseExecute(QAction*) {
  if (GetActiveDocument()) JvTabBar1TabClosed(JvTabBar1->currentIndex());
}

bool TfrmVeltraneMain::JvTabBar1TabClosed(int index) {
  // An index outside the list gives null here, so a tab without a design cannot be closed.
  TfrmDoc* doc = FDocuments.value(index);
  if (!doc) return false;
  if (!doc->FormCloseQuery()) return false;
  doc->FormClose();
  // Taken before RemoveDocument, which changes the count.
  const bool last = DocumentCount() == 1;
  RemoveDocument(doc);
  if (last) {
    ANewExecute();  // the window never shows zero designs
  } else {
    // RemoveDocument keeps the tab bar's signals blocked, so the design that is now current has to
    // be activated from here.
    JvTabBar1TabSelected(JvTabBar1->currentIndex());
  }
  return true;
}

void TfrmVeltraneMain::JvTabBar1TabSelected(int index) {
  if (index >= 0 && index < DocumentCount()) JvPageList1->setCurrentWidget(FDocuments[index]);
  TfrmDoc* doc = GetActiveDocument();
  if (!doc) return;
  // The design shown becomes the active one: its name, its commands and the toolbox.
  doc->FormActivate();
  RefreshPartCommands();  // the parts this design uses: View and Export commands, toolbox list
  // Only the box is brought up to date, with its signals blocked. The design keeps its own zoom,
  // where ApplyZoomBox would apply the number to it.
  ShowZoom(doc->Label().FZoom);
  RefreshDocActionCaptions();
  UpdateTitle();
}

void TfrmVeltraneMain::RetranslateUi() {
  // Commands, menus, toolbars and tool windows take the texts of the current language.
  actions::TranslateActions(FActions);
  // Finds what the helpers for menus, toolbars and docks marked with TextId. A menu shows its
  // title and the others their window title, hence the two setters.
  for (QWidget* w : findChildren<QWidget*>()) {
    const QVariant id = w->property("TextId");
    if (!id.isValid()) continue;
    if (auto* m = qobject_cast<QMenu*>(w))
      m->setTitle(MainText(id.toInt()));
    else
      w->setWindowTitle(MainText(id.toInt()));
  }
  if (auto* about = findChild<QAction*>(QStringLiteral("About1"))) about->setText(MainText(maintext::kMenuAbout));
  if (FStyleMenu)
    for (QAction* a : FStyleMenu->actions()) a->setText(ThemeCaption(a->data().toString()));
  // Rebuilt for the sake of the line shown when the list is empty, which is a translated text.
  RebuildRecentMenu();
  for (TfrmDoc* doc : FDocuments) doc->siLangLinked1ChangeLanguage();
  RefreshDocActionCaptions();
  for (TfrmDoc* doc : FDocuments) UpdateTabText(doc);
  UpdateTitle();
  if (FStatusPanel1) FStatusPanel1->setText(MainText(maintext::kReady));
}

void TfrmVeltraneMain::RefreshDocActionCaptions() {
  // The document's commands show the shared captions in the current language.
  if (TfrmDoc* doc = GetActiveDocument()) actions::TranslateActions(doc->Actions());
  // The command that exports the current part borrows the title of the Export submenu.
  // RetranslateUi therefore calls this method after it has given the menus their new titles.
  if (auto* exportMenu = findChild<QMenu*>(QStringLiteral("Export1")))
    if (QAction* a = Action(QStringLiteral("AExportCurrent"))) a->setText(exportMenu->title());
}

void TfrmVeltraneMain::ShowPart(TfrmDoc* doc, int side, const char* view) {
  if (QAction* a = doc->FindAction(QLatin1String(view))) a->trigger();
  // Normally the design's own view command has switched the part already. When that command is
  // missing or did not switch, the part is set directly, inside a TDocEdit that reports the change
  // as a part being shown.
  if (doc->Label().FCurrentSide != side) {
    TDocEdit edit(*doc, TDocChange::PartShown);
    doc->Label().SetCurrentSide(side);
    edit.Changed();
  }
  if (QAction* mine = Action(QLatin1String(view))) mine->setChecked(true);
}

void TfrmVeltraneMain::DocumentPartsChanged(TfrmDoc* doc) {
  // Changes in a background design need nothing here, since its commands are refreshed when its
  // tab is selected.
  if (doc && doc == GetActiveDocument()) RefreshPartCommands();
}

void TfrmVeltraneMain::RefreshPartCommands() {
  TfrmDoc* doc = GetActiveDocument();
  if (!doc) return;
  struct Part { int side; const char* view; const char* exp; };
  static const Part parts[] = {
      {siFront, "AViewFront", "AExportFront"},     {siInside, "AViewInside", "AExportInside"},
      {siBack, "AViewBack", "AExportBack"},        {siSleeve, "AViewSleeve", "AExportSleeve"},
      {siDVDBox, "AViewDVD", "AExportDVD"},        {siBooklet, "AViewBooklet", "AExportBooklet"},
      {siDisc, "AViewLabel", "AExportCDLabel"},    {siBusinessCard, "AViewBus", "AExportBus"}};
  for (int i = 0; i < int(std::size(parts)); ++i) {
    const Part& p = parts[i];
    const TCDSide* side = doc->Label().GetSide(p.side);
    // A part the design does not have is treated like a hidden one.
    const bool visible = side && side->FVisible;
    if (QAction* a = Action(QLatin1String(p.view))) a->setVisible(visible);
    if (QAction* a = Action(QLatin1String(p.exp))) a->setVisible(visible);
    // The toolbox lists the parts in the same order.
    if (FToolbox) FToolbox->SetLabelItemVisible(i, visible);
  }
  const TCDSide* current = doc->Label().CurrentSide();
  // The part on display may have just been switched off. In that case the first visible one in the
  // table's order is shown, and when no part is visible nothing is changed.
  if (current && current->FVisible) return;
  for (const Part& p : parts) {
    const TCDSide* side = doc->Label().GetSide(p.side);
    if (side && side->FVisible) {
      ShowPart(doc, p.side, p.view);
      return;
    }
  }
}

void TfrmVeltraneMain::AAnyDocActionExecute(QAction* sender) {
  TfrmDoc* doc = GetActiveDocument();
  if (!doc || !sender) return;
  // The design's command is found by having the same object name as the main window's, so both
  // must be renamed together.
  QAction* target = doc->FindAction(sender->objectName());
  if (!target) return;
  target->trigger();
  // A click has already toggled the main window's own check mark. The state of the design's
  // command is copied back, so the two agree even when the design did not follow the click.
  if (sender->isCheckable()) sender->setChecked(target->isChecked());
}

// ---- zoom --------------------------------------------------------------------------------------

int TfrmVeltraneMain::ParseZoomText(const QString& text) {
  QString t = text;
  t.remove(QLatin1Char('%'));
  bool ok = false;
  const double v = t.trimmed().toDouble(&ok);
  // Halves go to the even number: "62.5%" gives 62. Text that is no number gives 0, which the
  // limits below raise to 25, and "900" comes down to 500. Infinite and very large values are
  // sorted out first because they do not fit an int.
  int n = ok && std::isfinite(v) && std::fabs(v) < 1e9 ? qmath::RoundHalfEven(v) : 0;
  return std::clamp(n, 25, 500);
}

void TfrmVeltraneMain::ApplyZoomBox() {
  const int n = ParseZoomText(TBXComboBoxItem1->currentText());
  // The limited number is written back first, so the box shows the zoom the design really gets and
  // not what was typed.
  ShowZoom(n);
  if (TfrmDoc* doc = GetActiveDocument()) {
    doc->ApplyZoom(n);
    doc->RefreshCommands();
  }
}

void TfrmVeltraneMain::SetZoom(int percent) {
  // The value goes through the box, so zooming from code gets the same limits and takes the same
  // path as a value typed by the user.
  ShowZoom(percent);
  ApplyZoomBox();
}

void TfrmVeltraneMain::AZoomInExecute(QAction* Sender) {
  TfrmDoc* doc = GetActiveDocument();
  if (!doc || !Sender) return;
  const int tag = Sender->property("Tag").toInt();
  const int z = doc->Label().FZoom;
  // Steps start from the nearest multiple of 25: at 110% the base is 100, so zooming in gives 125
  // and zooming out 75. SetZoom holds the ends, so 500 plus 25 remains 500.
  const int base = qmath::RoundHalfEven(z / 25.0) * 25;
  if (tag == 1) SetZoom(base - 25);
  if (tag == 2) SetZoom(base + 25);
}

void TfrmVeltraneMain::ShowZoom(int percent) {
  if (!TBXComboBoxItem1) return;
  const QSignalBlocker block(TBXComboBoxItem1);
  TBXComboBoxItem1->setCurrentText(QString::number(std::clamp(percent, 25, 500)) + '%');
}

// ---- printing ---------------------------------------------------------------------------------

void TfrmVeltraneMain::APrintExecute(QAction* Sender) {
  TfrmDoc* doc = GetActiveDocument();
  if (!doc) return;
  // Two commands share this method, and the sender's name tells them apart. Without a sender the
  // print dialog opens.
  if (Sender && Sender->objectName() == QLatin1String("AGetDimFromLayout"))
    ExecuteGetDimFromLayout(*doc, MainText(maintext::kOk), MainText(maintext::kCancel), this);
  else
    ExecutePrintDialog(*doc, false, {}, this);
  // Layouts made, imported, renamed or deleted in the dialog are listed in the toolbox at once.
  if (FToolbox) FToolbox->RefreshPrintLayouts();
}

// ---- smaller commands -------------------------------------------------------------------------

void TfrmVeltraneMain::APrintSetupExecute(QAction*) { ExecutePrinterSetup(this); }

void TfrmVeltraneMain::AConfigExecute(QAction*) {
  ExecuteOptions(0, *FRC, this);
}

void TfrmVeltraneMain::SetLanguage(const QString& name) {
  bool derived = false;
  const QString applied = lang::ApplyLanguage(name, GetExeFolder(), QLocale::system().name(), &derived);
  // The name ApplyLanguage returns is stored, not the one requested, so an empty request leaves
  // the language really in use in the settings.
  settings::Set<settings::Language>(FRC->Values(), applied);
  SwitchLanguage(lang::CurrentLanguage());
  // A language taken from the locale is offered to the user, already applied: the Language
  // command comes back here with the choice.
  if (derived) ALanguageExecute(nullptr);
  RefreshDocActionCaptions();
}

void TfrmVeltraneMain::ALanguageExecute(QAction*) {
  QString name = settings::Get<settings::Language>(FRC->Values());
  // ChooseLanguage gets the current name to start from and puts the choice in the same variable.
  // When it returns false the language stays as it is.
  if (ChooseLanguage(name, this)) SetLanguage(name);
}

void TfrmVeltraneMain::AContentsExecute(QAction*) { ShowHelp(-1); }

void TfrmVeltraneMain::ShowHelp(int context) {
  // A negative number means that the control with the focus decides, which is how the Contents
  // command calls it. The F1 handling in eventFilter has worked out its number already and passes
  // it in.
  help::ShowHelp(context < 0 ? WindowHelpContext(QApplication::focusWidget()) : context);
}

void TfrmVeltraneMain::ATipOfTheDayExecute(QAction*) {
  TKeyValues& v = FRC->Values();
  bool show = settings::Get<settings::ShowTipOfTheDay>(v);
  int index = settings::Get<settings::NextTipIndex>(v);
  // When this returns false, neither the switch nor the position in the tips is stored.
  if (!ExecuteTipOfTheDay(show, index, this)) return;
  settings::Set<settings::ShowTipOfTheDay>(v, show);
  settings::Set<settings::NextTipIndex>(v, index);
}

void TfrmVeltraneMain::ATutorialExecute(QAction*) {
  // The controls are found by object name. A renamed one, or a toolbox that is not there, gives a
  // null pointer in the list of tips.
  QWidget* layouts = FToolbox ? FToolbox->findChild<QWidget*>(QStringLiteral("cmbLayout")) : nullptr;
  QWidget* labels = FToolbox ? FToolbox->findChild<QWidget*>(QStringLiteral("tboxLabels")) : nullptr;
  // The last tip points at the Print command's own button.
  QWidget* print = TBMainToolbar ? TBMainToolbar->widgetForAction(Action(QStringLiteral("APrint"))) : nullptr;
  ShowTutorial(GettingStartedTips(layouts, labels, TBEditToolbar, TBImageBrowser, print),
               TfrmTutorialBalloon::kGettingStartedTitle, names::kTutStart, FRC->Values());
}

void TfrmVeltraneMain::ACheckForUpdatesExecute(QAction*) { ShowCheckUpdates(false, FRC->Values(), this); }

void TfrmVeltraneMain::AAboutExecute(QAction*) { ::AAboutExecute(this); }

void TfrmVeltraneMain::AWebLinkExecute(QAction* Sender) {
  // One method serves all the web commands. A name that is not matched below, or no sender at all,
  // leads to the product page.
  const QString name = Sender ? Sender->objectName() : QString();
  if (name == QLatin1String("ASendMail"))
    shell::OpenUrl(kSupportEmail);
  else if (name == QLatin1String("AOnlineSupport"))
    OpenWebLink(kSupportWebPage, QStringLiteral("menu"));
  else if (name == QLatin1String("ASupportForum"))
    OpenWebLink(kSupportForumPage, QStringLiteral("menu"));
  else
    OpenWebLink(kProductWebPage, QStringLiteral("menu"));
}

void TfrmVeltraneMain::ALabelPropertiesExecute(QAction*) {
  TfrmDoc* doc = GetActiveDocument();
  if (!doc) return;
  if (ExecuteLabelProperties(*doc, this)) RefreshPartCommands();
  // Its print dialog may have made, imported, renamed or deleted layouts.
  if (FToolbox) FToolbox->RefreshPrintLayouts();
}

void TfrmVeltraneMain::ACustomFieldsExecute(QAction*) {
  if (TfrmDoc* doc = GetActiveDocument()) ExecuteCustomFields(*doc, this);
}

void TfrmVeltraneMain::AExportExecute(QAction* Sender) {
  TfrmDoc* doc = GetActiveDocument();
  if (!doc) return;
  static const QHash<QString, int> kParts = {
      {QStringLiteral("AExportFront"), 0},   {QStringLiteral("AExportInside"), 1},
      {QStringLiteral("AExportBack"), 2},    {QStringLiteral("AExportCDLabel"), 3},
      {QStringLiteral("AExportDVD"), 4},     {QStringLiteral("AExportBooklet"), 5},
      {QStringLiteral("AExportBus"), 6},     {QStringLiteral("AExportSleeve"), 7}};
  int part = Sender ? kParts.value(Sender->objectName(), -1) : -1;
  // A sender that is not in the table, such as AExportCurrent, means the part on display. Side
  // numbers below 8 are used as they are; any other becomes 3, the number AExportCDLabel has in
  // the table.
  if (part < 0) part = doc->Label().FCurrentSide < 8 ? doc->Label().FCurrentSide : 3;
  ExportPart(*doc, part, this);
}

void TfrmVeltraneMain::ABkPropertiesExecute(QAction*) {
  TfrmDoc* doc = GetActiveDocument();
  if (!doc) return;
  if (TCDImage* background = doc->Label().CurrentSide()->FBackground.get())
    ::EditPictureProperties(*background, *doc, this);
}

void TfrmVeltraneMain::AFileListExecute(QAction*) {
  TfrmDoc* doc = GetActiveDocument();
  if (!doc) return;
  TFileListHooks hooks;
  // The hook stays unset when no text editor is installed. Otherwise the editor's result is passed
  // on in the type the file list uses.
  if (DocCommandHooks().EditTextObject)
    hooks.EditText = [doc](TCDText& t) {
      const TEditorResult r = DocCommandHooks().EditTextObject(*doc, t);
      return TListTextEdit{r.Ok, r.Applied};
    };
  EditFileList(*doc, doc, hooks);
}

void TfrmVeltraneMain::ANewWizardExecute(QAction*) { NewWizardCommand(*this); }

TfrmDoc* TfrmVeltraneMain::OpenWizardDesign(const QString& templatePath) {
  // The new design's tab is the current one after a successful open, so the active design is the
  // one just made. A template that does not exist still gives an empty design, while null means
  // that opening failed.
  return OpenDocument(templatePath, true) ? GetActiveDocument() : nullptr;
}

void TfrmVeltraneMain::AConfigWizardExecute(QAction*) { RunConfigWizard(true, *FRC, this); }

void TfrmVeltraneMain::AResetTutorialsExecute(QAction*) {
  TKeyValues& v = FRC->Values();
  // Goes by the key the values are stored under, so a tutorial setting added there later is reset
  // too without a change here.
  for (int i = 0; i < v.Count(); ++i)
    if (TKeyValue* item = v.Items(i); item && item->SubKey() == QLatin1String("\\Tutorials"))
      item->SetValue(true);
}

void TfrmVeltraneMain::ALockRatioExecute(QAction*) {
  if (QAction* a = Action(QStringLiteral("ALockRatio")))
    settings::Set<settings::LastLockRatio>(FRC->Values(), a->isChecked());
}

// ---- recent files ------------------------------------------------------------------------------

void TfrmVeltraneMain::AddToRecentFiles(const QString& path) {
  FRecent.Add(path);
  RebuildRecentMenu();
}

void TfrmVeltraneMain::RemoveFromRecentFiles(const QString& path) {
  // The menu is built again only when the path was really in the list.
  if (FRecent.Remove(path)) RebuildRecentMenu();
}

void TfrmVeltraneMain::LoadRecentFiles() {
  FRecent.Load(*FRC);
  RebuildRecentMenu();
}

void TfrmVeltraneMain::SaveRecentFiles() { FRecent.Save(*FRC); }

void TfrmVeltraneMain::RebuildRecentMenu() {
  if (!FRecentMenu) return;
  FRecentMenu->clear();
  int n = 0;
  for (const QString& path : FRecent.Items()) {
    ++n;
    QString label = QStringLiteral("&%1 %2").arg(n).arg(QFileInfo(path).fileName());
    label.replace(QLatin1String("&&"), QLatin1String("&&&&"));
    QAction* a = FRecentMenu->addAction(label);
    a->setObjectName(QStringLiteral("MRUItem%1").arg(n));
    a->setStatusTip(path);
    a->setToolTip(PlainToolTip(path));
    connect(a, &QAction::triggered, this, [this, path] { MRUListClick(path); });
  }
  // The disabled line keeps the menu from opening empty, both in the File menu and under the Open
  // button.
  if (n == 0) {
    QAction* none = FRecentMenu->addAction(MainText(maintext::kRecentEmpty));
    none->setEnabled(false);
  }
}

void TfrmVeltraneMain::MRUListClick(const QString& fileName) {
  // A design that is gone leaves the list; opening it says so.
  if (!QFileInfo(fileName).isFile()) RemoveFromRecentFiles(fileName);
  OpenDocument(fileName, false);
}

// ---- host of the document windows -------------------------------------------------------------

void TfrmVeltraneMain::UpdateTabText(TfrmDoc* doc) {
  const int i = static_cast<int>(FDocuments.indexOf(doc));
  // A design just created can have an index past the last tab, as nothing has been inserted for it
  // yet; there is no tab to write on then.
  if (i < 0 || i >= JvTabBar1->count()) return;
  QString text = FCaptions.value(doc);
  if (FModifiedMarks.value(doc)) text += QStringLiteral(" *");
  JvTabBar1->setTabText(i, text);
  JvTabBar1->SetTabModified(i, FModifiedMarks.value(doc));
  JvTabBar1->setTabToolTip(i, PlainToolTip(doc->FileName()));
  if (doc == GetActiveDocument()) UpdateTitle();
}

void TfrmVeltraneMain::UpdateTitle() {
  TfrmDoc* doc = GetActiveDocument();
  if (!doc) {
    setWindowTitle(QStringLiteral("Quillora"));
    return;
  }
  QString name = FCaptions.value(doc);
  // The name of the file on disk goes before the stored caption. A changed "cover.vrx" gives
  // "cover.vrx * - Quillora".
  if (!doc->FileName().isEmpty()) name = QFileInfo(doc->FileName()).fileName();
  setWindowTitle(name + (doc->Modified() ? QStringLiteral(" *") : QString()) +
                 QStringLiteral(" - Quillora"));
}

void TfrmVeltraneMain::SetDocumentCaption(TfrmDoc* doc, const QString& caption) {
  // Calls for a design that has been removed are ignored. Storing them would leave an entry under
  // an address that a later design could get.
  if (!FDocuments.contains(doc)) return;
  FCaptions.insert(doc, caption);
  UpdateTabText(doc);
}

void TfrmVeltraneMain::SetDocumentModifiedMark(TfrmDoc* doc, bool modified) {
  if (!FDocuments.contains(doc)) return;
  FModifiedMarks.insert(doc, modified);
  UpdateTabText(doc);
}

// ---- design commands of the main window -----------------------------------------------------

namespace {
// Without an action the tag is 0, so the handlers below can also be called with no sender.
int TagOf(const QAction* a) { return a ? a->property("Tag").toInt() : 0; }
bool Named(const QAction* a, const char* name) { return a && a->objectName() == QLatin1String(name); }
}  // namespace

// Several commands share each of these handlers. The Tag property, or the object name for moving
// up and down, tells FCommands which of them was chosen.
void TfrmVeltraneMain::AAlignExecute(QAction* a) { FCommands.ACenterHorizExecute(TagOf(a)); }
void TfrmVeltraneMain::AZoomFitExecute(QAction* a) {
  // The fitting percentage comes back through SetZoom, so it is limited and shown in the zoom box
  // like any other zoom.
  FCommands.AZoomFitExecute(TagOf(a), [this](int percent) { SetZoom(percent); });
}
void TfrmVeltraneMain::AMoveUpExecute(QAction* a) { FCommands.AMoveUpExecute(Named(a, "AMoveUp")); }
void TfrmVeltraneMain::AMoveDownExecute(QAction* a) { FCommands.AMoveDownExecute(Named(a, "AMoveDown")); }
void TfrmVeltraneMain::AGroupExecute(QAction*) { FCommands.AGroupExecute(); }
void TfrmVeltraneMain::AUngroupExecute(QAction*) { FCommands.AUngroupExecute(); }
void TfrmVeltraneMain::ASelectAllExecute(QAction*) { FCommands.ASelectAllExecute(); }
void TfrmVeltraneMain::AResetSizeExecute(QAction* a) { FCommands.AResetSizeExecute(TagOf(a)); }
void TfrmVeltraneMain::ABookAddExecute(QAction*) { FCommands.ABookAddExecute(); }
void TfrmVeltraneMain::ABookPrevExecute(QAction* a) { FCommands.ABookPrevExecute(TagOf(a)); }
void TfrmVeltraneMain::ABookDeleteExecute(QAction*) { FCommands.ABookDeleteExecute(); }
void TfrmVeltraneMain::ABookPageLeftExecute(QAction* a) { FCommands.ABookPageLeftExecute(TagOf(a)); }

void TfrmVeltraneMain::InstallDocumentCommandHooks() {
  FDocCommandHooks = std::make_unique<TScopedDocCommandHooks>(DocCommandHooks());
  TDocCommandHooks& hooks = DocCommandHooks();
  hooks.EditTextObject = [this](TfrmDoc& doc, TCDText& text) {
    TEditorResult r;
    // The inner function, with which the editor opens the custom fields, holds doc by reference
    // and so may be called only while EditTextObject is running. Ok and Applied are separate
    // answers: the return value and the one filled in through the pointer.
    r.Ok = ::EditTextObject(text, doc, this, [this, &doc] { ExecuteCustomFields(doc, this); }, &r.Applied);
    return r;
  };
  hooks.EditShapeObject = [this](TfrmDoc& doc, TCDShape& shape) {
    TEditorResult r;
    r.Ok = ::EditShapeObject(shape, doc, this, &r.Applied);
    return r;
  };
  hooks.RunMainCommand = [this](const QString& name) {
    if (QAction* a = Action(name); a && a->isEnabled()) a->trigger();
  };
  // Dereferences FToolbox, so the hooks cannot be installed before BuildDocks. The active design
  // is passed as a function, so the dialogs ask for it when they need it and follow a change of
  // tab.
  InstallPictureDialogs(*FToolbox, [this]() -> TDocContext* { return GetActiveDocument(); }, this);
  hooks.EditPictureProperties = [this](TfrmDoc& doc, TCDImage& picture) {
    return ::EditPictureProperties(picture, doc, this);
  };
  hooks.Acquire = [this](TfrmDoc& doc) {
    // No page means that nothing was acquired, and the design is left untouched.
    if (auto page = AcquireImage(this)) doc.InsertScannedImage(page->Image, page->XDpi, page->YDpi);
  };
}

bool TfrmVeltraneMain::eventFilter(QObject* watched, QEvent* e) {
  // Installed on the application, this sees the events of every object in the program, so
  // everything that is not a key press is let through at once.
  if (e->type() != QEvent::KeyPress) return false;
  const auto* k = static_cast<QKeyEvent*>(e);
  // F1 in every window of the program, its dialogs and message boxes included: the key goes
  // first to the focused control, or to the window when nothing in it has the focus.
  if (k->key() == Qt::Key_F1 && k->modifiers() == Qt::NoModifier && watched->isWidgetType()) {
    ShowHelp(WindowHelpContext(static_cast<QWidget*>(watched)));
    return true;
  }
  // A key that a control does not use is offered to its parents one after another, and this filter
  // sees each of those deliveries. Acting only on the focused control makes one press count once.
  if (watched != QApplication::focusWidget()) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  // The arrows keep their usual meaning in the toolbox, the size boxes and other windows; they
  // move objects only while the focus lies inside the active design.
  if (!w || w->window() != this || !GetActiveDocument() || !GetActiveDocument()->isAncestorOf(w))
    return false;
  switch (k->key()) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down: {
      // The step passed below comes from the left position box, so an arrow key and a click on
      // that box's arrows use the same distance. With the ratio locked, sizing by arrows is told
      // so as well.
      const QAction* lock = Action(QStringLiteral("ALockRatio"));
      // An arrow that moved or sized the selection is spent: the view does not scroll with it.
      return FCommands.Nudge(k->key(), k->modifiers(), ObjX ? ObjX->singleStep() : 1.0,
                             lock && lock->isChecked());
    }
    default: break;
  }
  return false;  // other keys go on to the design
}

void TfrmVeltraneMain::EnableToolboxPanel(TToolboxPanel panel, bool value) {
  if (FToolbox) FToolbox->EnablePanel(panel, value);
}

void TfrmVeltraneMain::LoadToolboxFrom(TCDObject* object) {
  if (FToolbox) FToolbox->LoadFrom(object);
}

void TfrmVeltraneMain::CheckToolboxLabelItem(int item) {
  if (FToolbox) FToolbox->CheckLabelItem(item);
}

void TfrmVeltraneMain::SetStatusText(const QString& text) {
  if (!FStatusPanel0) return;
  FStatusPanel0->setText(text);
  // Painted at once and not at the next turn of the event loop, so the text also appears during
  // work that keeps the loop waiting.
  FStatusPanel0->repaint();
}

void TfrmVeltraneMain::ShowSizeToolbar(const TSizeToolbarValues& values) {
  const double v[] = {values.X, values.Y, values.Width, values.Height};
  TmbTBXFloatSpinEdit* boxes[] = {ObjX, ObjY, ObjWidth, ObjHeight};
  for (int i = 0; i < 4; ++i) {
    if (!boxes[i]) continue;
    // setValue would otherwise emit valueChanged, and the design would receive its own numbers as
    // if the user had edited them.
    const QSignalBlocker block(boxes[i]);
    boxes[i]->setValue(v[i]);
    // The first two boxes hold the position and the last two the size, so an object may allow
    // moving while its size stays closed to input.
    boxes[i]->setEnabled(i < 2 ? values.PositionEnabled : values.SizeEnabled);
  }
}

void TfrmVeltraneMain::SetMainCommandState(const QString& name, bool enabled, bool checked) {
  QAction* a = Action(name);
  // Designs use one call for commands and for the page box alike. A name that belongs to no action
  // is compared with the box below and otherwise ignored.
  if (!a) {
    // The booklet's page box takes input only while the booklet is shown.
    if (TBXEditItem1 && name == TBXEditItem1->objectName()) TBXEditItem1->setEnabled(enabled);
    return;
  }
  const TCommandDef* d = FindCommand(name);
  // A command still to come stays disabled whatever the document says.
  if (d && d->Route() != TCommandRoute::Later) a->setEnabled(enabled);
  // setChecked does not emit triggered, so a design reporting its state does not set off the
  // command again.
  if (a->isCheckable()) a->setChecked(checked);
}

void TfrmVeltraneMain::SetMainCommandVisible(const QString& name, bool visible) {
  if (QAction* a = Action(name)) {
    a->setVisible(visible);
  } else if (auto* m = findChild<QMenu*>(name)) {
    // The name may also be that of a submenu. Its own action is hidden, which takes the whole
    // entry out of the parent menu.
    m->menuAction()->setVisible(visible);
  }
}

QString TfrmVeltraneMain::MainCommandCaption(const QString& name) const {
  if (QAction* a = Action(name)) return a->text();
  // Looks for actions first and menus second, like SetMainCommandVisible; an unknown name gives an
  // empty text.
  if (auto* m = findChild<QMenu*>(name)) return m->title();
  return {};
}

void TfrmVeltraneMain::SetBookletPageText(const QString& text) {
  // Setting the text does not emit returnPressed, so a page number reported by the design is not
  // taken for input.
  if (TBXEditItem1) TBXEditItem1->setText(text);
}
