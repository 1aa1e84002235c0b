// Looking for a newer version: reading the information page, comparing versions, and the
// whole check against a server on 127.0.0.1.
#include "services/web_update.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/loopback/loopback_http_server.h"

namespace {

TEST(UpdatePage, ReadsTheTagsOfItsLines) {
  const QStringList page = {
      "<html><head>",
      R"(<META NAME="mxProduct" CONTENT="Quillora">)",
      R"(<meta name="mxVersion" content="5.3.0.1">)",
      R"(<META NAME="mxversion" CONTENT="9.9.9.9">)",  // another tag: names match exactly
      R"(<META NAME="mxVerDate" CONTENT="20080315">)",
      R"(<META NAME="mxDownload" CONTENT="http://example.test/setup.bin">)",
      R"(<META NAME="mxClientSideName" CONTENT="setup.bin">)",
      R"(<META NAME="mxRunParameters" CONTENT="/silent">)",
      R"(<META NAME="mxAuthor" CONTENT="Mirefold">)",
      R"(<META NAME="mxEmail")",  // no content: skipped
      "</head></html>"};
  const TUpdateInfo info = ParseInfoTags(page);
  EXPECT_EQ(info.ProductName, "Quillora");
  EXPECT_EQ(info.Version, "5.3.0.1");
  EXPECT_EQ(info.VerDate, QDate(2008, 3, 15));
  EXPECT_EQ(info.Download, "http://example.test/setup.bin");
  EXPECT_EQ(info.ClientFileName, "setup.bin");
  EXPECT_EQ(info.RunParameters, "/silent");
  EXPECT_EQ(info.Author, "Mirefold");
  EXPECT_EQ(info.Email, "");
  // Seven digits (the month's leading zero left out) give no date.
  EXPECT_FALSE(ParseInfoTags({R"(<META NAME="mxVerDate" CONTENT="2008315">)"}).VerDate.isValid());
}

TEST(UpdatePage, ComparesVersions) {
  const struct {
    const char* page;
    const char* current;
    TmxVersionFormat format;
    bool newer;
  } cases[] = {
      {"5.0.3.0", "5.0.2.1", vfStandard, true},
      {"5.0.2.1", "5.0.2.1", vfStandard, false},
      {"5.0.2.1.7", "5.0.2.1", vfStandard, false},  // parts beyond the running version's
      {"5.1", "5.0.2.1", vfStandard, true},
      {"5", "5.0.2.1", vfStandard, true},  // its 5 is compared again with the 0 that follows
      {"6", "5.0.2.1", vfStandard, true},
      {"10.0", "9.9", vfStandard, true},
      {"x.1", "0.0", vfStandard, true},
      {"b", "a", vfString, true},
      {"10", "9", vfString, false},
      {"10", "9", vfNumber, true},
      {"ten", "9", vfNumber, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsNewerVersion(c.page, c.current, c.format), c.newer) << c.page << " vs " << c.current;
}

TEST(UpdatePage, ClientFileNamesArePlainNames) {
  const struct {
    const char* page;
    const char* plain;
  } cases[] = {{"setup.bin", "setup.bin"},   {"../../.bashrc", ".bashrc"},
               {"C:\\Windows\\x.exe", "x.exe"}, {"/etc/passwd", "passwd"},
               {"..", ""},                   {"dir/.", ""},
               {"", ""},                     {"a/b/", ""}};
  for (const auto& c : cases) EXPECT_EQ(PlainClientFileName(c.page), c.plain) << c.page;
  EXPECT_EQ(UpdatePageAddress("example.test/u.html"), "http://example.test/u.html");
  EXPECT_EQ(UpdatePageAddress("HTTP://example.test/u.html"), "HTTP://example.test/u.html");
}

// A server with an information page and an installer.
class UpdateCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    server = std::make_unique<loopback::LoopbackHttpServer>(
        [this](const loopback::RecordedRequest& r) { return Answer(r); });
    ASSERT_TRUE(server->Listen());
    base = "http://" + server->HostAndPort();
    update.URL = base + "/updates/page.html";
    update.Version = "5.2.0.0";
    update.DownloadFolder = dir.filePath("Update");
    update.ReadTimeoutMs = 2000;
    update.OnNoUpdateFound = [this] { events << "none"; };
    update.OnDownloadError = [this] { events << "error"; };
    update.OnUpdateAvailable = [this](const QString& actual, const QString& newer, bool&) {
      events << "available " + actual + " " + newer;
    };
    update.OnUpdateReady = [this](const QString& file, const QString&) { events << "ready " + file; };
  }

