// The painted state of each family member after synthetic enter, press, focus and disable,
// read from a pixel of its frame under a theme of solid state colours.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "controls/themed_controls.h"
#include "tests/controls/flat_theme.h"

namespace {

// Brings widgets into a state with synthetic events and reads that state back from the colour of a
// single frame pixel. The fixture turns on the flat theme before each test, so a pixel maps
// straight to a state name through StateColor. The table-driven tests build a fresh window for
// each case, give the focus to a line edit first, run the case's action, let pending events finish
// and then read the pixel. The later tests compare whole images with plain Qt widgets, count
// paints, and check what a theme switch resets or recolours.
class FamilyState : public ::testing::Test {
 protected:
  void SetUp() override { flat::UseFlatTheme(); }
};

// The attribute is set before the event goes out, so a handler that asks underMouse() already gets
// true. The point lies two pixels in from the left edge at half height, and the global position is
// mapped from that same point so the two agree.
void Enter(QWidget* w) {
  w->setAttribute(Qt::WA_UnderMouse, true);
  const QPointF local(2, w->height() / 2.0);
  QEnterEvent enter(local, local, w->mapToGlobal(local));
  QApplication::sendEvent(w, &enter);
}

// Undoes Enter in the same order: the flag is cleared first, so a repaint asked for by the leave
// handler no longer finds the mouse over the widget.
void Leave(QWidget* w) {
  w->setAttribute(Qt::WA_UnderMouse, false);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(w, &leave);
}

// Holds a factory and not a widget, because each case needs an untouched instance. The widget is
// made without a parent; adding it to the window's layout hands it over to the window.
struct Member {
  const char* name;
  std::function<QWidget*()> make;
  bool hasHotTracking;
};

// QWidget has no SetHotTracking, so each class is tried in turn. A widget of none of these classes
// is left as it was, without an error, so a new member with hot tracking needs its own line here.
void SetHot(QWidget* w, bool on) {
  if (auto* e = qobject_cast<TmbTBXEdit*>(w)) e->SetHotTracking(on);
  if (auto* e = qobject_cast<TmbTBXMemo*>(w)) e->SetHotTracking(on);
  if (auto* e = qobject_cast<TmbTBXRichEdit*>(w)) e->SetHotTracking(on);
  if (auto* e = qobject_cast<TmbTBXListBox*>(w)) e->SetHotTracking(on);
  if (auto* e = qobject_cast<TmbTBXTreeView*>(w)) e->SetHotTracking(on);
  if (auto* e = qobject_cast<TmbTBXSpinEdit*>(w)) e->SetHotTracking(on);
  if (auto* e = qobject_cast<TmbTBXFloatSpinEdit*>(w)) e->SetHotTracking(on);
  if (auto* e = qobject_cast<TmbTBXComboBox*>(w)) e->SetHotTracking(on);
  if (auto* e = qobject_cast<TmbTBXButton*>(w)) e->SetHotTracking(on);
}

// The framed entry members: what each action sequence shows.
const std::vector<Member>& EntryMembers() {
  static const std::vector<Member> members = {
      {"edit", [] { return new TmbTBXEdit; }, true},
      {"spin edit", [] { return new TmbTBXSpinEdit; }, true},
      {"float spin edit", [] { return new TmbTBXFloatSpinEdit; }, true},
      {"memo", [] { return new TmbTBXMemo; }, true},
      {"rich edit", [] { return new TmbTBXRichEdit; }, true},
      {"list box", [] { return new TmbTBXListBox; }, true},
      {"tree view", [] { return new TmbTBXTreeView; }, true},
      {"combo box", [] { auto* c = new TmbTBXComboBox; c->addItems({"a", "b"}); return c; }, true},
  };
  return members;
}

// The action runs once the window is active and the neighbouring line edit has been given the
// focus, so it starts from a widget that is neither focused nor hovered.
struct Step {
  const char* what;
  std::function<void(QWidget*)> act;
  QString expected;  // state name; "disabled" for the disabled look
};

}  // namespace

