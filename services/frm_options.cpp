/*
 * Builds the options window in code, fills it from the settings registry and writes it back on OK
 * or Apply. Controls are tied to settings, captions and hints by object name, so one table moves
 * most values in both directions; the zoom, the background colour and the default font are
 * converted by hand beside it. A user's change marks the page being shown, which turns its name
 * bold and enables Apply until the next store. The page number is shared by the list, the page
 * stack, the help contexts, the icons and the consecutive text numbers, so all of them must keep
 * the same order. Small helpers find the optical drives and translate between zoom percentages and
 * list positions.
 */
#include "services/frm_options.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "controls/font_dialog.h"
#include "controls/form_teardown.h"
#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/setting_controls.h"
#include "controls/themed_controls.h"
#include "core/common/globals.h"
#include "core/settings/registry_center.h"
#include "core/settings/setting_names.h"
#include "platform/base/file_io.h"
#include "platform/canvas/color.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/help/help.h"
#include "platform/lang/lang.h"

namespace {

namespace names = settings::names;

// Every text here is registered and looked up under this one key, and the constructor gives it to
// the dialog as its object name too.
const QString kForm = QString::fromLatin1(TfrmOptions::kForm);
// Indexed by page number in the order BuildPages adds the pages, so the print page, number 3, has
// 1680. A sixth page needs a sixth entry here, or the lookup runs past the end.
constexpr int kPageHelp[5] = {1650, 1660, 1670, 1680, 1690};

// Every control that shows a setting, by object name.
constexpr TSettingControl kSettingControls[] = {
    {"cbCDDrive", names::kCDDrive},
    {"chkAutoCheck", names::kAutoCheck},
    {"cbMeasUnit", names::kMeasUnit},
    {"cbSpineDirLeft", names::kSpineDirLeft},
    {"cbSpineDirRight", names::kSpineDirRight},
    {"cbSpineDirDVD", names::kSpineDirDVD},
    {"seMaxUndoLevel", names::kMaxUndoLevel},
    {"chkClearUndoAfterSave", names::kClearUndoAfterSave},
    {"seGridSize", names::kGridSize},
    {"chkGridDots", names::kGridDots},
    {"chkSnapToGrid", names::kSnapToGrid},
    {"chkAllowMoveOutside", names::kAllowMoveOutside},
    {"chkSnapToEdges", names::kSnapToEdges},
    {"rgDefaultLargePictureAction", names::kDefaultLargePictureAction},
    {"chkShowSizeWarning", names::kShowSizeWarning},
    {"cbPrintCutLine", names::kPrintCutLine},
    {"cbPrintFoldLine", names::kPrintFoldLine},
    {"chkPrintBothSides", names::kPrintBothSides},
    {"chkPrintReverse", names::kPrintReverse},
    {"chkPrintPageNumbers", names::kPrintPageNumbers},
    {"rgPrintDiskLabel", names::kPrintDiskLabel},
    {"chkEnabled", names::kEnabled},
    {"edServer", names::kServer},
    {"chkTitleOnSpine", names::kTitleOnSpine},
    {"chkNumerate", names::kNumerate},
    {"chkUseProxy", names::kUseProxy},
    {"edProxyServer", names::kProxyServer},
    {"Edit4", names::kProxyPort},
};

// The initializer of a local static runs once per process, so opening the dialog again does not
// register the tables a second time. The stored true has no use of its own.
void RegisterTexts() {
  static const bool registered = [] {
    // The first string must equal the object name given through Named or Caption, with ".Hint"
    // added for the hover text. When a control is renamed, its entry here and its row in
    // kSettingControls have to change with it.
    lang::RegisterCaptions(
        kForm,
        {{TfrmOptions::kForm, "Options", "Opcije"},
         {"lblCDDrive", "CD drive:", "CD uređaj:"},
         {"chkAutoCheck", "Auto check for updates", "Automatski proveravaj nove verzije"},
         {"lblZoom", "Default zoom:", "Podrazumevano uvećanje:"},
         {"lblMeasUnit", "Unit of measure:", "Jedinica mere:"},
         {"lblBkColor", "Background color:", "Boja pozadine:"},
         {"gbSpine", "Spine text direction", "Smer teksta na hrbatu"},
         {"lblSpineLeft", "Left:", "Levi:"},
         {"lblSpineRight", "Right:", "Desni:"},
         {"lblSpineDVD", "DVD:", "DVD:"},
         {"gbUndo", "Undo", "Poništavanje"},
         {"lblUndoLevels", "Undo levels:", "Broj koraka:"},
         {"chkClearUndoAfterSave", "Clear after save", "Obriši posle čuvanja"},
         {"gbMoving", "Moving and resizing", "Pomeranje i promena veličine"},
         {"lblGridSize", "Grid size:", "Veličina mreže:"},
         {"chkGridDots", "Grid dots", "Tačke mreže"},
         {"chkSnapToGrid", "Snap to grid", "Poravnaj po mreži"},
         {"chkAllowMoveOutside", "Allow moving outside labels", "Dozvoli pomeranje van nalepnice"},
         {"chkSnapToEdges", "Snap to label edges", "Poravnaj po ivicama nalepnice"},
         {"lblAltNote", "Press and hold Alt while moving or resizing to temporary change snapping",
          "Držite Alt dok pomerate ili menjate veličinu da biste privremeno promenili poravnavanje"},
         {"SpeedButton1", "Set default template...", "Postavi podrazumevani šablon..."},
         {"gbText", "Text", "Tekst"},
         {"lblDefaultFont", "Default text font:", "Podrazumevani font teksta:"},
         {"SpeedButton2", "Change...", "Promeni..."},
         {"rgDefaultLargePictureAction", "Default large picture action",
          "Podrazumevano za velike slike"},
         {"chkShowSizeWarning", "Show warning if size don't match",
          "Upozori ako se veličine ne poklapaju"},
         {"gbLines", "Lines", "Linije"},
         {"lblCutLine", "Cut line:", "Linija sečenja:"},
         {"lblFoldLine", "Fold line:", "Linija savijanja:"},
         {"gbBooklet", "Booklet", "Knjižica"},
         {"chkPrintBothSides", "Print on both sides (two batches)", "Štampaj obostrano (dva prolaza)"},
         {"chkPrintReverse", "Print second batch in reverse order",
          "Drugi prolaz štampaj obrnutim redom"},
         {"chkPrintPageNumbers", "Print page numbers under label", "Štampaj brojeve strana ispod nalepnice"},
         {"rgPrintDiskLabel", "Print bleed", "Štampa preko ivice"},
         {"gbCDDB", "CDDB", "CDDB"},
         {"chkEnabled", "Enabled", "Uključeno"},
         {"lblServer", "Server:", "Server:"},
         {"chkTitleOnSpine", "Place title on spine", "Postavi naslov na hrbat"},
         {"chkNumerate", "Numerate songs", "Numeriši pesme"},
         {"gbProxy", "Proxy", "Proksi"},
         {"chkUseProxy", "Use proxy server", "Koristi proksi server"},
         {"lblProxyServer", "Server:", "Server:"},
         {"lblProxyPort", "Port:", "Port:"},
         {"Panel2", "Sample text", "Primer teksta"},
         {"Button1", "&Ok", "&U redu"},
         {"Button2", "&Cancel", "&Otkaži"},
         {"Button3", "&Apply", "&Primeni"},
         {"Button4", "&Help", "Po&moć"},
         // The long hints shown at the bottom while the mouse is over a control.
         {"ListView1.Hint", "Choose options page",
          "Izaberite stranu opcija"},
         {"cbCDDrive.Hint", "The CD drive the contents list is read from",
          "CD uređaj sa kog se čita spisak sadržaja"},
         {"chkAutoCheck.Hint", "Look for a new version of the program once a day at start",
          "Jednom dnevno pri pokretanju proveri da li postoji nova verzija programa"},
         {"CB_Zoom.Hint", "The zoom a design opens with",
          "Uvećanje sa kojim se dizajn otvara"},
         {"cbMeasUnit.Hint", "The unit of lengths in the rulers and dialogs",
          "Jedinica dužine na lenjirima i u dijalozima"},
         {"SB_BkColor.Hint", "The colour of the workspace around the design",
          "Boja radne površine oko dizajna"},
         {"cbSpineDirLeft.Hint", "Direction of the text on the left spine",
          "Smer teksta na levom hrbatu"},
         {"cbSpineDirRight.Hint", "Direction of the text on the right spine",
          "Smer teksta na desnom hrbatu"},
         {"cbSpineDirDVD.Hint", "Direction of the text on the DVD box's spine",
          "Smer teksta na hrbatu DVD kutije"},
         {"seMaxUndoLevel.Hint", "How many changes can be undone (0 to 100)",
          "Koliko izmena može da se poništi (0 do 100)"},
         {"chkClearUndoAfterSave.Hint", "Forget the undo steps once the design is saved",
          "Zaboravi korake poništavanja kada se dizajn sačuva"},
         {"seGridSize.Hint", "Distance between grid points in pixels (5 to 99)",
          "Razmak tačaka mreže u pikselima (5 do 99)"},
         {"chkGridDots.Hint", "Show the grid points on the design",
          "Prikaži tačke mreže na dizajnu"},
         {"chkSnapToGrid.Hint", "Objects moved or resized stop at the grid points",
          "Objekti koji se pomeraju ili menjaju veličinu staju na tačkama mreže"},
         {"chkAllowMoveOutside.Hint", "Objects may be moved partly outside the label",
          "Objekti mogu delimično da se pomere van nalepnice"},
         {"chkSnapToEdges.Hint", "Objects moved or resized stop at the label's edges",
          "Objekti koji se pomeraju ili menjaju veličinu staju na ivicama nalepnice"},
         {"SpeedButton1.Hint", "Choose the template every new design starts from",
          "Izaberite šablon od kog počinje svaki novi dizajn"},
         {"SpeedButton2.Hint", "Choose the font new texts start with",
          "Izaberite font kojim počinju novi tekstovi"},
         {"rgDefaultLargePictureAction.Hint", "What happens to a picture larger than the label when it is inserted",
          "Šta se dešava sa slikom većom od nalepnice kada se ubaci"},
         {"chkShowSizeWarning.Hint", "Warn when the design's size does not match the print layout's labels",
          "Upozori kada se veličina dizajna ne poklapa sa nalepnicama rasporeda za štampu"},
         {"cbPrintCutLine.Hint", "How the line along which the label is cut is printed",
          "Kako se štampa linija po kojoj se nalepnica seče"},
         {"cbPrintFoldLine.Hint", "How the lines where the label is folded are printed",
          "Kako se štampaju linije po kojima se nalepnica savija"},
         {"chkPrintBothSides.Hint", "Print the booklet's pages on both sides of the paper, in two batches",
          "Štampaj strane knjižice na obe strane papira, u dva prolaza"},
         {"chkPrintReverse.Hint", "Print the second batch from the last page to the first",
          "Drugi prolaz štampaj od poslednje strane ka prvoj"},
         {"chkPrintPageNumbers.Hint", "Print each booklet page's number under it",
          "Ispod svake strane knjižice odštampaj njen broj"},
         {"rgPrintDiskLabel.Hint", "Print over the label's edge (bleed) or exactly to it",
          "Štampaj preko ivice nalepnice ili tačno do nje"},
         {"chkEnabled.Hint", "Look up an audio CD's titles on a CDDB server",
          "Potraži naslove audio CD-a na CDDB serveru"},
         {"edServer.Hint", "The CDDB server's address",
          "Adresa CDDB servera"},
         {"chkTitleOnSpine.Hint", "Put the album's title on the spines",
          "Postavi naslov albuma na hrbate"},
         {"chkNumerate.Hint", "Number the songs in the contents list",
          "Numeriši pesme u spisku sadržaja"},
         {"chkUseProxy.Hint", "Reach the web (CDDB, updates, layouts, error reports) through a proxy server",
          "Pristupaj vebu (CDDB, nove verzije, rasporedi, izveštaji o greškama) preko proksi servera"},
         {"edProxyServer.Hint", "The proxy server's host name",
          "Ime proksi servera"},
         {"Edit4.Hint", "The proxy server's port (digits only)",
          "Port proksi servera (samo cifre)"},
         {"Button1.Hint", "Store the options and close the window",
          "Sačuvaj opcije i zatvori prozor"},
         {"Button2.Hint", "Close the window without storing the changes",
          "Zatvori prozor bez čuvanja izmena"},
         {"Button3.Hint", "Store the options and keep the window open",
          "Sačuvaj opcije i ostavi prozor otvoren"},
         {"Button4.Hint", "Help on this page",
          "Pomoć za ovu stranu"}});
    // IDS_0 to IDS_4 are the long page titles and IDS_5 to IDS_9 the short names in the list. Both
    // are reached by adding a page number to the first one, so each run must stay consecutive and
    // in page order. The numbers 20 to 34 are passed as literals in BuildPages.
    lang::RegisterTexts(
        kForm,
        {{TfrmOptions::IDS_0, "General options", "Opšte opcije"},
         {TfrmOptions::IDS_1, "Editing options", "Opcije uređivanja"},
         {TfrmOptions::IDS_2, "Default settings", "Podrazumevane vrednosti"},
         {TfrmOptions::IDS_3, "Print options", "Opcije štampe"},
         {TfrmOptions::IDS_4, "CDDB options", "CDDB opcije"},
         {TfrmOptions::IDS_5, "General", "Opšte"},
         {TfrmOptions::IDS_6, "Editing", "Uređivanje"},
         {TfrmOptions::IDS_7, "Defaults", "Podrazumevano"},
         {TfrmOptions::IDS_8, "Print", "Štampa"},
         {TfrmOptions::IDS_9, "CDDB", "CDDB"},
         {20, "Inches", "Inči"},
         {21, "Centimeters", "Centimetri"},
         {22, "Millimeters", "Milimetri"},
         {23, "Top to Bottom", "Odozgo nadole"},
         {24, "Bottom to Top", "Odozdo nagore"},
         {25, "Ask", "Pitaj"},
         {26, "Resize (keep aspect ratio)", "Promeni veličinu (zadrži razmeru)"},
         {27, "Resize", "Promeni veličinu"},
         {28, "Crop", "Iseci"},
         {29, "Leave as is", "Ostavi kako jeste"},
         {30, "Solid", "Puna"},
         {31, "Dash", "Isprekidana"},
         {32, "Clear", "Bez linije"},
         {33, "Print over edge (with bleed)", "Štampaj preko ivice"},
         {34, "Print exact edge", "Štampaj tačno do ivice"}});
    return true;
  }();
  (void)registered;
}

// The text is looked up at the moment of the call and is not tied to any control, so a control
// filled with it keeps that string until it is set again, as changeEvent does for the page names.
QString T(int id) { return lang::Text(kForm, id); }

// The label gets no text here; its name is the key for the caption table. The buddy is the control
// that takes the focus when the caption has an & shortcut. There is no parent yet: the form layout
// that receives the label supplies it.
QLabel* Caption(const char* name, QWidget* buddy) {
  auto* l = new QLabel;
  l->setObjectName(QString::fromLatin1(name));
  l->setBuddy(buddy);
  return l;
}

// Creates the control without a parent, so the caller must put it into a layout that belongs to a
// widget, which then owns it. The name matters beyond display: the settings table, the texts and
// EnableDependentFields all depend on it.
template <typename W>
W* Named(const char* name) {
  auto* w = new W;
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// An item's index is its position in ids, not the text number: for {30, 31, 32} the text 31 is
// item 1. The texts must be registered before this is called, because they are fetched here.
TmbTBXComboBox* Choices(const char* name, const QList<int>& ids) {
  auto* c = Named<TmbTBXComboBox>(name);
  c->setEditable(false);
  for (int id : ids) c->addItem(T(id));
  return c;
}

// The icon of a page in the page list: the desktop's icon of the topic, else the style's.
QIcon PageIcon(int page) {
  // The rows follow the page order; the second column is used when the desktop theme has no icon
  // of that name.
  static const struct {
    const char* theme;
    QStyle::StandardPixmap fallback;
  } kIcons[] = {{"preferences-system", QStyle::SP_ComputerIcon},
                {"document-edit", QStyle::SP_FileDialogDetailedView},
                {"document-new", QStyle::SP_FileIcon},
                {"document-print", QStyle::SP_FileDialogContentsView},
                {"media-optical-audio", QStyle::SP_DriveCDIcon}};
  // The clamp keeps a page number outside 0 to 4 within the table, so 7 would get the icon of page
  // 4.
  const auto& icon = kIcons[std::clamp(page, 0, 4)];
  return QIcon::fromTheme(QString::fromLatin1(icon.theme), QApplication::style()->standardIcon(icon.fallback));
}

// The cut and fold line lists show the line beside its name.
QIcon LineIcon(Qt::PenStyle style) {
  // The size equals the icon size BuildPages sets on the two lists. Qt::NoPen leaves the picture
  // fully transparent but still 40 pixels wide, so the name of that choice lines up with the
  // others.
  QPixmap pm(40, 12);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QPen(Qt::black, 1, style));
  if (style != Qt::NoPen) p.drawLine(2, 6, 37, 6);
  return QIcon(pm);
}

}  // namespace