  QByteArray Page(const QByteArray& version, const QByteArray& clientName = "setup.bin",
                  const QByteArray& download = "/files/setup.bin") const {
    return "<html><head>\n<META NAME=\"mxProduct\" CONTENT=\"Quillora\">\n"
           "<META NAME=\"mxVersion\" CONTENT=\"" + version + "\">\n"
           "<META NAME=\"mxClientSideName\" CONTENT=\"" + clientName + "\">\n"
           "<META NAME=\"mxDownload\" CONTENT=\"" + base.toUtf8() + download + "\">\n</head></html>\n";
  }
  loopback::Answer Answer(const loopback::RecordedRequest& r) {
    if (r.target == "/updates/page.html") return loopback::HttpAnswer(page);
    if (r.target == "/loop.html")
      return loopback::HttpAnswer("<META NAME=\"mxRedirection\" CONTENT=\"" + base.toUtf8() + "/loop.html\">");
    if (r.target == "/files/setup.bin")
      return loopback::HttpAnswer(installer, 200, "OK",
                                  {{"Content-Length", QByteArray::number(installer.size())}});
    if (r.target == "/files/slow.bin") {
      loopback::Answer a = loopback::HttpAnswer("xxxx", 200, "OK", {{"Content-Length", "100000000"}});
      a.streamBytes = 100000000 - 4;
      return a;
    }
    return loopback::HttpAnswer("not here", 404, "Not Found");
  }
  QStringList DownloadFiles() const {
    return QDir(update.DownloadFolder).entryList(QDir::Files | QDir::Hidden);
  }

  QTemporaryDir dir;
  std::unique_ptr<loopback::LoopbackHttpServer> server;
  QString base;
  QByteArray page;
  QByteArray installer = QByteArray(300000, 'i');
  TmxWebUpdate update;
  QStringList events;
};

TEST_F(UpdateCheck, ANewerVersionIsDownloadedAndKeptNotStarted) {
  page = Page("5.3.0.0");
  EXPECT_TRUE(update.CheckForUpdate());
  const QString file = QDir(update.DownloadFolder).filePath("setup.bin");
  EXPECT_EQ(events, (QStringList{"available 5.2.0.0 5.3.0.0", "ready " + file}));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), installer);
  EXPECT_FALSE(QFileInfo(file).isExecutable());
  EXPECT_EQ(DownloadFiles(), QStringList{"setup.bin"});
}

TEST_F(UpdateCheck, TheSameVersionFindsNothing) {
  page = Page("5.2.0.0");
  update.CheckForUpdate();
  EXPECT_EQ(events, QStringList{"none"});
  EXPECT_TRUE(DownloadFiles().isEmpty());
}

TEST_F(UpdateCheck, FailuresDownloadNothing) {
  const struct {
    const char* what;
    QByteArray page;
    QString url;
  } cases[] = {
      {"damaged page", "<html>no tags at all</html>", ""},
      {"no page", "", "/absent.html"},
      {"redirect loop", "", "/loop.html"},
      {"missing installer", Page("5.3.0.0", "setup.bin", "/files/absent.bin"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    events.clear();
    page = c.page;
    update.URL = base + (c.url.isEmpty() ? QString("/updates/page.html") : c.url);
    update.CheckForUpdate();
    EXPECT_EQ(events.last(), "error");
    EXPECT_FALSE(events.join(' ').contains("ready"));
    EXPECT_TRUE(DownloadFiles().isEmpty()) << DownloadFiles().join(' ').toStdString();
  }
  EXPECT_LE(server->Requests().size(), 3 + update.MaxRedirections + 2);
}

TEST_F(UpdateCheck, AHostileClientFileNameStaysInTheUpdateFolder) {
  page = Page("5.3.0.0", "../../../evil.sh");
  update.CheckForUpdate();
  EXPECT_EQ(DownloadFiles(), QStringList{"evil.sh"});
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("evil.sh")));
}

TEST_F(UpdateCheck, ADownloadCancelledHalfWayLeavesNoFile) {
  page = Page("5.3.0.0", "slow.bin", "/files/slow.bin");
  update.OnDownload = [this](qint64, qint64 downloaded) {
    if (downloaded > 0) update.Abort();
  };
  update.CheckForUpdate();
  EXPECT_FALSE(events.join(' ').contains("ready"));
  EXPECT_TRUE(DownloadFiles().isEmpty()) << DownloadFiles().join(' ').toStdString();
}

}  // namespace
