#pragma once
// The rules of the image browser that need no widget: which files are pictures, the favourites
// and history list files, the address box's history, and the address of a typed search.
#include <QString>
#include <QStringList>
#include <QUrl>

namespace imgbrowse {

// Caps of the list files, which are read as untrusted text: at most this many entries of at
// most this many characters; a larger file is refused (read as empty).
inline constexpr int kMaxListEntries = 500;
inline constexpr int kMaxEntryChars = 2048;
inline constexpr qint64 kMaxListFileBytes = 2 * 1024 * 1024;

// The list files in the per-user folder.
inline constexpr char kFolderFavoritesFile[] = "FolderFavorites.txt";
inline constexpr char kNetFavoritesFile[] = "InternetFavorites.txt";
inline constexpr char kNetHistoryFile[] = "InternetHistory.txt";

// A file is a picture when its whole extension is one of the picture formats (compared without
// regard to case); a file without extension never is.
bool IsPictureFile(const QString& fileName);
// The folder list shows pictures and designs (".qmx").
bool IsListedFile(const QString& fileName);

// Reads a list file: UTF-8, one entry per line (CR LF or LF). A missing or unreadable file is an
// empty list. Blank lines, lines with control characters and over-long lines are dropped, with
// Unique equal entries are kept once (the first; favourites may repeat), and no more than
// kMaxListEntries are taken.
QStringList LoadList(const QString& fileName, bool unique = true);
// Writes the list whole (UTF-8, CR LF after each entry), capped as LoadList reads it. False when
// the file could not be written (the earlier file is then kept).
bool SaveList(const QString& fileName, const QStringList& list);

// The address box's history: text moves to (or is put at) the top; an entry equal without
// regard to case is removed first. Blank text changes nothing. Capped at kMaxListEntries.
void AddToHistory(QStringList& history, const QString& text);
// A favourite is appended (also when the list already holds it) unless it is blank or the list
// is full; true when added.
bool AddFavorite(QStringList& favorites, const QString& entry);

// Text typed in the address box is an address when it holds "://" or a dot; otherwise it is
// searched for.
bool LooksLikeAddress(const QString& text);
// The address a typed address opens (a bare host gets a scheme).
QUrl AddressUrl(const QString& text);
// The search for words: the "/images" page of the home page's site with the words in the
// query key "q", percent-encoded. A home page without a web site (about:blank) searches on the
// default home page's site.
QUrl SearchUrl(const QString& netHome, const QString& words);

// The folder list's view styles and the View menu's tags: tag 1 list (style 2), 2 icons (0),
// 3 details (3), 4 thumbnails (4). Unknown values give thumbnails.
int StyleOfViewTag(int tag);
int ViewTagOfStyle(int style);

}  // namespace imgbrowse
