/*
 * Runs the print dialog: a list of layouts, editors for the selected one and a preview of its
 * sheet. The list's selection is the state the rest depends on; handlers ask SelectedLayout()
 * afresh, and a change of selection refills the panels, prepares and draws the sheet and updates
 * the commands. FFiles holds the layouts and the one with unsaved changes, and list rows refer to
 * them by index, so the list is refilled when they change. PrepareSheet() goes before DrawSheet()
 * whenever the page, printer or layout may differ. OK and Cancel both pass the question about
 * unsaved changes before the dialog ends.
 */
#include "printing/ui/frm_print.h"

#include "controls/form_teardown.h"
#include "printing/ui/frm_printer_setup.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "controls/action_rows.h"
#include "controls/form_texts.h"
#include "controls/plain_text.h"
#include "controls/themed_controls.h"
#include "core/common/globals.h"
#include "core/document/cd_label.h"
#include "core/document/doc_context.h"
#include "core/document/doc_edit.h"
#include "core/document/business.h"
#include "core/settings/registry_center.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lightscribe/lightscribe.h"
#include "platform/printer/printer.h"
#include "printing/label_layout.h"
#include "printing/label_print.h"
#include "printing/print_dialog_rules.h"
#include "printing/ui/frm_print_preview.h"
#include "printing/ui/frm_grid_layout.h"
#include "printing/ui/frm_print_texts.h"
#include "printing/ui/layout_files.h"
#include "printing/ui/layout_properties_box.h"
#include "printing/ui/print_jobs.h"
#include "printing/ui/print_sheet_box.h"
#include "services/frm_tutorial_balloon.h"
#include "core/settings/setting_names.h"

namespace names = settings::names;

namespace {

using namespace printdlg;

QString Tr(int id) { return PrintFormText(id); }
const QString& Form() { return kPrintDialogForm; }

// The form's actions: name, caption, keys, icon, tag, checkable, tool tip; handler.
const QList<TActionRow<TPrintLayoutForm>>& PrintFormActionRows() {
  using F = TPrintLayoutForm;
  // BuildControls looks the actions up by these names, so a name changed here must be changed
  // there too. The handlers get the form as an argument, which lets one static table serve every
  // instance.
  static const QList<TActionRow<F>> rows = {
      {{"SimpleA", kActSimple, nullptr, nullptr, nullptr, 0, true}, &F::SimpleAExecute},
      {{"NewA", kActNew}, [](F& f, QAction*) { f.Files().New(); }},
      {{"DeleteA", kActDelete}, [](F& f, QAction*) { f.Files().Delete(); }},
      {{"SaveA", kActSave}, [](F& f, QAction*) { f.Files().Save(); }},
      {{"PrintSetupA", kActPrintSetup}, &F::PrintSetupAExecute},
      {{"ImportFileA", kActImportFile, nullptr, nullptr, nullptr, 0, false, kHintImportFile},
       [](F& f, QAction*) { f.Files().ImportFile(); }},
      {{"ImportURLA", kActImportUrl, nullptr, nullptr, nullptr, 0, false, kHintImportUrl},
       [](F& f, QAction*) { f.Files().ImportUrl(); }},
      {{"ExportA", kActExport, nullptr, nullptr, nullptr, 0, false, kHintExport}, [](F& f, QAction*) { f.Files().Export(); }},
  };
  return rows;
}

}  // namespace

// ---- construction ---------------------------------------------------------------------------

TPrintLayoutForm::TPrintLayoutForm(TDocContext& doc, QWidget* parent) : QDialog(parent), FDoc(doc) {
  // BuildControls reads captions through Tr(), so the texts have to be registered first.
  RegisterPrintFormTexts();
  setObjectName(Form());
  setProperty(kHelpContextProperty, 1550);
  // The kinds are numbered from 1 to 8. The items are shared pointers and are made before FFiles,
  // which receives the list in its constructor.
  for (int k = 1; k <= 8; ++k)
    FItems.push_back(std::make_shared<TPrintItem>(k, 0, 0, 0, PrintKindName(k)));
  TLayoutFiles::THost& filesHost = *this;
  FFiles = std::make_unique<TLayoutFiles>(filesHost, FItems, this);
  BuildControls();
  ConnectHandlers();
  ApplyFormTexts(this);
  // Nothing is selected yet, so this brings the panels and the sheet to their empty state and
  // disables the commands that need a layout. It needs FFiles and all the controls, hence its
  // place after both.
  LayoutsLBSelectItem();
  resize(1000, 760);
}

