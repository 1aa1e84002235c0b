// The house rules of every window the program can create, checked over one table of forms: a
// new window adds one row. For each form:
// - every named control that shows words (labels, buttons, check boxes, group boxes, menus,
//   actions, hints and the window's title) shows them in English and in Serbian;
// - object names are unique within the form (the language layer finds controls by name);
// - no widget pointer is public in the form's header (forms keep their controls to
//   themselves; users find them by name);
// - no caption is clipped at the form's default size, in either language.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

#include "controls/frm_progress.h"
#include "core/common/globals.h"
#include "core/document/back_side.h"
#include "core/document/cd_label.h"
#include "core/objects/cd_image.h"
#include "core/objects/cd_image.h"
#include "core/objects/cd_shape.h"
#include "core/objects/cd_text.h"
#include "core/objects/circled_text.h"
#include "disc/ui/cddb_dlg.h"
#include "disc/ui/choose_album.h"
#include "disc/ui/frm_file_list.h"
#include "disc/ui/frm_select_drive.h"
#include "platform/help/help.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/lang/lang.h"
#include "printing/print_layout.h"
#include "printing/ui/frm_grid_layout.h"
#include "printing/ui/frm_print.h"
#include "printing/ui/print_command.h"
#include "printing/ui/frm_print_preview.h"
#include "printing/ui/frm_printer_setup.h"
#include "services/frm_about.h"
#include "services/frm_check_updates.h"
#include "services/frm_config_wizard.h"
#include "services/frm_error_window.h"
#include "services/frm_language.h"
#include "services/frm_options.h"
#include "services/frm_tutorial_balloon.h"
#include "services/tip_of_the_day.h"
#include "tests/support/fake_doc_context.h"
#include "tests/workspace/editors_support.h"
#include "tests/workspace/main_test_support.h"
#include "workspace/dialogs/frm_fields_editor.h"
#include "workspace/dialogs/frm_label_properties.h"
#include "workspace/dialogs/frm_new_wizard.h"
#include "workspace/document/doc_context.h"
#include "workspace/editors/frm_edit_shape.h"
#include "workspace/editors/frm_text_edit.h"
#include "workspace/editors/frm_toolbox.h"
#include "workspace/main/frm_splash.h"
#include "workspace/pictures/frm_choose_scanner.h"
#include "workspace/pictures/frm_get_resolution.h"
#include "workspace/pictures/frm_image_browser.h"
#include "workspace/pictures/frm_img_transform.h"
#include "workspace/pictures/frm_large_picture_ask.h"
#include "workspace/pictures/frm_manage_favorites.h"
#include "workspace/pictures/frm_pic_prop.h"
#include "workspace/pictures/frm_pic_resize.h"