// The integer division rounds down to the nearest 25 percent step and the clamp limits the result
// to the eight entries of the list: 100 gives (100 - 25) / 25 = 3, 110 also gives 3, 10 gives 0
// and 500 gives 19, cut to 7.
int ZoomIndexOfSetting(int zoom) { return std::clamp((zoom - 25) / 25, 0, 7); }
// The inverse for exact steps: 3 gives 3 * 25 + 25 = 100. A list without a selection has index -1,
// which is raised to 0 and gives 25. A setting between two steps comes back as the lower one, so
// 110 is stored as 100.
int ZoomSettingOfIndex(int index) { return std::clamp(index, 0, 7) * 25 + 25; }

// QDir::System is needed because device nodes such as sr0 are not regular files and QDir::Files
// alone would leave them out. Each result is joined with the folder, so "/dev" and sr0 give
// "/dev/sr0". A folder that does not exist gives an empty list.
QStringList OpticalDrives(const QString& devFolder) {
  QStringList drives;
  for (const QString& name : QDir(devFolder).entryList({QStringLiteral("sr*"), QStringLiteral("cdrom")},
                                                       QDir::System | QDir::Files | QDir::NoDotAndDotDot))
    drives << QDir(devFolder).filePath(name);
  return drives;
}

// The order of the steps matters: texts are registered first, then all controls are created, then
// the texts are applied by name, then the signals are connected, and the settings are loaded last.
// The settings object is kept by reference and must outlive the dialog.
TfrmOptions::TfrmOptions(TRegistryCenter& settings, QWidget* parent)
    : QDialog(parent), FSettings(settings) {
  // Has to precede the page list and BuildPages, since both fetch translated texts while they
  // create their items.
  RegisterTexts();
  setObjectName(kForm);

  ListView1 = Named<TmbTBXListBox>("ListView1");
  ListView1->setFixedWidth(130);
  // Without tracking, Qt sends mouse moves only while a button is held down, and the page title
  // could not follow the pointer. The moves arrive at the list's viewport, so the filter is
  // installed there and not only on the list.
  ListView1->setMouseTracking(true);
  ListView1->viewport()->installEventFilter(this);
  // Row i of the list is page i of the stack; this loop and the page loop at the end of BuildPages
  // must agree on that.
  for (int id = IDS_5; id <= IDS_9; ++id) ListView1->addItem(T(id));
  for (int i = 0; i < ListView1->count(); ++i) ListView1->item(i)->setIcon(PageIcon(i));
  ListView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Comes after the names and icons are in place, because the width is measured from them and
  // replaces the provisional 130.
  FitPageList();
  PageControl1 = new QStackedWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  BuildPages();

  Panel1 = Named<TmbTBXPanel>("Panel1");
  Label5 = Named<QLabel>("Label5");
  Label5->setWordWrap(true);
  auto* hint = new QHBoxLayout(Panel1);
  hint->addWidget(Label5);
  Button1 = Named<TmbTBXButton>("Button1");
  Button1->setDefault(true);
  Button2 = Named<TmbTBXButton>("Button2");
  Button3 = Named<TmbTBXButton>("Button3");
  Button4 = Named<TmbTBXButton>("Button4");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button4);
  buttons->addStretch();
  for (TmbTBXButton* b : {Button1, Button2, Button3}) buttons->addWidget(b);
  auto* top = new QHBoxLayout;
  top->addWidget(ListView1);
  top->addWidget(PageControl1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(Panel1);
  layout->addLayout(buttons);

  // Runs once the whole window has been built, as the texts reach the controls through their
  // object names.
  ApplyFormTexts(this);
  ApplyFormHints(this);
  // These controls lie outside the page stack, so the loop at the end of BuildPages has not
  // covered them and their hints would not show at the bottom.
  for (QWidget* w : std::initializer_list<QWidget*>{ListView1, Button1, Button2, Button3, Button4})
    w->installEventFilter(this);
  Panel2->SetCaption(lang::Caption(kForm, QStringLiteral("Panel2")));

  // Qt reports row -1 when the list has no current row; the page on show is then left as it is.
  connect(ListView1, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) ShowPage(row);
  });
  // The settings are written before the dialog closes, so they are already in place when
  // ExecuteOptions returns true.
  connect(Button1, &QPushButton::clicked, this, [this] {
    StoreSettings();
    accept();
  });
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  // Stores without closing. Values applied this way stay stored even if the window is then closed
  // with Cancel.
  connect(Button3, &QPushButton::clicked, this, [this] { StoreSettings(); });
  // The help context is read at the moment of the click, and ShowPage has set it to that of the
  // page on show.
  connect(Button4, &QPushButton::clicked, this, [this] { help::ShowHelp(HelpContextOf(this)); });
  // Every bound control reports its changes.
  TrackSettingControls(this, kSettingControls, [this] { ControlChanged(); });
  // The zoom list is not in kSettingControls because its index has to be converted to a
  // percentage, so it needs its own connection to mark the page as changed.
  connect(CB_Zoom, &QComboBox::currentIndexChanged, this, [this] { ControlChanged(); });

  // Filling the controls fires the handlers connected above; FLoading makes ControlChanged ignore
  // them, so the dialog opens with no page marked.
  LoadSettings();
  ShowPage(0);
}