TPrintLayoutForm::~TPrintLayoutForm() {
  DisconnectChildren(this);
  // The controls outlive this part of the form while the base class frees them, and a focused
  // number field is formatted once more as it loses the focus: its change must not reach the
  // layouts, which are gone by then.
  for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
  DisconnectChildren(FLabels);
  DisconnectChildren(GroupBox1);
  // These callbacks capture the form but are no Qt connections, so disconnecting does not reach
  // them. The sheet box is freed later by the base class and must not call back by then.
  pb->OnPress = nullptr;
  pb->OnMove = nullptr;
  pb->OnResize = nullptr;
}

// Creates the controls and places them, connecting only the actions to their handlers; the other
// signals follow in ConnectHandlers, so setting start values here does not run handlers on a
// half-built form.
void TPrintLayoutForm::BuildControls() {
  auto* root = new QVBoxLayout(this);

  // Toolbar: compact, new, delete, save, printer, tray, copies.
  SpTBXToolbar1 = new QToolBar(this);
  SpTBXToolbar1->setObjectName(QStringLiteral("SpTBXToolbar1"));
  SpTBXToolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  TActionOptions options;
  options.textForm = Form();
  const QList<QAction*> made = CreateActions(this, this, PrintFormActionRows(), options);
  SimpleA = actions::Find(made, "SimpleA");
  NewA = actions::Find(made, "NewA");
  DeleteA = actions::Find(made, "DeleteA");
  SaveA = actions::Find(made, "SaveA");
  // Nothing is modified at the start; ModifiedChanged switches the action from then on.
  SaveA->setEnabled(false);
  PrintSetupA = actions::Find(made, "PrintSetupA");
  ImportFileA = actions::Find(made, "ImportFileA");
  ImportURLA = actions::Find(made, "ImportURLA");
  ExportA = actions::Find(made, "ExportA");
  SpTBXToolbar1->addAction(SimpleA);
  SpTBXToolbar1->addSeparator();
  SpTBXToolbar1->addAction(NewA);
  SpTBXToolbar1->addAction(DeleteA);
  SpTBXToolbar1->addAction(SaveA);
  // The menus and the toolbar share the same action objects, so one setEnabled or setVisible acts
  // on each place where the command appears.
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
  // The button has no command of its own, so a click opens the menu at once.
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
  // Shows the printer's name only; the printer is changed through the setup command, which then
  // updates this text.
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
  // The list sorts by name, so a row's position says nothing about the layout's index. That is why
  // each row carries the index as data.
  LayoutsLB->setSortingEnabled(true);
  LayoutsLB->sortByColumn(0, Qt::AscendingOrder);
  LayoutsLB->setContextMenuPolicy(Qt::CustomContextMenu);
  LayoutsLB->setMinimumHeight(150);
  left->addWidget(LayoutsLB, 2);

  // Layout properties.
  TLayoutPropertiesBox::THost& propertiesHost = *this;
  GroupBox1 = new TLayoutPropertiesBox(propertiesHost, this);
  left->addWidget(GroupBox1);
  FLabels = new TPlacedLabelsPanel(*this, FDoc.Label(), this);
  left->addWidget(FLabels, 1);
  body->addLayout(left, 3);

  MainPanel = new TmbTBXPanel(this);
  MainPanel->setObjectName(QStringLiteral("MainPanel"));
  auto* ml = new QVBoxLayout(MainPanel);
  ml->setContentsMargins(2, 2, 2, 2);
  pb = new printdlg::TSheetBox(MainPanel);
  pb->setObjectName(QStringLiteral("pb"));
  pb->setMinimumSize(265, 380);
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

}

