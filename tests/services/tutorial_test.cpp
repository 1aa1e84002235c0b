// Tutorial balloons: the sequence of tips, what closing writes, one balloon at a time, and
// controls that are hidden or gone.
#include "services/frm_tutorial_balloon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "controls/form_texts.h"
#include "controls/theme.h"
#include "core/settings/registry_center.h"
#include "platform/lang/lang.h"
#include "tests/support/find_by_name.h"

namespace {

class Tutorial : public ::testing::Test {
 protected:
  void SetUp() override {
    center = std::make_unique<TRegistryCenter>(dir.filePath("registry.json"));
    settings::SetupProgramSettings(*center);
    window.resize(800, 600);
    // Laid out so that each tip's balloon has room on the screen beside its control.
    for (int i = 0; i < 5; ++i) {
      auto* c = new QWidget(&window);
      c->setGeometry(300 + i * 60, 100 + i * 50, 80, 30);
      controls.push_back(c);
    }
    window.show();
  }
  void TearDown() override {
    CloseTutorial();
    QCoreApplication::processEvents();
  }
  TTipArr Tips() {
    return GettingStartedTips(controls[0], controls[1], controls[2], controls[3], controls[4]);
  }
  QString TipText() const {
    return testsupport::FindByName<QLabel>(TutorialBalloon(), "HTMLabel1")->text();
  }
  static QPoint Global(QWidget* w) { return w->mapToGlobal(QPoint(0, 0)); }
  void Next() { QTest::mouseClick(testsupport::FindByName<QPushButton>(TutorialBalloon(), "SpeedButton1"), Qt::LeftButton); }