// Qt deletes the child widgets in the base class destructor, when the members of this class are
// already gone. The handlers connected in the constructor use those members, so they must not be
// reached by a signal sent that late.
TfrmOptions::~TfrmOptions() { DisconnectChildren(this); }

// The span views a constant table with static lifetime, so it stays valid without a dialog. The
// zoom, the background colour and the default font are missing from it because LoadSettings and
// StoreSettings handle them separately.
std::span<const TSettingControl> TfrmOptions::SettingControls() { return kSettingControls; }

// Creates the controls of all pages and hands them over to the stack only at the end, in one loop
// that fixes the page numbers. It must run before the texts are applied and the settings loaded,
// because both work on these controls and on the members set here.
void TfrmOptions::BuildPages() {
  // General
  auto* general = new QWidget;
  auto* cbCDDrive = Named<TmbTBXComboBox>("cbCDDrive");
  // Editable, so a drive that OpticalDrives does not find can still be typed in.
  cbCDDrive->setEditable(true);
  cbCDDrive->addItems(OpticalDrives());
  CB_Zoom = Named<TmbTBXComboBox>("CB_Zoom");
  CB_Zoom->setEditable(false);
  // Adds eight entries, 25% to 200%. The step and the count must match ZoomIndexOfSetting and
  // ZoomSettingOfIndex, which compute the index instead of reading the text.
  for (int z = 25; z <= 200; z += 25) CB_Zoom->addItem(QStringLiteral("%1%").arg(z));
  auto* cbMeasUnit = Choices("cbMeasUnit", {20, 21, 22});
  SB_BkColor = Named<TmbTBXButton>("SB_BkColor");
  SB_BkColor->setFixedSize(32, 22);
  auto* g = new QFormLayout(general);
  g->addRow(Caption("lblCDDrive", cbCDDrive), cbCDDrive);
  g->addRow(Named<TmbTBXCheckBox>("chkAutoCheck"));
  g->addRow(Caption("lblZoom", CB_Zoom), CB_Zoom);
  g->addRow(Caption("lblMeasUnit", cbMeasUnit), cbMeasUnit);
  g->addRow(Caption("lblBkColor", SB_BkColor), SB_BkColor);
  connect(SB_BkColor, &QPushButton::clicked, this, [this] { SB_BkColorClick(); });

  // Editing
  auto* editing = new QWidget;
  auto* gbSpine = Named<TmbTBXGroupBox>("gbSpine");
  auto* spine = new QFormLayout(gbSpine);
  for (auto [name, label] : {std::pair{"cbSpineDirLeft", "lblSpineLeft"}, std::pair{"cbSpineDirRight", "lblSpineRight"},
                             std::pair{"cbSpineDirDVD", "lblSpineDVD"}}) {
    TmbTBXComboBox* c = Choices(name, {23, 24});
    spine->addRow(Caption(label, c), c);
  }
  auto* gbUndo = Named<TmbTBXGroupBox>("gbUndo");
  auto* undo = new QFormLayout(gbUndo);
  auto* seMaxUndoLevel = Named<TmbTBXSpinEdit>("seMaxUndoLevel");
  // The hint of this field names the limits 0 and 100 in both languages, so a new range needs new
  // texts as well.
  seMaxUndoLevel->SetMinValue(0);
  seMaxUndoLevel->SetMaxValue(100);
  undo->addRow(Caption("lblUndoLevels", seMaxUndoLevel), seMaxUndoLevel);
  undo->addRow(Named<TmbTBXCheckBox>("chkClearUndoAfterSave"));
  auto* gbMoving = Named<TmbTBXGroupBox>("gbMoving");
  auto* moving = new QFormLayout(gbMoving);
  auto* seGridSize = Named<TmbTBXSpinEdit>("seGridSize");
  // The limits 5 and 99 are also written out in the hint texts of this field.
  seGridSize->SetMinValue(5);
  seGridSize->SetMaxValue(99);
  moving->addRow(Caption("lblGridSize", seGridSize), seGridSize);
  for (const char* name : {"chkGridDots", "chkSnapToGrid", "chkAllowMoveOutside", "chkSnapToEdges"})
    moving->addRow(Named<TmbTBXCheckBox>(name));
  auto* note = Named<QLabel>("lblAltNote");
  note->setWordWrap(true);
  moving->addRow(note);
  auto* e = new QVBoxLayout(editing);
  e->addWidget(gbSpine);
  e->addWidget(gbUndo);
  e->addWidget(gbMoving);
  e->addStretch();

  // Defaults
  auto* defaults = new QWidget;
  SpeedButton1 = Named<TmbTBXButton>("SpeedButton1");
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
  auto* gbText = Named<TmbTBXGroupBox>("gbText");
  Panel2 = Named<TmbTBXPanel>("Panel2");
  Panel2->setMinimumHeight(40);
  SpeedButton2 = Named<TmbTBXButton>("SpeedButton2");
  connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
  auto* text = new QHBoxLayout(gbText);
  text->addWidget(Named<QLabel>("lblDefaultFont"));
  text->addWidget(Panel2, 1);
  text->addWidget(SpeedButton2);
  auto* rgLarge = Named<TmbTBXRadioGroup>("rgDefaultLargePictureAction");
  // The position of a choice in this group is its index, so new texts belong at the end if
  // existing indexes are to keep their meaning.
  rgLarge->SetItems({T(25), T(26), T(27), T(28), T(29)});
  auto* d = new QVBoxLayout(defaults);
  d->addWidget(SpeedButton1, 0, Qt::AlignLeft);
  d->addWidget(gbText);
  d->addWidget(rgLarge);
  d->addStretch();

  // Print
  auto* print = new QWidget;
  auto* gbLines = Named<TmbTBXGroupBox>("gbLines");
  auto* lines = new QFormLayout(gbLines);
  for (auto [name, label] : {std::pair{"cbPrintCutLine", "lblCutLine"}, std::pair{"cbPrintFoldLine", "lblFoldLine"}}) {
    TmbTBXComboBox* c = Choices(name, {30, 31, 32});
    // The icons are set by position and therefore rely on the order {30, 31, 32}: solid, dash, no
    // line.
    c->setItemIcon(0, LineIcon(Qt::SolidLine));
    c->setItemIcon(1, LineIcon(Qt::DashLine));
    c->setItemIcon(2, LineIcon(Qt::NoPen));
    c->setIconSize(QSize(40, 12));
    lines->addRow(Caption(label, c), c);
  }
  auto* gbBooklet = Named<TmbTBXGroupBox>("gbBooklet");
  auto* booklet = new QVBoxLayout(gbBooklet);
  for (const char* name : {"chkPrintBothSides", "chkPrintReverse", "chkPrintPageNumbers"})
    booklet->addWidget(Named<TmbTBXCheckBox>(name));
  auto* rgBleed = Named<TmbTBXRadioGroup>("rgPrintDiskLabel");
  rgBleed->SetItems({T(33), T(34)});
  auto* pr = new QVBoxLayout(print);
  pr->addWidget(Named<TmbTBXCheckBox>("chkShowSizeWarning"));
  pr->addWidget(gbLines);
  pr->addWidget(gbBooklet);
  pr->addWidget(rgBleed);
  pr->addStretch();

  // CDDB
  auto* cddb = new QWidget;
  auto* gbCDDB = Named<TmbTBXGroupBox>("gbCDDB");
  auto* c1 = new QFormLayout(gbCDDB);
  auto* edServer = Named<TmbTBXEdit>("edServer");
  c1->addRow(Named<TmbTBXCheckBox>("chkEnabled"));
  c1->addRow(Caption("lblServer", edServer), edServer);
  c1->addRow(Named<TmbTBXCheckBox>("chkTitleOnSpine"));
  c1->addRow(Named<TmbTBXCheckBox>("chkNumerate"));
  auto* gbProxy = Named<TmbTBXGroupBox>("gbProxy");
  auto* c2 = new QFormLayout(gbProxy);
  auto* edProxyServer = Named<TmbTBXEdit>("edProxyServer");
  Edit4 = Named<TmbTBXEdit>("Edit4");
  Edit4->setMaxLength(5);
  // The pattern accepts digits only, and also an empty field, so the user can clear it and type a
  // new number. Edit4Exit fills in a port if it is still empty when the focus leaves.
  Edit4->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit4));
  Edit4->installEventFilter(this);
  c2->addRow(Named<TmbTBXCheckBox>("chkUseProxy"));
  c2->addRow(Caption("lblProxyServer", edProxyServer), edProxyServer);
  c2->addRow(Caption("lblProxyPort", Edit4), Edit4);
  auto* cd = new QVBoxLayout(cddb);
  cd->addWidget(gbCDDB);
  cd->addWidget(gbProxy);
  cd->addStretch();

  // Counts along with the loop, so the order of the braced list decides which help context each
  // page gets and which index it has in the stack.
  int page = 0;
  for (QWidget* w : {general, editing, defaults, print, cddb}) {
    // The page list asks a page's size policy, not its layout, whether wrapped texts make it
    // taller when narrower.
    QSizePolicy policy = w->sizePolicy();
    policy.setHeightForWidth(w->layout()->hasHeightForWidth());
    w->setSizePolicy(policy);
    w->setProperty(kHelpContextProperty, kPageHelp[page++]);
    PageControl1->addWidget(w);
  }
  // The long hint of a control under the mouse shows at the bottom.
  for (QWidget* w : PageControl1->findChildren<QWidget*>()) w->installEventFilter(this);
}

