#pragma once
// An audio CD's table of contents, its CDDB disc id and the two CDDB request addresses.
#include "platform/cdaudio/cd_audio_device.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

struct TTOCEntry {
  int StartMin = 0;     // (FrameOffset div 75) div 60
  int StartSec = 0;     // (FrameOffset div 75) mod 60
  int LengthMin = 0;    // minute of the track's length
  int LengthSec = 0;    // second of the track's length
  int FrameOffset = 0;  // start of the track in frames of 1/75 s, lead-in included
  QString Title;        // emptied when the table is read
};

struct TTOC {
  QList<TTOCEntry> Entries;  // one per track, track 1 first
};

// Shown when a disc id is asked for a table that does not belong to the disc in the drive.
inline constexpr char kTocNotInitialized[] = "Table of content is not initialized.";
// Ends every CDDB request: who asks, and the protocol level of the replies.
inline constexpr char kCddbHello[] = "&hello=username+hostname+Veltrane+1.2&proto=4";

// Sum of the decimal digits of n; 0 for n <= 0.
int DigitSum(int n);
// minute x 60 + second of a packed value.
int MSFToSeconds(uint32_t msf);
// A disc id as CDDB writes it: 8 lower-case hexadecimal digits.
QString FormatDiscId(uint32_t id);

// The drive of one lookup: opens it, reads its table and builds the CDDB requests from it.
// The drive is closed again by CloseCDAudio or when the object goes, so that no later answer
// comes from a disc read earlier.
class CdAudio {
 public:
  // Reads drives with libcdio unless another device is given.
  explicit CdAudio(std::unique_ptr<cdaudio::CdAudioDevice> device = nullptr);
  ~CdAudio();
  CdAudio(const CdAudio&) = delete;
  CdAudio& operator=(const CdAudio&) = delete;

  // Opens the drive unless one is open already (then the drive given is ignored).
  // False with LastError set when it holds no readable disc.
  bool OpenCDAudio(const QString& drive);
  void CloseCDAudio();
  bool IsOpen() const;

  // The device's answers in packed minute/second/frame; 0 while no disc is open.
  uint32_t GetTrackLength(int track) const;
  uint32_t GetTrackPosition(int track) const;
  int GetTrackCount() const;
  uint32_t GetDiscLength() const;

  // Opens the drive and reads its table into this object and into toc. False (with an empty
  // table and LastError set) when the drive holds no readable disc.
  bool ReadTOC(const QString& drive, TTOC& toc);
  const TTOC& Toc() const { return toc_; }

  // The CDDB1 disc id of the open disc; 0 (and LastError = kTocNotInitialized) when the
  // table read does not match the disc.
  uint32_t CDDBDiscID();
  // "http://" + server + "/~cddb/cddb.cgi?cmd=cddb+query+" + id + track count + every track's
  // start + the disc's seconds, lower-cased, then kCddbHello.
  QString CDDBQueryURL(const QString& server);

  QString LastError() const { return error_; }

 private:
  std::unique_ptr<cdaudio::CdAudioDevice> device_;
  TTOC toc_;
  QString error_;
};

// "http://" + server + "/~cddb/cddb.cgi?cmd=cddb+read+" + category + "+" + disc id,
// lower-cased, then kCddbHello.
QString CDDBReadURL(const QString& server, const QString& category, const QString& discId);

// True when the drive (a device node or a disc image) holds a disc whose first track is an
// audio track. Asks the disc itself; a folder, an empty drive or a data disc gives False.
bool IsAudioCD(const QString& drive);

// "Audio CD" for an audio disc, the file system's label for a mounted folder, the ISO 9660
// volume label of a data disc in a device or a disc image; empty when none can be read.
QString GetVolumeLabel(const QString& drive);
