#pragma once
// HTTP GET for the program's few network requests (CDDB lookups, layout downloads, the update
// check): HTTP/1.0 or 1.1, an optional proxy (or the environment's), referrer and user agent,
// connect, read and whole-transfer time-outs, a cap on the reply size, no redirects unless
// asked for (then http and https only), and cancellation that ends a transfer at once from any
// thread.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

namespace http {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// Shared between the code that waits for a transfer and the code that may stop it (a Cancel
// button). Copies share one state; once cancelled it stays cancelled.
class CancelToken {
 public:
  CancelToken();
  // Thread-safe; a running transfer ends at once with Outcome::Cancelled.
  void Cancel() const;
  bool IsCancelled() const;

  struct State;
  const std::shared_ptr<State>& state() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

// The proxy a request goes through.
struct Proxy {
  QString host;                // "host" or "scheme://host"; empty: no proxy of ours
  quint16 port = 0;            // 0: the proxy's default port
  // Without host: the proxy of the environment ("http_proxy", "https_proxy", "all_proxy",
  // "no_proxy"), as the desktop's other programs use it; otherwise the request goes straight
  // to its server, whatever the environment says.
  bool useEnvironment = false;

  // The proxy a user chose: with use and a server (blanks trimmed), that server at port (0 or
  // a number beyond 65535: the proxy's default port); otherwise none, or the environment's
  // when environmentOtherwise.
  static Proxy Chosen(bool use, const QString& server, int port, bool environmentOtherwise);
};

struct Request {
  QString url;                 // http:// or https:// only
  Proxy proxy;
  int maxRedirects = 0;        // redirections followed (to http and https addresses only)
  QString referrer;            // empty: none sent
  QString userAgent;           // empty: none sent
  HeaderList headers;          // further request headers, sent as given
  bool http10 = true;          // HTTP/1.0, else HTTP/1.1
  int connectTimeoutMs = 15000;
  int readTimeoutMs = 30000;   // longest silence of the server once connected
  int totalTimeoutMs = 0;      // 0: no limit for the whole transfer (Outcome::Timeout beyond)
  qint64 maxBodyBytes = 1 << 20;
  // When set, the body is handed here as it arrives (on the thread that runs the transfer)
  // instead of being kept in Result::body: the bytes, their count and the length the reply
  // announced (-1 when it announced none). Returning false ends the transfer (NetworkError).
  std::function<bool(const char* data, qint64 size, qint64 announced)> bodySink;
};

enum class Outcome {
  Ok,              // a 2xx answer; body holds it
  HttpError,       // the server answered with another status (body and status kept)
  Cancelled,       // the cancel token ended the transfer
  Timeout,         // connecting or waiting for data took too long
  TooLarge,        // the reply exceeded maxBodyBytes (body dropped)
  NetworkError,    // name lookup, connection, protocol or transfer failure
  InvalidRequest,  // empty or unsupported address
};

struct Result {
  Outcome outcome = Outcome::NetworkError;
  int httpStatus = 0;         // status of the answer, 0 when none arrived
  QByteArray statusLine;      // e.g. "HTTP/1.0 500 Internal Server Error"
  HeaderList headers;         // reply headers in order, names as sent
  QByteArray body;
  QString errorText;          // a readable reason when outcome is not Ok

  bool ok() const { return outcome == Outcome::Ok; }
  QByteArray Header(const QByteArray& name) const;  // first header of that name, any case
};

// Runs the request on the calling thread and returns when it has ended.
Result Get(const Request& request, const CancelToken& cancel = CancelToken());

// Runs the request on a worker thread while the calling (user-interface) thread keeps
// processing its events, so that windows repaint and a Cancel button works. Off the
// application's main thread, or without an application object, it is the same as Get.
Result GetWhileResponsive(const Request& request, const CancelToken& cancel = CancelToken());

}  // namespace http
