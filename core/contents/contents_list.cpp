/*
 * Holds the tree of strings and fills it from a folder on disk. The walks over a whole tree keep
 * their own work list instead of recursing, so a deep tree uses heap rather than stack; the folder
 * scan does recurse, within its level limit. ReadFileList scans into a fresh tree and swaps it in
 * at the end. For music files the scanner may call ReadMp3Title or ReadWmaTitle, which start from
 * the file name and replace it when the tag yields a title.
 */
#include "core/contents/contents_list.h"

#include "core/contents/id3_tag.h"
#include "core/contents/wma_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <sys/stat.h>
#include <utility>

namespace core {

// ---------------------------------------------------------------------------------------
// TFileList

TFileList::~TFileList() { Clear(); }

int TFileList::Add(const QString& text) { return AddObject(text, nullptr); }

TFileList* TFileList::AddFolder(const QString& text) {
  auto sub = std::make_unique<TFileList>();
  // The pointer is taken before the move, which leaves sub null. It stays good when entries_
  // grows, because only the owning pointer moves and not the list itself.
  TFileList* raw = sub.get();
  AddObject(text, std::move(sub));
  return raw;
}

int TFileList::AddObject(const QString& text, std::unique_ptr<TFileList> sub) {
  entries_.push_back(Entry{text, std::move(sub)});
  return Count() - 1;
}

void TFileList::Insert(int index, const QString& text, std::unique_ptr<TFileList> sub) {
  // Out-of-range positions go to the nearest end: with 3 entries, -1 inserts at the front and 9
  // appends.
  index = std::clamp(index, 0, Count());
  entries_.insert(entries_.begin() + index, Entry{text, std::move(sub)});
}

void TFileList::Delete(int i) {
  if (i < 0 || i >= Count()) return;
  std::unique_ptr<TFileList> sub = std::move(entries_[size_t(i)].sub);
  entries_.erase(entries_.begin() + i);
  if (sub) sub->Clear();
}

void TFileList::Clear() {
  // Sub-lists are moved onto a work list and emptied one by one, so that releasing a
  // deeply nested tree never recurses.
  std::vector<std::unique_ptr<TFileList>> pending;
  for (Entry& e : entries_)
    if (e.sub) pending.push_back(std::move(e.sub));
  entries_.clear();
  while (!pending.empty()) {
    std::unique_ptr<TFileList> list = std::move(pending.back());
    pending.pop_back();
    for (Entry& e : list->entries_)
      if (e.sub) pending.push_back(std::move(e.sub));
    // The sub-lists were moved out above, so the destructor that runs at the end of this round
    // finds nothing left to descend into.
    list->entries_.clear();
  }
}

bool TFileList::EntryLess(const Entry& a, const Entry& b) {
  const bool af = a.sub != nullptr, bf = b.sub != nullptr;
  // Kind decides before text: folder "Zoo" comes ahead of file "abc". Among files, "A" and "a" tie
  // in the first comparison and the second puts "A" first.
  if (af != bf) return af;
  const int c = QString::compare(a.text, b.text, Qt::CaseInsensitive);
  if (c != 0) return c < 0;
  // Texts that differ only in case get a fixed order too.
  return QString::compare(a.text, b.text, Qt::CaseSensitive) < 0;
}

void TFileList::Sort() { std::stable_sort(entries_.begin(), entries_.end(), EntryLess); }

void TFileList::SortAll() {
  // Sorting moves the owning pointers, not the lists they point to, so the addresses waiting here
  // stay valid.
  std::vector<TFileList*> work{this};
  while (!work.empty()) {
    TFileList* l = work.back();
    work.pop_back();
    l->Sort();
    for (Entry& e : l->entries_)
      if (e.sub) work.push_back(e.sub.get());
  }
}

void TFileList::Assign(const TFileList& other) {
  if (&other == this) return;
  // The copy is built aside and swapped in last, so other may even be a sub-list of this list: the
  // old tree is released only after it has been read.
  TFileList copy;
  std::vector<std::pair<const TFileList*, TFileList*>> work{{&other, &copy}};
  while (!work.empty()) {
    auto [src, dst] = work.back();
    work.pop_back();
    dst->entries_.reserve(src->entries_.size());
    for (const Entry& e : src->entries_) {
      if (e.sub) {
        TFileList* sub = dst->AddFolder(e.text);
        work.emplace_back(e.sub.get(), sub);
      } else {
        dst->Add(e.text);
      }
    }
  }
  Swap(copy);
}

bool TFileList::Equals(const TFileList& other) const {
  std::vector<std::pair<const TFileList*, const TFileList*>> work{{this, &other}};
  while (!work.empty()) {
    auto [a, b] = work.back();
    work.pop_back();
    if (a->entries_.size() != b->entries_.size()) return false;
    for (size_t i = 0; i < a->entries_.size(); ++i) {
      const Entry& ea = a->entries_[i];
      const Entry& eb = b->entries_[i];
      // Both entries must agree on having a sub-list, so the pair queued below is never half null.
      // An empty folder and a file of the same name are different.
      if (ea.text != eb.text || bool(ea.sub) != bool(eb.sub)) return false;
      if (ea.sub) work.emplace_back(ea.sub.get(), eb.sub.get());
    }
  }
  return true;
}

int TFileList::TotalCount() const {
  int n = 0;
  std::vector<const TFileList*> work{this};
  while (!work.empty()) {
    const TFileList* l = work.back();
    work.pop_back();
    // Folders count as well as their contents: one folder with two files beside a single file
    // gives 4.
    n += l->Count();
    for (const Entry& e : l->entries_)
      if (e.sub) work.push_back(e.sub.get());
  }
  return n;
}

// ---------------------------------------------------------------------------------------
// Title tags

bool ReadTitleTags() { return false; }

namespace {

// The file name without folder and without its last four characters (".mp3", ".wma").
QString NameWithoutExtension4(const QString& fileName) {
  const QString name = QFileInfo(fileName).fileName();
  // "song.mp3" has 8 characters and keeps 4, "song". The max matters for shorter names, since
  // left() returns the whole string for a negative length.
  return name.left(std::max<qsizetype>(0, name.size() - 4));
}

}  // namespace

void ReadMp3Title(const QString& fileName, QString& title) {
  title = NameWithoutExtension4(fileName);
  // A separate string is needed because ReadId3v1Title clears its output first, which would lose
  // the name already in title.
  QString tag;
  if (ReadId3v1Title(fileName, &tag) && !tag.isEmpty()) title = tag;
}

void ReadWmaTitle(const QString& fileName, QString& title, int codePage) {
  title = NameWithoutExtension4(fileName);
  TWMAfile wma;
  // The result can be ignored: the reader resets its fields first, so a failed read leaves Title
  // empty and the name stands.
  wma.ReadFromFile(fileName);
  if (!wma.Title.isEmpty()) {
    // Titles are kept as the design stores them: in the ANSI code page.
    title = codepage::Decode(codepage::Encode(wma.Title, codePage), codePage);
  }
}

// ---------------------------------------------------------------------------------------
// Folder scan

namespace {

// Identifies a folder whatever path leads to it. The device is part of it because inode numbers
// repeat across file systems.
struct FileId {
  dev_t dev;
  ino_t ino;
  bool operator==(const FileId& o) const { return dev == o.dev && ino == o.ino; }
};

bool IdOf(const QString& path, FileId* id) {
  struct stat st {};
  // stat follows links, so a link gets the identity of its target; the cycle test in MayEnter
  // depends on this.
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
  *id = FileId{st.st_dev, st.st_ino};
  return true;
}

// Serves one scan: the answer about tags is kept for its whole life, and the options are held by
// reference and must outlive it.
class FolderScanner {
 public:
  FolderScanner(const TFolderScanOptions& options, const QString& root)
      : options_(options), maxLevels_(std::clamp(options.MaxLevels, 0, 255)) {
    rootCanonical_ = QFileInfo(root).canonicalFilePath();
  }