// Fills every control from the settings and discards the change marks. FLoading covers the whole
// filling, since setting a control's value sends the same signals as a user's edit.
void TfrmOptions::LoadSettings() {
  FLoading = true;
  TKeyValues& values = FSettings.Values();
  LoadSettingControls(this, kSettingControls,
                      [&values](const QString& n) { return values.TypedValue(n); });
  // A stored zoom between two list entries is shown as the next lower one.
  CB_Zoom->setCurrentIndex(ZoomIndexOfSetting(settings::Get<settings::DefaultZoom>(values)));
  FBackColor = canvas::ToQColor(static_cast<TColor>(settings::Get<settings::BackColor>(values)));
  PaintSwatch();
  TFontRecord rec;
  // The font is stored as a binary record of fixed size. A missing value, bytes that do not
  // convert and a record without a font name are treated alike and lead to Arial 12.
  const auto bytes = FSettings.ReadBinary(QString(), names::kDefaultTextFont, TFontRecord::kSize);
  if (!bytes || !TFontRecord::FromBytes(*bytes, &rec) || rec.Name.isEmpty()) {
    // Starts again from an empty record, so nothing from a rejected one is carried over into the
    // default.
    rec = TFontRecord{};
    rec.Name = QByteArrayLiteral("Arial");
    rec.Size = 12;
    rec.Charset = 1;
  }
  TFont font;
  RecordToFont(rec, font);
  ShowSampleFont(DialogFontOf(font));
  // The panel carries the record itself beside the visible font. StoreSettings writes these bytes,
  // so a font the user does not touch goes back as it was loaded, without a detour through QFont.
  Panel2->setProperty("fontRecord", rec.ToBytes());
  FLoading = false;
  FChangedPages.clear();
  // Needed here because ControlChanged, which normally does this, returned early during the
  // loading.
  EnableDependentFields();
  RefreshPageList();
}

