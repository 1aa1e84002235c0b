/*
 * Checks the functions that turn CDDB reply text into values, with fixed strings and stored
 * entries in place of a server. ParseCDDBEntry gets artist, album and track titles out of a read
 * reply; DecodeCddbReply, AlbumChoices and ParseMatchLine cover the steps around it: bytes to
 * text, a list of matches to its lines, one match line to category and disc id. Several tests fill
 * the output arguments with junk first, so a value that is merely left alone fails. The
 * stored-entry test chains DecodeCddbReply and ParseCDDBEntry.
 */
#include "disc/cddb.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

struct EntryCase {
  // Becomes the last part of the test's name, so it must be unique in the list and hold only
  // letters, digits and underscores.
  const char* name;
  QString text;
  QString artist, album;
  QStringList tracks;
};

// GoogleTest finds this by argument type and prints the case name in its messages; without it a
// failure would show the struct as raw bytes.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class ParseEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ParseEntry, GivesArtistAlbumAndTracks) {
  const EntryCase& c = GetParam();
  // The old values must be gone after the call even when the text holds no title: "DTITLE=Just A
  // Title" has no " / " and has to leave artist and album empty, not "old".
  QString artist = QStringLiteral("old"), album = QStringLiteral("old");
  QStringList tracks = {QStringLiteral("stale")};
  ParseCDDBEntry(c.text, artist, album, tracks);
  EXPECT_EQ(artist, c.artist);
  EXPECT_EQ(album, c.album);
  EXPECT_EQ(tracks, c.tracks);
}

