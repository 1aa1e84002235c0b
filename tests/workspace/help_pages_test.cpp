// The help pages describe the windows as they are: F1 on each page of a window opens a help
// page (or section) that names every control of that page, in English and in Serbian.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <functional>
#include <gtest/gtest.h>

#include "core/settings/registry_center.h"
#include "platform/help/help.h"
#include "platform/lang/lang.h"
#include "platform/shell/folders.h"
#include "services/frm_options.h"
#include "tests/workspace/main_test_support.h"
#include "workspace/dialogs/frm_new_wizard.h"
#include "workspace/dialogs/new_wizard_data.h"
#include "tests/support/find_by_name.h"

namespace {

// The number F1 asked help for, as the hook set in SetUp last received it. The test puts it back
// to -1 before each key press, so that -1 afterwards means no request came.
int gAsked = -1;

// The words of a help page, or of the section "#name" runs to the next heading.
QString HelpText(const QString& pageAndSection) {
  // Splits at the first #: options.html#general gives the page options.html and the section
  // general. Without a # the section is empty and the whole page is taken.
  const QString page = pageAndSection.section(u'#', 0, 0), section = pageAndSection.section(u'#', 1);
  QFile file(QFileInfo(page).isAbsolute() ? page : help::HelpFolder() + page);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QString html = QString::fromUtf8(file.readAll());
  if (!section.isEmpty()) {
    const qsizetype from = html.indexOf(QStringLiteral("<a name=\"%1\">").arg(section));
    // An anchor that is not in the page gives empty text, which the caller reports as a failure,
    // instead of quietly searching the whole page.
    if (from < 0) return {};
    const qsizetype to = html.indexOf(QStringLiteral("<h2"), from);
    // Without a later heading the section is the page's last one, and a length of -1 takes
    // everything to the end.
    html = html.mid(from, to < 0 ? -1 : to - from);
  }
  // Conversion to plain text removes tags and entities; simplified() turns line breaks in the
  // source into single spaces. A name that is wrapped in the HTML then still matches the one from
  // ControlNames.
  return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}

// The names a page of a window shows: its buttons, check boxes, group boxes and labels (not a
// wrapped note), as the help would quote them.
QStringList ControlNames(QWidget* page) {
  QStringList names;
  const auto add = [&names](QString text) {
    // The same clean-up as the help text gets, without the shortcut mark: a label "&Name:" is
    // looked for as "Name".
    text = text.remove(u'&').simplified();
    while (text.endsWith(u':') || text.endsWith(u'.')) text.chop(1);
    // Texts without a letter, such as a spin button's sign, are no names. \p{L} takes letters of
    // every script, so the Serbian names count as well.
    if (!text.isEmpty() && text.contains(QRegularExpression(QStringLiteral("\\p{L}"))) && !names.contains(text))
      names << text;
  };
  for (QWidget* w : page->findChildren<QWidget*>()) {
    // Asks whether the control would show if the page did, so controls the window has hidden are
    // not demanded of the help.
    if (!w->isVisibleTo(page)) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) add(b->text());
    else if (auto* g = qobject_cast<QGroupBox*>(w)) add(g->title());
    else if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap()) add(l->text());
  }
  return names;
}

// One window under test. open runs once per language, after the switch, so the window is built in
// that language; showPage is then called for 0 up to pages - 1 in that order.
struct HelpRow {
  const char* window;
  std::function<std::unique_ptr<QWidget>()> open;
  int pages;
  std::function<void(QWidget&, int page)> showPage;  // as the user goes there
};

class HelpPages : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's main window: its key preview answers F1 in every window.
    program = corner.Window();
    shell::SetProgramFolderForTesting(QStringLiteral(QUILLORA_SOURCE_DIR "/resources"));
    shell::SetUserDataFolderForTesting(dir.filePath(QStringLiteral("user")));
    settings::SetupProgramSettings(center);
    help::SetHelpHook([](int context) { gAsked = context; });
  }
  // The hook, the language and both folders hold for the whole process, so they are put back here
  // for the tests that follow.
  void TearDown() override {
    help::SetHelpHook(nullptr);
    lang::SetCurrentLanguage(lang::kEnglish);
    program.reset();
    shell::SetProgramFolderForTesting(QString());
    shell::SetUserDataFolderForTesting(QString());
  }
  maintest::Corner corner;
  std::unique_ptr<TfrmVeltraneMain> program;
  QTemporaryDir dir;
  // Takes its file's path from dir, so it has to stay declared after dir.
  TRegistryCenter center{dir.filePath(QStringLiteral("settings.dat"))};
};

QWidget* CurrentPage(QWidget& window) {
  auto* pages = testsupport::FindByName<QStackedWidget>(window, QStringLiteral("PageControl1"));
  return pages ? pages->currentWidget() : nullptr;
}

TEST_F(HelpPages, EachPageOfAWindowIsDescribedWithTheNamesOfItsControlsInBothLanguages) {
  const HelpRow rows[] = {
      {"Options", [&] { return std::unique_ptr<QWidget>(new TfrmOptions(center)); }, 5,
       [](QWidget& w, int page) {
         auto* list = testsupport::FindByName<QListWidget>(w, QStringLiteral("ListView1"));
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(page)).center());
       }},
      {"New label wizard",
       [] {
         TNewWizardData data;
         DefaultNewWizardData(data);
         data.Template = QStringLiteral(QUILLORA_SOURCE_DIR "/resources/Templates/Default.vpz");
         return std::unique_ptr<QWidget>(new TfrmNewWizard(data));
       },
       TfrmNewWizard::kPageCount,
       [](QWidget& w, int page) {
         // The wizard opens on page 0, and each later call presses Next just once. It therefore
         // reaches the right page only if the pages are visited in ascending order.
         if (page > 0) QTest::mouseClick(testsupport::FindByName<QPushButton>(w, QStringLiteral("NextBtn")), Qt::LeftButton);
       }},
  };
  for (const HelpRow& row : rows) {
    // The names of both languages, page by page.
    std::vector<QStringList> names(size_t(row.pages));
    std::vector<QString> topics(size_t(row.pages));
    for (int language : {lang::kEnglish, lang::kSerbian}) {
      lang::SetCurrentLanguage(language);
      std::unique_ptr<QWidget> w = row.open();
      w->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
      for (int page = 0; page < row.pages; ++page) {
        row.showPage(*w, page);
        QWidget* shown = CurrentPage(*w);
        ASSERT_NE(shown, nullptr) << row.window;
        // Makes sure showPage arrived, so that names are not gathered from the wrong page.
        ASSERT_EQ(qobject_cast<QStackedWidget*>(shown->parentWidget())->currentIndex(), page) << row.window;
        gAsked = -1;
        QTest::keyClick(shown, Qt::Key_F1);
        ASSERT_NE(gAsked, -1) << row.window << ": F1 asked for no help";
        // The second language overwrites the first one's topic while the names add up. One help
        // text must therefore hold the names of both languages.
        topics[size_t(page)] = help::PageForContext(gAsked);
        names[size_t(page)] << ControlNames(shown);
      }
    }
    for (int page = 0; page < row.pages; ++page) {
      const QString text = HelpText(topics[size_t(page)]);
      ASSERT_FALSE(text.isEmpty()) << row.window << ": " << topics[size_t(page)].toStdString();
      for (const QString& name : names[size_t(page)])
        EXPECT_TRUE(text.contains(name)) << row.window << ", page " << page + 1 << " ("
                                         << topics[size_t(page)].toStdString() << ") does not name \""
                                         << name.toStdString() << "\"";
    }
  }
}

}  // namespace
