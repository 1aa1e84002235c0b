#pragma once
// The shape controls that the toolbox's Shape panel and the shape editor both show (figure,
// frame width, no frame, frame colour, fill style, fill colour, gradient style, second colour,
// rounding or sides), with one table that binds each control to the shape's setter and to the
// field it shows. Both forms build the controls here, place them in the same grid and route
// every change through the table; what a form does after a change (record an undo step,
// redraw a preview) stays the form's own.
#include <QString>
#include <array>
#include <functional>

class QGridLayout;
class QLabel;
class QObject;
class QWidget;
class TCDShape;
class TmbTBXButton;
class TmbTBXComboBox;
class TmbTBXSpinEdit;

namespace editors {

class TColorButton;
class TEditorSlider;
class TShapeListCombo;

// The shape fields the controls edit, one per control.
enum class TShapeField {
  ShapeType,
  PenWidth,
  PenClear,
  PenColor,
  BrushStyle,
  BrushColor,
  GradType,
  SecondColor,
  Slider,  // the rounding, or the sides of a star or polygon
};
constexpr int kShapeFieldCount = 9;

struct TShapeControls {
  TmbTBXComboBox* cmbShapeType = nullptr;
  TmbTBXSpinEdit* sePenWidth = nullptr;
  TmbTBXButton* btnPenClear = nullptr;
  TColorButton* btnPenColor = nullptr;
  TShapeListCombo* cmbBrushStyle = nullptr;
  TColorButton* btnBrushColor = nullptr;
  TShapeListCombo* cmbGradType = nullptr;
  TColorButton* btnSecondColor = nullptr;
  TEditorSlider* slRounded = nullptr;
  // The labels that are enabled with their controls.
  QLabel* FillLabel = nullptr;
  QLabel* GradientLabel = nullptr;
  QLabel* RoundLabel = nullptr;
};

// One row of the binding table: the control's object name, the field, how the control's value
// goes into a shape (through its setter; false when the control shows no valid value, as a list
// with nothing chosen) and how the shape's field is shown on the control (without signals the
// control would not give anyway: the caller holds its loading flag).
struct TShapeBinding {
  const char* Control;
  TShapeField Field;
  const char* HintEnglish;  // the control's hint, UTF-8
  const char* HintSerbian;
  bool (*Store)(const TShapeControls& c, TCDShape& shape);
  void (*Load)(const TShapeControls& c, const TCDShape& shape);
};
const std::array<TShapeBinding, kShapeFieldCount>& ShapeBindings();
const TShapeBinding& ShapeBinding(TShapeField field);

// The object names of the five labels of the grid, as the form names them.
struct TShapeLabelNames {
  const char* Type;
  const char* Frame;
  const char* Fill;
  const char* Gradient;
  const char* Round;
};
// Registers among form's texts, in both languages: the controls' hints ("<control>.Hint"), the
// captions of the frame, fill, gradient and round labels, and the slider's hints and label
// captions as texts 0 "Number of sides", 1 "Sides", 2 "Percent rounded" and 3 "Round".
void RegisterShapeFormTexts(const QString& form, const TShapeLabelNames& names);
// Creates the controls and their labels as children of parent and places them in grid: the
// figure list on row 0, frame width, no frame and frame colour on row 1, fill style and colour
// on row 2, gradient style and second colour on row 3, the slider on row 4.
TShapeControls BuildShapeControls(QWidget* parent, QGridLayout* grid, const TShapeLabelNames& names);

// How a form hears of the user's changes: the combo boxes by their activation only (userOnly)
// or by every change of their index; the slider with whether it is being dragged and, apart,
// when a drag or step finished.
void ConnectShapeControls(const TShapeControls& c, QObject* context, bool userOnly,
                          const std::function<void(TShapeField field, bool dragging)>& changed,
                          const std::function<void()>& sliderFinished = {});

// Shows every field of shape on the controls (the no-frame button is released first), then the
// enabled states and slider range of its figure (UpdateShapeControlState) and the slider's value.
void LoadShapeControls(const TShapeControls& c, const TCDShape& shape, const QString& form);
// Enables, ranges and labels the controls for the figure and fill style chosen in the lists;
// the slider's hint and label come from form's texts 0..3.
void UpdateShapeControlState(const TShapeControls& c, const QString& form);
// Writes the value of one control into shape; false when the control shows no valid value.
bool StoreShapeField(TShapeField field, const TShapeControls& c, TCDShape& shape);

}  // namespace editors
