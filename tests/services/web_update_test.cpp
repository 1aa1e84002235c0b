// Looking for a newer version: reading the information page, comparing versions, and the
// whole check against a server on 127.0.0.1.
#include "services/web_update.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/loopback/loopback_http_server.h"

namespace {

TEST(UpdatePage, ReadsTheTagsOfItsLines) {
  // The list stands for a page already split into lines, one tag to a line. The element and
  // attribute names may be in either case, as the mxVersion line shows, but the value of NAME may
  // not.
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
  // The date is eight digits, year, month, day: 20080315 gives 15 March 2008.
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
    // The format decides what "10" against "9" means: as numbers 10 is greater, but as strings
    // "10" sorts first because '1' comes before '9'. vfStandard compares the dotted parts as
    // numbers, so 10.0 is newer than 9.9.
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

// What is left is the part after the last slash or backslash, so a Windows path is cut on every
// platform. A name that ends in a slash, or whose last part is "." or "..", gives an empty string.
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
    // The handler reads the fixture's page when a request arrives, so a test can set page after
    // SetUp, as long as it does so before CheckForUpdate.
    server = std::make_unique<loopback::LoopbackHttpServer>(
        [this](const loopback::RecordedRequest& r) { return Answer(r); });
    ASSERT_TRUE(server->Listen());
    // Taken once the server listens. The update URL, Page() and the redirect answers are all built
    // on it.
    base = "http://" + server->HostAndPort();
    update.URL = base + "/updates/page.html";
    update.Version = "5.2.0.0";
    update.DownloadFolder = dir.filePath("Update");
    update.ReadTimeoutMs = 2000;
    // Each callback adds a line to events, so a test can compare both which outcomes came and
    // their order.
    update.OnNoUpdateFound = [this] { events << "none"; };
    update.OnDownloadError = [this] { events << "error"; };
    // The bool is left as the caller set it, and the download then goes ahead.
    update.OnUpdateAvailable = [this](const QString& actual, const QString& newer, bool&) {
      events << "available " + actual + " " + newer;
    };
    update.OnUpdateReady = [this](const QString& file, const QString&) { events << "ready " + file; };
  }

  // download is a path on the test server; base is put in front of it, so this works only after
  // SetUp. Each tag stands on a line of its own.
  QByteArray Page(const QByteArray& version, const QByteArray& clientName = "setup.bin",
                  const QByteArray& download = "/files/setup.bin") const {
    return "<html><head>\n<META NAME=\"mxProduct\" CONTENT=\"Quillora\">\n"
           "<META NAME=\"mxVersion\" CONTENT=\"" + version + "\">\n"
           "<META NAME=\"mxClientSideName\" CONTENT=\"" + clientName + "\">\n"
           "<META NAME=\"mxDownload\" CONTENT=\"" + base.toUtf8() + download + "\">\n</head></html>\n";
  }
  // Targets are compared whole, and anything unknown falls through to the 404 at the end. The
  // tests that ask for absent.html and absent.bin rely on that.
  loopback::Answer Answer(const loopback::RecordedRequest& r) {
    if (r.target == "/updates/page.html") return loopback::HttpAnswer(page);
    // The redirection is a tag inside a page answered with 200, not an HTTP redirect, and it names
    // the same page again. Only the limit on redirections ends it.
    if (r.target == "/loop.html")
      return loopback::HttpAnswer("<META NAME=\"mxRedirection\" CONTENT=\"" + base.toUtf8() + "/loop.html\">");
    if (r.target == "/files/setup.bin")
      return loopback::HttpAnswer(installer, 200, "OK",
                                  {{"Content-Length", QByteArray::number(installer.size())}});
    if (r.target == "/files/moved.bin")  // a download that moved to a mirror
      return loopback::HttpAnswer("", 302, "Found", {{"Location", base.toUtf8() + "/files/setup.bin"}});
    // An HTTP redirect to itself, with a relative Location that has to be resolved against the
    // address just asked.
    if (r.target == "/files/bounce.bin")
      return loopback::HttpAnswer("", 302, "Found", {{"Location", "/files/bounce.bin"}});
    if (r.target == "/files/elsewhere.bin")
      return loopback::HttpAnswer("", 302, "Found", {{"Location", "file:///etc/passwd"}});
    if (r.target == "/trickle.html") {  // a whole page, one byte now and then
      loopback::Answer a = loopback::HttpAnswer(Page("5.2.0.0"));
      // 400 pieces of one byte, 10 ms apart, take about 4 seconds. Each gap is far below the
      // ReadTimeoutMs of 2000, so a limit on silence alone would never stop this transfer.
      a.streamBytes = 400;
      a.streamPiece = 1;
      a.streamIntervalMs = 10;
      return a;
    }
    if (r.target == "/files/slow.bin") {
      // The four bytes of the body and the streamed rest add up to the declared length. The size
      // keeps the transfer running long enough to be cancelled in the middle.
      loopback::Answer a = loopback::HttpAnswer("xxxx", 200, "OK", {{"Content-Length", "100000000"}});
      a.streamBytes = 100000000 - 4;
      return a;
    }
    return loopback::HttpAnswer("not here", 404, "Not Found");
  }
  QStringList DownloadFiles() const {
    // Hidden files are listed too, so a leftover whose name starts with a dot is also seen. A
    // folder that was never created gives an empty list.
    return QDir(update.DownloadFolder).entryList(QDir::Files | QDir::Hidden);
  }

