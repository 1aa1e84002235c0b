#pragma once
// The toolbox docked beside the designs: five collapsible panels (Labels, Effects, Text,
// Picture, Shape) that switch parts and print layouts and change the selected objects of the
// active design live. Every change is one undo step of that design; a slider drag is one step
// when the drag ends. While the toolbox fills its controls from an object (FLoading) no change
// handler writes anything.
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/document/doc_context.h"
#include "printing/print_layout.h"
#include "workspace/document/doc_host.h"
#include "workspace/editors/shape_controls.h"

class QLabel;
class QButtonGroup;
class TCDImage;
class TCDObject;
class TCDShape;
class TCDText;
class TDocContext;
class TmbTBXButton;
class TmbTBXCheckBox;
class TmbTBXComboBox;
class TmbTBXExpandablePanel;
class TmbTBXFontCombo;
class TmbTBXSpinEdit;
namespace editors {
class TColorButton;
class TEditorSlider;
class TShapeListCombo;
}  // namespace editors

class TfrmToolbox : public QWidget {
  Q_OBJECT
 public:
  // host gives the active document (not owned; nullptr: none ever).
  explicit TfrmToolbox(TDocHost* host, QWidget* parent = nullptr);
  ~TfrmToolbox() override;

  // ---- what the main window provides ----
  // Runs one of the main window's commands by its action name (AViewFront ... AViewSleeve,
  // AGetDimFromLayout, ALabelProperties, AProperties, AResetSize, AResetRatioKeepHor,
  // AResetRatioKeepVer, ASetAsBackground when the document has none of that name).
  std::function<void(const QString& action)> OnMainCommand;
  // The picture effects and picture resize dialogs on the selected picture; true when they
  // changed it (they then replaced the picture, fitted its box and took the undo step).
  std::function<bool(TCDImage& picture)> OnPictureEffects;
  std::function<bool(TCDImage& picture)> OnPictureResize;

  // ---- loading ----
  // Every layout file of the layouts folder (the per-user one when folder is empty).
  void LoadPrintLayouts(const QString& folder = QString());
  // Reads the layouts again (after the print dialog changed them), keeping the one shown
  // without applying it to the design again.
  void RefreshPrintLayouts(const QString& folder = QString());
  // The effects and the kind's properties of one object (TDocHost::LoadToolboxFrom).
  void LoadFrom(TCDObject* o);
  void LoadEffectProperties(TCDObject* o);
  void LoadTextProperties(TCDText* text);
  void LoadPictureProperties(TCDImage* picture);
  void LoadShapeProperties(TCDShape* shape);
  // Enables every control of a panel (TDocHost::EnableToolboxPanel).
  void EnablePanel(TToolboxPanel panel, bool value);
  // Checks one item of the Labels panel, in the panel's order (TDocHost::CheckToolboxLabelItem).
  void CheckLabelItem(int item);
  // The setting "ToolboxStates": bit 1 Labels, 2 Effects, 4 Text, 8 Picture, 16 Shape expanded.
  int PanelStates() const;
  void SetPanelStates(int bits);
  void siLangLinked1ChangeLanguage();
  // The toolbox's view back at its top (the main window's first show).
  void ScrollToTop();
  // Shows or hides one part item of the Labels panel, in the panel's order.
  void SetLabelItemVisible(int item, bool visible);

  // ---- handlers ----
  void JvXPBar1Items0Click(int tag);
  void tboxLabelsItems8Click();
  void tboxLabelsItems6Click();
  void tboxTextItems3Click();
  void cmbLayoutChange(bool bySender);

  void slTransparencyChange(bool dragging);
  void seShOffsetXChange();
  void EnableShadowControls();

  void cmbFontNameChange();
  void cmbFontSizeSelect();
  // The typed size applied to the first selected object alone (Enter in the size box).
  void cmbFontSizeEnter();
  void btnFontColorColorChange();
  void btnFontBoldClick(int tag);
  void btnLeftJustClick(int tag);
  void btnTransparentClick();
  void btnBkColorColorChange();
  void slAngleChange(bool dragging);

  void btnFlipHorClick(int tag);
  void btnEffectsClick();
  void btnResizeClick();
  void btnTileClick();
  void btnSetAsBackClick();
  void btnResetSizeClick(const QString& action);

  // A change of one shape control (the binding table the shape editor shares): every selected
  // shape takes the value through its setter.
  void ShapeControlChange(editors::TShapeField field, bool dragging);
  void UpdateShapeControls();

  bool FLoading = false;
  TPrintLayoutArray FLayouts;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A language switch puts the panels' texts in the new language, docked or floating.
  void changeEvent(QEvent* event) override;

