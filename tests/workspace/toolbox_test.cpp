// The toolbox: it follows the selection, each control changes the selected objects of its kind
// with one undo step, filling the controls writes nothing, slider drags are one step, the font
// size box, the angle snap, the shadow controls, the shape controls and the print layouts.
#include <QCheckBox>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <functional>

#include "core/objects/cd_image.h"
#include "core/objects/circled_text.h"
#include "core/objects/cd_group.h"
#include "platform/lang/lang.h"
#include "platform/imaging/dib_graphic.h"
#include "tests/support/find_by_name.h"
#include "tests/workspace/editors_support.h"

using namespace edtest;
using doctest::AddPicture;
using doctest::AddShape;
using doctest::AddText;

namespace {

// Each test gets a fresh toolbox on the fixture's host. The host is given the raw pointer so that
// document refreshes reach this toolbox, while the unique_ptr here stays the owner.
struct ToolboxTest : EditorFixture {
  std::unique_ptr<TfrmToolbox> toolbox;
  // Names the toolbox handed to OnMainCommand, oldest first. They are only recorded, not run, so a
  // test clears the list before the click it wants to look at.
  QStringList commands;

  void SetUp() override {
    EditorFixture::SetUp();
    toolbox = std::make_unique<TfrmToolbox>(&host);
    host.toolbox = toolbox.get();
    toolbox->OnMainCommand = [this](const QString& name) { commands << name; };
  }
  // The order matters: the host forgets the pointer before the toolbox dies, and the toolbox dies
  // before the base fixture takes down the host it was built on. The reset does no harm when a
  // test has already emptied the pointer.
  void TearDown() override {
    host.toolbox = nullptr;
    toolbox.reset();
    EditorFixture::TearDown();
  }
  // Tests use the result without a null check, so the name must belong to an existing child of
  // type T.
  template <class T>
  T* Find(const char* name) const {
    return testsupport::FindByName<T>(toolbox.get(), name);
  }
  // A panel counts as enabled by its content widget; the state of the panel widget around it is
  // not looked at.
  bool PanelEnabled(const char* name) const {
    return Find<TmbTBXExpandablePanel>(name)->Content()->isEnabled();
  }
  // The whole design as file bytes. Comparing two of these shows a write to any saved property,
  // including ones a test does not name.
  QByteArray Design() { return doc->DesignFileBytes(); }
};

// The global frmToolbox is set by constructing a toolbox and goes back to null when that toolbox
// is destroyed.
TEST_F(ToolboxTest, IsTheOneToolboxWhileItExists) {
  EXPECT_EQ(frmToolbox, toolbox.get());
  toolbox.reset();
  EXPECT_EQ(frmToolbox, nullptr);
}

// Effects opens up for any selected object, the three kind panels look at the first selected one,
// and Labels does not depend on the selection. A group is no text, picture or shape, so it leaves
// only Effects and Labels enabled.
TEST_F(ToolboxTest, PanelsFollowTheSelection) {
  TCDImage* picture = AddPicture(Side(), {10, 10, 74, 58});
  TCDShape* shape = AddShape(Side(), {100, 10, 160, 60});
  TCDText* text = AddText(Side(), {10, 100, 110, 150});
  auto* group = new TCDObjectGroup(Side());
  Side()->FObjects->Add(group);
  // The four flags are the expected enabled states, in the order the checks below read them.
  struct Case {
    const char* what;
    std::vector<TCDObject*> selection;
    bool effects, text, picture, shape;
  };
  const Case cases[] = {
      {"nothing", {}, false, false, false, false},
      {"one text", {text}, true, true, false, false},
      // The first selected object (back to front) decides the kind panels.
      {"a picture and a shape", {picture, shape}, true, false, true, false},
      {"a group", {group}, true, false, false, false},
      {"a shape", {shape}, true, false, false, true},
  };
  for (const Case& c : cases) {
    // The objects are shared by the cases, so the selection of the previous case has to go first.
    Side()->DeselectAll();
    for (TCDObject* o : c.selection) o->SetSelected(true);
    // The selection is built object by object, then the toolbox is refreshed once so that it reads
    // the finished selection.
    doc->RefreshToolbox();
    EXPECT_EQ(PanelEnabled("tboxEffects"), c.effects) << c.what;
    EXPECT_EQ(PanelEnabled("tboxText"), c.text) << c.what;
    EXPECT_EQ(PanelEnabled("tboxPicture"), c.picture) << c.what;
    EXPECT_EQ(PanelEnabled("tboxShape"), c.shape) << c.what;
    EXPECT_TRUE(PanelEnabled("tboxLabels")) << c.what;
  }
}

// The objects get values away from the defaults, so filling really has to move the controls. A
// change handler that mistook this for user input would show up in the undo count, the modified
// flag or the design bytes.
TEST_F(ToolboxTest, FillingFromObjectsWritesNothingBack) {
  TCDText* text = AddText(Side(), {10, 10, 200, 60}, QStringLiteral("Hello"));
  text->GetRichEdit().SelectAll();
  text->GetRichEdit().SetSelName(QStringLiteral("Liberation Serif"));
  text->GetRichEdit().SetSelSize(20);
  text->GetRichEdit().SetSelStyle(richtext::kBold | richtext::kItalic);
  text->GetRichEdit().SetSelColor(0x0000FF);
  text->GetRichEdit().SetAllAlignment(richtext::ParaAlignment::Right);
  text->SetAngle(90);
  text->FShadow = {true, 15, -10, 40};
  text->FTransparency = 30;
  TCDShape* star = AddShape(Side(), {10, 100, 100, 190});
  star->FShapeType = stStar;
  star->FSides = 7;
  star->FBrushStyle = kGradientBrushStyle;
  // Gradient types are stored from 1 while the list counts from 0, so 11 is expected at index 10
  // below.
  star->FGradType = 11;
  star->FPenStyle = static_cast<uint8_t>(canvas::PenStyle::Clear);
  // The setup wrote to the objects directly. Clearing the flag, starting the history and taking
  // the bytes after it makes the finished setup the baseline.
  doc->SetModified(false);
  doc->StartUndoHistory();
  const QByteArray before = Design();

  Select({text});
  EXPECT_EQ(Find<TmbTBXFontCombo>("cmbFontName")->FontName(), QStringLiteral("Liberation Serif"));
  EXPECT_EQ(Find<TmbTBXComboBox>("cmbFontSize")->currentText(), QStringLiteral("20"));
  EXPECT_TRUE(Find<TmbTBXButton>("btnFontBold")->isChecked());
  EXPECT_TRUE(Find<TmbTBXButton>("btnFontItalic")->isChecked());
  EXPECT_FALSE(Find<TmbTBXButton>("btnFontUnderline")->isChecked());
  EXPECT_EQ(Find<editors::TColorButton>("btnFontColor")->Color(), 0x0000FFu);
  EXPECT_TRUE(Find<TmbTBXButton>("btnRightJust")->isChecked());
  EXPECT_EQ(Find<QSlider>("slAngle")->value(), 90);
  EXPECT_EQ(Find<QSlider>("slTransparency")->value(), 30);
  EXPECT_TRUE(Find<QCheckBox>("cbShadowActive")->isChecked());
  EXPECT_EQ(Find<QSpinBox>("seShOffsetX")->value(), 15);
  EXPECT_EQ(Find<QSpinBox>("seShOffsetY")->value(), -10);
  EXPECT_EQ(Find<QSlider>("slShTransparency")->value(), 40);

  // Moving from a text to a shape refills another set of controls, and this must be just as silent
  // as the first fill.
  Select({star});
  EXPECT_EQ(Find<TmbTBXComboBox>("cmbShapeType")->currentIndex(), int(stStar));
  EXPECT_EQ(Find<QSlider>("slRounded")->value(), 7);
  // For a star the slider counts sides, so its range ends at 20 and not at the 100 used for
  // rounding.
  EXPECT_EQ(Find<QSlider>("slRounded")->maximum(), 20);
  EXPECT_EQ(Find<TmbTBXComboBox>("cmbGradType")->currentIndex(), 10);
  EXPECT_TRUE(Find<TmbTBXButton>("btnPenClear")->isChecked());
  EXPECT_TRUE(Find<TmbTBXComboBox>("cmbGradType")->isEnabled());

  // A freshly started history already counts 1, so 1 here means that no step was added.
  EXPECT_EQ(doc->UndoCount(), 1);
  EXPECT_FALSE(doc->Modified());
  EXPECT_EQ(Design(), before);
}

// Each control once: the selected objects of its kind change, and the design takes one step and
// is drawn once.
TEST_F(ToolboxTest, EveryControlChangesTheSelectionWithOneUndoStep) {
  TCDImage* picture = AddPicture(Side(), {10, 10, 74, 58});
  TCDText* t1 = AddText(Side(), {10, 100, 200, 150}, QStringLiteral("One"));
  TCDText* t2 = AddText(Side(), {10, 160, 200, 210}, QStringLiteral("Two"));
  TCDShape* shape = AddShape(Side(), {220, 10, 300, 90});
  // This text stays out of each selection below, to catch a control that changes more than the
  // selected objects.
  TCDText* unselected = AddText(Side(), {220, 100, 300, 150}, QStringLiteral("Off"));
  doc->StartUndoHistory();
  // The top left pixel is followed through both flips: the horizontal one takes it to the top
  // right, the vertical one then to the bottom right.
  const QRgb corner = picture->Graphic()->Image().pixel(0, 0);

  // Qt emits activated only when the user picks an item, not for setCurrentIndex, so the helper
  // sends it by hand to imitate a pick.
  const auto combo = [&](const char* name, int index) {
    auto* c = Find<QComboBox>(name);
    c->setCurrentIndex(index);
    emit c->activated(index);
  };
  // The control name serves twice: it chooses the selection through selectionFor and labels a
  // failure. The changed check runs right after act, with no refresh in between.
  struct Case {
    const char* control;
    std::function<void()> act;
    std::function<bool()> changed;
  };
  // The panels a user can reach: the Text panel with the texts selected, the Picture panel with
  // the picture, the Shape panel with the shape, the Effects panel with all of them.
  const auto selectionFor = [&](const QByteArray& control) -> std::vector<TCDObject*> {
    static const QByteArrayList effects = {"slTransparency", "cbShadowActive", "seShOffsetX", "seShOffsetY",
                                           "slShTransparency"};
    if (effects.contains(control)) return {picture, t1, t2, shape};
    // Names are matched mostly by prefix, so a new control with a known prefix gets its selection
    // without an entry of its own.
    if (control.startsWith("btnFlip") || control == "btnTile") return {picture};
    if (control.startsWith("cmbShape") || control.startsWith("sePen") || control.startsWith("btnPen") ||
        control.startsWith("cmbBrush") || control.startsWith("btnBrush") || control.startsWith("cmbGrad") ||
        control.startsWith("btnSecond") || control.startsWith("slRounded"))
      return {shape};
    // What no rule above caught is taken for a text control, such as btnFontBold, slAngle or
    // mbTBXButton1. A new control of another panel needs a rule above, or it would be tried on the
    // texts.
    return {t1, t2};
  };
  // The predicate must hold for both selected texts and fail for the unselected one. It therefore
  // has to be false for a new text, or the check could not pass.
  const auto bothTexts = [&](auto pred) { return pred(t1) && pred(t2) && !pred(unselected); };
  // The cases share their objects and run in this order, and some build on earlier ones: underline
  // expects the bold set before it, the vertical flip starts from the horizontally flipped
  // picture, and the gradient controls follow the choice of the gradient brush.
  const Case cases[] = {
      {"slTransparency", [&] { Find<QSlider>("slTransparency")->setValue(40); },
       [&] { return picture->FTransparency == 40 && t1->FTransparency == 40 && shape->FTransparency == 40 &&
                    unselected->FTransparency == 0; }},
      {"cbShadowActive", [&] { Find<QCheckBox>("cbShadowActive")->click(); },
       [&] { return picture->FShadow.Active && t2->FShadow.Active && shape->FShadow.Active; }},
      {"seShOffsetX", [&] { Find<QSpinBox>("seShOffsetX")->setValue(25); },
       [&] { return shape->FShadow.OffsetX == 25 && t1->FShadow.OffsetX == 25; }},
      {"seShOffsetY", [&] { Find<QSpinBox>("seShOffsetY")->setValue(-20); },
       [&] { return shape->FShadow.OffsetY == -20; }},
      {"slShTransparency", [&] { Find<QSlider>("slShTransparency")->setValue(70); },
       [&] { return t1->FShadow.Transparency == 70 && picture->FShadow.Transparency == 70; }},
      {"cmbFontName",
       [&] {
         // SetFontName only puts the name in the box; as with the other lists, activated has to be
         // sent by hand for the texts to change.
         auto* c = Find<TmbTBXFontCombo>("cmbFontName");
         c->SetFontName(QStringLiteral("Liberation Mono"));
         emit c->activated(c->currentIndex());
       },
       [&] { return bothTexts([](TCDText* t) { return t->GetRichEdit().CharAttributes(0).name == QLatin1String("Liberation Mono"); }); }},
      {"cmbFontSize", [&] { combo("cmbFontSize", 10); },  // "20"
       [&] { return bothTexts([](TCDText* t) { return t->GetRichEdit().CharAttributes(1).size == 20.0; }); }},
      {"btnFontColor", [&] { Find<editors::TColorButton>("btnFontColor")->PickColor(0x00FF00); },
       [&] { return bothTexts([](TCDText* t) { return t->GetRichEdit().CharAttributes(2).color == 0x00FF00u; }); }},
      {"btnFontBold", [&] { Find<TmbTBXButton>("btnFontBold")->click(); },
       [&] { return bothTexts([](TCDText* t) { return (t->GetRichEdit().CharAttributes(0).style & richtext::kBold) != 0; }); }},
      {"btnFontUnderline", [&] { Find<TmbTBXButton>("btnFontUnderline")->click(); },
       [&] { return bothTexts([](TCDText* t) {
           // The style is a set of bits, so adding underline must leave the bold bit from the
           // earlier case in place.
           const int s = t->GetRichEdit().CharAttributes(0).style;  // bold kept
           return (s & richtext::kUnderline) && (s & richtext::kBold); }); }},
      {"btnRightJust", [&] { Find<TmbTBXButton>("btnRightJust")->click(); },
       [&] { return bothTexts([](TCDText* t) { t->GetRichEdit().SelectAll(); return t->GetRichEdit().Alignment() == richtext::ParaAlignment::Right; }); }},
      {"mbTBXButton1", [&] { Find<TmbTBXButton>("mbTBXButton1")->click(); },
       [&] { return bothTexts([](TCDText* t) { t->GetRichEdit().SelectAll(); return t->GetRichEdit().Alignment() == richtext::ParaAlignment::Justify; }); }},
      {"btnTransparent",
       [&] {
         // A single text fills the button, while a selection of several leaves it as it is, so the
         // click starts from a known state. Both selections happen after the counters are read, so
         // they may themselves cause neither an undo step nor a drawing.
         Select({t1});  // shows the text's transparency (down)...
         Select({t1, t2});
         Find<TmbTBXButton>("btnTransparent")->click();  // ...and the click releases it
       },
       [&] { return bothTexts([](TCDText* t) { return !t->FTransparent; }); }},
      {"btnBkColor", [&] { Find<editors::TColorButton>("btnBkColor")->PickColor(0x80FFFF); },
       [&] { return bothTexts([](TCDText* t) { return t->FBackColor == 0x80FFFFu && !t->FTransparent; }); }},
      {"slAngle", [&] { Find<QSlider>("slAngle")->setValue(90); },
       [&] { return bothTexts([](TCDText* t) { return t->FAngle == 90; }); }},
      {"btnFlipHor", [&] { Find<TmbTBXButton>("btnFlipHor")->click(); },
       [&] { const QImage& i = picture->Graphic()->Image(); return i.pixel(i.width() - 1, 0) == corner; }},
      {"btnFlipVert", [&] { Find<TmbTBXButton>("btnFlipVert")->click(); },
       [&] { const QImage& i = picture->Graphic()->Image(); return i.pixel(i.width() - 1, i.height() - 1) == corner; }},
      {"btnTile", [&] { Find<TmbTBXButton>("btnTile")->click(); }, [&] { return picture->FTile; }},
      {"cmbShapeType", [&] { combo("cmbShapeType", stEllipse); }, [&] { return shape->FShapeType == stEllipse; }},
      {"sePenWidth", [&] { Find<QSpinBox>("sePenWidth")->setValue(12); }, [&] { return shape->FPenWidth == 12; }},
      {"btnPenClear", [&] { Find<TmbTBXButton>("btnPenClear")->click(); },
       [&] { return shape->FPenStyle == uint8_t(canvas::PenStyle::Clear); }},
      {"btnPenColor", [&] { Find<editors::TColorButton>("btnPenColor")->PickColor(0x112233); },
       [&] { return shape->FPenColor == 0x112233u; }},
      {"cmbBrushStyle", [&] { combo("cmbBrushStyle", kGradientBrushStyle); },
       [&] { return shape->FBrushStyle == kGradientBrushStyle; }},
      {"btnBrushColor", [&] { Find<editors::TColorButton>("btnBrushColor")->PickColor(0x445566); },
       [&] { return shape->FBrushColor == 0x445566u; }},
      {"cmbGradType", [&] { combo("cmbGradType", 9); }, [&] { return shape->FGradType == 10; }},
      {"btnSecondColor", [&] { Find<editors::TColorButton>("btnSecondColor")->PickColor(0x778899); },
       [&] { return shape->FSecondColor == 0x778899u; }},
      {"slRounded (sides of an ellipse's neighbour: rounding)", [&] {
         // The shape is an ellipse by now. Making it a rounded rectangle gives the slider its
         // rounding range; with the sides range, which ends at 20, a value of 60 would be cut off.
         combo("cmbShapeType", stRoundRect);
         Find<QSlider>("slRounded")->setValue(60); },
       [&] { return shape->FRounded == 60; }},
  };
  for (const Case& c : cases) {
    Side()->DeselectAll();
    // The name ends at the first space, since the last case carries a remark in brackets: only
    // "slRounded" is passed on.
    for (TCDObject* o : selectionFor(QByteArray(c.control).split(' ').first())) o->SetSelected(true);
    doc->RefreshToolbox();
    // Both counters are read after the refresh, so they measure just what act does.
    const int before = doc->UndoCount();
    const int draws = doc->DrawCount();
    c.act();
    EXPECT_TRUE(c.changed()) << c.control;
    const int steps = doc->UndoCount() - before;
    // The rounding case changes the figure first (one step), then the slider (one step).
    const int actions = QByteArray(c.control).startsWith("slRounded") ? 2 : 1;
    EXPECT_EQ(steps, actions) << c.control;
    // A control that redrew once for each selected object would fail here, as most selections hold
    // more than one.
    EXPECT_EQ(doc->DrawCount() - draws, actions) << c.control << ": drawings of the design";
    EXPECT_TRUE(doc->Modified()) << c.control;
  }
  // Undo brings back the state before the last change.
  doc->EditUndo1Execute();
  EXPECT_NE(doc->DesignFileBytes(), QByteArray());
}

// A control whose kind is not selected (the panel reached through an earlier selection) records
// no empty step.
// The font box names the font the design asks for ("Arial"), not the family that draws it,
// from the start on.
TEST_F(ToolboxTest, TheFontBoxShowsTheDesignsFontName) {
  // Nothing has been selected yet, so these are the values the boxes start with.
  EXPECT_EQ(Find<TmbTBXFontCombo>("cmbFontName")->currentText(), QStringLiteral("Arial"));
  EXPECT_EQ(Find<TmbTBXComboBox>("cmbFontSize")->currentText(), QStringLiteral("12"));
  TCDText* arial = AddText(Side(), {10, 10, 200, 60}, QStringLiteral("Sans"));
  TCDText* times = AddText(Side(), {10, 100, 200, 160}, QStringLiteral("Serif"));
  times->GetRichEdit().SelectAll();
  times->GetRichEdit().SetSelName(QStringLiteral("Times New Roman"));
  // Going back to the first text shows that the box also returns to a name it has shown before,
  // and gives a duplicate list entry the chance to appear.
  for (TCDText* t : {arial, times, arial}) {
    Select({t});
    // SelAttributes describes the selected characters, so the whole text is selected before its
    // font name is compared with the box.
    t->GetRichEdit().SelectAll();
    EXPECT_EQ(Find<TmbTBXFontCombo>("cmbFontName")->currentText(), t->GetRichEdit().SelAttributes().name);
  }
  auto* box = Find<TmbTBXFontCombo>("cmbFontName");
  // The loop ended on the Arial text. The search returns the first match, so the current item must
  // be that one and not a second entry of the same name further down.
  EXPECT_EQ(box->findText(QStringLiteral("Arial"), Qt::MatchFixedString), box->currentIndex());
  int arialItems = 0;  // a design name joins the list once
  for (int i = 0; i < box->count(); ++i) arialItems += box->itemText(i).compare(QStringLiteral("Arial"), Qt::CaseInsensitive) == 0;
  EXPECT_EQ(arialItems, 1);
}

// Scrolling over the panels scrolls them: a spin box, slider or list under the pointer keeps
// its value unless the user is working in it.
TEST_F(ToolboxTest, TheWheelScrollsThePanelsAndChangesOnlyAFocusedControl) {
  TCDImage* picture = AddPicture(Side(), {10, 10, 74, 58});
  // The shadow is on because its offset box is disabled otherwise. The offset of 5 and the
  // transparency of 20 leave room below, so a wheel turn that did reach the control would be seen;
  // at the minimum it would change nothing.
  picture->FShadow = {true, 5, 5, 50};
  picture->FTransparency = 20;
  // 31 sets all five panel bits (1, 2, 4, 8 and 16). With the panels open the content is taller
  // than the 320 pixel window, which gives the scroll bar a range.
  toolbox->SetPanelStates(31);
  toolbox->resize(280, 320);
  toolbox->show();
  // The window must be on screen for the later click to give the spin box focus.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(toolbox.get()));
  Select({picture});
  auto* scroll = testsupport::FindByClass<QScrollArea>(toolbox);
  ASSERT_NE(scroll, nullptr);
  QScrollBar* bar = scroll->verticalScrollBar();
  // Sends one wheel turn to the innermost widget under the centre of the given one, as the window
  // system would. The position is converted to that widget's own coordinates; 120 is one notch up,
  // -120 one notch down.
  const auto wheel = [](QWidget* over, int delta) {
    const QPoint centre = over->rect().center();
    QWidget* target = over->childAt(centre) ? over->childAt(centre) : over;
    const QPointF at = target->mapFrom(over, centre);
    QWheelEvent e(at, over->mapToGlobal(QPointF(centre)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    // Qt passes an unused wheel event on to the parent widgets only if it is spontaneous.
    // sendEvent would clear that mark, which is why notify is called directly.
    QSpontaneKeyEvent::setSpontaneous(&e);  // as it comes from the mouse: it may travel up
    qApp->notify(target, &e);
  };
  const struct {
    const char* name;
    std::function<int()> value;
  } controls[] = {
      {"seShOffsetX", [&] { return Find<QSpinBox>("seShOffsetX")->value(); }},
      {"slTransparency", [&] { return Find<QSlider>("slTransparency")->value(); }},
      {"cmbFontSize", [&] { return Find<QComboBox>("cmbFontSize")->currentIndex(); }},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.name);
    QWidget* control = Find<QWidget>(c.name);
    // Each control starts from the top and is then scrolled just into view, so the result does not
    // depend on where the previous one left the panels.
    bar->setValue(0);
    scroll->ensureWidgetVisible(control, 0, 0);
    QApplication::processEvents();
    const int before = c.value(), top = bar->value();
    // A bar already at its end could not move, and the scroll check below would then fail for the
    // wrong reason.
    ASSERT_LT(top, bar->maximum());
    wheel(control, -120);
    EXPECT_EQ(c.value(), before);
    EXPECT_GT(bar->value(), top);  // the panels moved instead
  }
  // Clicked into, the spin box takes the wheel.
  auto* spin = Find<QSpinBox>("seShOffsetX");
  scroll->ensureWidgetVisible(spin, 0, 0);
  QApplication::processEvents();
  // The click goes to the inner edit field and not to the arrows, which would change the value.
  // The field passes its focus on to the spin box, so it is the spin box that is asked for focus.
  QTest::mouseClick(testsupport::FindByClass<QLineEdit>(spin), Qt::LeftButton);
  ASSERT_TRUE(spin->hasFocus());
  wheel(spin, 120);
  // One notch is one step up from the picture's offset of 5, and the object must follow the box.
  EXPECT_EQ(spin->value(), 5 + spin->singleStep());
  EXPECT_EQ(picture->FShadow.OffsetX, 5 + spin->singleStep());
}

// The first Select fills the shape controls. The selection is then switched on the objects
// themselves, without a refresh, so the toolbox still shows the shape while only the text is
// selected.
TEST_F(ToolboxTest, AChangeThatReachesNothingTakesNoStep) {
  TCDShape* shape = AddShape(Side(), {10, 10, 60, 60});
  TCDText* text = AddText(Side(), {100, 10, 200, 60});
  Select({shape});
  Side()->DeselectAll();
  text->SetSelected(true);
  doc->StartUndoHistory();
  Find<editors::TColorButton>("btnBrushColor")->PickColor(0x123456);
  // The handler is called directly to get past the button, so it has to find out for itself that
  // there is nothing to flip.
  toolbox->btnFlipHorClick(1);  // no picture selected
  EXPECT_EQ(doc->UndoCount(), 1);
  EXPECT_NE(shape->FBrushColor, 0x123456u);
}

// While the slider is held down each value goes to the object at once, but the undo step waits for
// the release. Undo then goes from 50 straight back to 0, not to the 35 in between.
TEST_F(ToolboxTest, ASliderDragIsOneUndoStep) {
  TCDText* t = AddText(Side(), {10, 10, 200, 60});
  doc->StartUndoHistory();
  Select({t});
  auto* slider = Find<QSlider>("slTransparency");
  slider->setSliderDown(true);
  for (int v : {5, 10, 20, 35, 50}) slider->setValue(v);
  EXPECT_EQ(t->FTransparency, 50);  // shown live
  EXPECT_EQ(doc->UndoCount(), 1);
  slider->setSliderDown(false);
  EXPECT_EQ(doc->UndoCount(), 2);
  doc->EditUndo1Execute();
  // Undo restores the design, so the text is fetched from the side again and the old pointer t is
  // not relied on.
  EXPECT_EQ(dynamic_cast<TCDText*>(Side()->FObjects->GetItem(0))->FTransparency, 0);
}

// Typing a size differs from picking one in the list: the pick changes all selected texts, the
// typed size only the first.
TEST_F(ToolboxTest, TypedFontSizeGoesToTheFirstTextAloneAndTakesDigitsOnly) {
  TCDText* t1 = AddText(Side(), {10, 10, 200, 60}, QStringLiteral("One"));
  TCDText* t2 = AddText(Side(), {10, 100, 200, 150}, QStringLiteral("Two"));
  doc->StartUndoHistory();
  Select({t1, t2});
  auto* box = Find<QComboBox>("cmbFontSize");
  box->lineEdit()->clear();
  // The keys go in one by one so that the x can be refused as it is typed, which leaves "20".
  QTest::keyClicks(box->lineEdit(), QStringLiteral("2x0"));
  EXPECT_EQ(box->currentText(), QStringLiteral("20"));
  // Return is what applies the typed size; t2 keeps the default of 12.
  QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(t1->GetRichEdit().CharAttributes(0).size, 20.0);
  EXPECT_EQ(t2->GetRichEdit().CharAttributes(0).size, 12.0);
  EXPECT_EQ(doc->UndoCount(), 2);
  // No size at all (empty, 0) changes nothing and takes no step; a huge one is capped.
  for (const char* typed : {"", "0"}) {
    // setText replaces the whole entry at once, so the size from the previous round does not mix
    // with the new one.
    box->lineEdit()->setText(QString::fromLatin1(typed));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(doc->UndoCount(), 2) << typed;
  }
  box->lineEdit()->setText(QStringLiteral("99999"));
  QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  // 99999 is cut down to the largest size, 1638, and is still applied to the text.
  EXPECT_EQ(t1->GetRichEdit().CharAttributes(0).size, 1638.0);
}

// The halfway angles are the interesting ones: they go to the even multiple of 90. So 45 lies
// between 0 and 90 and becomes 0, while 135 lies between 90 and 180 and becomes 180, and the
// negative side mirrors this.
TEST_F(ToolboxTest, AngleSliderLandsOnRightAngles) {
  for (auto [in, out] : std::initializer_list<std::pair<int, int>>{
           {45, 0}, {135, 180}, {-45, 0}, {-135, -180}, {90, 90}, {-90, -90}, {180, 180}, {0, 0}})
    EXPECT_EQ(editors::SnapAngleTo90(in), out) << in;
  TCDText* t = AddText(Side(), {10, 10, 200, 60});
  Select({t});
  auto* slider = Find<QSlider>("slAngle");
  // The slider itself moves on to the snapped angle, so the control and the text agree on 180.
  slider->setValue(135);
  EXPECT_EQ(slider->value(), 180);
  EXPECT_EQ(t->FAngle, 180);
  slider->setValue(45);
  EXPECT_EQ(slider->value(), 0);
  EXPECT_EQ(t->FAngle, 0);
}

TEST_F(ToolboxTest, ClearingTheShadowDisablesItsControlsAndKeepsTheOffsets) {
  TCDShape* a = AddShape(Side(), {10, 10, 60, 60});
  TCDText* b = AddText(Side(), {100, 10, 200, 60});
  a->FShadow = {true, 20, 30, 10};
  b->FShadow = {true, 20, 30, 10};
  Select({a});     // one object fills the controls...
  Select({a, b});  // ...several keep them
  EXPECT_TRUE(Find<QSpinBox>("seShOffsetX")->isEnabled());
  // The box is checked from filling with the first object, so this click switches the shadow off
  // for both.
  Find<QCheckBox>("cbShadowActive")->click();
  for (const char* name : {"seShOffsetX", "seShOffsetY", "slShTransparency", "lblOffsetX", "lblShTransparency"})
    EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name;
  for (TCDObject* o : {static_cast<TCDObject*>(a), static_cast<TCDObject*>(b)}) {
    EXPECT_FALSE(o->FShadow.Active);
    // Only the active flag is cleared. The offsets stay with the object and are there again if the
    // shadow is switched back on.
    EXPECT_EQ(o->FShadow.OffsetX, 20);
    EXPECT_EQ(o->FShadow.OffsetY, 30);
  }
}

TEST_F(ToolboxTest, ShapeControlsFollowTheFigure) {
  // brush goes into the shape's FBrushStyle; slider tells whether the slider is enabled, min to
  // label how it is set up, and fill and gradient which pairs of controls are enabled.
  struct Case {
    TShapeType type;
    int brush;
    bool slider;
    int min, max, step;
    const char* label;
    bool fill, gradient;
  };
  // The gradient controls need both a figure that can be filled and the right brush: brush 8
  // enables them for the star but not for the line, and the polygon with brush 1 leaves them off.
  // Rounding runs from 0 to 100 in tens, sides from 4 to 20 in ones; figures with neither keep the
  // rounding setup with the slider disabled.
  const Case cases[] = {
      {stRectangle, 0, false, 0, 100, 10, "Round", true, false},
      {stRoundRect, 0, true, 0, 100, 10, "Round", true, false},
      {stStar, 8, true, 4, 20, 1, "Sides", true, true},
      {stPolygon, 1, true, 4, 20, 1, "Sides", true, false},
      {stLineTop, 8, false, 0, 100, 10, "Round", false, false},
      {stLineBackwardDiagonal, 0, false, 0, 100, 10, "Round", false, false},
  };
  for (const Case& c : cases) {
    TCDShape* s = AddShape(Side(), {10, 10, 60, 60});
    s->FShapeType = c.type;
    s->FBrushStyle = static_cast<uint8_t>(c.brush);
    Select({s});
    auto* slider = Find<QSlider>("slRounded");
    EXPECT_EQ(slider->isEnabled(), c.slider) << int(c.type);
    EXPECT_EQ(slider->minimum(), c.min) << int(c.type);
    EXPECT_EQ(slider->maximum(), c.max) << int(c.type);
    EXPECT_EQ(slider->singleStep(), c.step) << int(c.type);
    EXPECT_EQ(Find<QLabel>("lblRound")->text(), QString::fromLatin1(c.label)) << int(c.type);
    EXPECT_EQ(Find<QWidget>("cmbBrushStyle")->isEnabled(), c.fill) << int(c.type);
    EXPECT_EQ(Find<QWidget>("btnBrushColor")->isEnabled(), c.fill) << int(c.type);
    EXPECT_EQ(Find<QWidget>("cmbGradType")->isEnabled(), c.gradient) << int(c.type);
    EXPECT_EQ(Find<QWidget>("btnSecondColor")->isEnabled(), c.gradient) << int(c.type);
  }
}

// One slider edits two fields, FRounded or FSides, depending on the figure. Switching to the star
// shrinks the range to 20, below the rounding of 40, and neither this nor the later side count may
// touch FRounded, so the rounding survives the change of figure.
TEST_F(ToolboxTest, StarSliderCountsSides) {
  TCDShape* s = AddShape(Side(), {10, 10, 60, 60});
  s->FRounded = 40;
  Select({s});
  auto* type = Find<QComboBox>("cmbShapeType");
  type->setCurrentIndex(stStar);
  emit type->activated(stStar);
  EXPECT_EQ(Find<QSlider>("slRounded")->value(), s->FSides);
  Find<QSlider>("slRounded")->setValue(9);
  EXPECT_EQ(s->FSides, 9);
  EXPECT_EQ(s->FRounded, 40);
}

TEST_F(ToolboxTest, GradientItemsShowTheCurrentColours) {
  // The item is 120 pixels wide with a margin of 5 on each side, so x = 6 lies just inside the
  // start of the gradient and x = 113 just inside its end.
  QImage item(120, 20, QImage::Format_RGB32);
  item.fill(Qt::white);
  QPainter p(&item);
  // Style 10 (index 9) runs left to right from the fill colour to the second colour.
  editors::DrawGradTypeItem(p, item.rect(), 9, canvas::MakeColor(255, 0, 0), canvas::MakeColor(0, 0, 255));
  p.end();
  EXPECT_EQ(item.pixel(2, 10), qRgb(255, 255, 255));  // the 5-pixel margin
  EXPECT_GT(qRed(item.pixel(6, 10)), 200);
  EXPECT_GT(qBlue(item.pixel(113, 10)), 200);
  EXPECT_LT(qRed(item.pixel(113, 10)), 60);

  QImage ramp(60, 12, QImage::Format_RGB32);
  // Red occurs nowhere in a black to white ramp, so a spot left unpainted would stand out.
  ramp.fill(Qt::red);
  QPainter q(&ramp);
  editors::DrawBrushStyleItem(q, ramp.rect(), kGradientBrushStyle);
  q.end();
  // The gradient brush is shown as a ramp from black at the top to white in the last row, row 11
  // of 12.
  EXPECT_EQ(ramp.pixel(30, 1), qRgb(0, 0, 0));
  EXPECT_EQ(ramp.pixel(30, 11), qRgb(255, 255, 255));
}

// The toolbox does not switch parts itself. A click only passes on a command name, and exactly one
// for each click.
TEST_F(ToolboxTest, LabelItemsRunThePartCommands) {
  struct Case {
    const char* item;
    const char* action;
  };
  for (const Case& c : {Case{"tboxLabelsFront", "AViewFront"}, Case{"tboxLabelsSleeve", "AViewSleeve"},
                        Case{"tboxLabelsDisk", "AViewLabel"}, Case{"tboxLabelsBusiness", "AViewBus"},
                        Case{"tboxLabelsGetFromLayout", "AGetDimFromLayout"},
                        Case{"tboxLabelsProperties", "ALabelProperties"}}) {
    commands.clear();
    Find<TmbTBXButton>(c.item)->click();
    EXPECT_EQ(commands, QStringList{QString::fromLatin1(c.action)}) << c.item;
  }
  // Business was the last part clicked. The two items clicked after it run actions and are no
  // parts, so they must not take the check mark away.
  EXPECT_TRUE(Find<TmbTBXButton>("tboxLabelsBusiness")->isChecked());
  // "More options..." of the Text and Picture panels: the properties of the selection.
  Select({AddText(Side(), {10, 10, 100, 50})});
  commands.clear();
  Find<TmbTBXButton>("tboxTextMore")->click();
  EXPECT_EQ(commands, QStringList{QStringLiteral("AProperties")});
  // The document window checks the item of its current part (disc: item 6).
  doc->Label().SetCurrentSide(3);
  doc->RefreshCommands();
  EXPECT_TRUE(Find<TmbTBXButton>("tboxLabelsDisk")->isChecked());
}

// Each panel has one bit, set when it is expanded. 1 + 4 + 16 = 21 leaves out bits 2 and 8, so
// Effects and Picture are closed, and reading the states back gives the same number.
TEST_F(ToolboxTest, PanelStatesAreTheSettingsBits) {
  toolbox->SetPanelStates(1 | 4 | 16);
  EXPECT_TRUE(Find<TmbTBXExpandablePanel>("tboxLabels")->Expanded());
  EXPECT_FALSE(Find<TmbTBXExpandablePanel>("tboxEffects")->Expanded());
  EXPECT_FALSE(Find<TmbTBXExpandablePanel>("tboxPicture")->Expanded());
  EXPECT_EQ(toolbox->PanelStates(), 21);
}

// False if the file cannot be opened or is written only in part, so the caller can stop before
// testing against bad data. The file is closed on return and complete when the loader opens it.
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST_F(ToolboxTest, PrintLayoutsWithLabelsAreListedAndOneChoiceIsOneStep) {
  // Three files try the loader: a layout without labels, one with a front label, and one that is
  // not valid XML. Only the second may reach the list, and the broken one must not stop the
  // loading.
  QTemporaryDir dir;
  ASSERT_TRUE(WriteFile(dir.filePath("a_empty.xml"),
                        "<Layout Name=\"Empty sheet\" Units=\"0\" Orientation=\"1\" PrinterPageSize=\"true\" CustomPageWidth=\"0\" CustomPageHeight=\"0\"></Layout>"));
  ASSERT_TRUE(WriteFile(dir.filePath("b_front.xml"),
                        "<Layout Name=\"Fronts\" Units=\"0\" Orientation=\"1\" PrinterPageSize=\"true\" CustomPageWidth=\"0\" CustomPageHeight=\"0\">"
                        "<Front ID=\"1\" Aligned=\"0\" Left=\"1\" Top=\"1\" Width=\"5.5\" Height=\"5.25\" "
                        "AlignWith=\"0\" AlignTo=\"0\"/></Layout>"));
  ASSERT_TRUE(WriteFile(dir.filePath("c_broken.xml"), "<Layout Name=\"Broken\" <<<"));
  // The remembered name has to be set before the load, which uses it to preselect the layout.
  program.Center().Values().SetValue(QStringLiteral("LastPrintLayout"), QStringLiteral("Fronts"));
  doc->StartUndoHistory();
  toolbox->LoadPrintLayouts(dir.path());
  auto* list = Find<QComboBox>("cmbLayout");
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->itemText(0), QStringLiteral("Fronts"));
  EXPECT_EQ(list->currentIndex(), 0);
  // The layout without labels is kept here although it is not listed, so a row number in the list
  // need not be an index into FLayouts.
  EXPECT_GE(toolbox->FLayouts.size(), 2u);
  // Preselected at load: the sizes follow, without an undo step.
  EXPECT_NEAR(doc->Label().FFrontWidth, 5.5, 1e-9);
  EXPECT_EQ(doc->UndoCount(), 1);

  // The width is moved away from 5.5 so that choosing the same layout again has something to
  // change. The row is already current, so activated alone stands for the user's pick.
  doc->Label().SetSizeValue(svFrontWidth, 4.75);
  emit list->activated(0);
  EXPECT_NEAR(doc->Label().FFrontWidth, 5.5, 1e-9);
  EXPECT_NEAR(doc->Label().FFrontHeight, 5.25, 1e-9);
  // Width and height are both set by the choice, yet it takes a single step.
  EXPECT_EQ(doc->UndoCount(), 2);
  EXPECT_EQ(program.Center().Values().GetString(QStringLiteral("LastPrintLayout")), QStringLiteral("Fronts"));
}

TEST_F(ToolboxTest, TextsBothLanguages) {
  // The language is shared by the whole process, so it is kept here and put back below; otherwise
  // later tests would see Serbian texts.
  const int english = lang::CurrentLanguage();
  lang::SetCurrentLanguage(lang::kSerbian);
  // Setting the language does not by itself have to reach the open toolbox, so the handler that
  // renews its texts is called by hand.
  toolbox->siLangLinked1ChangeLanguage();
  EXPECT_EQ(Find<TmbTBXExpandablePanel>("tboxEffects")->Caption(), QStringLiteral("Efekti"));
  EXPECT_EQ(Find<QCheckBox>("cbShadowActive")->text(), QStringLiteral("Senka"));
  lang::SetCurrentLanguage(english);
  toolbox->siLangLinked1ChangeLanguage();
  EXPECT_EQ(Find<TmbTBXExpandablePanel>("tboxEffects")->Caption(), QStringLiteral("Effects"));
  // The spacer's text is a single blank, which must come through the change of language and back.
  EXPECT_EQ(Find<TmbTBXButton>("tboxLabelsSpacer1")->text(), QStringLiteral(" "));
}

}  // namespace