  // Declared first and so destroyed last: the folder is removed after the server and the update
  // object are gone.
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
  // The installer is only stored: it must not carry the right to be run.
  EXPECT_FALSE(QFileInfo(file).isExecutable());
  // Exactly one file: no partial or temporary file may stay beside the finished one.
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
    // An empty url in a row means the usual page address, which then answers with the row's page.
    update.URL = base + (c.url.isEmpty() ? QString("/updates/page.html") : c.url);
    update.CheckForUpdate();
    // Only the last event is compared, because the missing installer is noticed after its version
    // has already been reported as available.
    EXPECT_EQ(events.last(), "error");
    EXPECT_FALSE(events.join(' ').contains("ready"));
    EXPECT_TRUE(DownloadFiles().isEmpty()) << DownloadFiles().join(' ').toStdString();
  }
  // The damaged page and the absent page take one request each, the loop takes one plus
  // MaxRedirections, and the missing installer takes two, its page and the file. Together that is
  // 5 + MaxRedirections.
  EXPECT_LE(server->Requests().size(), 3 + update.MaxRedirections + 2);
}

TEST_F(UpdateCheck, AHostileClientFileNameStaysInTheUpdateFolder) {
  page = Page("5.3.0.0", "../../../evil.sh");
  update.CheckForUpdate();
  // The name is cut to its last part and the file is saved under that, rather than the update
  // being refused.
  EXPECT_EQ(DownloadFiles(), QStringList{"evil.sh"});
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("evil.sh")));
}

TEST_F(UpdateCheck, ADownloadCancelledHalfWayLeavesNoFile) {
  page = Page("5.3.0.0", "slow.bin", "/files/slow.bin");
  update.OnDownload = [this](qint64, qint64 downloaded) {
    // Abort is called from inside the progress callback, while CheckForUpdate is still running.
    // Waiting for a count above zero makes sure that some data has arrived before the cancel.
    if (downloaded > 0) update.Abort();
  };
  update.CheckForUpdate();
  EXPECT_FALSE(events.join(' ').contains("ready"));
  EXPECT_TRUE(DownloadFiles().isEmpty()) << DownloadFiles().join(' ').toStdString();
}

TEST_F(UpdateCheck, ADownloadThatMovedToAMirrorIsFollowed) {
  page = Page("5.3.0.0", "setup.bin", "/files/moved.bin");
  update.CheckForUpdate();
  const QString file = QDir(update.DownloadFolder).filePath("setup.bin");
  EXPECT_EQ(events.last(), "ready " + file);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // These are the bytes of the redirect's target; the 302 answer itself has an empty body.
  EXPECT_EQ(f.readAll(), installer);
}

TEST_F(UpdateCheck, RedirectsAreBoundedAndStayOnTheWeb) {
  for (const char* target : {"/files/bounce.bin", "/files/elsewhere.bin"}) {
    SCOPED_TRACE(target);
    events.clear();
    // The server's list of requests grows over both rounds, so each round counts from where it
    // began.
    const qsizetype before = server->Requests().size();
    page = Page("5.3.0.0", "setup.bin", target);
    update.CheckForUpdate();
    EXPECT_EQ(events.last(), "error");
    EXPECT_TRUE(DownloadFiles().isEmpty()) << DownloadFiles().join(' ').toStdString();
    // One request for the page, one for the first download address, and at most MaxRedirections
    // more. The file: address must end in an error without being fetched.
    EXPECT_LE(server->Requests().size() - before, 1 + update.MaxRedirections + 1);
  }
}

// However steadily a page trickles in, the whole transfer has its bound.
TEST_F(UpdateCheck, ATricklingPageTimesOut) {
  update.URL = base + "/trickle.html";
  update.PageTimeoutMs = 800;
  QElapsedTimer clock;
  clock.start();
  update.CheckForUpdate();
  // The page carries the running version, so a transfer allowed to finish would report "none". An
  // error shows that it was cut off.
  EXPECT_EQ(events, QStringList{"error"});
  // Below the 4 seconds the whole page needs, yet well above the 800 ms limit, which leaves room
  // for a slow machine.
  EXPECT_LT(clock.elapsed(), 3000);
}