namespace {

// What a form needs to exist for a moment: settings, a design, a host.
struct FormWorld {
  // Members are built from the top down and destroyed in reverse, so the program settings are
  // there before the hosts and the document and outlast them.
  edtest::ScopedProgramSettings program;
  edtest::ToolboxDocHost host;
  maintest::Corner corner;
  testsupport::FakeDocContext doc;
  // Bound to the label inside doc, so doc has to be declared before it.
  TCDLabel& label = doc.Label();
  // These four point at objects the constructor puts on the sides of the label. They are for the
  // rows of the table to hand to a form, and nothing here deletes them.
  TCDShape* shape = nullptr;
  TCDText* text = nullptr;
  TCDCircledText* circled = nullptr;
  TCDImage* image = nullptr;
  // A layout of the program's own, for the grid tool.
  std::unique_ptr<TPrintLayout> layout;
  FormWorld() {
    // The kinds of print item the layout file may refer to, numbered 1 to 8; TPrintLayout::Create
    // needs them to read the file.
    TPrintItemArray kinds;
    for (int k = 1; k <= 8; ++k) kinds.push_back(std::make_shared<TPrintItem>(k, 0, 0, 0, PrintKindName(k)));
    layout = TPrintLayout::Create(QStringLiteral(QUILLORA_SOURCE_DIR "/resources/Layouts/A4 CD front insert (Hama 50432-1).xml"), kinds);
    image = new TCDImage(label.GetSide(siFront));
    // The picture gets its size before it is moved into the image, after which the local pointer
    // is empty. Forms that work on a picture need a real one, so it must be there before any of
    // them is created.
    auto picture = std::make_unique<imaging::TBitmapGraphic>();
    picture->NewImage(300, 200);
    image->SetGraphic(std::move(picture));
    image->SetBounds(TRect{0, 0, 100, 50});
    label.GetSide(siFront)->FObjects->Add(image);
    shape = new TCDShape(label.GetSide(siFront));
    label.GetSide(siFront)->FObjects->Add(shape);
    text = new TCDText(label.GetSide(siFront));
    text->SetText(QStringLiteral("Text"));
    label.GetSide(siFront)->FObjects->Add(text);
    // Circled text goes on the disc side, unlike the other three objects, which stand on the
    // front.
    circled = new TCDCircledText(label.GetSide(siDisc));
    label.GetSide(siDisc)->FObjects->Add(circled);
  }
};

// One form in one state. The tests run over the rows by index and know a form through its row
// alone, so a row must be enough to build it, find its header and tell which words to leave out.
struct FormRow {
  const char* Form;    // the form's object name
  const char* Header;  // its header, from the source tree's top
  // Called anew for each test, and for each language within a test, so it has to give a fresh form
  // each time. The form may refer to objects of the FormWorld and has to be destroyed before it.
  std::function<std::unique_ptr<QWidget>(FormWorld&)> Create;
  // Named controls whose words are the user's or the design's, not the form's (a status line
  // filled while it works), or names that read the same in both languages (a theme's name);
  // the form's own name stands for its title. A name ending in '*' stands for every name it
  // begins.
  QStringList DataTexts = {};
  // A form checked again in another state (a further page) names the state here.
  const char* State = "";
  // WordsOfForm and ClippedCaptions both ask here, so an exempted control is left out of the
  // translation check and of the clipping check alike. An empty list exempts nothing.
  bool Exempt(const QString& name) const {
    for (const QString& d : DataTexts)
      if (d.endsWith(u'*') ? name.startsWith(d.chopped(1)) : name == d) return true;
    return false;
  }
};

// The list is built on the first call, which comes when the suite is registered, before any test
// runs. Creating widgets is therefore left to the functions in the rows, which run inside the
// tests. Rows that repeat a form need different State values, since the two together make the
// test's name.
const std::vector<FormRow>& Forms() {
  static const std::vector<FormRow> rows = {
      {"frmVeltraneMain", "workspace/main/frm_veltrane_main.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> { return w.corner.Window(false); },
       {QStringLiteral("Style_Vista")}},
      {"frmDoc", "workspace/document/frm_doc.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmDoc>(&w.host); }},
      {"frmToolbox", "workspace/editors/frm_toolbox.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmToolbox>(&w.host); },
       {QStringLiteral("tboxLabelsDisk")}},
      {"frmTextEdit", "workspace/editors/frm_text_edit.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmTextEdit>(*w.text, nullptr); }},
      {"frmTextEdit", "workspace/editors/frm_text_edit.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmTextEdit>(*w.circled, nullptr); },
       {}, "Circled"},
      {"frmTextEdit", "workspace/editors/frm_text_edit.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> {
         // The spine belongs to the back side and is there without being added, unlike the texts
         // FormWorld creates.
         return std::make_unique<TfrmTextEdit>(*w.label.FBack->FSpine, nullptr);
       },
       {}, "Spine"},
      {"frmEditShape", "workspace/editors/frm_edit_shape.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmEditShape>(*w.shape, nullptr); }},
      {"frmImgTransform", "workspace/pictures/frm_img_transform.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> {
         // The picture is set before the form is handed out, so the form is checked as it looks at
         // work. The picture stays with the world's image, which has to outlive the form.
         auto d = std::make_unique<TfrmImgTransform>();
         d->SetPicture(*w.image->Graphic());
         return d;
       },
       {QStringLiteral("lbJvxSlider*Value")}},
      {"frmPicResize", "workspace/pictures/frm_pic_resize.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> {
         return std::make_unique<TfrmPicResize>(*w.image, *w.image->Graphic());
       },
       {QStringLiteral("Label5"), QStringLiteral("Label6")}},
      {"frmImageBrowser", "workspace/pictures/frm_image_browser.h",
       [](FormWorld&) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmImageBrowser>(); },
       {QStringLiteral("WebAddress"), QStringLiteral("VirtualExplorerCombobox1")}},
      {"frmManageFavorites", "workspace/pictures/frm_manage_favorites.h",
       [](FormWorld&) -> std::unique_ptr<QWidget> {
         return std::make_unique<TfrmManageFavorites>(QStringList{QStringLiteral("/home")});
       },
       {QStringLiteral("ListBox1")}},
      {"frmLargePictureAsk", "workspace/pictures/frm_large_picture_ask.h",
       [](FormWorld&) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmLargePictureAsk>(); }},
      {"frmCDDBDlg", "disc/ui/cddb_dlg.h",
       [](FormWorld&) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmCDDBDlg>(CddbSettings{}); },
       {QStringLiteral("Label1")}},
      {"frmChooseAlbum", "disc/ui/choose_album.h",
       [](FormWorld&) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmChooseAlbum>(); }},
      {"frmSelectDrive", "disc/ui/frm_select_drive.h",
       [](FormWorld&) -> std::unique_ptr<QWidget> {
         // The drives are made up, one fixed and one optical, so the form looks the same whatever
         // the machine has.
         return std::make_unique<TfrmSelectDrive>(
             QList<TDrive>{TDrive{"/", "/", TDriveKind::Fixed}, TDrive{"/dev/sr0", "/dev/sr0", TDriveKind::Optical}});
       }},
      {"frmFileList", "disc/ui/frm_file_list.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmFileList>(w.doc); }},
      {"F_Progress_Dialog", "controls/frm_progress.h",
       [](FormWorld&) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmProgress>(); }},
      {"frmPrintPreview", "printing/ui/frm_print_preview.h",
       [](FormWorld&) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmPrintPreview>(nullptr); }},
      {"frmLabelProperties", "workspace/dialogs/frm_label_properties.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmLabelProperties>(w.label, siBusinessCard); }},
      {"frmFieldsEditor", "workspace/dialogs/frm_fields_editor.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> {
         auto form = std::make_unique<TfrmFieldsEditor>();
         form->LoadFields(*w.label.FCustomFields);
         return form;
       }},
      {"frmNewWizard", "workspace/dialogs/frm_new_wizard.h",
       [](FormWorld&) -> std::unique_ptr<QWidget> {
         // The wizard takes its starting values from this structure, so the defaults are filled in
         // before it is built.
         TNewWizardData data;
         DefaultNewWizardData(data);
         return std::make_unique<TfrmNewWizard>(data);
       },
       // "Disk" reads the same in Serbian.
       {QStringLiteral("Label5"), QStringLiteral("CheckBox4"), QStringLiteral("mbTBXCheckBox6")}},
      {"frmPasteQuestion", "workspace/dialogs/frm_fields_editor.h",
       [](FormWorld&) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmPasteQuestion>(); }},
      {"frmAbout", "services/frm_about.h",
       [](FormWorld&) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmAbout>(); },
       {QStringLiteral("Label1")}},
      {"TipOfTheDay", "services/tip_of_the_day.h",
       [](FormWorld&) -> std::unique_ptr<QWidget> {
         // The tips have to be set before one is shown by its index; 0 is the one tip in the list.
         auto form = std::make_unique<TTipOfTheDay>();
         form->SetTips({QStringLiteral("Double-click an object to edit it.")});
         form->ShowTip(0);
         return form;
       },
       {QStringLiteral("Label2")}},
      {"frmLanguage", "services/frm_language.h",
       [](FormWorld&) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmLanguage>(); }},
      {"frmOptions", "services/frm_options.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmOptions>(w.program.Center()); },
       // Names and words that read the same in Serbian.
       {QStringLiteral("gbCDDB"), QStringLiteral("lblServer"), QStringLiteral("lblProxyServer"),
        QStringLiteral("lblProxyPort"), QStringLiteral("lblSpineDVD")}},
      {"frmCheckUpdates", "services/frm_check_updates.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> {
         return std::make_unique<TfrmCheckUpdates>(w.program.Center().Values(), TfrmCheckUpdates::TStart::ByUser);
       }},
      {"frm_ShowInfoUpdate", "services/frm_check_updates.h",
       [](FormWorld&) -> std::unique_ptr<QWidget> {
         // The page is passed in as text, with an address beside it.
         return MakeUpdateInfoWindow(QStringLiteral("http://updates.example/info.html"),
                                     "<html><body><h1>Version 5.3</h1><p>Printing is faster.</p></body></html>");
       },
       // The page is the web server's.
       {QStringLiteral("WebBrowser")}},
      {"frmErrorWindow", "services/frm_error_window.h",
       [](FormWorld&) -> std::unique_ptr<QWidget> {
         // Two made-up texts stand for a caught exception, so the window can be built without
         // raising one.
         TExceptionRecord record;
         record.Message = QStringLiteral("Access violation at address 0000");
         record.ReportText = QStringLiteral("Exception: Access violation");
         return std::make_unique<TfrmErrorWindow>(record);
       },
       {QStringLiteral("Label2")}},
      {"frmTutorialBalloon", "services/frm_tutorial_balloon.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> {
         return std::make_unique<TfrmTutorialBalloon>(TTipArr{}, QStringLiteral("Getting started"),
                                                      QStringLiteral("TutStart"), w.program.Center().Values());
       },
       {QStringLiteral("Title"), QStringLiteral("HTMLabel1")}},
      {"frmConfigWizard", "services/frm_config_wizard.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> {
         // ListDrives is replaced by a fixed list of one drive, so the wizard does not depend on
         // the drives of the machine.
         auto form = std::make_unique<TfrmConfigWizard>(w.program.Center());
         form->ListDrives = [] { return QStringList{QStringLiteral("/dev/sr0")}; };
         return form;
       }},
      {"frmOptions", "services/frm_options.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> {
         // The same form on another page. The clipping check looks only at controls visible within
         // the form, so the captions of a page are measured in the row that opens it.
         auto form = std::make_unique<TfrmOptions>(w.program.Center());
         form->ShowPage(1);
         return form;
       },
       {QStringLiteral("gbCDDB"), QStringLiteral("lblServer"), QStringLiteral("lblProxyServer"),
        QStringLiteral("lblProxyPort"), QStringLiteral("lblSpineDVD")},
       "Page1"},
      {"frmOptions", "services/frm_options.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> {
         auto form = std::make_unique<TfrmOptions>(w.program.Center());
         form->ShowPage(2);
         return form;
       },
       {QStringLiteral("gbCDDB"), QStringLiteral("lblServer"), QStringLiteral("lblProxyServer"),
        QStringLiteral("lblProxyPort"), QStringLiteral("lblSpineDVD")},
       "Page2"},
      {"frmOptions", "services/frm_options.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> {
         auto form = std::make_unique<TfrmOptions>(w.program.Center());
         form->ShowPage(3);
         return form;
       },
       {QStringLiteral("gbCDDB"), QStringLiteral("lblServer"), QStringLiteral("lblProxyServer"),
        QStringLiteral("lblProxyPort"), QStringLiteral("lblSpineDVD")},
       "Page3"},
      {"frmOptions", "services/frm_options.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> {
         auto form = std::make_unique<TfrmOptions>(w.program.Center());
         form->ShowPage(4);
         return form;
       },
       {QStringLiteral("gbCDDB"), QStringLiteral("lblServer"), QStringLiteral("lblProxyServer"),
        QStringLiteral("lblProxyPort"), QStringLiteral("lblSpineDVD")},
       "Page4"},
      {"frmConfigWizard", "services/frm_config_wizard.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> {
         // The drive list is replaced before ShowPage, so the page is filled from the made-up
         // drive and not from the machine's.
         auto form = std::make_unique<TfrmConfigWizard>(w.program.Center());
         form->ListDrives = [] { return QStringList{QStringLiteral("/dev/sr0")}; };
         form->ShowPage(1);
         return form;
       },
       {}, "Page1"},
      {"frmConfigWizard", "services/frm_config_wizard.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> {
         auto form = std::make_unique<TfrmConfigWizard>(w.program.Center());
         form->ListDrives = [] { return QStringList{QStringLiteral("/dev/sr0")}; };
         form->ShowPage(2);
         return form;
       },
       {}, "Page2"},
      {"frmConfigWizard", "services/frm_config_wizard.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> {
         auto form = std::make_unique<TfrmConfigWizard>(w.program.Center());
         form->ListDrives = [] { return QStringList{QStringLiteral("/dev/sr0")}; };
         form->ShowPage(3);
         return form;
       },
       {}, "Page3"},
      {"frmConfigWizard", "services/frm_config_wizard.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> {
         auto form = std::make_unique<TfrmConfigWizard>(w.program.Center());
         form->ListDrives = [] { return QStringList{QStringLiteral("/dev/sr0")}; };
         form->ShowPage(4);
         return form;
       },
       {}, "Page4"},
      {"PSD", "printing/ui/frm_printer_setup.h",
       [](FormWorld&) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmPrinterSetup>(); }},
      {"frmGetResolution", "workspace/pictures/frm_get_resolution.h",
       [](FormWorld&) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmGetResolution>(); }},
      {"frmChooseScanner", "workspace/pictures/frm_choose_scanner.h",
       [](FormWorld&) -> std::unique_ptr<QWidget> {
         // A made-up scanner, so no real device is looked for. Its words come from the device,
         // which is why the list that shows them is exempt.
         return std::make_unique<TfrmChooseScanner>(
             QList<scanner::TScanDevice>{{QStringLiteral("test:0"), QStringLiteral("Noname"),
                                          QStringLiteral("frontend-tester"), QStringLiteral("virtual device")}});
       },
       {QStringLiteral("cbDevices")}},
      {"PrintLayoutForm", "printing/ui/frm_print.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> {
         // The form is built first and then prepared with the layouts of the source tree, so that
         // it is checked with real layouts in it.
         auto form = std::make_unique<TPrintLayoutForm>(w.doc);
         PreparePrintForm(*form, w.doc, QStringLiteral(QUILLORA_SOURCE_DIR "/resources/Layouts"));
         return form;
       },
       // The drive's own name reads the same in every language.
       {QStringLiteral("Button1")}},
      {"frmGridLayout", "printing/ui/frm_grid_layout.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmGridLayout>(*w.layout, &w.label); }},
      {"frmCorrectSize", "printing/ui/frm_grid_layout.h",
       [](FormWorld&) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmCorrectSize>(PrintKindName(4)); }},
      {"frmSplash", "workspace/main/frm_splash.h",
       [](FormWorld&) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmSplash>(); }},
      // The help window's class lives in its source.
      {"HelpWindow", "platform/help/help.cpp",
       [](FormWorld&) -> std::unique_ptr<QWidget> {
         // The window exists once help has been shown, so HelpWindow() is asked for afterwards.
         // The returned pointer owns it and deletes it at the end of the test, and the next call
         // shows it anew.
         help::ShowHelp(0);
         return std::unique_ptr<QWidget>(help::HelpWindow());
       },
       // The page and the title it gives the window are the help folder's.
       {QStringLiteral("Browser"), QStringLiteral("HelpWindow")}},
      {"frmPicProp", "workspace/pictures/frm_pic_prop.h",
       [](FormWorld& w) -> std::unique_ptr<QWidget> {
         // Built on the first call and kept for the rest of the run, so each form made by this row
         // works on the same picture. It stands on no side of any label, hence the null, and so
         // needs its bounds set by hand.
         static TCDImage* image = [&w] {
           auto* i = new TCDImage(nullptr);
           i->FBounds = {0, 0, 100, 100};
           return i;
         }();
         (void)w;
         static auto* doc = new testsupport::FakeDocContext;  // kept to the end, as the picture
         return std::make_unique<TfrmPicProp>(*image, *doc);
       }},
  };
  return rows;
}

