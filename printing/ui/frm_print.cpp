#include "printing/ui/frm_print.h"

#include "controls/form_teardown.h"
#include "printing/layout_exchange.h"
#include "printing/ui/frm_printer_setup.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

#include "controls/action_rows.h"
#include "controls/form_texts.h"
#include "controls/themed_controls.h"
#include "core/common/globals.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/document/doc_context.h"
#include "core/document/business.h"
#include "core/objects/cd_object.h"
#include "core/settings/registry_center.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/help/help.h"
#include "platform/http/http_client.h"
#include "platform/lang/lang.h"
#include "platform/lightscribe/lightscribe.h"
#include "platform/base/delphi_math.h"
#include "platform/printer/printer.h"
#include "printing/disc_label_picture.h"
#include "printing/label_layout.h"
#include "printing/label_print.h"
#include "printing/print_dialog_rules.h"
#include "printing/ui/frm_grid_layout.h"
#include "printing/ui/frm_print_preview.h"
#include "printing/ui/frm_progress.h"
#include "services/frm_tutorial_balloon.h"

// ---- the sheet preview's paint box ------------------------------------------------------------

namespace printdlg {

class TSheetBox : public QWidget {
 public:
  explicit TSheetBox(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }
  const QImage* Picture = nullptr;
  const bool* Suspended = nullptr;
  std::function<void(QPoint, Qt::MouseButton)> OnPress;
  std::function<void(QPoint)> OnMove;
  std::function<void()> OnResize;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (Picture && !Picture->isNull() && !(Suspended && *Suspended)) p.drawImage(0, 0, *Picture);
    else p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (OnPress) OnPress(e->position().toPoint(), e->button());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (OnMove) OnMove(e->position().toPoint());
  }
  void resizeEvent(QResizeEvent*) override {
    if (OnResize) OnResize();
  }
};

}  // namespace printdlg

