/*
 * Builds the drive list from two sources: the text of the mount table, filtered and classified
 * line by line, and the optical device nodes found in a folder. AvailableDrives reads the table,
 * hands it to ParseMountTable and appends what OpticalDevicesIn finds, so volumes come before
 * devices. KindOfPath stands apart from this and classifies a single path. The only state kept
 * between calls is the constant sets of file system types.
 */
#include "disc/drives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// File systems that hold no user's files.
const QSet<QString>& PseudoFileSystems() {
  static const QSet<QString> types = {
      QStringLiteral("proc"),        QStringLiteral("sysfs"),       QStringLiteral("devtmpfs"),
      QStringLiteral("devpts"),      QStringLiteral("tmpfs"),       QStringLiteral("ramfs"),
      QStringLiteral("cgroup"),      QStringLiteral("cgroup2"),     QStringLiteral("securityfs"),
      QStringLiteral("pstore"),      QStringLiteral("debugfs"),     QStringLiteral("tracefs"),
      QStringLiteral("configfs"),    QStringLiteral("fusectl"),     QStringLiteral("mqueue"),
      QStringLiteral("hugetlbfs"),   QStringLiteral("bpf"),         QStringLiteral("autofs"),
      QStringLiteral("binfmt_misc"), QStringLiteral("efivarfs"),    QStringLiteral("rpc_pipefs"),
      QStringLiteral("nsfs"),        QStringLiteral("overlay"),     QStringLiteral("squashfs"),
      QStringLiteral("selinuxfs"),   QStringLiteral("nfsd"),        QStringLiteral("fuse.gvfsd-fuse"),
      QStringLiteral("fuse.portal"), QStringLiteral("fuse.lxcfs"),  QStringLiteral("none"),
  };
  return types;
}

bool IsNetworkFileSystem(const QString& type) {
  static const QSet<QString> types = {QStringLiteral("nfs"),  QStringLiteral("nfs4"),
                                      QStringLiteral("cifs"), QStringLiteral("smb3"),
                                      QStringLiteral("smbfs"), QStringLiteral("fuse.sshfs"),
                                      QStringLiteral("9p")};
  return types.contains(type);
}

bool IsOpticalFileSystem(const QString& type) {
  return type == QLatin1String("iso9660") || type == QLatin1String("udf");
}

// The added slash limits the match to whole path components: "/media/usb" is under "/media",
// "/mediafiles" is not.
bool Under(const QString& path, const QString& folder) {
  return path == folder || path.startsWith(folder + u'/');
}

bool IsSystemTree(const QString& mountPoint) {
  // Has to precede the loop: "/run/media/..." also lies under "/run" and would be dropped with the
  // system's mounts.
  if (Under(mountPoint, QStringLiteral("/run/media"))) return false;
  for (const char* tree : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot"})
    if (Under(mountPoint, QString::fromLatin1(tree))) return true;
  return false;
}

bool IsRemovablePlace(const QString& mountPoint) {
  return Under(mountPoint, QStringLiteral("/media")) || Under(mountPoint, QStringLiteral("/run/media")) ||
         Under(mountPoint, QStringLiteral("/mnt"));
}

// What the list shows: the mount point's last name with the mount point ("/" for the root).
QString DriveName(const QString& path) {
  const QString last = QFileInfo(path).fileName();
  // Both values go into one arg call, so a "%2" inside a folder's name is not taken for a
  // placeholder.
  return last.isEmpty() ? path : QStringLiteral("%1 (%2)").arg(last, path);
}

}  // namespace

