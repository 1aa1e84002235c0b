/*
 * Drives each GET as one libcurl easy handle inside a multi handle, so that the waiting loop can
 * look at cancellation and server silence between steps. The library calls back into a Transfer
 * record, which collects headers and body or passes the body on, and notes why a callback refused
 * data. Get then turns flags, library code and HTTP status into one Outcome. A cancel token
 * reaches the loop through shared state that names the running multi handle. GetWhileResponsive
 * runs the same Get on a worker thread and joins it before returning.
 */
#include "platform/http/http_client.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <chrono>
#include <mutex>

#include "platform/http/curl_proxy.h"

namespace http {

// The flag is atomic and read without the lock; the mutex guards multi, which the transfer's
// thread sets and clears while another thread may be cancelling.
struct CancelToken::State {
  std::atomic<bool> cancelled{false};
  std::mutex mutex;
  CURLM* multi = nullptr;  // the transfer to wake, while one runs
};

CancelToken::CancelToken() : state_(std::make_shared<State>()) {}

// The flag is set before the handle is looked up: a transfer that registers later finds it on its
// next loop turn, and one already registered is woken from its poll. Holding the lock during the
// wake-up keeps the handle from being unregistered, and then freed, in the middle of the call.
void CancelToken::Cancel() const {
  state_->cancelled = true;
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->multi) curl_multi_wakeup(state_->multi);
}

bool CancelToken::IsCancelled() const { return state_->cancelled; }

Proxy Proxy::Chosen(bool use, const QString& server, int port, bool environmentOtherwise) {
  Proxy proxy;
  if (!use || server.trimmed().isEmpty()) {
    proxy.useEnvironment = environmentOtherwise;
    return proxy;
  }
  proxy.host = server.trimmed();
  // Port 70000 becomes 0, which ApplyProxy leaves unset, instead of wrapping to 4464 in 16 bits.
  proxy.port = port > 0 && port <= 65535 ? quint16(port) : 0;
  return proxy;
}

void ApplyProxy(CURL* easy, const Proxy& proxy) {
  const QByteArray host = proxy.host.isEmpty()
                              ? QByteArray()
                              : (proxy.host.contains(QLatin1String("://")) ? proxy.host.toUtf8()
                                                                          : "http://" + proxy.host.toUtf8());
  // The proxy is ours to choose: an empty string also keeps the environment's proxy out; left
  // unset, the network library reads the environment's. (The library copies the strings.)
  if (!host.isEmpty() || !proxy.useEnvironment) {
    curl_easy_setopt(easy, CURLOPT_PROXY, host.constData());
    // An empty exception list overrides the environment's "no_proxy", which could otherwise send
    // some hosts past the chosen proxy.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
  }
  if (!host.isEmpty() && proxy.port != 0) curl_easy_setopt(easy, CURLOPT_PROXYPORT, long(proxy.port));
}

QByteArray Result::Header(const QByteArray& name) const {
  for (const auto& h : headers)
    if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
  return {};
}

namespace {

using Clock = std::chrono::steady_clock;

// Transfers may start on several threads; call_once makes the later ones wait until the library's
// global set-up is done.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the two callbacks share with Get. It lives on Get's stack and the library holds its
// address, so it must stay in place until the transfer has ended.
struct Transfer {
  Result* result = nullptr;
  CURL* easy = nullptr;
  const std::function<bool(const char*, qint64, qint64)>* sink = nullptr;
  qint64 maxBody = 0;
  qint64 received = 0;
  bool tooLarge = false;
  bool sinkFailed = false;
  Clock::time_point lastActivity = Clock::now();
};

// Returning less than n makes the library end the transfer with a write error; tooLarge and
// sinkFailed tell Get which of the two reasons it was.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  t->lastActivity = Clock::now();
  // Checked before anything is stored: with a cap of 100 and 90 received, a piece of 20 is refused
  // whole and received stays 90.
  if (t->received + qint64(n) > t->maxBody) {
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  t->received += qint64(n);
  if (t->sink && *t->sink) {
    curl_off_t announced = -1;
    if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) != CURLE_OK)
      announced = -1;
    if (!(*t->sink)(data, qint64(n), qint64(announced))) {
      t->sinkFailed = true;
      return 0;
    }
    return n;
  }
  t->result->body.append(data, qsizetype(n));
  return n;
}

