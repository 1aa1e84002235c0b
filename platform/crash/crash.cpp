/*
 * Records a fatal signal in a text file that the next run can find, and sends reports to a server
 * as ZIP archives. InstallFatalSignalHandler fills the static path and program buffers before it
 * registers OnFatalSignal, which builds its report from them. The later steps are joined by the
 * caller: PendingReports lists the files, PackReport turns a text and a screenshot into archive
 * bytes, and SendReport passes those bytes to Post, through a worker thread when called on the
 * application's own thread.
 */
#include "platform/crash/crash.h"

#include <curl/curl.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/http/curl_proxy.h"

namespace crash {
namespace {

// Everything the handler needs, prepared outside it: it may only call what is safe in a signal.
char gReportPath[4096];
char gProgram[512];

// write() may take fewer bytes than offered: if it takes 4 of 10, the next call offers the last 6.
// A result of zero or less ends the text silently.
void WriteAll(int fd, const char* text, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, text, n);
    if (w <= 0) return;
    text += w;
    n -= size_t(w);
  }
}
void WriteText(int fd, const char* text) { WriteAll(fd, text, strlen(text)); }

// Digits fill the buffer from its end, lowest first, so nothing is reversed or allocated: 407
// stores '7', '0', '4'. The do loop runs once even for zero, which gives "0".
void WriteNumber(int fd, long value) {
  char digits[24];
  int i = sizeof digits;
  const bool negative = value < 0;
  unsigned long v = negative ? 0ul - unsigned(value) : unsigned(value);
  do {
    digits[--i] = char('0' + v % 10);
    v /= 10;
  } while (v && i > 1);
  if (negative) digits[--i] = '-';
  WriteAll(fd, digits + i, sizeof digits - size_t(i));
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGABRT: return "SIGABRT (aborted)";
    default: return "fatal signal";
  }
}

// Two digits (with a leading zero) of value, for the crash time.
void WriteTwoDigits(int fd, long value) {
  const char digits[2] = {char('0' + value / 10 % 10), char('0' + value % 10)};
  WriteAll(fd, digits, 2);
}

// The time now as "YYYY-MM-DD HH:MM:SS UTC", from the clock alone (nothing here may lock or
// allocate, so no gmtime).
void WriteUtcNow(int fd) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long long seconds = now.tv_sec;
  // 90061 seconds are 1 day and 3661 seconds, printed as 01:01:01.
  long long days = seconds / 86400;
  const long daySeconds = long(seconds % 86400);
  // Civil date of a day count since 1970-01-01 (proleptic Gregorian calendar).
  days += 719468;
  // The shifted count starts at 1 March of year 0, which puts the leap day last in a year; 146097
  // days make 400 years. 1970-01-01 becomes 719468: era 4, day 135080 of it.
  const long long era = days / 146097;
  const long dayOfEra = long(days - era * 146097);
  // Leap days come out before the division by 365: (135080 - 92 + 3 - 0) / 365 gives year 369, and
  // dayOfYear 306.
  const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March as 0, and five in a row from there hold 153 days. Day 306 gives mp 10,
  // hence 1 January; January and February belong to the next civil year, so 369 + 1600 + 1 = 1970.
  const long mp = (5 * dayOfYear + 2) / 153;
  const long day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const long month = mp < 10 ? mp + 3 : mp - 9;
  const long year = long(yearOfEra + era * 400) + (month <= 2 ? 1 : 0);
  WriteNumber(fd, year);
  WriteText(fd, "-");
  WriteTwoDigits(fd, month);
  WriteText(fd, "-");
  WriteTwoDigits(fd, day);
  WriteText(fd, " ");
  WriteTwoDigits(fd, daySeconds / 3600);
  WriteText(fd, ":");
  WriteTwoDigits(fd, daySeconds / 60 % 60);
  WriteText(fd, ":");
  WriteTwoDigits(fd, daySeconds % 60);
  WriteText(fd, " UTC");
}

void OnFatalSignal(int sig) {
  // The first fatal signal writes the report; the default action then ends the process.
  signal(sig, SIG_DFL);
  // The file is created only here, so a run without a fatal signal leaves nothing for
  // PendingReports to find.
  const int fd = open(gReportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    WriteText(fd, "Program: ");
    WriteText(fd, gProgram);
    WriteText(fd, "\nCrash time: ");
    WriteUtcNow(fd);
    WriteText(fd, "\nProcess: ");
    WriteNumber(fd, long(getpid()));
    WriteText(fd, "\nSignal: ");
    WriteNumber(fd, sig);
    WriteText(fd, " ");
    WriteText(fd, SignalName(sig));
    WriteText(fd, "\nBacktrace:\n");
    void* frames[64];
    const int n = backtrace(frames, 64);
    // Writes straight to the descriptor; backtrace_symbols would allocate its result.
    backtrace_symbols_fd(frames, n, fd);
    close(fd);
  }
  // The signal is not blocked in its own handler (SA_NODEFER), so this ends the process here, even
  // when the report could not be opened.
  raise(sig);
}

