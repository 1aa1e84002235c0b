#include "platform/base/file_io.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qfile {

namespace {

constexpr qsizetype kBufferBytes = qsizetype(256) * 1024;

QString SystemReason(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

}  // namespace

QByteArray NativePath(const QString& fileName) {
  const QByteArray encoded = QFile::encodeName(fileName);
  if (!fileName.contains(QChar::ReplacementCharacter)) return encoded;
  struct stat st {};
  if (::lstat(encoded.constData(), &st) == 0) return encoded;  // a name that has U+FFFD itself
  const QStringList parts = fileName.split(QLatin1Char('/'));
  QByteArray path;  // the native path of the parts so far
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString& part = parts[i];
    QByteArray native = QFile::encodeName(part);
    if (part.contains(QChar::ReplacementCharacter)) {
      const QByteArray folder = i == 0 ? QByteArray(".") : path.isEmpty() ? QByteArray("/") : path;
      if (DIR* d = ::opendir(folder.constData())) {
        QByteArray found;
        int matches = 0;
        while (const dirent* e = ::readdir(d)) {
          const QByteArray name(e->d_name);
          if (QFile::decodeName(name) == part && ++matches == 1) found = name;
        }
        ::closedir(d);
        if (matches == 1) native = found;  // two that read the same: neither is guessed
      }
    }
    if (i > 0) path += '/';
    path += native;
  }
  return path;
}

bool IsRegularFile(const QString& fileName) {
  struct stat st {};
  return !fileName.isEmpty() && ::stat(NativePath(fileName).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

TAtomicFile::TAtomicFile(const QString& fileName) : fileName_(fileName) {}

TAtomicFile::~TAtomicFile() {
  if (!done_) Cancel();
}

bool TAtomicFile::Fail(const QString& reason) {
  if (!failed_) error_ = reason;
  failed_ = true;
  Discard();
  return false;
}

bool TAtomicFile::FailErrno(int code) { return Fail(SystemReason(code)); }

void TAtomicFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.isEmpty()) ::unlink(temp_.constData());
  temp_.clear();
  open_ = false;
}

bool TAtomicFile::Open() {
  if (open_ || done_) return Fail(QStringLiteral("The file is already open."));
  if (fileName_.isEmpty()) return Fail(QStringLiteral("No file was named."));
  target_ = NativePath(fileName_);
  struct stat st {};
  // A link stays a link: the file it leads to is replaced.
  if (::lstat(target_.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* resolved = ::realpath(target_.constData(), nullptr)) {
      target_ = QByteArray(resolved);
      std::free(resolved);
    }
  }
  const bool existing = ::stat(target_.constData(), &st) == 0;
  if (existing && S_ISDIR(st.st_mode)) return FailErrno(EISDIR);
  if (existing && ::access(target_.constData(), W_OK) != 0) return FailErrno(errno);
  // A short name of its own in the same folder, so that the replacement is a rename and a
  // target name as long as the folder allows leaves room for it.
  const qsizetype slash = target_.lastIndexOf('/');
  const QByteArray folder = slash < 0 ? QByteArray() : target_.left(slash + 1);
  for (int attempt = 0; attempt < 64 && fd_ < 0; ++attempt) {
    temp_ = folder + ".qtmp-" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
    // A new file gets the permissions the user's mask leaves; a replaced one keeps its own.
    fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, existing ? 0600 : 0666);
    if (fd_ < 0 && errno != EEXIST) {
      const int code = errno;
      temp_.clear();
      return FailErrno(code);
    }
  }
  if (fd_ < 0) {
    temp_.clear();
    return FailErrno(EEXIST);
  }
  if (existing) ::fchmod(fd_, st.st_mode & 07777);
  open_ = true;
  buffer_.reserve(kBufferBytes);
  return true;
}

bool TAtomicFile::Drain() {
  const char* p = buffer_.constData();
  qsizetype left = buffer_.size();
  while (left > 0) {
    const ssize_t written = ::write(fd_, p, size_t(left));
    if (written < 0 && errno == EINTR) continue;
    // A short write is followed by another, which then reports the system's reason.
    if (written <= 0) {
      const int code = written < 0 ? errno : EIO;
      buffer_.clear();
      return FailErrno(code);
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
  // Some file systems (network, quota) report a failed write only when the data reach the
  // disc; the replacement ignores that, so it is asked here first.
  int rc;
  do {
    rc = ::fsync(fd_);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0 && errno != EINVAL && errno != ENOTSUP) return FailErrno(errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) return FailErrno(errno);
  if (::rename(temp_.constData(), target_.constData()) != 0) return FailErrno(errno);
  temp_.clear();
  open_ = false;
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
  const QByteArray path = NativePath(fileName);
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