// Writes all pages, not just the marked ones. The marks are cleared afterwards, which also
// disables Apply.
void TfrmOptions::StoreSettings() {
  TKeyValues& values = FSettings.Values();
  settings::Set<settings::BackColor>(values, static_cast<int>(canvas::FromQColor(FBackColor)));
  FSettings.WriteBinary(QString(), names::kDefaultTextFont, Panel2->property("fontRecord").toByteArray());
  StoreSettingControls(this, kSettingControls,
                       [&values](const QString& n) { return values.TypedValue(n); },
                       [&values](const QString& n, const QVariant& v) { return values.SetTypedValue(n, v); });
  settings::Set<settings::DefaultZoom>(values, ZoomSettingOfIndex(CB_Zoom->currentIndex()));
  FChangedPages.clear();
  RefreshPageList();
  // Comes last, so that whoever reacts to the notice finds the complete new set and not a mixture
  // of old and new values.
  FSettings.NotifyChanged();
}

// Any page number is accepted: -1 shows page 0 and 9 shows page 4, which also keeps the help
// lookup below within its table.
void TfrmOptions::ShowPage(int page) {
  page = std::clamp(page, 0, PageControl1->count() - 1);
  PageControl1->setCurrentIndex(page);
  // Setting the row sends currentRowChanged, which calls this method again. In that second call
  // the row already equals the page, so the comparison ends the exchange.
  if (ListView1->currentRow() != page) ListView1->setCurrentRow(page);
  setProperty(kHelpContextProperty, kPageHelp[page]);
}

