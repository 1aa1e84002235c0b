#include "platform/base/file_io.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qfile {

namespace {

constexpr qsizetype kBufferBytes = qsizetype(256) * 1024;

// Qt's text for a failure of its own, or the system's when Qt has none to give.
QString ReasonOf(const QFileDevice& file, int savedErrno) {
  QString reason = file.errorString();
  if (file.error() == QFileDevice::NoError || reason.isEmpty() ||
      reason == QLatin1String("Unknown error")) {
    if (savedErrno != 0) return QString::fromLocal8Bit(std::strerror(savedErrno));
    return QStringLiteral("The file could not be written completely.");
  }
  return reason;
}

}  // namespace

TAtomicFile::TAtomicFile(const QString& fileName) : fileName_(fileName), file_(fileName) {
  // A file that cannot be replaced as a whole is not written into in place either.
  file_.setDirectWriteFallback(false);
}

TAtomicFile::~TAtomicFile() {
  if (!done_) Cancel();
}

bool TAtomicFile::Fail(const QString& reason) {
  if (!failed_) error_ = reason;
  failed_ = true;
  Discard();
  return false;
}

void TAtomicFile::Discard() {
  if (!open_) return;
  // After cancelWriting(), commit() removes the temporary file and leaves the target alone.
  file_.cancelWriting();
  file_.commit();
  open_ = false;
}

bool TAtomicFile::Open() {
  if (open_ || done_) return Fail(QStringLiteral("The file is already open."));
  // Unbuffered: Qt's own buffer is written out in commit() without its failure being noticed,
  // so the helper keeps the buffer and checks every write of it.
  errno = 0;
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return Fail(ReasonOf(file_, errno));
  open_ = true;
  buffer_.reserve(kBufferBytes);
  return true;
}

bool TAtomicFile::Drain() {
  const char* p = buffer_.constData();
  qsizetype left = buffer_.size();
  while (left > 0) {
    errno = 0;
    const qint64 written = file_.write(p, left);
    // A short write is followed by another, which then reports the system's reason.
    if (written <= 0) {
      const int saved = errno;
      buffer_.clear();
      return Fail(ReasonOf(file_, saved));
    }
    p += written;
    left -= written;
  }
  buffer_.clear();
  return true;
}

bool TAtomicFile::Write(const char* data, qsizetype size) {
  if (failed_) return false;
  if (!open_ || done_) return Fail(QStringLiteral("The file is not open for writing."));
  if (size <= 0) return true;
  if (buffer_.size() + size > kBufferBytes) {
    if (!Drain()) return false;
    if (size >= kBufferBytes) {
      buffer_ = QByteArray::fromRawData(data, size);
      const bool ok = Drain();
      buffer_ = QByteArray();
      buffer_.reserve(kBufferBytes);
      return ok;
    }
  }
  buffer_.append(data, size);
  return true;
}

bool TAtomicFile::Commit() {
  if (failed_) {
    done_ = true;
    return false;
  }
  if (!open_ || done_) return Fail(QStringLiteral("The file is not open for writing."));
  done_ = true;
  if (!Drain()) return false;
  errno = 0;
  if (!file_.flush() || file_.error() != QFileDevice::NoError) return Fail(ReasonOf(file_, errno));
  // Some file systems (network, quota) report a failed write only when the data reach the
  // disc; the replacement ignores that, so it is asked here first.
  if (const int fd = file_.handle(); fd >= 0) {
    int rc;
    do {
      rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno != EINVAL && errno != ENOTSUP)
      return Fail(QString::fromLocal8Bit(std::strerror(errno)));
  }
  errno = 0;
  const bool committed = file_.commit();
  const int saved = errno;
  open_ = false;
  if (!committed) {
    failed_ = true;
    error_ = ReasonOf(file_, saved);
    return false;
  }
  return true;
}

void TAtomicFile::Cancel() {
  Discard();
  done_ = true;
}

bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes, QString* error) {
  TAtomicFile file(fileName);
  if (file.Open() && file.Write(bytes) && file.Commit()) return true;
  if (error) *error = file.ErrorString();
  return false;
}

ReadStatus ReadRegularFile(const QString& fileName, qint64 maxBytes, QByteArray* out,
                           QString* error) {
  out->clear();
  auto fail = [error](ReadStatus status, const QString& reason) {
    if (error) *error = reason;
    return status;
  };
  auto failErrno = [&fail](ReadStatus status, int code) {
    return fail(status, QString::fromLocal8Bit(std::strerror(code)));
  };
  if (fileName.isEmpty()) return fail(ReadStatus::Missing, QStringLiteral("No file was named."));
  const QByteArray path = QFile::encodeName(fileName);
  // Opened without waiting, and its kind taken from what was opened: opening a pipe for
  // reading would otherwise block until someone writes to it.
  const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int code = errno;
    return failErrno(code == ENOENT || code == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed,
                     code);
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return failErrno(ReadStatus::Failed, errno);
  if (!S_ISREG(st.st_mode)) return fail(ReadStatus::NotAFile, QStringLiteral("This is not a regular file."));
  if (st.st_size > maxBytes) return fail(ReadStatus::TooLarge, QStringLiteral("The file is too large."));
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

  // Only the file's own size is allocated, never the cap.
  QByteArray bytes;
  bytes.resize(qsizetype(st.st_size));
  qsizetype got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return failErrno(ReadStatus::Failed, errno);
    }
    if (n == 0) break;  // the file shrank while it was read
    got += n;
  }
  bytes.truncate(got);
  // Anything beyond the size seen at the start means the file grew: refused, never cut off.
  char probe;
  ssize_t extra;
  do {
    extra = ::read(fd, &probe, 1);
  } while (extra < 0 && errno == EINTR);
  if (extra < 0) return failErrno(ReadStatus::Failed, errno);
  if (extra > 0) return fail(ReadStatus::TooLarge, QStringLiteral("The file is too large."));
  *out = std::move(bytes);
  return ReadStatus::Ok;
}

}  // namespace qfile