  QTemporaryDir dir;
  std::unique_ptr<TRegistryCenter> center;
  QWidget window;
  std::vector<QWidget*> controls;
};

TEST_F(Tutorial, FiveTipsThenCloseAndTheSettingStays) {
  ShowTutorial(Tips(), "Getting Started", "TutStart", center->Values());
  ASSERT_NE(TutorialBalloon(), nullptr);
  // A window of its own over the window it points into, so that no window clips it.
  EXPECT_TRUE(TutorialBalloon()->isWindow());
  EXPECT_EQ(TutorialBalloon()->parentWidget(), &window);
  EXPECT_TRUE(TipText().contains("Print Layout"));
  EXPECT_FALSE(testsupport::FindByName<QCheckBox>(TutorialBalloon(), "CheckBox1")->isChecked());
  // Side 0: the balloon ends at the anchor, its tail at the top.
  EXPECT_EQ(TutorialBalloon()->geometry().right() + 1, Global(controls[0]).x());
  for (int i = 1; i < 5; ++i) Next();
  EXPECT_EQ(TutorialBalloon()->Current(), 4);
  EXPECT_EQ(testsupport::FindByName<QPushButton>(TutorialBalloon(), "SpeedButton1")->text(), "Close");
  // Side 3: below the control, at its left edge.
  EXPECT_EQ(TutorialBalloon()->pos(), Global(controls[4]) + QPoint(0, controls[4]->height()));
  Next();
  EXPECT_EQ(TutorialBalloon(), nullptr);
  EXPECT_TRUE(center->Values().GetFlag("TutStart"));
}

TEST_F(Tutorial, DontShowAgainWritesTheSettingAndAResetTurnsItOn) {
  ShowTutorial(Tips(), "Getting Started", "TutStart", center->Values());
  testsupport::FindByName<QCheckBox>(TutorialBalloon(), "CheckBox1")->setChecked(true);
  QTest::mouseClick(testsupport::FindByName<QPushButton>(TutorialBalloon(), "SpeedButton2"), Qt::LeftButton);
  EXPECT_EQ(TutorialBalloon(), nullptr);
  EXPECT_FALSE(center->Values().GetFlag("TutStart"));
  // Shown again (by the command): the box starts ticked.
  ShowTutorial(Tips(), "Getting Started", "TutStart", center->Values());
  EXPECT_TRUE(testsupport::FindByName<QCheckBox>(TutorialBalloon(), "CheckBox1")->isChecked());
  CloseTutorial();
  ResetAllTutorials(center->Values());
  EXPECT_TRUE(center->Values().GetFlag("TutStart"));
  EXPECT_TRUE(center->Values().GetFlag("TutPrint"));
}

TEST_F(Tutorial, ASecondTutorialClosesTheFirstWritingItsSetting) {
  ShowTutorial(Tips(), "Getting Started", "TutStart", center->Values());
  testsupport::FindByName<QCheckBox>(TutorialBalloon(), "CheckBox1")->setChecked(true);
  TfrmTutorialBalloon* first = TutorialBalloon();
  ShowTutorial(PrintLayoutsTips(controls[0], controls[1], controls[2], controls[3], controls[4]),
               "Print Layouts", "TutPrint", center->Values());
  EXPECT_NE(TutorialBalloon(), first);
  EXPECT_FALSE(center->Values().GetFlag("TutStart"));
  EXPECT_TRUE(TipText().contains("Try to find your brand"));
}

TEST_F(Tutorial, HiddenAndDestroyedControlsAreSkippedOrLeaveTheBalloon) {
  TTipArr tips = Tips();
  controls[0]->hide();
  delete controls[1];  // the toolbox closed: its control is gone
  controls[1] = nullptr;
  ShowTutorial(tips, "Getting Started", "TutStart", center->Values());
  ASSERT_NE(TutorialBalloon(), nullptr);
  EXPECT_EQ(TutorialBalloon()->Current(), 2);  // the first tip that can be seen
  controls[3]->hide();
  const QPoint where = TutorialBalloon()->pos();
  Next();  // a hidden control: the balloon stays where it was
  EXPECT_EQ(TutorialBalloon()->pos(), where);
  EXPECT_EQ(TutorialBalloon()->Current(), 3);
  // No tip can be shown: nothing is shown.
  CloseTutorial();
  for (QWidget* c : {controls[2], controls[4]}) c->hide();
  ShowTutorial(Tips(), "Getting Started", "TutStart", center->Values());
  EXPECT_EQ(TutorialBalloon(), nullptr);
}

TEST_F(Tutorial, TheBalloonFollowsItsControlWhenTheWindowLaysItOutAnew) {
  ShowTutorial(Tips(), "Getting Started", "TutStart", center->Values());
  ASSERT_NE(TutorialBalloon(), nullptr);
  const auto pointsAtTheControl = [this] {
    EXPECT_EQ(TutorialBalloon()->geometry().right() + 1, Global(controls[0]).x());
    EXPECT_EQ(TutorialBalloon()->y(), Global(controls[0]).y() - TfrmTutorialBalloon::kTailIndent);
  };
  controls[0]->move(controls[0]->pos() + QPoint(30, 70));
  pointsAtTheControl();
  // The window around it moves.
  window.move(window.pos() + QPoint(40, 25));
  QCoreApplication::processEvents();
  pointsAtTheControl();
}

// A control inside a panel that moves (a tool window docked, a splitter dragged): the balloon
// follows it too.
TEST_F(Tutorial, TheBalloonFollowsItsControlWhenAPanelAroundItMoves) {
  auto* panel = new QWidget(&window);
  panel->setGeometry(300, 200, 200, 200);
  controls[0]->setParent(panel);
  controls[0]->setGeometry(100, 40, 80, 30);
  controls[0]->show();
  panel->show();
  ShowTutorial(Tips(), "Getting Started", "TutStart", center->Values());
  ASSERT_NE(TutorialBalloon(), nullptr);
  panel->move(panel->pos() + QPoint(-50, 60));
  EXPECT_EQ(TutorialBalloon()->geometry().right() + 1, Global(controls[0]).x());
  EXPECT_EQ(TutorialBalloon()->y(), Global(controls[0]).y() - TfrmTutorialBalloon::kTailIndent);
}

// The balloon takes the colours of the theme now current, also after a switch while it is open.
TEST_F(Tutorial, TheBalloonFollowsTheTheme) {
  ApplyTheme("High Contrast");
  ShowTutorial(Tips(), "Getting Started", "TutStart", center->Values());
  ASSERT_NE(TutorialBalloon(), nullptr);
  ApplyTheme("Vista");
  const QPalette app = QApplication::palette();
  auto* text = testsupport::FindByName<QLabel>(TutorialBalloon(), "HTMLabel1");
  EXPECT_EQ(TutorialBalloon()->palette().color(QPalette::Window), app.color(QPalette::ToolTipBase));
  EXPECT_EQ(text->palette().color(QPalette::WindowText), app.color(QPalette::ToolTipText));
  EXPECT_NE(text->palette().color(QPalette::WindowText), TutorialBalloon()->palette().color(QPalette::Window));
}

// An open balloon speaks the language switched to: title, tip and buttons.
TEST_F(Tutorial, TheBalloonFollowsALanguageSwitch) {
  ShowTutorial(Tips(), TfrmTutorialBalloon::kGettingStartedTitle, "TutStart", center->Values());
  ASSERT_NE(TutorialBalloon(), nullptr);
  auto* title = testsupport::FindByName<QLabel>(TutorialBalloon(), "Title");
  EXPECT_EQ(title->text().trimmed(), "Getting Started");
  SwitchLanguage(lang::kSerbian);
  EXPECT_EQ(title->text().trimmed(), "Prvi koraci");
  EXPECT_TRUE(TipText().contains("raspored štampe"));
  EXPECT_EQ(testsupport::FindByName<QCheckBox>(TutorialBalloon(), "CheckBox1")->text(), "Ne prikazuj ponovo");
  for (int i = 1; i < 5; ++i) Next();
  EXPECT_EQ(testsupport::FindByName<QPushButton>(TutorialBalloon(), "SpeedButton1")->text(), "Zatvori");
  SwitchLanguage(lang::kEnglish);
  EXPECT_EQ(testsupport::FindByName<QPushButton>(TutorialBalloon(), "SpeedButton1")->text(), "Close");
  EXPECT_EQ(title->text().trimmed(), "Getting Started");
}

TEST_F(Tutorial, AnUnclickedBalloonClosesByItself) {
  ShowTutorial(Tips(), "Getting Started", "TutStart", center->Values());
  TutorialBalloon()->SetTimeout(30);
  QTRY_VERIFY_WITH_TIMEOUT(TutorialBalloon() == nullptr, 2000);
}

}  // namespace

// Every tip of both tutorials is told in the current language.
TEST(TutorialTexts, EveryTipSpeaksTheCurrentLanguage) {
  QWidget a, b, c, d, e;
  const auto tips = [&] {
    TTipArr all = GettingStartedTips(&a, &b, &c, &d, &e);
    for (TTip& t : PrintLayoutsTips(&a, &b, &c, &d, &e)) all.push_back(t);
    return all;
  };
  const TTipArr english = tips();
  lang::SetCurrentLanguage(lang::kSerbian);
  const TTipArr serbian = tips();
  lang::SetCurrentLanguage(lang::kEnglish);
  ASSERT_EQ(english.size(), 10u);
  ASSERT_EQ(serbian.size(), english.size());
  for (size_t i = 0; i < english.size(); ++i) {
    EXPECT_FALSE(serbian[i].Text.isEmpty()) << i;
    EXPECT_NE(serbian[i].Text, english[i].Text) << english[i].Text.toStdString();
    EXPECT_EQ(serbian[i].Text.count("<b>"), english[i].Text.count("<b>")) << i;
    EXPECT_EQ(serbian[i].Control, english[i].Control);
  }
}