// The library hands over one header line per call. The blank line that closes a block has no colon
// and falls through; n is returned even for ignored lines, since another count would abort the
// transfer.
size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  t->lastActivity = Clock::now();
  const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
  if (line.startsWith("HTTP/")) {
    // A new answer (after a proxy's or a 100 Continue's) starts a new header block.
    t->result->statusLine = line;
    t->result->headers.clear();
  } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
    // Bounds the memory a reply can claim through headers: from the 501st on they are dropped
    // while the transfer goes on.
    if (t->result->headers.size() < 500)
      t->result->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
  }
  return n;
}

struct EasyDeleter {
  void operator()(CURL* c) const { if (c) curl_easy_cleanup(c); }
};
struct MultiDeleter {
  void operator()(CURLM* m) const { if (m) curl_multi_cleanup(m); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { if (l) curl_slist_free_all(l); }
};

// Registers the running transfer with the cancel token for as long as it runs.
class CancelLink {
 public:
  CancelLink(const CancelToken& token, CURLM* multi) : state_(token.state()) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->multi = multi;
  }
  // Waits for a Cancel that is just waking the handle, so the handle is not freed under it.
  ~CancelLink() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->multi = nullptr;
  }

 private:
  std::shared_ptr<CancelToken::State> state_;
};

QString ReasonOf(const QByteArray& statusLine, int status) {
  // "HTTP/1.0 500 Internal Server Error" -> "500 Internal Server Error"
  const qsizetype blank = statusLine.indexOf(' ');
  if (blank > 0) return QString::fromLatin1(statusLine.mid(blank + 1));
  return QString::number(status);
}

}  // namespace

