#pragma once
// Whole-file reading and writing with the safety every stored file needs: a write either
// replaces the file completely or leaves the earlier file exactly as it was, and a read takes
// only a regular file of bounded size.
#include <QByteArray>
#include <QString>

namespace qfile {

// The bytes the system knows a file by. A name read from the system that is not valid UTF-8
// reaches the program with U+FFFD in place of each byte it could not read (from the command
// line, a file chooser, a drop): each such part of the path is matched against its folder's
// entries and stands for the one entry that reads the same, so that the file opens and saves
// where it is. Other names are encoded as Qt encodes them.
QByteArray NativePath(const QString& fileName);
// Whether the name is a regular file (or a link to one), by its native path.
bool IsRegularFile(const QString& fileName);

// Writes a file through a temporary file that replaces the target only once every byte is on
// disc. Every write and the final flush are checked before the replacement: a full disc, a
// quota or a file size limit cancels the write and leaves the earlier file untouched.
// ErrorString() gives the system's reason for the first failure ("No space left on device").
// The temporary file has a short name of its own in the target's folder (a name as long as
// the folder allows works), the permissions of the file it replaces (or those of a new file),
// and replaces the target a link names, keeping the link.
class TAtomicFile {
 public:
  explicit TAtomicFile(const QString& fileName);
  ~TAtomicFile();  // a write that was not committed is cancelled
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  bool Open();
  bool Write(const char* data, qsizetype size);
  bool Write(const QByteArray& bytes) { return Write(bytes.constData(), bytes.size()); }
  // Writes what is buffered, checks it, and puts the file in place. False (and the earlier
  // file kept) on any failure here or before.
  bool Commit();
  void Cancel();

  bool Failed() const { return failed_; }
  QString ErrorString() const { return error_; }
  QString FileName() const { return fileName_; }

 private:
  bool Fail(const QString& reason);
  bool FailErrno(int code);
  void Discard();  // drops the temporary file; the target stays as it was
  bool Drain();  // writes the buffer out through the file, all of it or a failure

  QString fileName_;
  QByteArray target_;  // the native path replaced
  QByteArray temp_;    // the temporary file's native path while it exists
  int fd_ = -1;
  QByteArray buffer_;
  QString error_;
  bool open_ = false;
  bool failed_ = false;
  bool done_ = false;
};

// Writes bytes as the whole new content of fileName (see TAtomicFile). On failure returns
// false, leaves the earlier file as it was and puts the reason into *error.
bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes, QString* error = nullptr);

enum class ReadStatus {
  Ok,
  Missing,   // nothing of that name
  NotAFile,  // a folder, a pipe, a device or a socket: never opened (a pipe would block)
  TooLarge,  // larger than the cap
  Failed,    // the system refused or the read broke off
};

// Reads a whole regular file of at most maxBytes. The file's size is checked against the cap
// before anything is allocated, and only that much is read; a file that grows while it is read
// is refused as too large. On anything but Ok, *out is empty and *error gives the reason.
ReadStatus ReadRegularFile(const QString& fileName, qint64 maxBytes, QByteArray* out,
                           QString* error = nullptr);

}  // namespace qfile