// Puts the language back to English when it goes out of scope, also when an ASSERT leaves the test
// early. Tests declare it first, so it is destroyed last, after the form and the world. Without it
// a failing test would leave Serbian on for the tests after it.
class LanguageAfterwards {
 public:
  ~LanguageAfterwards() { lang::SetCurrentLanguage(lang::kEnglish); }
};

// Goes by the object names in the table, so a form held inside another is recognised as separate
// only when it has a row of its own.
bool IsFormName(const QString& name) {
  for (const FormRow& r : Forms())
    if (name == QLatin1String(r.Form)) return true;
  return false;
}

// The form's own named objects: its widgets, menus and actions, without those of another form
// it holds (the main window holds the toolbox and the document windows) and without Qt's own
// parts ("qt_...").
void Collect(QObject* o, QObject* form, QList<QObject*>& out) {
  for (QObject* child : o->children()) {
    const QString name = child->objectName();
    // Leaves out the other form with everything below it; its controls are checked in its own row.
    if (child != form && IsFormName(name)) continue;
    // An object without a name, or with one of Qt's, is not listed, but the walk still goes on
    // below it, as named controls often sit inside unnamed containers. A menu counts as a widget;
    // layouts and other plain objects are left out.
    if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")) &&
        (child->isWidgetType() || qobject_cast<QAction*>(child)))
      out << child;
    Collect(child, form, out);
  }
}