int TfrmOptions::CurrentPage() const { return PageControl1->currentIndex(); }
bool TfrmOptions::ApplyEnabled() const { return Button3->isEnabled(); }

// The change is credited to the page on show, because that is where the user is working. Editing
// the grid size inserts 1 and turns "Editing" bold. Putting the old value back does not remove the
// mark; only storing or loading does.
void TfrmOptions::ControlChanged() {
  if (FLoading) return;
  FChangedPages.insert(CurrentPage());
  RefreshPageList();
  EnableDependentFields();
}

void TfrmOptions::RefreshPageList() {
  for (int i = 0; i < ListView1->count(); ++i) {
    // Starts from the list's own font each time, so a name that is no longer marked loses its
    // bold.
    QFont f = ListView1->font();
    f.setBold(FChangedPages.contains(i));
    ListView1->item(i)->setFont(f);
  }
  Button3->setEnabled(!FChangedPages.isEmpty());
}

// Finds the controls by object name. A check box that is not found counts as unchecked, and a
// dependent control that is not found is skipped. Captions are listed with their fields so that
// both grey out together.
void TfrmOptions::EnableDependentFields() {
  const auto checked = [this](const char* name) {
    auto* c = findChild<QAbstractButton*>(QString::fromLatin1(name));
    return c && c->isChecked();
  };
  const auto enable = [this](std::initializer_list<const char*> names, bool on) {
    for (const char* n : names)
      if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(n))) w->setEnabled(on);
  };
  enable({"chkPrintReverse"}, checked("chkPrintBothSides"));
  enable({"lblServer", "edServer", "chkTitleOnSpine", "chkNumerate"}, checked("chkEnabled"));
  enable({"lblProxyServer", "edProxyServer", "lblProxyPort", "Edit4"}, checked("chkUseProxy"));
}