// Post can run on several threads, so libcurl's process-wide set-up goes through call_once.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

void InstallFatalSignalHandler(const QString& folder) {
  QDir().mkpath(folder);
  // backtrace() loads its unwinder on first use: do it now, not inside the handler.
  void* warm[2];
  backtrace(warm, 2);
  // The name is built now because formatting it allocates. Its time is that of the installation;
  // the crash time stands in the report's text.
  const QByteArray path = QFile::encodeName(
      QDir(folder).filePath(QStringLiteral("crash-%1-%2.txt")
                                .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")))
                                .arg(QCoreApplication::applicationPid())));
  qstrncpy(gReportPath, path.constData(), sizeof gReportPath);
  const QByteArray program = QCoreApplication::applicationFilePath().toUtf8();
  qstrncpy(gProgram, program.constData(), sizeof gProgram);
  // A stack overflow leaves no stack to run the handler on: it runs on a stack of its own.
  static std::vector<char> alternate;
  if (alternate.empty()) {
    // The kernel keeps this pointer, so the vector is static and sized only once: growing it later
    // could move the memory. sigaltstack applies to the calling thread.
    alternate.resize(std::max<size_t>(size_t(SIGSTKSZ), 64 * 1024));
    stack_t stack{};
    stack.ss_sp = alternate.data();
    stack.ss_size = alternate.size();
    stack.ss_flags = 0;
    sigaltstack(&stack, nullptr);
  }
  struct sigaction action {};
  action.sa_handler = &OnFatalSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
  for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(sig, &action, nullptr);
}

// The order comes from modification times, not names: QDir::Time puts the newest first and
// QDir::Reversed turns that round.
QStringList PendingReports(const QString& folder) {
  QStringList files;
  for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("crash-*.txt")}, QDir::Files,
                                                       QDir::Time | QDir::Reversed))
    files << f.absoluteFilePath();
  return files;
}

