/*
 * Opens a drive or disc image through libcdio, turns its track list into a checked table in
 * frames, and answers position and length questions from that table. ReadDiscToc does the reading
 * and checking; CdAudioDevice::Open keeps the result, so later questions are pure arithmetic and
 * touch no drive. PackMsf gives the answers their packed form. ReadVolumeLabel takes a separate
 * route: it opens the drive itself and reads the ISO 9660 descriptor, independent of any open
 * device. The libcdio log handler and log level set here are shared by the whole process.
 */
#include "platform/cdaudio/cd_audio_device.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryFile>
#include <QLoggingCategory>
#include <cdio/cdio.h>
#include <cdio/iso9660.h>
#include <cdio/logging.h>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace cdaudio {
namespace {

Q_LOGGING_CATEGORY(lcCdAudio, "quillora.cdaudio")

// libcdio reports its warnings to stderr by default; route them to our log instead.
void LogToQt(cdio_log_level_t level, const char message[]) {
  if (level >= CDIO_LOG_WARN)
    qCDebug(lcCdAudio) << "libcdio:" << message;
}

// ReadDiscToc calls this before its first libcdio call. The handler is one setting for the
// process, so call_once installs it a single time even when several threads read discs.
void InstallLogHandler() {
  static std::once_flag once;
  std::call_once(once, [] { cdio_log_set_handler(&LogToQt); });
}

// Lets unique_ptr own the libcdio handle, so that the many early returns of ReadDiscToc release
// the drive.
struct CdioCloser {
  void operator()(CdIo_t* p) const { if (p) cdio_destroy(p); }
};

// libcdio looks for the data files a cdrdao table names relative to the working folder,
// not to the table's own folder. A copy of the table with those names made absolute is
// opened instead; the copy lives as long as the returned file.
std::unique_ptr<QTemporaryFile> TocWithAbsolutePaths(const QString& tocPath) {
  QFile in(tocPath);
  // The table is read into memory whole, so a file above 1 MiB (1048576 bytes) is refused; the
  // caller then sees a drive that cannot be opened.
  constexpr qint64 kMaxTocBytes = 1 << 20;
  if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxTocBytes) return nullptr;
  const QDir folder = QFileInfo(tocPath).absoluteDir();
  // Three captures: the keyword up to the opening quote, the name, and the closing quote with the
  // rest. Only the middle one is replaced: in /m/x.toc, FILE "a.wav" 0 becomes FILE "/m/a.wav" 0.
  static const QRegularExpression fileName(
      QStringLiteral("^(\\s*(?:FILE|AUDIOFILE|DATAFILE)\\s+\")([^\"]*)(\".*)$"));
  QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
  for (QString& line : lines) {
    const QRegularExpressionMatch m = fileName.match(line);
    if (m.hasMatch() && QFileInfo(m.captured(2)).isRelative())
      line = m.captured(1) + folder.absoluteFilePath(m.captured(2)) + m.captured(3);
  }
  auto copy = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/quillora-XXXXXX.toc"));
  if (!copy->open()) return nullptr;
  copy->write(lines.join(QLatin1Char('\n')).toUtf8());
  // libcdio reads the copy by its name, so buffered text has to reach the file before the path is
  // handed over.
  copy->flush();
  return copy;
}

// Opens an image by its extension, anything else as an optical device node.
CdIo_t* OpenDrive(const QString& drive) {
  const QByteArray path = QFile::encodeName(drive);
  const QString suffix = QFileInfo(drive).suffix().toLower();
  if (suffix == QLatin1String("cue")) return cdio_open_cue(path.constData());
  if (suffix == QLatin1String("bin")) return cdio_open_bincue(path.constData());
  if (suffix == QLatin1String("toc")) {
    // The temporary table is deleted when this block returns, which is after cdio_open has come
    // back.
    const std::unique_ptr<QTemporaryFile> copy = TocWithAbsolutePaths(drive);
    if (!copy) return nullptr;
    return cdio_open(QFile::encodeName(copy->fileName()).constData(), DRIVER_CDRDAO);
  }
  if (suffix == QLatin1String("nrg")) return cdio_open(path.constData(), DRIVER_NRG);
  return cdio_open(path.constData(), DRIVER_DEVICE);
}

}  // namespace

// Clamps first, because a minute above 255 would spill into the second's byte. Example: 4660
// frames give minute 1, second 62 % 60 = 2 and frame 10, packed as 0x0A0201; MsfToFrames turns
// that back into 4500 + 150 + 10.
uint32_t PackMsf(int frames) {
  if (frames < 0) frames = 0;
  if (frames > kMaxFrames) frames = kMaxFrames;
  const uint32_t m = uint32_t(frames / kFramesPerMinute);
  const uint32_t s = uint32_t((frames / kFramesPerSecond) % 60);
  const uint32_t f = uint32_t(frames % kFramesPerSecond);
  return m | (s << 8) | (f << 16);
}

