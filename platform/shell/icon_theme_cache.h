#pragma once
// The index of an icon theme folder that desktop toolkits read instead of the folder itself
// ("icon-theme.cache", format 1.0): which of its sub-folders hold an icon of a given name, and
// as which kinds of file. A toolkit that finds a valid index there never looks for a file the
// index does not name, so a name that no sub-folder holds costs one look-up in the index
// instead of one per sub-folder the theme declares. The index is valid while it is at least as
// new as the theme folder and every sub-folder it names.
#include <QByteArray>
#include <QString>

namespace shell {

inline constexpr const char* kIconCacheName = "icon-theme.cache";

// What an index holds at most: sub-folders nested kMaxIconDepth deep, kMaxIndexedIcons files.
inline constexpr int kMaxIconDepth = 6;
inline constexpr int kMaxIndexedIcons = 200'000;

// Writes the index of every icon (.png, .svg, .xpm) in the sub-folders of themeFolder into it
// when its content changed (the same folder gives the same bytes), and makes it at least as new
// as the folders it names, so that toolkits take it as valid; removes an index that no longer
// names anything. A folder that cannot be read, or is beyond what an index holds, keeps the
// index it has. *written tells whether the file was written; false with *error when it
// could not be.
bool UpdateIconThemeCache(const QString& themeFolder, bool* written, QString* error);

}  // namespace shell