namespace {

using printdlg::FormatNumber;
using printdlg::ParseNumber;

const QString& Form() { return kPrintDialogForm; }

// Texts of the form that the numbered table of the original does not hold: menu, combo and
// header texts, hints.
enum : int {
  kHeaderLayouts = 100, kHeaderLabel, kUnitInches, kUnitCm, kUnitMm, kHintPortrait,
  kHintLandscape, kHintMediaType, kPosTopLeft, kPosAligned, kPosCenter, kEdgeRight, kEdgeBottom,
  kEdgeLeft, kEdgeTop, kHintPosMode, kHintLeft, kHintTop, kHintAlignWith, kHintAlignTo,
  kHintFromDesign, kHintAdd, kActSimple, kActNew, kActDelete, kActSave, kActPrintSetup, kActAdd,
  kActDeleteItem, kActSelectAll, kActDeselectAll, kActInvert, kActGrid, kHintDeleteItem,
  kHintGrid, kAddFront, kAddInside, kAddBack, kAddSleeve, kAddDVD, kAddBooklet, kAddDisk, kAddCard,
  kChoosePrinter, kSetupOk, kSetupCancel, kActExchange, kActImportFile, kActExport,
  kHintImportFile, kHintExport, kSaveTitle, kOpenTitle, kFilterXml, kActImportUrl, kHintImportUrl,
};

// Texts of the waits for the network and the printers.
enum : int { kDownloading = 200, kPreparingPrinters };

void RegisterTexts() {
  static const bool registered = [] {
    lang::RegisterCaptions(
        Form(),
        {{"PrintLayoutForm", "Print", "Štampa"},
         {"GroupBox1", "Print layout properties", "Svojstva rasporeda štampe"},
         {"Label2", "Name", "Naziv"},
         {"Label3", "Units", "Jedinice"},
         {"Label5", "Orientation", "Položaj"},
         {"Label6", "Media Type", "Vrsta medija"},
         {"GroupBox2", "Page size", "Veličina stranice"},
         {"CheckBox1", "Printer page size", "Veličina stranice štampača"},
         {"Label10", "Width", "Širina"},
         {"Label11", "Height", "Visina"},
         {"GroupBox3", "Labels", "Nalepnice"},
         {"Label4", "<- Select label here to edit position and size",
          "<- Ovde izaberite nalepnicu da biste menjali položaj i veličinu"},
         {"GroupBox4", "Print position", "Položaj pri štampi"},
         {"mbTBXGroupBox1", "Label size", "Veličina nalepnice"},
         {"mbTBXCheckBox1", "From design", "Iz dizajna"},
         {"OKB", "&Print", "&Štampaj"},
         {"CancelB", "&Close", "&Zatvori"},
         {"mbTBXButton1", "P&review", "&Pregled"},
         {"Button1", "&LightScribe", "&LightScribe"},
         {"PrinterLabel", "Printer", "Štampač"},
         {"TrayLabel", "Tray", "Ležište"},
         {"CopiesLabel", "Copies", "Primeraka"}});
    lang::RegisterTexts(
        Form(),
        {{TPrintLayoutForm::IDS_10, "(Printer default)", "(Podrazumevano za štampač)"},
         {TPrintLayoutForm::IDS_16, "LightScribe device or driver is not available.",
          "LightScribe uređaj ili upravljački program nije dostupan."},
         {TPrintLayoutForm::IDS_17, "- Make sure the device is properly connected",
          "- Proverite da li je uređaj ispravno povezan"},
         {TPrintLayoutForm::IDS_18,
          "- Update the LightScribe drivers from the download site of your drive's maker",
          "- Ažurirajte LightScribe upravljačke programe sa sajta za preuzimanje proizvođača "
          "vašeg uređaja"},
         {TPrintLayoutForm::IDS_19, "Error connecting to LightScribe drivers",
          "Greška pri povezivanju sa LightScribe upravljačkim programima"},
         {TPrintLayoutForm::IDS_11,
          "If you use this option, existing labels will be removed from the active print layout.",
          "Ako upotrebite ovu mogućnost, postojeće nalepnice biće uklonjene iz izabranog rasporeda "
          "štampe."},
         {TPrintLayoutForm::IDS_12, "Do you want to continue?", "Želite li da nastavite?"},
         {TPrintLayoutForm::IDS_20, "You have changed print layout \"%1\".",
          "Promenili ste raspored štampe \"%1\"."},
         {TPrintLayoutForm::IDS_21, "Do you want to save the changes?",
          "Želite li da sačuvate izmene?"},
         {TPrintLayoutForm::IDS_25, "Left", "Levo"},
         {TPrintLayoutForm::IDS_26, "Top", "Gore"},
         {TPrintLayoutForm::IDS_27, "Width", "Širina"},
         {TPrintLayoutForm::IDS_29, "Height", "Visina"},
         {TPrintLayoutForm::IDS_48, "New Layout", "Novi raspored"},
         {TPrintLayoutForm::IDS_49, "Are you sure that you want to delete layout \"%1\"?",
          "Da li sigurno želite da obrišete raspored \"%1\"?"},
         {TPrintLayoutForm::IDS_50, "Can't delete file \"%1\"", "Ne mogu da obrišem datoteku \"%1\""},
         {TPrintLayoutForm::IDS_59, "Label width", "Širina nalepnice"},
         {TPrintLayoutForm::IDS_61, "Label height", "Visina nalepnice"},
         {TPrintLayoutForm::IDS_62, "Outer", "Spoljni"},
         {TPrintLayoutForm::IDS_63, "Outer diameter", "Spoljni prečnik"},
         {TPrintLayoutForm::IDS_64, "Inner", "Unutrašnji"},
         {TPrintLayoutForm::IDS_65, "Inner diameter", "Unutrašnji prečnik"},
         {TPrintLayoutForm::IDS_66, "Are you sure that you want to remove label \"%1\"?",
          "Da li sigurno želite da uklonite nalepnicu \"%1\"?"},
         {TPrintLayoutForm::IDS_69, "With", "Uz"},
         {TPrintLayoutForm::IDS_70, "To", "Ivica"},
         {TPrintLayoutForm::IDS_71, "Please check your design and select Print again",
          "Proverite dizajn i ponovo izaberite Štampaj"},
         {TPrintLayoutForm::IDS_72, "Please check your layout and select Print again",
          "Proverite raspored i ponovo izaberite Štampaj"},
         {kHeaderLayouts, "Print layouts", "Rasporedi štampe"},
         {kHeaderLabel, "Label", "Nalepnica"},
         {kUnitInches, "inches", "inči"},
         {kUnitCm, "cm", "cm"},
         {kUnitMm, "mm", "mm"},
         {kHintPortrait, "Portrait", "Uspravno"},
         {kHintLandscape, "Landscape", "Položeno"},
         {kHintMediaType, "Preferred printer media type", "Željena vrsta medija štampača"},
         {kPosTopLeft, "Absolute (Top-Left)", "Apsolutno (gore levo)"},
         {kPosAligned, "Aligned to other label", "Poravnato uz drugu nalepnicu"},
         {kPosCenter, "Absolute (Center)", "Apsolutno (središte)"},
         {kEdgeRight, "Right", "Desno"},
         {kEdgeBottom, "Bottom", "Dole"},
         {kEdgeLeft, "Left", "Levo"},
         {kEdgeTop, "Top", "Gore"},
         {kHintPosMode, "Absolute position or aligned to other label",
          "Apsolutni položaj ili poravnanje uz drugu nalepnicu"},
         {kHintLeft, "Left label position", "Levi položaj nalepnice"},
         {kHintTop, "Top label position", "Gornji položaj nalepnice"},
         {kHintAlignWith, "Label to align to", "Nalepnica uz koju se poravnava"},
         {kHintAlignTo, "Align to which edge", "Uz koju ivicu"},
         {kHintFromDesign, "Get label size from design", "Uzmi veličinu nalepnice iz dizajna"},
         {kHintAdd, "Add label to paper", "Dodaj nalepnicu na papir"},
         {kActSimple, "&Compact dialog", "&Sažet prozor"},
         {kActNew, "&New", "&Novi"},
         {kActDelete, "&Delete", "&Obriši"},
         {kActSave, "&Save", "&Sačuvaj"},
         {kActPrintSetup, "Print &setup", "Podešavanje š&tampača"},
         {kActAdd, "&Add label", "&Dodaj nalepnicu"},
         {kActDeleteItem, "&Delete label", "&Ukloni nalepnicu"},
         {kActSelectAll, "Select &All", "Izaberi &sve"},
         {kActDeselectAll, "D&eselect All", "&Poništi izbor"},
         {kActInvert, "&Invert Selection", "&Obrni izbor"},
         {kActGrid, "&Grid Layout", "&Mrežni raspored"},
         {kHintDeleteItem, "Delete selected label", "Ukloni izabranu nalepnicu"},
         {kHintGrid, "Create grid layout", "Napravi mrežni raspored"},
         {kAddFront, "&Front", "&Prednja"},
         {kAddInside, "&Inside", "&Unutrašnja"},
         {kAddBack, "&Back", "&Zadnja"},
         {kAddSleeve, "&Sleeve", "&Omot"},
         {kAddDVD, "D&VD Box", "D&VD kutija"},
         {kAddBooklet, "B&ooklet", "&Knjižica"},
         {kAddDisk, "&Disk", "&Disk"},
         {kAddCard, "B&usiness Card", "&Vizit karta"},
         {kChoosePrinter, "Printer:", "Štampač:"},
         {kSetupOk, "&Ok", "&U redu"},
         {kActExchange, "Exchange layouts with others", "Razmena rasporeda sa drugima"},
         {kActImportFile, "Import from &file", "Uvezi iz &datoteke"},
         {kActExport, "&Export to file", "&Izvezi u datoteku"},
         {kHintImportFile, "Import layout from file", "Uvezi raspored iz datoteke"},
         {kHintExport, "Export layout to file", "Izvezi raspored u datoteku"},
         {kSaveTitle, "Save Veltrane file", "Čuvanje Veltrane datoteke"},
         {kOpenTitle, "Open Veltrane file", "Otvaranje Veltrane datoteke"},
         {kFilterXml, "XML file (*.xml)", "XML datoteka (*.xml)"},
         {kActImportUrl, "Import from &URL", "Uvezi sa &adrese"},
         {kHintImportUrl, "Import layout from URL", "Uvezi raspored sa veb adrese"},
         {kDownloading, "Downloading the print layout...", "Preuzimanje rasporeda štampe..."},
         {kPreparingPrinters, "Preparing the printers...", "Priprema štampača..."},
         {TPrintLayoutForm::IDS_74, "Enter URL", "Unesite adresu"},
         {TPrintLayoutForm::IDS_75, "Enter URL of Print Layout XML file",
          "Unesite adresu XML datoteke rasporeda štampe"},
         {kSetupCancel, "&Cancel", "&Otkaži"}});
    return true;
  }();
  (void)registered;
}

QString Tr(int id) { return lang::Text(Form(), id); }

bool Flag(const char* name, bool fallback) {
  const TRegistryCenter* store = GetSettings();
  if (!store) return fallback;
  QVariant v;
  if (!store->Values().GetValue(QString::fromLatin1(name), v)) return fallback;
  return store->Values().GetFlag(QString::fromLatin1(name));
}

void StoreSetting(const char* name, const QVariant& value) {
  if (TRegistryCenter* store = GetSettings()) store->Values().SetValue(QString::fromLatin1(name), value);
}

// A small picture of a page on its side or upright, for the orientation buttons.
QIcon PageIcon(bool landscape) {
  QImage img(24, 24, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  const QRect r = landscape ? QRect(2, 6, 20, 13) : QRect(6, 2, 13, 20);
  p.fillRect(r, Qt::white);
  p.setPen(Qt::black);
  p.drawRect(r);
  p.drawLine(r.left() + 3, r.top() + 4, r.right() - 3, r.top() + 4);
  p.drawLine(r.left() + 3, r.top() + 7, r.right() - 3, r.top() + 7);
  return QIcon(QPixmap::fromImage(img));
}

// The small picture of a label kind in the label list and the Add-label menus: its part of the
// design fitted into 16 x 16, framed (a disc round).
QIcon KindIcon(const TPrintItem* item) {
  QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  if (!item) return QIcon(QPixmap::fromImage(img));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, item->FKind == printdlg::kDiscKind);
  QSize size = item->FPicture.isNull() ? QSize(14, 14) : item->FPicture.size().scaled(14, 14, Qt::KeepAspectRatio);
  size = size.expandedTo(QSize(4, 4));
  const QRect r(QPoint((16 - size.width()) / 2, (16 - size.height()) / 2), size);
  if (!item->FPicture.isNull()) p.drawImage(r, item->FPicture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  p.setPen(QColor(0x40, 0x40, 0x40));
  p.setBrush(Qt::NoBrush);
  if (item->FKind == printdlg::kDiscKind) p.drawEllipse(r.adjusted(0, 0, -1, -1));
  else p.drawRect(r.adjusted(0, 0, -1, -1));
  return QIcon(QPixmap::fromImage(img));
}

// The Add-label menu order: kinds and their texts.
struct TAddItem {
  int kind;
  int text;
};
constexpr TAddItem kAddItems[8] = {{1, kAddFront}, {2, kAddInside}, {3, kAddBack}, {8, kAddSleeve},
                                   {5, kAddDVD},   {6, kAddBooklet}, {4, kAddDisk}, {7, kAddCard}};

// The form's actions: name, caption, keys, icon, tag, checkable, tool tip; handler.
const QList<TActionRow<TPrintLayoutForm>>& PrintFormActionRows() {
  using F = TPrintLayoutForm;
  static const QList<TActionRow<F>> rows = {
      {{"SimpleA", kActSimple, nullptr, nullptr, nullptr, 0, true}, &F::SimpleAExecute},
      {{"NewA", kActNew}, &F::NewAExecute},
      {{"DeleteA", kActDelete}, &F::DeleteAExecute},
      {{"SaveA", kActSave}, &F::SaveAExecute},
      {{"PrintSetupA", kActPrintSetup}, &F::PrintSetupAExecute},
      {{"ImportFileA", kActImportFile, nullptr, nullptr, nullptr, 0, false, kHintImportFile},
       &F::ImportFileAExecute},
      {{"ImportURLA", kActImportUrl, nullptr, nullptr, nullptr, 0, false, kHintImportUrl},
       &F::ImportURLAExecute},
      {{"ExportA", kActExport, nullptr, nullptr, nullptr, 0, false, kHintExport}, &F::ExportAExecute},
      {{"AddItemA", kActAdd, nullptr, nullptr, nullptr, 0, false, kHintAdd}, &F::AddItemAExecute},
      {{"DeleteItemA", kActDeleteItem, nullptr, nullptr, nullptr, 0, false, kHintDeleteItem},
       &F::DeleteItemAExecute},
      {{"ASelectAll", kActSelectAll}, [](F& f, QAction*) { f.ASelectAllExecute(0); }},
      {{"ADeselectAll", kActDeselectAll}, [](F& f, QAction*) { f.ASelectAllExecute(1); }},
      {{"AInvertSelection", kActInvert}, [](F& f, QAction*) { f.ASelectAllExecute(2); }},
      {{"AGridLayout", kActGrid, nullptr, nullptr, nullptr, 0, false, kHintGrid},
       &F::AGridLayoutExecute},
  };
  return rows;
}

TPrintLayoutForm::PreviewHook& PreviewHookRef() {
  static TPrintLayoutForm::PreviewHook hook;
  return hook;
}
TPrintLayoutForm::PrinterChooser& ChooserRef() {
  static TPrintLayoutForm::PrinterChooser chooser;
  return chooser;
}
TPrintLayoutForm::UrlAsker& UrlAskerRef() {
  static TPrintLayoutForm::UrlAsker asker;
  return asker;
}

}  // namespace

TPrintLayoutForm::PreviewHook TPrintLayoutForm::SetPreviewHook(PreviewHook hook) {
  PreviewHook old = std::move(PreviewHookRef());
  PreviewHookRef() = std::move(hook);
  return old;
}

TPrintLayoutForm::UrlAsker TPrintLayoutForm::SetUrlAsker(UrlAsker asker) {
  UrlAsker old = std::move(UrlAskerRef());
  UrlAskerRef() = std::move(asker);
  return old;
}

TPrintLayoutForm::PrinterChooser TPrintLayoutForm::SetPrinterChooser(PrinterChooser chooser) {
  PrinterChooser old = std::move(ChooserRef());
  ChooserRef() = std::move(chooser);
  return old;
}

// ---- construction ---------------------------------------------------------------------------

TPrintLayoutForm::TPrintLayoutForm(TDocContext& doc, QWidget* parent) : QDialog(parent), FDoc(doc) {
  RegisterTexts();
  setObjectName(Form());
  setProperty(kHelpContextProperty, 1550);
  for (int k = 1; k <= 8; ++k)
    FItems.push_back(std::make_shared<TPrintItem>(k, 0, 0, 0, PrintKindName(k)));
  BuildControls();
  ConnectHandlers();
  ApplyFormTexts(this);
  LayoutsLBSelectItem();
  ListView1SelectItem();
  resize(1000, 760);
}

TPrintLayoutForm::~TPrintLayoutForm() {
  DisconnectChildren(this);
  // The controls outlive this part of the form while the base class frees them, and a focused
  // number field is formatted once more as it loses the focus: its change must not reach the
  // layouts, which are gone by then.
  for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
  pb->OnPress = nullptr;
  pb->OnMove = nullptr;
  pb->OnResize = nullptr;
}

void TPrintLayoutForm::BuildControls() {
  auto* root = new QVBoxLayout(this);

  // Toolbar: compact, new, delete, save, printer, tray, copies.
  SpTBXToolbar1 = new QToolBar(this);
  SpTBXToolbar1->setObjectName(QStringLiteral("SpTBXToolbar1"));
  SpTBXToolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  TActionOptions options;
  options.textForm = Form();
  const QList<QAction*> made = CreateActions(this, this, PrintFormActionRows(), options);
  const auto action = [&made](const char* name) {
    return actions::Find(made, QString::fromLatin1(name));
  };
  SimpleA = action("SimpleA");
  NewA = action("NewA");
  DeleteA = action("DeleteA");
  SaveA = action("SaveA");
  SaveA->setEnabled(false);
  PrintSetupA = action("PrintSetupA");
  ImportFileA = action("ImportFileA");
  ImportURLA = action("ImportURLA");
  ExportA = action("ExportA");
  AddItemA = action("AddItemA");
  DeleteItemA = action("DeleteItemA");
  ASelectAll = action("ASelectAll");
  ADeselectAll = action("ADeselectAll");
  AInvertSelection = action("AInvertSelection");
  AGridLayout = action("AGridLayout");
  SpTBXToolbar1->addAction(SimpleA);
  SpTBXToolbar1->addSeparator();
  SpTBXToolbar1->addAction(NewA);
  SpTBXToolbar1->addAction(DeleteA);
  SpTBXToolbar1->addAction(SaveA);
  auto* exchange = new QMenu(this);
  exchange->setObjectName(QStringLiteral("ExchangeMenu"));
  exchange->addAction(ImportFileA);
  exchange->addAction(ImportURLA);
  exchange->addAction(ExportA);
  ToolButton4 = new QToolButton(SpTBXToolbar1);
  ToolButton4->setObjectName(QStringLiteral("ToolButton4"));
  ToolButton4->setText(Tr(kActExchange));
  ToolButton4->setToolTip(Tr(kActExchange));
  ToolButton4->setMenu(exchange);
  ToolButton4->setPopupMode(QToolButton::InstantPopup);
  SpTBXToolbar1->addWidget(ToolButton4);
  // The printer of the job, its paper source and the copies, on a row of their own.
  auto* printerBar = new QToolBar(this);
  printerBar->setObjectName(QStringLiteral("PrinterBar"));
  printerBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  PrinterLabel = new QLabel(printerBar);
  PrinterLabel->setObjectName(QStringLiteral("PrinterLabel"));
  PrinterLabel->setContentsMargins(6, 0, 4, 0);
  printerBar->addWidget(PrinterLabel);
  Edit1 = new TmbTBXEdit(printerBar);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setReadOnly(true);
  Edit1->setMinimumWidth(200);
  printerBar->addWidget(Edit1);
  printerBar->addAction(PrintSetupA);
  printerBar->addSeparator();
  TrayLabel = new QLabel(printerBar);
  TrayLabel->setObjectName(QStringLiteral("TrayLabel"));
  TrayLabel->setContentsMargins(6, 0, 4, 0);
  printerBar->addWidget(TrayLabel);
  SpTBXComboBoxItem1 = new TmbTBXComboBox(printerBar);
  SpTBXComboBoxItem1->setObjectName(QStringLiteral("SpTBXComboBoxItem1"));
  SpTBXComboBoxItem1->setMinimumWidth(120);
  printerBar->addWidget(SpTBXComboBoxItem1);
  CopiesLabel = new QLabel(printerBar);
  CopiesLabel->setObjectName(QStringLiteral("CopiesLabel"));
  CopiesLabel->setContentsMargins(6, 0, 4, 0);
  printerBar->addWidget(CopiesLabel);
  SpinEdit1 = new TmbTBXSpinEdit(printerBar);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  SpinEdit1->SetMinValue(1);
  SpinEdit1->SetMaxValue(999);
  SpinEdit1->SetValue(1);
  printerBar->addWidget(SpinEdit1);
  root->addWidget(SpTBXToolbar1);
  root->addWidget(printerBar);

  LayoutMenu = new QMenu(this);
  LayoutMenu->setObjectName(QStringLiteral("LayoutMenu"));
  LayoutMenu->addAction(NewA);
  LayoutMenu->addAction(DeleteA);
  LayoutMenu->addAction(SaveA);
  LayoutMenu->addSeparator();
  LayoutMenu->addAction(ImportFileA);
  LayoutMenu->addAction(ImportURLA);
  LayoutMenu->addSeparator();
  LayoutMenu->addAction(ExportA);

  auto* body = new QHBoxLayout();
  auto* left = new QVBoxLayout();

  LayoutsLB = new TmbTBXTreeView(this);
  LayoutsLB->setObjectName(QStringLiteral("LayoutsLB"));
  LayoutsLB->setColumnCount(1);
  LayoutsLB->setHeaderLabels({Tr(kHeaderLayouts)});
  LayoutsLB->setRootIsDecorated(false);
  LayoutsLB->setSortingEnabled(true);
  LayoutsLB->sortByColumn(0, Qt::AscendingOrder);
  LayoutsLB->setContextMenuPolicy(Qt::CustomContextMenu);
  LayoutsLB->setMinimumHeight(150);
  left->addWidget(LayoutsLB, 2);

  // Layout properties.
  GroupBox1 = new TmbTBXGroupBox(this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* g1 = new QGridLayout(GroupBox1);
  const auto label = [](QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
  };
  Label2 = label(GroupBox1, "Label2");
  LayoutName = new TmbTBXEdit(GroupBox1);
  LayoutName->setObjectName(QStringLiteral("LayoutName"));
  g1->addWidget(Label2, 0, 0);
  g1->addWidget(LayoutName, 0, 1, 1, 3);
  Label3 = label(GroupBox1, "Label3");
  UnitsCB = new TmbTBXComboBox(GroupBox1);
  UnitsCB->setObjectName(QStringLiteral("UnitsCB"));
  UnitsCB->addItems({Tr(kUnitInches), Tr(kUnitCm), Tr(kUnitMm)});
  g1->addWidget(Label3, 1, 0);
  g1->addWidget(UnitsCB, 1, 1);
  Label5 = label(GroupBox1, "Label5");
  auto* orient = new QHBoxLayout();
  const auto orientButton = [&](TmbTBXPanel*& panel, const char* panelName, TmbTBXButton*& image,
                                const char* name, bool landscape, int hint) {
    panel = new TmbTBXPanel(GroupBox1);
    panel->setObjectName(QString::fromLatin1(panelName));
    auto* pl = new QHBoxLayout(panel);
    pl->setContentsMargins(1, 1, 1, 1);
    image = new TmbTBXButton(panel);
    image->setObjectName(QString::fromLatin1(name));
    image->setIcon(PageIcon(landscape));
    image->setIconSize(QSize(24, 24));
    image->setCheckable(true);
    image->setToolTip(Tr(hint));
    pl->addWidget(image);
    orient->addWidget(panel);
  };
  orientButton(Panel2, "Panel2", Image1, "Image1", false, kHintPortrait);
  orientButton(Panel3, "Panel3", Image2, "Image2", true, kHintLandscape);
  orient->addStretch();
  g1->addWidget(Label5, 1, 2);
  g1->addLayout(orient, 1, 3);
  Label6 = label(GroupBox1, "Label6");
  MediaTypeCB = new TmbTBXComboBox(GroupBox1);
  MediaTypeCB->setObjectName(QStringLiteral("MediaTypeCB"));
  MediaTypeCB->setToolTip(Tr(kHintMediaType));
  g1->addWidget(Label6, 2, 0);
  g1->addWidget(MediaTypeCB, 2, 1, 1, 3);
  GroupBox2 = new TmbTBXGroupBox(GroupBox1);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  auto* g2 = new QGridLayout(GroupBox2);
  CheckBox1 = new TmbTBXCheckBox(GroupBox2);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  g2->addWidget(CheckBox1, 0, 0, 1, 4);
  Label10 = label(GroupBox2, "Label10");
  Edit2 = new TmbTBXEdit(GroupBox2);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Label11 = label(GroupBox2, "Label11");
  Edit3 = new TmbTBXEdit(GroupBox2);
  Edit3->setObjectName(QStringLiteral("Edit3"));
  g2->addWidget(Label10, 1, 0);
  g2->addWidget(Edit2, 1, 1);
  g2->addWidget(Label11, 1, 2);
  g2->addWidget(Edit3, 1, 3);
  g1->addWidget(GroupBox2, 3, 0, 1, 4);
  left->addWidget(GroupBox1);
  left->addWidget(BuildLabelsGroup(), 1);
  body->addLayout(left, 3);

  MainPanel = new TmbTBXPanel(this);
  MainPanel->setObjectName(QStringLiteral("MainPanel"));
  auto* ml = new QVBoxLayout(MainPanel);
  ml->setContentsMargins(2, 2, 2, 2);
  pb = new printdlg::TSheetBox(MainPanel);
  pb->setObjectName(QStringLiteral("pb"));
  pb->setMinimumSize(265, 380);
  pb->Picture = &FSheetBitmap;
  pb->Suspended = &FSheetPaintSuspended;
  ml->addWidget(pb);
  body->addWidget(MainPanel, 2);
  root->addLayout(body, 1);

  auto* buttons = new QHBoxLayout();
  Button1 = new TmbTBXButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  // Whether a drive is attached is asked when the button is pressed.
  Button1->setVisible(lightscribe::LoadLightScribe());
  buttons->addWidget(Button1);
  buttons->addStretch();
  mbTBXButton1 = new TmbTBXButton(this);
  mbTBXButton1->setObjectName(QStringLiteral("mbTBXButton1"));
  OKB = new TmbTBXButton(this);
  OKB->setObjectName(QStringLiteral("OKB"));
  OKB->setDefault(true);
  CancelB = new TmbTBXButton(this);
  CancelB->setObjectName(QStringLiteral("CancelB"));
  buttons->addWidget(mbTBXButton1);
  buttons->addWidget(OKB);
  buttons->addWidget(CancelB);
  root->addLayout(buttons);

  for (TmbTBXEdit* e : {Edit2, Edit3, Edit4, Edit5, mbTBXEdit1, mbTBXEdit2}) MakeNumberField(e);
}

QWidget* TPrintLayoutForm::BuildLabelsGroup() {
  GroupBox3 = new TmbTBXGroupBox(this);
  GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
  auto* g3 = new QGridLayout(GroupBox3);
  ListView1 = new TmbTBXTreeView(GroupBox3);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setColumnCount(1);
  ListView1->setHeaderLabels({Tr(kHeaderLabel)});
  ListView1->setRootIsDecorated(false);
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
  ListView1->setMinimumHeight(90);
  g3->addWidget(ListView1, 0, 0, 3, 1);
  Label4 = new QLabel(GroupBox3);
  Label4->setObjectName(QStringLiteral("Label4"));
  Label4->setWordWrap(true);

  AddLabelMenu = new QMenu(this);
  AddLabelMenu->setObjectName(QStringLiteral("AddLabelMenu"));
  LabelMenu = new QMenu(this);
  LabelMenu->setObjectName(QStringLiteral("LabelMenu"));
  LabelMenuAdd = LabelMenu->addMenu(Tr(kActAdd));
  LabelMenuAdd->setObjectName(QStringLiteral("LabelMenuAdd"));
  for (const TAddItem& item : kAddItems) {
    for (QMenu* menu : {AddLabelMenu, LabelMenuAdd}) {
      QAction* a = menu->addAction(Tr(item.text));
      a->setData(item.kind);
      const bool visible = FDoc.Label().GetSide(item.kind - 1) &&
                           FDoc.Label().GetSide(item.kind - 1)->FVisible;
      a->setVisible(visible);
      const int kind = item.kind;
      connect(a, &QAction::triggered, this, [this, kind] { AddLabel(kind); });
    }
  }
  LabelMenu->addAction(DeleteItemA);
  LabelMenu->addSeparator();
  LabelMenu->addAction(ASelectAll);
  LabelMenu->addAction(ADeselectAll);
  LabelMenu->addAction(AInvertSelection);
  LabelMenu->addSeparator();
  LabelMenu->addAction(AGridLayout);

  auto* tools = new QHBoxLayout();
  const auto toolButton = [this](TmbTBXButton*& b, const char* name, QAction* a) {
    b = new TmbTBXButton(GroupBox3);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(a->text().remove(u'&'));
    b->setToolTip(a->toolTip());
  };
  toolButton(SpeedButton1, "SpeedButton1", AddItemA);
  toolButton(SpeedButton2, "SpeedButton2", DeleteItemA);
  toolButton(mbTBXButton2, "mbTBXButton2", AGridLayout);
  tools->addWidget(SpeedButton1);
  tools->addWidget(SpeedButton2);
  tools->addWidget(mbTBXButton2);
  tools->addStretch();
  // The hint's arrow points at the label list to its left.
  auto* head = new QVBoxLayout();
  head->addWidget(Label4);
  head->addLayout(tools);
  g3->addLayout(head, 0, 1);

  GroupBox4 = new TmbTBXGroupBox(GroupBox3);
  GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
  auto* g4 = new QGridLayout(GroupBox4);
  ComboBox1 = new TmbTBXComboBox(GroupBox4);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->addItems({Tr(kPosTopLeft), Tr(kPosAligned), Tr(kPosCenter)});
  ComboBox1->setToolTip(Tr(kHintPosMode));
  g4->addWidget(ComboBox1, 0, 0, 1, 3);
  Label8 = new QLabel(GroupBox4);
  Label8->setObjectName(QStringLiteral("Label8"));
  Edit4 = new TmbTBXEdit(GroupBox4);
  Edit4->setObjectName(QStringLiteral("Edit4"));
  Edit4->setToolTip(Tr(kHintLeft));
  ComboBox2 = new TmbTBXComboBox(GroupBox4);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  ComboBox2->setToolTip(Tr(kHintAlignWith));
  Label9 = new QLabel(GroupBox4);
  Label9->setObjectName(QStringLiteral("Label9"));
  Edit5 = new TmbTBXEdit(GroupBox4);
  Edit5->setObjectName(QStringLiteral("Edit5"));
  Edit5->setToolTip(Tr(kHintTop));
  ComboBox3 = new TmbTBXComboBox(GroupBox4);
  ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
  ComboBox3->setToolTip(Tr(kHintAlignTo));
  ComboBox3->addItems({Tr(kEdgeRight), Tr(kEdgeBottom), Tr(kEdgeLeft), Tr(kEdgeTop)});
  ComboBox2->setVisible(false);
  ComboBox3->setVisible(false);
  g4->addWidget(Label8, 1, 0);
  g4->addWidget(Edit4, 1, 1);
  g4->addWidget(ComboBox2, 1, 2);
  g4->addWidget(Label9, 2, 0);
  g4->addWidget(Edit5, 2, 1);
  g4->addWidget(ComboBox3, 2, 2);
  g3->addWidget(GroupBox4, 1, 1);

  mbTBXGroupBox1 = new TmbTBXGroupBox(GroupBox3);
  mbTBXGroupBox1->setObjectName(QStringLiteral("mbTBXGroupBox1"));
  auto* gs = new QGridLayout(mbTBXGroupBox1);
  mbTBXCheckBox1 = new TmbTBXCheckBox(mbTBXGroupBox1);
  mbTBXCheckBox1->setObjectName(QStringLiteral("mbTBXCheckBox1"));
  mbTBXCheckBox1->setToolTip(Tr(kHintFromDesign));
  mbTBXCheckBox1->setChecked(true);
  Label1 = new QLabel(mbTBXGroupBox1);
  Label1->setObjectName(QStringLiteral("Label1"));
  mbTBXEdit1 = new TmbTBXEdit(mbTBXGroupBox1);
  mbTBXEdit1->setObjectName(QStringLiteral("mbTBXEdit1"));
  Label7 = new QLabel(mbTBXGroupBox1);
  Label7->setObjectName(QStringLiteral("Label7"));
  mbTBXEdit2 = new TmbTBXEdit(mbTBXGroupBox1);
  mbTBXEdit2->setObjectName(QStringLiteral("mbTBXEdit2"));
  gs->addWidget(mbTBXCheckBox1, 0, 0, 1, 4);
  gs->addWidget(Label1, 1, 0);
  gs->addWidget(mbTBXEdit1, 1, 1);
  gs->addWidget(Label7, 1, 2);
  gs->addWidget(mbTBXEdit2, 1, 3);
  g3->addWidget(mbTBXGroupBox1, 2, 1);
  return GroupBox3;
}

void TPrintLayoutForm::ConnectHandlers() {
  connect(SpTBXComboBoxItem1, &QComboBox::activated, this, [this] { TrayChange(); });
  // The handlers follow the selection (a click makes a row current before it selects it).
  connect(LayoutsLB, &QTreeWidget::itemSelectionChanged, this, [this] { LayoutsLBSelectItem(); });
  connect(LayoutsLB, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (SelectedLayout()) OKBClick();
  });
  connect(LayoutsLB, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    if (!FCompact) LayoutMenu->popup(LayoutsLB->viewport()->mapToGlobal(p));
  });
  connect(LayoutName, &QLineEdit::textChanged, this, [this] { LayoutNameChange(); });
  connect(UnitsCB, &QComboBox::currentIndexChanged, this, [this] { UnitsCBChange(); });
  connect(Image1, &QPushButton::clicked, this, [this] { OrientationClick(1); });
  connect(Image2, &QPushButton::clicked, this, [this] { OrientationClick(2); });
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
  connect(Edit3, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
  connect(MediaTypeCB, &QComboBox::activated, this, [this] { MediaTypeCBChange(); });

  connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { ListView1SelectItem(); });
  connect(ListView1, &QTreeWidget::itemChanged, this, [this] { ListView1Click(); });
  connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    if (!FCompact) ShowLabelMenu(ListView1->viewport()->mapToGlobal(p));
  });
  connect(SpeedButton1, &QPushButton::clicked, AddItemA, &QAction::trigger);
  connect(SpeedButton2, &QPushButton::clicked, DeleteItemA, &QAction::trigger);
  connect(mbTBXButton2, &QPushButton::clicked, AGridLayout, &QAction::trigger);
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(); });
  connect(ComboBox3, &QComboBox::currentIndexChanged, this, [this] { ComboBox3Change(); });
  for (TmbTBXEdit* e : {Edit4, Edit5, mbTBXEdit1, mbTBXEdit2})
    connect(e, &QLineEdit::textChanged, this, [this] { Edit4Change(); });
  connect(mbTBXCheckBox1, &QCheckBox::clicked, this, [this] { mbTBXCheckBox1Click(); });

  pb->OnPress = [this](QPoint p, Qt::MouseButton b) { pbMouseDown(p, b); };
  pb->OnMove = [this](QPoint p) { pbMouseMove(p); };
  pb->OnResize = [this] {
    PrepareSheet();
    DrawSheet();
  };

  connect(OKB, &QPushButton::clicked, this, [this] { OKBClick(); });
  connect(CancelB, &QPushButton::clicked, this, [this] { CancelBClick(); });
  connect(mbTBXButton1, &QPushButton::clicked, this, [this] { mbTBXButton1Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

// ---- what the print command sets --------------------------------------------------------------

void TPrintLayoutForm::SetKindPicture(int kind, const QImage& picture) {
  for (auto& item : FItems) {
    if (item->FKind != kind) continue;
    item->FPicture = picture;
    item->FUnits = 0;
    item->FWidth = static_cast<double>(picture.width()) / ScreenPPI;
    item->FHeight = static_cast<double>(picture.height()) / ScreenPPI;
    FKindIcons[kind] = KindIcon(item.get());
    for (QMenu* menu : {AddLabelMenu, LabelMenuAdd})
      for (QAction* a : menu->actions())
        if (a->data().toInt() == kind) a->setIcon(FKindIcons[kind]);
  }
}

void TPrintLayoutForm::LoadLayouts(const QString& folder) {
  FUpdating = true;
  LayoutsLB->clear();
  FUpdating = false;
  FModifiedLayout = nullptr;
  FLayouts.clear();
  QStringList warnings;
  FLayouts = LoadLayoutsFromFolder(folder.isEmpty() ? GetLayoutsFolder() : folder, FItems, &warnings);
  for (const QString& w : warnings) qWarning("%s", qPrintable(w));
  FillLayoutsList();
}

void TPrintLayoutForm::FillLayoutsList() {
  const QSignalBlocker block(LayoutsLB);
  LayoutsLB->clear();
  // A row holds its layout's place in FLayouts, which is refilled here after every change of
  // FLayouts: a row never outlives what it names.
  for (size_t i = 0; i < FLayouts.size(); ++i) {
    const TPrintLayout& layout = *FLayouts[i];
    if (layout.FPlacedItems.empty() && !layout.FNew) continue;
    auto* item = new QTreeWidgetItem(LayoutsLB, {layout.FName});
    item->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
  }
  LayoutsLB->setCurrentItem(nullptr);
}

TPrintLayout* TPrintLayoutForm::LayoutOfRow(const QTreeWidgetItem* row) const {
  if (!row) return nullptr;
  bool ok = false;
  const qulonglong i = row->data(0, Qt::UserRole).toULongLong(&ok);
  return ok && i < FLayouts.size() ? FLayouts[i].get() : nullptr;
}

QTreeWidgetItem* TPrintLayoutForm::RowOfLayout(const TPrintLayout* layout) const {
  for (int i = 0; layout && i < LayoutsLB->topLevelItemCount(); ++i)
    if (LayoutOfRow(LayoutsLB->topLevelItem(i)) == layout) return LayoutsLB->topLevelItem(i);
  return nullptr;
}

void TPrintLayoutForm::SelectLayoutRow(const TPrintLayout* layout) {
  QTreeWidgetItem* row = RowOfLayout(layout);
  if (!row) return;
  LayoutsLB->setCurrentItem(row);
  row->setSelected(true);
  LayoutsLB->scrollToItem(row);
}

TPrintLayout* TPrintLayoutForm::SelectedLayout() const {
  const QList<QTreeWidgetItem*> rows = LayoutsLB->selectedItems();
  return rows.isEmpty() ? nullptr : LayoutOfRow(rows.first());
}

void TPrintLayoutForm::SetDimensionsOnly(const QString& okCaption, const QString& cancelCaption) {
  FDimensionsOnly = true;
  Button1->setVisible(false);
  OKB->setText(okCaption);
  CancelB->setText(cancelCaption);
}

void TPrintLayoutForm::SetCompact(bool on) {
  FCompact = on;
  SimpleA->setChecked(on);
  ApplyCompactMode();
}

int TPrintLayoutForm::Copies() const { return std::clamp(SpinEdit1->Value(), 1, 999); }

// ---- showing ------------------------------------------------------------------------------

void TPrintLayoutForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (FFirstShow) FormShow();
}

void TPrintLayoutForm::FormShow() {
  SelectLayoutByName(FLastLayoutName);
  SimpleA->setChecked(FCompact);
  ApplyCompactMode();
  Edit1->setText(printer::CurrentPrinter()->Name());
  PrepareSheet();
  DrawSheet();
  FFirstShow = false;
  if (const TRegistryCenter* store = GetSettings();
      store && store->Values().GetFlag(QStringLiteral("TutPrint")))
    StartPrintTutorial();
}

void TPrintLayoutForm::StartPrintTutorial() {
  TRegistryCenter* store = GetSettings();
  if (!store) return;
  ShowTutorial(PrintLayoutsTips(LayoutsLB, ListView1, GroupBox4, MainPanel, SpTBXToolbar1),
               TfrmTutorialBalloon::kPrintLayoutsTitle, QStringLiteral("TutPrint"), store->Values());
}

void TPrintLayoutForm::done(int result) {
  CloseTutorial();
  // A download under way ends with the dialog; its result is not written.
  if (FCancelTransfer) FCancelTransfer();
  QDialog::done(result);
}

void TPrintLayoutForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    // The focused control's help; the dialog's own where the control has none.
    help::ShowHelp(HelpContextOf(focusWidget() ? static_cast<QObject*>(focusWidget()) : this));
    return;
  }
  QDialog::keyPressEvent(event);
}