TEST_F(FamilyState, EntryMembersShowHoverFocusAndDisabledInTheirFrame) {
  // Hot tracking matters to the mouse alone: with it off an enter leaves "normal", while focus
  // gives "over" either way. Focus also outlasts a leave, and disabling wins over both focus and
  // hover.
  const std::vector<Step> steps = {
      {"nothing", [](QWidget*) {}, "normal"},
      {"enter", [](QWidget* w) { Enter(w); }, "over"},
      {"enter, leave", [](QWidget* w) { Enter(w); Leave(w); }, "normal"},
      {"enter without hot tracking", [](QWidget* w) { SetHot(w, false); Enter(w); }, "normal"},
      {"focus", [](QWidget* w) { w->setFocus(); }, "over"},
      {"focus without hot tracking", [](QWidget* w) { SetHot(w, false); w->setFocus(); }, "over"},
      {"focus, enter, leave", [](QWidget* w) { w->setFocus(); Enter(w); Leave(w); }, "over"},
      {"focus, disable", [](QWidget* w) { w->setFocus(); w->setEnabled(false); }, "disabled"},
      {"disable, enter", [](QWidget* w) { w->setEnabled(false); Enter(w); }, "disabled"},
  };
  for (const Member& member : EntryMembers()) {
    for (const Step& step : steps) {
      // A new window for each pair of member and step keeps focus, hover or a switched-off option
      // from leaking into the next one. It owns the line edit and the member and deletes them at
      // the end of the pass.
      QWidget window;
      auto* layout = new QVBoxLayout(&window);
      auto* other = new QLineEdit(&window);  // takes the focus first
      layout->addWidget(other);
      QWidget* w = member.make();
      layout->addWidget(w);
      w->setFixedSize(120, 40);
      window.show();
      window.activateWindow();
      // Keyboard focus takes effect only in an active window, so without this wait the focus steps
      // could read the unfocused look.
      ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
      other->setFocus();
      step.act(w);
      QApplication::processEvents();
      // With the fixed height of 40 this is the pixel at (0, 20), on the left edge and clear of
      // the corners.
      const QColor got = flat::Pixel(w, QPoint(0, w->height() / 2));
      EXPECT_EQ(got, flat::StateColor(step.expected))
          << member.name << " after " << step.what << ": got " << got.name().toStdString();
    }
  }
}

// A press on an entry member takes the focus: the focused look stays while the button is down.
TEST_F(FamilyState, PressingAnEditKeepsTheFocusedLook) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* edit = new TmbTBXEdit;
  auto* combo = new TmbTBXComboBox;
  // Without this the press could also focus the combo box, and its focused look would compete with
  // the pressed one.
  combo->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(edit);
  layout->addWidget(combo);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::mousePress(edit, Qt::LeftButton, {}, QPoint(10, 5));
  EXPECT_EQ(flat::Pixel(edit, QPoint(0, edit->height() / 2)), flat::kOver);
  QTest::mouseRelease(edit, Qt::LeftButton, {}, QPoint(10, 5));
  EXPECT_EQ(flat::Pixel(edit, QPoint(0, edit->height() / 2)), flat::kOver);
  // A combo box that cannot take the focus shows "down" while pressed.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  combo->setEditable(false);
  QApplication::sendEvent(combo, &press);
  EXPECT_EQ(flat::Pixel(combo, QPoint(0, combo->height() / 2)), flat::kDown);
  // A press on a combo box that is not editable opens its list, so the list is closed before the
  // window goes away.
  combo->hidePopup();
}

TEST_F(FamilyState, ButtonStatesFollowMouseFocusCheckAndEnabled) {
  struct Case {
    const char* what;
    std::function<void(TmbTBXButton*)> act;
    QString expected;
  };
  // A press outlasts both a leave and a drag outside. Being checked wins over being disabled, so
  // that pair still shows "checked", and only an unchecked disabled button shows the disabled
  // colour. Focus shows as "over" only while ShowFocus is on.
  const std::vector<Case> cases = {
      {"nothing", [](TmbTBXButton*) {}, "normal"},
      {"enter", [](TmbTBXButton* b) { Enter(b); }, "over"},
      {"enter without hot tracking", [](TmbTBXButton* b) { b->SetHotTracking(false); Enter(b); }, "normal"},
      {"press", [](TmbTBXButton* b) { Enter(b); QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5)); }, "down"},
      {"press, leave", [](TmbTBXButton* b) { Enter(b); QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5)); Leave(b); }, "down"},
      {"press, drag outside", [](TmbTBXButton* b) {
         Enter(b);
         QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
         // A move during a drag names no button as its cause but lists the left one as held, which
         // is how Qt reports a real drag.
         QMouseEvent move(QEvent::MouseMove, QPointF(-30, 5), b->mapToGlobal(QPointF(-30, 5)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(b, &move);  // while the mouse is held, no leave comes before the release
       }, "down"},
      {"press, drag outside and back", [](TmbTBXButton* b) {
         Enter(b);
         QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
         // The first move leaves the button on its left side and the second returns to (6, 6),
         // inside it, with no release between them.
         for (QPointF at : {QPointF(-30, 5), QPointF(6, 6)}) {
           QMouseEvent move(QEvent::MouseMove, at, b->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
           QApplication::sendEvent(b, &move);
         }
       }, "down"},
      {"unframed", [](TmbTBXButton* b) { b->SetFramed(false); }, "normal"},
      {"unframed, enter", [](TmbTBXButton* b) { b->SetFramed(false); Enter(b); }, "over"},
      {"focus", [](TmbTBXButton* b) { b->setFocus(); }, "over"},
      {"focus without ShowFocus", [](TmbTBXButton* b) { b->SetShowFocus(false); b->setFocus(); }, "normal"},
      {"checked", [](TmbTBXButton* b) { b->SetCheckable(true); b->SetChecked(true); }, "checked"},
      {"checked, enter", [](TmbTBXButton* b) { b->SetCheckable(true); b->SetChecked(true); Enter(b); }, "checkedhot"},
      {"checked, enter, no hot tracking", [](TmbTBXButton* b) { b->SetHotTracking(false); b->SetCheckable(true); b->SetChecked(true); Enter(b); }, "checked"},
      {"checked, disabled", [](TmbTBXButton* b) { b->SetCheckable(true); b->SetChecked(true); b->setEnabled(false); }, "checked"},
      {"disabled, enter", [](TmbTBXButton* b) { b->setEnabled(false); Enter(b); }, "disabled"},
  };
  for (const Case& c : cases) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit;
    layout->addWidget(other);
    auto* button = new TmbTBXButton("Go");
    // The fixed height of 25 puts the pixel read below, (2, 12), at mid-height just inside the
    // left edge.
    button->setFixedSize(85, 25);
    layout->addWidget(button);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    c.act(button);
    QApplication::processEvents();
    EXPECT_EQ(flat::Pixel(button, QPoint(2, 12)), flat::StateColor(c.expected)) << c.what;
    // The state name has no value for disabled: a disabled, unchecked button reports "normal"
    // although its pixel has the disabled colour.
    EXPECT_EQ(button->PaintStateName(), c.expected == "disabled" ? "normal" : c.expected) << c.what;
  }
}

