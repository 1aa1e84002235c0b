#pragma once
// Reader of the header of a Windows Media audio file (an ASF container): stream format,
// bit rate and the title tags. Files come from anywhere, so every offset, size and count is
// checked against the bytes that exist; a damaged header gives no values, never a fault.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace core {

class TWMAfile {
 public:
  // The header was read and its values passed the plausibility test.
  bool Valid = false;
  // Size of the file in bytes.
  int64_t FileSize = 0;
  // Number of channels (1 mono, 2 stereo).
  int ChannelModeID = 0;
  // Samples per second.
  int SampleRate = 0;
  // Playing time in seconds: FileSize x 8 / maximum bit rate.
  double Duration = 0.0;
  // Average bit rate in kbit/s.
  int BitRate = 0;
  QString Title;
  QString Artist;
  QString Album;
  // The track number tag as a decimal number, 0 when it is not one.
  int Track = 0;
  QString Year;
  QString Genre;
  QString Comment;

  // Resets every field, then reads the header of the file. Answers false when the file
  // cannot be opened or read, is not a regular file, or its header is damaged; true when
  // the header was read, also when its values failed the plausibility test (then Valid
  // stays false and the fields stay empty) or when the file is no ASF file at all.
  bool ReadFromFile(const QString& fileName);

  // The same over bytes already in memory (the whole file, or at least its header).
  bool ReadFromData(const QByteArray& data);

  // Clears every field.
  void ResetData();

  // The descriptor names of the extended content description, in field order.
  static constexpr int kDescriptorCount = 7;
  static const char16_t* const kDescriptorNames[kDescriptorCount];
};

// The values that the header yields before they are checked, as read from the file.
struct TWMAHeaderData {
  int64_t FileSize = 0;
  uint32_t MaxBitRate = 0;
  uint16_t Channels = 0;
  uint32_t SampleRate = 0;
  uint32_t ByteRate = 0;
  // Title, author, album, track, year, genre, description.
  QString Tags[TWMAfile::kDescriptorCount];
};

// The plausibility test of header values: maximum bit rate 1..319999, one or two channels,
// 8000..96000 samples per second, 1..39999 average bytes per second.
bool IsValidWmaData(const TWMAHeaderData& data);

}  // namespace core
