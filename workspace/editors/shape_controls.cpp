/*
 * Builds the grid of shape controls, links their signals to a form's callback and moves values
 * between the controls and a TCDShape. The kBindings table holds one row per field, with a Store
 * function (control to shape) and a Load function (shape to control). A form builds the controls
 * first and then connects them; after that StoreShapeField carries a single edit into the shape
 * and LoadShapeControls shows a whole shape. The slider depends on the figure, so its range is set
 * from the lists before its value is loaded.
 */
#include "workspace/editors/shape_controls.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <memory>

#include "controls/plain_text.h"
#include "controls/themed_controls.h"
#include "core/drawing/gradient.h"
#include "core/objects/cd_shape.h"
#include "platform/lang/lang.h"
#include "workspace/editors/editor_widgets.h"

namespace editors {

namespace {

int ListIndex(const TmbTBXComboBox* list) { return list->currentIndex(); }

// A colour button bound to a colour field through its setter.
template <TColorButton* TShapeControls::*Button, void (TCDShape::*Set)(TColor), TColor TCDShape::*Field>
constexpr TShapeBinding ColorRow(const char* control, TShapeField field, const char* english, const char* serbian) {
  // The lambdas capture nothing, as Store and Load are plain function pointers; button, setter and
  // field therefore come in as template arguments.
  return {control, field, english, serbian,
          [](const TShapeControls& c, TCDShape& s) {
            (s.*Set)((c.*Button)->Color());
            return true;
          },
          [](const TShapeControls& c, const TCDShape& s) { (c.*Button)->SetColor(s.*Field); }};
}

// The rows stand in the order of TShapeField, because ShapeBinding uses the enum value as the row
// index. A new field needs its row at the same position and a higher kShapeFieldCount; a row left
// out would still compile and leave null function pointers at the end.
const std::array<TShapeBinding, kShapeFieldCount> kBindings = {{
    {"cmbShapeType", TShapeField::ShapeType, "Shape type", "Vrsta oblika",
     [](const TShapeControls& c, TCDShape& s) {
       const int type = ListIndex(c.cmbShapeType);
       // Tested before the cast: -1 as uint8_t would become 255.
       if (type < 0) return false;
       s.SetShapeType(static_cast<uint8_t>(type));
       return true;
     },
     [](const TShapeControls& c, const TCDShape& s) {
       // A figure number beyond the list shows as nothing chosen; storing then returns false and
       // the shape keeps its number.
       c.cmbShapeType->setCurrentIndex(s.FShapeType < kShapeTypeCount ? s.FShapeType : -1);
     }},
    {"sePenWidth", TShapeField::PenWidth, "Frame width", "Debljina okvira",
     [](const TShapeControls& c, TCDShape& s) {
       s.SetPenWidth(c.sePenWidth->value());
       return true;
     },
     [](const TShapeControls& c, const TCDShape& s) { c.sePenWidth->setValue(s.FPenWidth); }},
    {"btnPenClear", TShapeField::PenClear, "No frame", "Bez okvira",
     [](const TShapeControls& c, TCDShape& s) {
       s.SetPenClear(c.btnPenClear->isChecked());
       return true;
     },
     [](const TShapeControls& c, const TCDShape& s) {
       // Releasing first takes the button through the unpressed state on each load. If it was
       // pressed and the shape has no frame, toggled is emitted twice, so the form must ignore
       // changes while it loads.
       c.btnPenClear->setChecked(false);
       c.btnPenClear->setChecked(s.PenClear());
     }},
    ColorRow<&TShapeControls::btnPenColor, &TCDShape::SetPenColor, &TCDShape::FPenColor>(
        "btnPenColor", TShapeField::PenColor, "Frame color", "Boja okvira"),
    {"cmbBrushStyle", TShapeField::BrushStyle, "Fill style", "Vrsta ispune",
     [](const TShapeControls& c, TCDShape& s) {
       const int index = ListIndex(c.cmbBrushStyle);
       if (index < 0) return false;
       s.SetBrushStyle(index);
       return true;
     },
     [](const TShapeControls& c, const TCDShape& s) {
       c.cmbBrushStyle->setCurrentIndex(s.FBrushStyle <= kGradientBrushStyle ? s.FBrushStyle : -1);
     }},
    ColorRow<&TShapeControls::btnBrushColor, &TCDShape::SetBrushColor, &TCDShape::FBrushColor>(
        "btnBrushColor", TShapeField::BrushColor, "Fill color", "Boja ispune"),
    {"cmbGradType", TShapeField::GradType, "Gradient style", "Vrsta prelaza",
     [](const TShapeControls& c, TCDShape& s) {
       const int index = ListIndex(c.cmbGradType);
       if (index < 0) return false;
       // The list leaves out gradient style 0, so row 0 is style 1: row 2 stores style 3, and Load
       // takes the 1 off again. Style 0 loads as -1, nothing chosen.
       s.SetGradType(index + 1);
       return true;
     },
     [](const TShapeControls& c, const TCDShape& s) { c.cmbGradType->setCurrentIndex(s.FGradType - 1); }},
    ColorRow<&TShapeControls::btnSecondColor, &TCDShape::SetSecondColor, &TCDShape::FSecondColor>(
        "btnSecondColor", TShapeField::SecondColor, "Second color", "Druga boja"),
    {"slRounded", TShapeField::Slider, "Percent rounded", "Procenat zaobljenja",
     [](const TShapeControls& c, TCDShape& s) {
       s.SetSliderValue(c.slRounded->value());
       return true;
     },
     [](const TShapeControls& c, const TCDShape& s) { c.slRounded->SetValueQuietly(s.SliderValue()); }},
}};

// Leaves the label without text; RegisterShapeFormTexts registers captions by object name, so both
// must be given the same TShapeLabelNames.
QLabel* GridLabel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

}  // namespace

const std::array<TShapeBinding, kShapeFieldCount>& ShapeBindings() { return kBindings; }

const TShapeBinding& ShapeBinding(TShapeField field) { return kBindings[static_cast<size_t>(field)]; }

void RegisterShapeFormTexts(const QString& form, const TShapeLabelNames& names) {
  const auto caption = [&form](const QString& name, const char* english, const char* serbian) {
    lang::SetCaption(form, name, lang::kEnglish, QString::fromUtf8(english));
    lang::SetCaption(form, name, lang::kSerbian, QString::fromUtf8(serbian));
  };
  // For the frame colour row this registers "btnPenColor.Hint" as "Frame color" and "Boja okvira".
  for (const TShapeBinding& b : kBindings)
    caption(QString::fromLatin1(b.Control) + QStringLiteral(".Hint"), b.HintEnglish, b.HintSerbian);
  caption(QString::fromLatin1(names.Frame), "Frame", "Okvir");
  caption(QString::fromLatin1(names.Fill), "Fill", "Ispuna");
  caption(QString::fromLatin1(names.Gradient), "Gradient", "Prelaz");
  caption(QString::fromLatin1(names.Round), "Round", "Zaobljenje");
  // Ids 0 and 1 are hint and label for a figure with sides, 2 and 3 the same for rounding. They
  // must agree with the HintId and LabelId that ShapeControlState returns.
  static const lang::BuiltInText kSliderTexts[] = {
      {0, "Number of sides", "Broj stranica"},
      {1, "Sides", "Stranice"},
      {2, "Percent rounded", "Procenat zaobljenja"},
      {3, "Round", "Zaobljenje"},
  };
  for (const lang::BuiltInText& t : kSliderTexts) {
    lang::SetText(form, t.id, lang::kEnglish, QString::fromUtf8(t.english));
    lang::SetText(form, t.id, lang::kSerbian, QString::fromUtf8(t.serbian));
  }
}

// The widgets are created in the order the Tab key visits them, since Qt's default tab order
// follows creation. parent owns them; the returned struct only points to them.
TShapeControls BuildShapeControls(QWidget* parent, QGridLayout* grid, const TShapeLabelNames& names) {
  TShapeControls c;
  const auto named = [](QWidget* w, const char* name) { w->setObjectName(QString::fromLatin1(name)); };
  grid->addWidget(GridLabel(parent, names.Type), 0, 0);
  c.cmbShapeType = new TmbTBXComboBox(parent);
  named(c.cmbShapeType, ShapeBinding(TShapeField::ShapeType).Control);
  c.cmbShapeType->addItems(ShapeTypeNames());
  grid->addWidget(c.cmbShapeType, 0, 1, 1, 3);

  grid->addWidget(GridLabel(parent, names.Frame), 1, 0);
  c.sePenWidth = new TmbTBXSpinEdit(parent);
  named(c.sePenWidth, ShapeBinding(TShapeField::PenWidth).Control);
  // QSpinBox clamps to this range, so a shape whose frame width lies outside it is shown with the
  // nearest limit.
  c.sePenWidth->setRange(kMinEditedPenWidth, kMaxEditedPenWidth);
  grid->addWidget(c.sePenWidth, 1, 1);
  c.btnPenClear = new TmbTBXButton(parent);
  named(c.btnPenClear, ShapeBinding(TShapeField::PenClear).Control);
  c.btnPenClear->setCheckable(true);
  c.btnPenClear->setIcon(QIcon::fromTheme(QStringLiteral("format-border-set-none")));
  // An icon theme may lack this icon; the sign keeps the button from being blank.
  if (c.btnPenClear->icon().isNull()) c.btnPenClear->setText(QStringLiteral("∅"));
  c.btnPenClear->setFixedSize(28, 26);
  grid->addWidget(c.btnPenClear, 1, 2);
  c.btnPenColor = new TColorButton(parent);
  named(c.btnPenColor, ShapeBinding(TShapeField::PenColor).Control);
  grid->addWidget(c.btnPenColor, 1, 3);

  c.FillLabel = GridLabel(parent, names.Fill);
  grid->addWidget(c.FillLabel, 2, 0);
  // The gradient samples follow the two colours the buttons show (made below, in tab order).
  auto buttons = std::make_shared<std::pair<TColorButton*, TColorButton*>>(nullptr, nullptr);
  // The shared pair lives on in each copy of this function, so the lists can ask for the colours
  // after BuildShapeControls has returned. Until its button exists, the first colour reads as
  // white and the second as 0.
  const auto sampleColors = [buttons] {
    return std::pair<TColor, TColor>{buttons->first ? buttons->first->Color() : canvas::clWhite,
                                     buttons->second ? buttons->second->Color() : 0};
  };
  c.cmbBrushStyle = new TShapeListCombo(TShapeListDelegate::BrushStyles, sampleColors, parent);
  named(c.cmbBrushStyle, ShapeBinding(TShapeField::BrushStyle).Control);
  c.cmbBrushStyle->addItems(BrushStyleNames());
  grid->addWidget(c.cmbBrushStyle, 2, 1, 1, 2);
  c.btnBrushColor = buttons->first = new TColorButton(parent);
  named(c.btnBrushColor, ShapeBinding(TShapeField::BrushColor).Control);
  c.btnBrushColor->SetDefaultColor(canvas::clWhite);
  grid->addWidget(c.btnBrushColor, 2, 3);

  c.GradientLabel = GridLabel(parent, names.Gradient);
  grid->addWidget(c.GradientLabel, 3, 0);
  c.cmbGradType = new TShapeListCombo(TShapeListDelegate::GradTypes, sampleColors, parent);
  named(c.cmbGradType, ShapeBinding(TShapeField::GradType).Control);
  for (int i = 1; i < kGradientStyleCount; ++i) c.cmbGradType->addItem(QString::number(i));
  grid->addWidget(c.cmbGradType, 3, 1, 1, 2);
  c.btnSecondColor = buttons->second = new TColorButton(parent);
  named(c.btnSecondColor, ShapeBinding(TShapeField::SecondColor).Control);
  grid->addWidget(c.btnSecondColor, 3, 3);

  c.RoundLabel = GridLabel(parent, names.Round);
  grid->addWidget(c.RoundLabel, 4, 0);
  c.slRounded = new TEditorSlider(parent);
  named(c.slRounded, ShapeBinding(TShapeField::Slider).Control);
  grid->addWidget(c.slRounded, 4, 1, 1, 3);
  grid->setColumnStretch(1, 1);
  return c;
}

// The callbacks are copied into the connections, so the caller may pass temporaries, and the
// connections end when context is destroyed. userOnly affects the three lists alone: the spin box
// and the no-frame button also signal when code changes them, so a form still has to ignore
// changes during a load.
void ConnectShapeControls(const TShapeControls& c, QObject* context, bool userOnly,
                          const std::function<void(TShapeField field, bool dragging)>& changed,
                          const std::function<void()>& sliderFinished) {
  const auto list = [&](TmbTBXComboBox* combo, TShapeField field) {
    const auto fire = [changed, field] { changed(field, false); };
    if (userOnly)
      QObject::connect(combo, &QComboBox::activated, context, fire);
    else
      QObject::connect(combo, &QComboBox::currentIndexChanged, context, fire);
  };
  const auto color = [&](TColorButton* button, TShapeField field) {
    QObject::connect(button, &TColorButton::ColorChange, context, [changed, field] { changed(field, false); });
  };
  list(c.cmbShapeType, TShapeField::ShapeType);
  QObject::connect(c.sePenWidth, &QSpinBox::valueChanged, context,
                   [changed] { changed(TShapeField::PenWidth, false); });
  QObject::connect(c.btnPenClear, &QPushButton::toggled, context,
                   [changed] { changed(TShapeField::PenClear, false); });
  color(c.btnPenColor, TShapeField::PenColor);
  list(c.cmbBrushStyle, TShapeField::BrushStyle);
  color(c.btnBrushColor, TShapeField::BrushColor);
  list(c.cmbGradType, TShapeField::GradType);
  color(c.btnSecondColor, TShapeField::SecondColor);
  QObject::connect(c.slRounded, &TEditorSlider::Changed, context,
                   [changed](int, bool dragging) { changed(TShapeField::Slider, dragging); });
  // An empty function would throw when called, so it is not connected.
  if (sliderFinished) QObject::connect(c.slRounded, &TEditorSlider::Finished, context, sliderFinished);
}

// Works from the two lists, not from a shape, so it can run straight after the user picks a row;
// either index is -1 when nothing is chosen.
void UpdateShapeControlState(const TShapeControls& c, const QString& form) {
  const TShapeControlState s = ShapeControlState(c.cmbShapeType->currentIndex(), c.cmbBrushStyle->currentIndex());
  c.slRounded->setEnabled(s.SliderEnabled);
  c.slRounded->setToolTip(PlainToolTip(lang::Text(form, s.HintId)));
  {
    // A narrower range can push the slider's value to a limit. Blocking its signals keeps that
    // from reaching the form as a user's edit.
    const QSignalBlocker block(c.slRounded);
    c.slRounded->setRange(s.Min, s.Max);
    c.slRounded->setSingleStep(s.Step);
    c.slRounded->setPageStep(s.Step);
    c.slRounded->setTickInterval(s.Step);
  }
  c.RoundLabel->setText(lang::Text(form, s.LabelId));
  c.RoundLabel->setEnabled(s.SliderEnabled);
  for (QWidget* w : std::initializer_list<QWidget*>{c.cmbBrushStyle, c.btnBrushColor, c.FillLabel})
    w->setEnabled(s.FillEnabled);
  for (QWidget* w : std::initializer_list<QWidget*>{c.cmbGradType, c.btnSecondColor, c.GradientLabel})
    w->setEnabled(s.GradientEnabled);
}

// The slider is loaded last because its range comes from the lists: set earlier, the value could
// be clamped to the range of the figure shown before.
void LoadShapeControls(const TShapeControls& c, const TCDShape& shape, const QString& form) {
  for (const TShapeBinding& b : kBindings)
    if (b.Field != TShapeField::Slider) b.Load(c, shape);
  UpdateShapeControlState(c, form);
  ShapeBinding(TShapeField::Slider).Load(c, shape);
  // The samples are drawn with the buttons' colours, which may have changed while the chosen row
  // did not, so the lists are asked to repaint.
  c.cmbBrushStyle->update();
  c.cmbGradType->update();
}

bool StoreShapeField(TShapeField field, const TShapeControls& c, TCDShape& shape) {
  return ShapeBinding(field).Store(c, shape);
}

}  // namespace editors
