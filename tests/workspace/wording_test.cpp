// The program's words as a user meets them in both languages: every top-level menu has a key
// of its own, a thing has one name wherever it is named, the theme names and the wizard's
// default title follow the language.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include "controls/theme.h"
#include "controls/themed_controls.h"
#include "core/settings/registry_center.h"
#include "disc/ui/frm_file_list.h"
#include "platform/lang/lang.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/workspace/main_test_support.h"
#include "workspace/dialogs/frm_label_properties.h"
#include "workspace/dialogs/frm_new_wizard.h"
#include "workspace/editors/frm_toolbox.h"

using maintest::Corner;

namespace {

class EnglishAfterwards {
 public:
  ~EnglishAfterwards() { lang::SetCurrentLanguage(lang::kEnglish); }
};

// The letter a caption's '&' marks, in lower case; none for a caption without one.
QChar Accelerator(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] == u'&') {
      ++i;
      continue;
    }
    return caption[i + 1].toLower();
  }
  return {};
}

QString Plain(QString caption) { return caption.remove(u'&'); }

// Alt and a top-level menu's letter open that menu, in both languages: no two of them share
// the letter.
TEST(Wording, EveryTopLevelMenuHasAKeyOfItsOwn) {
  EnglishAfterwards restore;
  Corner c;
  auto w = c.Window(true);
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  for (const char* language : {"English", "Serbian"}) {
    SCOPED_TRACE(language);
    w->SetLanguage(QString::fromLatin1(language));
    QHash<QChar, QString> taken;
    for (QAction* top : w->menuBar()->actions()) {
      if (!top->menu() || !top->isVisible()) continue;
      const QChar key = Accelerator(top->text());
      ASSERT_FALSE(key.isNull()) << top->text().toStdString();
      EXPECT_FALSE(taken.contains(key)) << top->text().toStdString() << " and "
                                        << taken.value(key).toStdString() << " share Alt+"
                                        << QString(key).toStdString();
      taken.insert(key, top->text());
    }
    for (QAction* top : w->menuBar()->actions()) {
      if (!top->menu() || !top->isVisible()) continue;
      const QChar key = Accelerator(top->text());
      QTest::keyClick(w.get(), QKeySequence::fromString(QString(key).toUpper())[0].key(), Qt::AltModifier);
      EXPECT_TRUE(QTest::qWaitFor([&] { return top->menu()->isVisible(); }, 2000))
          << "Alt+" << QString(key).toStdString() << " did not open " << top->text().toStdString();
      top->menu()->close();
      (void)QTest::qWaitFor([&] { return !top->menu()->isVisible(); }, 1000);
    }
  }
}

