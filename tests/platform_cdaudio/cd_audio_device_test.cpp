/*
 * Writes small disc images into a temporary folder and checks the track table, disc kind and
 * packed times read from them. The bin files are only given a size, never sound: the sheet's text
 * supplies the tracks, and the bin's length the lead-out. Positions are counted in frames, 75 to a
 * second, and include the two-second lead-in of 150 frames, so a track at file time zero starts at
 * 150. ReadDiscToc fills the table, ProbeDisc reduces it to a kind, and CdAudioDevice answers from
 * an opened image in packed values.
 */
#include "platform/cdaudio/cd_audio_device.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One raw CD sector holds one frame, so 75 of them make a second and 600 make 8 seconds.
constexpr int kSectorBytes = 2352;

// Writes name.bin with the given number of sectors and name.cue (or .toc) with the text.
QString WriteImage(const QTemporaryDir& dir, const QString& fileName, const QByteArray& text,
                   int sectors, const QString& binName = QStringLiteral("disc.bin")) {
  QFile bin(dir.filePath(binName));
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_TRUE(bin.open(QIODevice::WriteOnly));
  // The product is taken in 64 bits; in int it would overflow from about 913,000 sectors on.
  EXPECT_TRUE(bin.resize(qint64(sectors) * kSectorBytes));
  bin.close();
  QFile image(dir.filePath(fileName));
  EXPECT_TRUE(image.open(QIODevice::WriteOnly));
  image.write(text);
  image.close();
  return dir.filePath(fileName);
}

// Index times count from the start of the bin: 00:02:00 is 150 frames and 00:05:00 is 375, which
// become disc positions 300 and 525 with the lead-in added.
const QByteArray kThreeAudioTracksCue =
    "FILE \"disc.bin\" BINARY\n"
    "  TRACK 01 AUDIO\n"
    "    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n"
    "    INDEX 01 00:02:00\n"
    "  TRACK 03 AUDIO\n"
    "    INDEX 01 00:05:00\n";

TEST(PackedMsf, PacksMinuteSecondAndFrameIntoBytes) {
  struct Case { int frames; int m, s, f; uint32_t packed; };
  // The minute is in the low byte, then the second, then the frame: 14270 = 3 * 4500 + 10 * 75 +
  // 20 packs to 0x140A03. Packed values therefore do not sort by time: seven minutes (0x000007) is
  // numerically less than two seconds (0x000200), so convert with MsfToFrames before comparing or
  // subtracting.
  for (const Case& c : {Case{0, 0, 0, 0, 0x000000}, Case{150, 0, 2, 0, 0x000200},
                        Case{14270, 3, 10, 20, 0x140A03}, Case{31500, 7, 0, 0, 0x000007},
                        Case{4500 * 79 + 75 * 59 + 74, 79, 59, 74, 0x4A3B4F}}) {
    const uint32_t msf = cdaudio::PackMsf(c.frames);
    EXPECT_EQ(msf, c.packed) << c.frames;
    EXPECT_EQ(cdaudio::MsfMinute(msf), c.m);
    EXPECT_EQ(cdaudio::MsfSecond(msf), c.s);
    EXPECT_EQ(cdaudio::MsfFrame(msf), c.f);
    EXPECT_EQ(cdaudio::MsfToFrames(msf), c.frames);
  }
}

TEST(CdImage, ACueImageGivesTheTracksAndTheLeadOut) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // 8 seconds of audio: the lead-out follows the two-second lead-in at frame 150 + 600.
  const QString cue = WriteImage(dir, QStringLiteral("disc.cue"), kThreeAudioTracksCue, 600);

  cdaudio::DiscToc toc;
  QString error;
  ASSERT_TRUE(cdaudio::ReadDiscToc(cue, &toc, &error)) << error.toStdString();
  EXPECT_EQ(toc.firstTrack, 1);
  EXPECT_EQ(toc.trackStarts, (QList<int>{150, 300, 525}));
  EXPECT_EQ(toc.audioTracks, (QList<bool>{true, true, true}));
  EXPECT_EQ(toc.leadOut, 750);
  EXPECT_EQ(cdaudio::ProbeDisc(cue), cdaudio::DiscKind::Audio);
}

TEST(CdImage, TheDeviceAnswersInPackedValuesAndTheLastLengthEndsOneFrameShort) {
  QTemporaryDir dir;
  const QString cue = WriteImage(dir, QStringLiteral("disc.cue"), kThreeAudioTracksCue, 600);
  cdaudio::CdAudioDevice device;
  EXPECT_EQ(device.TrackCount(), 0);  // nothing open yet
  ASSERT_TRUE(device.Open(cue)) << device.LastError().toStdString();
  EXPECT_EQ(device.TrackCount(), 3);
  EXPECT_EQ(device.TrackPosition(1), cdaudio::PackMsf(150));
  EXPECT_EQ(device.TrackPosition(3), cdaudio::PackMsf(525));
  // A track's length runs to the next start, 300 - 150. The last track has no successor and ends
  // one frame before the lead-out: 750 - 525 - 1 = 224.
  EXPECT_EQ(device.TrackLength(1), cdaudio::PackMsf(150));
  // position + length + 1 frame = lead-out
  EXPECT_EQ(cdaudio::MsfToFrames(device.TrackPosition(3)) + cdaudio::MsfToFrames(device.TrackLength(3)) + 1, 750);
  // The disc length is the lead-out position, so it includes the lead-in.
  EXPECT_EQ(device.DiscLength(), cdaudio::PackMsf(750));
  // Tracks are numbered from 1; a number outside the disc gives 0 rather than an error.
  EXPECT_EQ(device.TrackPosition(0), 0u);
  EXPECT_EQ(device.TrackPosition(4), 0u);
  device.Close();
  EXPECT_EQ(device.TrackCount(), 0);
  EXPECT_EQ(device.DiscLength(), 0u);
}