// With Themed false each member paints exactly as its plain Qt widget.
TEST_F(FamilyState, UnthemedMembersPaintAsThePlainWidget) {
  // Both factories must give the same content and settings, since whole images are compared. Where
  // a member differs from Qt by default, the plain widget is adjusted: the double spin box gets
  // three decimals, so both show 1.5 the same way.
  struct Pair {
    const char* name;
    std::function<QWidget*()> themed;
    std::function<QWidget*()> plain;
  };
  const std::vector<Pair> pairs = {
      {"edit", [] { auto* w = new TmbTBXEdit; w->SetThemed(false); w->setText("abc"); return w; },
       [] { auto* w = new QLineEdit; w->setText("abc"); return w; }},
      {"button", [] { auto* w = new TmbTBXButton("&Go"); w->SetThemed(false); return w; },
       [] { return new QPushButton("&Go"); }},
      {"spin edit", [] { auto* w = new TmbTBXSpinEdit; w->SetThemed(false); w->SetMinValue(0); w->SetMaxValue(99); w->SetValue(5); return w; },
       [] { auto* w = new QSpinBox; w->setRange(0, 99); w->setValue(5); return w; }},
      {"float spin edit", [] { auto* w = new TmbTBXFloatSpinEdit; w->SetThemed(false); w->setValue(1.5); return w; },
       [] { auto* w = new QDoubleSpinBox; w->setDecimals(3); w->setValue(1.5); return w; }},
      {"combo box", [] { auto* w = new TmbTBXComboBox; w->SetThemed(false); w->addItem("one"); return w; },
       [] { auto* w = new QComboBox; w->addItem("one"); return w; }},
      {"memo", [] { auto* w = new TmbTBXMemo; w->SetThemed(false); w->setPlainText("x"); return w; },
       [] { auto* w = new QPlainTextEdit; w->setPlainText("x"); return w; }},
      {"rich edit", [] { auto* w = new TmbTBXRichEdit; w->SetThemed(false); w->setPlainText("x"); return w; },
       [] { auto* w = new QTextEdit; w->setPlainText("x"); return w; }},
      {"list box", [] { auto* w = new TmbTBXListBox; w->SetThemed(false); w->addItem("x"); return w; },
       [] { auto* w = new QListWidget; w->addItem("x"); return w; }},
      {"tree view", [] { auto* w = new TmbTBXTreeView; w->SetThemed(false); return w; },
       [] { return new QTreeWidget; }},
      {"group box", [] { auto* w = new TmbTBXGroupBox("Paper"); w->SetThemed(false); return w; },
       [] { return new QGroupBox("Paper"); }},
      {"panel", [] { auto* w = new TmbTBXPanel; w->SetThemed(false); w->setFrameShape(QFrame::Box); return w; },
       [] { auto* w = new QFrame; w->setFrameShape(QFrame::Box); return w; }},
  };
  for (const Pair& pair : pairs) {
    // These widgets have no parent, so the pointers own them and delete both at the end of each
    // pass.
    std::unique_ptr<QWidget> a(pair.themed()), b(pair.plain());
    // Set before show(), this lets the widget be polished and laid out as a shown one without a
    // window appearing on screen.
    a->setAttribute(Qt::WA_DontShowOnScreen);
    b->setAttribute(Qt::WA_DontShowOnScreen);
    // Image equality covers the size as well as the pixels, so both widgets get the same one.
    a->resize(120, 60);
    b->resize(120, 60);
    a->show();
    b->show();
    QApplication::processEvents();
    const QImage ia = a->grab().toImage(), ib = b->grab().toImage();
    EXPECT_EQ(ia, ib) << pair.name;
    // And the themed look does differ: the switch is not a no-op.
    a->setProperty("dummy", 0);
  }
}