void TPrintLayoutForm::ConnectHandlers() {
  // activated comes only from a choice by the user, so the refilling in RefreshPrinterBoxes does
  // not set the paper source again.
  connect(SpTBXComboBoxItem1, &QComboBox::activated, this, [this] { TrayChange(); });
  // The handlers follow the selection (a click makes a row current before it selects it).
  connect(LayoutsLB, &QTreeWidget::itemSelectionChanged, this, [this] { LayoutsLBSelectItem(); });
  // A double click is a shortcut for OK and passes the same checks.
  connect(LayoutsLB, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (SelectedLayout()) OKBClick();
  });
  // The position comes in coordinates of the list's viewport, not of the list itself, so it is
  // mapped from there. The compact dialog offers no editing commands and opens no menu.
  connect(LayoutsLB, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    if (!FCompact) LayoutMenu->popup(LayoutsLB->viewport()->mapToGlobal(p));
  });

  pb->OnPress = [this](QPoint p, Qt::MouseButton b) { pbMouseDown(p, b); };
  pb->OnMove = [this](QPoint p) { pbMouseMove(p); };
  // A new size of the box needs the sheet prepared again before it is drawn.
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
    // Pixels divided by ScreenPPI give the size in inches: at 96 pixels per inch, a picture 480
    // pixels wide is 5 inches. The cast keeps the fraction that a division of integers would drop.
    item->SetThumbnail(picture, static_cast<double>(picture.width()) / ScreenPPI,
                       static_cast<double>(picture.height()) / ScreenPPI, 0);
    FLabels->SetKindPicture(*item);
  }
}

// The rows are cleared before the load, because their indexes point into the array that Load
// changes. FUpdating keeps the cleared selection from running the handler in between.
void TPrintLayoutForm::LoadLayouts(const QString& folder) {
  FUpdating = true;
  LayoutsLB->clear();
  FUpdating = false;
  FFiles->Load(folder);
  FillLayoutsList();
}

// Leaves the list with nothing selected and tells nobody, as its signals are blocked. A caller
// that needs the panels to follow has to select a row or run LayoutsLBSelectItem itself.
void TPrintLayoutForm::FillLayoutsList() {
  const QSignalBlocker block(LayoutsLB);
  LayoutsLB->clear();
  // A row holds its layout's place among the layouts, and the list is refilled here after every
  // change of them: a row never outlives what it names.
  const TPrintLayoutArray& layouts = FFiles->Layouts();
  for (size_t i = 0; i < layouts.size(); ++i) {
    const TPrintLayout& layout = *layouts[i];
    // A layout without labels is left out unless it is new, but its index still counts: of layouts
    // 0, 1 and 2 with 1 empty, the rows carry 0 and 2.
    if (layout.FPlacedItems.empty() && !layout.FNew) continue;
    auto* item = new QTreeWidgetItem(LayoutsLB, {layout.FName});
    item->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
  }
  LayoutsLB->setCurrentItem(nullptr);
}

// Returns null for a null row, for data that is no number and for an index past the end, so
// callers can pass on what they found without checking it.
TPrintLayout* TPrintLayoutForm::LayoutOfRow(const QTreeWidgetItem* row) const {
  if (!row) return nullptr;
  bool ok = false;
  const qulonglong i = row->data(0, Qt::UserRole).toULongLong(&ok);
  const TPrintLayoutArray& layouts = FFiles->Layouts();
  return ok && i < layouts.size() ? layouts[i].get() : nullptr;
}

// Compares the layouts themselves and not the names, which may occur twice. Null comes back for a
// null layout and for one the list leaves out.
QTreeWidgetItem* TPrintLayoutForm::RowOfLayout(const TPrintLayout* layout) const {
  for (int i = 0; layout && i < LayoutsLB->topLevelItemCount(); ++i)
    if (LayoutOfRow(LayoutsLB->topLevelItem(i)) == layout) return LayoutsLB->topLevelItem(i);
  return nullptr;
}

// Unless the list's signals are blocked, a changed selection runs LayoutsLBSelectItem from here. A
// layout without a row leaves the selection alone.
void TPrintLayoutForm::SelectLayoutRow(const TPrintLayout* layout) {
  QTreeWidgetItem* row = RowOfLayout(layout);
  if (!row) return;
  LayoutsLB->setCurrentItem(row);
  row->setSelected(true);
  LayoutsLB->scrollToItem(row);
}

// Goes by the selected row and not the current one, since a row can be current before it is
// selected. The pointer should be asked for again after anything that may change the layouts.
TPrintLayout* TPrintLayoutForm::SelectedLayout() const {
  const QList<QTreeWidgetItem*> rows = LayoutsLB->selectedItems();
  return rows.isEmpty() ? nullptr : LayoutOfRow(rows.first());
}

