/*
 * Checks how a disc's table of contents is read and turned into the disc id and the CDDB query
 * address, and how audio discs are told from other drives. Three sources feed the tests: fixed
 * discs handed to the CdAudio constructor, cue images written to temporary folders, and tables of
 * real discs parsed from the shared fixtures. ReadTOC comes before an id is asked for, because the
 * id needs both the stored table and the open disc; one test breaks each half of that condition
 * and expects zero.
 */
#include "disc/cd_audio.h"
#include "tests/disc/disc_test_support.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using disctest::AudioToc;
using disctest::FixedDisc;

// 3599 gives 3 + 5 + 9 + 9 = 26, while zero and negative numbers must both give 0.
TEST(DigitSum, AddsDecimalDigits) {
  struct Case { int n, sum; };
  for (const Case& c : {Case{-7, 0}, Case{0, 0}, Case{2, 2}, Case{190, 10}, Case{420, 6}, Case{3599, 26}})
    EXPECT_EQ(DigitSum(c.n), c.sum) << c.n;
}

// Offsets count frames, 75 to the second, and include the two seconds before track 1. The id is
// three numbers side by side: digit sum 18 is 0x12, 658 seconds is 0x0292 and three tracks is
// 0x03, together 0x12029203.
TEST(CdAudio, ReadsTheTableOfTheThreeTrackExample) {
  CdAudio cd(std::make_unique<FixedDisc>(disctest::ThreeTrackExample()));
  TTOC toc;
  ASSERT_TRUE(cd.ReadTOC(QStringLiteral("/dev/sr0"), toc));
  ASSERT_EQ(toc.Entries.size(), 3);
  struct Want { int offset, startMin, startSec, lengthMin, lengthSec; };
  // Seconds are cut off, not rounded: 14270 / 75 is 190.27, so track 2 starts at 3:10. Track 1
  // lasts 14270 - 150 = 14120 frames, or 188.27 seconds, which gives 3:08.
  const Want want[] = {{150, 0, 2, 3, 8}, {14270, 3, 10, 3, 49}, {31500, 7, 0, 3, 59}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(toc.Entries[i].FrameOffset, want[i].offset) << i;
    EXPECT_EQ(toc.Entries[i].StartMin, want[i].startMin) << i;
    EXPECT_EQ(toc.Entries[i].StartSec, want[i].startSec) << i;
    EXPECT_EQ(toc.Entries[i].LengthMin, want[i].lengthMin) << i;
    EXPECT_EQ(toc.Entries[i].LengthSec, want[i].lengthSec) << i;
    EXPECT_TRUE(toc.Entries[i].Title.isEmpty());
  }
  // Digit sums 2 + 10 + 6 = 18; the disc ends at 660 s, 658 s after track 1 starts.
  EXPECT_EQ(cd.CDDBDiscID(), 0x12029203u);
  // After the id come the track count, the offsets in frames and the disc's end in whole seconds.
  // The host is lower-cased and keeps its port.
  EXPECT_EQ(cd.CDDBQueryURL(QStringLiteral("CDDB.Example.ORG:8080")),
            QStringLiteral("http://cddb.example.org:8080/~cddb/cddb.cgi?cmd=cddb+query+12029203+3+150+14270+31500+660"
                           "&hello=username+hostname+Veltrane+1.2&proto=4"));
}

// Host, category and id are lowered, but lowering the finished address would also change Veltrane
// and fail here.
TEST(CdAudio, TheReadAddressIsLowerCasedButTheHelloKeepsItsCapitals) {
  EXPECT_EQ(CDDBReadURL(QStringLiteral("Gnudb.GNUDB.org"), QStringLiteral("Rock"), QStringLiteral("7A0B3C0D")),
            QStringLiteral("http://gnudb.gnudb.org/~cddb/cddb.cgi?cmd=cddb+read+rock+7a0b3c0d"
                           "&hello=username+hostname+Veltrane+1.2&proto=4"));
}

