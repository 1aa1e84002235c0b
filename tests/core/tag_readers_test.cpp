// The title-tag readers: the ASF header reader of WMA files and the ID3 version 1 trailer of
// MP3 files, on files the tests build, on damaged files, and on things that are no files.
#include "core/contents/contents_list.h"
#include "core/contents/id3_tag.h"
#include "core/contents/wma_file.h"
#include "tests/core/tag_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tagfiles;
using core::TWMAfile;

namespace {

// The descriptors travel in their own object, which TypicalAsf places after the content
// description. "Some Artist" is therefore read first and then replaced by "Tagged Artist", while
// the title and comment, which no descriptor names, stay as the content description gave them.
TEST(WmaFile, ReadsStreamValuesAndTags) {
  const QByteArray bytes = TypicalAsf(
      QStringLiteral("Plain Title"),
      {Text(QStringLiteral("WM/ALBUMTITLE"), QStringLiteral("  The Album\t")),
       Text(QStringLiteral("WM/TRACK"), QStringLiteral("7")),
       Text(QStringLiteral("WM/YEAR"), QStringLiteral("1999")),
       Text(QStringLiteral("WM/GENRE"), QStringLiteral("Jazz")),
       Text(QStringLiteral("WM/AUTHOR"), QStringLiteral("Tagged Artist"))});
  TWMAfile f;
  ASSERT_TRUE(f.ReadFromData(bytes));
  ASSERT_TRUE(f.Valid);
  EXPECT_EQ(f.FileSize, bytes.size());
  EXPECT_EQ(f.ChannelModeID, 2);
  EXPECT_EQ(f.SampleRate, 44100);
  // The stream stores bytes per second and BitRate holds kbit/s: 16000 * 8 / 1000 = 128.
  EXPECT_EQ(f.BitRate, 128);  // 16000 bytes/s
  // Size in bits over bits per second. The maximum bit rate and the stream's byte rate both come
  // to 128000 here, so this check does not tell which of them the reader divides by.
  EXPECT_DOUBLE_EQ(f.Duration, bytes.size() * 8.0 / 128000.0);
  EXPECT_EQ(f.Title, QStringLiteral("Plain Title"));
  EXPECT_EQ(f.Artist, QStringLiteral("Tagged Artist"));  // the descriptor wins
  EXPECT_EQ(f.Album, QStringLiteral("The Album"));        // trimmed
  EXPECT_EQ(f.Track, 7);
  EXPECT_EQ(f.Year, QStringLiteral("1999"));
  EXPECT_EQ(f.Genre, QStringLiteral("Jazz"));
  EXPECT_EQ(f.Comment, QStringLiteral("A comment"));
}

TEST(WmaFile, TitleFromDescriptors) {
  const QString longTitle = QString(300, QLatin1Char('x'));
  struct Case {
    const char* what;
    std::vector<Descriptor> descriptors;
    QString title;
    int track;
  };
  // Descriptors are packed without padding, so the reader must step over each value by its stored
  // size, whatever it keeps of it. The long title takes 602 bytes (300 characters and the zero,
  // two bytes each) but yields 250 characters; stepping by the kept length would lose the track
  // behind it. WM/TrackNumber does not set Track, and "1/12" gives 0 rather than 1.
  const std::vector<Case> cases = {
      {"no descriptors: the content description", {}, QStringLiteral("Plain Title"), 0},
      {"number before the title",
       {Number(QStringLiteral("WM/TrackNumber"), 3), Text(QStringLiteral("WM/Title"), QStringLiteral("Tagged"))},
       QStringLiteral("Tagged"), 0},
      {"name in other case, blanks around",
       {Text(QStringLiteral(" wm/title "), QStringLiteral("Lower"))}, QStringLiteral("Lower"), 0},
      {"later descriptor replaces earlier",
       {Text(QStringLiteral("WM/TITLE"), QStringLiteral("First")),
        Text(QStringLiteral("WM/TITLE"), QStringLiteral("Second"))},
       QStringLiteral("Second"), 0},
      {"numeric title descriptor is not text",
       {Number(QStringLiteral("WM/TITLE"), 42)}, QStringLiteral("Plain Title"), 0},
      {"long title kept to 250 characters, next field still read",
       {Text(QStringLiteral("WM/TITLE"), longTitle), Text(QStringLiteral("WM/TRACK"), QStringLiteral("12"))},
       QString(250, QLatin1Char('x')), 12},
      {"track that is no number", {Text(QStringLiteral("WM/TRACK"), QStringLiteral("1/12"))},
       QStringLiteral("Plain Title"), 0},
  };
  for (const Case& c : cases) {
    TWMAfile f;
    ASSERT_TRUE(f.ReadFromData(TypicalAsf(QStringLiteral("Plain Title"), c.descriptors))) << c.what;
    EXPECT_TRUE(f.Valid) << c.what;
    EXPECT_EQ(f.Title, c.title) << c.what;
    EXPECT_EQ(f.Track, c.track) << c.what;
  }
}

TEST(WmaFile, PlausibilityLimits) {
  struct Case {
    uint32_t maxBitRate;
    uint16_t channels;
    uint32_t sampleRate;
    uint32_t byteRate;
    bool valid;
  };
  // The first row holds the lowest and highest accepted values, the other rows break one limit
  // each. Bit rates must lie above 0 and below 320000 bit/s: 39999 bytes/s is 319992 and passes,
  // 40000 is exactly 320000 and fails. One to two channels and 8000 to 96000 Hz are accepted, both
  // ends included.
  const Case cases[] = {
      {1, 1, 8000, 1, true},           {319999, 2, 96000, 39999, true},
      {0, 2, 44100, 16000, false},     {320000, 2, 44100, 16000, false},
      {128000, 0, 44100, 16000, false}, {128000, 3, 44100, 16000, false},
      {128000, 2, 7999, 16000, false}, {128000, 2, 96001, 16000, false},
      {128000, 2, 44100, 0, false},    {128000, 2, 44100, 40000, false},
  };
  for (const Case& c : cases) {
    const QByteArray bytes = AsfFile({FileProperties(c.maxBitRate),
                                      StreamProperties(c.channels, c.sampleRate, c.byteRate),
                                      ContentDescription(QStringLiteral("T"), {}, {})});
    TWMAfile f;
    EXPECT_TRUE(f.ReadFromData(bytes));  // the header itself was readable
    EXPECT_EQ(f.Valid, c.valid) << c.maxBitRate << " " << c.channels << " " << c.sampleRate << " "
                                << c.byteRate;
    // The title must be empty exactly when the values are implausible: a content description that
    // is itself intact does not count in a header that is not Valid.
    EXPECT_EQ(f.Title.isEmpty(), !c.valid);
  }
}

// The return value and Valid answer different questions: true means enough bytes were there to
// look at, Valid means they were a plausible header. The one object is reused so that the stale
// title shows whether a read clears the results of the one before.
TEST(WmaFile, ResultForFilesThatAreNoHeader) {
  TWMAfile f;
  f.Title = QStringLiteral("stale");
  EXPECT_TRUE(f.ReadFromData(QByteArray(200, 'a')));  // another kind of file
  EXPECT_FALSE(f.Valid);
  EXPECT_TRUE(f.Title.isEmpty());
  EXPECT_FALSE(f.ReadFromData(QByteArray(10, 'a')));  // too short for an identifier
  EXPECT_FALSE(f.ReadFromData(QByteArray()));
}

// Damaged headers: every one gives no title, quickly.
TEST(WmaFile, DamagedHeadersYieldNoTitle) {
  const QByteArray good = TypicalAsf(QStringLiteral("Title"));
  // The header's fixed part: 16 bytes identifier, 8 size, 4 object count and 2 more bytes. The
  // count is thus at offset 24, and the first object's size at 30 + 16 = 46.
  const int firstObject = 30;
  // Takes the bytes by value, so the good file stays intact for the cases that follow.
  auto withCount = [](QByteArray b, uint32_t n) {
    for (int i = 0; i < 4; ++i) b[24 + i] = char((n >> (8 * i)) & 0xFF);
    return b;
  };
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  std::vector<Case> cases;
  {
    QByteArray b = withCount(good, 0xFFFFFFFFu);
    // A size of 0 would leave the read position where it is, so only rejecting the object keeps
    // the loop from running through the whole count.
    SetU64(b, firstObject + 16, 0);  // an object of size 0, counted four billion times
    cases.push_back({"object size 0, huge count", b});
  }
  {
    QByteArray b = good;
    // The identifier and size alone take 24 bytes, so 23 is the largest size that cannot be right.
    SetU64(b, firstObject + 16, 23);
    cases.push_back({"object smaller than its own head", b});
  }
  {
    QByteArray b = good;
    // The low 32 bits of this size are zero, so a reader that narrowed it to 32 bits would see an
    // empty object instead of an oversized one.
    SetU64(b, firstObject + 16, uint64_t(1) << 40);
    cases.push_back({"object larger than the file", b});
  }
  {
    QByteArray b = good;
    SetU64(b, 16, 12);
    cases.push_back({"header smaller than its fixed part", b});
  }
  {
    // A content description whose lengths point past its end.
    QByteArray body;
    for (int i = 0; i < 5; ++i) PutU16(body, 0xFFFF);
    body += Utf16z(QStringLiteral("Title"));
    cases.push_back({"string lengths beyond the object",
                     AsfFile({FileProperties(128000), StreamProperties(2, 44100, 16000),
                              Object(ContentDescriptionGuid(), body)})});
  }
  {
    // An extended description that claims 65535 descriptors and holds one.
    QByteArray ext = ExtendedContent({Text(QStringLiteral("WM/TITLE"), QStringLiteral("Ext"))});
    // The count comes first in the body, right behind the 24-byte object head. The single
    // descriptor is complete and names a title, yet that title must not survive the failure that
    // follows it.
    ext[24] = '\xFF';
    ext[25] = '\xFF';
    cases.push_back({"descriptor count beyond the object",
                     AsfFile({FileProperties(128000), StreamProperties(2, 44100, 16000), ext})});
  }
  {
    // A file-properties object too short to hold the bit rate.
    cases.push_back({"field beyond a short object",
                     AsfFile({Object(FilePropertiesGuid(), QByteArray(10, '\0')),
                              StreamProperties(2, 44100, 16000),
                              ContentDescription(QStringLiteral("Title"), {}, {})})});
  }
  for (const Case& c : cases) {
    QElapsedTimer t;
    t.start();
    TWMAfile f;
    // The return value is left unchecked, as the cases only agree on Valid and Title.
    f.ReadFromData(c.bytes);
    EXPECT_FALSE(f.Valid) << c.what;
    EXPECT_TRUE(f.Title.isEmpty()) << c.what;
    // Milliseconds: generous for a slow machine, but far too little for billions of rounds.
    EXPECT_LT(t.elapsed(), 2000) << c.what;
  }
}

// Every cut of a good file is read without harm; a title is reported only when the whole
// header is there.
TEST(WmaFile, TruncatedFiles) {
  const QByteArray good = TypicalAsf(QStringLiteral("Whole"),
                                     {Text(QStringLiteral("WM/ALBUMTITLE"), QStringLiteral("Album"))});
  // AsfFile ends with 64 bytes of data that the header does not count. Cuts inside the last object
  // must yield no title either, although the content description before it is already complete.
  const int headerEnd = good.size() - 64;
  for (int n = 0; n < good.size(); ++n) {
    TWMAfile f;
    f.ReadFromData(good.left(n));
    if (n < headerEnd) {
      EXPECT_TRUE(f.Title.isEmpty()) << n;
    } else {
      EXPECT_EQ(f.Title, QStringLiteral("Whole")) << n;
    }
  }
}

TEST(WmaFile, ReadFromFileTakesRegularFilesOnly) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString good = dir.filePath(QStringLiteral("good.wma"));
  ASSERT_TRUE(WriteFile(good, TypicalAsf(QStringLiteral("On Disk"))));
  TWMAfile f;
  EXPECT_TRUE(f.ReadFromFile(good));
  EXPECT_EQ(f.Title, QStringLiteral("On Disk"));

