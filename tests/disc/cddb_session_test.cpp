/*
 * Runs whole CDDB lookups through CddbSession::Run against an HTTP server on the loopback address,
 * with a fixed table of contents in place of a drive. A lookup sends a query for the disc, settles
 * on one match, asking the choose hook when there are several, and then sends a read for that
 * match's category and disc id. The table of cases scripts both answers and checks the outcome,
 * the requests the server recorded and the calls to the hooks. Separate tests cover a refused
 * connection, cancelling, the proxy settings and an unreadable disc.
 */
#include "disc/cddb.h"
#include "tests/disc/disc_test_support.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using disctest::Body;
using disctest::CddbScript;
using loopback::Answer;
using loopback::HttpAnswer;
using loopback::LoopbackHttpServer;
using Outcome = CddbSession::Outcome;

const char kHello[] = "&hello=username+hostname+Veltrane+1.2&proto=4";
// Derived from ThreeTrackExample: 3 tracks, their start frames, and 49500 / 75 = 660 seconds. In
// the disc id, 12 is the hex digit sum of the start seconds 2, 190 and 420 (2 + 10 + 6 = 18), 0292
// is 660 - 2 = 658 seconds, and 03 is the track count.
const QByteArray kQueryTarget =
    QByteArray("/~cddb/cddb.cgi?cmd=cddb+query+12029203+3+150+14270+31500+660") + kHello;

// Builds the read target expected for a match; the plus signs stand for blanks, as in the query.
QByteArray ReadTarget(const char* category, const char* id) {
  return QByteArray("/~cddb/cddb.cgi?cmd=cddb+read+") + category + '+' + id + kHello;
}

// The two matches differ in category and in disc id, so the read request shows which one was
// picked.
const QByteArray kSeveral =
    "211 Found inexact matches, list follows (until terminating `.')\r\n"
    "rock 7a0b3c0d Artist / Album\r\nmisc 7a0b3c0e Artist / Album (Live)\r\n.\r\n";

struct SessionCase {
  const char* name;
  // The answers are functions that run when a request arrives, so kEntryReply, a global of another
  // source file, is not read while globals are still being set up.
  CddbScript script;
  std::function<QString(const QString&)> choose;  // null: no chooser called expected
  Outcome outcome;
  QByteArray readTarget;  // empty: no read request
  // The first line is "artist / album", followed by one line per track.
  QStringList lines;      // what the caller receives on success
};

void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.name; }

class CddbLookupCases : public ::testing::TestWithParam<SessionCase> {};

// One body serves all rows, so the checks after the call depend on which fields the row fills in.
TEST_P(CddbLookupCases, FollowTheServersReplies) {
  const SessionCase& c = GetParam();
  LoopbackHttpServer server(disctest::CddbHandler(c.script));
  ASSERT_TRUE(server.Listen());
  CddbSettings settings;
  // The path is only a label here: FixedDisc ignores it in ReadDisc and hands out its stored
  // contents, so the test needs no optical drive.
  settings.drive = QStringLiteral("/dev/sr0");
  settings.server = server.HostAndPort();

  QStringList stages, replies, offered;
  CddbSession::Hooks hooks;
  hooks.device = disctest::FixedDrive(disctest::ThreeTrackExample());
  hooks.stage = [&](CddbSession::Stage s) {
    stages << (s == CddbSession::Stage::FindingAlbum ? QStringLiteral("find") : QStringLiteral("read"));
  };
  hooks.reply = [&](const QString& r) { replies << r; };
  hooks.choose = [&](const QString& reply) {
    offered = AlbumChoices(reply);
    // An unexpected call in a row without a chooser returns an empty string, which means "none
    // chosen". The lookup would then end as ChoiceCancelled, an outcome that no such row expects.
    return c.choose ? c.choose(reply) : QString();
  };

  const CddbSession::Result result = CddbSession::Run(settings, hooks, http::CancelToken());

  EXPECT_EQ(result.outcome, c.outcome) << result.detail.toStdString();
  const QList<loopback::RecordedRequest> requests = server.Requests();
  // Has to stop the test when nothing was recorded, because the next line reads the first request.
  ASSERT_GE(requests.size(), 1);
  EXPECT_EQ(requests[0].requestLine, "GET " + kQueryTarget + " HTTP/1.0");
  // The headers must be the same on the query and on the read, so every recorded request is
  // checked.
  for (const loopback::RecordedRequest& r : requests) {
    EXPECT_EQ(r.version, QByteArray("HTTP/1.0"));
    EXPECT_EQ(r.Header("User-Agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
    EXPECT_EQ(r.Header("Accept"), QByteArray("text/html, */*"));
    EXPECT_EQ(r.Header("Content-Type"), QByteArray("text/html"));
  }
  // Exactly one request proves that the lookup stopped after the query, which the outcome alone
  // would not show.
  if (c.readTarget.isEmpty()) {
    EXPECT_EQ(requests.size(), 1);
  } else {
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].target, c.readTarget);
  }
  if (c.outcome == Outcome::Found) {
    EXPECT_EQ(result.Lines(), c.lines);
    // Both stages are reported once each and in this order; the reply hook likewise gets the
    // query's answer and the read's.
    EXPECT_EQ(stages, (QStringList{"find", "read"}));
    EXPECT_EQ(replies.size(), 2);
  }
  if (c.choose) {
    // Each row with a chooser uses the two matches of kSeveral, so both must have been offered.
    EXPECT_EQ(offered.size(), 2);
  }
}