Result Get(const Request& request, const CancelToken& cancel) {
  GlobalInit();
  Result result;
  const QString url = request.url.trimmed();
  if (url.isEmpty() || !(url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                         url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))) {
    result.outcome = Outcome::InvalidRequest;
    result.errorText = QStringLiteral("The address \"%1\" is not a web address.").arg(url);
    return result;
  }
  if (cancel.IsCancelled()) {
    result.outcome = Outcome::Cancelled;
    result.errorText = QStringLiteral("The request was cancelled.");
    return result;
  }

  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!easy || !multi) {
    result.errorText = QStringLiteral("The network library could not be started.");
    return result;
  }

  Transfer transfer;
  transfer.result = &result;
  transfer.easy = easy.get();
  transfer.sink = &request.bodySink;
  transfer.maxBody = qMax<qint64>(0, request.maxBodyBytes);
  char errorBuffer[CURL_ERROR_SIZE] = {};

  const QByteArray urlBytes = url.toUtf8();
  const QByteArray referrer = request.referrer.toUtf8();
  const QByteArray agent = request.userAgent.toUtf8();
  // The library keeps a pointer to this list instead of copying it, so it has to outlive the
  // transfer.
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  for (const auto& h : request.headers) {
    const QByteArray line = h.first + ": " + h.second;
    curl_slist* next = curl_slist_append(headers.get(), line.constData());
    // Appending returns the list's head, which from the second header on is the pointer already
    // owned; without release, reset would free the list it is about to keep.
    if (next) { (void)headers.release(); headers.reset(next); }
  }

  CURL* c = easy.get();
  curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // With no redirects allowed, a 302 is the final answer and ends as HttpError.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.maxRedirects > 0 ? 1L : 0L);
  if (request.maxRedirects > 0) {
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, long(request.maxRedirects));
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  }
  // Keeps the library from using signals for time-outs, which do not suit a process with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION,
                   request.http10 ? long(CURL_HTTP_VERSION_1_0) : long(CURL_HTTP_VERSION_1_1));
  ApplyProxy(c, request.proxy);
  if (!referrer.isEmpty()) curl_easy_setopt(c, CURLOPT_REFERER, referrer.constData());
  if (!agent.isEmpty()) curl_easy_setopt(c, CURLOPT_USERAGENT, agent.constData());
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  // At least 1 ms, because 0 would mean the library's own default time-out.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(1, request.connectTimeoutMs)));
  if (request.totalTimeoutMs > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(request.totalTimeoutMs));
  // Refuses a reply whose announced length is over the cap before its body is read; WriteBody
  // catches those that announce none.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(transfer.maxBody));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &ReadHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);

  curl_multi_add_handle(multi.get(), c);
  CURLcode code = CURLE_OK;
  bool cancelled = false;
  bool readTimedOut = false;
  {
    // The block ends the registration before the multi handle is cleaned up.
    CancelLink link(cancel, multi.get());
    bool connected = false;
    const auto readLimit = std::chrono::milliseconds(qMax(1, request.readTimeoutMs));
    int running = 1;
    while (true) {
      if (cancel.IsCancelled()) { cancelled = true; break; }
      const CURLMcode mc = curl_multi_perform(multi.get(), &running);
      if (mc != CURLM_OK) {
        code = CURLE_FAILED_INIT;
        qstrncpy(errorBuffer, curl_multi_strerror(mc), sizeof errorBuffer);
        break;
      }
      if (running == 0) {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
          if (msg->msg == CURLMSG_DONE) code = msg->data.result;
        break;
      }
      if (!connected) {
        curl_off_t connectTime = 0;
        // The connect time stays 0 until the connection stands. The silence clock restarts here,
        // so 12 seconds spent connecting do not count against a read limit of 5.
        if (curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK && connectTime > 0) {
          connected = true;
          transfer.lastActivity = Clock::now();
        }
      } else if (Clock::now() - transfer.lastActivity > readLimit) {
        readTimedOut = true;
        break;
      }
      // Sleeps until there is traffic or a wake-up, but 100 ms at most, so that the silence limit
      // is also checked when nothing arrives.
      curl_multi_poll(multi.get(), nullptr, 0, 100, nullptr);
    }
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_multi_remove_handle(multi.get(), c);
  result.httpStatus = int(status);

  // The buffer's text is the more specific one; it can be empty, and then the general text for the
  // code serves.
  const QString detail = QString::fromLocal8Bit(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
  // The order matters: cancelling and the silence limit leave the loop with code still CURLE_OK,
  // and a refusal by WriteBody shows up as a plain write error, so these flags are asked before
  // the code and the status.
  if (cancelled) {
    result.outcome = Outcome::Cancelled;
    result.body.clear();
    result.errorText = QStringLiteral("The request was cancelled.");
  } else if (readTimedOut) {
    result.outcome = Outcome::Timeout;
    result.body.clear();
    result.errorText = QStringLiteral("The server did not answer within %1 seconds.")
                           .arg(qMax(1, request.readTimeoutMs / 1000));
  } else if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    result.outcome = Outcome::TooLarge;
    result.body.clear();
    result.errorText = QStringLiteral("The server's reply is larger than %1 bytes.").arg(transfer.maxBody);
  } else if (transfer.sinkFailed) {
    result.outcome = Outcome::NetworkError;
    result.errorText = QStringLiteral("The received data could not be stored.");
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    result.outcome = Outcome::Timeout;
    result.errorText = detail;
  } else if (code != CURLE_OK) {
    result.outcome = Outcome::NetworkError;
    result.errorText = detail;
  } else if (status < 200 || status > 299) {
    result.outcome = Outcome::HttpError;
    result.errorText = QStringLiteral("The server answered \"%1\".").arg(ReasonOf(result.statusLine, int(status)));
  } else {
    result.outcome = Outcome::Ok;
  }
  return result;
}

Result GetWhileResponsive(const Request& request, const CancelToken& cancel) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return Get(request, cancel);
  Result result;
  QEventLoop loop;
  // The worker writes into this function's result, but has its own copies of the request and the
  // token; the token's copy shares its state, so a Cancel from the window reaches it.
  std::unique_ptr<QThread> worker(QThread::create([&result, request, cancel] {
    result = Get(request, cancel);
  }));
  // Queued, so that a worker that finishes before exec begins still ends the loop; a direct quit
  // would be lost then.
  QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  worker->start();
  // Events are handled in here, so the caller's own handlers can run again before this function
  // returns.
  loop.exec();
  // The loop also ends when the application quits: the transfer must not outlive the wait.
  if (!worker->isFinished()) cancel.Cancel();
  // Only after the join may result be read or go out of scope.
  worker->wait();
  return result;
}

}  // namespace http
