#pragma once
// The print dialog: the print layouts of the layouts folder (their files in layout_files.h), the
// selected one's properties (their box), the labels placed on it (their panel), a scaled preview
// of the sheet with the design's parts drawn in (the sheet box), and the printer, tray and
// copies of the job.
// Print checks that the layout's label sizes match the design first. It also serves "Get From
// Print Layout", which only chooses a layout. The print command around it is in print_command.h.
#include <QDialog>
#include <QImage>
#include <QString>
#include <memory>

#include "printing/print_layout.h"
#include "printing/ui/layout_files.h"
#include "printing/ui/layout_properties_box.h"
#include "printing/ui/placed_labels_panel.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class TDocContext;
class TfrmPrintPreview;
class TmbTBXButton;
class TmbTBXCheckBox;
class TmbTBXComboBox;
class TmbTBXEdit;
class TmbTBXGroupBox;
class TmbTBXPanel;
class TmbTBXSpinEdit;
class TmbTBXTreeView;

namespace printdlg {
class TSheetBox;
}

class TPrintLayoutForm : public QDialog,
                         private TPlacedLabelsPanel::THost,
                         private printdlg::TLayoutFiles::THost,
                         private printdlg::TLayoutPropertiesBox::THost {
  Q_OBJECT
 public:
  // The design printed (its label, and the calls that tell its window what changed) must
  // outlive the form.
  explicit TPrintLayoutForm(TDocContext& doc, QWidget* parent = nullptr);
  ~TPrintLayoutForm() override;

  // ---- what the print command sets and reads ---------------------------------------------
  // The thumbnail of the design's part of a kind (1..8); the kind's default size is the
  // picture's size at the design resolution.
  void SetKindPicture(int kind, const QImage& picture);
  // Reads every layout of the folder (the layouts folder when empty); unreadable files are
  // skipped with a warning.
  void LoadLayouts(const QString& folder = QString());
  // The layout of the selected row, or nullptr.
  TPrintLayout* SelectedLayout() const override;
  // The dialog only chooses a layout: no LightScribe, no size check, OK and Cancel captions.
  void SetDimensionsOnly(const QString& okCaption, const QString& cancelCaption);
  bool DimensionsOnly() const { return FDimensionsOnly; }
  void SetCompact(bool on);
  bool Compact() const { return FCompact; }
  // The layout LoadLayouts selects when there is one of that name (the one printed with last).
  void SetLastLayoutName(const QString& name) { FLastLayoutName = name; }
  // The copy count chosen.
  int Copies() const;

  // ---- the dialog's handlers, also driven by tests ------------------------------------------
  void OKBClick();
  void CancelBClick();
  void mbTBXButton1Click();  // Preview
  // LightScribe: the disc label as a 600 dpi picture handed to the drive's launcher.
  void Button1Click();
  // The "Print Layouts" tutorial over the dialog.
  void StartPrintTutorial();
  // However the dialog closes, an open tutorial balloon closes with it.
  void done(int result) override;
  void SimpleAExecute();
  void PrintSetupAExecute();
  // Selects a row of the layouts list by its caption (letter case ignored); the first row when
  // none matches.
  void SelectLayoutByName(const QString& name);
  int LabelAtPoint(QPoint p) const;
  // The layouts with their files, the panel of the selected layout's labels, and the sheet.
  printdlg::TLayoutFiles& Files() const { return *FFiles; }
  TPlacedLabelsPanel& Labels() const { return *FLabels; }
  const printdlg::TSheetBox& Sheet() const { return *pb; }
  bool LayoutModified() const { return FFiles->Modified(); }
  const TPrintLayoutArray& Layouts() const { return FFiles->Layouts(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void reject() override;

 private:
  void FormShow();
  void BuildControls();
  void ConnectHandlers();
  void FillLayoutsList();
  // The layout a row of the layouts list stands for (nullptr: none), and the row of a layout.
  TPrintLayout* LayoutOfRow(const QTreeWidgetItem* row) const;
  QTreeWidgetItem* RowOfLayout(const TPrintLayout* layout) const;
  // Selects the layout's row and scrolls it into view.
  void SelectLayoutRow(const TPrintLayout* layout);
  void LayoutsLBSelectItem();
  void UpdateLayoutCommands();
  void MarkModified();
  void PrepareSheet();
  void DrawSheet();
  void RefreshPrinterBoxes();
  void ApplyCompactMode();
  QSizeF PageInches() const;
  QSizeF PrinterPageInches() const;
  void TrayChange();
  bool SizeCheck();
  void pbMouseDown(QPoint p, Qt::MouseButton button);
  void pbMouseMove(QPoint p);
  // What the labels panel asks of the dialog.
  void LayoutChanged() override;
  void RedrawSheet(bool labelsAdded) override;
  // What the layout files ask of the dialog.
  void LayoutsChanged(const TPrintLayout* select) override;
  void LayoutRenamed(const TPrintLayout& layout) override;
  void ModifiedChanged() override;
  // What the layout's properties box asks of the dialog.
  void NameChanged(const TPrintLayout& layout) override;
  void UnitsChanged() override;
  void PropertiesChanged() override;

  TDocContext& FDoc;
  bool FUpdating = false;
  TPrintItemArray FItems;
  std::unique_ptr<printdlg::TLayoutFiles> FFiles;
  bool FFirstShow = true;
  bool FCompact = false;
  QString FLastLayoutName;
  // The height of the full dialog while the compact one shows (0: the full one shows).
  int FFullHeight = 0;
  bool FDimensionsOnly = false;

  // ---- controls ----
  QToolBar* SpTBXToolbar1 = nullptr;
  QAction* SimpleA = nullptr;
  QAction* NewA = nullptr;
  QAction* DeleteA = nullptr;
  QAction* SaveA = nullptr;
  QAction* PrintSetupA = nullptr;
  QToolButton* ToolButton4 = nullptr;
  QAction* ImportFileA = nullptr;
  QAction* ImportURLA = nullptr;
  QAction* ExportA = nullptr;
  QLabel* PrinterLabel = nullptr;
  TmbTBXEdit* Edit1 = nullptr;
  QLabel* TrayLabel = nullptr;
  TmbTBXComboBox* SpTBXComboBoxItem1 = nullptr;
  QLabel* CopiesLabel = nullptr;
  TmbTBXSpinEdit* SpinEdit1 = nullptr;
  QMenu* LayoutMenu = nullptr;

  TmbTBXTreeView* LayoutsLB = nullptr;
  printdlg::TLayoutPropertiesBox* GroupBox1 = nullptr;

  TPlacedLabelsPanel* FLabels = nullptr;
  TmbTBXPanel* MainPanel = nullptr;
  printdlg::TSheetBox* pb = nullptr;
  TmbTBXButton* OKB = nullptr;
  TmbTBXButton* CancelB = nullptr;
  TmbTBXButton* mbTBXButton1 = nullptr;
  TmbTBXButton* Button1 = nullptr;
};

using TfrmPrint = TPrintLayoutForm;