// Status 200 leads straight to the read, 210 and 211 both go through the chooser, and 202 is
// NoMatch. A 200 line that ParseMatchLine refuses is BadReply, and the line returned by the
// chooser has to pass the same check. A read answered with 401 or with nothing is ReadFailed,
// while an HTTP error status at either step is NetworkError. Rows with nullptr for the read would
// get a 404 from CddbHandler if a read were sent.
INSTANTIATE_TEST_SUITE_P(
    Replies, CddbLookupCases,
    ::testing::Values(
        SessionCase{"OneMatch", {[] { return Body("200 rock 7a0b3c0d Artist / Album\r\n"); },
                                 [] { return Body(disctest::kEntryReply); }},
                    nullptr, Outcome::Found, ReadTarget("rock", "7a0b3c0d"),
                    {"Some Artist / Some Album", "Intro", "A very long title", "End"}},
        SessionCase{"OneMatchEndingAtTheDiscId", {[] { return Body("200 rock 7a0b3c0d"); },
                                                  [] { return Body(disctest::kEntryReply); }},
                    nullptr, Outcome::Found, ReadTarget("rock", "7a0b3c0d"),
                    {"Some Artist / Some Album", "Intro", "A very long title", "End"}},
        SessionCase{"SeveralInexactTheUserPicksTheSecond",
                    {[] { return Body(kSeveral); }, [] { return Body(disctest::kEntryReply); }},
                    [](const QString& reply) { return AlbumChoices(reply).value(1); }, Outcome::Found,
                    ReadTarget("misc", "7a0b3c0e"), {"Some Artist / Some Album", "Intro", "A very long title", "End"}},
        SessionCase{"SeveralExactTheUserPicksTheFirst",
                    {[] { return Body(QByteArray(kSeveral).replace("211 Found inexact", "210 Found exact")); },
                     [] { return Body(disctest::kEntryReply); }},
                    [](const QString& reply) { return AlbumChoices(reply).value(0); }, Outcome::Found,
                    ReadTarget("rock", "7a0b3c0d"), {"Some Artist / Some Album", "Intro", "A very long title", "End"}},
        SessionCase{"SeveralTheUserChoosesNone", {[] { return Body(kSeveral); }, nullptr},
                    [](const QString&) { return QString(); }, Outcome::ChoiceCancelled, {}, {}},
        SessionCase{"NoMatch", {[] { return Body("202 No match for disc ID 12029203.\r\n"); }, nullptr}, nullptr,
                    Outcome::NoMatch, {}, {}},
        SessionCase{"MatchWithoutDiscId", {[] { return Body("200 rock\r\n"); }, nullptr}, nullptr,
                    Outcome::BadReply, {}, {}},
        // Words of one reply never reach the next request unless they are the protocol's.
        SessionCase{"MatchWithACategoryThatWouldChangeTheRead",
                    {[] { return Body("200 rock&cmd=motd 7a0b3c0d Artist / Album\r\n"); }, nullptr}, nullptr,
                    Outcome::BadReply, {}, {}},
        SessionCase{"MatchWithADiscIdThatIsNotEightHexDigits",
                    {[] { return Body("200 rock 7a0b3c0d?x Artist / Album\r\n"); }, nullptr}, nullptr,
                    Outcome::BadReply, {}, {}},
        SessionCase{"ChosenMatchWithABadCategory", {[] { return Body(kSeveral); }, nullptr},
                    [](const QString&) { return QStringLiteral("misc/../x 7a0b3c0e Various / Album"); },
                    Outcome::BadReply, {}, {}},
        SessionCase{"ReadNotFound", {[] { return Body("200 rock 7a0b3c0d Artist / Album\r\n"); },
                                     [] { return Body("401 rock 7a0b3c0d No such CD entry in database.\r\n"); }},
                    nullptr, Outcome::ReadFailed, ReadTarget("rock", "7a0b3c0d"), {}},
        SessionCase{"ReadEmpty", {[] { return Body("200 rock 7a0b3c0d Artist / Album\r\n"); },
                                  [] { return Body(""); }},
                    nullptr, Outcome::ReadFailed, ReadTarget("rock", "7a0b3c0d"), {}},
        SessionCase{"QueryServerError",
                    {[] { return HttpAnswer("Internal error", 500, "Internal Server Error"); }, nullptr}, nullptr,
                    Outcome::NetworkError, {}, {}},
        SessionCase{"ReadServerError", {[] { return Body("200 rock 7a0b3c0d Artist / Album\r\n"); },
                                        [] { return HttpAnswer("", 503, "Service Unavailable"); }},
                    nullptr, Outcome::NetworkError, ReadTarget("rock", "7a0b3c0d"), {}},
        SessionCase{"OversizedReply",
                    {[] {
                       Answer a = Body("211 Found inexact matches\r\n");
                       // 4 << 20 is 4194304 bytes; a reply of this size must end as NetworkError,
                       // with no read after it.
                       a.streamBytes = 4 << 20;
                       return a;
                     },
                     nullptr},
                    nullptr, Outcome::NetworkError, {}, {}}),
    [](const ::testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

TEST(CddbLookup, ARefusedConnectionIsANetworkErrorWithItsReason) {
  CddbSettings settings;
  settings.drive = QStringLiteral("/dev/sr0");
  // Nothing listens on this port, so the connection itself fails and no HTTP status is involved.
  settings.server = QStringLiteral("127.0.0.1:%1").arg(loopback::UnusedPort());
  CddbSession::Hooks hooks;
  hooks.device = disctest::FixedDrive(disctest::ThreeTrackExample());
  const CddbSession::Result result = CddbSession::Run(settings, hooks, http::CancelToken());
  EXPECT_EQ(result.outcome, Outcome::NetworkError);
  EXPECT_FALSE(result.detail.isEmpty());
}

TEST(CddbLookup, CancelEndsAReplyThatNeverEndsAtOnce) {
  LoopbackHttpServer server([](const auto&) { return loopback::NeverEndingAnswer(); });
  ASSERT_TRUE(server.Listen());
  CddbSettings settings;
  settings.drive = QStringLiteral("/dev/sr0");
  settings.server = server.HostAndPort();
  CddbSession::Hooks hooks;
  hooks.device = disctest::FixedDrive(disctest::ThreeTrackExample());
  http::CancelToken cancel;
  // Cancel as soon as the query has reached the server.
  QTimer poll;
  // The timer can fire only while Run lets this thread handle events, so the test also depends on
  // Run not blocking them. The lambda refers to server and cancel, which are declared before the
  // timer and therefore outlive it.
  QObject::connect(&poll, &QTimer::timeout, [&] { if (!server.Requests().isEmpty()) cancel.Cancel(); });
  poll.start(10);
  QElapsedTimer clock;
  clock.start();

  const CddbSession::Result result = CddbSession::Run(settings, hooks, cancel);

  EXPECT_EQ(result.outcome, Outcome::Cancelled);
  // Cancelling is the user's own act and carries no error text, unlike the refused connection
  // above.
  EXPECT_TRUE(result.detail.isEmpty());
  // The query is the only request: no read follows a cancelled lookup.
  EXPECT_EQ(server.Requests().size(), 1);
  EXPECT_LT(clock.elapsed(), 10000);  // far below the 30-second read time-out
}

// One loopback server plays the proxy in the first case and the CDDB server in the other two.
// Switching the proxy on with an empty server name counts as no proxy.
TEST(CddbLookup, TheProxySettingsSendBothRequestsThroughTheProxy) {
  LoopbackHttpServer proxy(disctest::CddbHandler(
      {[] { return Body("200 rock 7a0b3c0d Artist / Album\r\n"); }, [] { return Body(disctest::kEntryReply); }}));
  ASSERT_TRUE(proxy.Listen());
  struct Case { bool useProxy; QString proxyServer; bool viaProxy; };
  for (const Case& c : {Case{true, QStringLiteral("127.0.0.1"), true}, Case{false, QStringLiteral("127.0.0.1"), false},
                        Case{true, QString(), false}}) {
    CddbSettings settings;
    settings.drive = QStringLiteral("/dev/sr0");
    settings.proxy = http::Proxy::Chosen(c.useProxy, c.proxyServer, proxy.Port(), false);
    // Reached directly only when no proxy is used.
    settings.server = c.viaProxy ? QStringLiteral("CDDB.Example.Invalid") : proxy.HostAndPort();
    CddbSession::Hooks hooks;
    hooks.device = disctest::FixedDrive(disctest::ThreeTrackExample());
    // The server keeps its requests across the loop, so the count taken here lets mid(before) pick
    // out those of this round.
    const qsizetype before = proxy.Requests().size();

    const CddbSession::Result result = CddbSession::Run(settings, hooks, http::CancelToken());

    ASSERT_EQ(result.outcome, Outcome::Found) << result.detail.toStdString();
    const QList<loopback::RecordedRequest> requests = proxy.Requests().mid(before);
    ASSERT_EQ(requests.size(), 2);
    if (c.viaProxy) {
      // A proxy needs the full address in the request line, with the host in lower case. Names
      // under .invalid never resolve, so a Found outcome also shows that the host was not
      // contacted directly.
      EXPECT_EQ(requests[0].requestLine, "GET http://cddb.example.invalid" + kQueryTarget + " HTTP/1.0");
      EXPECT_EQ(requests[1].requestLine,
                "GET http://cddb.example.invalid" + ReadTarget("rock", "7a0b3c0d") + " HTTP/1.0");
    } else {
      EXPECT_EQ(requests[0].target, kQueryTarget);
    }
  }
}

TEST(CddbLookup, AnUnreadableDiscStopsBeforeAnyRequest) {
  LoopbackHttpServer server(disctest::CddbHandler({[] { return Body("202 none\r\n"); }, nullptr}));
  ASSERT_TRUE(server.Listen());
  CddbSettings settings;
  settings.drive = QStringLiteral("/nonexistent/drive.cue");
  settings.server = server.HostAndPort();
  // Empty hooks mean that no FixedDrive stands in, so the path that does not exist is really
  // tried.
  const CddbSession::Result result = CddbSession::Run(settings, {}, http::CancelToken());
  EXPECT_EQ(result.outcome, Outcome::DiscUnreadable);
  EXPECT_FALSE(result.detail.isEmpty());
  // The server would have answered 202, but the disc has to be read before there is anything to
  // ask for.
  EXPECT_TRUE(server.Requests().isEmpty());
}

}  // namespace
