#pragma once
// Random access to the bytes of a tag-bearing file, from disk or from memory. The file
// variant opens regular files only and never blocks on a pipe or a device node.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace core {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Size in bytes; negative when unknown.
  virtual int64_t Size() const = 0;
  // Reads exactly n bytes at offset; false when they are not all there.
  virtual bool Read(int64_t offset, void* dst, size_t n) const = 0;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(const QByteArray& bytes) : bytes_(bytes) {}
  int64_t Size() const override { return bytes_.size(); }
  bool Read(int64_t offset, void* dst, size_t n) const override;

 private:
  const QByteArray& bytes_;
};

class FileSource final : public ByteSource {
 public:
  FileSource() = default;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  ~FileSource() override;
  // Opens a regular file for reading; false for folders, pipes, devices and missing files.
  bool Open(const QString& fileName);
  int64_t Size() const override { return size_; }
  bool Read(int64_t offset, void* dst, size_t n) const override;

 private:
  int fd_ = -1;
  int64_t size_ = -1;
};

}  // namespace core
