#include "platform/shell/icon_theme_cache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/base/file_io.h"

namespace shell {

namespace {

// What the file's name ends in, as the index flags it.
constexpr uint16_t kXpm = 1 << 0;
constexpr uint16_t kSvg = 1 << 1;
constexpr uint16_t kPng = 1 << 2;
constexpr qint64 kMaxExistingCache = 64 * 1024 * 1024;

struct TImage {
  uint16_t Dir;
  uint16_t Flags;
};

struct TScan {
  std::vector<QByteArray> Dirs;                        // relative, in the order first met
  std::map<QByteArray, std::vector<TImage>> Icons;     // by name
  int Files = 0;
  bool TooMuch = false;
};

// Sub-folders and files of one folder, each in byte order of their names.
void ScanFolder(const QString& root, const QByteArray& relative, int depth, TScan& scan) {
  if (scan.TooMuch) return;
  if (depth > kMaxIconDepth) {
    scan.TooMuch = true;
    return;
  }
  QDir dir(relative.isEmpty() ? root : root + u'/' + QFile::decodeName(relative));
  QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort);
  std::vector<std::pair<QByteArray, QFileInfo>> named;
  named.reserve(static_cast<size_t>(entries.size()));
  for (const QFileInfo& e : entries) named.emplace_back(QFile::encodeName(e.fileName()), e);
  std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  int dirIndex = -1;
  std::map<QByteArray, uint16_t> here;  // icons of this folder, before they join the others
  for (const auto& [name, info] : named) {
    if (info.isDir()) {
      ScanFolder(root, relative.isEmpty() ? name : relative + '/' + name, depth + 1, scan);
      if (scan.TooMuch) return;
      continue;
    }
    if (relative.isEmpty() || !info.isFile()) continue;  // files at the top are no icons
    uint16_t flag = 0;
    if (name.endsWith(".png"))
      flag = kPng;
    else if (name.endsWith(".svg"))
      flag = kSvg;
    else if (name.endsWith(".xpm"))
      flag = kXpm;
    if (flag == 0) continue;
    if (++scan.Files > kMaxIndexedIcons) {
      scan.TooMuch = true;
      return;
    }
    if (dirIndex < 0) {
      if (scan.Dirs.size() >= 0xFFFF) {
        scan.TooMuch = true;
        return;
      }
      dirIndex = static_cast<int>(scan.Dirs.size());
      scan.Dirs.push_back(relative);
    }
    here[name.left(name.size() - 4)] |= flag;
  }
  for (const auto& [icon, flags] : here)
    scan.Icons[icon].push_back(TImage{static_cast<uint16_t>(dirIndex), flags});
}

// The hash the index's readers look names up with.
uint32_t NameHash(const QByteArray& name) {
  if (name.isEmpty()) return 0;
  uint32_t h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(name[0])));
  for (qsizetype i = 1; i < name.size(); ++i)
    h = (h << 5) - h + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(name[i])));
  return h;
}

class TWriter {
 public:
  void Card16(uint16_t v) {
    bytes_.append(static_cast<char>(v >> 8));
    bytes_.append(static_cast<char>(v & 0xFF));
  }
  void Card32(uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes_.append(static_cast<char>((v >> shift) & 0xFF));
  }
  // A string with its terminating zero, padded to a multiple of four bytes.
  void String(const QByteArray& s) {
    bytes_.append(s);
    bytes_.append(QByteArray(4 - s.size() % 4, '\0'));
  }
  static uint32_t StringSize(const QByteArray& s) { return static_cast<uint32_t>(s.size() + 4 - s.size() % 4); }
  void Put32(uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
  }
  uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
  QByteArray Take() { return std::move(bytes_); }

 private:
  QByteArray bytes_;
};

// The index's bytes (empty when no sub-folder holds an icon) and the sub-folders it names.
struct TIndex {
  QByteArray Bytes;
  std::vector<QByteArray> Dirs;
};