// The one list of controls that the word, uniqueness and clipping checks share. A parent comes
// before its children.
QList<QObject*> NamedObjects(QWidget* form) {
  QList<QObject*> out;
  Collect(form, form, out);
  return out;
}

// Words of a language: a web address reads the same in every language and is not counted.
bool HasWords(const QString& s) {
  // Two letters in a row make a word, in any script: "OK" counts, while "5.3", "100%" or a single
  // "X" does not and needs no translation.
  static const QRegularExpression letters(QStringLiteral("\\p{L}{2,}"));
  // Anchored at both ends, so only a text that is an address and nothing more is passed over; a
  // sentence with an address in it still counts.
  static const QRegularExpression address(QStringLiteral("^\\s*(https?|mailto):\\S*\\s*$"));
  return letters.match(s).hasMatch() && !address.match(s).hasMatch();
}

// The words a named object shows, by what kind of words they are.
std::map<QString, QString> WordsOf(QObject* o) {
  std::map<QString, QString> words;
  // A control of another class gets no "text" entry, so what a user types in an edit field is not
  // taken for the form's words. Its tool tip is still read below.
  if (auto* l = qobject_cast<QLabel*>(o))
    words["text"] = l->text();
  else if (auto* b = qobject_cast<QAbstractButton*>(o))
    words["text"] = b->text();
  else if (auto* g = qobject_cast<QGroupBox*>(o))
    words["text"] = g->title();
  else if (auto* m = qobject_cast<QMenu*>(o))
    words["text"] = m->title();
  else if (auto* a = qobject_cast<QAction*>(o))
    words["text"] = a->text();
  if (auto* w = qobject_cast<QWidget*>(o)) words["hint"] = w->toolTip();
  // An action without a tool tip of its own answers with its text. Leaving that out keeps one
  // missing translation from being reported twice: "&Open" with the tip "Open" gives no hint.
  if (auto* a = qobject_cast<QAction*>(o)) words["hint"] = a->toolTip() == a->text().remove(u'&') ? QString() : a->toolTip();
  // Entries without words go, so that a missing kind means nothing to translate. erase() returns
  // the next entry, which lets the loop go on after a removal.
  for (auto it = words.begin(); it != words.end();)
    it = HasWords(it->second) ? std::next(it) : words.erase(it);
  return words;
}