void TPrintLayoutForm::SelectLayoutByName(const QString& name) {
  QTreeWidgetItem* found = nullptr;
  for (int i = 0; i < LayoutsLB->topLevelItemCount() && !found; ++i) {
    QTreeWidgetItem* item = LayoutsLB->topLevelItem(i);
    if (item->text(0).compare(name, Qt::CaseInsensitive) == 0) found = item;
  }
  if (!found && LayoutsLB->topLevelItemCount() > 0) found = LayoutsLB->topLevelItem(0);
  SelectLayoutRow(LayoutOfRow(found));
}

void TPrintLayoutForm::resizeEvent(QResizeEvent* event) { QDialog::resizeEvent(event); }

void TPrintLayoutForm::reject() {
  if (AskSaveModified(true)) QDialog::reject();
}

void TPrintLayoutForm::CancelBClick() { reject(); }

// ---- layouts -----------------------------------------------------------------------------

void TPrintLayoutForm::LayoutsLBSelectItem() {
  if (FUpdating) return;
  FSheetPaintSuspended = true;
  // The layout that loses the selection: its changes are saved or dropped first.
  if (FModifiedLayout && FModifiedLayout != SelectedLayout()) AskSaveModified(false);
  TPrintLayout* layout = SelectedLayout();
  if (layout) FLastLayoutName = layout->FName;
  for (QWidget* w : std::initializer_list<QWidget*>{LayoutName, UnitsCB, CheckBox1, Edit2, Edit3,
                                                    Label2, Label3, Label10, Label11, GroupBox1})
    w->setEnabled(layout != nullptr);
  FUpdating = true;
  if (layout) {
    LayoutName->setText(layout->FName);
    UnitsCB->setCurrentIndex(std::clamp(layout->FUnits, 0, 2));
    ShowOrientation(layout->FOrientation == 2 ? 2 : 1);
    ApplyPrinterOrientation();
    CheckBox1->setChecked(layout->FPrinterPageSize);
    Edit2->setEnabled(!CheckBox1->isChecked());
    Edit3->setEnabled(!CheckBox1->isChecked());
    Edit2->setText(FormatNumber(layout->FCustomPageWidth));
    Edit3->setText(FormatNumber(layout->FCustomPageHeight));
  } else {
    LayoutName->clear();
    UnitsCB->setCurrentIndex(0);
    ShowOrientation(1);
    CheckBox1->setChecked(true);
    Edit2->setText(QStringLiteral("0"));
    Edit3->setText(QStringLiteral("0"));
  }
  FUpdating = false;
  FillLabelList();
  ListView1SelectItem();
  PrepareSheet();
  DrawSheet();
  FSheetPaintSuspended = false;
  pb->update();
  UpdateLayoutCommands();
}

