#pragma once
// The CD-audio device: the table of contents of the disc in an optical drive (/dev/sr0) or
// in a disc image (.cue, .toc, .nrg), and the status questions asked of it in packed
// minute/second/frame values.
#include <QList>
#include <QString>
#include <cstdint>

namespace cdaudio {

constexpr int kFramesPerSecond = 75;
constexpr int kFramesPerMinute = 60 * kFramesPerSecond;
// Every disc starts with a two-second lead-in: track 1 normally begins at frame 150.
constexpr int kLeadInFrames = 2 * kFramesPerSecond;
constexpr int kMaxTracks = 99;
// Largest position a packed value can hold (255 minutes); real discs stay below 100.
constexpr int kMaxFrames = 256 * kFramesPerMinute - 1;

// Packed MSF: minute in the low byte, second in the second byte, frame in the third.
uint32_t PackMsf(int frames);
int MsfMinute(uint32_t msf);
int MsfSecond(uint32_t msf);
int MsfFrame(uint32_t msf);
// minute x 4500 + second x 75 + frame.
int MsfToFrames(uint32_t msf);

// A disc's table of contents. Positions are absolute frames with the lead-in counted
// (what a drive reports as the LBA): track 1 of an ordinary disc starts at 150.
struct DiscToc {
  int firstTrack = 1;        // number of the first track on the disc
  QList<int> trackStarts;    // start of every track, first track first
  QList<bool> audioTracks;   // per track: true for audio, false for data
  int leadOut = 0;           // where the lead-out begins (the end of the last track)

  int TrackCount() const { return int(trackStarts.size()); }
  // Empty when the table is sound; otherwise why it cannot be used.
  QString Problem() const;
};

enum class DiscKind {
  Unreadable,  // no disc, no drive, not a disc image, or an unusable table
  Audio,       // the first track is an audio track (audio CD, enhanced CD)
  Data,        // every track holds data
  Mixed,       // a data track first, audio tracks after it
};

// Reads the table of contents of a drive: an optical device node or a disc image file.
// False with a readable error text when the drive cannot be opened or holds no usable disc.
bool ReadDiscToc(const QString& drive, DiscToc* toc, QString* error);

// What kind of disc the drive holds, asked of the disc itself (not of any volume label).
DiscKind ProbeDisc(const QString& drive);
DiscKind KindOf(const DiscToc& toc);

// One opened drive answering the CD-audio status questions. Open reads the table of contents
// once; the answers come from it until Close. Every question answers 0 while no disc is open.
// Subclasses may read the table from elsewhere (ReadDisc).
class CdAudioDevice {
 public:
  CdAudioDevice() = default;
  virtual ~CdAudioDevice() = default;
  CdAudioDevice(const CdAudioDevice&) = delete;
  CdAudioDevice& operator=(const CdAudioDevice&) = delete;

  // Opens the drive. False with LastError set when it holds no readable disc.
  bool Open(const QString& drive);
  void Close();
  bool IsOpen() const { return open_; }
  QString Drive() const { return drive_; }
  QString LastError() const { return error_; }
  const DiscToc& Toc() const { return toc_; }

  int TrackCount() const;
  // Packed start of track t (1 = the first track).
  uint32_t TrackPosition(int track) const;
  // Packed length of track t. The last track's length is one frame short of the lead-out,
  // as CD-audio devices report it: position + length + 1 frame = lead-out.
  uint32_t TrackLength(int track) const;
  // Packed length of the whole disc, counted from the disc's start (the lead-in included),
  // that is the lead-out position: its seconds are the disc length a CDDB query carries.
  uint32_t DiscLength() const;

 protected:
  virtual bool ReadDisc(const QString& drive, DiscToc* toc, QString* error);

 private:
  bool open_ = false;
  QString drive_;
  QString error_;
  DiscToc toc_;
};

// The volume label of a data disc, read from the disc itself: the volume identifier of the
// ISO 9660 primary volume descriptor of an optical device node, a disc image (.cue/.toc/.nrg)
// or an ISO image file, without its trailing blanks. Empty when the drive holds no ISO 9660
// file system (an audio disc, an empty drive, any other file) or cannot be read.
QString ReadVolumeLabel(const QString& drive);

}  // namespace cdaudio