// name -> kind -> words, with the window's title under the form's own name.
using FormWords = std::map<QString, std::map<QString, QString>>;

FormWords WordsOfForm(QWidget* form, const FormRow& row) {
  FormWords all;
  // The title goes under the form's own name, so naming the form in DataTexts exempts it.
  if (HasWords(form->windowTitle()) && !row.Exempt(form->objectName()))
    all[form->objectName()]["title"] = form->windowTitle();
  for (QObject* o : NamedObjects(form)) {
    if (row.Exempt(o->objectName())) continue;
    // Words are kept by object name, so two controls with one name would overwrite each other
    // here. ObjectNamesAreUnique is the check that rules this out.
    for (const auto& [kind, text] : WordsOf(o)) all[o->objectName()][kind] = text;
  }
  return all;
}

// The form as it first shows, laid out at its default size (only layout requests are delivered:
// nothing the form starts on showing gets to run).
void LayOut(QWidget* form) {
  // Must be set before show(): Qt then lays the window out as if it were shown but puts nothing on
  // the screen.
  form->setAttribute(Qt::WA_DontShowOnScreen);
  form->show();
  // Laying out a parent can resize its children and post requests for them in turn, so the queue
  // is gone through three times. The null receiver stands for all objects.
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// The room a caption of one or more lines needs: its widest line, and its lines one below the
// other.
QSize LinesSize(const QFontMetrics& fm, const QString& text) {
  const QStringList lines = text.split(u'\n');
  int width = 0;
  for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
  // The first line takes the height of the font and each further one a line spacing: three lines
  // need height() + 2 * lineSpacing(). An empty text still splits into one line.
  return QSize(width, fm.height() + fm.lineSpacing() * (static_cast<int>(lines.size()) - 1));
}

// The named controls whose caption does not fit the room they have.
QStringList ClippedCaptions(QWidget* form, const FormRow& row) {
  QStringList clipped;
  for (QObject* o : NamedObjects(form)) {
    auto* w = qobject_cast<QWidget*>(o);
    // isVisibleTo asks whether the control would show along with the form, so it works without a
    // window on the screen. Controls on a hidden page are left to the row that opens that page.
    // Actions are in the list too but are no widgets, and drop out here.
    if (!w || !w->isVisibleTo(form) || row.Exempt(w->objectName())) continue;
    const QFontMetrics fm(w->font());
    // Notes the caption as it is stored, with its '&', beside the room it needs and the room it
    // has. A control too small both ways is noted twice.
    const auto report = [&](const QString& text, int need, int have) {
      clipped << QStringLiteral("%1 \"%2\": needs %3, has %4").arg(w->objectName(), text).arg(need).arg(have);
    };
    if (auto* l = qobject_cast<QLabel*>(w)) {
      // Rich text contains tags, and measuring those as letters would give a width that has
      // nothing to do with what shows.
      if (!HasWords(l->text()) || l->textFormat() == Qt::RichText) continue;
      if (l->wordWrap()) {
        // A label that wraps fits itself to any width by using more lines, so what can run out is
        // its height.
        const int need = l->heightForWidth(l->width());
        if (need > l->height()) report(l->text(), need, l->height());
      } else {
        // A label with a buddy shows its '&' as the underline of the key that follows.
        QString shown = l->text();
        // A doubled '&' shows as one, so it is set aside as a control character while the single
        // ones are removed, then put back: "Save && E&xit" is measured as "Save & Exit". Without a
        // buddy a label shows '&' as it stands, and it is measured too.
        if (l->buddy()) shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
        // The margin lies on both sides of the text, hence twice; it is added to the width and not
        // to the height.
        const QSize need = LinesSize(fm, shown) + QSize(2 * l->margin(), 0);
        if (need.width() > l->contentsRect().width()) report(l->text(), need.width(), l->contentsRect().width());
        if (need.height() > l->contentsRect().height()) report(l->text(), need.height(), l->contentsRect().height());
      }
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
      // These two come before the general button branch, because their size hint includes the box
      // or circle and the gap beside the text, which the sum made there for other buttons knows
      // nothing of.
      auto* b = static_cast<QAbstractButton*>(w);
      if (!HasWords(b->text())) continue;
      if (b->sizeHint().width() > b->width()) report(b->text(), b->sizeHint().width(), b->width());
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (!HasWords(b->text())) continue;
      // A tool button that shows its icon only shows no caption (its words are its tool tip).
      if (auto* t = qobject_cast<QToolButton*>(b); t && t->toolButtonStyle() == Qt::ToolButtonIconOnly && !t->icon().isNull())
        continue;
      QString shown = b->text();
      // The '&' marks the shortcut key and takes up no room.
      shown.remove(u'&');
      const QSize lines = LinesSize(fm, shown);
      // The caption, 6 pixels for the borders and, with an icon, its width and a gap of 4. A
      // caption 50 pixels wide beside a 16-pixel icon needs 50 + 6 + 16 + 4 = 76.
      int need = lines.width() + 6;
      if (!b->icon().isNull()) need += b->iconSize().width() + 4;
      if (need > b->width()) report(b->text(), need, b->width());
      if (lines.height() > b->height()) report(b->text(), lines.height(), b->height());
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      if (!HasWords(g->title())) continue;
      // The title shares the top edge with the frame; the 16 pixels leave room for the frame at
      // its two ends.
      const int need = fm.horizontalAdvance(QString(g->title()).remove(u'&')) + 16;
      if (need > g->width()) report(g->title(), need, g->width());
    }
  }
  return clipped;
}

// The parameter is an index into Forms() and not a row, so the suite can be laid over a plain
// range and grows with the table.
class FormRules : public ::testing::TestWithParam<size_t> {
 protected:
  const FormRow& Row() const { return Forms()[GetParam()]; }
};

TEST_P(FormRules, NamedControlsSpeakEnglishAndSerbian) {
  // Declared before the world and the forms, so English comes back after they have been destroyed.
  LanguageAfterwards restore;
  FormWorld world;
  lang::SetCurrentLanguage(lang::kEnglish);
  std::unique_ptr<QWidget> english = Row().Create(world);
  // The name decides which controls count as the form's own and which title is exempt, so a row
  // with the wrong name stops here.
  ASSERT_EQ(english->objectName(), QLatin1String(Row().Form));
  const FormWords en = WordsOfForm(english.get(), Row());
  // A form that gives no words at all would pass the loop below without a single comparison.
  EXPECT_FALSE(en.empty());
  // The words are copies, so the form can go before the language changes. The Serbian form is then
  // the only one, and is built with Serbian already in force, as after a start in that language.
  english.reset();
  lang::SetCurrentLanguage(lang::kSerbian);
  std::unique_ptr<QWidget> serbian = Row().Create(world);
  const FormWords sr = WordsOfForm(serbian.get(), Row());
  // The English words lead: each has to have a counterpart of the same kind under the same name.
  // Words that appear in Serbian alone are not looked at.
  for (const auto& [name, kinds] : en)
    for (const auto& [kind, text] : kinds) {
      const auto n = sr.find(name);
      // A missing control and a missing kind both give an empty string, which fails the first
      // check and passes the second, so each fault is reported once.
      const QString translated = n == sr.end() || !n->second.count(kind) ? QString() : n->second.at(kind);
      EXPECT_FALSE(translated.isEmpty()) << Row().Form << "." << name.toStdString() << " (" << kind.toStdString()
                                         << ") has no Serbian words for \"" << text.toStdString() << "\"";
      // Equal words count as untranslated. A word that really is the same in both languages
      // therefore has to be named in the row's DataTexts.
      EXPECT_NE(translated, text) << Row().Form << "." << name.toStdString() << " (" << kind.toStdString()
                                  << ") shows its English words in Serbian";
    }
}

TEST_P(FormRules, ObjectNamesAreUnique) {
  FormWorld world;
  std::unique_ptr<QWidget> form = Row().Create(world);
  QSet<QString> seen;
  QStringList twice;
  for (QObject* o : NamedObjects(form.get())) {
    // A name is noted at each appearance after the first, so one used three times is listed twice.
    if (seen.contains(o->objectName())) twice << o->objectName();
    seen.insert(o->objectName());
  }
  EXPECT_TRUE(twice.isEmpty()) << Row().Form << ": " << twice.join(QStringLiteral(", ")).toStdString();
}

// Public data members of the form's class that point at a widget, menu or action.
QStringList PublicWidgetPointers(const QString& header, const QString& className) {
  QFile f(QStringLiteral(QUILLORA_SOURCE_DIR "/") + header);
  // A header that cannot be read gives one entry instead of an empty list, so a wrong path in the
  // table fails the test rather than passing it.
  if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<header not found>")};
  const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
  // One pointer declared on a line of its own, with no initialiser or "= nullptr". Capture 1 is
  // the type and capture 2 the name. The parentheses of a function keep its declaration from
  // matching.
  static const QRegularExpression member(
      QStringLiteral("^\\s*((?:[\\w]+::)*(?:Q\\w+|T\\w+|\\w+::T\\w+))\\s*\\*\\s*(\\w+)\\s*(=\\s*nullptr)?\\s*;"));
  // The second sieve, applied to the type alone, tells widgets, menus and actions from other
  // classes: TCDShape passes the first pattern but not this one, while TmbTBXButton passes both.
  static const QRegularExpression widgetType(
      QStringLiteral("^(?:\\w+::)*(Q(Widget|Label|Action|Menu|ToolBar|Dock\\w*|Stacked\\w*|Abstract\\w*|Push\\w*|Combo\\w*|"
                     "Line\\w*|Text\\w*|Plain\\w*|Scroll\\w*|Frame|Group\\w*|Slider|Spin\\w*|Progress\\w*|Check\\w*|"
                     "Radio\\w*|Tab\\w*|List\\w*|Tree\\w*|Button\\w*)|Tmb\\w+|T\\w*(Button|Combo|Slider|Box|Edit|Canvas|Ruler|Panel|Bar|Hint)\\w*)$"));
  QStringList found;
  bool inClass = false, isPublic = false;
  int depth = 0;
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (!inClass) {
      // The blank after the name keeps TfrmSample from matching TfrmSample2, and a line that ends
      // in ';' is a forward declaration without a body.
      if (line.startsWith(QStringLiteral("class ") + className + u' ') && !line.endsWith(u';')) {
        inClass = true;
        // The members of a class are private until a label says otherwise.
        isPublic = false;
        depth = 0;
      } else {
        continue;
      }
    }
    // Runs on the class line as well, so with its brace there the depth is 1 for the class's own
    // members and 2 inside a nested type.
    depth += raw.count(u'{') - raw.count(u'}');
    if (line == QLatin1String("public:")) isPublic = true;
    if (line == QLatin1String("private:") || line == QLatin1String("protected:")) isPublic = false;
    // Depth 1 leaves out the members of nested types, which may point at widgets of their own.
    if (isPublic && depth == 1) {
      const auto m = member.match(raw);
      if (m.hasMatch() && widgetType.match(m.captured(1)).hasMatch()) found << m.captured(2);
    }
    // A closing brace is asked for besides the depth, because the depth is still 0 after the class
    // line when the opening brace stands on the next one.
    if (depth <= 0 && line.startsWith(u'}')) break;
  }
  return found;
}