  const QString fifo = dir.filePath(QStringLiteral("pipe.wma"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody does
  // here, so a reader that failed to check the file type first would hang the test.
  EXPECT_FALSE(f.ReadFromFile(fifo));  // must not wait for a writer
  EXPECT_FALSE(f.ReadFromFile(dir.path()));
  EXPECT_FALSE(f.ReadFromFile(dir.filePath(QStringLiteral("missing.wma"))));
  // The title was "On Disk" after the first read, so failed reads must clear it.
  EXPECT_TRUE(f.Title.isEmpty());
}

TEST(Id3v1, TitleOfTrailer) {
  struct Case {
    const char* what;
    QByteArray file;
    QString title;
  };
  const QByteArray full30(30, 'A');
  // The explicit length 10 keeps the zero inside "Front\0Back"; without it the array would end at
  // "Front" and the case would prove nothing. QString() compares equal to any empty string, so
  // null and empty titles both pass.
  const std::vector<Case> cases = {
      {"plain title", Mp3WithTrailer("Song Title"), QStringLiteral("Song Title")},
      {"title ends at the first zero", Mp3WithTrailer(QByteArray("Front\0Back", 10)), QStringLiteral("Front")},
      {"all 30 bytes, no zero", Mp3WithTrailer(full30), QString(30, QLatin1Char('A'))},
      {"blank padding trimmed", Mp3WithTrailer("Padded                 "), QStringLiteral("Padded")},
      {"title of blanks is none", Mp3WithTrailer("                              "), QString()},
      {"ANSI letters", Mp3WithTrailer("Caf\xE9"), QString::fromUtf8("Caf\xC3\xA9")},
      {"no tag", QByteArray(400, 'x'), QString()},
      {"lower-case magic is no tag", Mp3WithTrailer("x").replace("TAG", "tag"), QString()},
      {"shorter than a trailer", QByteArray("TAGshort"), QString()},
      {"exactly a trailer", Mp3WithTrailer("Only", 0), QStringLiteral("Only")},
  };
  for (const Case& c : cases) EXPECT_EQ(core::Id3v1TitleOfData(c.file), c.title) << c.what;
}

TEST(TitleReaders, FileNameWhenNoTitle) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    const char* name;
    QByteArray bytes;
    bool wma;
    QString title;
  };
  // Broken.wma is cut at 60 bytes, inside the first object, which spans bytes 30 to 133.
  // Invalid.wma has a readable title but no stream values, so the file name is used all the same.
  // The Euro sign survives the ANSI conversion, the arrow becomes a question mark.
  const std::vector<Case> cases = {
      {"Tagged.mp3", Mp3WithTrailer("From Tag"), false, QStringLiteral("From Tag")},
      {"Untagged.mp3", QByteArray(500, 'x'), false, QStringLiteral("Untagged")},
      {"Tiny.MP3", QByteArray("ab"), false, QStringLiteral("Tiny")},
      {"Empty.mp3", QByteArray(), false, QStringLiteral("Empty")},
      {"Titled.wma", TypicalAsf(QStringLiteral("From Header")), true, QStringLiteral("From Header")},
      {"Euro.wma", TypicalAsf(QString::fromUtf8("Price \xE2\x82\xAC 5 \xE2\x86\x92 ok")), true,
       QString::fromUtf8("Price \xE2\x82\xAC 5 ? ok")},  // the arrow has no ANSI form
      {"Broken.wma", TypicalAsf(QStringLiteral("Lost")).left(60), true, QStringLiteral("Broken")},
      {"Invalid.wma", AsfFile({ContentDescription(QStringLiteral("No Stream"), {}, {})}), true,
       QStringLiteral("Invalid")},
  };
  for (const Case& c : cases) {
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    ASSERT_TRUE(WriteFile(path, c.bytes));
    QString title;
    if (c.wma)
      core::ReadWmaTitle(path, title);
    else
      core::ReadMp3Title(path, title);
    EXPECT_EQ(title, c.title) << c.name;
  }
  // A file that cannot be opened still gets its name as title, without the extension.
  QString title;
  core::ReadMp3Title(dir.filePath(QStringLiteral("Missing.mp3")), title);
  EXPECT_EQ(title, QStringLiteral("Missing"));
}

}  // namespace
