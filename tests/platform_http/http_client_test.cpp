/*
 * Runs the HTTP client against small servers on the loopback address and compares the outcome,
 * status and body with what was sent, and the recorded request with what was asked for. A test
 * builds a server from an answer function, makes it listen, fetches through it and then inspects
 * both ends. Server and test share one thread, so that thread's events must keep running during a
 * fetch: GetWhileResponsive is called directly, while the blocking Get goes to a worker thread as
 * soon as a server is involved.
 */
#include "platform/http/http_client.h"
#include "tests/loopback/loopback_http_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using loopback::Answer;
using loopback::HttpAnswer;
using loopback::LoopbackHttpServer;

namespace {

// Call this only after Listen, as the tests do, since the address comes from the server. The path
// is appended straight to host and port, so it must begin with a slash. The time-outs are
// generous, so a test about time-outs or cancelling sets its own read time-out.
http::Request RequestTo(const LoopbackHttpServer& server, const QString& path = QStringLiteral("/")) {
  http::Request r;
  r.url = QStringLiteral("http://") + server.HostAndPort() + path;
  r.connectTimeoutMs = 5000;
  r.readTimeoutMs = 20000;
  return r;
}

TEST(HttpClient, SendsHttp10GetWithTheGivenHeadersAndKeepsTheAddressLiteral) {
  LoopbackHttpServer server([](const loopback::RecordedRequest&) { return HttpAnswer("hello\r\n"); });
  ASSERT_TRUE(server.Listen());
  // The tilde and plus signs must reach the server unchanged; the request line checked below would
  // expose any re-encoding.
  http::Request r = RequestTo(server, QStringLiteral("/~cddb/cddb.cgi?cmd=cddb+query+12029203+3&proto=4"));
  r.userAgent = QStringLiteral("Agent/1.0 (test)");
  r.referrer = QStringLiteral("Quillora");
  r.headers = {{"Accept", "text/html, */*"}, {"Content-Type", "text/html"}};

  const http::Result result = http::GetWhileResponsive(r);

  ASSERT_EQ(result.outcome, http::Outcome::Ok) << result.errorText.toStdString();
  EXPECT_EQ(result.httpStatus, 200);
  EXPECT_EQ(result.body, QByteArray("hello\r\n"));
  EXPECT_EQ(result.Header("content-type"), QByteArray("text/plain"));
  ASSERT_EQ(server.Requests().size(), 1);
  const loopback::RecordedRequest& seen = server.Requests().first();
  EXPECT_EQ(seen.requestLine,
            QByteArray("GET /~cddb/cddb.cgi?cmd=cddb+query+12029203+3&proto=4 HTTP/1.0"));
  EXPECT_EQ(seen.Header("User-Agent"), QByteArray("Agent/1.0 (test)"));
  // The request's referrer field travels under HTTP's own spelling of the header, Referer.
  EXPECT_EQ(seen.Header("Referer"), QByteArray("Quillora"));
  EXPECT_EQ(seen.Header("Accept"), QByteArray("text/html, */*"));
  EXPECT_EQ(seen.Header("Content-Type"), QByteArray("text/html"));
}

TEST(HttpClient, GoesThroughTheProxyWithAnAbsoluteAddress) {
  LoopbackHttpServer proxy([](const loopback::RecordedRequest&) { return HttpAnswer("via proxy"); });
  ASSERT_TRUE(proxy.Listen());
  http::Request r;
  // Names under .invalid never resolve, so the fetch can succeed only if the client leaves the
  // host name to the proxy.
  r.url = QStringLiteral("http://cddb.example.invalid/~cddb/cddb.cgi?cmd=cddb+read+rock+7a0b3c0d");
  r.proxy.host = QStringLiteral("127.0.0.1");
  r.proxy.port = proxy.Port();
  r.connectTimeoutMs = 5000;

  const http::Result result = http::GetWhileResponsive(r);

  ASSERT_EQ(result.outcome, http::Outcome::Ok) << result.errorText.toStdString();
  EXPECT_EQ(result.body, QByteArray("via proxy"));
  ASSERT_EQ(proxy.Requests().size(), 1);
  EXPECT_EQ(proxy.Requests().first().requestLine,
            QByteArray("GET http://cddb.example.invalid/~cddb/cddb.cgi?cmd=cddb+read+rock+7a0b3c0d HTTP/1.0"));
}

TEST(HttpClient, IgnoresTheEnvironmentsProxyWhenNoneIsGiven) {
  LoopbackHttpServer server([](const loopback::RecordedRequest&) { return HttpAnswer("direct"); });
  ASSERT_TRUE(server.Listen());
  const QByteArray old = qgetenv("http_proxy");
  // Nothing listens on this port, so a client that obeyed the variable would fail to connect
  // instead of getting "direct".
  qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(loopback::UnusedPort()));
  const http::Result result = http::GetWhileResponsive(RequestTo(server));
  // The variable is restored before the assertions, because a failing ASSERT leaves the function
  // and later tests would inherit the dead proxy. A null old value means it was unset, so it is
  // removed again rather than set to empty.
  if (old.isNull()) qunsetenv("http_proxy"); else qputenv("http_proxy", old);

