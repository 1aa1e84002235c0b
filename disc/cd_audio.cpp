/*
 * Reads an audio disc's table of contents through a device object and derives from it the disc ID
 * and query address for a CDDB server. ReadTOC opens the device and keeps the table in toc_;
 * CDDBDiscID and CDDBQueryURL combine that table with fresh values from the device, so ReadTOC has
 * to run first. Free functions build the read address and tell audio discs from other volumes.
 */
#include "disc/cd_audio.h"

#include <QFileInfo>
#include <QStorageInfo>

using cdaudio::MsfMinute;
using cdaudio::MsfSecond;
using cdaudio::MsfToFrames;

// Adds the decimal digits: 185 gives 14. Zero and negative numbers give 0.
int DigitSum(int n) {
  int sum = 0;
  while (n > 0) {
    sum += n % 10;
    n /= 10;
  }
  return sum;
}

// The frames of the packed position are dropped, not rounded.
int MSFToSeconds(uint32_t msf) { return MsfMinute(msf) * 60 + MsfSecond(msf); }

QString FormatDiscId(uint32_t id) { return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0')); }

// Without a device a plain CdAudioDevice takes its place, so device_ is never null and the methods
// need no check.
CdAudio::CdAudio(std::unique_ptr<cdaudio::CdAudioDevice> device)
    : device_(device ? std::move(device) : std::make_unique<cdaudio::CdAudioDevice>()) {}

CdAudio::~CdAudio() { CloseCDAudio(); }

bool CdAudio::OpenCDAudio(const QString& drive) {
  // A device that is already open is kept whatever drive is named; to change drives, call
  // CloseCDAudio first.
  if (device_->IsOpen()) return true;
  if (!device_->Open(drive)) {
    error_ = device_->LastError();
    return false;
  }
  error_.clear();
  return true;
}

void CdAudio::CloseCDAudio() { device_->Close(); }

bool CdAudio::IsOpen() const { return device_->IsOpen(); }

uint32_t CdAudio::GetTrackLength(int track) const { return device_->TrackLength(track); }
uint32_t CdAudio::GetTrackPosition(int track) const { return device_->TrackPosition(track); }
int CdAudio::GetTrackCount() const { return device_->TrackCount(); }
uint32_t CdAudio::GetDiscLength() const { return device_->DiscLength(); }

bool CdAudio::ReadTOC(const QString& drive, TTOC& toc) {
  // Clearing first keeps tracks of an earlier disc out of the new table. The device stays open
  // afterwards for the disc ID.
  toc_ = TTOC();
  const bool opened = OpenCDAudio(drive);
  const int n = GetTrackCount();
  toc_.Entries.reserve(n);
  for (int t = 1; t <= n; ++t) {
    TTOCEntry e;
    const uint32_t p = GetTrackPosition(t);
    e.FrameOffset = MsfToFrames(p);
    // Whole seconds from the start, split for display: 185 becomes 3:05.
    const int s = e.FrameOffset / cdaudio::kFramesPerSecond;
    e.StartMin = s / 60;
    e.StartSec = s % 60;
    const uint32_t l = GetTrackLength(t);
    e.LengthMin = MsfMinute(l);
    e.LengthSec = MsfSecond(l);
    toc_.Entries.append(e);
  }
  toc = toc_;
  return opened && n > 0;
}

uint32_t CdAudio::CDDBDiscID() {
  const int n = GetTrackCount();
  // A count that differs from the stored table means the table is not of this disc, or was never
  // read. The result is then 0, with the reason in error_.
  if (n == 0 || n != toc_.Entries.size()) {
    error_ = QString::fromLatin1(kTocNotInitialized);
    return 0;
  }
  uint32_t sum = 0;
  for (const TTOCEntry& e : toc_.Entries) sum += uint32_t(DigitSum(e.StartMin * 60 + e.StartSec));
  const int endFrames = MsfToFrames(GetTrackPosition(n)) + MsfToFrames(GetTrackLength(n)) + 1;
  const uint32_t first = GetTrackPosition(1);
  // Both ends are cut to whole seconds before subtracting, as the ID's format expects; subtracting
  // frames first could differ by a second.
  const int total = endFrames / cdaudio::kFramesPerSecond - (MsfMinute(first) * 60 + MsfSecond(first));
  // Unsigned throughout: the checksum byte reaches the top bit. The total cannot run into
  // that byte, as a packed position stays below 256 minutes (total < 65536 seconds).
  return ((sum % 255u) << 24) | (uint32_t(total) << 8) | uint32_t(n);
}

QString CdAudio::CDDBQueryURL(const QString& server) {
  const int n = GetTrackCount();
  const uint32_t id = CDDBDiscID();
  QString text = QStringLiteral("http://") + server + QStringLiteral("/~cddb/cddb.cgi?cmd=cddb+query+") +
                 FormatDiscId(id) + QLatin1Char('+') + QString::number(n);
  // Bounded by the table as well, since it may hold fewer tracks than the device reports. The
  // address is still built then, with an ID of 00000000.
  for (int i = 0; i < n && i < toc_.Entries.size(); ++i)
    text += QLatin1Char('+') + QString::number(toc_.Entries[i].FrameOffset);
  text += QLatin1Char('+') + QString::number(MSFToSeconds(GetDiscLength()));
  // Only the part before kCddbHello is lowered; that constant keeps its case.
  return text.toLower() + QLatin1String(kCddbHello);
}

QString CDDBReadURL(const QString& server, const QString& category, const QString& discId) {
  const QString text = QStringLiteral("http://") + server + QStringLiteral("/~cddb/cddb.cgi?cmd=cddb+read+") +
                       category + QLatin1Char('+') + discId;
  return text.toLower() + QLatin1String(kCddbHello);
}

bool IsAudioCD(const QString& drive) {
  // An empty name or a directory, such as a mounted volume, is answered without probing a drive.
  if (drive.isEmpty() || QFileInfo(drive).isDir()) return false;
  return cdaudio::ProbeDisc(drive) == cdaudio::DiscKind::Audio;
}

QString GetVolumeLabel(const QString& drive) {
  if (drive.isEmpty()) return {};
  const QFileInfo info(drive);
  // A directory is answered from its mounted file system, with an empty label if that is not
  // valid. Only other paths are probed as a disc, audio first, before a volume label is read.
  if (info.isDir()) {
    const QStorageInfo storage(drive);
    return storage.isValid() ? storage.name() : QString();
  }
  if (IsAudioCD(drive)) return QStringLiteral("Audio CD");
  return cdaudio::ReadVolumeLabel(drive);
}
