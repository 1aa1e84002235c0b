// The main window's commands that open the program's dialogs: each is enabled and opens its
// window on the active design; the web links and help reach the desktop and the help window.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <gtest/gtest.h>

#include "platform/dialogs/message_dlg.h"
#include "platform/help/help.h"
#include "platform/lang/lang.h"
#include "platform/shell/folders.h"
#include "controls/rulers.h"
#include "controls/themed_controls.h"
#include "services/frm_options.h"
#include "services/frm_tutorial_balloon.h"
#include "tests/support/find_by_name.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/workspace/main_test_support.h"
#include "workspace/pictures/frm_get_resolution.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <tuple>
#include <QImageReader>
#include <cmath>

using maintest::Corner;
using testsupport::FindByName;

namespace {

// Runs the command and answers the modal window it opens with Cancel; the window's object name.
QString WindowOf(TfrmVeltraneMain& w, const char* command) {
  QString seen;
  testsupport::ScopedModalAnswer<QDialog> answer(
      [&](QDialog& dialog) {
        seen = dialog.objectName();
        return int(QDialog::Rejected);
      },
      command);
  QAction* a = w.Action(QString::fromLatin1(command));
  EXPECT_NE(a, nullptr) << command;
  if (!a) return {};
  EXPECT_TRUE(a->isEnabled()) << command;
  a->trigger();
  return seen;
}

TEST(MainDialogsWiring, EachCommandOpensItsWindow) {
  Corner c;
  auto w = c.Window();
  const struct {
    const char* command;
    const char* window;
  } cases[] = {
      {"APrintSetup", "PSD"},
      {"AConfig", "frmOptions"},
      {"ALanguage", "frmLanguage"},
      {"AAbout", "frmAbout"},
      {"ACheckForUpdates", "frmCheckUpdates"},
      {"ALabelProperties", "frmLabelProperties"},
      {"ACustomFields", "frmFieldsEditor"},
      {"AConfigWizard", "frmConfigWizard"},
      {"ANewWizard", "frmNewWizard"},
      {"AFileList", "frmFileList"},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowOf(*w, c.command), c.window) << c.command;
}

// A part switched off in Label Properties leaves the View menu, the export commands and the
// toolbox's list of parts; Undo brings it back to all three, and Redo takes it away again.
TEST(MainDialogsWiring, UndoOfLabelPropertiesBringsTheHiddenPartBack) {
  Corner c;
  auto w = c.Window(true);
  TfrmDoc* doc = w->GetActiveDocument();
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->Label().GetSide(siBack)->FVisible);
  auto* toolboxBack = testsupport::FindByName<QPushButton>(w, QStringLiteral("tboxLabelsBack"));
  ASSERT_NE(toolboxBack, nullptr);
  const auto shown = [&] {
    return std::tuple{w->Action("AViewBack")->isVisible(), w->Action("AExportBack")->isVisible(),
                      !toolboxBack->isHidden()};
  };
  ASSERT_EQ(shown(), std::tuple(true, true, true));

