#pragma once
// The contents list of a label: a tree of strings in which an entry with a sub-list is a
// folder or group and an entry without one is a file or item. It is filled from a folder
// tree on disk (a mounted data disc or any folder), from an audio CD's tracks, or by hand.
#include "platform/codepage/codepage.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace core {

class TFileList {
 public:
  TFileList() = default;
  ~TFileList();
  TFileList(const TFileList&) = delete;
  TFileList& operator=(const TFileList&) = delete;

  int Count() const { return int(entries_.size()); }
  bool IsEmpty() const { return entries_.empty(); }

  // Text of entry i (0 <= i < Count()).
  const QString& Strings(int i) const { return entries_[size_t(i)].text; }
  void SetString(int i, const QString& text) { entries_[size_t(i)].text = text; }
  // Sub-list of entry i: the folder's or group's contents; nullptr for a file or item.
  TFileList* Objects(int i) const { return entries_[size_t(i)].sub.get(); }
  bool IsFolder(int i) const { return entries_[size_t(i)].sub != nullptr; }

  // Appends a file or item; answers its index.
  int Add(const QString& text);
  // Appends a folder or group with a new, empty sub-list and answers that sub-list.
  TFileList* AddFolder(const QString& text);
  // Appends an entry that takes over sub (nullptr: a file or item); answers its index.
  int AddObject(const QString& text, std::unique_ptr<TFileList> sub);
  // Inserts an entry before index (0..Count()), taking over sub.
  void Insert(int index, const QString& text, std::unique_ptr<TFileList> sub = nullptr);
  // Removes entry i with its sub-list.
  void Delete(int i);
  // Frees every sub-list, then empties the list. Works without recursion, so any depth of
  // nesting is released safely.
  void Clear();

  // Folders and groups before files and items; entries of one kind by their texts,
  // ignoring the case of letters (the same order on every locale). Only this level.
  void Sort();
  // The same on every level of the tree.
  void SortAll();

  // Makes this list a deep copy of other.
  void Assign(const TFileList& other);
  // Same texts and the same shape of tree.
  bool Equals(const TFileList& other) const;
  // Exchanges the contents of two lists.
  void Swap(TFileList& other) noexcept { entries_.swap(other.entries_); }

  // Every entry on every level.
  int TotalCount() const;

 private:
  struct Entry {
    QString text;
    std::unique_ptr<TFileList> sub;
  };
  static bool EntryLess(const Entry& a, const Entry& b);
  std::vector<Entry> entries_;
};

// Whether MP3 and WMA files are listed by their title tags rather than by their names.
// Answers false: without a user's answer, files are listed by name without extension.
bool ReadTitleTags();

// How a folder tree is read into a contents list.
struct TFolderScanOptions {
  // List folders only.
  bool OnlyFolders = false;
  // Deepest folder level entered; 0 = the root's entries only. Clamped to 0..255.
  int MaxLevels = 3;
  // Asked once per scan, when the first .mp3 or .wma file is met: true lists such files by
  // their title tags. Unset: the answer of ReadTitleTags().
  std::function<bool()> AskReadTitleTags;
  // Code page that WMA titles are brought into: the system's ANSI code page.
  int CodePage = codepage::AnsiCodePage();
};

// Replaces list by the folder tree under drive (a mount point or any folder). An empty
// drive gives an empty list. Every level is sorted. Folders that cannot be read keep an
// empty sub-list. A symbolic link to a folder is listed as a folder but entered only when
// its target lies inside the tree and is not one of the folders above it, so that link
// cycles end; links are never followed out of the tree.
void ReadFileList(const QString& drive, const TFolderScanOptions& options, TFileList& list);

// Title of an MP3 file: the tag's title of its ID3 version 1 trailer, else the file name
// without folder and extension. Errors are never raised: they keep the name.
void ReadMp3Title(const QString& fileName, QString& title);

// Title of a WMA file: the title of its header, brought into the ANSI code page, else the
// file name without folder and extension. Errors of the header reader keep the name.
void ReadWmaTitle(const QString& fileName, QString& title,
                  int codePage = codepage::AnsiCodePage());

}  // namespace core
