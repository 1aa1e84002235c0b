/*
 * Accepts local connections, gathers the bytes of each until a whole request is there, records it
 * and sends the answer the handler picks. Signals drive it all: a new connection leads to
 * OnConnection, arriving data to OnReadyRead, and a timer feeds streamed answers. What is known
 * about a connection (its bytes so far, whether it was answered) is kept in properties of its
 * socket.
 */
#include "tests/loopback/loopback_http_server.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace loopback {

// The first match wins and case is ignored. A missing header gives an empty value, which the
// Content-Length reading below turns into 0.
QByteArray RecordedRequest::Header(const QByteArray& name) const {
  for (const auto& h : headers)
    if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
  return {};
}

// No Content-Length is sent, so the end of the body is marked by closing the connection, which the
// returned answer asks for.
Answer HttpAnswer(const QByteArray& body, int status, const QByteArray& reason,
                  const QList<QPair<QByteArray, QByteArray>>& extraHeaders) {
  QByteArray bytes = "HTTP/1.0 " + QByteArray::number(status) + ' ' + reason + "\r\n";
  bytes += "Content-Type: text/plain\r\n";
  for (const auto& h : extraHeaders) bytes += h.first + ": " + h.second + "\r\n";
  bytes += "\r\n" + body;
  return Answer{bytes, true, 0};
}

Answer NeverEndingAnswer() {
  return Answer{"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n200 rock 7a0b", false, 0};
}

Answer SilentAnswer() { return Answer{QByteArray(), false, 0}; }

LoopbackHttpServer::LoopbackHttpServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
  connect(&server_, &QTcpServer::newConnection, this, &LoopbackHttpServer::OnConnection);
}

LoopbackHttpServer::~LoopbackHttpServer() { server_.close(); }

// Port 0 lets the system pick a free port, so Port() is meaningful only after this has succeeded.
bool LoopbackHttpServer::Listen() { return server_.listen(QHostAddress::LocalHost, 0); }

quint16 LoopbackHttpServer::Port() const { return server_.serverPort(); }

QString LoopbackHttpServer::HostAndPort() const {
  return QStringLiteral("127.0.0.1:%1").arg(Port());
}

void LoopbackHttpServer::OnConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    socket->setParent(this);
    // Counts connections over the server's whole life, not those open now: with the default of 16
    // the 17th is dropped even if the earlier ones have ended.
    if (++connections_ > maxConnections) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    socket->setProperty("buffer", QByteArray());
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }
}

void LoopbackHttpServer::OnReadyRead(QTcpSocket* socket) {
  if (socket->property("answered").toBool()) {
    socket->readAll();
    return;
  }
  // A request may arrive in several pieces, so the bytes are kept until the blank line that ends
  // the headers is found.
  QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
  if (buffer.size() > 4 * 1024 * 1024) {  // no test sends this much: a runaway client
    socket->abort();
    return;
  }
  socket->setProperty("buffer", buffer);
  const qsizetype end = buffer.indexOf("\r\n\r\n");
  if (end < 0) return;

  RecordedRequest request;
  const QList<QByteArray> lines = buffer.left(end).split('\n');
  request.requestLine = lines.value(0).trimmed();
  const QList<QByteArray> parts = request.requestLine.split(' ');
  request.method = parts.value(0);
  request.target = parts.value(1);
  request.version = parts.value(2);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon > 0) request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
  }
  // A request with a body is answered once the whole body has arrived.
  const qint64 length = request.Header("Content-Length").toLongLong();
  // The 4 is the blank line's "\r\n\r\n": with end at 40 and a length of 10, the answer waits for
  // 54 bytes.
  if (length > 0 && buffer.size() - (end + 4) < length) return;
  request.body = buffer.mid(end + 4, length > 0 ? length : 0);
  socket->setProperty("answered", true);
  requests_.append(request);

  const Answer answer = handler_ ? handler_(request) : HttpAnswer("", 404, "Not Found");
  if (!answer.bytes.isEmpty()) socket->write(answer.bytes);
  if (answer.streamBytes > 0) {
    // Feed the rest in pieces from the event loop, so the client reads while we write.
    auto remaining = std::make_shared<qint64>(answer.streamBytes);
    auto timer = new QTimer(socket);
    QPointer<QTcpSocket> guard(socket);
    connect(timer, &QTimer::timeout, socket, [guard, remaining, timer, close = answer.close,
                                              piece = qMax<qint64>(1, answer.streamPiece)] {
      if (!guard) return;
      if (*remaining <= 0 || guard->state() != QAbstractSocket::ConnectedState) {
        timer->stop();
        if (close && guard) guard->disconnectFromHost();
        return;
      }
      // Skips this tick while the client is slow to read, so unsent data does not pile up in
      // memory.
      if (guard->bytesToWrite() > 256 * 1024) return;
      // The last piece may be shorter: 100000 bytes in pieces of 65536 go out as 65536 and 34464,
      // and the next tick closes.
      const qint64 n = qMin<qint64>(*remaining, piece);
      guard->write(QByteArray(n, 'x'));
      *remaining -= n;
    });
    timer->start(qMax(1, answer.streamIntervalMs));
    return;
  }
  // disconnectFromHost sends what is still waiting to be written before it closes; abort would
  // discard it.
  if (answer.close) socket->disconnectFromHost();
}

quint16 UnusedPort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) return 1;
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

}  // namespace loopback