// The captions are set after the constructor applied the form's texts, so they replace the usual
// ones. The flag also makes OKBClick skip the comparison of sizes.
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
  // Only the first showing sets the dialog up; showing it again after a hide keeps the selection
  // and the size.
  if (FFirstShow) FormShow();
}

// The first showing restores the last layout before the sheet is drawn. FFirstShow stays true
// until the compact mode has been applied, because ApplyCompactMode would otherwise move the mouse
// pointer while the dialog opens.
void TPrintLayoutForm::FormShow() {
  SelectLayoutByName(FLastLayoutName);
  SimpleA->setChecked(FCompact);
  ApplyCompactMode();
  Edit1->setText(PrinterCaption(printer::CurrentPrinter()->Name()));
  PrepareSheet();
  DrawSheet();
  FFirstShow = false;
  if (settings::Get<settings::TutPrint>(GetSettings())) StartPrintTutorial();
}

void TPrintLayoutForm::StartPrintTutorial() {
  TRegistryCenter* store = GetSettings();
  if (!store) return;
  ShowTutorial(PrintLayoutsTips(LayoutsLB, FLabels->LabelList(), FLabels->PositionGroup(), MainPanel, SpTBXToolbar1),
               TfrmTutorialBalloon::kPrintLayoutsTitle, QString::fromLatin1(names::kTutPrint), store->Values());
}

void TPrintLayoutForm::done(int result) {
  // accept() and reject() end in done() as well, so the tutorial and a transfer are stopped here
  // for each way of closing.
  CloseTutorial();
  // A download under way ends with the dialog; its result is not written.
  FFiles->CancelTransfer();
  QDialog::done(result);
}


// name may be FLastLayoutName itself, which the selection overwrites; the search is therefore
// finished before a row is selected.
void TPrintLayoutForm::SelectLayoutByName(const QString& name) {
  QTreeWidgetItem* found = nullptr;
  for (int i = 0; i < LayoutsLB->topLevelItemCount() && !found; ++i) {
    QTreeWidgetItem* item = LayoutsLB->topLevelItem(i);
    if (item->text(0).compare(name, Qt::CaseInsensitive) == 0) found = item;
  }
  // An unknown name falls back to the first row in sorted order. With an empty list found stays
  // null, and the calls below pass the null through without selecting.
  if (!found && LayoutsLB->topLevelItemCount() > 0) found = LayoutsLB->topLevelItem(0);
  SelectLayoutRow(LayoutOfRow(found));
}

void TPrintLayoutForm::resizeEvent(QResizeEvent* event) { QDialog::resizeEvent(event); }

// Escape and the window's close button arrive here too, so unsaved changes are asked about for
// them as for Cancel. If the question is not settled, the dialog stays open.
void TPrintLayoutForm::reject() {
  if (FFiles->AskSaveModified(true)) QDialog::reject();
}

void TPrintLayoutForm::CancelBClick() { reject(); }

// ---- layouts -----------------------------------------------------------------------------

void TPrintLayoutForm::LayoutsLBSelectItem() {
  if (FUpdating) return;
  // While suspended, RedrawSheet does not draw, so the panels filled below cannot paint a sheet
  // that is not prepared yet.
  pb->SetSuspended(true);
  // The layout that loses the selection: its changes are saved or dropped first.
  if (FFiles->Modified() && FFiles->ModifiedLayout() != SelectedLayout()) FFiles->AskSaveModified(false);
  // Read only after the question above, because saving or dropping changes may alter the layouts
  // and leave an earlier pointer stale.
  TPrintLayout* layout = SelectedLayout();
  // Losing the selection keeps the last name, so the layout can still be found again by it.
  if (layout) FLastLayoutName = layout->FName;
  GroupBox1->ShowLayout();
  FLabels->ShowLayout();
  PrepareSheet();
  DrawSheet();
  pb->SetSuspended(false);
  pb->update();
  UpdateLayoutCommands();
}