// The update check goes through the environment's proxy, as the desktop's other programs do.
TEST(UpdateProxy, TheEnvironmentsProxyIsUsed) {
  QList<QByteArray> asked;
  loopback::LoopbackHttpServer proxy([&](const loopback::RecordedRequest& r) {
    asked << r.target;
    return loopback::HttpAnswer("<META NAME=\"mxProduct\" CONTENT=\"Quillora\">\n"
                                "<META NAME=\"mxVersion\" CONTENT=\"5.2.0.0\">\n");
  });
  // This comes before the environment is changed: a failed ASSERT leaves the test at once and
  // would skip the restoring below.
  ASSERT_TRUE(proxy.Listen());
  const QByteArray names[] = {"http_proxy", "no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY"};
  QList<QByteArray> saved;
  for (const QByteArray& name : names) saved << qgetenv(name.constData());
  // Cleared so that settings of the machine running the test cannot exempt the host or name
  // another proxy.
  for (const QByteArray& name : names) qunsetenv(name.constData());
  qputenv("http_proxy", "http://" + proxy.HostAndPort().toUtf8());
  TmxWebUpdate update;
  // Names under .invalid never resolve, so the check can succeed only by way of the proxy.
  update.URL = "http://updates.quillora.invalid/updates/page.html";
  update.Version = "5.2.0.0";
  QStringList events;
  update.OnNoUpdateFound = [&] { events << "none"; };
  update.OnDownloadError = [&] { events << "error"; };
  update.CheckForUpdate();
  for (qsizetype i = 0; i < saved.size(); ++i) {
    // qgetenv gives an empty array for a variable that is not set, so such a variable is removed
    // again instead of being set to nothing.
    if (saved[i].isEmpty())
      qunsetenv(names[i].constData());
    else
      qputenv(names[i].constData(), saved[i]);
  }
  EXPECT_EQ(events, QStringList{"none"});
  // A proxy is sent the full address in the request line, where an ordinary server would see only
  // the path.
  EXPECT_EQ(asked, QList<QByteArray>{"http://updates.quillora.invalid/updates/page.html"});
}

// Nested elements: the depth the page reaches.
QByteArray Nested(const char* open, const char* close, int depth) {
  QByteArray page = "<html><body>";
  // With an empty close every element stays open. An open that closes itself, such as
  // <div>x</div>, gives siblings instead of depth.
  for (int i = 0; i < depth; ++i) page += open;
  page += "deep";
  for (int i = 0; i < depth; ++i) page += close;
  return page + "</body></html>";
}

TEST(UpdatePage, OnlyPagesFarFromTheLayoutsLimitsAreLaidOut) {
  const struct {
    const char* what;
    QByteArray page;
    bool renderable;
  } cases[] = {
      {"an ordinary page", "<html><body><h1>5.3</h1><p>New:<ul><li>one<li>two</ul><br><img src=x.png></body></html>", true},
      {"tables eight deep", Nested("<table><tr><td>", "</td></tr></table>", 8), true},
      {"tables twenty deep, each laid out again for every table around it",
       Nested("<table><tr><td>", "</td></tr></table>", 20), false},
      {"tables 300 deep", Nested("<table><tr><td>", "</td></tr></table>", 300), false},
      {"tables 3000 deep, never closed", Nested("<table><tr><td>", "", 3000), false},
      {"tables 300 deep, each followed by a closing tag of nothing open", Nested("<table></b>", "", 300), false},
      {"tables 3000 deep, each cell followed by closing tags of nothing open",
       Nested("<table><tr><td></b></i>", "", 3000), false},
      {"divs 100 deep", Nested("<div>", "</div>", 100), false},
      {"a thousand paragraphs never closed", Nested("<p>", "", 1000), true},
      {"a thousand siblings", Nested("<div>x</div>", "", 1000), true},
      {"too large", "<p>" + QByteArray(300 * 1024, 'a'), false},
  };
  // Eight nested tables pass and twenty do not. Closing tags that match nothing open must not
  // lower the depth, or the 300 tables each followed by </b> would look flat. Paragraphs never
  // closed do pass, since a new <p> ends the one before it.
  for (const auto& c : cases) EXPECT_EQ(PageRenderable(c.page), c.renderable) << c.what;
  // Each tag becomes a space and the ends are trimmed. "New <b>things" therefore has two spaces,
  // its own and the tag's, and the line break stays.
  EXPECT_EQ(PageTextWithoutMarkup("<h1>5.3</h1>\n<p>New <b>things</b></p>"), "5.3 \n New  things");
}

}  // namespace
