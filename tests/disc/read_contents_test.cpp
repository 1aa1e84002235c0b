// Reading a drive into a contents list, as the document window's read command and the
// contents-list editor both do: a folder's tree, an audio CD through its lookup, or nothing.
#include "disc/read_contents.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "core/contents/contents_list.h"
#include "tests/support/test_support.h"

namespace {

// "A{B{},x.txt},top.txt": an entry's sub-list in braces.
QString Shape(const core::TFileList& list) {
  // Recursion follows IsFolder, so an empty folder still gets its braces: "B{}" is a folder with
  // nothing in it, while a plain "B" would be a file.
  QStringList parts;
  for (int i = 0; i < list.Count(); ++i)
    parts << (list.IsFolder(i) ? list.Strings(i) + QLatin1Char('{') + Shape(*list.Objects(i)) + QLatin1Char('}')
                               : list.Strings(i));
  return parts.join(QLatin1Char(','));
}

// Runs ReadContents over a table of drives and options, checking the result code, the resulting
// list and how often the lookup was called.
TEST(ReadContents, AFoldersTreeAnAudioCdsTracksOrNothing) {
  QTemporaryDir folderDir, cueDir;
  QDir root(folderDir.path());
  // The folders come first because QFile::open creates a file but not the folders above it.
  ASSERT_TRUE(root.mkpath(QStringLiteral("A/B")));
  for (const char* name : {"A/x.txt", "top.txt"}) {
    QFile f(root.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QString folder = folderDir.path();
  const QString cue = testsupport::WriteThreeTrackCue(cueDir);
  // The first line names the album and becomes the folder entry; the others become the tracks
  // under it. The expected "Artist / Album{,One,Two}" also has an entry with empty text before the
  // first track, hence the comma right after the brace.
  const QStringList found = {QStringLiteral("Artist / Album"), QStringLiteral("One"), QStringLiteral("Two")};
  struct Case {
    const char* what;
    QString drive;
    TContentsReadOptions options;
    std::optional<QStringList> lookup;  // none: the lookup fails or is cancelled
    TContentsRead expected;
    const char* shape;
    int lookups;
  };
  const Case cases[] = {
      {"a folder, one level", folder, {.MaxLevels = 1}, found, TContentsRead::Folder, "A{B{},x.txt},top.txt", 0},
      {"folders only", folder, {.OnlyFolders = true}, found, TContentsRead::Folder, "A{B{}}", 0},
      {"an audio CD", cue, {}, found, TContentsRead::AudioCD, "Artist / Album{,One,Two}", 1},
      {"an audio CD, numbered", cue, {.Numerate = true}, found, TContentsRead::AudioCD,
       "Artist / Album{,1. One,2. Two}", 1},
      {"a lookup that found nothing", cue, {}, std::nullopt, TContentsRead::NotFound, "old", 1},
      {"an audio CD with lookups off", cue, {.LookUpAudio = false}, found, TContentsRead::NoMedium, "old", 0},
      {"no drive", QString(), {}, found, TContentsRead::NoMedium, "old", 0},
      {"a drive that is not there", folder + QStringLiteral("/missing"), {}, found, TContentsRead::NoMedium,
       "old", 0},
  };
  for (const Case& c : cases) {
    core::TFileList list;
    // The earlier entry shows both outcomes: a read that succeeds must replace it, and one that
    // finds nothing must leave "old" as it was.
    list.Add(QStringLiteral("old"));
    int lookups = 0;
    // Lines are filled in only when the case has a lookup result, and the return value reports
    // that. The counter proves that folders, missing drives and switched-off lookups never get
    // this far.
    const TContentsRead read = ReadContents(c.drive, c.options, [&](QStringList& lines) {
      ++lookups;
      if (c.lookup) lines = *c.lookup;
      return c.lookup.has_value();
    }, list);
    EXPECT_EQ(read, c.expected) << c.what;
    EXPECT_EQ(Shape(list), QString::fromUtf8(c.shape)) << c.what;
    EXPECT_EQ(lookups, c.lookups) << c.what;
  }
}

}  // namespace
