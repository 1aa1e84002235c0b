// What the members add to their Qt base: spin edit rules, button groups, font list, panel
// collapse, progress text, radio group limits, tab bar, keyboard cues.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/alt_fix.h"
#include "controls/themed_controls.h"
#include "tests/controls/flat_theme.h"

namespace {

struct BeepCounter {
  int beeps = 0;
  BeepCounter() { TmbTBXSpinEdit::SetBeepHandler([this] { ++beeps; }); }
  ~BeepCounter() { TmbTBXSpinEdit::SetBeepHandler(nullptr); }
};

}  // namespace

TEST(SpinEdit, ValueLimitsAndStepRules) {
  TmbTBXSpinEdit spin;
  // Equal limits (0 and 0 at creation) mean no limits.
  EXPECT_EQ(spin.MinValue(), 0);
  EXPECT_EQ(spin.MaxValue(), 0);
  spin.SetValue(-250);
  EXPECT_EQ(spin.Value(), -250);
  EXPECT_EQ(spin.CheckValue(123456), 123456);

  spin.SetMinValue(5);
  spin.SetMaxValue(50);
  struct Case {
    int in, out;
  } clamps[] = {{4, 5}, {5, 5}, {50, 50}, {51, 50}, {-7, 5}};
  for (const Case& c : clamps) {
    spin.SetValue(c.in);
    EXPECT_EQ(spin.Value(), c.out) << c.in;
  }
  // A text that is no number reads as MinValue.
  spin.SetText("");
  EXPECT_EQ(spin.Value(), 5);
  spin.SetText("-");
  EXPECT_EQ(spin.Value(), 5);

  // Up on an empty field starts from DefaultValue.
  spin.SetDefaultValue(20);
  spin.SetText("");
  spin.SetIncrement(3);
  spin.UpClick();
  EXPECT_EQ(spin.Value(), 23);
  spin.DownClick();
  spin.DownClick();
  EXPECT_EQ(spin.Value(), 17);
  spin.SetValue(49);
  spin.UpClick();
  EXPECT_EQ(spin.Value(), 50);
}

// A window that sets only Qt's maximum gets the lower limit 0, as with MaxValue.
TEST(SpinEdit, ALimitSetAloneKeepsTheOtherAtZero) {
  TmbTBXSpinEdit spin;
  spin.setMaximum(500);
  EXPECT_EQ(spin.MinValue(), 0);
  EXPECT_EQ(spin.MaxValue(), 500);
  spin.SetValue(-20);
  EXPECT_EQ(spin.Value(), 0);
  TmbTBXSpinEdit upper;
  upper.SetMaxValue(30);
  upper.SetMinValue(30);  // equal limits again: no limits
  upper.SetValue(1000);
  EXPECT_EQ(upper.Value(), 1000);
}

TEST(SpinEdit, DefaultValueWithoutLimitsStandsAsGiven) {
  TmbTBXSpinEdit spin;
  spin.SetDefaultValue(7);
  EXPECT_EQ(spin.DefaultValue(), 7);
  EXPECT_EQ(spin.Value(), 7);
}

TEST(SpinEdit, CharactersEditorEnabledAndReadOnly) {
  BeepCounter counter;
  TmbTBXSpinEdit spin;
  EXPECT_EQ(spin.MaxLength(), 9);
  struct Case {
    QChar c;
    bool valid;
  } chars[] = {{'7', true}, {'-', true}, {'+', true}, {'a', false}, {' ', false}, {QChar(8), true}, {QChar(13), false}};
  for (const Case& c : chars) EXPECT_EQ(spin.IsValidChar(c.c), c.valid) << int(c.c.unicode());

  spin.show();
  spin.SetValue(4);
  QTest::keyClick(&spin, Qt::Key_A);
  EXPECT_EQ(counter.beeps, 1);
  EXPECT_EQ(spin.Value(), 4);

  spin.SetEditorEnabled(false);
  EXPECT_FALSE(spin.IsValidChar('7'));
  EXPECT_FALSE(spin.IsValidChar(QChar(8)));
  QTest::keyClick(&spin, Qt::Key_7);
  EXPECT_EQ(counter.beeps, 2);
  EXPECT_EQ(spin.Value(), 4);
  // The arrow keys still step.
  QTest::keyClick(&spin, Qt::Key_Up);
  EXPECT_EQ(spin.Value(), 5);

  spin.SetEditorEnabled(true);
  spin.setReadOnly(true);
  spin.UpClick();
  EXPECT_EQ(counter.beeps, 3);
  EXPECT_EQ(spin.Value(), 5);
}