int MsfMinute(uint32_t msf) { return int(msf & 0xFF); }
int MsfSecond(uint32_t msf) { return int((msf >> 8) & 0xFF); }
int MsfFrame(uint32_t msf) { return int((msf >> 16) & 0xFF); }

int MsfToFrames(uint32_t msf) {
  return MsfMinute(msf) * kFramesPerMinute + MsfSecond(msf) * kFramesPerSecond + MsfFrame(msf);
}

QString DiscToc::Problem() const {
  if (trackStarts.isEmpty()) return QStringLiteral("The disc holds no tracks.");
  if (trackStarts.size() > kMaxTracks)
    return QStringLiteral("The disc's table of contents lists more than %1 tracks.").arg(kMaxTracks);
  if (audioTracks.size() != trackStarts.size())
    return QStringLiteral("The disc's table of contents is incomplete.");
  // Starting at -1 lets the first track begin at frame 0, while equal or falling starts are
  // refused.
  int previous = -1;
  for (int start : trackStarts) {
    if (start < 0 || start <= previous)
      return QStringLiteral("The disc's track positions are not in order.");
    previous = start;
  }
  // With the lead-out behind the last start and within kMaxFrames, the lengths computed later are
  // not negative and PackMsf has nothing to clamp.
  if (leadOut <= previous || leadOut > kMaxFrames)
    return QStringLiteral("The disc's lead-out position is invalid.");
  return {};
}

bool ReadDiscToc(const QString& drive, DiscToc* toc, QString* error) {
  InstallLogHandler();
  // The error pointer may be null, as in ProbeDisc. On failure *toc stays untouched, since the
  // table is built in a local and copied out at the end.
  auto fail = [error](const QString& text) {
    if (error) *error = text;
    return false;
  };
  if (drive.isEmpty()) return fail(QStringLiteral("No drive is selected."));
  const QFileInfo info(drive);
  if (!info.exists()) return fail(QStringLiteral("The drive %1 does not exist.").arg(drive));
  if (info.isDir()) return fail(QStringLiteral("%1 is a folder, not an audio CD drive.").arg(drive));

  std::unique_ptr<CdIo_t, CdioCloser> cd(OpenDrive(drive));
  if (!cd) return fail(QStringLiteral("The drive %1 cannot be opened or holds no disc.").arg(drive));

  const track_t first = cdio_get_first_track_num(cd.get());
  const track_t count = cdio_get_num_tracks(cd.get());
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0)
    return fail(QStringLiteral("There is no disc in %1.").arg(drive));
  // The highest track number counts as well as the number of tracks: first 5 with 96 tracks would
  // end at 100 and is refused.
  if (count > kMaxTracks || int(first) + int(count) - 1 > kMaxTracks)
    return fail(QStringLiteral("The disc in %1 has an invalid table of contents.").arg(drive));

  DiscToc result;
  result.firstTrack = first;
  for (int t = first; t < int(first) + int(count); ++t) {
    const lba_t lba = cdio_get_track_lba(cd.get(), track_t(t));
    if (lba == CDIO_INVALID_LBA)
      return fail(QStringLiteral("Track %1 of the disc in %2 cannot be read.").arg(t).arg(drive));
    result.trackStarts.append(int(lba));
    // Both lists grow in the same pass, which keeps them parallel; Problem rejects a table where
    // their sizes differ.
    result.audioTracks.append(cdio_get_track_format(cd.get(), track_t(t)) == TRACK_FORMAT_AUDIO);
  }
  const lba_t leadOut = cdio_get_track_lba(cd.get(), CDIO_CDROM_LEADOUT_TRACK);
  if (leadOut == CDIO_INVALID_LBA)
    return fail(QStringLiteral("The end of the disc in %1 cannot be read.").arg(drive));
  result.leadOut = int(leadOut);

  const QString problem = result.Problem();
  if (!problem.isEmpty()) return fail(problem);
  if (toc) *toc = result;
  return true;
}

DiscKind KindOf(const DiscToc& toc) {
  // This check must come first: it rules out an empty list, on which first() below would be
  // invalid.
  if (!toc.Problem().isEmpty()) return DiscKind::Unreadable;
  if (toc.audioTracks.first()) return DiscKind::Audio;
  return toc.audioTracks.contains(true) ? DiscKind::Mixed : DiscKind::Data;
}

DiscKind ProbeDisc(const QString& drive) {
  DiscToc toc;
  if (!ReadDiscToc(drive, &toc, nullptr)) return DiscKind::Unreadable;
  return KindOf(toc);
}