// Covers the commands that need a layout. Saving is not among them: it depends on unsaved changes
// and is switched in ModifiedChanged.
void TPrintLayoutForm::UpdateLayoutCommands() {
  const bool any = SelectedLayout() != nullptr;
  DeleteA->setEnabled(any);
  ExportA->setEnabled(any);
  OKB->setEnabled(any);
  mbTBXButton1->setEnabled(any);
  Button1->setEnabled(any);
}

void TPrintLayoutForm::MarkModified() { FFiles->MarkModified(); }

// The refill is silent, so the panels must be brought up to date here: by the signal of the new
// selection, or directly when there is no layout to select.
void TPrintLayoutForm::LayoutsChanged(const TPrintLayout* select) {
  FillLayoutsList();
  if (select)
    SelectLayoutRow(select);
  else
    LayoutsLBSelectItem();
}

void TPrintLayoutForm::LayoutRenamed(const TPrintLayout& layout) {
  const QSignalBlocker block(LayoutsLB);
  // A new name can move the row in the sorted list. The index it carries stays right, as the order
  // of the layouts themselves does not change.
  if (QTreeWidgetItem* row = RowOfLayout(&layout)) row->setText(0, layout.FName);
}

void TPrintLayoutForm::ModifiedChanged() { SaveA->setEnabled(FFiles->Modified()); }

void TPrintLayoutForm::SimpleAExecute() {
  // The compact dialog hides the label editors, so no label stays selected there.
  FLabels->SelectLabel(-1);
  FCompact = !FCompact;
  SimpleA->setChecked(FCompact);
  ApplyCompactMode();
}

void TPrintLayoutForm::ApplyCompactMode() {
  // Taken before the dialog is resized and moved; the difference to the later position is how far
  // the pointer has to follow.
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  GroupBox1->setVisible(!FCompact);
  FLabels->setVisible(!FCompact);
  NewA->setVisible(!FCompact);
  DeleteA->setVisible(!FCompact);
  SaveA->setVisible(!FCompact);
  // The compact dialog is as high as the layouts list (250 pixels at least) and the sheet
  // need; the full one gets its height back.
  if (FCompact) {
    // Zero means that no height is stored. Applying the compact mode twice therefore keeps the
    // first, full height instead of replacing it by the compact one.
    if (FFullHeight == 0) FFullHeight = height();
    LayoutsLB->setMinimumHeight(250);
    // Makes the layout take in the hidden controls and the new minimum height now; otherwise
    // minimumSizeHint could still answer for the previous state.
    layout()->activate();
    resize(width(), minimumSizeHint().height());
  } else if (FFullHeight > 0) {
    LayoutsLB->setMinimumHeight(150);
    layout()->activate();
    // The stored height is a wish, not a limit: with 760 stored and 800 needed by the controls,
    // the dialog becomes 800 high.
    resize(width(), std::max(FFullHeight, minimumSizeHint().height()));
    FFullHeight = 0;
  }
  // The list is of another height now: the selected layout stays in view.
  if (const QList<QTreeWidgetItem*> rows = LayoutsLB->selectedItems(); !rows.isEmpty())
    LayoutsLB->scrollToItem(rows.first());
  // Centres the dialog on its owner's window. An owner at 100 with a width of 1200 puts a dialog
  // 1000 wide at 100 + (1200 - 1000) / 2 = 200.
  if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
    const QRect area = owner->geometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
  }
  // The pointer stays over the command that was clicked.
  if (!FFirstShow && isVisible()) QCursor::setPos(QCursor::pos() + mapToGlobal(QPoint(0, 0)) - origin);
  PrepareSheet();
  DrawSheet();
}

// After a cancelled setup, or a printer that cannot be selected, nothing below runs and the dialog
// stays as it was. The orientation is taken over before the sheet is prepared, since it can change
// the page.
void TPrintLayoutForm::PrintSetupAExecute() {
  // Printer Setup: printer, paper, orientation and paper source.
  if (!ExecutePrinterSetup(this)) return;
  const QString chosen = printer::CurrentPrinter()->Name();
  if (chosen.isEmpty() || !printer::SelectPrinter(chosen)) return;
  Edit1->setText(PrinterCaption(printer::CurrentPrinter()->Name()));
  GroupBox1->ApplyPrinterOrientation();
  PrepareSheet();
  DrawSheet();
}

// ---- layout properties ------------------------------------------------------------------------