QString UnescapeMountField(const QString& field) {
  QString out;
  out.reserve(field.size());
  for (int i = 0; i < field.size(); ++i) {
    if (field[i] == u'\\' && i + 3 < field.size()) {
      int value = 0;
      bool ok = true;
      for (int k = 1; k <= 3 && ok; ++k) {
        const QChar d = field[i + k];
        ok = d >= u'0' && d <= u'7';
        value = value * 8 + (d.unicode() - u'0');
      }
      // "\040" gives 0, 4, then 32, a blank; the three digits are skipped here and the backslash
      // by the loop. A zero, a value above 255 ("\777" is 511) or a backslash without three octal
      // digits stays as written.
      if (ok && value > 0 && value < 256) {
        out += QChar(value);
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

QList<TDrive> ParseMountTable(const QString& text) {
  QList<TDrive> drives;
  // Indexes rather than pointers, since they stay valid while drives grows.
  QHash<QString, int> indexOf;  // mount point -> index in drives
  const QStringList lines = text.split(u'\n');
  for (const QString& line : lines) {
    // Split first, unescape after: a blank inside a path is still "\040" here and cannot break the
    // field in two.
    const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
    if (fields.size() < 3) continue;
    const QString device = UnescapeMountField(fields[0]);
    const QString mountPoint = UnescapeMountField(fields[1]);
    const QString type = fields[2];
    if (!mountPoint.startsWith(u'/') || PseudoFileSystems().contains(type)) continue;
    const bool network = IsNetworkFileSystem(type);
    if (!network && !device.startsWith(QLatin1String("/dev/"))) continue;
    if (IsSystemTree(mountPoint)) continue;
    TDrive drive;
    drive.Path = mountPoint;
    drive.Name = DriveName(mountPoint);
    // The network test wins over the place: a share mounted under "/mnt" is Remote, not Removable.
    drive.Kind = network ? TDriveKind::Remote
                 : (IsOpticalFileSystem(type) || IsRemovablePlace(mountPoint)) ? TDriveKind::Removable
                                                                               : TDriveKind::Fixed;
    const auto it = indexOf.constFind(mountPoint);
    if (it != indexOf.constEnd()) {
      drives[*it] = drive;  // mounted over: the later mount is what the path shows
      continue;
    }
    indexOf.insert(mountPoint, int(drives.size()));
    drives << drive;
  }
  return drives;
}

QList<TDrive> OpticalDevicesIn(const QString& deviceFolder) {
  QList<std::pair<int, QString>> found;
  // Device nodes are not regular files, so QDir lists them only with the System filter.
  const QStringList names = QDir(deviceFolder).entryList({QStringLiteral("sr*")}, QDir::System | QDir::Files);
  for (const QString& name : names) {
    bool ok = false;
    const int number = name.mid(2).toInt(&ok);
    // Drops a bare "sr" and names such as "srx", whose rest is no number.
    if (!ok || name.size() < 3 || number < 0) continue;
    found.push_back({number, name});
  }
  // Sorts by number, so "sr2" comes before "sr10"; as text it would be the other way round.
  std::sort(found.begin(), found.end());
  QList<TDrive> drives;
  for (const auto& [number, name] : found) {
    const QString path = QDir(deviceFolder).filePath(name);
    drives << TDrive{path, path, TDriveKind::Optical};
  }
  return drives;
}

TDriveKind KindOfPath(const QString& path) {
  // Goes by the text of the path alone, so a path that does not exist still gets a kind. The
  // extension is tested first and wins even under "/dev/".
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("cue") || suffix == QLatin1String("toc")) return TDriveKind::Image;
  if (path.startsWith(QLatin1String("/dev/"))) return TDriveKind::Optical;
  return TDriveKind::Folder;
}

QList<TDrive> AvailableDrives() {
  QString table;
  QFile mounts(QStringLiteral("/proc/self/mounts"));
  // A file of the proc tree tells no size: it is read up to the cap.
  if (mounts.open(QIODevice::ReadOnly)) table = QString::fromUtf8(mounts.read(kMaxMountTableBytes));
  // When the table could not be opened the text is empty and yields no volumes, which leaves just
  // the optical devices.
  QList<TDrive> drives = ParseMountTable(table);
  drives << OpticalDevicesIn(QStringLiteral("/dev"));
  return drives;
}