  void ScanFolder(QString path, TFileList& list, int level) {
    // One trailing separator is dropped (the root "/" keeps it).
    if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    FileId self{};
    if (!IdOf(path, &self)) return;
    // Pushed before the entries are visited, so that a link back to this very folder is recognised
    // too.
    ancestors_.push_back(self);
    const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');

    const QDir dir(path);
    const QFileInfoList infos = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& fi : infos) {
      const QString name = fi.fileName();
      if (fi.isDir()) {
        TFileList* sub = list.AddFolder(name);
        // The folder is already listed, so one that is too deep or refused keeps an empty
        // sub-list. With a limit of 0 the root's folders are named but not entered.
        if (level < maxLevels_ && MayEnter(fi)) ScanFolder(prefix + name, *sub, level + 1);
        continue;
      }
      if (options_.OnlyFolders) continue;
      const int dot = name.lastIndexOf(QLatin1Char('.'));
      const QString ext = dot >= 0 ? name.mid(dot).toUpper() : QString();
      const bool mp3 = ext == QLatin1String(".MP3");
      const bool wma = ext == QLatin1String(".WMA");
      if (!mp3 && !wma) {
        list.Add(name);
        continue;
      }
      // ReadTags comes first, so the question is asked at the first music file. A link leading out
      // of the tree is not opened and goes by its name.
      if (ReadTags() && InsideTree(fi)) {
        QString title;
        if (mp3)
          ReadMp3Title(prefix + name, title);
        else
          ReadWmaTitle(prefix + name, title, options_.CodePage);
        list.Add(title);
      } else {
        list.Add(name.left(dot));
      }
    }
    list.Sort();
    // Only folders on the current path count as ancestors, so a folder may be entered again
    // through a link elsewhere in the tree.
    ancestors_.pop_back();
  }