TEST_P(FormRules, WidgetsArePrivate) {
  FormWorld world;
  std::unique_ptr<QWidget> form = Row().Create(world);
  // The class name is taken from the form itself, so the table need not repeat it; it differs from
  // the object name, as with TfrmFieldsEditor and frmFieldsEditor.
  const QString className = QString::fromLatin1(form->metaObject()->className());
  const QStringList exposed = PublicWidgetPointers(QString::fromLatin1(Row().Header), className);
  EXPECT_TRUE(exposed.isEmpty()) << Row().Form << " (" << className.toStdString() << ") exposes "
                                 << exposed.join(QStringLiteral(", ")).toStdString();
}

TEST_P(FormRules, NoCaptionIsClippedAtTheDefaultSize) {
  LanguageAfterwards restore;
  for (int language : {lang::kEnglish, lang::kSerbian}) {
    // Set before the world and the form are made, so that both start out in this language. They
    // are built afresh in each round, and no size is carried over from the other language.
    lang::SetCurrentLanguage(language);
    FormWorld world;
    std::unique_ptr<QWidget> form = Row().Create(world);
    // Sizes mean little until the layouts have run, so this comes before the measuring.
    LayOut(form.get());
    const QStringList clipped = ClippedCaptions(form.get(), Row());
    EXPECT_TRUE(clipped.isEmpty()) << Row().Form << " in " << lang::Languages().value(language).toStdString()
                                   << ":\n  " << clipped.join(QStringLiteral("\n  ")).toStdString();
  }
}

