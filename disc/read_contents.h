#pragma once
// Reading a drive into a contents list: the folder tree of a mounted disc or any folder, or the
// tracks of an audio CD (a device or a disc image) as its lookup finds them. The document
// window's read command and the contents-list editor both read this way.
#include <QString>
#include <QStringList>
#include <functional>

namespace core {
class TFileList;
}

// How a drive is read.
struct TContentsReadOptions {
  bool OnlyFolders = false;  // a folder tree: folders only
  int MaxLevels = 3;         // a folder tree: the deepest level entered
  bool LookUpAudio = true;   // an audio CD is looked up (else it reads as a drive without medium)
  bool Numerate = false;     // an audio CD's titles numbered "1. ", "2. ", ...
};

// What a read came to.
enum class TContentsRead {
  Folder,    // list holds the drive's folder tree
  AudioCD,   // list holds the album line (its first entry) and the titles under it
  NoMedium,  // no folder and no audio CD to look up there: list is unchanged
  NotFound,  // the lookup failed or was cancelled: list is unchanged
};

// The lookup of the audio CD in the drive: its lines (artist " / " album, then one title per
// line) and true, or false when it failed or was cancelled.
using TTrackLookup = std::function<bool(QStringList& lines)>;

// Reads drive into list: an audio CD (recognised on its device or disc image first) through
// lookUp when options.LookUpAudio, else the folder tree of drive when it is a folder, under the
// busy cursor (core::ReadFileList). An empty drive or one that is neither is NoMedium.
TContentsRead ReadContents(const QString& drive, const TContentsReadOptions& options,
                           const TTrackLookup& lookUp, core::TFileList& list);