 private:
  // A link's target must lie inside the tree.
  bool InsideTree(const QFileInfo& fi) const {
    if (!fi.isSymLink()) return true;
    const QString target = fi.canonicalFilePath();
    if (target.isEmpty() || rootCanonical_.isEmpty()) return false;
    if (target == rootCanonical_) return true;
    // The closing slash keeps a neighbour out: with root "/data/cd", the target "/data/cd2/x" must
    // not match.
    const QString root =
        rootCanonical_.endsWith(QLatin1Char('/')) ? rootCanonical_ : rootCanonical_ + QLatin1Char('/');
    return target.startsWith(root);
  }

  // A folder is entered unless it is reached through a link out of the tree or it is one of
  // the folders being scanned above it (a link or mount cycle).
  bool MayEnter(const QFileInfo& fi) const {
    if (!InsideTree(fi)) return false;
    FileId id{};
    if (!IdOf(fi.absoluteFilePath(), &id)) return false;
    return std::find(ancestors_.begin(), ancestors_.end(), id) == ancestors_.end();
  }

  bool ReadTags() {
    if (!tagsDecided_) {
      tagsDecided_ = true;
      readTags_ = options_.AskReadTitleTags ? options_.AskReadTitleTags() : ReadTitleTags();
    }
    return readTags_;
  }

  const TFolderScanOptions& options_;
  const int maxLevels_;
  QString rootCanonical_;
  std::vector<FileId> ancestors_;
  bool tagsDecided_ = false;
  bool readTags_ = false;
};

}  // namespace

void ReadFileList(const QString& drive, const TFolderScanOptions& options, TFileList& list) {
  // The caller's list stays as it was until the scan is done; its old contents are released with
  // fresh.
  TFileList fresh;
  if (!drive.isEmpty()) {
    FolderScanner scanner(options, drive);
    scanner.ScanFolder(drive, fresh, 0);
  }
  list.Swap(fresh);
}

}  // namespace core