TEST(CdAudio, ADiscIdWithoutAMatchingTableIsZero) {
  CdAudio cd(std::make_unique<FixedDisc>(disctest::ThreeTrackExample()));
  ASSERT_TRUE(cd.OpenCDAudio(QStringLiteral("/dev/sr0")));  // open, but no table read
  EXPECT_EQ(cd.CDDBDiscID(), 0u);
  EXPECT_EQ(cd.LastError(), QStringLiteral("Table of content is not initialized."));
  // The count 3 and the end 660 are present without a table, so they come from the open disc; the
  // offsets between them are absent because they come from the table.
  EXPECT_TRUE(cd.CDDBQueryURL(QStringLiteral("h")).contains(QLatin1String("cmd=cddb+query+00000000+3+660")));

  TTOC toc;
  ASSERT_TRUE(cd.ReadTOC(QStringLiteral("/dev/sr0"), toc));
  cd.CloseCDAudio();  // the table stays, the disc is gone
  // The table still has three entries while the closed disc reports no tracks, and this mismatch
  // must give zero instead of an id from stale data.
  EXPECT_EQ(cd.GetTrackCount(), 0);
  EXPECT_EQ(cd.CDDBDiscID(), 0u);
}

TEST(CdAudio, AnUnreadableDriveGivesAnEmptyTableAndTheReason) {
  QTemporaryDir dir;
  CdAudio cd;
  TTOC toc;
  // Two leftover entries show that a failed read clears the caller's table instead of leaving it
  // untouched.
  toc.Entries.resize(2);
  EXPECT_FALSE(cd.ReadTOC(dir.filePath(QStringLiteral("missing.cue")), toc));
  EXPECT_TRUE(toc.Entries.isEmpty());
  EXPECT_FALSE(cd.LastError().isEmpty());
  EXPECT_FALSE(cd.IsOpen());
}

// The tables of contents of real discs, as stored in their CDDB entries and a captured server
// session, give the ids those servers computed.
struct RealDisc {
  QString source;
  QList<int> offsets;
  int seconds = 0;
  QString id;
};

// Collects one record per entry file and one per query in the session transcript. A file without
// offset lines is still added, so the test that uses the list reports it instead of passing over
// it.
QList<RealDisc> RealDiscsFromFixtures(const QString& root) {
  QList<RealDisc> discs;
  const QDir entries(root + QStringLiteral("/cddb/entries"));
  // Matches comment lines that hold a number and nothing else, which keeps headings and the disc
  // length line out of the offsets.
  static const QRegularExpression offsetLine(QStringLiteral("^#\\s+(\\d+)\\s*$"));
  static const QRegularExpression lengthLine(QStringLiteral("^# Disc length: (\\d+)"));
  for (const QString& name : entries.entryList({QStringLiteral("*_*.txt")}, QDir::Files, QDir::Name)) {
    if (name.startsWith(QLatin1String("cddbp_"))) continue;
    RealDisc d;
    d.source = name;
    // The id is the part of the file name before the first underscore.
    d.id = name.section(QLatin1Char('_'), 0, 0);
    const QString text = QString::fromLatin1(testsupport::ReadFileBytes(entries.filePath(name)));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
      const QString l = QString(line).remove(QLatin1Char('\r'));
      if (auto m = offsetLine.match(l); m.hasMatch()) d.offsets.append(m.captured(1).toInt());
      if (auto m = lengthLine.match(l); m.hasMatch()) d.seconds = m.captured(1).toInt();
    }
    discs.append(d);
  }
  // The session's second query: "cddb query 820e770a 10 182 ... 3705".
  const QString session = QString::fromLatin1(
      testsupport::ReadFileBytes(entries.filePath(QStringLiteral("cddbp_session_transcript_cddbd_1.5.1.txt"))));
  // Multiline mode lets ^ and $ match at each line of the transcript. The groups are the id, the
  // track count and the remaining numbers together.
  static const QRegularExpression query(QStringLiteral("^cddb query ([0-9a-f]{8}) (\\d+)((?: \\d+)+)\\s*$"),
                                        QRegularExpression::MultilineOption);
  for (auto it = query.globalMatch(session); it.hasNext();) {
    const auto m = it.next();
    RealDisc d;
    d.source = QStringLiteral("session ") + m.captured(1);
    d.id = m.captured(1);
    QStringList numbers = m.captured(3).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The last number is the disc's length, so it has to come off before the rest are read as
    // offsets. In the example 3705 is taken and ten offsets remain, the first at second 2, which
    // fits the id: 0x0e77 is 3703 and 0x0a is 10.
    d.seconds = numbers.takeLast().toInt();
    for (const QString& n : numbers) d.offsets.append(n.toInt());
    // An ASSERT would not compile here, since it returns nothing from a function that must return
    // a list.
    EXPECT_EQ(d.offsets.size(), m.captured(2).toInt());
    discs.append(d);
  }
  return discs;
}

