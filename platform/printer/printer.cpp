#include "platform/printer/printer.h"

#include <cups/cups.h>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "platform/printer/pdf_job.h"

namespace printer {

namespace {

constexpr int kMaxListed = 100;  // sources and media types listed at most

QString Latin(const char* s) { return s != nullptr ? QString::fromUtf8(s) : QString(); }

// ---- calls to the scheduler on a worker thread ----------------------------------------------

std::atomic<int> gTimeoutMs{30000};
thread_local TSchedulerWait* tInnermostWait = nullptr;

// Where the scheduler is, as the calling thread's settings name it: the printing library keeps
// its server setting per thread, so a worker is told it.
struct TSchedulerAddress {
  QByteArray Host;
  int Port = 631;
  http_encryption_t Encryption = HTTP_ENCRYPTION_IF_REQUESTED;
  QString Text() const {
    return Host.startsWith('/') ? QString::fromUtf8(Host)
                                : QStringLiteral("%1:%2").arg(QString::fromUtf8(Host)).arg(Port);
  }
};

TSchedulerAddress CurrentAddress() {
  TSchedulerAddress a;
  a.Host = QByteArray(cupsServer());
  a.Port = ippPort();
  a.Encryption = cupsEncryption();
  return a;
}

// What one call shares between its worker and the waiting thread. The worker owns a share:
// a call that is given up returns at once, and its worker ends on its own.
struct TCallState {
  std::atomic<bool> cancel{false};  // given up: by the user or at the time limit
  volatile int connectCancel = 0;   // polled by the library while it connects
  QDeadlineTimer deadline;
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
};

// The library asks this whenever a wait on the connection has lasted a quarter second: 1 to
// go on waiting.
int KeepWaitingCallback(http_t*, void* data) {
  auto* s = static_cast<TCallState*>(data);
  return !s->cancel && !s->deadline.hasExpired() ? 1 : 0;
}

// A connection of a call, closed by the guard.
struct TConnection {
  http_t* http = nullptr;
  int error = 0;  // errno of a failed connect
  TConnection(const TSchedulerAddress& a, TCallState& s) {
    // This thread's own settings name the same scheduler (the library compares them with the
    // connection to tell a scheduler's queue from a printer reached directly).
    cupsSetServer(a.Host.startsWith('/') ? a.Host.constData()
                                         : QByteArray(a.Host + ':' + QByteArray::number(a.Port)).constData());
    cupsSetEncryption(a.Encryption);
    const qint64 left = s.deadline.remainingTime();
    const int ms = left < 0 ? 30000 : static_cast<int>(std::clamp<qint64>(left, 1, 3600000));
    http = httpConnect2(a.Host.constData(), a.Port, nullptr, AF_UNSPEC, a.Encryption, 1, 0, nullptr);
    if (http == nullptr) {
      error = EHOSTUNREACH;  // the address cannot be resolved
      return;
    }
    if (httpReconnect2(http, ms, const_cast<int*>(&s.connectCancel)) != 0) {
      error = httpError(http);
      httpClose(http);
      http = nullptr;
      return;
    }
    httpSetTimeout(http, 0.25, KeepWaitingCallback, &s);
  }
  ~TConnection() {
    if (http != nullptr) httpClose(http);
  }
  TConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;
};

enum class TCallEnd { Done, TimedOut, Cancelled };

// Runs body on a worker thread; the calling thread waits for it, running its TSchedulerWait,
// until the body is done, the time limit has passed or the wait cancels. The body holds a
// share of everything it uses: a call given up leaves it running on its own, and it ends soon
// after (each of its waits asks the state).
TCallEnd RunOnWorker(const std::shared_ptr<TCallState>& state, std::function<void()> body) {
  state->deadline = QDeadlineTimer(std::max(1, gTimeoutMs.load()));
  std::thread([state, body = std::move(body)] {
    try {
      body();
    } catch (...) {
    }
    std::lock_guard<std::mutex> lock(state->m);
    state->done = true;
    state->cv.notify_all();
  }).detach();
  TCallEnd end = TCallEnd::Done;
  std::exception_ptr waitFailure;
  std::unique_lock<std::mutex> lock(state->m);
  while (!state->done) {
    state->cv.wait_for(lock, std::chrono::milliseconds(20));
    if (state->done) break;
    if (state->deadline.hasExpired()) {
      end = TCallEnd::TimedOut;
      break;
    }
    lock.unlock();
    bool keep = true;
    try {
      keep = KeepWaitingForScheduler();
    } catch (...) {
      waitFailure = std::current_exception();
      keep = false;
    }
    lock.lock();
    if (!keep && !state->done) {
      end = TCallEnd::Cancelled;
      break;
    }
  }
  lock.unlock();
  if (end != TCallEnd::Done) {
    state->cancel = true;
    state->connectCancel = 1;
  }
  if (waitFailure) std::rethrow_exception(waitFailure);
  return end;
}

QString WhereText(const TSchedulerAddress& a) {
  return QStringLiteral("the print scheduler at %1").arg(a.Text());
}

QString TimedOutText(const TSchedulerAddress& a) {
  return QStringLiteral("%1 did not answer within %2 seconds")
      .arg(WhereText(a))
      .arg(std::max(1, (gTimeoutMs.load() + 500) / 1000));
}

// Why a call over a connection failed, in words, for a message that says what failed.
QString FailureOf(const TSchedulerAddress& a, const TConnection& c, const QString& scheduler) {
  const QString where = WhereText(a);
  if (c.http == nullptr) {
    // The printing library reports a connection that no address of the scheduler accepted (a
    // scheduler that stopped, a refused port) as "host is down", whatever the real cause was.
    const QString why = c.error == EHOSTDOWN ? QStringLiteral("nothing accepted the connection")
                        : c.error != 0       ? QString::fromLocal8Bit(std::strerror(c.error))
                                             : QStringLiteral("no connection");
    return QStringLiteral("%1 cannot be reached (%2)").arg(where, why);
  }
  const http_status_t status = httpGetStatus(c.http);
  if (status == HTTP_STATUS_OK || status == HTTP_STATUS_CONTINUE) {
    // The scheduler answered and refused: its own words.
    QString text = scheduler.trimmed();
    while (text.endsWith('.')) text.chop(1);
    return QStringLiteral("%1 refused it: %2")
        .arg(where, text.isEmpty() ? QStringLiteral("no reason given") : text);
  }
  if (status != HTTP_STATUS_ERROR && status != HTTP_STATUS_NONE)
    return QStringLiteral("%1 refused it: %2 %3")
        .arg(where)
        .arg(static_cast<int>(status))
        .arg(Latin(httpStatus(status)));
  const int err = httpError(c.http);
  if (err == ETIMEDOUT) return TimedOutText(a);
  if (err != 0)
    return QStringLiteral("the connection to %1 was lost (%2)")
        .arg(where, QString::fromLocal8Bit(std::strerror(err)));
  return QStringLiteral("%1 closed the connection without an answer").arg(where);
}

// A list of queues, freed with it.
struct TDestList {
  cups_dest_t* dests = nullptr;
  int count = 0;
  ~TDestList() { cupsFreeDests(count, dests); }
};

// The scheduler's queues. Empty when the scheduler cannot be reached in time.
struct TDests {
  std::shared_ptr<TDestList> list = std::make_shared<TDestList>();
  cups_dest_t* dests = nullptr;
  int count = 0;
  TDests() {
    auto state = std::make_shared<TCallState>();
    auto out = std::make_shared<TDestList>();
    const TSchedulerAddress address = CurrentAddress();
    if (RunOnWorker(state, [state, out, address] {
          TConnection c(address, *state);
          if (c.http != nullptr) out->count = cupsGetDests2(c.http, &out->dests);
        }) == TCallEnd::Done) {
      list = out;
      dests = list->dests;
      count = list->count;
    }
  }
};

// A paper's size in hundredths of a millimetre as a millimetre QPageSize of Qt's list when it is
// one, else a custom size.
QPageSize PageSizeOfHmm(int width, int length) {
  return QPageSize(QSizeF(width / 100.0, length / 100.0), QPageSize::Millimeter, QString(),
                   QPageSize::FuzzyMatch);
}

// A readable name made from a keyword: "label-tray" -> "Label Tray".
QString NameOfKeyword(const QString& keyword) {
  QStringList words = keyword.split(QRegularExpression("[-_]"), Qt::SkipEmptyParts);
  for (QString& w : words) w[0] = w[0].toUpper();
  return words.join(' ');
}

// The display texts and default choice of one option of a queue's PPD, in the PPD's order.
struct TPpdOption {
  QStringList Texts;
  int DefaultIndex = -1;
};

// Reads the queue's PPD (when it has one) for the texts of its paper sources and media types.
std::map<QString, TPpdOption> ReadPpdOptions(http_t* http, const QString& queue) {
  std::map<QString, TPpdOption> out;
  const char* file = cupsGetPPD2(http, queue.toUtf8().constData());
  if (file == nullptr) return out;
  const QString path = QFile::decodeName(file);
  if (ppd_file_t* ppd = ppdOpenFile(file)) {
    for (const char* keyword : {"InputSlot", "MediaType"}) {
      ppd_option_t* option = ppdFindOption(ppd, keyword);
      if (option == nullptr) continue;
      TPpdOption& o = out[QString::fromLatin1(keyword)];
      for (int i = 0; i < option->num_choices && i < kMaxListed; ++i) {
        o.Texts.append(QString::fromLatin1(option->choices[i].text).trimmed());
        if (qstrcmp(option->choices[i].choice, option->defchoice) == 0) o.DefaultIndex = i;
      }
    }
    ppdClose(ppd);
  }
  QFile::remove(path);
  return out;
}

struct TStore {
  std::map<QString, std::unique_ptr<TPrinter>> printers;
  QString current;
  bool listed = false;
  QStringList names;
};

TStore& Store() {
  static TStore store;
  return store;
}

void ListPrinters() {
  TStore& s = Store();
  if (s.listed) return;
  s.listed = true;
  s.names.clear();
  TDests dests;
  QString defaultName;
  for (int i = 0; i < dests.count; ++i) {
    if (dests.dests[i].instance != nullptr) continue;
    const QString name = Latin(dests.dests[i].name);
    s.names.append(name);
    if (dests.dests[i].is_default) defaultName = name;
  }
  if (s.names.isEmpty()) s.names.append(PdfFilePrinterName());
  if (s.current.isEmpty() || !s.names.contains(s.current))
    s.current = !defaultName.isEmpty() ? defaultName : s.names.first();
}

// The queue's capabilities as the scheduler tells them over a connection.
void ReadCapabilities(http_t* http, const QString& name_, TPrinterCapabilities& caps);

}  // namespace

int MediaTypeNumber(const QString& keyword) {
  const QString k = keyword.toLower();
  if (k == QLatin1String("stationery") || k == QLatin1String("plain")) return 1;
  if (k == QLatin1String("transparency")) return 2;
  if (k == QLatin1String("photographic-glossy") || k == QLatin1String("glossy")) return 3;
  // FNV-1a of the keyword, kept at 256 and above within 31 bits.
  uint32_t h = 2166136261u;
  for (const char c : k.toUtf8()) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<int>(256u + (h % 0x7FFFFE00u));
}

TPrinter::TPrinter(const QString& name, bool pdfFile) : name_(name), pdfFile_(pdfFile) {}

std::unique_ptr<TPrinter> TPrinter::Cups(const QString& name) {
  return std::unique_ptr<TPrinter>(new TPrinter(name, false));
}

std::unique_ptr<TPrinter> TPrinter::PdfFile() {
  return std::unique_ptr<TPrinter>(new TPrinter(PdfFilePrinterName(), true));
}

const TPrinterCapabilities& TPrinter::Capabilities() {
  if (!caps_) LoadCapabilities();
  return *caps_;
}

void TPrinter::LoadCapabilities() {
  TPrinterCapabilities caps;
  if (!pdfFile_) {
    auto state = std::make_shared<TCallState>();
    auto out = std::make_shared<TPrinterCapabilities>();
    const TSchedulerAddress address = CurrentAddress();
    const QString name = name_;
    if (RunOnWorker(state, [state, out, address, name] {
          TConnection c(address, *state);
          if (c.http != nullptr) ReadCapabilities(c.http, name, *out);
        }) == TCallEnd::Done)
      caps = *out;
  }
  caps_ = caps;
}

namespace {

void ReadCapabilities(http_t* http, const QString& name_, TPrinterCapabilities& caps) {
  cups_dest_t* dest = cupsGetNamedDest(http, name_.toUtf8().constData(), nullptr);
  if (dest == nullptr) return;
  struct TDestGuard {
    cups_dest_t* d;
    ~TDestGuard() { cupsFreeDests(1, d); }
  } destGuard{dest};
  cups_dinfo_t* info = cupsCopyDestInfo(http, dest);
  if (info == nullptr) return;
  // Copies: the scheduler makes copies for any queue that accepts more than one.
  if (ipp_attribute_t* a = cupsFindDestSupported(http, dest, info, "copies")) {
    int upper = 1;
    ippGetRange(a, 0, &upper);
    caps.Copies = upper > 1;
  }
  if (ipp_attribute_t* a = cupsFindDestDefault(http, dest, info, "printer-resolution")) {
    ipp_res_t units;
    int y = 0;
    int x = ippGetResolution(a, 0, &y, &units);
    if (units == IPP_RES_PER_CM) x = static_cast<int>(std::lround(x * 2.54));
    if (x >= 72 && x <= 1200) caps.Resolution = x;
  }
  // Names from the PPD, whose choices the scheduler lists in the same order; without one the
  // scheduler's own texts.
  const std::map<QString, TPpdOption> ppd = ReadPpdOptions(http, name_);
  auto textOf = [&](const char* ppdOption, const char* attribute, int i, const char* kw) {
    auto it = ppd.find(QString::fromLatin1(ppdOption));
    if (it != ppd.end() && i < it->second.Texts.size() && !it->second.Texts[i].isEmpty())
      return it->second.Texts[i];
    const QString local = Latin(cupsLocalizeDestValue(http, dest, info, attribute, kw));
    return local.isEmpty() || local == Latin(kw) ? NameOfKeyword(Latin(kw)) : local;
  };
  QString defaultSource;
  if (ipp_attribute_t* a = cupsFindDestDefault(http, dest, info, "media-source"))
    defaultSource = Latin(ippGetString(a, 0, nullptr));
  int ppdDefaultSource = -1;
  if (auto it = ppd.find(QStringLiteral("InputSlot")); it != ppd.end())
    ppdDefaultSource = it->second.DefaultIndex;
  if (ipp_attribute_t* a = cupsFindDestSupported(http, dest, info, "media-source")) {
    const int n = std::min(ippGetCount(a), kMaxListed);
    for (int i = 0; i < n; ++i) {
      const char* kw = ippGetString(a, i, nullptr);
      if (kw == nullptr) continue;
      TPaperSource src;
      src.Number = 256 + i;
      src.Keyword = Latin(kw);
      src.Name = textOf("InputSlot", "media-source", i, kw).left(24);
      if (src.Keyword == defaultSource || (defaultSource.isEmpty() && i == ppdDefaultSource))
        caps.DefaultSource = src.Number;
      caps.Bins.push_back(src);
    }
  }
  if (ipp_attribute_t* a = cupsFindDestSupported(http, dest, info, "media-type")) {
    const int n = std::min(ippGetCount(a), kMaxListed);
    for (int i = 0; i < n; ++i) {
      const char* kw = ippGetString(a, i, nullptr);
      if (kw == nullptr) continue;
      TMediaType mt;
      mt.Keyword = Latin(kw);
      mt.Number = MediaTypeNumber(mt.Keyword);
      mt.Name = textOf("MediaType", "media-type", i, kw).left(64);
      caps.MediaTypes.push_back(mt);
    }
  }
  const int mediaCount = cupsGetDestMediaCount(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
  for (int i = 0; i < mediaCount && i < 1000; ++i) {
    cups_size_t size;
    if (!cupsGetDestMediaByIndex(http, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size))
      continue;
    caps.Media.push_back({QSizeF(size.width / 100.0, size.length / 100.0),
                          QMarginsF(size.left / 100.0, size.top / 100.0, size.right / 100.0,
                                    size.bottom / 100.0)});
  }
  cups_size_t def;
  if (cupsGetDestMediaDefault(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &def)) {
    caps.DefaultMarginsMm =
        QMarginsF(def.left / 100.0, def.top / 100.0, def.right / 100.0, def.bottom / 100.0);
    caps.DefaultPaper = PageSizeOfHmm(def.width, def.length);
  }
  // The queue's own default paper, when it names one.
  if (ipp_attribute_t* a = cupsFindDestDefault(http, dest, info, "media")) {
    if (pwg_media_t* pwg = pwgMediaForPWG(ippGetString(a, 0, nullptr))) {
      caps.DefaultPaper = PageSizeOfHmm(pwg->width, pwg->length);
      if (cupsGetDestMediaByName(http, dest, info, pwg->pwg, CUPS_MEDIA_FLAGS_DEFAULT, &def))
        caps.DefaultMarginsMm =
            QMarginsF(def.left / 100.0, def.top / 100.0, def.right / 100.0, def.bottom / 100.0);
    }
  }
  cupsFreeDestInfo(info);
}

}  // namespace

TDevMode& TPrinter::DevMode() {
  if (!devModeReady_) {
    const TPrinterCapabilities& caps = Capabilities();
    devMode_ = TDevMode();
    if (caps.DefaultPaper.isValid())
      devMode_.SetPaper(caps.DefaultPaper);
    else if (QLocale().measurementSystem() == QLocale::ImperialUSSystem)
      // Without a printer's word the paper is the locale's: Letter where the US system is used.
      devMode_.SetPaperCode(DMPAPER_LETTER);
    devMode_.dmDefaultSource = static_cast<int16_t>(caps.DefaultSource);
    devModeReady_ = true;
  }
  return devMode_;
}

QMarginsF TPrinter::MarginsFor(const QPageSize& size) {
  const TPrinterCapabilities& caps = Capabilities();
  const QSizeF mm = size.size(QPageSize::Millimeter);
  for (const TMediaMargins& m : caps.Media)
    if (std::abs(m.SizeMm.width() - mm.width()) < 1.0 && std::abs(m.SizeMm.height() - mm.height()) < 1.0)
      return m.MarginsMm;
  return caps.DefaultMarginsMm;
}

QPageLayout TPrinter::PageLayout() {
  const TDevMode& dm = DevMode();
  const QPageSize size = dm.PageSize();
  QMarginsF m = MarginsFor(size);
  // The margins are the portrait sheet's; turned with the sheet for landscape.
  if (dm.Orientation() == QPageLayout::Landscape)
    m = QMarginsF(m.top(), m.right(), m.bottom(), m.left());
  QPageLayout layout(size, dm.Orientation(), QMarginsF(), QPageLayout::Millimeter);
  layout.setMode(QPageLayout::StandardMode);
  layout.setMargins(m);
  return layout;
}

QPoint TPrinter::PrintingOffset(int dpi) { return PageLayout().paintRectPixels(dpi).topLeft(); }

QSize TPrinter::PrintableSize(int dpi) { return PageLayout().paintRectPixels(dpi).size(); }

std::unique_ptr<TPrintDevice> TPrinter::NewJob() { return std::make_unique<TPdfJobDevice>(*this); }

QList<QPair<QString, QString>> TPrinter::JobOptions(const TDevMode& dm, int copies) {
  QList<QPair<QString, QString>> o;
  const auto add = [&o](const QString& k, const QString& v) { o.append(qMakePair(k, v)); };
  const QPageSize size = dm.PageSize();
  const QSizeF mm = size.size(QPageSize::Millimeter);
  const int wh = static_cast<int>(std::lround(mm.width() * 100));
  const int lh = static_cast<int>(std::lround(mm.height() * 100));
  // A custom paper of a standard size is sent by its standard name.
  pwg_media_t* pwg = pwgMediaForSize(wh, lh);
  if (pwg != nullptr && pwg->pwg != nullptr && QByteArray(pwg->pwg).startsWith("custom_") == false)
    add(QStringLiteral("media"), Latin(pwg->pwg));
  else
    add(QStringLiteral("media"), QStringLiteral("Custom.%1x%2mm")
                           .arg(QString::number(mm.width(), 'f', 1), QString::number(mm.height(), 'f', 1)));
  add(QStringLiteral("orientation-requested"), dm.Orientation() == QPageLayout::Landscape ? QStringLiteral("4") : QStringLiteral("3"));
  add(QStringLiteral("copies"), QString::number(std::max(1, copies)));
  if (copies > 1) add(QStringLiteral("collate"), QStringLiteral("true"));
  if (dm.dmFields & DM_DEFAULTSOURCE) {
    for (const TPaperSource& s : Capabilities().Bins)
      if (s.Number == dm.dmDefaultSource) add(QStringLiteral("media-source"), s.Keyword);
  }
  if ((dm.dmFields & DM_MEDIATYPE) && dm.dmMediaType != 0) {
    for (const TMediaType& t : Capabilities().MediaTypes)
      if (static_cast<uint32_t>(t.Number) == dm.dmMediaType) add(QStringLiteral("media-type"), t.Keyword);
  }
  // Label stock prints at its own size.
  add(QStringLiteral("print-scaling"), QStringLiteral("none"));
  add(QStringLiteral("fit-to-page"), QStringLiteral("false"));
  return o;
}

void TPrinter::Submit(const QString& pdfFile, const QString& title, int copies, const TDevMode& dm) {
  if (pdfFile_) {
    QString target = OutputFileName;
    if (target.isEmpty()) {
      QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
      if (folder.isEmpty()) folder = QDir::homePath();
      // A home without its documents folder gets one, as the desktop's own programs make it.
      QDir().mkpath(folder);
      QString base = QFileInfo(title).completeBaseName();
      if (base.isEmpty()) base = QStringLiteral("Label");
      target = folder + '/' + base + ".pdf";
      for (int n = 2; QFileInfo::exists(target) && n < 10000; ++n)
        target = QStringLiteral("%1/%2 (%3).pdf").arg(folder, base).arg(n);
    }
    QFile::remove(target + ".part");
    if (!QFile::copy(pdfFile, target + ".part"))
      throw PrintError(QStringLiteral("Cannot write \"%1\".").arg(target).toStdString());
    QFile::remove(target);
    if (!QFile::rename(target + ".part", target))
      throw PrintError(QStringLiteral("Cannot write \"%1\".").arg(target).toStdString());
    lastOutputFile_ = target;
    return;
  }
  const auto options = JobOptions(dm, copies);
  const QString jobTitle = title.isEmpty() ? QStringLiteral("Label") : QFileInfo(title).fileName();
  // Everything the worker uses is its own: a submission given up leaves it to end by itself.
  struct TSubmission {
    QList<QPair<QString, QString>> options;
    QByteArray queue;
    QByteArray title;
    std::unique_ptr<QFile> file;
    int id = 0;
    bool accepted = false;
    QString failure;
  };
  auto job = std::make_shared<TSubmission>();
  job->options = JobOptions(dm, copies);
  job->queue = name_.toUtf8();
  job->title = jobTitle.toUtf8();
  job->file = std::make_unique<QFile>(pdfFile);
  if (!job->file->open(QIODevice::ReadOnly))
    throw PrintError(QStringLiteral("Printing on \"%1\" failed: the print file cannot be read (%2).")
                         .arg(name_, job->file->errorString())
                         .toStdString());
  const TSchedulerAddress address = CurrentAddress();
  auto state = std::make_shared<TCallState>();
  const TCallEnd end = RunOnWorker(state, [state, job, address] {
    cups_option_t* opts = nullptr;
    int n = 0;
    for (const auto& [k, v] : job->options)
      n = cupsAddOption(k.toUtf8().constData(), v.toUtf8().constData(), n, &opts);
    TConnection c(address, *state);
    if (c.http != nullptr && !state->cancel) {
      // The job is created, its document sent in pieces and closed; the scheduler accepts the
      // job only with its answer to the last piece.
      const char* queue = job->queue.constData();
      if (cups_dest_t* dest = cupsGetNamedDest(c.http, queue, nullptr)) {
        cupsFreeDests(1, dest);
        job->id = cupsCreateJob(c.http, queue, job->title.constData(), n, opts);
      } else if (!state->cancel && httpGetStatus(c.http) == HTTP_STATUS_OK) {
        job->failure = QStringLiteral("%1 has no printer named \"%2\"")
                           .arg(WhereText(address), QString::fromUtf8(job->queue));
      }
      if (job->id > 0 && !state->cancel &&
          cupsStartDocument(c.http, queue, job->id, job->title.constData(), CUPS_FORMAT_PDF, 1) ==
              HTTP_STATUS_CONTINUE) {
        QByteArray chunk(65536, Qt::Uninitialized);
        bool sent = true;
        while (sent && !state->cancel) {
          const qint64 got = job->file->read(chunk.data(), chunk.size());
          if (got < 0) {
            job->failure = QStringLiteral("the print file cannot be read (%1)").arg(job->file->errorString());
            sent = false;
          } else if (got == 0) {
            break;
          } else {
            sent = cupsWriteRequestData(c.http, chunk.constData(), static_cast<size_t>(got)) ==
                   HTTP_STATUS_CONTINUE;
          }
        }
        if (sent && !state->cancel)
          job->accepted = cupsFinishDocument(c.http, queue) <= IPP_STATUS_OK_CONFLICTING;
      }
    }
    if (!job->accepted && job->failure.isEmpty())
      job->failure = FailureOf(address, c, Latin(cupsLastErrorString()));
    cupsFreeOptions(n, opts);
    if (job->id > 0 && (!job->accepted || state->cancel)) {
      // A job the scheduler created but did not receive whole, or that was given up, is
      // withdrawn.
      auto cleanup = std::make_shared<TCallState>();
      cleanup->deadline = QDeadlineTimer(5000);
      TConnection again(address, *cleanup);
      if (again.http != nullptr) cupsCancelJob2(again.http, job->queue.constData(), job->id, 0);
    }
  });
  if (end == TCallEnd::Cancelled) throw PrintCancelled();
  if (end == TCallEnd::Done && job->accepted) {
    lastJobId_ = job->id;
    return;
  }
  throw PrintError(QStringLiteral("The printer \"%1\" did not take the job: %2.")
                       .arg(name_, end == TCallEnd::TimedOut ? TimedOutText(address) : job->failure)
                       .toStdString());
}

// ---- talking to the print scheduler ----------------------------------------------------------

TSchedulerWait::TSchedulerWait(std::function<bool()> keepWaiting)
    : keepWaiting_(std::move(keepWaiting)), outer_(tInnermostWait) {
  tInnermostWait = this;
}

TSchedulerWait::~TSchedulerWait() { tInnermostWait = outer_; }

bool KeepWaitingForScheduler() {
  TSchedulerWait* w = tInnermostWait;
  return w == nullptr || !w->keepWaiting_ || w->keepWaiting_();
}

int SchedulerTimeoutMs() { return gTimeoutMs.load(); }

void SetSchedulerTimeoutMs(int ms) { gTimeoutMs = std::max(1, ms); }

// ---- the printers of this session -----------------------------------------------------------

QString PdfFilePrinterName() { return QStringLiteral("Print to PDF file"); }

QStringList PrinterNames() {
  ListPrinters();
  return Store().names;
}

TPrinter* CurrentPrinter() {
  ListPrinters();
  TStore& s = Store();
  auto it = s.printers.find(s.current);
  if (it == s.printers.end()) {
    auto p = s.current == PdfFilePrinterName() && !s.names.isEmpty() && s.names.first() == s.current
                 ? TPrinter::PdfFile()
                 : TPrinter::Cups(s.current);
    it = s.printers.emplace(s.current, std::move(p)).first;
  }
  return it->second.get();
}

bool SelectPrinter(const QString& name) {
  ListPrinters();
  if (!Store().names.contains(name)) return false;
  Store().current = name;
  return true;
}

void RefreshPrinters() {
  TStore& s = Store();
  s.printers.clear();
  s.listed = false;
}

void SetPrintServer(const QString& server) {
  cupsSetServer(server.isEmpty() ? nullptr : server.toUtf8().constData());
  TStore& s = Store();
  RefreshPrinters();
  s.current.clear();
}

// ---- paper sources and media types ----------------------------------------------------------

namespace {

template <class T>
void ListNamed(const std::vector<T>& items, int selected, std::vector<TNamedNumber>* list,
               int& index, int& number) {
  index = 0;
  number = 0;
  int added = 0;
  for (const T& item : items) {
    if (item.Name.trimmed().isEmpty()) continue;
    if (list != nullptr) list->push_back({item.Name, item.Number});
    if (item.Number == selected) {
      index = added;
      number = item.Number;
    }
    ++added;
  }
}

}  // namespace

void ListPaperBins(std::vector<TNamedNumber>* list, int& index, int& bin) {
  TPrinter* p = CurrentPrinter();
  ListNamed(p->Capabilities().Bins, p->DevMode().dmDefaultSource, list, index, bin);
}

void ListMediaTypes(std::vector<TNamedNumber>* list, int& index, int& mediaType) {
  TPrinter* p = CurrentPrinter();
  ListNamed(p->Capabilities().MediaTypes, static_cast<int>(p->DevMode().dmMediaType), list, index,
            mediaType);
}

int CurrentPaperBin() {
  int index = 0;
  int bin = 0;
  ListPaperBins(nullptr, index, bin);
  return bin;
}

void SetPaperBin(int16_t bin) {
  TDevMode& dm = CurrentPrinter()->DevMode();
  dm.dmDefaultSource = bin;
  dm.dmFields |= DM_DEFAULTSOURCE;
}

void SetMediaType(int mediaType) {
  TDevMode& dm = CurrentPrinter()->DevMode();
  dm.dmMediaType = static_cast<uint32_t>(mediaType);
  dm.dmFields |= DM_MEDIATYPE;
}

}  // namespace printer

#pragma GCC diagnostic pop