TEST(CdImage, ACdrdaoTocImageIsReadToo) {
  QTemporaryDir dir;
  const QByteArray toc =
      "CD_DA\n"
      "TRACK AUDIO\n"
      "FILE \"disc.bin\" 0 00:03:00\n"
      "TRACK AUDIO\n"
      "FILE \"disc.bin\" 00:03:00 00:04:00\n";
  // In the toc text the second time after a file name is a length, so the tracks last 3 and 4
  // seconds and the bin must hold 7 * 75 sectors. The second track starts at 150 + 225 = 375.
  const QString path = WriteImage(dir, QStringLiteral("disc.toc"), toc, 7 * 75);
  cdaudio::DiscToc result;
  QString error;
  ASSERT_TRUE(cdaudio::ReadDiscToc(path, &result, &error)) << error.toStdString();
  EXPECT_EQ(result.trackStarts, (QList<int>{150, 375}));
  EXPECT_EQ(result.leadOut, 150 + 7 * 75);
  EXPECT_EQ(cdaudio::ProbeDisc(path), cdaudio::DiscKind::Audio);
}

TEST(CdImage, TheKindOfDiscComesFromItsTracks) {
  struct Case { const char* name; QByteArray cue; cdaudio::DiscKind kind; };
  // The order of the tracks decides: data followed by audio is Mixed, while audio followed by data
  // still counts as Audio.
  const QList<Case> cases = {
      {"data", "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n",
       cdaudio::DiscKind::Data},
      {"mixed",
       "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 01 00:04:00\n",
       cdaudio::DiscKind::Mixed},
      {"enhanced",
       "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "  TRACK 02 MODE1/2352\n    INDEX 01 00:04:00\n",
       cdaudio::DiscKind::Audio},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    const QString cue = WriteImage(dir, QStringLiteral("disc.cue"), c.cue, 600);
    EXPECT_EQ(cdaudio::ProbeDisc(cue), c.kind) << c.name;
  }
}

TEST(CdImage, DrivesWithoutAReadableDiscFailWithAReason) {
  QTemporaryDir dir;
  QFile junk(dir.filePath(QStringLiteral("junk.cue")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("this is not a cue sheet\n\x01\x02\x03");
  junk.close();
  // The sheet itself is well formed, but the bin is written under another name, so the file it
  // refers to is absent.
  const QString noBin = WriteImage(dir, QStringLiteral("nobin.cue"),
                                   "FILE \"missing.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", 1,
                                   QStringLiteral("other.bin"));
  for (const QString& drive : {QString(), dir.filePath(QStringLiteral("absent.cue")), dir.path(),
                               junk.fileName(), noBin}) {
    cdaudio::DiscToc toc;
    QString error;
    EXPECT_FALSE(cdaudio::ReadDiscToc(drive, &toc, &error)) << drive.toStdString();
    EXPECT_FALSE(error.isEmpty()) << drive.toStdString();
    EXPECT_EQ(cdaudio::ProbeDisc(drive), cdaudio::DiscKind::Unreadable);
    // The device must refuse the same paths, keep a reason of its own and still report no tracks.
    cdaudio::CdAudioDevice device;
    EXPECT_FALSE(device.Open(drive));
    EXPECT_FALSE(device.LastError().isEmpty());
    EXPECT_EQ(device.TrackCount(), 0);
  }
}

TEST(DiscToc, RefusesTablesThatCannotDescribeADisc) {
  struct Case { const char* name; QList<int> starts; int leadOut; };
  // Each case breaks one rule: at least one track, starts that rise strictly and are not negative,
  // and a lead-out after the last start and no higher than kMaxFrames.
  for (const Case& c : {Case{"no tracks", {}, 1000}, Case{"unordered", {150, 100}, 1000},
                        Case{"repeated", {150, 150}, 1000}, Case{"negative", {-5}, 1000},
                        Case{"lead-out before last", {150, 900}, 800},
                        Case{"lead-out too far", {150}, cdaudio::kMaxFrames + 1}}) {
    cdaudio::DiscToc toc;
    toc.trackStarts = c.starts;
    // Kept as long as the list of starts, so that a mismatch between the two lists cannot be the
    // reason for the refusal.
    toc.audioTracks = QList<bool>(c.starts.size(), true);
    toc.leadOut = c.leadOut;
    EXPECT_FALSE(toc.Problem().isEmpty()) << c.name;
    EXPECT_EQ(cdaudio::KindOf(toc), cdaudio::DiscKind::Unreadable) << c.name;
  }
  // The starts rise evenly to 10050 and the lead-out at 10150 follows them, so it is the number of
  // tracks that is refused: a CD holds at most 99.
  cdaudio::DiscToc many;
  for (int i = 0; i < 100; ++i) many.trackStarts.append(150 + i * 100);
  many.audioTracks = QList<bool>(100, true);
  many.leadOut = 150 + 100 * 100;
  EXPECT_FALSE(many.Problem().isEmpty());
}

}  // namespace