void TfrmOptions::ShowSampleFont(const QFont& font) {
  // The sample shows its words whole, up to a sensible width.
  Panel2->setFont(font);
  const QString sample = lang::Caption(kForm, QStringLiteral("Panel2"));
  // 16 pixels are kept as a margin around the sample: a text 200 pixels wide asks for 216, one of
  // 400 is held to 320. Without the limit a large font would force the whole window wider.
  Panel2->setMinimumWidth(std::min(QFontMetrics(font).horizontalAdvance(sample) + 16, 320));
}

// The outline drawn by drawRect reaches one pixel beyond the given width and height, so 14 puts
// its right and bottom edges on the last pixels, number 14, of the 15 pixel picture.
void TfrmOptions::PaintSwatch() {
  QPixmap pm(15, 15);
  pm.fill(FBackColor);
  QPainter p(&pm);
  p.setPen(Qt::black);
  p.drawRect(0, 0, 14, 14);
  SB_BkColor->setIcon(QIcon(pm));
}

void TfrmOptions::SB_BkColorClick() {
  const std::optional<QColor> c = dialogs::Chooser().Color(this, FBackColor);
  // A cancelled chooser returns no value; like an invalid colour, that leaves the swatch and the
  // change marks alone.
  if (!c || !c->isValid()) return;
  FBackColor = *c;
  PaintSwatch();
  ControlChanged();
}