bool CdAudioDevice::ReadDisc(const QString& drive, DiscToc* toc, QString* error) {
  return ReadDiscToc(drive, toc, error);
}

bool CdAudioDevice::Open(const QString& drive) {
  // The previous disc is dropped before the new one is read, so a failed Open leaves the device
  // closed.
  Close();
  DiscToc toc;
  QString error;
  if (!ReadDisc(drive, &toc, &error)) {
    error_ = error.isEmpty() ? QStringLiteral("The drive %1 holds no readable disc.").arg(drive) : error;
    return false;
  }
  // ReadDisc is virtual and an override may hand back an unchecked table, so the table is checked
  // here again before it is stored.
  const QString problem = toc.Problem();
  if (!problem.isEmpty()) {
    error_ = problem;
    return false;
  }
  toc_ = toc;
  drive_ = drive;
  error_.clear();
  open_ = true;
  return true;
}

// Leaves error_ alone, so LastError still tells the reason after closing.
void CdAudioDevice::Close() {
  open_ = false;
  drive_.clear();
  toc_ = DiscToc();
}

int CdAudioDevice::TrackCount() const { return open_ ? toc_.TrackCount() : 0; }

// The track counts from 1 within the table, whatever number the disc gives its first track.
uint32_t CdAudioDevice::TrackPosition(int track) const {
  if (!open_ || track < 1 || track > toc_.TrackCount()) return 0;
  return PackMsf(toc_.trackStarts[track - 1]);
}

// Example with starts 150 and 15150 and lead-out 30150: track 1 is 15000 frames (3:20:00), the
// last track 30150 - 15150 - 1 = 14999 frames (3:19:74).
uint32_t CdAudioDevice::TrackLength(int track) const {
  if (!open_ || track < 1 || track > toc_.TrackCount()) return 0;
  const int start = toc_.trackStarts[track - 1];
  if (track < toc_.TrackCount()) return PackMsf(toc_.trackStarts[track] - start);
  return PackMsf(toc_.leadOut - start - 1);
}

uint32_t CdAudioDevice::DiscLength() const { return open_ ? PackMsf(toc_.leadOut) : 0; }

// --- volume label ---------------------------------------------------------------------------
namespace {


// The identifier of a descriptor, as text of its own (the field is blank-padded ASCII).
QString VolumeId(const iso9660_pvd_t& pvd) {
  char* id = iso9660_get_volume_id(&pvd);
  if (!id) return {};
  // fromLatin1 copies the text, so the buffer that libcdio allocated can be freed right after.
  QString label = QString::fromLatin1(id).trimmed();
  std::free(id);
  return label;
}

bool IsDiscImageDescription(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == QLatin1String("cue") || suffix == QLatin1String("toc") || suffix == QLatin1String("nrg");
}

// libcdio reports unreadable media on its own log; a missing label is no error here.
class QuietCdio {
 public:
  // Saves the process-wide log threshold and raises it; the destructor puts it back. Other libcdio
  // users in the process are affected while a guard lives.
  QuietCdio() : previous_(cdio_loglevel_default) { cdio_loglevel_default = CDIO_LOG_ASSERT; }
  ~QuietCdio() { cdio_loglevel_default = previous_; }

 private:
  cdio_log_level_t previous_;
};

}  // namespace

QString ReadVolumeLabel(const QString& drive) {
  if (drive.isEmpty()) return {};
  const QFileInfo info(drive);
  if (!info.exists() || info.isDir()) return {};
  // Declared before the handles below, so it is destroyed after them and also covers their
  // closing.
  QuietCdio quiet;
  const QByteArray path = QFile::encodeName(drive);
  iso9660_pvd_t pvd{};
  if (info.isFile() && !IsDiscImageDescription(drive)) {
    // An ISO image file: its sectors are the file system's sectors.
    std::unique_ptr<iso9660_t, decltype(&iso9660_close)> iso(iso9660_open(path.constData()), &iso9660_close);
    if (!iso || !iso9660_ifs_read_pvd(iso.get(), &pvd)) return {};
    return VolumeId(pvd);
  }
  // A device node or a disc image description: the file system of the first data track.
  std::unique_ptr<CdIo_t, decltype(&cdio_destroy)> cdio(OpenDrive(drive), &cdio_destroy);
  if (!cdio) return {};
  const track_t first = cdio_get_first_track_num(cdio.get());
  // An audio first track ends the search here, even when a data track follows it.
  if (first == CDIO_INVALID_TRACK || cdio_get_track_format(cdio.get(), first) != TRACK_FORMAT_DATA) return {};
  if (!iso9660_fs_read_pvd(cdio.get(), &pvd)) return {};
  return VolumeId(pvd);
}

}  // namespace cdaudio