TEST(Button, ClicksGroupsAndAllUp) {
  QWidget panel;
  auto* a = new TmbTBXButton("a", &panel);
  auto* b = new TmbTBXButton("b", &panel);
  auto* plain = new TmbTBXButton("p", &panel);
  panel.show();
  for (auto* button : {a, b}) {
    button->SetCheckable(true);
    button->SetGroupIndex(2);
  }
  QSignalSpy changes(plain, &TmbTBXButton::Change);
  QSignalSpy clicks(plain, &QPushButton::clicked);
  QTest::mouseClick(plain, Qt::LeftButton);
  QTest::mouseClick(plain, Qt::LeftButton);
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(clicks.count(), 2);
  EXPECT_FALSE(plain->Checked());

  QTest::mouseClick(a, Qt::LeftButton);
  EXPECT_TRUE(a->Checked());
  QTest::mouseClick(a, Qt::LeftButton);  // stays down without AllowAllUp
  EXPECT_TRUE(a->Checked());
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_TRUE(b->Checked());
  EXPECT_FALSE(a->Checked());

  b->SetAllowAllUp(true);
  b->SetChecked(true);  // setting the state again by program keeps it down
  EXPECT_TRUE(b->Checked());
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_FALSE(b->Checked());
  EXPECT_FALSE(a->Checked());

  // A checkable button of no group is a toggle: each click turns it over.
  auto* toggle = new TmbTBXButton("t", &panel);
  toggle->SetCheckable(true);
  toggle->show();
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_TRUE(toggle->Checked());
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_FALSE(toggle->Checked());
}

TEST(Button, AutoSizeFromCaptionAndGlyph) {
  TmbTBXButton button("Caption");
  const QFontMetrics fm(button.font());
  button.SetAutoSize(true);
  EXPECT_EQ(button.sizeHint(), QSize(fm.horizontalAdvance("Caption") + 12, fm.height() + 12));
  QPixmap glyph(40, 16);
  glyph.fill(Qt::red);
  button.setIcon(QIcon(glyph));
  button.setIconSize(QSize(40, 16));
  button.SetGlyphLayout(glyTop);
  EXPECT_EQ(button.sizeHint().width(), std::max(fm.horizontalAdvance("Caption"), 40) + 12);
  EXPECT_EQ(button.sizeHint().height(), fm.height() + 16 + 4 + 12);
}

TEST(FontCombo, ListsTheInstalledFamiliesAndMatchesNamesIgnoringCase) {
  TmbTBXFontCombo combo;
  const QStringList families = QFontDatabase::families();
  ASSERT_FALSE(families.isEmpty());
  EXPECT_EQ(combo.count(), families.size());
  for (const QString& family : families) EXPECT_GE(combo.findText(family, Qt::MatchFixedString), 0) << family.toStdString();
  const QString some = families.last();
  combo.SetFontName(some.toUpper());
  EXPECT_EQ(combo.FontName(), some);
  EXPECT_EQ(combo.count(), families.size());
  // A font that is not installed is neither added nor selected: the selection stays.
  combo.SetFontName("No Such Face 123");
  EXPECT_EQ(combo.FontName(), some);
  EXPECT_EQ(combo.count(), families.size());
  EXPECT_EQ(combo.findText("No Such Face 123"), -1);
  combo.SetFontName("");
  EXPECT_EQ(combo.currentIndex(), -1);
}