// In Serbian a thing is named alike wherever the program names it: the label's properties,
// the business card, the file/song list, the toolbox (not the Tools menu) and its Labels panel,
// which a tip of the day names.
TEST(Wording, SerbianNamesEachThingAlike) {
  EnglishAfterwards restore;
  Corner c;
  auto w = c.Window(true);
  w->SetLanguage(QStringLiteral("Serbian"));

  auto* toolbox = testsupport::FindByClass<TfrmToolbox>(w);
  ASSERT_NE(toolbox, nullptr);
  const auto item = [&](const char* name) { return testsupport::FindByName<QAbstractButton>(toolbox, name)->text(); };

  // Label properties: the Label menu's command, the toolbox's link and the window's title.
  QString propertiesTitle, businessTab;
  {
    testsupport::ScopedModalAnswer<TfrmLabelProperties> answer([&](TfrmLabelProperties& dlg) {
      propertiesTitle = dlg.windowTitle();
      auto* tabs = testsupport::FindByName<QTabBar>(dlg, QStringLiteral("TabControl1"));
      ASSERT_NE(tabs, nullptr);
      businessTab = tabs->tabText(tabs->count() - 1);
      dlg.reject();
    }, "label properties");
    w->Action(QStringLiteral("ALabelProperties"))->trigger();
  }
  const QString propertiesCommand = Plain(w->Action(QStringLiteral("ALabelProperties"))->text());
  EXPECT_EQ(item("tboxLabelsProperties"), propertiesCommand);
  EXPECT_EQ(propertiesTitle, propertiesCommand);

  // The business card: the toolbox, the label properties' tab and the new-label wizard.
  QString wizardCard;
  {
    testsupport::ScopedModalAnswer<TfrmNewWizard> answer([&](TfrmNewWizard& wizard) {
      wizardCard = Plain(testsupport::FindByName<QAbstractButton>(wizard, QStringLiteral("mbTBXCheckBox10"))->text());
      wizard.reject();
    }, "new-label wizard");
    w->Action(QStringLiteral("ANewWizard"))->trigger();
  }
  EXPECT_EQ(businessTab, item("tboxLabelsBusiness"));
  EXPECT_EQ(wizardCard, item("tboxLabelsBusiness"));

  // The file/song list: the Label menu's command and the window it opens.
  QString listTitle;
  {
    testsupport::ScopedModalAnswer<TfrmFileList> answer([&](TfrmFileList& list) {
      listTitle = list.windowTitle();
      list.reject();
    }, "file list");
    w->Action(QStringLiteral("AFileList"))->trigger();
  }
  EXPECT_EQ(listTitle, Plain(w->Action(QStringLiteral("AFileList"))->text()));

  // The toolbox is not the Tools menu.
  auto* dock = qobject_cast<QDockWidget*>(toolbox->parentWidget());
  ASSERT_NE(dock, nullptr);
  EXPECT_NE(dock->windowTitle(), Plain(testsupport::FindByName<QMenu>(w, QStringLiteral("Tools1"))->title()));

  // The tip that sends the user to the toolbox's Labels panel calls it by its caption.
  auto* labels = testsupport::FindByName<TmbTBXExpandablePanel>(toolbox, QStringLiteral("tboxLabels"));
  ASSERT_NE(labels, nullptr);
  QFile tips(QStringLiteral(QUILLORA_SOURCE_DIR "/resources/tips_rs.txt"));
  ASSERT_TRUE(tips.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(tips.readAll());
  ASSERT_TRUE(text.contains(QStringLiteral("panelom "))) << "no tip names the toolbox's panel";
  EXPECT_TRUE(text.contains(QStringLiteral("panelom ") + labels->Caption())) << labels->Caption().toStdString();
}

// Every menu of the window (the menu bar's, the design's context menu, the toolbox's colour
// menus), one line each: where it sits and what it offers.
QStringList MenuWords(QWidget& window) {
  QStringList lines;
  for (QMenu* m : window.findChildren<QMenu*>()) {
    // Qt's own overflow menus (of a menu bar or toolbar, unnamed like their buttons) hold what
    // the window's width leaves over.
    if (m->objectName().isEmpty() &&
        (qobject_cast<QMenuBar*>(m->parent()) || qobject_cast<QToolBar*>(m->parent()) ||
         (m->parent() && m->parent()->objectName().isEmpty())))
      continue;
    QString line;
    for (QObject* o = m; o && o != &window; o = o->parent()) line.prepend(o->objectName() + u'/');
    line += QStringLiteral(": ") + m->title();
    for (QAction* a : m->actions())
      if (!a->isSeparator()) line += QStringLiteral(" | ") + a->text();
    lines << line;
  }
  lines.sort();
  return lines;
}

// A switch to Serbian leaves every menu as a start in Serbian shows it: no English left.
TEST(Wording, AfterASwitchToSerbianTheMenusReadAsAfterAStartInSerbian) {
  EnglishAfterwards restore;
  QStringList switched, started;
  {
    Corner c;
    auto w = c.Window(true);
    w->SetLanguage(QStringLiteral("Serbian"));
    switched = MenuWords(*w);
  }
  {
    Corner c;
    {
      TRegistryCenter store(c.StoreFile());
      settings::SetupProgramSettings(store);
      store.Values().SetValue(QStringLiteral("Language"), QStringLiteral("Serbian"));
      store.SaveValues();
    }
    auto w = c.Window(true);
    ASSERT_EQ(lang::CurrentLanguage(), lang::kSerbian);
    started = MenuWords(*w);
  }
  ASSERT_FALSE(started.isEmpty());
  for (const QString& line : switched)
    EXPECT_TRUE(started.contains(line)) << "after the switch: " << line.toStdString();
  for (const QString& line : started)
    EXPECT_TRUE(switched.contains(line)) << "after a start: " << line.toStdString();
}

// The toolbox's two command links read the same after a normal start as after a switch of
// the language and back.
TEST(Wording, TheToolboxLinksReadTheSameAfterALanguageSwitch) {
  EnglishAfterwards restore;
  Corner c;
  auto w = c.Window(true);
  auto* toolbox = testsupport::FindByClass<TfrmToolbox>(w);
  ASSERT_NE(toolbox, nullptr);
  QStringList atStart;
  for (const char* name : {"tboxLabelsProperties", "tboxLabelsGetFromLayout"})
    atStart << testsupport::FindByName<QAbstractButton>(toolbox, name)->text();
  w->SetLanguage(QStringLiteral("Serbian"));
  w->SetLanguage(QStringLiteral("English"));
  QStringList afterSwitch;
  for (const char* name : {"tboxLabelsProperties", "tboxLabelsGetFromLayout"})
    afterSwitch << testsupport::FindByName<QAbstractButton>(toolbox, name)->text();
  EXPECT_EQ(afterSwitch, atStart);
}

// View > Style names the themes in the program's language; choosing one by its name applies it.
TEST(Wording, TheThemesAreNamedInTheProgramsLanguage) {
  EnglishAfterwards restore;
  Corner c;
  auto w = c.Window(true);
  auto* style = testsupport::FindByName<QMenu>(w, QStringLiteral("Style1"));
  ASSERT_NE(style, nullptr);
  const auto names = [&] {
    QStringList n;
    for (QAction* a : style->actions()) n << a->text();
    return n;
  };
  const QStringList english = names();
  EXPECT_TRUE(english.contains(QStringLiteral("Dark")));
  w->SetLanguage(QStringLiteral("Serbian"));
  const QStringList serbian = names();
  EXPECT_EQ(serbian.size(), english.size());
  EXPECT_TRUE(serbian.contains(QStringLiteral("Tamni")));
  EXPECT_TRUE(serbian.contains(QStringLiteral("Visoki kontrast")));
  EXPECT_FALSE(serbian.contains(QStringLiteral("Dark")));
  // Chosen from the menu by its Serbian name.
  const auto choose = [&](const QString& caption) {
    style->popup(w->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(style));
    QAction* a = nullptr;
    for (QAction* each : style->actions())
      if (each->text() == caption) a = each;
    ASSERT_NE(a, nullptr) << caption.toStdString();
    QTest::mouseClick(style, Qt::LeftButton, {}, style->actionGeometry(a).center());
    EXPECT_TRUE(a->isChecked()) << caption.toStdString();
  };
  choose(QStringLiteral("Tamni"));
  EXPECT_EQ(CurrentTheme().Name(), QStringLiteral("Dark"));
  w->SetLanguage(QStringLiteral("English"));
  EXPECT_EQ(names(), english);
  choose(QStringLiteral("Vista"));
  EXPECT_EQ(CurrentTheme().Name(), QStringLiteral("Vista"));
}

// A first start in English leaves the wizard's default title in the settings; once Serbian is
// chosen the wizard offers the Serbian one.
TEST(Wording, TheWizardsDefaultTitleFollowsTheLanguage) {
  EnglishAfterwards restore;
  Corner c;
  auto w = c.Window(true);
  const struct {
    const char* language;
    const char* title;
  } cases[] = {{"English", "Title"}, {"Serbian", "Naslov"}, {"English", "Title"}};
  for (const auto& k : cases) {
    w->SetLanguage(QString::fromLatin1(k.language));
    QString offered;
    {
      testsupport::ScopedModalAnswer<TfrmNewWizard> answer([&](TfrmNewWizard& wizard) {
        // The title page is the second.
        QTest::mouseClick(testsupport::FindByName<QPushButton>(wizard, QStringLiteral("NextBtn")), Qt::LeftButton);
        offered = testsupport::FindByName<QLineEdit>(wizard, QStringLiteral("Edit1"))->text();
        wizard.reject();
      }, "new-label wizard");
      w->Action(QStringLiteral("ANewWizard"))->trigger();
    }
    EXPECT_EQ(offered, QString::fromLatin1(k.title)) << k.language;
  }
}

}  // namespace