QByteArray PackReport(const TReport& report) {
  // minizip writes through file functions: a temporary file holds the archive.
  QTemporaryFile file;
  if (!file.open()) return {};
  const QByteArray name = QFile::encodeName(file.fileName());
  // Closing keeps the file on disk for minizip to open by name; QTemporaryFile removes it when it
  // goes out of scope.
  file.close();
  zipFile zf = zipOpen64(name.constData(), APPEND_STATUS_CREATE);
  if (!zf) return {};
  bool ok = true;
  // Each step runs only while ok holds, so the first failure skips the rest and is remembered.
  const auto add = [&](const char* entry, const QByteArray& bytes) {
    zip_fileinfo info{};
    const QDateTime now = QDateTime::currentDateTime();
    info.tmz_date.tm_year = uInt(now.date().year());
    // minizip counts months from 0, QDate from 1: March is stored as 2.
    info.tmz_date.tm_mon = uInt(now.date().month() - 1);
    info.tmz_date.tm_mday = uInt(now.date().day());
    info.tmz_date.tm_hour = uInt(now.time().hour());
    info.tmz_date.tm_min = uInt(now.time().minute());
    info.tmz_date.tm_sec = uInt(now.time().second());
    ok = ok && zipOpenNewFileInZip64(zf, entry, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                     Z_DEFAULT_COMPRESSION, bytes.size() > 0xffffffffLL) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zf, bytes.constData(), unsigned(bytes.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
  };
  add("report.txt", report.Text.toUtf8());
  if (!report.ScreenshotPng.isEmpty()) add("screenshot.png", report.ScreenshotPng);
  // zipClose stands before ok so that it runs after a failed entry too and releases the handle.
  ok = zipClose(zf, nullptr) == ZIP_OK && ok;
  if (!ok) return {};
  QFile in(file.fileName());
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

QList<QPair<QString, QByteArray>> UnpackReport(const QByteArray& zip) {
  constexpr qint64 kMaxEntry = 64 * 1024 * 1024;
  QTemporaryFile file;
  if (!file.open() || file.write(zip) != zip.size()) return {};
  // minizip reads through a handle of its own, so the bytes must leave Qt's buffer first.
  file.flush();
  QList<QPair<QString, QByteArray>> entries;
  unzFile uf = unzOpen64(QFile::encodeName(file.fileName()).constData());
  if (!uf) return {};
  for (int status = unzGoToFirstFile(uf); status == UNZ_OK && entries.size() < 16;
       status = unzGoToNextFile(uf)) {
    // The last byte is kept from minizip, so a name that fills the rest still ends in a zero.
    char name[256] = {};
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(uf, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK ||
        qint64(info.uncompressed_size) > kMaxEntry || unzOpenCurrentFile(uf) != UNZ_OK) {
      entries.clear();
      break;
    }
    QByteArray bytes(qsizetype(info.uncompressed_size), Qt::Uninitialized);
    const int read = bytes.isEmpty() ? 0 : unzReadCurrentFile(uf, bytes.data(), unsigned(bytes.size()));
    unzCloseCurrentFile(uf);
    // A short or failed read also drops the entries read before it; break rather than return lets
    // unzClose run.
    if (read != bytes.size()) {
      entries.clear();
      break;
    }
    entries.append({QString::fromUtf8(name), bytes});
  }
  unzClose(uf);
  return entries;
}

namespace {

TSendFailure FailureOf(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      return TSendFailure::NoConnection;
    case CURLE_OPERATION_TIMEDOUT:
      return TSendFailure::Timeout;
    default:
      return TSendFailure::Other;
  }
}

TSendResult Post(const QString& url, const QList<QPair<QString, QString>>& fields,
                 const QByteArray& zip, const http::Proxy& proxy, int timeoutMs) {
  GlobalInit();
  TSendResult result;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
  if (!easy) return result;
  CURL* c = easy.get();
  curl_mime* mime = curl_mime_init(c);
  // libcurl uses the mime and the header list by pointer during the transfer, so their owners must
  // outlive curl_easy_perform. Part names and data are copied, so n and v may end with each pass.
  std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mimeOwner(mime, &curl_mime_free);
  for (const auto& [name, value] : fields) {
    curl_mimepart* part = curl_mime_addpart(mime);
    const QByteArray n = name.toUtf8(), v = value.toUtf8();
    curl_mime_name(part, n.constData());
    curl_mime_data(part, v.constData(), size_t(v.size()));
  }
  curl_mimepart* file = curl_mime_addpart(mime);
  curl_mime_name(file, "report");
  curl_mime_filename(file, "report.zip");
  curl_mime_type(file, "application/zip");
  curl_mime_data(file, zip.constData(), size_t(zip.size()));

  const QByteArray u = url.toUtf8();
  curl_easy_setopt(c, CURLOPT_URL, u.constData());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_MIMEPOST, mime);
  // The body follows the headers at once, without waiting for a "100 Continue".
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headersOwner(headers, &curl_slist_free_all);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  // Keeps libcurl from using signals for timeouts, as this may be a worker thread.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  http::ApplyProxy(c, proxy);
  // libcurl takes 0 as no limit, hence the floor of one second. 30000 allows 30 s in all and 15 s
  // to connect; 500 becomes 1 s for both.
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(qMax(1000, timeoutMs)));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(qMin(15000, qMax(1000, timeoutMs))));
  // The answer's body is dropped, but its full size is returned: any other count makes libcurl
  // fail the transfer.
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, +[](char*, size_t s, size_t n, void*) { return s * n; });
  const CURLcode code = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  result.HttpStatus = int(status);
  if (code != CURLE_OK) {
    result.Failure = FailureOf(code);
  } else if (status < 200 || status > 299) {
    result.Failure = TSendFailure::HttpStatus;
  } else {
    result.Ok = true;
    result.Failure = TSendFailure::None;
  }
  return result;
}

}  // namespace

// Off the application's thread this blocks in Post. On it, a nested event loop keeps handling
// events, so the caller must expect user actions before this returns.
TSendResult SendReport(const QString& url, const QList<QPair<QString, QString>>& fields,
                       const QByteArray& zip, const http::Proxy& proxy, int timeoutMs) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return Post(url, fields, zip, proxy, timeoutMs);
  TSendResult result;
  QEventLoop loop;
  std::unique_ptr<QThread> worker(QThread::create([&] { result = Post(url, fields, zip, proxy, timeoutMs); }));
  // The quit is queued so that a worker that finishes before exec() still ends the loop; a direct
  // call would come too early and be lost.
  QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  worker->start();
  loop.exec();
  // The loop can also end because the application quits. Waiting keeps the references the worker
  // uses alive and completes result before it is read.
  worker->wait();
  return result;
}

}  // namespace crash
