#pragma once
// The drives a contents list can be read from: mounted volumes (from the mount table),
// optical devices (an audio CD is asked of the disc in the device), disc images and any
// folder the user picks. A drive is always a path.
#include <QList>
#include <QString>

enum class TDriveKind {
  Removable,  // a mounted removable volume (a stick, a card, a mounted data disc)
  Fixed,      // a mounted fixed volume
  Remote,     // a mounted network share
  Optical,    // an optical device node such as /dev/sr0
  Image,      // a disc image (.cue, .toc)
  Folder,     // a folder the user picked
};

struct TDrive {
  QString Path;  // mount point, device node, image file or folder
  QString Name;  // what the drive list shows
  TDriveKind Kind = TDriveKind::Folder;
  friend bool operator==(const TDrive&, const TDrive&) = default;
};

// Largest mount table read; a longer one is read up to this size.
constexpr qint64 kMaxMountTableBytes = 1 << 20;

// A field of the mount table with its octal escapes ("\040" for a blank) resolved.
QString UnescapeMountField(const QString& field);

// The volumes of a mount table in the format of /proc/self/mounts (device, mount point, file
// system type, options, ...), in table order: pseudo and virtual file systems are skipped, as
// are mounts of no device (other than network shares) and the system's own trees (/proc, /sys,
// /dev, /run except /run/media, /snap, /boot). A mount point mounted again keeps its first
// line's place and takes the later line's device. Mounts under /media, /run/media and /mnt,
// and optical file systems, count as removable. Damaged lines are skipped.
QList<TDrive> ParseMountTable(const QString& text);

// The optical device nodes of a device folder: "sr" followed by digits, in number order.
QList<TDrive> OpticalDevicesIn(const QString& deviceFolder);

// The kind of a path the user chose: a disc image by its extension, a device node under /dev,
// else a folder.
TDriveKind KindOfPath(const QString& path);

// Every drive of this machine: the mounted volumes of /proc/self/mounts and the optical
// devices of /dev.
QList<TDrive> AvailableDrives();