// The chosen font is kept twice: as the panel's font for display and as a record for storing. Both
// must be replaced together, or the sample would show a different font from the one StoreSettings
// writes.
void TfrmOptions::SpeedButton2Click() {
  const std::optional<QFont> f = RunFontDialog(Panel2->font(), this);
  if (!f) return;
  ShowSampleFont(*f);
  TFont start;
  start.Size = 12;  // when the answer has no size in points
  const TFont font = DesignFontOf(*f, start);
  TFontRecord rec;
  FontToRecord(font, rec);
  Panel2->setProperty("fontRecord", rec.ToBytes());
  ControlChanged();
}

// Copies the chosen template over Default.vpz at once. This is not one of the stored options: no
// page is marked as changed, OK is not needed, and Cancel does not bring the former template back.
void TfrmOptions::SpeedButton1Click() {
  const QString folder = GetTemplatesFolder();
  dialogs::FileChoice choice;
  choice.folder = folder;
  choice.filters = {QStringLiteral("Templates (*.vpz)")};
  const QString chosen = dialogs::Chooser().OpenFile(this, choice);
  // The name is appended directly, so the folder has to end with a path separator.
  const QString target = folder + QStringLiteral("Default.vpz");
  // An empty answer means nothing was chosen. Choosing the default template itself would only copy
  // the file onto itself; the absolute paths are compared so that different spellings, such as a
  // relative one, do not hide this.
  if (chosen.isEmpty() || QFileInfo(chosen).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
    return;
  // The default template is replaced whole or not at all.
  QByteArray bytes;
  QString error;
  // The write is tried only after a successful read, because || stops at the first true condition.
  // The message shown therefore belongs to the step that failed.
  if (qfile::ReadRegularFile(chosen, qint64(1) << 30, &bytes, &error) != qfile::ReadStatus::Ok ||
      !qfile::WriteFileAtomically(target, bytes, &error))
    dialogs::ShowError(error, this);
}

// Runs when the port field loses the focus; an empty field becomes 8080, while a number already
// entered is kept.
void TfrmOptions::Edit4Exit() {
  if (Edit4->text().trimmed().isEmpty()) Edit4->setText(QStringLiteral("8080"));
}

// Serves all watched controls in one place: the port field losing the focus, the pointer moving
// over the page list, and the pointer entering a control. The events are only observed here and
// then go on to the base class, so the controls still handle them.
bool TfrmOptions::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit4 && event->type() == QEvent::FocusOut) Edit4Exit();
  if (watched == ListView1->viewport() && event->type() == QEvent::MouseMove) {
    // The position is relative to the viewport, which is what itemAt expects, so no conversion is
    // needed. Over the empty area below the names there is no item and the tooltip is cleared.
    const QListWidgetItem* item = ListView1->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    ListView1->setToolTip(item ? T(IDS_0 + ListView1->row(item)) : QString());
  }
  if (event->type() == QEvent::Enter && watched->isWidgetType()) {
    // The hint of the control under the mouse, or of the group it is part of.
    QWidget* w = static_cast<QWidget*>(watched);
    while (w && w != this && w->toolTip().isEmpty()) w = w->parentWidget();
    // A button inside the "Print bleed" group has no hint of its own and gets the group's. If the
    // climb reaches the dialog without finding one, the line is emptied and no hint of an earlier
    // control remains.
    Label5->setText(w && w != this ? w->toolTip() : QString());
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmOptions::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Wrapped texts in the current language may need more height than the first size gave.
  layout()->activate();
  // The height is asked for at the present width, and the window only grows: at 400 pixels with
  // 450 needed it becomes 450, while a window that is already taller keeps its size.
  const int needed = layout()->totalHeightForWidth(width());
  if (needed > height()) resize(width(), needed);
}

// Runs in the constructor and again after a language change, since the names then have other
// widths.
void TfrmOptions::FitPageList() {
  // As wide as its widest page name with its icon (130 pixels at least), also when the name is
  // bold (a changed page).
  QFont bold = ListView1->font();
  bold.setBold(true);
  const QFontMetrics normalMetrics(ListView1->font()), boldMetrics(bold);
  int boldExtra = 0;
  for (int i = 0; i < ListView1->count(); ++i) {
    if (ListView1->item(i)->font().bold()) continue;  // measured bold already
    const QString name = ListView1->item(i)->text();
    // Keeps the largest gain of any name not yet bold. Added to the widest current row it leaves
    // room whichever names turn bold later: a row of 120 with a gain of 9 and a frame of 1 gives
    // 120 + 9 + 2 + 8 = 139, while a row of 90 gives 109 and is raised to 130.
    boldExtra = std::max(boldExtra, boldMetrics.horizontalAdvance(name) - normalMetrics.horizontalAdvance(name));
  }
  ListView1->setFixedWidth(
      std::max(130, ListView1->sizeHintForColumn(0) + boldExtra + 2 * ListView1->frameWidth() + 8));
}

// The test of ListView1 covers an event that arrives before the constructor has created the list.
// The names are set before the width is fitted to them, and the bottom line is cleared because its
// hint is still in the former language.
void TfrmOptions::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange && ListView1) {
    ApplyFormHints(this);
    for (int i = 0; i < ListView1->count(); ++i) ListView1->item(i)->setText(T(IDS_5 + i));
    FitPageList();
    Label5->clear();
  }
  QDialog::changeEvent(event);
}


// Opens the dialog on the given page, which ShowPage limits to the existing ones. The result tells
// only how the window was closed: after Apply and then Cancel it is false although the settings
// have been written.
bool ExecuteOptions(int page, TRegistryCenter& settings, QWidget* parent) {
  TfrmOptions dlg(settings, parent);
  dlg.ShowPage(page);
  return RunModal(dlg) == QDialog::Accepted;
}
