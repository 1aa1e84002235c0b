// The help pages: every context number used has a page, every link between pages leads to a
// page, and the help window stays inside the help folder.
#include "platform/help/help.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTextBrowser>
#include <QTextDocument>
#include <sys/stat.h>

#include "platform/base/html_limits.h"
#include "platform/shell/folders.h"
#include "tests/support/find_by_name.h"

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(HelpPages, EveryContextHasAPageAndEveryLinkAPage) {
  const QString folder = help::HelpFolder();
  const QMap<int, QString> pages = help::ContextPages(folder);
  // Every mapped page exists (the forms' contexts are checked against the map with the forms).
  for (auto it = pages.begin(); it != pages.end(); ++it) {
    EXPECT_TRUE(QFileInfo::exists(folder + it.value().section('#', 0, 0))) << it.value().toStdString();
    EXPECT_EQ(help::PageForContext(it.key()), folder + it.value());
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
            "x y.html\n14 a.html b.html\n15 sub\\evil.html\n16 fine.html # note\n17 part.html#section\n"
            "18 ../up.html#x\n");
  map.close();
  const QMap<int, QString> pages = help::ContextPages(dir.path() + "/");
  EXPECT_EQ(pages.keys(), (QList<int>{10, 16, 17}));
  EXPECT_EQ(pages.value(17), QLatin1String("part.html#section"));
}

TEST(HelpWindow, OpensThePageOfTheContextAndStaysInItsFolder) {
  help::ShowHelp(1550);
  ASSERT_NE(help::HelpWindow(), nullptr);
  EXPECT_EQ(help::ShownPage(), "printing.html");
  auto* browser = testsupport::FindByName<QTextBrowser>(help::HelpWindow(), "Browser");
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

TEST(HelpWindow, APageSectionOpensAtItsSection) {
  EXPECT_EQ(help::PageForContext(1660), help::HelpFolder() + "options.html#editing");
  help::ShowHelp(1660);
  EXPECT_EQ(help::ShownPage(), "options.html#editing");
  help::CloseHelp();
}

// Help asked for again right after its window was closed (before the closed window is deleted)
// comes up and stays.
TEST(HelpWindow, OpensAgainRightAfterItWasClosed) {
  help::ShowHelp(0);
  help::CloseHelp();
  help::ShowHelp(1550);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_NE(help::HelpWindow(), nullptr);
  EXPECT_TRUE(help::HelpWindow()->isVisible());
  EXPECT_EQ(help::ShownPage(), "printing.html");
  help::CloseHelp();
}

// A copy of the hostile help folder (tests/fixtures/hostile-help) as the program folder, with a
// FIFO inside the help folder and a page over the size limit.
class HostileHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString from = QStringLiteral(QUILLORA_SOURCE_DIR "/tests/fixtures/hostile-help");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("help")));
    for (const QString& name : QDir(from).entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(from + "/" + name, dir.filePath(name)));
    for (const QString& name : QDir(from + "/help").entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(from + "/help/" + name, dir.filePath("help/" + name)));
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("help/fifo.png")).constData(), 0600), 0);
    QFile large(dir.filePath("help/large.html"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    large.write("<html><body><p>");
    large.write(QByteArray(help::kMaxHelpPageBytes, 'x'));
    large.write("</p></body></html>");
    large.close();
    shell::SetProgramFolderForTesting(dir.path());
  }
  void TearDown() override {
    help::CloseHelp();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell::SetProgramFolderForTesting(QString());
  }
  QTextBrowser* Browser() const {
    return testsupport::TryFindByName<QTextBrowser>(help::HelpWindow(), QStringLiteral("Browser"));
  }
  // Shows a page as the user sees it: the window up and its page laid out.
  void Show(int context) {
    help::ShowHelp(context);
    ASSERT_NE(Browser(), nullptr);
    QApplication::processEvents();
    Browser()->document()->documentLayout()->documentSize();
  }
  QTemporaryDir dir;
};

TEST_F(HostileHelp, PicturesComeOnlyFromRegularFilesOfTheHelpFolder) {
  Show(10);
  ASSERT_EQ(help::ShownPage(), "pictures.html");
  QTextDocument* document = Browser()->document();
  // What the layout asks for, name by name, as the page names them.
  // The layout keeps a picture as it was read or, once drawn, as an image or a pixmap.
  const auto picture = [document](const char* name) {
    const QVariant r = document->resource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(name)));
    if (r.typeId() == QMetaType::QImage) return qvariant_cast<QImage>(r);
    if (r.typeId() == QMetaType::QPixmap) return qvariant_cast<QPixmap>(r).toImage();
    return QImage::fromData(r.toByteArray());
  };
  EXPECT_EQ(picture("inside.png").size(), QSize(7, 5));
  for (const char* name : {"../outside.png", "/dev/zero", "fifo.png", "file:///dev/urandom"})
    EXPECT_LE(picture(name).width(), 1) << name << ": read from outside the help folder";
}

TEST_F(HostileHelp, PagesNestedTooDeepOrTooLargeAreRefusedAndTheRestShown) {
  const struct {
    int context;
    bool shown;
  } cases[] = {{20, false}, {40, false}, {50, false}, {30, true}};
  for (const auto& k : cases) {
    Show(k.context);
    const QString text = Browser()->toPlainText();
    EXPECT_EQ(text.contains("cannot be shown"), !k.shown) << k.context;
    if (k.shown) {
      EXPECT_TRUE(text.contains("eight tables and a list deep")) << k.context;
    }
  }
}

TEST(HelpLimits, NestingIsCountedAcrossTheNestingElements) {
  const auto nested = [](const char* open, const char* close, int depth) {
    QByteArray html;
    for (int i = 0; i < depth; ++i) html += open;
    for (int i = 0; i < depth; ++i) html += close;
    return html;
  };
  const int tables = html::kDefaultPageLimits.Tables;
  EXPECT_TRUE(help::HelpPageWithinLimits(nested("<table><tr><td>", "</td></tr></table>", tables)));
  EXPECT_FALSE(help::HelpPageWithinLimits(nested("<table><tr><td>", "</td></tr></table>", tables + 1)));
  // A closing tag of a frame that is not open closes nothing.
  EXPECT_FALSE(help::HelpPageWithinLimits(nested("<table></div>", "", 100)));
  EXPECT_FALSE(help::HelpPageWithinLimits(nested("<ul></blockquote>", "", 100)));
  EXPECT_FALSE(help::HelpPageWithinLimits(nested("<TABLE >", "", 100)));  // unclosed, in capitals
  EXPECT_FALSE(help::HelpPageWithinLimits(nested("<ul><li>", "", 100)));
  EXPECT_FALSE(help::HelpPageWithinLimits(nested("<div>", "", 100)));
  // Siblings are no depth: a thousand tables one after the other.
  EXPECT_TRUE(help::HelpPageWithinLimits(nested("<table><tr><td>x</td></tr></table>", "", 1000)));
}

}  // namespace