void TPrintLayoutForm::UpdateLayoutCommands() {
  const bool any = SelectedLayout() != nullptr;
  DeleteA->setEnabled(any);
  ExportA->setEnabled(any);
  OKB->setEnabled(any);
  mbTBXButton1->setEnabled(any);
  Button1->setEnabled(any);
}

void TPrintLayoutForm::MarkModified() {
  TPrintLayout* layout = SelectedLayout();
  if (!layout) return;
  SaveA->setEnabled(true);
  FModifiedLayout = layout;
}

bool TPrintLayoutForm::AskSaveModified(bool canCancel) {
  bool answer = true;
  if (FModifiedLayout) {
    TPrintLayout* layout = FModifiedLayout;
    const QString text = Tr(IDS_20).arg(layout->FName) + u'\n' + Tr(IDS_21);
    const int r = dialogs::MessageDlg(text, dialogs::mtConfirmation,
                                      canCancel ? dialogs::mbYesNoCancel : dialogs::mbYesNo, this);
    if (r == dialogs::mrYes) {
      try {
        layout->Save();
      } catch (const std::exception& e) {
        dialogs::ShowError(QString::fromUtf8(e.what()), this);
        answer = false;
      }
    } else if (r == dialogs::mrNo) {
      if (!canCancel) {
        try {
          layout->Reload();
        } catch (const std::exception& e) {
          qWarning("%s", e.what());
        }
        if (QTreeWidgetItem* row = RowOfLayout(layout)) {
          const QSignalBlocker block(LayoutsLB);
          row->setText(0, layout->FName);
        }
      }
    } else {
      answer = false;
    }
  }
  SaveA->setEnabled(!answer);
  if (answer) FModifiedLayout = nullptr;
  return answer;
}

