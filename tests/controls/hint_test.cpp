#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtMath>

#include <climits>

#include "controls/hint_window.h"
#include "controls/themed_controls.h"
#include "tests/controls/flat_theme.h"

namespace {

// A clock the test moves by hand.
struct FakeScheduler : THintScheduler {
  int now = 0;
  int due = -1;
  std::function<void()> call;
  void Arm(int ms, std::function<void()> c) override {
    due = now + ms;
    call = std::move(c);
  }
  void Disarm() override {
    due = -1;
    call = nullptr;
  }
  void Advance(int ms) {
    const int target = now + ms;
    while (due >= 0 && due <= target) {
      now = due;
      due = -1;
      auto c = std::move(call);
      call = nullptr;
      if (c) c();
    }
    now = target;
  }
};

void MoveOver(QWidget* w, QPoint local = QPoint(5, 5)) {
  QMouseEvent move(QEvent::MouseMove, local, w->mapToGlobal(QPointF(local)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(w, &move);
}

struct HintFixture : ::testing::Test {
  QWidget window;
  TmbTBXButton* first = nullptr;
  TmbTBXButton* second = nullptr;
  QWidget* plain = nullptr;
  void SetUp() override {
    flat::UseFlatTheme();
    auto* layout = new QVBoxLayout(&window);
    first = new TmbTBXButton("first");
    first->setToolTip("Opens a design");
    second = new TmbTBXButton("second");
    second->setToolTip("Saves the design");
    plain = new QWidget;
    plain->setMinimumSize(50, 20);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(plain);
    window.move(50, 50);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
};

}  // namespace

TEST_F(HintFixture, ShowsAfterThePauseAndHidesAfterFiveSeconds) {
  auto clock = std::make_unique<FakeScheduler>();
  FakeScheduler* c = clock.get();
  TmbTBXHint hint(nullptr, std::move(clock));
  hint.Window()->setAttribute(Qt::WA_DontShowOnScreen);
  MoveOver(first);
  c->Advance(499);
  EXPECT_FALSE(hint.Window()->isVisible());
  MoveOver(first, QPoint(8, 6));  // moving within the control does not restart the pause
  c->Advance(1);
  ASSERT_TRUE(hint.Window()->isVisible());
  EXPECT_EQ(hint.Window()->Text(), "Opens a design");
  c->Advance(4999);
  EXPECT_TRUE(hint.Window()->isVisible());
  c->Advance(1);
  EXPECT_FALSE(hint.Window()->isVisible());
}

TEST_F(HintFixture, TheNextControlsHintFollowsQuicklyWhileOneShows) {
  auto clock = std::make_unique<FakeScheduler>();
  FakeScheduler* c = clock.get();
  TmbTBXHint hint(nullptr, std::move(clock));
  hint.Window()->setAttribute(Qt::WA_DontShowOnScreen);
  MoveOver(first);
  c->Advance(500);
  ASSERT_TRUE(hint.Window()->isVisible());
  MoveOver(second);
  EXPECT_FALSE(hint.Window()->isVisible());
  c->Advance(25);
  ASSERT_TRUE(hint.Window()->isVisible());
  EXPECT_EQ(hint.Window()->Text(), "Saves the design");
  // A control without a hint hides it; coming back waits the whole pause again.
  MoveOver(plain);
  EXPECT_FALSE(hint.Window()->isVisible());
  MoveOver(first);
  c->Advance(25);
  EXPECT_FALSE(hint.Window()->isVisible());
  c->Advance(475);
  EXPECT_TRUE(hint.Window()->isVisible());
}

TEST_F(HintFixture, APressHidesTheHintUntilThePointerMovesOn) {
  auto clock = std::make_unique<FakeScheduler>();
  FakeScheduler* c = clock.get();
  TmbTBXHint hint(nullptr, std::move(clock));
  hint.Window()->setAttribute(Qt::WA_DontShowOnScreen);
  MoveOver(first);
  c->Advance(500);
  ASSERT_TRUE(hint.Window()->isVisible());
  QTest::mousePress(first, Qt::LeftButton);
  QTest::mouseRelease(first, Qt::LeftButton);
  EXPECT_FALSE(hint.Window()->isVisible());
  MoveOver(first);
  c->Advance(1000);
  EXPECT_FALSE(hint.Window()->isVisible());
  MoveOver(second);
  c->Advance(500);
  EXPECT_TRUE(hint.Window()->isVisible());
}

TEST_F(HintFixture, QtsOwnTooltipNeverShowsAControlsHint) {
  TmbTBXHint hint(nullptr, std::make_unique<FakeScheduler>());
  QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), first->mapToGlobal(QPoint(5, 5)));
  EXPECT_TRUE(QApplication::sendEvent(first, &help));
  EXPECT_FALSE(QToolTip::isVisible());
  // A widget without a hint of its own keeps the event (a view's hints per item).
  QHelpEvent other(QEvent::ToolTip, QPoint(5, 5), plain->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(plain, &other);
  EXPECT_FALSE(hint.Window()->isVisible());
}

TEST(HintWindow, QuadrantAndPlacement) {
  const QRect screen(0, 0, 1000, 800);
  const QSize size(100, 30);
  struct Case {
    QPoint pointer;
    int corner;
    QRect rect;
  } cases[] = {
      {{100, 100}, 1, QRect(112, 112, 100, 30)},  // top left: right of and below, 12 px away
      {{900, 100}, 0, QRect(795, 105, 100, 30)},  // top right: left and below
      {{100, 700}, 3, QRect(105, 665, 100, 30)},  // bottom left: right and above
      {{900, 700}, 2, QRect(795, 665, 100, 30)},  // bottom right: left and above
  };
  for (const Case& c : cases) {
    int corner = -1;
    EXPECT_EQ(TmbTBXHintWindow::PlaceHint(c.pointer, screen, size, &corner), c.rect) << c.corner;
    EXPECT_EQ(corner, c.corner);
  }
  // On a second screen the quadrant is that screen's.
  EXPECT_EQ(TmbTBXHintWindow::CornerFor(QPoint(1100, 100), QRect(1000, 0, 1000, 800)), 1);
}

TEST(HintWindow, SizeShadowAndArrowColour) {
  flat::UseFlatTheme();
  TmbTBXHint hint(nullptr, std::make_unique<FakeScheduler>());
  const QFontMetrics fm(hint.Font());
  const QFontMetricsF fmf(hint.Font());
  EXPECT_EQ(TmbTBXHintWindow::HintSize("Short", hint.Font(), 200),
            QSize(qCeil(fmf.horizontalAdvance("Short")) + 22, qCeil(fmf.height()) + 6));
  const QString longText = "A long hint that cannot stay on one line because it has too many words in it";
  const QSize wrapped = TmbTBXHintWindow::HintSize(longText, hint.Font(), 200);
  EXPECT_LE(wrapped.width(), 200);
  EXPECT_GT(wrapped.height(), 2 * fm.height());

  TmbTBXHintWindow* window = hint.Window();
  window->setAttribute(Qt::WA_DontShowOnScreen);
  window->ActivateHint(QPoint(10, 10), "Short");
  EXPECT_TRUE(window->HasShadow());
  EXPECT_EQ(window->Corner(), 1);
  hint.SetUseShadow(false);
  hint.SetOverrideArrowColor(Qt::red);
  window->ActivateHint(QPoint(10, 10), "Short");
  EXPECT_FALSE(window->HasShadow());
  const QImage image = window->grab().toImage();
  // The arrow starts two pixels into the strip on the left, at the top.
  EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(3, 8), QColor(Qt::red));
  window->HideHint();
}

TEST(HintWindow, DestroyingTheActiveHintLeavesNoDanglingOne) {
  EXPECT_EQ(TmbTBXHint::Active(), nullptr);
  {
    TmbTBXHint outer(nullptr, std::make_unique<FakeScheduler>());
    {
      TmbTBXHint inner(nullptr, std::make_unique<FakeScheduler>());
      EXPECT_EQ(TmbTBXHint::Active(), &inner);
    }
    EXPECT_EQ(TmbTBXHint::Active(), &outer);
  }
  EXPECT_EQ(TmbTBXHint::Active(), nullptr);
}

// Two-word hints of the tool bars stay on one fully visible line: the box is as wide as the
// text really is, in every theme, in both languages and in the main window's hint font.
TEST(HintWindow, ShortHintsFitOnOneLine) {
  const QStringList captions = {"Circled Text", "Move To Back", "Lock Object", "Zoom Selected",
                                QString::fromUtf8("Kružni tekst"), "Pomeri na dno",
                                QString::fromUtf8("Zaključaj objekat"), QString::fromUtf8("Uvećaj izabrano")};
  QFont tahoma("Tahoma");
  tahoma.setPointSize(8);
  TmbTBXHint hint(nullptr, std::make_unique<FakeScheduler>());
  hint.SetUseShadow(false);
  TmbTBXHintWindow* window = hint.Window();
  window->setAttribute(Qt::WA_DontShowOnScreen);
  for (const QString& theme : ThemeNames()) {
    ApplyTheme(theme);
    const QColor area = CurrentTheme().ViewColor(vkPopup);
    for (const QFont& font : {tahoma, QApplication::font()}) {
      hint.SetFont(font);
      const QFontMetricsF fm(font);
      for (const QString& caption : captions) {
        window->ActivateHint(QPoint(10, 10), caption);
        const QImage image = window->grab().toImage();
        // The text area: right of the arrow strip, inside the one-pixel border.
        const QRect text(16, 1, image.width() - 17, image.height() - 2);
        int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
        for (int y = 0; y < image.height(); ++y)
          for (int x = 16; x < image.width() - 1; ++x)
            if (image.pixelColor(x, y) != area && text.contains(x, y)) {
              left = std::min(left, x), right = std::max(right, x);
              top = std::min(top, y), bottom = std::max(bottom, y);
            }
        const QString what = theme + " / " + font.family() + " / " + caption;
        ASSERT_GE(right, 0) << what;
        // The whole caption on one line: its ink is about as wide as the caption's advance
        // and no higher than one line.
        EXPECT_GE(right - left + 1, fm.horizontalAdvance(caption) - 4) << what;
        EXPECT_LE(bottom - top + 1, fm.height()) << what;
        EXPECT_EQ(window->height(), qCeil(fm.height()) + 6) << what;
      }
    }
  }
  window->HideHint();
  ApplyTheme("Vista");
}