 private:
  // Lists the layouts of the folder that place labels and shows the one named (none: empty).
  void FillPrintLayouts(const QString& folder, const QString& selected);
  void BuildLabelsPanel();
  void BuildEffectsPanel();
  void BuildTextPanel();
  void BuildPicturePanel();
  void BuildShapePanel();
  void ApplyTexts();
  // The dock's minimum width follows the panels' content.
  void FitWidth();
  TDocContext* ActiveDoc() const;
  // How a change of the selected objects is recorded: one undo step when any object was
  // reached (Step), shown without a step (Preview: a slider moving; the step comes when it is
  // let go), or a step only when the objects' setters noticed a change (Noticed).
  enum class TSelectionEdit { Step, Preview, Noticed };
  // Calls f on every selected object of the current part for which accept says yes, front to
  // back in list order, inside one edit of the design (see TSelectionEdit); the number of
  // objects reached.
  int ForSelected(const std::function<bool(TCDObject*)>& accept,
                  const std::function<void(TCDObject*)>& f, TSelectionEdit how = TSelectionEdit::Step);
  int ForSelectedTexts(const std::function<void(TCDText*)>& f, TSelectionEdit how = TSelectionEdit::Step);
  int ForSelectedShapes(const std::function<void(TCDShape*)>& f, TSelectionEdit how = TSelectionEdit::Step);
  TCDImage* FirstSelectedPicture() const;
  // Runs change inside one edit of the active design: one undo step, the view told once of
  // changes (drawn again by default). Without a change, the step records what earlier previews
  // showed (a slider let go).
  void Modified(const std::function<void()>& change = {}, TDocChanges changes = TDocChange::Drawing);
  // How a slider's change edits the selection: shown only while the slider is dragged (the
  // undo step comes when the drag ends), otherwise at once with its step.
  static TSelectionEdit SliderEdit(bool dragging, TSelectionEdit otherwise = TSelectionEdit::Step);
  // A slider's change has been made; a drag is recorded when it ends.
  void SliderChanged(bool dragging);
  void SliderFinished();
  void RunMainCommand(const QString& action);

  TDocHost* FHost;
  class QScrollArea* FScroll = nullptr;
  QWidget* FBody = nullptr;
  bool FSliderPending = false;
  QList<TmbTBXExpandablePanel*> FPanels;  // Labels, Effects, Text, Picture, Shape

  // Labels
  QList<TmbTBXButton*> FLabelItems;  // the eight part items, in panel order
  QButtonGroup* FLabelGroup = nullptr;
  TmbTBXButton* FSpacer1 = nullptr;
  TmbTBXButton* FSpacer2 = nullptr;
  TmbTBXButton* FGetFromLayout = nullptr;
  TmbTBXButton* FLabelProperties = nullptr;
  TmbTBXComboBox* cmbLayout = nullptr;
  // Effects
  editors::TEditorSlider* slTransparency = nullptr;
  TmbTBXCheckBox* cbShadowActive = nullptr;
  TmbTBXSpinEdit* seShOffsetX = nullptr;
  TmbTBXSpinEdit* seShOffsetY = nullptr;
  editors::TEditorSlider* slShTransparency = nullptr;
  QLabel* lblOffsetX = nullptr;
  QLabel* lblOffsetY = nullptr;
  QLabel* lblShTransparency = nullptr;
  // Text
  TmbTBXFontCombo* cmbFontName = nullptr;
  TmbTBXComboBox* cmbFontSize = nullptr;
  editors::TColorButton* btnFontColor = nullptr;
  TmbTBXButton* btnFontBold = nullptr;
  TmbTBXButton* btnFontItalic = nullptr;
  TmbTBXButton* btnFontUnderline = nullptr;
  TmbTBXButton* btnLeftJust = nullptr;
  TmbTBXButton* btnCenterJust = nullptr;
  TmbTBXButton* btnRightJust = nullptr;
  TmbTBXButton* mbTBXButton1 = nullptr;
  QButtonGroup* FAlignGroup = nullptr;
  TmbTBXButton* btnTransparent = nullptr;
  editors::TColorButton* btnBkColor = nullptr;
  editors::TEditorSlider* slAngle = nullptr;
  // Picture
  TmbTBXButton* btnTile = nullptr;
  // Shape (lblFill, lblGradient and lblRound among them)
  editors::TShapeControls FShapeControls;
};

// The toolbox while it exists; nullptr otherwise.
extern TfrmToolbox* frmToolbox;

// The toolbox's form name in the language layer.
inline const QString kToolboxForm = QStringLiteral("frmToolbox");
