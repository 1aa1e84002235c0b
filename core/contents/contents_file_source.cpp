/*
 * Serves exact-length reads at any offset from a byte array or an open descriptor; a read that
 * fails partway on disk may already have filled part of dst.
 */
#include "core/contents/contents_file_source.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

bool MemorySource::Read(int64_t offset, void* dst, size_t n) const {
  // Subtracting keeps offset + n from overflowing: with 10 bytes, offset 8 and n 3, 3 > 2 fails,
  // while offset 10 with n 0 succeeds.
  if (offset < 0 || offset > bytes_.size() || n > size_t(bytes_.size() - offset)) return false;
  if (n) std::memcpy(dst, bytes_.constData() + offset, n);
  return true;
}

FileSource::~FileSource() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileSource::Open(const QString& fileName) {
  const QByteArray path = QFile::encodeName(fileName);
  if (path.isEmpty()) return false;
  // Non-blocking, so that a pipe named like a music file cannot hang the scan.
  const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  // Set only after both checks, so a failed Open leaves the members unchanged.
  fd_ = fd;
  size_ = int64_t(st.st_size);
  return true;
}

bool FileSource::Read(int64_t offset, void* dst, size_t n) const {
  if (fd_ < 0 || offset < 0) return false;
  auto* out = static_cast<char*>(dst);
  while (n > 0) {
    // pread may return fewer bytes than asked, hence the loop; it leaves the descriptor's file
    // position alone.
    const ssize_t got = ::pread(fd_, out, n, off_t(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return false;  // the file ended early
    out += got;
    offset += got;
    n -= size_t(got);
  }
  return true;
}

}  // namespace core