  bool seen = false;
  testsupport::ScopedModalAnswer<QDialog> properties([&](QDialog& window) {
    QDialog* dialog = &window;
    seen = true;
    auto* tabs = testsupport::FindByName<QTabBar>(dialog, QStringLiteral("TabControl1"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());  // Back
    auto* visible = testsupport::FindByName<QCheckBox>(dialog, QStringLiteral("CheckBox1"));
    ASSERT_TRUE(visible->isChecked());
    QTest::mouseClick(visible, Qt::LeftButton, {}, QPoint(8, visible->height() / 2));
    QTest::mouseClick(testsupport::FindByName<QPushButton>(dialog, QStringLiteral("Button1")), Qt::LeftButton);
  });
  w->Action("ALabelProperties")->trigger();
  ASSERT_TRUE(seen);
  ASSERT_FALSE(doc->Label().GetSide(siBack)->FVisible);
  EXPECT_EQ(shown(), std::tuple(false, false, false));

  w->Action("EditUndo1")->trigger();
  ASSERT_TRUE(doc->Label().GetSide(siBack)->FVisible);
  EXPECT_EQ(shown(), std::tuple(true, true, true));
  w->Action("EditRedo1")->trigger();
  EXPECT_EQ(shown(), std::tuple(false, false, false));
}

// Options > OK takes effect at once: in the main window (the size toolbar steps in the new
// unit) and in every open design (its rulers' unit, whether its disc label prints over the edge).
TEST(MainDialogsWiring, OptionsTakeEffectInTheMainWindowAndInEveryOpenDesign) {
  Corner c;
  auto w = c.Window(true);
  w->Action("ANew")->trigger();
  const QList<TfrmDoc*> docs = w->Documents();
  ASSERT_EQ(docs.size(), 2);
  for (TfrmDoc* doc : docs) ASSERT_TRUE(doc->Label().FPrintOverEdge);
  auto* step = FindByName<QDoubleSpinBox>(*w, "ObjX");
  const double inchStep = step->singleStep();

  testsupport::ScopedModalAnswer<TfrmOptions> options([](TfrmOptions& dialog) {
    auto* pages = FindByName<QListWidget>(dialog, "ListView1");
    const auto showPage = [pages](int row) {
      QTest::mouseClick(pages->viewport(), Qt::LeftButton, {},
                        pages->visualItemRect(pages->item(row)).center());
    };
    showPage(0);  // General: the last unit, millimetres
    auto* unit = FindByName<QComboBox>(dialog, "cbMeasUnit");
    unit->setFocus();
    QTest::keyClick(unit, Qt::Key_End);
    showPage(3);  // Print: exactly to the edge
    QWidget* toEdge = FindByName<TmbTBXRadioGroup>(dialog, "rgPrintDiskLabel")->Button(1);
    QTest::mouseClick(toEdge, Qt::LeftButton, {}, QPoint(8, toEdge->height() / 2));
    QTest::mouseClick(FindByName<QPushButton>(dialog, "Button1"), Qt::LeftButton);
  }, "Options");
  w->Action("AConfig")->trigger();

  EXPECT_NEAR(step->singleStep(), inchStep * 25.4, 1e-9);
  for (TfrmDoc* doc : docs) {
    EXPECT_FALSE(doc->Label().FPrintOverEdge);
    for (const char* name : {"RulerTop", "RulerLeft"}) {
      auto* ruler = FindByName<TmbTBXRuler>(*doc, name);
      EXPECT_EQ(ruler->Units(), TCSSMeasureUnit::muMilimeters) << name;
      EXPECT_EQ(ruler->SkipUnits(), 10) << name;
    }
  }
}

TEST(MainDialogsWiring, WebLinksOpenTheMakersPagesAndF1TheHelp) {
  Corner c;
  auto w = c.Window();
  QStringList opened;
  auto previous = shell::SetOpenUrlHook([&](const QString& url) {
    opened << url;
    return true;
  });
  for (const char* name : {"AProductWebPage", "AOnlineSupport", "ASendMail"}) w->Action(name)->trigger();
  shell::SetOpenUrlHook(previous);
  ASSERT_EQ(opened.size(), 3);
  EXPECT_TRUE(opened[0].contains("s=menu"));
  EXPECT_TRUE(opened[1].contains("support"));
  EXPECT_TRUE(opened[2].startsWith("mailto:"));

  static int context = -1;
  help::SetHelpHook([](int c) { context = c; });
  w->Action("AContents")->trigger();
  help::SetHelpHook(nullptr);
  EXPECT_GE(context, 0);
}

TEST(MainDialogsWiring, TheTutorialPointsAtTheMainWindowsControls) {
  Corner c;
  auto w = c.Window();
  w->show();
  w->Action("ATutorial")->trigger();
  ASSERT_NE(TutorialBalloon(), nullptr);
  // A window of its own, going with the main window.
  EXPECT_TRUE(TutorialBalloon()->isWindow());
  EXPECT_EQ(TutorialBalloon()->parentWidget(), w.get());
  // The last tip ("Print ... Export") points at the Print command's own button.
  while (TutorialBalloon() && TutorialBalloon()->Current() < 4)
    QTest::mouseClick(testsupport::FindByName<QPushButton>(TutorialBalloon(), "SpeedButton1"), Qt::LeftButton);
  ASSERT_NE(TutorialBalloon(), nullptr);
  QWidget* print = testsupport::FindByName<QToolBar>(w, "TBMainToolbar")->widgetForAction(w->Action("APrint"));
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(TutorialBalloon()->pos(), print->mapToGlobal(QPoint(0, print->height())));
  CloseTutorial();
}

// The balloon belongs to its window: a tool window of it (kept above that window, not above
// every program), out of the way while a modal window is open over it, whose buttons it would
// cover and whose input keeps its own buttons from working, and back once that window closed.
TEST(MainDialogsWiring, TheTutorialBalloonStepsAsideWhileAModalWindowIsOpen) {
  Corner c;
  auto w = c.Window(true);
  w->Action("ATutorial")->trigger();
  TfrmTutorialBalloon* balloon = TutorialBalloon();
  ASSERT_NE(balloon, nullptr);
  ASSERT_TRUE(balloon->isVisible());
  EXPECT_FALSE(balloon->windowFlags() & Qt::WindowStaysOnTopHint);
  ASSERT_NE(balloon->windowHandle(), nullptr);
  EXPECT_EQ(balloon->windowHandle()->transientParent(), w->windowHandle());
  bool shownOverTheDialog = true;
  {
    testsupport::ScopedModalAnswer<QDialog> language([&](QDialog&) {
      shownOverTheDialog = TutorialBalloon() && TutorialBalloon()->isVisible();
      return int(QDialog::Rejected);
    }, "Language");
    w->Action("ALanguage")->trigger();
  }
  EXPECT_FALSE(shownOverTheDialog);
  ASSERT_EQ(TutorialBalloon(), balloon);
  ASSERT_TRUE(balloon->isVisible());
  // Next, clicked through the window system, shows the next tip.
  const int current = balloon->Current();
  QWidget* next = testsupport::FindByName<QPushButton>(balloon, "SpeedButton1");
  QTest::mouseClick(balloon->windowHandle(), Qt::LeftButton, {}, next->mapTo(balloon, next->rect().center()));
  EXPECT_EQ(balloon->Current(), current + 1);
  CloseTutorial();
}

TEST(MainDialogsWiring, ALanguageSwitchRetranslatesTheMenus) {
  Corner c;
  auto w = c.Window();
  QAction* about = w->Action("AAbout");
  const QString english = about->text();
  QMenu* help = testsupport::FindByName<QMenu>(w, "Help1");
  ASSERT_NE(help, nullptr);
  const QString helpTitle = help->title();
  w->SetLanguage("Serbian");
  EXPECT_NE(about->text(), english);
  EXPECT_NE(help->title(), helpTitle);
  EXPECT_EQ(lang::CurrentLanguage(), lang::kSerbian);
  w->SetLanguage("English");
  EXPECT_EQ(about->text(), english);
}

TEST(MainDialogsWiring, ExportWritesThePartAtTheChosenResolution) {
  Corner c;
  auto w = c.Window();
  const QString file = c.Path("front.png");
  {
    testsupport::ScopedFileAnswers saver({file});
    testsupport::ScopedModalAnswer<TfrmGetResolution> resolution([](TfrmGetResolution& form) {
      testsupport::FindByName<QComboBox>(form, "mbTBXComboBox1")->setCurrentIndex(3);  // 300 dpi
      testsupport::FindByName<QCheckBox>(form, "CheckBox1")->setChecked(false);        // no bleed
      return int(QDialog::Accepted);
    });
    w->Action("AExportFront")->trigger();
  }
  QImageReader reader(file);
  ASSERT_TRUE(reader.canRead()) << file.toStdString();
  const TCDLabel& label = w->GetActiveDocument()->Label();
  EXPECT_NEAR(reader.size().width(), label.FFrontWidth * 300, 8);
  EXPECT_NEAR(reader.size().height(), label.FFrontHeight * 300, 8);
}

}  // namespace