// Repeated keys are joined before anything is split: "Some Artist / Some" plus " Album" gives
// album "Some Album". The length limit also applies to the joined title: "A / " takes 4 of 1024
// characters, so 1020 of the 2000 b's remain, while a track title keeps 1024 c's. A TTITLE line
// without "=" still counts as an empty title, so later tracks don't move up, and only the first
// "=" ends the key. The prefix makes this suite Cases/ParseEntry, apart from the plain ParseEntry
// tests below.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseEntry,
    ::testing::Values(
        EntryCase{"JoinedTitleAndContinuedTrack",
                  QStringLiteral("210 rock 7a0b3c0d entry\r\nDISCID=7a0b3c0d\r\nDTITLE=Some Artist / Some\r\n"
                                 "DTITLE= Album\r\nTTITLE0=Intro\r\nTTITLE1=A very long\r\nTTITLE1= title\r\n"
                                 "TTITLE2=End\r\nEXTD=\r\n."),
                  QStringLiteral("Some Artist"), QStringLiteral("Some Album"),
                  {QStringLiteral("Intro"), QStringLiteral("A very long title"), QStringLiteral("End")}},
        EntryCase{"TitleWithoutSeparator", QStringLiteral("DTITLE=Just A Title\nTTITLE0=One\n"), QString(),
                  QString(), {QStringLiteral("One")}},
        EntryCase{"SplitAtTheFirstSeparatorOnly", QStringLiteral("DTITLE=A / B / C\n"), QStringLiteral("A"),
                  QStringLiteral("B / C"), {}},
        EntryCase{"YearAndGenreBetweenTitleAndTracks",
                  QStringLiteral("DTITLE=X / Y\nDYEAR=1997\nDGENRE=Reggae\nTTITLE0=a\nTTITLE1=b\nEXTD=\n"),
                  QStringLiteral("X"), QStringLiteral("Y"), {QStringLiteral("a"), QStringLiteral("b")}},
        EntryCase{"TracksEndAtTheFirstOtherKey",
                  QStringLiteral("DTITLE=X / Y\nTTITLE0=a\nEXTT0=\nTTITLE1=late\n"), QStringLiteral("X"),
                  QStringLiteral("Y"), {QStringLiteral("a")}},
        EntryCase{"EmptyTitlesAndMalformedLinesAreKept",
                  QStringLiteral("DTITLE=X / Y\nTTITLE0=\nTTITLE1\nTTITLEx=odd=value\n"), QStringLiteral("X"),
                  QStringLiteral("Y"), {QString(), QString(), QStringLiteral("odd=value")}},
        EntryCase{"NoEntryAtAll", QStringLiteral("401 rock 7a0b3c0d No such CD entry in database."), QString(),
                  QString(), {}},
        EntryCase{"EscapesStayAsWritten", QStringLiteral("DTITLE=A\\tB / C\\nD\nTTITLE0=x\\\\y\n"),
                  QStringLiteral("A\\tB"), QStringLiteral("C\\nD"), {QStringLiteral("x\\\\y")}},
        EntryCase{"LongPiecesAreCut",
                  QStringLiteral("DTITLE=A / ") + QString(2000, QLatin1Char('b')) + QStringLiteral("\nTTITLE0=") +
                      QString(1500, QLatin1Char('c')) + QLatin1Char('\n'),
                  QStringLiteral("A"), QString(1020, QLatin1Char('b')), {QString(1024, QLatin1Char('c'))}}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

// An audio CD has at most 99 tracks, so the 5000 different TTITLE keys built here must stop at 99
// and not grow the list with the text.
TEST(ParseEntry, AHostileEntryGivesNoMoreTracksThanADiscHolds) {
  QString text = QStringLiteral("DTITLE=A / B\n");
  for (int i = 0; i < 5000; ++i) text += QStringLiteral("TTITLE%1=t\n").arg(i);
  QString artist, album;
  QStringList tracks;
  ParseCDDBEntry(text, artist, album, tracks);
  EXPECT_EQ(tracks.size(), 99);
}

// The stored entries of real discs, as a read reply carries them.
struct RealEntry {
  const char* file;
  const char* artist;
  const char* album;
  int trackCount;
  // Zero-based, and below trackCount: the last of 11 titles has index 10.
  int index;
  const char* title;
};

// Several rows name the same file to look at different tracks of it; each row builds and parses
// its reply afresh.
TEST(ParseEntry, RealEntriesGiveTheirTitles) {
  QUILLORA_REQUIRE_SHARED_FIXTURES();
  const QDir entries(testsupport::SharedFixturesDir() + QStringLiteral("/cddb/entries"));
  const RealEntry cases[] = {
      {"6f0c6509_beethoven_piano_sonatas.txt", "Beethoven", "Beethoven Piano Sonatas", 9, 0,
       "Sonata No. 14 in C-sharp Minor, Op. 27, No. 2 Moonlight - I. Adagio sostenuto"},
      {"6f0c6509_beethoven_piano_sonatas.txt", "Beethoven", "Beethoven Piano Sonatas", 9, 3,
       "Sonata No. 8 in C Minor, Op. 13 Pathetique - I. Grove; Allegro molto e con brio"},
      {"6f0c6509_beethoven_piano_sonatas.txt", "Beethoven", "Beethoven Piano Sonatas", 9, 6,
       "Sonata No. 23 in F Minor, Op. 57 Appassionata - I. Allegro assai"},
      {"6f0c6509_beethoven_piano_sonatas.txt", "Beethoven", "Beethoven Piano Sonatas", 9, 8,
       "III. Allegro ma non troppo; Presto"},
      {"8608460b_van_halen.txt", "Van Halen", "Van Halen", 11, 10, "On Fire"},
      {"d1115d11_madonna_immaculate_collection.txt", "Madonna", "The Immaculate Collection", 17, 16, "Holiday"},
      {"d50dd30f_various_ska_island.txt", "Various", "Ska Island", 15, 5, "Honky tonk Parts 1 & 2"},
      {"d50dd30f_various_ska_island.txt", "Various", "Ska Island", 15, 14, "Keep On Running"},
  };
  for (const RealEntry& c : cases) {
    SCOPED_TRACE(c.file);
    const QByteArray entry = testsupport::ReadFileBytes(entries.filePath(QString::fromLatin1(c.file)));
    // Stops on a file that could not be read or is empty; otherwise the reply would hold only its
    // status line and the closing dot, and the failure would look like a parser error.
    ASSERT_FALSE(entry.isEmpty());
    // As a server sends it: status line, the entry with CR LF line ends, the closing ".".
    QByteArray reply = "210 misc 00000000 CD database entry follows (until terminating `.')\r\n" + entry;
    // Reducing to LF first makes the result the same for files stored with either line end.
    // Replacing LF directly would turn an existing CR LF into CR CR LF.
    reply.replace("\r\n", "\n").replace("\n", "\r\n");
    // A file without a final line end needs one here, or the dot would stick to its last line
    // instead of standing alone.
    if (!reply.endsWith("\r\n")) reply += "\r\n";
    reply += ".\r\n";
    QString artist, album;
    QStringList tracks;
    ParseCDDBEntry(DecodeCddbReply(reply), artist, album, tracks);
    EXPECT_EQ(artist, QString::fromLatin1(c.artist));
    EXPECT_EQ(album, QString::fromLatin1(c.album));
    // ASSERT, not EXPECT, because the next line indexes the list and would read past the end of a
    // shorter one.
    ASSERT_EQ(tracks.size(), c.trackCount);
    EXPECT_EQ(tracks[c.index], QString::fromLatin1(c.title));
  }
}

// Just one line end goes, whether CR LF or LF: "x\r\n\r\n" keeps its first one. Bytes map to the
// code points of the same value, so 0xE9 becomes U+00E9; read as UTF-8 that byte sequence would be
// malformed.
TEST(CddbReply, OnlyATrailingLineEndIsRemoved) {
  struct Case { QByteArray body; QString text; };
  for (const Case& c : {Case{"200 rock 7a0b3c0d Artist / Album\r\n", "200 rock 7a0b3c0d Artist / Album"},
                        Case{"200 rock 7a0b3c0d Artist / Album", "200 rock 7a0b3c0d Artist / Album"},
                        Case{"202 No match\n", "202 No match"}, Case{"x\r\n\r\n", "x\r\n"},
                        Case{"", ""}, Case{"\xe9t\xe9\r\n", QStringLiteral("\u00e9t\u00e9")}}) {
    EXPECT_EQ(DecodeCddbReply(c.body), c.text) << c.body.toStdString();
  }
}

// A match line is a category, one blank and eight hex digits, followed by a blank or the end of
// the line. A category of 64 characters passes and one of 65 fails; a disc id of seven or nine
// digits fails, and so does a tab in place of the blank. Upper case is accepted and handed back
// unchanged.
TEST(CddbReply, MatchLinesGiveCategoryAndDiscId) {
  struct Case { QString line; bool ok; QString category, id; };
  for (const Case& c : {Case{"rock 7a0b3c0d Artist / Album", true, "rock", "7a0b3c0d"},
                        Case{"rock 7a0b3c0d", true, "rock", "7a0b3c0d"},
                        Case{"jazz 820e770a Joshua Redman / Wish 1993", true, "jazz", "820e770a"},
                        Case{"rock", false, "", ""}, Case{"rock ", false, "", ""}, Case{"", false, "", ""},
                        Case{" 7a0b3c0d x", false, "", ""},
                        Case{"ROCK 7A0B3C0D x", true, "ROCK", "7A0B3C0D"},
                        Case{"new-age_2 7a0b3c0d x", true, "new-age_2", "7a0b3c0d"},
                        // Words that would change the read request, or that no server sends.
                        Case{"rock&cmd=x 7a0b3c0d x", false, "", ""},
                        Case{"rock 7a0b3c0d&hello=x", false, "", ""},
                        Case{"rock 7a0b3c0d%20 x", false, "", ""},
                        Case{"rock#x 7a0b3c0d", false, "", ""},
                        Case{"rock+misc 7a0b3c0d", false, "", ""},
                        Case{"rock 7a0b3c0d\t", false, "", ""},
                        Case{"rock\t7a0b3c0d x", false, "", ""},
                        Case{"rock 7a0b3c0 x", false, "", ""},
                        Case{"rock 7a0b3c0d1 x", false, "", ""},
                        Case{"rock 7a0b3g0d x", false, "", ""},
                        Case{QString::fromUtf8("ро 7a0b3c0d x"), false, "", ""},
                        Case{QString("r").repeated(65) + " 7a0b3c0d", false, "", ""},
                        Case{QString("r").repeated(64) + " 7a0b3c0d", true, QString("r").repeated(64), "7a0b3c0d"}}) {
    // The question marks show that a refused line clears both outputs: the failing rows expect
    // empty strings, so no half-parsed category is left for a caller to use.
    QString category = QStringLiteral("?"), id = QStringLiteral("?");
    EXPECT_EQ(ParseMatchLine(c.line, category, id), c.ok) << c.line.toStdString();
    EXPECT_EQ(category, c.category);
    EXPECT_EQ(id, c.id);
  }
}

// The status line is dropped and the list ends at the line with the single dot. The matches come
// back whole and in server order, ready for ParseMatchLine.
TEST(CddbReply, TheChoicesAreTheLinesBetweenStatusAndEnd) {
  const QString captured = QStringLiteral(
      "211 Found inexact matches, list follows (until terminating `.')\r\n"
      "reggae d50dd30f Various / Ska Island\r\nmisc d50dd30f Various / Ska Island\r\n.");
  const QStringList want = {QStringLiteral("reggae d50dd30f Various / Ska Island"),
                            QStringLiteral("misc d50dd30f Various / Ska Island")};
  EXPECT_EQ(AlbumChoices(captured), want);
  // A list that lost its closing line keeps its last match.
  EXPECT_EQ(AlbumChoices(QStringLiteral("210 Found exact matches\nreggae d50dd30f Various / Ska Island\n"
                                        "misc d50dd30f Various / Ska Island")),
            want);
  // A status line followed directly by the dot gives an empty list, not one empty choice.
  EXPECT_TRUE(AlbumChoices(QStringLiteral("211 nothing\r\n.")).isEmpty());
}

}  // namespace