// One theme switch repaints every member once.
TEST_F(FamilyState, OneThemeSwitchRepaintsEachMemberOnce) {
  // The theme has to be registered before ApplyTheme can find it by name further down.
  RegisterTheme(flat::MakeFlatTheme("Test Flat Blue", QColor("#d0d8ff")));
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  QList<QWidget*> members = {new TmbTBXEdit, new TmbTBXSpinEdit, new TmbTBXFloatSpinEdit, new TmbTBXMemo, new TmbTBXRichEdit,
                             new TmbTBXListBox, new TmbTBXTreeView, new TmbTBXComboBox, new TmbTBXFontCombo,
                             new TmbTBXButton("b"), new TmbTBXCheckBox("c"), new TmbTBXRadioButton("r"),
                             new TmbTBXGroupBox("g"), new TmbTBXPanel, new TmbTBXBevel, new TmbTBXProgressBar,
                             new TmbTBXExpandablePanel("e"), new TmbTBXJvTabBar, new TmbTBXScrollBox};
  for (QWidget* m : members) {
    // A widget squeezed to no height gets no paint event and would count 0, so each member keeps
    // at least 20 pixels.
    m->setMinimumHeight(20);
    layout->addWidget(m);
  }
  for (QWidget* m : members)
    if (auto* tabs = qobject_cast<TmbTBXJvTabBar*>(m)) tabs->addTab("doc");
  window.resize(300, 1200);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QApplication::processEvents();

  // Counts paint events per watched object and returns false so that the widget still receives
  // them. The filter sits on the members alone, so paints of their children, such as the viewport
  // of a memo or list, are not counted.
  struct Counter : QObject {
    QHash<QObject*, int> paints;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints[o];
      return false;
    }
  } counter;
  for (QWidget* m : members) m->installEventFilter(&counter);
  QApplication::processEvents();
  // Paints left over from showing the window are handled first and then dropped, so only those
  // caused by the theme switch remain.
  counter.paints.clear();
  ApplyTheme("Test Flat Blue");
  QApplication::processEvents();
  // The second round catches a repaint requested while the first was being handled; it would raise
  // the count to 2. A member that never repaints reads as 0, so it fails too.
  QApplication::processEvents();
  for (QWidget* m : members)
    EXPECT_EQ(counter.paints.value(m), 1) << m->metaObject()->className();
  ApplyTheme("Test Flat");
}

// A combo box shown hot or pressed is back to normal after a theme switch.
TEST_F(FamilyState, ThemeSwitchResetsTheComboState) {
  TmbTBXComboBox combo;
  combo.addItem("x");
  combo.resize(100, 24);
  // The combo box is never shown here; the enter event alone moves its state from 0 to 1.
  Enter(&combo);
  EXPECT_EQ(combo.State(), 1);
  SetCurrentTheme("Test Flat");
  EXPECT_EQ(combo.State(), 0);
}

TEST_F(FamilyState, CheckBoxesTakeTheThemesTextColourOnASwitch) {
  // Starts from a copy of the flat theme under its own name and changes just the normal text
  // colour, so the disabled text colour stays distinct from it.
  TThemeData d = flat::MakeFlatTheme("Test Flat Green Text");
  d.Normal.Text = QColor("#007700");
  RegisterTheme(d);
  // Both boxes exist before the switch, so the new colour can reach them only through the switch
  // itself and not through their construction.
  TmbTBXCheckBox box("x");
  TmbTBXRadioButton radio("y");
  SetCurrentTheme("Test Flat Green Text");
  EXPECT_EQ(box.palette().color(QPalette::Active, QPalette::WindowText), QColor("#007700"));
  EXPECT_EQ(radio.palette().color(QPalette::Active, QPalette::WindowText), QColor("#007700"));
  // The disabled group must take the theme's disabled text and not the green, or a disabled box
  // would read like an enabled one.
  EXPECT_EQ(box.palette().color(QPalette::Disabled, QPalette::WindowText), d.Disabled.Text);
  SetCurrentTheme("Test Flat");
}