  ASSERT_EQ(result.outcome, http::Outcome::Ok) << result.errorText.toStdString();
  EXPECT_EQ(result.body, QByteArray("direct"));
}

// One server answer with the result it must lead to. The body is what the client hands back, which
// is empty for the oversized answers although the server did send data.
struct FailureCase {
  const char* name;
  std::function<Answer(const loopback::RecordedRequest&)> answer;
  http::Outcome outcome;
  int status;
  QByteArray body;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class HttpFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(HttpFailures, EndWithAClearOutcomeAndText) {
  const FailureCase& c = GetParam();
  LoopbackHttpServer server(c.answer);
  ASSERT_TRUE(server.Listen());
  http::Request r = RequestTo(server);
  // The cap is 1,048,576 bytes; the two oversized cases are built around this number.
  r.maxBodyBytes = 1 << 20;

  const http::Result result = http::GetWhileResponsive(r);

  EXPECT_EQ(result.outcome, c.outcome) << result.errorText.toStdString();
  EXPECT_EQ(result.httpStatus, c.status);
  EXPECT_EQ(result.body, c.body);
  EXPECT_FALSE(result.errorText.isEmpty());
  EXPECT_EQ(server.Requests().size(), 1);  // redirects are not followed
}

// An HTTP error keeps its status and body (500 with "oops"), an oversized answer keeps status 200
// but loses its body, and an answer without a status line has status 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpFailures,
    ::testing::Values(
        FailureCase{"ServerError", [](const auto&) { return HttpAnswer("oops", 500, "Internal Server Error"); },
                    http::Outcome::HttpError, 500, "oops"},
        FailureCase{"Redirect",
                    [](const auto&) { return HttpAnswer("", 302, "Found", {{"Location", "http://127.0.0.1:1/"}}); },
                    http::Outcome::HttpError, 302, ""},
        FailureCase{"OversizedWithLength",
                    [](const auto&) {
                      // One byte over the cap, 1,048,577, with the length announced in the header.
                      return HttpAnswer(QByteArray((1 << 20) + 1, 'x'), 200, "OK",
                                        {{"Content-Length", QByteArray::number((1 << 20) + 1)}});
                    },
                    http::Outcome::TooLarge, 200, ""},
        FailureCase{"OversizedStream",
                    [](const auto&) {
                      // Without an announced length the client can notice the excess only by
                      // counting the bytes as they arrive.
                      Answer a = HttpAnswer("head");
                      a.streamBytes = 8 << 20;  // far beyond the cap, no length announced
                      return a;
                    },
                    http::Outcome::TooLarge, 200, ""},
        FailureCase{"NoStatusLine", [](const auto&) { return Answer{"garbage without http\r\n", true, 0}; },
                    http::Outcome::NetworkError, 0, ""}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The port has no listener, so the connection fails before any status line exists and the status
// stays 0.
TEST(HttpClient, ARefusedConnectionIsANetworkError) {
  http::Request r;
  r.url = QStringLiteral("http://127.0.0.1:%1/").arg(loopback::UnusedPort());
  r.connectTimeoutMs = 5000;
  const http::Result result = http::GetWhileResponsive(r);
  EXPECT_EQ(result.outcome, http::Outcome::NetworkError);
  EXPECT_EQ(result.httpStatus, 0);
  EXPECT_FALSE(result.errorText.isEmpty());
}

TEST(HttpClient, RefusesAddressesThatAreNotWebAddresses) {
  // An empty address, two other schemes and an address with no scheme at all. They are rejected as
  // requests, which is why no server is needed and the blocking Get can be called here.
  for (const char* url : {"", "ftp://127.0.0.1/file", "file:///etc/passwd", "127.0.0.1/x"}) {
    http::Request r;
    r.url = QString::fromLatin1(url);
    const http::Result result = http::Get(r);
    EXPECT_EQ(result.outcome, http::Outcome::InvalidRequest) << url;
  }
}

TEST(HttpClient, CancelEndsAReplyThatNeverEndsAtOnce) {
  LoopbackHttpServer server([](const auto&) { return loopback::NeverEndingAnswer(); });
  ASSERT_TRUE(server.Listen());
  http::Request r = RequestTo(server);
  r.readTimeoutMs = 60000;
  http::CancelToken cancel;
  // The timer belongs to this thread, so it fires only because GetWhileResponsive keeps processing
  // events. The lambda holds a copy of the token, so copies must share one cancelled state.
  QTimer::singleShot(200, [cancel] { cancel.Cancel(); });
  QElapsedTimer clock;
  clock.start();

  const http::Result result = http::GetWhileResponsive(r, cancel);

  EXPECT_EQ(result.outcome, http::Outcome::Cancelled);
  EXPECT_TRUE(result.body.isEmpty());
  // Ended by Cancel, long before any time-out could have.
  EXPECT_LT(clock.elapsed(), 10000);
}

TEST(HttpClient, ASilentServerRunsIntoTheReadTimeout) {
  LoopbackHttpServer server([](const auto&) { return loopback::SilentAnswer(); });
  ASSERT_TRUE(server.Listen());
  http::Request r = RequestTo(server);
  // Replaces the 20 seconds from RequestTo, so the test ends quickly.
  r.readTimeoutMs = 300;
  const http::Result result = http::GetWhileResponsive(r);
  EXPECT_EQ(result.outcome, http::Outcome::Timeout);
  EXPECT_FALSE(result.errorText.isEmpty());
}

TEST(HttpClient, ACancelledTokenStopsBeforeConnecting) {
  LoopbackHttpServer server([](const auto&) { return HttpAnswer("x"); });
  ASSERT_TRUE(server.Listen());
  http::CancelToken cancel;
  cancel.Cancel();
  const http::Result result = http::GetWhileResponsive(RequestTo(server), cancel);
  EXPECT_EQ(result.outcome, http::Outcome::Cancelled);
  // No recorded request shows that the token is checked before anything is sent.
  EXPECT_TRUE(server.Requests().isEmpty());
}

TEST(HttpClient, BlockingGetOnAWorkerThreadIsCancelledFromAnotherThread) {
  LoopbackHttpServer server([](const auto&) { return loopback::NeverEndingAnswer(); });
  ASSERT_TRUE(server.Listen());
  const http::Request r = RequestTo(server);
  http::CancelToken cancel;
  std::atomic<bool> done{false};
  http::Result result;
  // The worker writes the plain result object and this thread reads it only after join, which
  // orders the two accesses. The atomic flag serves just to end the loop below.
  std::thread worker([&] {
    result = http::Get(r, cancel);
    done = true;
  });
  QElapsedTimer clock;
  clock.start();
  // Serve the request, then cancel once the server has seen it.
  while (!done && clock.elapsed() < 15000) {
    // The server answers from this thread's event loop, so merely waiting for the worker would
    // leave its request unserved. The 20 ms limit lets the loop look at the flag and the request
    // list again.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Waiting for the recorded request makes the cancel hit a transfer under way, not one that has
    // yet to start.
    if (!server.Requests().isEmpty() && !cancel.IsCancelled()) cancel.Cancel();
  }
  worker.join();
  EXPECT_EQ(result.outcome, http::Outcome::Cancelled);
  EXPECT_EQ(server.Requests().size(), 1);
}

}  // namespace