// A selected item's text (and glyph) has the theme's text colour with and without
// ThemedSelect; only the selection's background differs.
TEST(FontCombo, SelectedTextColourDoesNotDependOnThemedSelect) {
  flat::UseFlatTheme();
  TmbTBXFontCombo combo;
  combo.SetShowPreview(false);
  QStyleOptionViewItem option;
  option.rect = QRect(0, 0, 220, 24);
  option.palette = combo.palette();
  option.palette.setColor(QPalette::Highlight, QColor("#102030"));
  option.palette.setColor(QPalette::HighlightedText, QColor("#fefefe"));
  option.state = QStyle::State_Selected | QStyle::State_Enabled;
  auto render = [&](bool themedSelect) {
    combo.SetThemedSelect(themedSelect);
    QImage image(220, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    combo.itemDelegate()->paint(&p, option, combo.model()->index(0, 0));
    return image;
  };
  const QColor overText = CurrentTheme().ItemTextColor(FillItemInfo("over"));
  const QImage plain = render(false), themed = render(true);
  // The glyph's upright stroke: 4 px into the glyph drawn 4 px from the left, centred.
  const QPoint stroke(4 + 4, (24 - 12) / 2 + 5);
  EXPECT_EQ(plain.pixelColor(stroke), overText);
  EXPECT_EQ(themed.pixelColor(stroke), overText);
  // The backgrounds: the highlight colour and the theme's "over" face.
  EXPECT_EQ(plain.pixelColor(200, 12), QColor("#102030"));
  EXPECT_EQ(themed.pixelColor(200, 12), flat::kOver);
}

TEST(FontCombo, EachFamilyIsDrawnInItsOwnFace) {
  flat::UseFlatTheme();
  TmbTBXFontCombo combo;
  ASSERT_GE(combo.count(), 2);
  QAbstractItemDelegate* delegate = combo.itemDelegate();
  QStyleOptionViewItem option;
  option.rect = QRect(0, 0, 220, 24);
  option.palette = combo.palette();
  auto render = [&](bool preview, int row) {
    combo.SetShowPreview(preview);
    QImage image(220, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    delegate->paint(&p, option, combo.model()->index(row, 0));
    return image;
  };
  // Find two families whose names render differently in their own faces than in the combo's.
  const int mono = combo.findText(QFontDatabase::systemFont(QFontDatabase::FixedFont).family(), Qt::MatchFixedString);
  const int row = mono >= 0 ? mono : 0;
  EXPECT_NE(render(true, row), render(false, row));
}

TEST(ExpandablePanel, CollapsesToItsHeaderAndKeepsItsExpandedHeight) {
  QWidget window;
  auto* panel = new TmbTBXExpandablePanel("Text", &window);
  panel->SetOriginalHeight(160);
  panel->resize(180, 160);
  window.show();
  QSignalSpy changed(panel, &TmbTBXExpandablePanel::ExpandedChanged);
  QSignalSpy captionClicks(panel, &TmbTBXExpandablePanel::CaptionClick);

  QTest::mouseClick(panel, Qt::LeftButton, {}, panel->ArrowRect().center());
  EXPECT_FALSE(panel->Expanded());
  EXPECT_EQ(panel->height(), panel->HeaderHeight() + 9);
  EXPECT_FALSE(panel->Content()->isVisible());
  ASSERT_EQ(changed.count(), 1);
  EXPECT_FALSE(changed.at(0).at(0).toBool());

  // Resizing the collapsed panel leaves the height it expands to.
  panel->resize(180, 300);
  EXPECT_EQ(panel->OriginalHeight(), 160);

  // A click on the caption outside the arrow does not toggle.
  QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(120, panel->ArrowRect().center().y()));
  EXPECT_EQ(captionClicks.count(), 1);
  EXPECT_FALSE(panel->Expanded());

  QTest::mouseClick(panel, Qt::LeftButton, {}, panel->ArrowRect().center());
  EXPECT_TRUE(panel->Expanded());
  EXPECT_EQ(panel->height(), 160);
  EXPECT_TRUE(panel->Content()->isVisible());

  // A two-line caption makes the header, and the collapsed panel, taller.
  const int oneLine = panel->HeaderHeight();
  panel->SetCaption("Text\nand more");
  EXPECT_GT(panel->HeaderHeight(), oneLine);
  panel->SetExpanded(false);
  EXPECT_EQ(panel->height(), panel->HeaderHeight() + 9);
}

TEST(ProgressBar, PositionTextAndChunks) {
  TmbTBXProgressBar bar;
  bar.SetPosition(150);
  EXPECT_EQ(bar.Position(), 100);
  bar.SetPosition(-3);
  EXPECT_EQ(bar.Position(), 0);
  bar.setRange(0, 200);
  bar.SetPosition(50);
  EXPECT_EQ(bar.text(), "25%");
  bar.SetPercentage(false);
  bar.SetPosTextPrefix("Step ");
  bar.SetPosTextSuffix(" of 200");
  EXPECT_EQ(bar.text(), "Step 50 of 200");
  TmbTBXProgressBar flatRange;
  flatRange.setRange(5, 5);
  EXPECT_EQ(flatRange.text(), "0%");
  TmbTBXProgressBar chunks;
  chunks.resize(300, 25);
  chunks.SetChunked(true);
  chunks.SetPosition(50);
  EXPECT_EQ(chunks.ChunkCount(), 13);
  // The chunks follow the fraction of the range, whatever its ends.
  chunks.setRange(0, 1000);
  chunks.SetPosition(500);
  EXPECT_EQ(chunks.ChunkCount(), 13);
}

TEST(RadioGroup, IndexAndColumnsStayInRange) {
  TmbTBXRadioGroup group;
  group.SetItems({"a", "b", "c", "d"});
  group.SetItemIndex(7);
  EXPECT_EQ(group.ItemIndex(), 3);
  group.SetItemIndex(-5);
  EXPECT_EQ(group.ItemIndex(), -1);
  group.SetColumns(0);
  EXPECT_EQ(group.Columns(), 1);
  group.SetColumns(20);
  EXPECT_EQ(group.Columns(), 16);
  group.SetItemIndex(3);
  group.SetItems({"a", "b"});
  EXPECT_EQ(group.ItemIndex(), 1);
  QSignalSpy clicks(&group, &TmbTBXRadioGroup::Click);
  group.show();
  QTest::mouseClick(group.Button(0), Qt::LeftButton, {}, QPoint(6, group.Button(0)->height() / 2));
  EXPECT_EQ(group.ItemIndex(), 0);
  EXPECT_EQ(clicks.count(), 1);
}

TEST(Bevel, LinesInTheBlendedThemeColour) {
  flat::UseFlatTheme();
  TmbTBXBevel bevel;
  bevel.resize(20, 10);
  bevel.SetStyle(bsRightLine);
  const QColor line = ColorBlend(flat::kNormal, QColor("#a0a0a0"), 50);
  EXPECT_EQ(bevel.LineColor(), line);
  QImage image = bevel.grab().toImage();
  EXPECT_EQ(image.pixelColor(19, 0), line);
  EXPECT_EQ(image.pixelColor(19, 8), line);
  EXPECT_NE(image.pixelColor(19, 9), line);  // one pixel short of the corner
  bevel.SetStyle(bsLeftLine);
  image = bevel.grab().toImage();
  EXPECT_EQ(image.pixelColor(0, 9), line);
}

TEST(TabBar, TabWidthModifiedBlockAndDividers) {
  flat::UseFlatTheme();
  TmbTBXJvTabBar bar;
  bar.setTabsClosable(true);
  bar.addTab("First");
  bar.addTab("Second design");
  bar.addTab("Third");
  bar.resize(500, 30);
  bar.Painter()->SetTabWidth(120);
  EXPECT_EQ(bar.tabRect(1).width(), 120);
  bar.Painter()->SetTabWidth(-5);
  EXPECT_EQ(bar.Painter()->TabWidth(), 0);
  EXPECT_NE(bar.tabRect(0).width(), bar.tabRect(1).width());

  bar.setCurrentIndex(0);
  bar.show();
  QApplication::processEvents();
  const QRect close = bar.Painter()->GetCloseRect(bar.tabRect(2));
  const QPoint inside(close.center().x(), close.top() + 5);
  const QColor before = bar.grab().toImage().pixelColor(inside);
  bar.SetTabModified(2, true);
  const QColor after = bar.grab().toImage().pixelColor(inside);
  EXPECT_NE(before, after);
  EXPECT_EQ(after, flat::StateColor("hot"));  // the colour of the unselected tab's close button
  bar.SetTabModified(2, false);
  EXPECT_EQ(bar.grab().toImage().pixelColor(inside), before);

  // No divider beside the selected tab; one between two unselected tabs.
  const QColor divider("#c0c0c0");
  const int y = bar.tabRect(0).center().y();
  QImage image = bar.grab().toImage();
  EXPECT_NE(image.pixelColor(bar.tabRect(0).right(), y), divider);
  EXPECT_EQ(image.pixelColor(bar.tabRect(1).right(), y), divider);
  bar.setCurrentIndex(2);
  QApplication::processEvents();
  image = bar.grab().toImage();
  EXPECT_EQ(image.pixelColor(bar.tabRect(0).right(), y), divider);
  EXPECT_NE(image.pixelColor(bar.tabRect(1).right(), y), divider);

  // The close mark asks to close that tab after selecting it.
  QSignalSpy closes(&bar, &QTabBar::tabCloseRequested);
  const QPoint closeAt = bar.Painter()->GetCloseRect(bar.tabRect(1)).center();
  QTest::mouseClick(&bar, Qt::LeftButton, {}, closeAt);
  EXPECT_EQ(bar.currentIndex(), 1);
  ASSERT_EQ(closes.count(), 1);
  EXPECT_EQ(closes.at(0).at(0).toInt(), 1);
}

// A tab is as high as its caption font plus 7 pixels; its close button stands 5 pixels in from
// the tab's left and top. A design with unsaved changes marks its close button with a block of
// 2 x 3 pixels in the button's own colour amid the cross, on the selected tab and the others.
TEST(TabBar, HeightCloseButtonAndModifiedMark) {
  flat::UseFlatTheme();
  TmbTBXJvTabBar bar;
  TJvmbTBXTabBarPainter* painter = bar.Painter();
  bar.setTabsClosable(true);
  for (const char* caption : {"First", "Second", "Third"}) bar.addTab(caption);
  bar.resize(400, 40);
  bar.setCurrentIndex(0);
  bar.show();
  QApplication::processEvents();
  EXPECT_EQ(bar.tabRect(1).height(), QFontMetrics(painter->Font()).height() + 7);
  EXPECT_EQ(painter->GetCloseRect(QRect(10, 20, 90, 20)), QRect(15, 25, 12, 11));

  struct TCase {
    int Index;
    const char* State;  // the close button's record
  };
  for (const TCase& t : {TCase{0, "checked"}, TCase{2, "hot"}}) {
    SCOPED_TRACE(t.State);
    const QRect close = painter->GetCloseRect(bar.tabRect(t.Index));
    const QRect mark(close.left() + 5, close.top() + 4, 2, 3);
    const QImage plain = bar.grab().toImage();
    bar.SetTabModified(t.Index, true);
    const QImage marked = bar.grab().toImage();
    bar.SetTabModified(t.Index, false);
    const QColor item = CurrentTheme().ItemColor(FillItemInfo(t.State, true, true));
    EXPECT_EQ(item, flat::StateColor(t.State));
    for (int y = mark.top(); y <= mark.bottom(); ++y)
      for (int x = mark.left(); x <= mark.right(); ++x) EXPECT_EQ(marked.pixelColor(x, y), item) << x << "," << y;
    QRect changed;
    for (int y = 0; y < plain.height(); ++y)
      for (int x = 0; x < plain.width(); ++x)
        if (plain.pixel(x, y) != marked.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    EXPECT_FALSE(changed.isEmpty()) << "the block covers the middle of the cross";
    EXPECT_TRUE(mark.contains(changed)) << "changed " << changed.x() << "," << changed.y() << " "
                                        << changed.width() << "x" << changed.height();
  }
}

// Pressing Alt shows the access-key underlines: the window's controls repaint once at the
// next idle moment, and the caption then shows its underline.
TEST(AltFix, AltRepaintsTheUnderlines) {
  flat::UseFlatTheme();
  TVistaAltFix fix;
  fix.SetRepaintAll(false);  // for the windows it sees from now on
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* apply = new TmbTBXButton("&Apply");
  auto* close = new TmbTBXButton("&Close");
  auto* edit = new TmbTBXEdit;
  for (QWidget* w : {static_cast<QWidget*>(apply), static_cast<QWidget*>(close), static_cast<QWidget*>(edit)})
    layout->addWidget(w);
  apply->setFixedSize(85, 25);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  edit->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(KeyboardCuesVisible());
  const QImage hidden = apply->grab().toImage();

  struct Counter : QObject {
    QHash<QObject*, int> paints;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints[o];
      return false;
    }
  } counter;
  for (QWidget* w : {static_cast<QWidget*>(apply), static_cast<QWidget*>(close), static_cast<QWidget*>(edit)})
    w->installEventFilter(&counter);
  QTest::qWait(30);
  // What a modifier key press repaints by itself, without a cue change.
  auto press = [&](Qt::Key key) {
    counter.paints.clear();
    QTest::keyPress(edit, key);
    QTest::keyPress(edit, key);  // two key events before the next idle moment: one repaint
    QApplication::processEvents();
    QApplication::processEvents();
    const QHash<QObject*, int> counts = counter.paints;
    QTest::keyRelease(edit, key);
    QApplication::processEvents();
    return counts;
  };
  SetKeyboardCuesFollowAlt(true);
  const int steps = fix.RepaintSteps();
  const QHash<QObject*, int> base = press(Qt::Key_Shift);
  EXPECT_EQ(fix.RepaintSteps(), steps);
  counter.paints.clear();
  QTest::keyPress(edit, Qt::Key_Alt);
  QTest::keyPress(edit, Qt::Key_Alt);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_TRUE(KeyboardCuesVisible());
  EXPECT_EQ(fix.RepaintSteps(), steps + 1);
  EXPECT_GE(counter.paints.value(apply), 1);
  EXPECT_GE(counter.paints.value(close), 1);
  // Only the buttons repaint for the cue change when RepaintAll is off.
  const QHash<QObject*, int> alt = counter.paints;
  QTest::keyRelease(edit, Qt::Key_Alt);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(fix.RepaintSteps(), steps + 2);
  EXPECT_EQ(alt.value(apply) - base.value(apply), 1);
  EXPECT_EQ(alt.value(edit) - base.value(edit), 0);
  QTest::keyPress(edit, Qt::Key_Alt);
  QApplication::processEvents();
  QApplication::processEvents();
  const QImage shown = apply->grab().toImage();
  EXPECT_NE(shown, hidden);

  QTest::keyRelease(edit, Qt::Key_Alt);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_FALSE(KeyboardCuesVisible());
  EXPECT_EQ(apply->grab().toImage(), hidden);
}

TEST(AltFix, WithoutTheFixTheUnderlinesAlwaysShow) {
  EXPECT_TRUE(KeyboardCuesVisible());
  {
    TVistaAltFix fix;
    EXPECT_FALSE(KeyboardCuesVisible());
  }
  EXPECT_TRUE(KeyboardCuesVisible());
}

// In a layout, an expanded panel without a set height is as high as its controls need.
TEST(ExpandablePanel, InALayoutItFitsItsControls) {
  QWidget window;
  auto* outer = new QVBoxLayout(&window);
  auto* panel = new TmbTBXExpandablePanel("Text");
  auto* inner = new QVBoxLayout(panel->Content());
  for (int i = 0; i < 8; ++i) inner->addWidget(new TmbTBXEdit);
  outer->addWidget(panel);
  outer->addStretch();
  window.resize(200, 600);
  window.show();
  QApplication::processEvents();
  const int needed = panel->Content()->sizeHint().height() + panel->HeaderHeight() + 6;
  EXPECT_GE(panel->height(), needed);
  panel->SetExpanded(false);
  QApplication::processEvents();
  EXPECT_EQ(panel->height(), panel->HeaderHeight() + 9);
  panel->SetExpanded(true);
  QApplication::processEvents();
  EXPECT_GE(panel->height(), needed);
  EXPECT_TRUE(panel->Content()->isVisible());
}

namespace {

void MouseOn(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  QMouseEvent e(type, at, w->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Lets the step buttons' repeat clock tick once, as 120 ms of holding would.
void Tick(QTimer* timer) { QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection); }

}  // namespace

// A press steps nothing at once; held for a second (eight ticks of 120 ms) the value moves
// eight steps; moving the held mouse to the lower half reverses; a click is one step.
TEST(SpinEdit, StepButtonsRepeatFromTheFirstInterval) {
  TmbTBXSpinEdit spin;
  spin.resize(70, 24);
  spin.SetValue(10);
  spin.show();
  QTimer* clock = spin.RepeatTimer();
  EXPECT_EQ(clock->interval(), 120);
  const QPoint upper(spin.width() - 4, 3), lower(spin.width() - 4, spin.height() - 3);

  MouseOn(&spin, QEvent::MouseButtonPress, upper, Qt::LeftButton);
  EXPECT_EQ(spin.Value(), 10);  // the first step waits for the first interval
  EXPECT_TRUE(clock->isActive());
  EXPECT_EQ(spin.Half(), 1);
  for (int i = 0; i < 8; ++i) Tick(clock);
  EXPECT_EQ(spin.Value(), 18);
  MouseOn(&spin, QEvent::MouseMove, lower, Qt::LeftButton);
  Tick(clock);
  Tick(clock);
  EXPECT_EQ(spin.Value(), 16);
  MouseOn(&spin, QEvent::MouseButtonRelease, lower, Qt::NoButton);
  EXPECT_EQ(spin.Value(), 16);  // steps fired while held: the release adds none
  EXPECT_FALSE(clock->isActive());
  EXPECT_EQ(spin.Half(), 2);

  // A click: one step at the release.
  MouseOn(&spin, QEvent::MouseButtonPress, upper, Qt::LeftButton);
  MouseOn(&spin, QEvent::MouseButtonRelease, upper, Qt::NoButton);
  EXPECT_EQ(spin.Value(), 17);

  // The length fields repeat the same way.
  TmbTBXFloatSpinEdit length;
  length.resize(90, 24);
  length.setValue(1);
  length.show();
  MouseOn(&length, QEvent::MouseButtonPress, QPoint(length.width() - 4, 3), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(length.value(), 1);
  for (int i = 0; i < 8; ++i) Tick(length.RepeatTimer());
  MouseOn(&length, QEvent::MouseButtonRelease, QPoint(length.width() - 4, 3), Qt::NoButton);
  EXPECT_DOUBLE_EQ(length.value(), 9);
}

// A form that loads Value before the limits keeps the loaded text until the value is
// written again or the focus leaves.
TEST(SpinEdit, AValueLoadedBeforeItsLimitsStandsUntilWrittenOrLeft) {
  QWidget form;
  auto* spin = new TmbTBXSpinEdit(&form);
  auto* other = new TmbTBXEdit(&form);
  other->move(0, 40);
  QSignalSpy changed(spin, &QSpinBox::valueChanged);
  spin->SetValue(500);
  changed.clear();
  spin->SetMinValue(0);
  spin->SetMaxValue(100);
  EXPECT_EQ(spin->Text(), "500");
  EXPECT_EQ(spin->Value(), 500);
  EXPECT_EQ(changed.count(), 0);
  form.show();
  QApplication::processEvents();
  EXPECT_EQ(spin->Text(), "500");
  form.activateWindow();
  QApplication::setActiveWindow(&form);
  spin->setFocus();
  EXPECT_EQ(spin->Text(), "500");
  other->setFocus();
  EXPECT_EQ(spin->Text(), "100");
  EXPECT_EQ(spin->Value(), 100);
  // Written again: clamped at once.
  spin->SetValue(500);
  EXPECT_EQ(spin->Text(), "100");
}

TEST(SpinEdit, GrowsBackToItsMinimumHeight) {
  QFont big = QApplication::font();
  big.setPointSize(20);
  for (const QFont& font : {QApplication::font(), big}) {
    TmbTBXSpinEdit spin;
    spin.setFont(font);
    const QFontMetrics fm(font), system(QApplication::font());
    const int least = fm.height() + std::min(system.height(), fm.height()) / 4 + 4 + 2;
    spin.resize(70, 5);
    EXPECT_EQ(spin.height(), least) << font.pointSize();
    spin.resize(70, least + 10);
    EXPECT_EQ(spin.height(), least + 10);
  }
}

// The filled part is the theme's "over" face, and only a position above zero shows one.
TEST(ProgressBar, FillsWithTheOverFaceOnlyAbovePositionZero) {
  flat::UseFlatTheme();
  struct Case {
    int min, max, position;
    bool filled;
  } cases[] = {{0, 100, 0, false}, {-50, 50, 0, false}, {-50, 50, -20, false}, {-50, 50, 25, true}, {0, 100, 60, true}};
  for (const Case& c : cases) {
    for (bool chunked : {false, true}) {
      TmbTBXProgressBar bar;
      bar.resize(169, 25);
      bar.SetChunked(chunked);
      bar.SetShowPosText(false);
      bar.setRange(c.min, c.max);
      bar.SetPosition(c.position);
      const QImage image = bar.grab().toImage();
      const QColor atStart = image.pixelColor(6, 12);
      if (c.filled) EXPECT_EQ(atStart, flat::kOver) << c.min << " " << c.position << " chunked " << chunked;
      else EXPECT_NE(atStart, flat::kOver) << c.min << " " << c.position << " chunked " << chunked;
      EXPECT_NE(atStart, flat::kCheckedHot);
    }
  }
}

// A bevel is made as a box over the control's colour.
TEST(Bevel, DefaultsToAnOpaqueBox) {
  flat::UseFlatTheme();
  TmbTBXBevel bevel;
  EXPECT_EQ(bevel.Style(), bsBox);
  EXPECT_FALSE(bevel.Transparent());
  EXPECT_EQ(bevel.size(), QSize(50, 50));
  const QImage image = bevel.grab().toImage();
  const QColor line = bevel.LineColor();
  for (QPoint edge : {QPoint(0, 0), QPoint(49, 10), QPoint(10, 49), QPoint(0, 30)}) EXPECT_EQ(image.pixelColor(edge), line) << edge.x() << "," << edge.y();
  EXPECT_EQ(image.pixelColor(25, 10), bevel.palette().color(QPalette::Window));
}

namespace {

// A flat theme whose hovered and normal items have text colours of their own.
void UseCaptionColourTheme() {
  TThemeData d = flat::MakeFlatTheme("Caption Colours");
  d.Normal.Text = QColor("#aa0000");
  d.Over.Text = QColor("#0000aa");
  RegisterTheme(d);
  ApplyTheme("Caption Colours");
}

// The columns and rows holding pixels tinted towards this colour's one channel (text is
// drawn smoothed, so few pixels carry the exact colour), within Area.
QRect InkOf(const QImage& image, const QColor& color, const QRect& area) {
  QRect ink;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const bool tinted = color.blue() > color.red() ? c.blue() > c.red() + 50 && c.blue() > c.green() + 50
                                                     : c.red() > c.blue() + 50 && c.red() > c.green() + 50;
      if (tinted) ink |= QRect(x, y, 1, 1);
    }
  return ink;
}

}  // namespace

// The frame line's gap runs from two pixels before the caption to its end; the caption
// starts at x 6 in the theme's text colour of a hovered item.
TEST(GroupBox, CaptionGapAndColour) {
  UseCaptionColourTheme();
  TmbTBXGroupBox box("HIH");
  box.resize(160, 80);
  const QFontMetrics fm(box.font());
  const int h = fm.height();
  const int captionRight = 6 + fm.horizontalAdvance("HIH");
  const QImage image = box.grab().toImage();
  const QColor line = image.pixelColor(100, h / 2);  // the frame line, well past the caption
  EXPECT_NE(line, box.palette().color(QPalette::Window));
  EXPECT_EQ(image.pixelColor(captionRight, h / 2), line);
  EXPECT_EQ(image.pixelColor(captionRight + 1, h / 2), line);
  EXPECT_NE(image.pixelColor(captionRight - 1, h / 2), line);
  EXPECT_NE(image.pixelColor(4, h / 2), line);
  const QRect ink = InkOf(image, QColor("#0000aa"), QRect(0, 0, 60, h + 1));
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_LE(ink.left(), 7);
  EXPECT_TRUE(InkOf(image, QColor("#aa0000"), QRect(0, 0, 60, h + 1)).isEmpty());
  ApplyTheme("Vista");
}

// The header's caption is centred across the header, in the panel's own (not bold) font.
TEST(ExpandablePanel, CaptionIsCentredInThePanelsFont) {
  flat::UseFlatTheme();
  QWidget window;
  const QString caption = "Shadow and transparency";
  auto* panel = new TmbTBXExpandablePanel(caption, &window);
  panel->resize(300, 120);
  window.show();
  QApplication::processEvents();
  const QImage image = panel->grab().toImage();
  // The caption's ink: dark pixels in the header, right of the arrow.
  QRect ink;
  for (int y = 3; y < panel->HeaderHeight() + 6; ++y)
    for (int x = 24; x < 297; ++x)
      if (qGray(image.pixel(x, y)) < 90) ink |= QRect(x, y, 1, 1);
  ASSERT_FALSE(ink.isEmpty());
  const QFontMetrics regular(panel->font());
  QFont boldFont = panel->font();
  boldFont.setBold(true);
  const QFontMetrics bold(boldFont);
  const int centre = 3 + (300 - 6) / 2;
  EXPECT_NEAR((ink.left() + ink.right()) / 2.0, centre, 3);
  EXPECT_LE(ink.width(), regular.horizontalAdvance(caption) + 1);
  EXPECT_LT(ink.width(), bold.horizontalAdvance(caption) - 2);
}

// The painter's fonts are Tahoma of 11 pixels with their own colours; every tab's close
// button shows its face; a caption starts 3 pixels into the tab, at its top, and is cut off
// (not shortened) where the tab ends.
TEST(TabBar, CloseFacesCaptionPlacementAndFonts) {
  flat::UseFlatTheme();
  TmbTBXJvTabBar bar;
  TJvmbTBXTabBarPainter* painter = bar.Painter();
  EXPECT_EQ(painter->Font().family(), "Tahoma");
  EXPECT_EQ(painter->Font().pixelSize(), 11);
  EXPECT_EQ(painter->SelectedFont(), painter->Font());
  EXPECT_EQ(painter->DisabledFont(), painter->Font());

  bar.setTabsClosable(true);
  for (const char* caption : {"First", "Second", "Third"}) bar.addTab(caption);
  bar.resize(500, 30);
  bar.setCurrentIndex(0);
  bar.show();
  QApplication::processEvents();
  // Tab 2 is neither selected nor under the mouse: its close button still has the "hot" face.
  const QRect close = painter->GetCloseRect(bar.tabRect(2));
  EXPECT_EQ(bar.grab().toImage().pixelColor(close.left() + 1, close.bottom() - 1), flat::kOver);

  // A caption wider than its tab: cut off, its letters running to the tab's end.
  bar.setTabsClosable(false);
  QFont big("DejaVu Sans");
  big.setPixelSize(20);
  painter->SetFont(big);
  painter->SetSelectedFont(big);
  painter->SetFontColor(QColor("#0000aa"));
  painter->SetTabWidth(70);
  bar.setTabText(2, "MMMMMMMMMM");
  QApplication::processEvents();
  const QImage image = bar.grab().toImage();
  const QRect tab = bar.tabRect(2);
  const QRect area = tab.adjusted(1, 1, -1, -1);
  const QRect ink = InkOf(image, QColor("#0000aa"), area);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.right(), area.right() - 2);  // no ellipsis before the end
  int rowsAtEnd = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    if (!InkOf(image, QColor("#0000aa"), QRect(area.right() - 4, y, 4, 1)).isEmpty()) ++rowsAtEnd;
  EXPECT_GE(rowsAtEnd, 8);  // upright strokes of a cut letter, not the dots of an ellipsis
  // Its top: the letter's own top drawn 3 pixels below the tab's inner top (1 pixel in).
  QImage letter(40, 40, QImage::Format_RGB32);
  letter.fill(Qt::white);
  {
    QPainter p(&letter);
    p.setFont(big);
    p.setPen(QColor("#0000aa"));
    p.drawText(QRect(0, 0, 40, 40), Qt::AlignLeft | Qt::AlignTop, "M");
  }
  const int letterTop = InkOf(letter, QColor("#0000aa"), letter.rect()).top();
  EXPECT_EQ(ink.top(), tab.top() + 1 + 3 + letterTop);
  EXPECT_EQ(ink.left(), tab.left() + 1 + 2 + 3 + InkOf(letter, QColor("#0000aa"), letter.rect()).left());
}