TEST(CdAudio, RealDiscsGiveTheirPublishedIdsAndQueries) {
  QUILLORA_REQUIRE_SHARED_FIXTURES();
  const QList<RealDisc> discs = RealDiscsFromFixtures(testsupport::SharedFixturesDir());
  // Without a minimum, an empty fixture folder would let the loop pass with nothing checked.
  ASSERT_GE(discs.size(), 5);
  for (const RealDisc& d : discs) {
    SCOPED_TRACE(d.source.toStdString());
    ASSERT_FALSE(d.offsets.isEmpty());
    // A disc whose lead-out lies at the published length in seconds.
    CdAudio cd(std::make_unique<FixedDisc>(AudioToc(d.offsets, d.seconds * 75)));
    TTOC toc;
    ASSERT_TRUE(cd.ReadTOC(QStringLiteral("/dev/sr0"), toc));
    EXPECT_EQ(FormatDiscId(cd.CDDBDiscID()), d.id);
    QStringList words = {QStringLiteral("cddb+query"), d.id, QString::number(d.offsets.size())};
    for (int o : d.offsets) words.append(QString::number(o));
    words.append(QString::number(d.seconds));
    // The text before the command and the & after it pin both ends, so a surplus number or a
    // longer length can't match.
    EXPECT_TRUE(cd.CDDBQueryURL(QStringLiteral("h")).contains(QStringLiteral("?cmd=") + words.join(QLatin1Char('+')) +
                                                              QLatin1Char('&')));
  }
}

TEST(CdAudio, TheAudioTestAsksTheDisc) {
  QTemporaryDir dir;
  const QString audio = disctest::WriteThreeTrackCue(dir);
  QTemporaryDir dataDir;
  QFile bin(dataDir.filePath(QStringLiteral("disc.bin")));
  ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
  // 600 sectors of 2352 bytes. The audio track starts at 00:04:00, frame 300, which leaves 300
  // sectors for each track.
  bin.resize(600 * 2352);
  bin.close();
  QFile cue(dataDir.filePath(QStringLiteral("data.cue")));
  ASSERT_TRUE(cue.open(QIODevice::WriteOnly));
  // A data track followed by an audio track: one audio track is not enough to make an audio disc.
  cue.write("FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
            "  TRACK 02 AUDIO\n    INDEX 01 00:04:00\n");
  cue.close();

  struct Case { QString drive; bool audio; };
  // A folder, an empty name and a missing image must each answer false.
  for (const Case& c : {Case{audio, true}, Case{cue.fileName(), false}, Case{dir.path(), false},
                        Case{QString(), false}, Case{dir.filePath(QStringLiteral("none.cue")), false}}) {
    EXPECT_EQ(IsAudioCD(c.drive), c.audio) << c.drive.toStdString();
  }
  EXPECT_EQ(GetVolumeLabel(audio), QStringLiteral("Audio CD"));
  EXPECT_TRUE(GetVolumeLabel(cue.fileName()).isEmpty());
}

TEST(CdAudio, ACueImageGivesItsDiscIdAndQuery) {
  QTemporaryDir dir;
  const QString cue = disctest::WriteThreeTrackCue(dir);
  CdAudio cd;
  TTOC toc;
  ASSERT_TRUE(cd.ReadTOC(cue, toc)) << cd.LastError().toStdString();
  EXPECT_EQ(toc.Entries.size(), 3);
  // The tracks start at seconds 2, 4 and 7 (150, 300 and 525 frames), sum 13 or 0x0d; the disc
  // ends at 10, 8 seconds after the first start, and has 3 tracks.
  EXPECT_EQ(FormatDiscId(cd.CDDBDiscID()), QStringLiteral("0d000803"));
  EXPECT_TRUE(cd.CDDBQueryURL(QStringLiteral("h")).contains(QLatin1String("cmd=cddb+query+0d000803+3+150+300+525+10&")));
}

}  // namespace