void TPrintLayoutForm::NameChanged(const TPrintLayout& layout) {
  // The remembered name follows the rename; with the old one, SelectLayoutByName would no longer
  // find this layout.
  FLastLayoutName = layout.FName;
  LayoutRenamed(layout);
  MarkModified();
}

// Only the numbers in the label editors are written anew; the sheet is not redrawn here.
void TPrintLayoutForm::UnitsChanged() { FLabels->ShowSelectedValues(); }

void TPrintLayoutForm::PropertiesChanged() {
  MarkModified();
  PrepareSheet();
  DrawSheet();
}

void TPrintLayoutForm::TrayChange() {
  if (SpTBXComboBoxItem1->currentIndex() < 0) return;
  const int number = SpTBXComboBoxItem1->currentData().toInt();
  if (number < 0) return;
  // A failure is shown and does not end the handler. PrepareSheet then reads the paper source back
  // from the printer, so the box shows what is really set and not what was tried.
  try {
    printer::SetPaperBin(static_cast<int16_t>(number));
  } catch (const std::exception& e) {
    dialogs::ShowError(QString::fromUtf8(e.what()), this);
  }
  PrepareSheet();
  DrawSheet();
}

// Runs with each PrepareSheet, so the boxes follow a change of printer or paper without a separate
// call.
void TPrintLayoutForm::RefreshPrinterBoxes() {
  GroupBox1->ShowMediaTypes();
  // Trays.
  std::vector<printer::TNamedNumber> bins;
  int binIndex = 0;
  int bin = 0;
  // A printer whose sources cannot be listed is treated as one without any: the box is emptied and
  // disabled, and no message appears, as this runs on each refresh.
  try {
    printer::ListPaperBins(&bins, binIndex, bin);
  } catch (const std::exception&) {
    bins.clear();
  }
  {
    // Filling the box changes its index several times; the blocker keeps these steps from being
    // announced.
    const QSignalBlocker block(SpTBXComboBoxItem1);
    SpTBXComboBoxItem1->clear();
    for (const auto& b : bins) SpTBXComboBoxItem1->addItem(b.Name, b.Number);
    // No listed source selected (bin 0) shows no tray: the printer picks its own.
    SpTBXComboBoxItem1->setCurrentIndex(bin != 0 && binIndex >= 0 && binIndex < int(bins.size())
                                            ? binIndex
                                            : -1);
    SpTBXComboBoxItem1->setEnabled(!bins.empty());
  }
}

// ---- the sheet preview ------------------------------------------------------------------------

QSizeF TPrintLayoutForm::PrinterPageInches() const {
  printer::TPrinter* p = printer::CurrentPrinter();
  // The value only sets the precision, because it is divided out again: a printable size of 5100
  // by 6600 dots gives 8.5 by 11 inches.
  const int dpi = 600;
  const QSize s = p->PrintableSize(dpi);
  // Without a usable size from the printer, a letter page stands in, which also avoids a sheet of
  // zero width or height.
  if (s.width() <= 0 || s.height() <= 0) return QSizeF(8.5, 11);
  return QSizeF(static_cast<double>(s.width()) / dpi, static_cast<double>(s.height()) / dpi);
}

QSizeF TPrintLayoutForm::PageInches() const {
  return printdlg::PageSizeInches(SelectedLayout(), PrinterPageInches());
}

// Brings the printer boxes and the sheet box up to date but does not draw; DrawSheet has to
// follow.
void TPrintLayoutForm::PrepareSheet() {
  RefreshPrinterBoxes();
  pb->Prepare(SelectedLayout(), PageInches());
}

void TPrintLayoutForm::DrawSheet() {
  const TBusiness* card = FDoc.Label().FBusinessCard;
  // A design may have no business card, so the pointer is tested before its rounded corners are
  // asked for.
  pb->Draw(SelectedLayout(), PageInches(), FLabels->SelectedLabel(), card && card->Rounded());
}

void TPrintLayoutForm::LayoutChanged() { MarkModified(); }

void TPrintLayoutForm::RedrawSheet(bool labelsAdded) {
  // Added labels need the sheet prepared again; a moved or changed one is only drawn.
  if (labelsAdded) PrepareSheet();
  // While a layout is being chosen, its sheet is drawn once it is prepared.
  if (!pb->Suspended()) DrawSheet();
}