// Every help context a form or one of its controls carries opens a page of its own, not the
// contents.
TEST_P(FormRules, EveryHelpContextOpensItsPage) {
  FormWorld world;
  std::unique_ptr<QWidget> form = Row().Create(world);
  const QMap<int, QString> pages = help::ContextPages(help::HelpFolder());
  // Unlike NamedObjects, this takes in unnamed children and forms held inside this one, since a
  // context can be set on any of them. findChildren leaves out the form itself, which is added
  // next.
  QList<QObject*> carriers = form->findChildren<QObject*>();
  carriers << form.get();
  for (const QObject* o : carriers) {
    // An object without the property gives an invalid value, which reads as 0 and so counts as
    // carrying no context.
    const int context = o->property(kHelpContextProperty).toInt();
    if (context == 0) continue;
    // Two checks: the context is in the help folder's list, and looking it up does not end at the
    // contents page.
    EXPECT_TRUE(pages.contains(context)) << Row().Form << "." << o->objectName().toStdString() << ": " << context;
    EXPECT_NE(help::PageForContext(context), help::HelpFolder() + QStringLiteral("index.html"))
        << Row().Form << "." << o->objectName().toStdString() << ": " << context;
  }
}

// The size is read when the suite is registered, which is what first builds the table.
INSTANTIATE_TEST_SUITE_P(EveryForm, FormRules, ::testing::Range<size_t>(0, Forms().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           const FormRow& row = Forms()[info.param];
                           // A first state is named by the form alone, such as frmOptions, and a
                           // further one with its state, frmOptions_Page1. The test framework
                           // needs these names to be unique and accepts letters, digits and
                           // underscores.
                           return std::string(row.Form) + (*row.State ? "_" : "") + row.State;
                         });

