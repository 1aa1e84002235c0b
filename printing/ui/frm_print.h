#pragma once
// The print dialog: the print layouts of the layouts folder with their properties, the labels
// placed on the selected layout (added, deleted, moved, sized, attached, ticked, made into a
// grid), a scaled preview of the sheet with the design's parts drawn in, and the printer, tray,
// media type and copies of the job. Print checks that the layout's label sizes match the
// design first. It also serves "Get From Print Layout", which only chooses a layout.
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QVector>
#include <functional>
#include <map>
#include <memory>

#include "core/document/placed_size.h"
#include "printing/print_layout.h"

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

class TPrintLayoutForm : public QDialog {
  Q_OBJECT
 public:
  // The texts of the form (numbers of its language table).
  enum : int {
    IDS_1 = 1, IDS_2 = 2, IDS_6 = 6, IDS_9 = 9, IDS_10 = 10, IDS_11 = 11, IDS_12 = 12,
    IDS_16 = 16, IDS_17 = 17, IDS_18 = 18, IDS_19 = 19,
    IDS_20 = 20, IDS_21 = 21, IDS_25 = 25, IDS_26 = 26, IDS_27 = 27, IDS_29 = 29, IDS_48 = 48,
    IDS_49 = 49, IDS_50 = 50, IDS_59 = 59, IDS_61 = 61, IDS_62 = 62, IDS_63 = 63, IDS_64 = 64,
    IDS_65 = 65, IDS_66 = 66, IDS_69 = 69, IDS_70 = 70, IDS_71 = 71, IDS_72 = 72, IDS_74 = 74,
    IDS_75 = 75,
  };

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
  TPrintLayout* SelectedLayout() const;
  // The dialog only chooses a layout: no LightScribe, no size check, OK and Cancel captions.
  void SetDimensionsOnly(const QString& okCaption, const QString& cancelCaption);
  bool DimensionsOnly() const { return FDimensionsOnly; }
  void SetCompact(bool on);
  bool Compact() const { return FCompact; }
  QString FLastLayoutName;
  // The copy count chosen.
  int Copies() const;

  // ---- the dialog's handlers, also driven by tests ------------------------------------------
  void FormShow();
  void OKBClick();
  void CancelBClick();
  void mbTBXButton1Click();  // Preview
  // LightScribe: the disc label as a 600 dpi picture handed to the drive's launcher.
  void Button1Click();
  // The "Print Layouts" tutorial over the dialog.
  void StartPrintTutorial();
  // However the dialog closes, an open tutorial balloon closes with it.
  void done(int result) override;
  void NewAExecute();
  void DeleteAExecute();
  void SaveAExecute();
  void SimpleAExecute();
  void PrintSetupAExecute();
  void ExportAExecute();
  void ImportFileAExecute();
  void ImportURLAExecute();
  void AddLabel(int kind);   // an item of the Add-label menu
  void AddItemAExecute();    // opens the Add-label menu
  void DeleteItemAExecute();
  void ASelectAllExecute(int mode);  // 0 select all, 1 deselect all, 2 invert
  void AGridLayoutExecute();
  bool AskSaveModified(bool canCancel);
  // Selects a row of the layouts list by its caption (letter case ignored); the first row when
  // none matches.
  void SelectLayoutByName(const QString& name);
  void SelectLabel(int index);
  int SelectedLabel() const;
  void pbMouseDown(QPoint p, Qt::MouseButton button);
  void pbMouseMove(QPoint p);
  int LabelAtPoint(QPoint p) const;
  // The sheet picture as last drawn.
  const QImage& SheetBitmap() const { return FSheetBitmap; }
  int Zoom() const { return FZoom; }
  bool LayoutModified() const { return FModifiedLayout != nullptr; }
  const TPrintLayoutArray& Layouts() const { return FLayouts; }

  // ---- test hooks (nullptr: the real windows) ----------------------------------------------
  // Shows the preview of the selected layout; true when the user chose Print there.
  using PreviewHook = std::function<bool(TfrmPrintPreview& preview)>;
  static PreviewHook SetPreviewHook(PreviewHook hook);
  // Chooses a printer among names; an empty answer keeps the current one.
  using PrinterChooser = std::function<QString(QWidget* parent, const QStringList& names,
                                               const QString& current)>;
  static PrinterChooser SetPrinterChooser(PrinterChooser chooser);
  // Asks for the address of a layout to download; empty: cancelled.
  using UrlAsker = std::function<QString(QWidget* parent)>;
  static UrlAsker SetUrlAsker(UrlAsker asker);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void reject() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildControls();
  QWidget* BuildLabelsGroup();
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
  // Adds the layout import makes (a new layout of that name in those units, already written to
  // the layouts folder) and selects it; a failure is shown and adds nothing.
  bool AddImportedLayout(
      const std::function<std::unique_ptr<TPrintLayout>(const QString& newName, int units)>& import);
  QSizeF PageInches() const;
  QSizeF PrinterPageInches() const;
  void ShowOrientation(int o);
  void OrientationClick(int tag);
  void ApplyPrinterOrientation();
  void LayoutNameChange();
  void UnitsCBChange();
  void CheckBox1Click();
  void Edit2Change();
  void MediaTypeCBChange();
  void TrayChange();
  void FillLabelList();
  void ListView1SelectItem();
  void ListView1Click();
  void ComboBox1Change();
  void ComboBox2Change();
  void ComboBox3Change();
  void Edit4Change();
  void mbTBXCheckBox1Click();
  void FillLabelEditors();
  void ApplyPositionControls(int mode);
  TPlacedPrintItem* SelectedItem();
  bool SizeCheck();
  void ShowLabelMenu(QPoint global);