void TPrintLayoutForm::NewAExecute() {
  const int units = GetSettings() ? CurrentMeasUnit() : 0;
  auto layout = TPrintLayout::CreateNew(Tr(IDS_48), 1, units, FItems);
  layout->FNew = true;
  TPrintLayout* raw = layout.get();
  FLayouts.push_back(std::move(layout));
  FillLayoutsList();
  SelectLayoutRow(raw);
  SaveA->setEnabled(true);
  FModifiedLayout = SelectedLayout();
}

void TPrintLayoutForm::DeleteAExecute() {
  TPrintLayout* layout = SelectedLayout();
  if (!layout) return;
  if (dialogs::MessageDlg(Tr(IDS_49).arg(layout->FName), dialogs::mtConfirmation, dialogs::mbYesNo,
                          this) != dialogs::mrYes)
    return;
  const QString file = layout->FFileName;
  if (!file.isEmpty() && QFileInfo::exists(file)) {
    QFile::setPermissions(file, QFile::permissions(file) | QFile::WriteOwner);
    if (!QFile::remove(file)) {
      dialogs::ShowError(Tr(IDS_50).arg(file), this);
      return;
    }
  }
  if (FModifiedLayout == layout) FModifiedLayout = nullptr;
  SaveA->setEnabled(FModifiedLayout != nullptr);
  {
    const QSignalBlocker block(LayoutsLB);
    LayoutsLB->setCurrentItem(nullptr);
  }
  for (auto it = FLayouts.begin(); it != FLayouts.end(); ++it)
    if (it->get() == layout) {
      FLayouts.erase(it);
      break;
    }
  FillLayoutsList();
  LayoutsLBSelectItem();
}

void TPrintLayoutForm::SaveAExecute() {
  SaveA->setEnabled(false);
  FModifiedLayout = nullptr;
  TPrintLayout* layout = SelectedLayout();
  if (!layout) return;
  try {
    layout->Save();
  } catch (const std::exception& e) {
    SaveA->setEnabled(true);
    FModifiedLayout = layout;
    dialogs::ShowError(QString::fromUtf8(e.what()), this);
  }
}

void TPrintLayoutForm::SimpleAExecute() {
  SelectLabel(-1);
  FCompact = !FCompact;
  SimpleA->setChecked(FCompact);
  ApplyCompactMode();
}

void TPrintLayoutForm::ApplyCompactMode() {
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  GroupBox1->setVisible(!FCompact);
  GroupBox3->setVisible(!FCompact);
  NewA->setVisible(!FCompact);
  DeleteA->setVisible(!FCompact);
  SaveA->setVisible(!FCompact);
  // The compact dialog is as high as the layouts list (250 pixels at least) and the sheet
  // need; the full one gets its height back.
  if (FCompact) {
    if (FFullHeight == 0) FFullHeight = height();
    LayoutsLB->setMinimumHeight(250);
    layout()->activate();
    resize(width(), minimumSizeHint().height());
  } else if (FFullHeight > 0) {
    LayoutsLB->setMinimumHeight(150);
    layout()->activate();
    resize(width(), std::max(FFullHeight, minimumSizeHint().height()));
    FFullHeight = 0;
  }
  if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
    const QRect area = owner->geometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
  }
  // The pointer stays over the command that was clicked.
  if (!FFirstShow && isVisible()) QCursor::setPos(QCursor::pos() + mapToGlobal(QPoint(0, 0)) - origin);
  PrepareSheet();
  DrawSheet();
}

void TPrintLayoutForm::PrintSetupAExecute() {
  const QStringList names = printer::PrinterNames();
  const QString current = printer::CurrentPrinter()->Name();
  QString chosen;
  if (ChooserRef()) {
    chosen = ChooserRef()(this, names, current);
  } else if (ExecutePrinterSetup(this)) {
    // Printer Setup: printer, paper, orientation and paper source.
    chosen = printer::CurrentPrinter()->Name();
  }
  if (chosen.isEmpty() || !printer::SelectPrinter(chosen)) return;
  Edit1->setText(printer::CurrentPrinter()->Name());
  ApplyPrinterOrientation();
  PrepareSheet();
  DrawSheet();
}

void TPrintLayoutForm::ExportAExecute() {
  TPrintLayout* layout = SelectedLayout();
  if (!layout) return;
  dialogs::FileChoice choice;
  choice.caption = Tr(kSaveTitle);
  choice.fileName = ExportLayoutFileName(*layout);
  choice.filters = QStringList{Tr(kFilterXml)};
  choice.defaultSuffix = QStringLiteral("xml");
  const QString file = dialogs::Chooser().SaveFile(this, choice);
  if (file.isEmpty()) return;
  try {
    // A copy: the layout keeps its own file.
    layout->SaveToFile(file);
  } catch (const std::exception& e) {
    dialogs::ShowError(QString::fromUtf8(e.what()), this);
  }
}

bool TPrintLayoutForm::AddImportedLayout(
    const std::function<std::unique_ptr<TPrintLayout>(const QString& newName, int units)>& import) {
  const int units = GetSettings() ? CurrentMeasUnit() : 0;
  std::unique_ptr<TPrintLayout> layout;
  try {
    // What is no layout adds nothing to the dialog or the layouts folder.
    layout = import(Tr(IDS_48), units);
  } catch (const std::exception& e) {
    dialogs::ShowError(QString::fromUtf8(e.what()), this);
    return false;
  }
  // An imported layout is new until the dialog closes: it stays listed without labels.
  layout->FNew = true;
  TPrintLayout* raw = layout.get();
  FLayouts.push_back(std::move(layout));
  FillLayoutsList();
  SelectLayoutRow(raw);
  return true;
}

void TPrintLayoutForm::ImportFileAExecute() {
  dialogs::FileChoice choice;
  choice.caption = Tr(kOpenTitle);
  choice.filters = QStringList{Tr(kFilterXml)};
  choice.defaultSuffix = QStringLiteral("xml");
  const QString file = dialogs::Chooser().OpenFile(this, choice);
  if (file.isEmpty()) return;
  AddImportedLayout([&](const QString& newName, int units) {
    return ImportLayoutFile(file, newName, units, FItems);
  });
}