// The caption check itself: a caption of several lines fits where its widest line fits, and
// needs the height of all its lines.
TEST(FormRulesCaptionCheck, MeasuresACaptionOfSeveralLinesLineByLine) {
  // The form is not shown: a child that has not been hidden counts as visible to it all the same,
  // and its size is set by hand below.
  QWidget form;
  form.setObjectName(QStringLiteral("frmSample"));
  auto* label = new QLabel(QStringLiteral("Short\nA much longer second line"), &form);
  label->setObjectName(QStringLiteral("Label1"));
  const QFontMetrics fm(label->font());
  const int twoLines = fm.height() + fm.lineSpacing();
  // Room for the longer line and two line heights with a few pixels to spare. Had the text been
  // measured as one line, it would be far too wide for this.
  label->setGeometry(0, 0, fm.horizontalAdvance(QStringLiteral("A much longer second line")) + 4, twoLines + 2);
  // The check reads only DataTexts from the row, so there is no function to create the form.
  const FormRow row{"frmSample", "", nullptr};
  EXPECT_EQ(ClippedCaptions(&form, row), QStringList()) << "both lines fit";
  label->setText(QStringLiteral("One\nTwo\nThree"));
  // The three short words fit in the width, so the height is the one thing reported. It has to be
  // the height of two lines plus one line spacing.
  const QStringList clipped = ClippedCaptions(&form, row);
  ASSERT_EQ(clipped.size(), 1) << "the third line has no room";
  EXPECT_TRUE(clipped[0].contains(QStringLiteral("needs %1").arg(twoLines + fm.lineSpacing()))) << clipped[0].toStdString();
}

// A tool button that shows its icon only has no caption to clip; shown beside the icon, its
// caption is measured.
TEST(FormRulesCaptionCheck, AToolButtonShowingItsIconOnlyHasNoCaptionToClip) {
  QWidget form;
  form.setObjectName(QStringLiteral("frmSample"));
  auto* button = new QToolButton(&form);
  button->setObjectName(QStringLiteral("btnBack"));
  button->setText(QStringLiteral("A caption far wider than the button"));
  // A real picture is needed, because a button whose icon is empty has its caption measured
  // whatever its style.
  QPixmap arrow(16, 16);
  arrow.fill(Qt::darkBlue);
  button->setIcon(QIcon(arrow));
  button->setGeometry(0, 0, 24, 24);
  const FormRow row{"frmSample", "", nullptr};
  // A new QToolButton shows its icon only, so no style has to be set for this first half.
  EXPECT_EQ(ClippedCaptions(&form, row), QStringList());
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // The caption is now measured and is much wider than 24 pixels. There is one entry and not two,
  // since a single line still fits the button's height.
  EXPECT_EQ(ClippedCaptions(&form, row).size(), 1);
}

// The header check itself: a public widget pointer is found, a private one or a plain value is
// not.
TEST(FormRulesHeaderCheck, FindsPublicWidgetPointersOnly) {
  // The folder and the sample in it are deleted when the test ends.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("sample.h"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The sample has one member for each decision: two public widgets, a plain value, a pointer to
  // something that is no widget, a pointer inside a nested type, a private label, and a second
  // class whose name begins like the first.
  f.write("class TfrmSample : public QDialog {\n"
          "  Q_OBJECT\n"
          " public:\n"
          "  explicit TfrmSample(QWidget* parent = nullptr);\n"
          "  QLabel* Label1 = nullptr;\n"
          "  TmbTBXButton* Button1;\n"
          "  bool FCancelled = false;\n"
          "  TCDShape* FShape = nullptr;\n"
          "  struct Inner {\n"
          "    QLabel* NotOurs = nullptr;\n"
          "  };\n"
          " private:\n"
          "  QLabel* Label2 = nullptr;\n"
          "};\n"
          "class TfrmSample2 : public QDialog {\n"
          " public:\n"
          "  QAction* AOther = nullptr;\n"
          "};\n");
  // Closing writes out the buffer, so the function reads the whole text through its own file
  // object.
  f.close();
  // PublicWidgetPointers puts the source folder in front of what it is given, so the temporary
  // path is turned into one that starts from there.
  const QString relative = QDir(QStringLiteral(QUILLORA_SOURCE_DIR)).relativeFilePath(path);
  // The names come in the order of the header. AOther would be in the list if the search took
  // TfrmSample2 for the class or ran on past its end.
  EXPECT_EQ(PublicWidgetPointers(relative, QStringLiteral("TfrmSample")),
            (QStringList{QStringLiteral("Label1"), QStringLiteral("Button1")}));
}

}  // namespace
