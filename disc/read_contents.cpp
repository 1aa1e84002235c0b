#include "disc/read_contents.h"

#include <QFileInfo>

#include "core/contents/contents_list.h"
#include "core/document/label_host.h"
#include "disc/cd_audio.h"
#include "disc/contents_text.h"

TContentsRead ReadContents(const QString& drive, const TContentsReadOptions& options,
                           const TTrackLookup& lookUp, core::TFileList& list) {
  const bool folder = !drive.isEmpty() && QFileInfo(drive).isDir();
  // An audio CD has no folder to read: it is asked of the disc in the device or the disc image.
  if (!drive.isEmpty() && !folder && options.LookUpAudio && IsAudioCD(drive)) {
    QStringList lines;
    if (!lookUp || !lookUp(lines) || lines.isEmpty()) return TContentsRead::NotFound;
    ListFromCddbLines(list, lines, options.Numerate);
    return TContentsRead::AudioCD;
  }
  if (!folder) return TContentsRead::NoMedium;
  const TBusyCursor busy;
  core::TFolderScanOptions scan;
  scan.OnlyFolders = options.OnlyFolders;
  scan.MaxLevels = options.MaxLevels;
  core::ReadFileList(drive, scan, list);
  return TContentsRead::Folder;
}
