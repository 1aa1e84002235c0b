#pragma once
// A small HTTP server on 127.0.0.1 (an ephemeral port) for tests. It runs on the thread that
// created it, so the code under test must wait with the event loop running (as the program's
// responsive requests do) or run on another thread. Every request is recorded; a handler
// chooses the answer. Connections are bounded: after maxConnections it accepts no more.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <functional>

class QTcpSocket;

namespace loopback {

struct RecordedRequest {
  QByteArray requestLine;  // "GET /path HTTP/1.0"
  QByteArray method, target, version;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;  // the bytes its Content-Length announced
  QByteArray Header(const QByteArray& name) const;
};

struct Answer {
  QByteArray bytes;        // sent as they stand once the request has arrived
  bool close = true;       // close the connection after sending
  // Stream this many further bytes ('x') in pieces after bytes (an oversized reply).
  qint64 streamBytes = 0;
  // The pieces' size and the pause between them (one byte now and then: a trickling reply).
  qint64 streamPiece = 64 * 1024;
  int streamIntervalMs = 1;
};

// "HTTP/1.0 <status>\r\nContent-Type: text/plain\r\n\r\n" + body.
Answer HttpAnswer(const QByteArray& body, int status = 200, const QByteArray& reason = "OK",
                  const QList<QPair<QByteArray, QByteArray>>& extraHeaders = {});
// Headers and part of a body, then silence with the connection held open.
Answer NeverEndingAnswer();
// Nothing at all: the request is read, the connection held open.
Answer SilentAnswer();

class LoopbackHttpServer : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<Answer(const RecordedRequest&)>;

  explicit LoopbackHttpServer(Handler handler, QObject* parent = nullptr);
  ~LoopbackHttpServer() override;

  bool Listen();
  quint16 Port() const;
  QString HostAndPort() const;  // "127.0.0.1:<port>"
  const QList<RecordedRequest>& Requests() const { return requests_; }
  void SetHandler(Handler handler) { handler_ = std::move(handler); }
  int maxConnections = 16;

 private:
  void OnConnection();
  void OnReadyRead(QTcpSocket* socket);

  QTcpServer server_;
  Handler handler_;
  QList<RecordedRequest> requests_;
  int connections_ = 0;
};

// A port on 127.0.0.1 where nothing listens (taken and released again).
quint16 UnusedPort();

}  // namespace loopback