  TDocContext& FDoc;
  bool FSheetPaintSuspended = false;
  bool FUpdating = false;
  int FZoom = 100;
  TPrintItemArray FItems;
  TPrintLayoutArray FLayouts;
  QImage FSheetBitmap;
  // Each kind's thumbnail as scaled for the sheet, shared by every label of that kind, and the
  // picture it was scaled from; kept while the zoom stays.
  struct TSheetPicture {
    qint64 source = 0;
    QImage picture;
  };
  std::map<int, TSheetPicture> FSheetPictures;
  // The small picture of each kind in the label list.
  std::map<int, QIcon> FKindIcons;
  bool FFirstShow = true;
  int FOrientation = 1;
  TPrintLayout* FModifiedLayout = nullptr;
  bool FCompact = false;
  // The height of the full dialog while the compact one shows (0: the full one shows).
  int FFullHeight = 0;
  bool FDimensionsOnly = false;
  // Ends the layout download under way; empty when there is none.
  std::function<void()> FCancelTransfer;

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
  TmbTBXGroupBox* GroupBox1 = nullptr;
  QLabel* Label2 = nullptr;  // Name
  TmbTBXEdit* LayoutName = nullptr;
  QLabel* Label3 = nullptr;  // Units
  TmbTBXComboBox* UnitsCB = nullptr;
  QLabel* Label5 = nullptr;  // Orientation
  TmbTBXPanel* Panel2 = nullptr;
  TmbTBXButton* Image1 = nullptr;
  TmbTBXPanel* Panel3 = nullptr;
  TmbTBXButton* Image2 = nullptr;
  QLabel* Label6 = nullptr;  // Media Type
  TmbTBXComboBox* MediaTypeCB = nullptr;
  TmbTBXGroupBox* GroupBox2 = nullptr;
  TmbTBXCheckBox* CheckBox1 = nullptr;
  QLabel* Label10 = nullptr;  // Width
  TmbTBXEdit* Edit2 = nullptr;
  QLabel* Label11 = nullptr;  // Height
  TmbTBXEdit* Edit3 = nullptr;

  TmbTBXGroupBox* GroupBox3 = nullptr;
  TmbTBXTreeView* ListView1 = nullptr;
  QLabel* Label4 = nullptr;
  TmbTBXButton* SpeedButton1 = nullptr;
  TmbTBXButton* SpeedButton2 = nullptr;
  TmbTBXButton* mbTBXButton2 = nullptr;
  TmbTBXGroupBox* GroupBox4 = nullptr;
  TmbTBXComboBox* ComboBox1 = nullptr;
  QLabel* Label8 = nullptr;
  TmbTBXEdit* Edit4 = nullptr;
  QLabel* Label9 = nullptr;
  TmbTBXEdit* Edit5 = nullptr;
  TmbTBXComboBox* ComboBox2 = nullptr;
  TmbTBXComboBox* ComboBox3 = nullptr;
  TmbTBXGroupBox* mbTBXGroupBox1 = nullptr;
  TmbTBXCheckBox* mbTBXCheckBox1 = nullptr;
  QLabel* Label1 = nullptr;
  TmbTBXEdit* mbTBXEdit1 = nullptr;
  QLabel* Label7 = nullptr;
  TmbTBXEdit* mbTBXEdit2 = nullptr;
  QAction* AddItemA = nullptr;
  QAction* DeleteItemA = nullptr;
  QAction* ASelectAll = nullptr;
  QAction* ADeselectAll = nullptr;
  QAction* AInvertSelection = nullptr;
  QAction* AGridLayout = nullptr;
  QMenu* AddLabelMenu = nullptr;
  QMenu* LabelMenu = nullptr;
  QMenu* LabelMenuAdd = nullptr;

  TmbTBXPanel* MainPanel = nullptr;
  printdlg::TSheetBox* pb = nullptr;
  TmbTBXButton* OKB = nullptr;
  TmbTBXButton* CancelB = nullptr;
  TmbTBXButton* mbTBXButton1 = nullptr;
  TmbTBXButton* Button1 = nullptr;
};

using TfrmPrint = TPrintLayoutForm;

// The print command of the main window on a design (also "Get From Print Layout" with
// dimensionsOnly): renders the thumbnails, shows the dialog with the last layout used, and on
// Print prints the design on the current printer with the chosen layout, copies, paper source
// and media type. With dimensionsOnly, the chosen layout's label sizes go to *sizes and the
// answer tells whether a layout was chosen (texts.Ok and texts.Cancel caption the buttons
// then). "LastPrintLayout" and "ShowSimplePrint" are kept in the settings.
struct TPrintCommandTexts {
  QString Ok;
  QString Cancel;
};
bool ExecutePrintDialog(TDocContext& doc, bool dimensionsOnly, const TPrintCommandTexts& texts,
                   QWidget* parent, QVector<TPlacedSize>* sizes = nullptr);

// The parts of the print command, for tests that drive the form without its modal loop.
// Fills a created form as the command does (thumbnails, last layout, layouts).
void PreparePrintForm(TPrintLayoutForm& form, TDocContext& doc, const QString& layoutsFolder = {});
// Prints the design with the form's selected layout, copies and the printer's paper source.
// Errors reach the user as a message; false when nothing was printed.
bool PrintFromForm(TPrintLayoutForm& form, TDocContext& doc);