std::optional<TIndex> Build(const QString& themeFolder) {
  if (!QFileInfo(themeFolder).isDir()) return std::nullopt;
  TScan scan;
  ScanFolder(themeFolder, QByteArray(), 0, scan);
  if (scan.TooMuch) return std::nullopt;
  if (scan.Icons.empty()) return TIndex{};

  const uint32_t buckets = std::max<uint32_t>(1, static_cast<uint32_t>(scan.Icons.size() / 3)) | 1;
  std::vector<std::vector<const std::pair<const QByteArray, std::vector<TImage>>*>> chains(buckets);
  for (const auto& icon : scan.Icons) chains[NameHash(icon.first) % buckets].push_back(&icon);

  TWriter w;
  w.Card16(1);  // format 1.0
  w.Card16(0);
  w.Card32(12);  // the hash table follows the header
  w.Card32(0);   // the folder list's place, known at the end
  w.Card32(buckets);
  const uint32_t table = w.Size();
  for (uint32_t b = 0; b < buckets; ++b) w.Card32(0xFFFFFFFF);
  for (uint32_t b = 0; b < buckets; ++b) {
    const auto& chain = chains[b];
    for (size_t i = 0; i < chain.size(); ++i) {
      const QByteArray& name = chain[i]->first;
      const std::vector<TImage>& images = chain[i]->second;
      const uint32_t node = w.Size();
      if (i == 0) w.Put32(table + 4 * b, node);
      const uint32_t nodeSize = 12 + TWriter::StringSize(name) + 4 + 8 * static_cast<uint32_t>(images.size());
      w.Card32(i + 1 < chain.size() ? node + nodeSize : 0xFFFFFFFF);
      w.Card32(node + 12);
      w.Card32(node + 12 + TWriter::StringSize(name));
      w.String(name);
      w.Card32(static_cast<uint32_t>(images.size()));
      for (const TImage& image : images) {
        w.Card16(image.Dir);
        w.Card16(image.Flags);
        w.Card32(0);  // no image data
      }
    }
  }
  const uint32_t dirList = w.Size();
  w.Put32(8, dirList);
  w.Card32(static_cast<uint32_t>(scan.Dirs.size()));
  uint32_t at = dirList + 4 + 4 * static_cast<uint32_t>(scan.Dirs.size());
  for (const QByteArray& d : scan.Dirs) {
    w.Card32(at);
    at += TWriter::StringSize(d);
  }
  for (const QByteArray& d : scan.Dirs) w.String(d);
  return TIndex{w.Take(), std::move(scan.Dirs)};
}

// The newest time of the folders the index must not be older than: the theme folder and every
// folder that holds an icon.
QDateTime NewestFolder(const QString& themeFolder, const std::vector<QByteArray>& dirs) {
  QDateTime newest = QFileInfo(themeFolder).lastModified();
  for (const QByteArray& dir : dirs)
    newest = std::max(newest, QFileInfo(themeFolder + u'/' + QFile::decodeName(dir)).lastModified());
  return newest;
}

}  // namespace

bool UpdateIconThemeCache(const QString& themeFolder, bool* written, QString* error) {
  *written = false;
  const std::optional<TIndex> index = Build(themeFolder);
  if (!index) return true;  // nothing to say about this folder: an index there stays as it is
  const QString path = themeFolder + u'/' + QLatin1String(kIconCacheName);
  const QByteArray& bytes = index->Bytes;
  if (bytes.isEmpty()) {
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
      if (error) *error = path;
      return false;
    }
    return true;
  }
  QByteArray old;
  if (qfile::ReadRegularFile(path, kMaxExistingCache, &old) != qfile::ReadStatus::Ok || old != bytes) {
    if (!qfile::WriteFileAtomically(path, bytes, error)) return false;
    *written = true;
  }
  // Putting the index in place made the theme folder newer than the index; a folder that was
  // touched since (an icon put back as it was) is newer too. The index, whose content is right,
  // takes the time of now.
  QFile cache(path);
  const QDateTime newest = NewestFolder(themeFolder, index->Dirs);
  if (QFileInfo(path).lastModified() < newest &&
      !(cache.open(QIODevice::ReadWrite) &&
        cache.setFileTime(std::max(QDateTime::currentDateTime(), newest),
                          QFileDevice::FileModificationTime))) {
    if (error) *error = path + QStringLiteral(": ") + cache.errorString();
    return false;
  }
  return true;
}

}  // namespace shell
