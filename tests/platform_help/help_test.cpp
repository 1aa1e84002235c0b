// The help pages: every context number used has a page, every link between pages leads to a
// page, and the help window stays inside the help folder.
#include "platform/help/help.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>

#include "platform/shell/folders.h"

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(HelpPages, EveryContextHasAPageAndEveryLinkAPage) {
  const QString folder = help::HelpFolder();
  const QMap<int, QString> pages = help::ContextPages(folder);
  // The windows' help contexts.
  for (int context : {1034, 1240, 1260, 1530, 1540, 1550, 1560, 1570, 1580, 1620, 1630, 1640}) {
    ASSERT_TRUE(pages.contains(context)) << context;
    EXPECT_TRUE(QFileInfo::exists(folder + pages[context])) << pages[context].toStdString();
    EXPECT_EQ(help::PageForContext(context), folder + pages[context]);
  }
  const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+)\""));
  for (const QString& page : QDir(folder).entryList({"*.html"})) {
    const QString html = QString::fromUtf8(ReadAll(folder + page));
    EXPECT_TRUE(html.contains("<title>")) << page.toStdString();
    for (auto m = link.globalMatch(html); m.hasNext();) {
      const QString target = m.next().captured(1);
      EXPECT_TRUE(QFileInfo::exists(folder + target)) << page.toStdString() << " -> " << target.toStdString();
    }
  }
}

TEST(HelpPages, UnknownContextsOpenTheContents) {
  const QString index = help::HelpFolder() + "index.html";
  EXPECT_EQ(help::PageForContext(0), index);
  EXPECT_EQ(help::PageForContext(-5), index);
  EXPECT_EQ(help::PageForContext(999999), index);
}

TEST(HelpPages, AMapOnlyNamesFilesOfTheHelpFolder) {
  QTemporaryDir dir;
  QFile map(dir.filePath("contexts.txt"));
  ASSERT_TRUE(map.open(QIODevice::WriteOnly));
  map.write("# comment\n10 ok.html\n11 ../../etc/passwd\n12 /etc/passwd\n13 .hidden.html\n"
            "x y.html\n14 a.html b.html\n15 sub\\evil.html\n16 fine.html # note\n");
  map.close();
  const QMap<int, QString> pages = help::ContextPages(dir.path() + "/");
  EXPECT_EQ(pages.keys(), (QList<int>{10, 16}));
}

TEST(HelpWindow, OpensThePageOfTheContextAndStaysInItsFolder) {
  help::ShowHelp(1550);
  ASSERT_NE(help::HelpWindow(), nullptr);
  EXPECT_EQ(help::ShownPage(), "printing.html");
  auto* browser = help::HelpWindow()->findChild<QTextBrowser*>("Browser");
  ASSERT_TRUE(browser);
  EXPECT_TRUE(browser->toPlainText().contains("print layout"));
  help::ShowHelp(0);
  EXPECT_EQ(help::ShownPage(), "index.html");
  // A link out of the folder is not followed.
  emit browser->anchorClicked(QUrl("../../CMakeLists.txt"));
  EXPECT_EQ(help::ShownPage(), "index.html");
  emit browser->anchorClicked(QUrl("options.html"));
  EXPECT_EQ(help::ShownPage(), "options.html");
  help::HelpWindow()->close();
}

}  // namespace