void TPrintLayoutForm::ImportURLAExecute() {
  QString url;
  if (UrlAskerRef()) {
    url = UrlAskerRef()(this);
  } else {
    QDialog ask(this);
    ask.setObjectName(QStringLiteral("UrlDialog"));
    ask.setWindowTitle(Tr(IDS_74));
    auto* layout = new QGridLayout(&ask);
    auto* prompt = new QLabel(Tr(IDS_75), &ask);
    auto* edit = new TmbTBXEdit(&ask);
    edit->setObjectName(QStringLiteral("edUrl"));
    edit->setMinimumWidth(360);
    auto* ok = new TmbTBXButton(&ask);
    ok->setObjectName(QStringLiteral("OKB"));
    ok->setText(Tr(kSetupOk));
    ok->setDefault(true);
    auto* cancel = new TmbTBXButton(&ask);
    cancel->setObjectName(QStringLiteral("CancelB"));
    cancel->setText(Tr(kSetupCancel));
    layout->addWidget(prompt, 0, 0, 1, 3);
    layout->addWidget(edit, 1, 0, 1, 3);
    layout->addWidget(ok, 2, 1);
    layout->addWidget(cancel, 2, 2);
    connect(ok, &QPushButton::clicked, &ask, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &ask, &QDialog::reject);
    if (ask.exec() == QDialog::Accepted) url = edit->text();
  }
  url = url.trimmed();
  if (url.isEmpty()) return;
  TLayoutDownloadOptions options;
  options.referrer = QGuiApplication::applicationDisplayName();
  if (const TRegistryCenter* store = GetSettings(); store && Flag("UseProxy", false)) {
    options.useProxy = true;
    options.proxyServer = store->Values().GetString(QStringLiteral("ProxyServer"));
    options.proxyPort = store->Values().GetInt(QStringLiteral("ProxyPort"));
  }
  // The windows keep painting during the transfer; the progress window offers Cancel and the
  // dialog's commands wait meanwhile. Closing the dialog ends the transfer too.
  http::CancelToken cancel;
  FCancelTransfer = [cancel] { cancel.Cancel(); };
  setEnabled(false);
  ShowProgress(Tr(kDownloading), 0);
  QTimer poll;
  connect(&poll, &QTimer::timeout, this, [cancel] {
    if (ProgressCancelled()) cancel.Cancel();
  });
  poll.start(50);
  QByteArray bytes;
  QString failure;
  try {
    bytes = DownloadLayoutBytes(url, options, cancel);
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  poll.stop();
  HideProgress();
  FCancelTransfer = nullptr;
  setEnabled(true);
  // Given up by the user, or the dialog is gone: nothing is told and nothing is written.
  if (cancel.IsCancelled() || !isVisible()) return;
  if (!failure.isEmpty()) {
    dialogs::ShowError(failure, this);
    return;
  }
  AddImportedLayout([&](const QString& newName, int units) {
    return ImportLayoutBytes(bytes, LayoutDownloadAddress(url), newName, units, FItems);
  });
}

// ---- layout properties ------------------------------------------------------------------------

void TPrintLayoutForm::ShowOrientation(int o) {
  FOrientation = o;
  if (TPrintLayout* layout = SelectedLayout()) layout->FOrientation = o;
  Image1->setChecked(o == 1);
  Image2->setChecked(o == 2);
  Panel2->setFrameShadow(o == 1 ? QFrame::Sunken : QFrame::Raised);
  Panel3->setFrameShadow(o == 2 ? QFrame::Sunken : QFrame::Raised);
}

void TPrintLayoutForm::ApplyPrinterOrientation() {
  printer::TDevMode& dm = printer::CurrentPrinter()->DevMode();
  dm.dmOrientation = FOrientation == 2 ? printer::DMORIENT_LANDSCAPE : printer::DMORIENT_PORTRAIT;
  dm.dmFields |= printer::DM_ORIENTATION;
}

void TPrintLayoutForm::OrientationClick(int tag) {
  if (FUpdating || !SelectedLayout()) return;
  if (tag == FOrientation) {
    ShowOrientation(tag);  // the button stays down
    return;
  }
  ShowOrientation(tag);
  ApplyPrinterOrientation();
  MarkModified();
  PrepareSheet();
  DrawSheet();
}

void TPrintLayoutForm::LayoutNameChange() {
  TPrintLayout* layout = SelectedLayout();
  if (FUpdating || !layout) return;
  layout->FName = LayoutName->text();
  FLastLayoutName = layout->FName;
  {
    const QSignalBlocker block(LayoutsLB);
    if (QTreeWidgetItem* row = RowOfLayout(layout)) row->setText(0, layout->FName);
  }
  MarkModified();
}

void TPrintLayoutForm::UnitsCBChange() {
  TPrintLayout* layout = SelectedLayout();
  if (FUpdating || !layout) return;
  FUpdating = true;
  const double f = LayoutUnitFactor(layout->FUnits);
  layout->SetUnits(UnitsCB->currentIndex());
  const double nf = LayoutUnitFactor(layout->FUnits);
  layout->FCustomPageWidth = layout->FCustomPageWidth * nf / f;
  layout->FCustomPageHeight = layout->FCustomPageHeight * nf / f;
  Edit2->setText(FormatNumber(layout->FCustomPageWidth));
  Edit3->setText(FormatNumber(layout->FCustomPageHeight));
  if (TPlacedPrintItem* item = SelectedItem()) {
    Edit4->setText(FormatNumber(item->FLeft));
    Edit5->setText(FormatNumber(item->FTop));
    mbTBXEdit1->setText(FormatNumber(item->FWidth));
    mbTBXEdit2->setText(FormatNumber(item->FHeight));
  }
  MarkModified();
  PrepareSheet();
  DrawSheet();
  FUpdating = false;
}

void TPrintLayoutForm::CheckBox1Click() {
  TPrintLayout* layout = SelectedLayout();
  Edit2->setEnabled(!CheckBox1->isChecked());
  Edit3->setEnabled(!CheckBox1->isChecked());
  if (FUpdating || !layout) return;
  layout->FPrinterPageSize = CheckBox1->isChecked();
  MarkModified();
  PrepareSheet();
  DrawSheet();
}

void TPrintLayoutForm::Edit2Change() {
  TPrintLayout* layout = SelectedLayout();
  if (FUpdating || !layout) return;
  double v = 0;
  if (ParseNumber(Edit2->text(), &v) && v >= 0 && v <= layout->FromInches(kMaxLayoutLengthInches))
    layout->FCustomPageWidth = v;
  if (ParseNumber(Edit3->text(), &v) && v >= 0 && v <= layout->FromInches(kMaxLayoutLengthInches))
    layout->FCustomPageHeight = v;
  MarkModified();
  PrepareSheet();
  DrawSheet();
}

void TPrintLayoutForm::MediaTypeCBChange() {
  TPrintLayout* layout = SelectedLayout();
  if (FUpdating || !layout || MediaTypeCB->currentIndex() < 0) return;
  layout->FMediaType = MediaTypeCB->currentData().toInt();
  try {
    printer::SetMediaType(layout->FMediaType);
  } catch (const std::exception& e) {
    dialogs::ShowError(QString::fromUtf8(e.what()), this);
  }
  MarkModified();
  PrepareSheet();
  DrawSheet();
}

void TPrintLayoutForm::TrayChange() {
  if (SpTBXComboBoxItem1->currentIndex() < 0) return;
  const int number = SpTBXComboBoxItem1->currentData().toInt();
  if (number < 0) return;
  try {
    printer::SetPaperBin(static_cast<int16_t>(number));
  } catch (const std::exception& e) {
    dialogs::ShowError(QString::fromUtf8(e.what()), this);
  }
  PrepareSheet();
  DrawSheet();
}

void TPrintLayoutForm::RefreshPrinterBoxes() {
  const bool wasUpdating = FUpdating;
  FUpdating = true;
  TPrintLayout* layout = SelectedLayout();
  // Media types.
  std::vector<printer::TNamedNumber> types;
  int index = 0;
  int number = 0;
  if (layout) {
    try {
      printer::ListMediaTypes(&types, index, number);
    } catch (const std::exception&) {
      types.clear();
    }
  }
  {
    const QSignalBlocker block(MediaTypeCB);
    MediaTypeCB->clear();
    MediaTypeCB->addItem(Tr(IDS_10), 0);
    for (const auto& t : types) MediaTypeCB->addItem(t.Name, t.Number);
    MediaTypeCB->setCurrentIndex(0);
    if (layout && !types.empty()) {
      int chosen = 0;
      if (layout->FMediaType > 0)
        for (size_t i = 0; i < types.size(); ++i)
          if (types[i].Number == layout->FMediaType) chosen = static_cast<int>(i) + 1;
      MediaTypeCB->setCurrentIndex(chosen);
      // The job sends what the box shows: a layout without (or with an unknown) media type
      // leaves the choice to the printer, whatever an earlier layout chose.
      try {
        printer::SetMediaType(chosen > 0 ? layout->FMediaType : 0);
      } catch (const std::exception&) {
      }
    }
    MediaTypeCB->setEnabled(!types.empty());
  }
  // Trays.
  std::vector<printer::TNamedNumber> bins;
  int binIndex = 0;
  int bin = 0;
  try {
    printer::ListPaperBins(&bins, binIndex, bin);
  } catch (const std::exception&) {
    bins.clear();
  }
  {
    const QSignalBlocker block(SpTBXComboBoxItem1);
    SpTBXComboBoxItem1->clear();
    for (const auto& b : bins) SpTBXComboBoxItem1->addItem(b.Name, b.Number);
    // No listed source selected (bin 0) shows no tray: the printer picks its own.
    SpTBXComboBoxItem1->setCurrentIndex(bin != 0 && binIndex >= 0 && binIndex < int(bins.size())
                                            ? binIndex
                                            : -1);
    SpTBXComboBoxItem1->setEnabled(!bins.empty());
  }
  FUpdating = wasUpdating;
}

// ---- the sheet preview ------------------------------------------------------------------------

QSizeF TPrintLayoutForm::PrinterPageInches() const {
  printer::TPrinter* p = printer::CurrentPrinter();
  const int dpi = 600;
  const QSize s = p->PrintableSize(dpi);
  if (s.width() <= 0 || s.height() <= 0) return QSizeF(8.5, 11);
  return QSizeF(static_cast<double>(s.width()) / dpi, static_cast<double>(s.height()) / dpi);
}

QSizeF TPrintLayoutForm::PageInches() const {
  return printdlg::PageSizeInches(SelectedLayout(), PrinterPageInches());
}

void TPrintLayoutForm::PrepareSheet() {
  RefreshPrinterBoxes();
  FZoom = printdlg::SheetZoom(pb->size(), PageInches(), ScreenPPI);
  TPrintLayout* layout = SelectedLayout();
  if (!layout) return;
  // Scaling is the slow part: each kind's picture is scaled once for this zoom (under the
  // hourglass) and every label of the kind shares it.
  struct TWaitCursor {
    bool on = false;
    void Show() {
      if (!on) QApplication::setOverrideCursor(Qt::WaitCursor);
      on = true;
    }
    ~TWaitCursor() {
      if (on) QApplication::restoreOverrideCursor();
    }
  } wait;
  const auto scaled = [&](const TPrintItem& kind) {
    const int w = static_cast<int>(std::trunc(kind.FPicture.width() * FZoom / 100.0)) - 2;
    const int h = static_cast<int>(std::trunc(kind.FPicture.height() * FZoom / 100.0)) - 2;
    TSheetPicture& cached = FSheetPictures[kind.FKind];
    if (w <= 0 || h <= 0) {
      cached = TSheetPicture();
    } else if (cached.source != kind.FPicture.cacheKey() || cached.picture.size() != QSize(w, h)) {
      wait.Show();
      cached.source = kind.FPicture.cacheKey();
      cached.picture = kind.FPicture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return cached.picture;
  };
  for (auto& placed : layout->FPlacedItems) {
    const TPrintItem* kind = placed->FItem;
    if (!kind || kind->FPicture.isNull()) continue;
    placed->FPreview = scaled(*kind);
  }
}

void TPrintLayoutForm::DrawSheet() {
  const QSize size = pb->size().expandedTo(QSize(1, 1));
  if (FSheetBitmap.size() != size) FSheetBitmap = QImage(size, QImage::Format_RGB32);
  FSheetBitmap.fill(QColor(0x80, 0x80, 0x80));
  QPainter p(&FSheetBitmap);
  const QSizeF page = PageInches();
  const auto point = [&](double x, double y) {
    return printdlg::SheetPoint(x, y, FZoom, size, page, ScreenPPI);
  };
  const QPoint tl = point(0, 0);
  const QPoint br = point(page.width(), page.height());
  p.fillRect(QRect(tl + QPoint(5, 5), br + QPoint(5, 5)), Qt::black);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(QRect(tl, br - QPoint(1, 1)));
  TPrintLayout* layout = SelectedLayout();
  if (layout) {
    const int selected = SelectedLabel();
    for (size_t i = 0; i < layout->FPlacedItems.size(); ++i) {
      const TPlacedPrintItem& item = *layout->FPlacedItems[i];
      if (!item.FEnabled || !item.FItem) continue;
      const QRect r = printdlg::LabelSheetRect(item, FZoom, size, page, ScreenPPI);
      p.setBrush(Qt::NoBrush);
      p.setPen(static_cast<int>(i) == selected ? Qt::red : Qt::black);
      p.drawRect(r.adjusted(0, 0, -1, -1));
      if (!item.FPreview.isNull() && r.width() > 2 && r.height() > 2)
        p.drawImage(r.adjusted(1, 1, -1, -1), item.FPreview);
      p.setPen(Qt::black);
      const int kind = item.FItem->FKind;
      if (kind == printdlg::kDiscKind) {
        p.drawEllipse(r.adjusted(0, 0, -1, -1));
      } else if (kind == printdlg::kCardKind) {
        const bool rounded = FDoc.Label().FBusinessCard->Rounded();
        const int radius = qmath::RoundHalfEven(0.1 * item.FPreview.height());
        if (rounded) {
          p.drawRoundedRect(r.adjusted(0, 0, -1, -1), radius / 2.0, radius / 2.0);
        } else {
          p.save();
          p.setClipRect(r);
          const int d = r.width();
          p.drawEllipse(QRect(r.left(), r.center().y() - d / 2, d - 1, d - 1));
          p.restore();
        }
      }
    }
  }
  p.end();
  if (!FSheetPaintSuspended) pb->update();
}

// ---- labels -----------------------------------------------------------------------------------

TPlacedPrintItem* TPrintLayoutForm::SelectedItem() {
  TPrintLayout* layout = SelectedLayout();
  const int i = SelectedLabel();
  if (!layout || i < 0 || i >= static_cast<int>(layout->FPlacedItems.size())) return nullptr;
  return layout->FPlacedItems[static_cast<size_t>(i)].get();
}

int TPrintLayoutForm::SelectedLabel() const {
  const QList<QTreeWidgetItem*> rows = ListView1->selectedItems();
  return rows.isEmpty() ? -1 : ListView1->indexOfTopLevelItem(rows.first());
}

void TPrintLayoutForm::SelectLabel(int index) {
  QTreeWidgetItem* item = index >= 0 ? ListView1->topLevelItem(index) : nullptr;
  {
    // One refill of the editors below, whether or not the selection changes.
    const QSignalBlocker block(ListView1);
    if (item) {
      ListView1->setCurrentItem(item);
      item->setSelected(true);
      ListView1->scrollToItem(item);
    } else {
      ListView1->setCurrentItem(nullptr);
      ListView1->clearSelection();
    }
  }
  ListView1SelectItem();
}

void TPrintLayoutForm::FillLabelList() {
  const bool wasUpdating = FUpdating;
  FUpdating = true;
  {
    const QSignalBlocker block(ListView1);
    ListView1->clear();
    if (TPrintLayout* layout = SelectedLayout()) {
      const QStringList captions = printdlg::LabelCaptions(*layout);
      // The rows go in at once: a sheet may hold thousands of labels.
      QList<QTreeWidgetItem*> rows;
      rows.reserve(static_cast<qsizetype>(layout->FPlacedItems.size()));
      for (size_t i = 0; i < layout->FPlacedItems.size(); ++i) {
        auto* item = new QTreeWidgetItem(QStringList{captions.value(static_cast<int>(i))});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, layout->FPlacedItems[i]->FEnabled ? Qt::Checked : Qt::Unchecked);
        const TPrintItem* kind = layout->FPlacedItems[i]->FItem;
        const auto icon = kind ? FKindIcons.find(kind->FKind) : FKindIcons.end();
        item->setIcon(0, icon != FKindIcons.end() ? icon->second : KindIcon(kind));
        rows << item;
      }
      ListView1->addTopLevelItems(rows);
    }
    ListView1->setCurrentItem(nullptr);
  }
  DeleteItemA->setEnabled(false);
  FUpdating = wasUpdating;
}

void TPrintLayoutForm::ApplyPositionControls(int mode) {
  const bool aligned = mode == 1;
  Label8->setText(Tr(aligned ? IDS_69 : IDS_25));
  Label9->setText(Tr(aligned ? IDS_70 : IDS_26));
  Edit4->setVisible(!aligned);
  Edit5->setVisible(!aligned);
  ComboBox2->setVisible(aligned);
  ComboBox3->setVisible(aligned);
}

void TPrintLayoutForm::ListView1SelectItem() {
  const bool wasUpdating = FUpdating;
  FUpdating = true;
  ComboBox1->setCurrentIndex(0);
  ApplyPositionControls(0);
  TPlacedPrintItem* item = SelectedItem();
  const bool on = item != nullptr;
  for (QWidget* w : std::initializer_list<QWidget*>{
           Edit4, Edit5, GroupBox4, Label8, Label9, ComboBox1, ComboBox2, ComboBox3, mbTBXGroupBox1,
           mbTBXCheckBox1, mbTBXEdit1, mbTBXEdit2, Label1, Label7})
    w->setEnabled(on);
  Label1->setText(Tr(IDS_27));
  Label1->setToolTip(Tr(IDS_59));
  Label7->setText(Tr(IDS_29));
  Label7->setToolTip(Tr(IDS_61));
  if (item) {
    FillLabelEditors();
  } else {
    Edit4->clear();
    Edit5->clear();
  }
  const bool anyLayout = SelectedLayout() != nullptr;
  SpeedButton1->setEnabled(anyLayout);
  AddItemA->setEnabled(anyLayout);
  LabelMenuAdd->setEnabled(anyLayout);
  DeleteItemA->setEnabled(on);
  SpeedButton2->setEnabled(on);
  // While a layout is being selected, its sheet is drawn once it is prepared.
  if (!FSheetPaintSuspended) DrawSheet();
  FUpdating = wasUpdating;
}

void TPrintLayoutForm::FillLabelEditors() {
  TPrintLayout* layout = SelectedLayout();
  TPlacedPrintItem* item = SelectedItem();
  if (!layout || !item) return;
  const bool wasUpdating = FUpdating;
  FUpdating = true;
  const int index = SelectedLabel();
  Edit4->setText(FormatNumber(item->FLeft));
  Edit5->setText(FormatNumber(item->FTop));
  mbTBXEdit1->setText(FormatNumber(item->FWidth));
  mbTBXEdit2->setText(FormatNumber(item->FHeight));
  const bool fromDesign = item->FWidth == 0 || item->FHeight == 0;
  mbTBXCheckBox1->setChecked(fromDesign);
  mbTBXEdit1->setEnabled(!fromDesign);
  mbTBXEdit2->setEnabled(!fromDesign);
  if (item->FItem && item->FItem->FKind == printdlg::kDiscKind) {
    Label1->setText(Tr(IDS_62));
    Label1->setToolTip(Tr(IDS_63));
    Label7->setText(Tr(IDS_64));
    Label7->setToolTip(Tr(IDS_65));
  }
  const QStringList captions = printdlg::LabelCaptions(*layout);
  ComboBox2->clear();
  for (int j = 0; j < static_cast<int>(layout->FPlacedItems.size()); ++j)
    if (j != index && printdlg::CanAlignTo(*layout, index, j)) ComboBox2->addItem(captions.value(j), j);
  // "Aligned to other label" needs a label to align to: without one, a label would be attached
  // to itself.
  if (auto* model = qobject_cast<QStandardItemModel*>(ComboBox1->model()))
    if (QStandardItem* entry = model->item(1)) entry->setEnabled(ComboBox2->count() > 0);
  const int mode = item->FAligned == 1 && ComboBox2->count() == 0 ? 0 : std::clamp(item->FAligned, 0, 2);
  ComboBox1->setCurrentIndex(mode);
  const int target = ComboBox2->findData(item->FAlignWith);
  ComboBox2->setCurrentIndex(target >= 0 ? target : (ComboBox2->count() > 0 ? 0 : -1));
  ComboBox3->setCurrentIndex(std::clamp(item->FAlignTo, 0, 3));
  ApplyPositionControls(mode);
  FUpdating = wasUpdating;
}

void TPrintLayoutForm::ListView1Click() {
  if (FUpdating) return;
  TPrintLayout* layout = SelectedLayout();
  if (!layout) return;
  for (int i = 0; i < ListView1->topLevelItemCount() &&
                  i < static_cast<int>(layout->FPlacedItems.size());
       ++i)
    layout->FPlacedItems[static_cast<size_t>(i)]->FEnabled =
        ListView1->topLevelItem(i)->checkState(0) == Qt::Checked;
  DrawSheet();
}

void TPrintLayoutForm::ASelectAllExecute(int mode) {
  {
    const QSignalBlocker block(ListView1);
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = ListView1->topLevelItem(i);
      const bool on = mode == 0 ? true : mode == 1 ? false : item->checkState(0) != Qt::Checked;
      item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
  }
  ListView1Click();
}

void TPrintLayoutForm::ComboBox1Change() {
  const int mode = ComboBox1->currentIndex();
  ApplyPositionControls(mode);
  TPrintLayout* layout = SelectedLayout();
  TPlacedPrintItem* item = SelectedItem();
  if (FUpdating || !layout || !item || mode < 0) return;
  if (mode == 1 && ComboBox2->count() == 0) {
    // Nothing to attach to: stay in the mode the label has.
    const QSignalBlocker block(ComboBox1);
    ComboBox1->setCurrentIndex(item->FAligned == 1 ? 0 : item->FAligned);
    ApplyPositionControls(ComboBox1->currentIndex());
    return;
  }
  printdlg::SetPositionMode(*layout, SelectedLabel(), mode);
  {
    const bool wasUpdating = FUpdating;
    FUpdating = true;
    Edit4->setText(FormatNumber(item->FLeft));
    Edit5->setText(FormatNumber(item->FTop));
    FUpdating = wasUpdating;
  }
  if (mode == 1) {
    if (ComboBox2->currentIndex() >= 0) ComboBox2Change();
    if (ComboBox3->currentIndex() >= 0) ComboBox3Change();
  }
  MarkModified();
  DrawSheet();
}

void TPrintLayoutForm::ComboBox2Change() {
  TPlacedPrintItem* item = SelectedItem();
  if (FUpdating || !item || ComboBox2->currentIndex() < 0) return;
  item->FAlignWith = ComboBox2->currentData().toInt();
  MarkModified();
  DrawSheet();
}

void TPrintLayoutForm::ComboBox3Change() {
  TPlacedPrintItem* item = SelectedItem();
  if (FUpdating || !item || ComboBox3->currentIndex() < 0) return;
  item->FAlignTo = ComboBox3->currentIndex();
  MarkModified();
  DrawSheet();
}

void TPrintLayoutForm::Edit4Change() {
  TPrintLayout* layout = SelectedLayout();
  TPlacedPrintItem* item = SelectedItem();
  if (FUpdating || !layout || !item) return;
  const double maxLength = layout->FromInches(kMaxLayoutLengthInches);
  const auto take = [&](const TmbTBXEdit* edit, double& field, bool length) {
    double v = 0;
    if (!ParseNumber(edit->text(), &v)) return;
    if (std::fabs(v) > maxLength || (length && v < 0)) return;  // keeps the old value
    field = v;
  };
  take(Edit4, item->FLeft, false);
  take(Edit5, item->FTop, false);
  if (!mbTBXCheckBox1->isChecked()) {
    take(mbTBXEdit1, item->FWidth, true);
    take(mbTBXEdit2, item->FHeight, true);
  }
  printdlg::CopySizeToKind(*layout, *item);
  MarkModified();
  DrawSheet();
}

void TPrintLayoutForm::mbTBXCheckBox1Click() {
  TPrintLayout* layout = SelectedLayout();
  TPlacedPrintItem* item = SelectedItem();
  const bool fromDesign = mbTBXCheckBox1->isChecked();
  mbTBXEdit1->setEnabled(!fromDesign);
  mbTBXEdit2->setEnabled(!fromDesign);
  if (FUpdating || !layout || !item) return;
  MarkModified();
  if (fromDesign) {
    item->FWidth = 0;
    item->FHeight = 0;
  } else {
    const QSizeF design = printdlg::DesignSizeInches(FDoc.Label(), item->FItem ? item->FItem->FKind : 0);
    item->FWidth = InchesToMeasUnit(design.width(), layout->FUnits);
    item->FHeight = InchesToMeasUnit(design.height(), layout->FUnits);
  }
  FUpdating = true;
  mbTBXEdit1->setText(FormatNumber(item->FWidth));
  mbTBXEdit2->setText(FormatNumber(item->FHeight));
  FUpdating = false;
  double v = 0;
  if (!fromDesign && ParseNumber(mbTBXEdit1->text(), &v)) item->FWidth = v;
  if (!fromDesign && ParseNumber(mbTBXEdit2->text(), &v)) item->FHeight = v;
  printdlg::CopySizeToKind(*layout, *item);
  DrawSheet();
}

void TPrintLayoutForm::AddLabel(int kind) {
  TPrintLayout* layout = SelectedLayout();
  if (!layout) return;
  layout->AddItem(kind, 0, 0, 0, 0, 0, 0, 0);
  PrepareSheet();
  FillLabelList();
  SelectLabel(ListView1->topLevelItemCount() - 1);
  MarkModified();
}

void TPrintLayoutForm::AddItemAExecute() { AddLabelMenu->popup(QCursor::pos()); }

void TPrintLayoutForm::DeleteItemAExecute() {
  TPrintLayout* layout = SelectedLayout();
  const int d = SelectedLabel();
  if (!layout || d < 0) return;
  const QString caption = ListView1->topLevelItem(d)->text(0);
  if (dialogs::MessageDlg(Tr(IDS_66).arg(caption), dialogs::mtConfirmation, dialogs::mbYesNo, this) !=
      dialogs::mrYes)
    return;
  printdlg::DeletePlacedLabel(*layout, d);
  FillLabelList();
  MarkModified();
  ListView1SelectItem();
}

void TPrintLayoutForm::AGridLayoutExecute() {
  TPrintLayout* layout = SelectedLayout();
  if (!layout) return;
  if (!layout->FPlacedItems.empty() &&
      dialogs::MessageDlg(Tr(IDS_11) + u'\n' + Tr(IDS_12), dialogs::mtWarning, dialogs::mbYesNo,
                          this) != dialogs::mrYes)
    return;
  if (!ShowGridLayoutDialog(*layout, &FDoc.Label(), this)) return;
  PrepareSheet();
  FillLabelList();
  MarkModified();
  ListView1SelectItem();
}

int TPrintLayoutForm::LabelAtPoint(QPoint p) const {
  const TPrintLayout* layout = SelectedLayout();
  if (!layout) return -1;
  return printdlg::LabelAtPoint(*layout, p, FZoom, pb->size(), PageInches(), ScreenPPI);
}

void TPrintLayoutForm::pbMouseDown(QPoint p, Qt::MouseButton button) {
  if (!SelectedLayout() || FCompact) return;
  SelectLabel(LabelAtPoint(p));
  if (button == Qt::RightButton) ShowLabelMenu(pb->mapToGlobal(p));
}

void TPrintLayoutForm::pbMouseMove(QPoint p) {
  if (!SelectedLayout()) return;
  const int i = LabelAtPoint(p);
  QTreeWidgetItem* row = i >= 0 ? ListView1->topLevelItem(i) : nullptr;
  const QString hint = row ? row->text(0) : QString();
  pb->setToolTip(hint);
  if (pb->isVisible()) QToolTip::showText(pb->mapToGlobal(p), hint, pb);
}

void TPrintLayoutForm::ShowLabelMenu(QPoint global) { LabelMenu->popup(global); }

// ---- printing -------------------------------------------------------------------------------

bool TPrintLayoutForm::SizeCheck() {
  TPrintLayout* layout = SelectedLayout();
  if (!layout) return false;
  TCDLabel& label = FDoc.Label();
  const int i = printdlg::FindSizeMismatch(*layout, label);
  if (i < 0) return true;
  TPlacedPrintItem& item = *layout->FPlacedItems[static_cast<size_t>(i)];
  const int answer = ShowCorrectSizeDialog(item.FItem->FName, this);
  switch (answer) {
    case 0:
      return true;
    case 1: {
      dialogs::MessageDlg(Tr(IDS_71), dialogs::mtInformation, dialogs::mbOK, this);
      StoreSetting("LastPrintLayout", FLastLayoutName);
      const int kind = item.FItem->FKind;
      if (ApplyPlacedItemSize(label, item)) {
        if (!Flag("AllowMoveOutside", true)) {
          if (TCDSide* side = label.GetSide(kind - 1); side && side->FObjects)
            for (int o = 0; o < side->FObjects->GetCount(); ++o)
              if (TCDObject* obj = side->FObjects->GetItem(o)) obj->MoveInsideSide();
        }
        label.FCurrentSide = static_cast<uint8_t>(kind - 1);
        FDoc.ResizeCanvas();
        FDoc.RefreshCommands();
        // The resize is a change of the design: it is marked and can be undone.
        FDoc.SetModified(true);
        FDoc.RedrawCurrentPart();
      }
      done(QDialog::Rejected);
      return false;
    }
    case 2: {
      dialogs::MessageDlg(Tr(IDS_72), dialogs::mtInformation, dialogs::mbOK, this);
      item.FWidth = 0;
      item.FHeight = 0;
      printdlg::CopySizeToKind(*layout, item);
      MarkModified();
      PrepareSheet();
      DrawSheet();
      FillLabelEditors();
      return false;
    }
    default:
      return false;
  }
}

void TPrintLayoutForm::OKBClick() {
  if (!SelectedLayout()) return;
  if (!AskSaveModified(true)) return;
  if (!FDimensionsOnly && Flag("ShowSizeWarning", true) && !SizeCheck()) return;
  done(QDialog::Accepted);
}

void TPrintLayoutForm::mbTBXButton1Click() {
  TPrintLayout* layout = SelectedLayout();
  if (!layout) return;
  TfrmPrintPreview preview(printer::CurrentPrinter(), this);
  TWindowProgress progress;
  TPrintContext ctx = WindowPrintContext(progress, {}, this);
  try {
    PrintLabel(FDoc.Label(), *layout, 1, printer::CurrentPaperBin(), preview.Preview(), ctx);
  } catch (const EPrintAborted&) {
    return;
  } catch (const std::exception& e) {
    HideProgress();
    dialogs::ShowError(QString::fromUtf8(e.what()), this);
    return;
  }
  FLastLayoutName = layout->FName;
  StoreSetting("LastPrintLayout", FLastLayoutName);
  const bool print = PreviewHookRef() ? PreviewHookRef()(preview) : ShowPrintPreview(preview);
  if (print) OKBClick();
}

// ---- the disc-labelling drive ----------------------------------------------------------------

void TPrintLayoutForm::Button1Click() {
  if (!lightscribe::HaveLightScribeDrive()) {
    dialogs::MessageDlg(Tr(IDS_16) + QStringLiteral("\r\n") + Tr(IDS_17) + QStringLiteral("\r\n") +
                            Tr(IDS_18),
                        dialogs::mtWarning, dialogs::mbOK, this);
    return;
  }
  // Eight random capitals in the temporary folder, never an existing file's name.
  QString path;
  do {
    QString name;
    for (int i = 0; i < 8; ++i)
      name += QChar(u'A' + static_cast<char16_t>(QRandomGenerator::global()->bounded(26)));
    path = GetTempFolder() + name + QStringLiteral(".bmp");
  } while (QFileInfo::exists(path));
  TWindowProgress progress;
  try {
    if (!WriteDiscLabelPicture(FDoc.Label(), path, &progress)) return;  // cancelled
  } catch (const std::exception& e) {
    QFile::remove(path);
    dialogs::ShowError(QString::fromUtf8(e.what()), this);
    return;
  }
  // The launcher deletes the picture once it took the job.
  if (!lightscribe::LaunchLightScribe(path)) {
    dialogs::MessageDlg(Tr(IDS_19), dialogs::mtError, dialogs::mbOK, this);
    QFile::remove(path);
  }
}

// ---- the print command ------------------------------------------------------------------------

void PreparePrintForm(TPrintLayoutForm& form, TDocContext& doc, const QString& layoutsFolder) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TCDLabel& label = doc.Label();
  for (int kind = 1; kind <= 8; ++kind) {
    QImage thumbnail;
    try {
      label.RenderSide(label.GetSide(kind - 1), thumbnail, 100);
    } catch (const std::exception& e) {
      qWarning("thumbnail of part %d: %s", kind, e.what());
      thumbnail = QImage();
    }
    form.SetKindPicture(kind, thumbnail);
  }
  if (const TRegistryCenter* store = GetSettings())
    form.FLastLayoutName = store->Values().GetString(QStringLiteral("LastPrintLayout"));
  form.LoadLayouts(layoutsFolder);
  QApplication::restoreOverrideCursor();
}