// Uses the same page size as DrawSheet, so a point on the screen leads to the label that was drawn
// there. The result is -1 without a layout.
int TPrintLayoutForm::LabelAtPoint(QPoint p) const {
  const TPrintLayout* layout = SelectedLayout();
  if (!layout) return -1;
  return pb->LabelAt(*layout, p, PageInches());
}

void TPrintLayoutForm::pbMouseDown(QPoint p, Qt::MouseButton button) {
  // The compact dialog has no label editors, so a click on its sheet selects nothing.
  if (!SelectedLayout() || FCompact) return;
  FLabels->SelectLabel(LabelAtPoint(p));
  // The label is selected first, so the menu acts on the one under the pointer.
  if (button == Qt::RightButton) FLabels->ShowLabelMenu(pb->mapToGlobal(p));
}

void TPrintLayoutForm::pbMouseMove(QPoint p) {
  if (!SelectedLayout()) return;
  const int i = LabelAtPoint(p);
  // A kind's name may come from a language file: it shows as typed.
  const QString hint = PlainToolTip(FLabels->LabelCaption(i));
  pb->setToolTip(hint);
  if (pb->isVisible()) QToolTip::showText(pb->mapToGlobal(p), hint, pb);
}


// ---- printing -------------------------------------------------------------------------------

bool TPrintLayoutForm::SizeCheck() {
  // Answers whether OK may go on. It handles one mismatch at a time: the first one found is put to
  // the user, and only printing anyway lets OK continue.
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
      // The layout's name is stored now because the dialog ends below as rejected, so that the
      // next printing can start from the same layout.
      settings::Set<settings::LastPrintLayout>(GetSettings(), FLastLayoutName);
      {  // the resize is a change of the design: one undo step, and the part is shown
        // The inner block ends the edit before done() is called, so the change of the design is
        // complete by the time the dialog closes.
        TDocEdit edit(FDoc, {});
        doccmd::ApplyPlacedSize(edit, PlacedSizeOf(item),
                                !settings::Get<settings::AllowMoveOutside>(GetSettings()));
      }
      // Calls done() and not reject(): OKBClick has already asked about unsaved changes, and
      // asking again would be pointless.
      done(QDialog::Rejected);
      return false;
    }
    case 2: {
      dialogs::MessageDlg(Tr(IDS_72), dialogs::mtInformation, dialogs::mbOK, this);
      item.SetSize(0, 0);
      // The change goes to the other labels of this kind too, so they do not turn up as the next
      // mismatch.
      printdlg::CopySizeToKind(*layout, item);
      // The layout counts as changed again, although OKBClick asked about saving just before. The
      // dialog stays open, and the next OK asks once more.
      MarkModified();
      PrepareSheet();
      DrawSheet();
      FLabels->FillLabelEditors();
      return false;
    }
    default:
      return false;
  }
}

// Changes are settled before the sizes are compared, and the comparison runs only if the setting
// asks for it and the dialog is not used for dimensions alone. Each refusal leaves the dialog
// open.
void TPrintLayoutForm::OKBClick() {
  if (!SelectedLayout()) return;
  if (!FFiles->AskSaveModified(true)) return;
  if (!FDimensionsOnly && settings::Get<settings::ShowSizeWarning>(GetSettings()) && !SizeCheck())
    return;
  done(QDialog::Accepted);
}

// Prints onto the preview's pages first and shows the window only if that worked. The layout is
// remembered even when the preview is then closed without printing.
void TPrintLayoutForm::mbTBXButton1Click() {
  TPrintLayout* layout = SelectedLayout();
  if (!layout) return;
  TfrmPrintPreview preview(printer::CurrentPrinter(), this);
  if (!PrintOnPreview(FDoc.Label(), *layout, preview.Preview(), this)) return;
  FLastLayoutName = layout->FName;
  settings::Set<settings::LastPrintLayout>(GetSettings(), FLastLayoutName);
  // A confirmed preview goes on as OK does, so the questions about unsaved changes and sizes still
  // come before the dialog is accepted.
  if (ShowPrintPreview(preview)) OKBClick();
}


void TPrintLayoutForm::Button1Click() { LabelDiscWithLightScribe(FDoc.Label(), this); }
