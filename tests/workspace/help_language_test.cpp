// Help and language as a user meets them in the running program: F1 in each dialog opens that
// dialog's help page in a help window that can be used while the dialog is open and closes with
// the program; a language switch, and the first start, reach everything on the screen.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

#include "controls/themed_controls.h"
#include "core/settings/registry_center.h"
#include "platform/help/help.h"
#include "platform/lang/lang.h"
#include "services/frm_language.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/workspace/doc_support.h"
#include "tests/workspace/main_test_support.h"
#include "workspace/document/frm_doc.h"

using maintest::Corner;

namespace {

class EnglishAfterwards {
 public:
  ~EnglishAfterwards() { lang::SetCurrentLanguage(lang::kEnglish); }
};

void CloseHelpWindow() {
  help::CloseHelp();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A click as the window system delivers it: refused while a modal window blocks the window.
void ClickThroughTheWindow(QWidget* button) {
  QWindow* window = button->window()->windowHandle();
  ASSERT_NE(window, nullptr);
  QTest::mouseClick(window, Qt::LeftButton, {}, button->mapTo(button->window(), button->rect().center()));
}

struct DialogCase {
  const char* what;
  const char* command;  // the main window's command that opens the dialog
  int select;           // the object selected first: 0 none, 1 text, 2 shape, 3 picture
  const char* page;     // the help page F1 opens
};

TEST(HelpWiring, F1InEachDialogOpensItsPageInAHelpWindowUsableWhileTheDialogIsOpen) {
  const DialogCase cases[] = {
      {"new-label wizard", "ANewWizard", 0, "new-label-wizard.html"},
      {"label properties", "ALabelProperties", 0, "label-properties.html"},
      {"text editor", "AProperties", 1, "text-editor.html#text"},
      // The shape editor has no page of its own: the contents.
      {"shape editor", "AProperties", 2, "index.html"},
      {"picture properties", "AProperties", 3, "picture-properties.html"},
      {"output resolution", "AExportFront", 0, "output-resolution.html"},
      {"options", "AConfig", 0, "options.html#general"},
  };
  Corner c;
  auto w = c.Window(true);
  TfrmDoc* doc = w->GetActiveDocument();
  ASSERT_NE(doc, nullptr);
  TCDSide* side = doc->Label().CurrentSide();
  TCDObject* objects[] = {nullptr, doctest::AddText(side, {10, 10, 120, 50}),
                          doctest::AddShape(side, {10, 60, 120, 100}), doctest::AddPicture(side, {10, 110, 120, 170})};
  for (const DialogCase& k : cases) {
    SCOPED_TRACE(k.what);
    for (TCDObject* o : objects)
      if (o) o->FSelected = o == objects[k.select];
    doc->RefreshCommands();
    QString shownInDialog, shownAfterContents;
    bool helpBlocked = true;
    QAction* command = w->Action(QString::fromLatin1(k.command));
    ASSERT_NE(command, nullptr);
    {
      testsupport::ScopedModalAnswer<QDialog> answer([&](QDialog& dialog) {
        QTest::keyClick(dialog.windowHandle(), Qt::Key_F1);
        QWidget* window = help::HelpWindow();
        if (window && window->isVisible()) {
          shownInDialog = help::ShownPage();
          // The help window takes the user's clicks while the dialog is open.
          ClickThroughTheWindow(testsupport::FindByName<QToolButton>(window, QStringLiteral("btnContents")));
          shownAfterContents = help::ShownPage();
          helpBlocked = shownAfterContents != QLatin1String("index.html");
        }
        return int(QDialog::Rejected);
      }, k.what);
      command->trigger();
    }
    EXPECT_EQ(shownInDialog, QLatin1String(k.page));
    EXPECT_FALSE(helpBlocked) << "the help window did not take a click while the dialog was open";
    // The dialog closed; the help stays open on its own.
    ASSERT_NE(help::HelpWindow(), nullptr);
    EXPECT_TRUE(help::HelpWindow()->isVisible());
    EXPECT_TRUE(help::HelpWindow()->isWindow());
    CloseHelpWindow();
  }
}

TEST(HelpWiring, TheHelpWindowClosesWithTheProgram) {
  Corner c;
  auto w = c.Window(true);
  w->Action(QStringLiteral("AContents"))->trigger();
  QPointer<QWidget> window = help::HelpWindow();
  ASSERT_TRUE(window && window->isVisible());
  ASSERT_TRUE(w->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull() || !window->isVisible()) << "the help window outlived the program's window";
  CloseHelpWindow();
}

// Chooses a language in the Language command's window, as the user does: the list, then OK.
void ChooseLanguage(TfrmLanguage& form, const char* language) {
  auto* list = testsupport::FindByName<QComboBox>(form, QStringLiteral("ComboBox1"));
  ASSERT_NE(list, nullptr);
  list->setFocus();
  QTest::keyClicks(list, QString::fromLatin1(language).left(1));
  EXPECT_EQ(list->currentText(), QLatin1String(language));
  QTest::mouseClick(testsupport::FindByName<QPushButton>(form, QStringLiteral("Button3")), Qt::LeftButton);
}

TEST(LanguageWiring, ASwitchReachesTheUntitledTabsTheTitleTheToolboxAndTheStatusBar) {
  EnglishAfterwards english;
  Corner c;
  auto w = c.Window(true);
  ASSERT_EQ(w->TabBar()->tabText(0), QLatin1String("Untitled1"));
  auto* labels = testsupport::FindByName<TmbTBXExpandablePanel>(w, QStringLiteral("tboxLabels"));
  ASSERT_NE(labels, nullptr);
  ASSERT_EQ(labels->Caption(), QLatin1String("Labels"));
  {
    testsupport::ScopedModalAnswer<TfrmLanguage> answer([](TfrmLanguage& f) { ChooseLanguage(f, "Srpski"); });
    w->Action(QStringLiteral("ALanguage"))->trigger();
  }
  ASSERT_EQ(lang::CurrentLanguage(), lang::kSerbian);
  EXPECT_EQ(w->TabBar()->tabText(0), QLatin1String("Bez naslova1"));
  EXPECT_TRUE(w->windowTitle().startsWith(QLatin1String("Bez naslova1"))) << w->windowTitle().toStdString();
  EXPECT_EQ(labels->Caption(), QLatin1String("Nalepnice"));
  EXPECT_EQ(testsupport::FindByName<QLabel>(w, QStringLiteral("StatusPanel1"))->text(), QLatin1String("Spreman"));
  // A second design opened now continues the numbering in the new language.
  w->Action(QStringLiteral("ANew"))->trigger();
  EXPECT_EQ(w->TabBar()->tabText(1), QLatin1String("Bez naslova2"));
  w->SetLanguage(QStringLiteral("English"));
  EXPECT_EQ(w->TabBar()->tabText(0), QLatin1String("Untitled1"));
  EXPECT_EQ(w->TabBar()->tabText(1), QLatin1String("Untitled2"));
  EXPECT_EQ(labels->Caption(), QLatin1String("Labels"));
}

TEST(LanguageWiring, TheFirstStartAppliesTheLocalesLanguageOffersTheChoiceAndThenAsksInIt) {
  EnglishAfterwards english;
  Corner c;
  auto w = c.Window();
  ASSERT_TRUE(w->RC().Values().GetString(QStringLiteral("Language")).isEmpty());
  ASSERT_TRUE(w->RC().Values().GetFlag(QStringLiteral("FirstStart")));
  QString languageWhenOffered;
  testsupport::ScopedMessageAnswers question({dialogs::mrNo});
  {
    testsupport::ScopedModalAnswer<TfrmLanguage> answer([&](TfrmLanguage& f) {
      // The locale's language is applied already (English here) and is the one offered.
      languageWhenOffered = testsupport::FindByName<QComboBox>(f, QStringLiteral("ComboBox1"))->currentText();
      EXPECT_TRUE(question.texts.empty()) << "the first-start question came before the language";
      ChooseLanguage(f, "Srpski");
    });
    w->Timer1Timer();
  }
  EXPECT_EQ(languageWhenOffered, QLatin1String("English"));
  EXPECT_EQ(w->RC().Values().GetString(QStringLiteral("Language")), QLatin1String("Serbian"));
  ASSERT_EQ(question.texts.size(), 1u);
  // The first-start question speaks the language just chosen.
  EXPECT_TRUE(question.texts[0].startsWith(QStringLiteral("Da li"))) << question.texts[0].toStdString();
}

}  // namespace