bool PrintFromForm(TPrintLayoutForm& form, TDocContext& doc) {
  TPrintLayout* layout = form.SelectedLayout();
  if (!layout) return false;
  printer::TPrinter* p = printer::CurrentPrinter();
  TWindowProgress progress;
  TPrintContext ctx = WindowPrintContext(progress, [&doc] { doc.SetModified(true); },
                                         doc.DialogParent());
  try {
    auto job = p->NewJob();
    PrintLabel(doc.Label(), *layout, form.Copies(), printer::CurrentPaperBin(), *job, ctx);
  } catch (const EPrintAborted&) {
    return false;
  } catch (const std::exception& e) {
    HideProgress();
    dialogs::ShowError(QString::fromUtf8(e.what()), doc.DialogParent());
    return false;
  }
  return true;
}

bool ExecutePrintDialog(TDocContext& doc, bool dimensionsOnly, const TPrintCommandTexts& texts,
                   QWidget* parent, QVector<TPlacedSize>* sizes) {
  bool done = false;
  {
    // The printers come from the print scheduler, which may be slow or gone: the windows keep
    // painting while it is asked, and Cancel goes on without it.
    RegisterTexts();
    TPrinterWait wait(Tr(kPreparingPrinters));
    printer::CurrentPrinter()->Capabilities();
  }
  {
    TPrintLayoutForm form(doc, parent);
    form.SetCompact(Flag("ShowSimplePrint", false));
    PreparePrintForm(form, doc);
    if (dimensionsOnly) form.SetDimensionsOnly(texts.Ok, texts.Cancel);
    if (form.exec() == QDialog::Accepted && form.SelectedLayout()) {
      TPrintLayout* layout = form.SelectedLayout();
      StoreSetting("LastPrintLayout", layout->FName);
      if (dimensionsOnly) {
        if (sizes) {
          sizes->clear();
          for (const auto& placed : layout->FPlacedItems) sizes->append(PlacedSizeOf(*placed));
        }
        done = true;
      } else {
        done = PrintFromForm(form, doc);
      }
    }
    StoreSetting("ShowSimplePrint", form.Compact());
  }
  doc.RedrawCurrentPart();
  return done;
}
