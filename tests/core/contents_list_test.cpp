// The contents list as a tree of strings, and reading a folder tree into it.
#include "core/contents/contents_list.h"
#include "core/document/cd_label.h"
#include "tests/core/fake_host.h"
#include "tests/core/tag_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using core::TFileList;

namespace {

// The tree in one line: a folder is "name/[...]", entries separated by blanks.
QString Dump(const TFileList& list) {
  // An empty folder still prints its brackets, as in "empty/[]", so it can't be mistaken for a
  // file. The function calls itself once per folder level, so it suits only shallow trees; the
  // deep nesting test below compares lists without it.
  QStringList parts;
  for (int i = 0; i < list.Count(); ++i) {
    if (list.IsFolder(i))
      parts << list.Strings(i) + QStringLiteral("/[") + Dump(*list.Objects(i)) + QLatin1Char(']');
    else
      parts << list.Strings(i);
  }
  return parts.join(QLatin1Char(' '));
}

// ASSERT_TRUE returns from this helper only. A failure is recorded, but the calling test or SetUp
// carries on with its next line.
void MakeDir(const QString& path) { ASSERT_TRUE(QDir().mkpath(path)) << qPrintable(path); }
void Touch(const QString& path, const QByteArray& bytes = "x") {
  ASSERT_TRUE(tagfiles::WriteFile(path, bytes)) << qPrintable(path);
}
void Link(const QString& target, const QString& link) {
  // The target is stored as written and need not exist. A relative target such as ".." is resolved
  // from the folder that holds the link, not from the working directory.
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0)
      << qPrintable(link);
}

TEST(FileList, SortPutsFoldersFirstThenTextIgnoringCase) {
  struct Case {
    std::vector<std::pair<const char*, bool>> entries;  // text, is folder
    const char* sorted;
  };
  // Folders and files are ordered as two separate groups. Texts that are equal apart from case
  // fall back to capitals first: b, B, a becomes "a B b". Accented letters come after plain ones,
  // so both spellings of the French word follow "f", again with the capital first.
  const Case cases[] = {
      {{{"audio.txt", false}, {"Music", true}}, "Music/[] audio.txt"},
      {{{"b.txt", false}, {"A.txt", false}}, "A.txt b.txt"},
      {{{"zeta", true}, {"Alpha", true}, {"beta", false}, {"ALPHA", false}},
       "Alpha/[] zeta/[] ALPHA beta"},
      {{{"b", false}, {"B", false}, {"a", false}}, "a B b"},
      {{{"\xC3\x89t\xC3\xA9", false}, {"\xC3\xA9t\xC3\xA9", false}, {"f", false}, {"e", false}},
       "e f \xC3\x89t\xC3\xA9 \xC3\xA9t\xC3\xA9"},
  };
  for (const Case& c : cases) {
    TFileList list;
    for (const auto& [text, folder] : c.entries) {
      if (folder)
        list.AddFolder(QString::fromUtf8(text));
      else
        list.Add(QString::fromUtf8(text));
    }
    list.Sort();
    EXPECT_EQ(Dump(list), QString::fromUtf8(c.sorted));
  }
}

TEST(FileList, EditingKeepsTreeShape) {
  TFileList list;
  TFileList* cd1 = list.AddFolder(QStringLiteral("CD 1"));
  cd1->Add(QStringLiteral("Track 1"));
  cd1->AddFolder(QStringLiteral("Extras"))->Add(QStringLiteral("Video"));
  list.Add(QStringLiteral("Notes"));
  // The insertion moves "CD 1" from index 0 to index 1, which is why the later steps use
  // Objects(1) and Delete(1).
  list.Insert(0, QStringLiteral("Intro"));
  EXPECT_EQ(Dump(list), QStringLiteral("Intro CD 1/[Track 1 Extras/[Video]] Notes"));
  // Entries at every level count, folders included: Intro, CD 1, Track 1, Extras, Video and Notes
  // make 6.
  EXPECT_EQ(list.TotalCount(), 6);

  TFileList copy;
  copy.Assign(list);
  EXPECT_TRUE(copy.Equals(list));
  // The edit is made inside a folder, so it shows that Assign copied the nested lists too. With a
  // shared child list, the original would change as well and the two would still be equal.
  copy.Objects(1)->SetString(0, QStringLiteral("Track One"));
  EXPECT_FALSE(copy.Equals(list));
  EXPECT_EQ(Dump(list), QStringLiteral("Intro CD 1/[Track 1 Extras/[Video]] Notes"));

  // Deleting a folder entry takes its whole subtree with it, including the nested Extras.
  list.Delete(1);
  EXPECT_EQ(Dump(list), QStringLiteral("Intro Notes"));
  list.Delete(5);  // out of range: nothing
  list.Clear();
  EXPECT_TRUE(list.IsEmpty());
}

// A list read or edited elsewhere goes into the design whole, and the design's view hears of
// it only when the entries differ.
TEST(FileList, TheLabelTakesAListAndTellsItsViewOfAChange) {
  TCDLabel label;
  int told = 0;
  // The comparison adds 1 for a Drawing change and 0 for another kind, so told counts just the
  // notices that concern the drawing.
  label.SetOnChange([&told](TLabelChange kind) { told += kind == TLabelChange::Drawing; });
  label.FFileList.Add(QStringLiteral("old"));
  TFileList read;
  read.AddFolder(QStringLiteral("Album"))->Add(QStringLiteral("Track"));
  // The two lists exchange contents: the label gets Album and the argument comes back holding
  // "old". A caller must not expect its list to be unchanged afterwards.
  label.TakeFileList(read);
  EXPECT_EQ(Dump(label.FFileList), QStringLiteral("Album/[Track]"));
  EXPECT_EQ(Dump(read), QStringLiteral("old")) << "the caller keeps the previous entries";
  EXPECT_EQ(told, 1);
  // A separate object with equal entries shows that the comparison goes by content, not by
  // address.
  TFileList same;
  same.Assign(label.FFileList);
  label.TakeFileList(same);
  EXPECT_EQ(Dump(label.FFileList), QStringLiteral("Album/[Track]"));
  EXPECT_EQ(told, 1) << "the same entries change nothing";
}

// A list nested far deeper than any call stack allows is copied, compared and freed.
TEST(FileList, DeepNestingNeedsNoRecursion) {
  // The list is on the heap so that reset() at the end runs its destructor inside the test, where
  // a recursive one would exhaust the stack.
  auto list = std::make_unique<TFileList>();
  TFileList* level = list.get();
  // AddFolder returns the new child list, which becomes the parent in the next round. That gives
  // 200000 folders one inside the other, and the entry at the bottom makes the total 200001.
  for (int i = 0; i < 200000; ++i) level = level->AddFolder(QStringLiteral("d"));
  level->Add(QStringLiteral("bottom"));
  EXPECT_EQ(list->TotalCount(), 200001);
  TFileList copy;
  copy.Assign(*list);
  EXPECT_TRUE(copy.Equals(*list));
  copy.SortAll();
  list.reset();
}

// Each test gets its own temporary folder, deleted with the fixture. The scanned tree sits one
// level down in "disc", so a test can place files beside it that are outside the tree but still
// cleaned up.
class FolderScan : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    root_ = dir_.filePath(QStringLiteral("disc"));
    MakeDir(root_ + QStringLiteral("/Music/Album/Deep"));
    MakeDir(root_ + QStringLiteral("/empty"));
    Touch(root_ + QStringLiteral("/Music/Album/Deep/x.txt"));
    Touch(root_ + QStringLiteral("/Music/Album/track.mp3"));
    // The title in the tag differs from the file name, so a result shows which of the two was
    // used. Most other files hold just "x" and have no title to find.
    Touch(root_ + QStringLiteral("/Music/Song.mp3"), tagfiles::Mp3WithTrailer("Tagged Song"));
    Touch(root_ + QStringLiteral("/Music/Clip.WMA"), tagfiles::TypicalAsf(QStringLiteral("Windows Title")));
    Touch(root_ + QStringLiteral("/Music/noext"));
    Touch(root_ + QStringLiteral("/audio.txt"));
    Touch(root_ + QStringLiteral("/b.txt"));
    Touch(root_ + QStringLiteral("/A.txt"));
    Touch(root_ + QStringLiteral("/.hidden"));
  }
  // A null drive stands for the fixture's root, while an empty string that is not null is passed
  // on as the drive. The test for isNull() rather than isEmpty() keeps the two apart.
  QString Scan(int maxLevels, bool onlyFolders = false, const QString& drive = QString()) {
    core::TFolderScanOptions options;
    options.MaxLevels = maxLevels;
    options.OnlyFolders = onlyFolders;
    TFileList list;
    // The list starts with an entry so that each scan also proves that old contents are replaced,
    // not added to.
    list.Add(QStringLiteral("previous contents"));
    core::ReadFileList(drive.isNull() ? root_ : drive, options, list);
    return Dump(list);
  }
  QTemporaryDir dir_;
  QString root_;
};

TEST_F(FolderScan, DepthAndFoldersOnly) {
  struct Case {
    int maxLevels;
    bool onlyFolders;
    const char* tree;
  };
  // The limit counts levels below the top one. With 0, Music is listed but not opened; with 1 its
  // entries appear and Album stays closed; Deep shows x.txt only from 3 on. A negative limit acts
  // like 0. Music files lose their extension, while .txt files keep it.
  const Case cases[] = {
      {0, false, "empty/[] Music/[] .hidden A.txt audio.txt b.txt"},
      {1, false, "empty/[] Music/[Album/[] Clip noext Song] .hidden A.txt audio.txt b.txt"},
      {2, false,
       "empty/[] Music/[Album/[Deep/[] track] Clip noext Song] .hidden A.txt audio.txt b.txt"},
      {255, false,
       "empty/[] Music/[Album/[Deep/[x.txt] track] Clip noext Song] .hidden A.txt audio.txt b.txt"},
      {-4, false, "empty/[] Music/[] .hidden A.txt audio.txt b.txt"},
      {0, true, "empty/[] Music/[]"},
      {3, true, "empty/[] Music/[Album/[Deep/[]]]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Scan(c.maxLevels, c.onlyFolders), QString::fromLatin1(c.tree))
        << c.maxLevels << " " << c.onlyFolders;
}

// The label reads its drive with its own list settings, under the host's busy cursor.
TEST_F(FolderScan, TheLabelReadsItsDriveWithItsSettings) {
  struct Case {
    QString drive;
    uint8_t maxLevels;
    bool onlyFolders;
    const char* tree;
  };
  const Case cases[] = {
      {root_, 0, false, "empty/[] Music/[] .hidden A.txt audio.txt b.txt"},
      {root_, 1, false, "empty/[] Music/[Album/[] Clip noext Song] .hidden A.txt audio.txt b.txt"},
      {root_, 3, true, "empty/[] Music/[Album/[Deep/[]]]"},
      {root_ + QStringLiteral("/Music/Album"), 255, false, "Deep/[x.txt] track"},
      {QString(), 3, false, ""},
  };
  for (const Case& c : cases) {
    FakeHost host;
    TCDLabel label;
    label.SetDrive(c.drive);
    label.SetMaxLevels(c.maxLevels);
    label.SetOnlyFolders(c.onlyFolders);
    label.FFileList.Add(QStringLiteral("previous contents"));
    // The address is noted before the read because the label must refill its own list object. Code
    // that holds a pointer to FFileList would otherwise be left with a stale one.
    const core::TFileList* list = &label.FFileList;

    label.ReadFileList();

    EXPECT_EQ(Dump(label.FFileList), QString::fromLatin1(c.tree)) << int(c.maxLevels);
    EXPECT_EQ(&label.FFileList, list);
    // The cursor is shown once and released again, also in the case with no drive, so an early
    // return must not skip either half.
    EXPECT_EQ(host.busyShown, 1);
    EXPECT_EQ(host.busyDepth, 0);
  }
}

TEST_F(FolderScan, DriveVariants) {
  EXPECT_EQ(Scan(0, false, root_ + QLatin1Char('/')),
            QStringLiteral("empty/[] Music/[] .hidden A.txt audio.txt b.txt"));
  EXPECT_EQ(Scan(3, false, QStringLiteral("")), QString());  // no drive: the list is emptied
  // A folder that doesn't exist empties the list just as a missing drive does.
  EXPECT_EQ(Scan(3, false, root_ + QStringLiteral("/missing")), QString());
}

TEST_F(FolderScan, TitleTagsWhenTheUserAsksForThem) {
  for (bool answer : {true, false}) {
    int asked = 0;
    core::TFolderScanOptions options;
    options.MaxLevels = 1;
    options.AskReadTitleTags = [&] {
      ++asked;
      return answer;
    };
    TFileList list;
    core::ReadFileList(root_ + QStringLiteral("/Music"), options, list);
    // One question covers the whole scan, although this folder holds two music files and Album
    // another.
    EXPECT_EQ(asked, 1);
    // Sorting uses the text that is shown. With tags, the two titles fall after "noext"; with file
    // names, Clip comes before it. The track in Album has no tag and keeps its file name either
    // way.
    EXPECT_EQ(Dump(list), answer ? QStringLiteral("Album/[Deep/[] track] noext Tagged Song Windows Title")
                                 : QStringLiteral("Album/[Deep/[] track] Clip noext Song"));
  }
  // A folder without music files never asks.
  int asked = 0;
  core::TFolderScanOptions options;
  options.AskReadTitleTags = [&] { return ++asked > 0; };
  TFileList list;
  core::ReadFileList(root_ + QStringLiteral("/empty"), options, list);
  EXPECT_EQ(asked, 0);
}

// A pipe named like a music file is listed by name, never opened.
TEST_F(FolderScan, SpecialFilesAreNotRead) {
  const QString fifo = root_ + QStringLiteral("/empty/pipe.mp3");
  // Opening a pipe for reading blocks until a writer appears, so a scan that tried to read its
  // tags would hang here instead of failing.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  core::TFolderScanOptions options;
  options.AskReadTitleTags = [] { return true; };
  TFileList list;
  core::ReadFileList(root_ + QStringLiteral("/empty"), options, list);
  EXPECT_EQ(Dump(list), QStringLiteral("pipe"));
}

TEST_F(FolderScan, LinksNeitherLoopNorLeaveTheTree) {
  const QString outside = dir_.filePath(QStringLiteral("outside"));
  MakeDir(outside);
  Touch(outside + QStringLiteral("/secret.txt"));
  Touch(outside + QStringLiteral("/far.mp3"), tagfiles::Mp3WithTrailer("Outside Title"));
  const QString a = root_ + QStringLiteral("/empty");
  Link(QStringLiteral(".."), a + QStringLiteral("/up"));               // cycle to the root
  Link(QStringLiteral("."), a + QStringLiteral("/self"));              // cycle to itself
  Link(root_ + QStringLiteral("/Music/Album"), a + QStringLiteral("/album"));  // inside the tree
  Link(outside, a + QStringLiteral("/out"));                           // out of the tree
  Link(outside + QStringLiteral("/far.mp3"), a + QStringLiteral("/far.mp3"));
  Link(a + QStringLiteral("/nowhere"), a + QStringLiteral("/dangling"));

  core::TFolderScanOptions options;
  options.MaxLevels = 255;
  options.AskReadTitleTags = [] { return true; };
  TFileList list;
  core::ReadFileList(root_, options, list);
  ASSERT_EQ(list.Strings(0), QStringLiteral("empty"));
  // The link to Album is followed because its target lies inside the tree. Links that lead outside
  // or back to a folder being read are listed as empty folders. The linked music file shows its
  // own name, not "Outside Title", so its tags were not read, and the dangling link is listed like
  // a file.
  EXPECT_EQ(Dump(*list.Objects(0)),
            QStringLiteral("album/[Deep/[x.txt] track] out/[] self/[] up/[] dangling far"));
  // The limit of 255 levels would not stop a cycle early, so a small total shows that no link was
  // followed round and round.
  EXPECT_LT(list.TotalCount(), 40);
}

TEST_F(FolderScan, UnreadableFolderIsSkipped) {
  const QString locked = root_ + QStringLiteral("/Music/Album");
  // With all permissions gone the folder can still be listed by its parent but not opened. They
  // are given back at the end so that the temporary folder can be removed.
  ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
  const QString expected =
      QStringLiteral("empty/[] Music/[Album/[] Clip noext Song] .hidden A.txt audio.txt b.txt");
  if (::geteuid() != 0) {
    EXPECT_EQ(Scan(3), expected);
  } else {
    // Permissions do not bind the superuser: the scan runs in a child as an ordinary user.
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The group must be changed first, since a process that has given up root may no longer
      // change it. Exit code 2 means that this step failed, 1 that the tree was wrong. _exit skips
      // destructors, so the child doesn't delete the temporary folder the parent still uses.
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
      ::_exit(Scan(3) == expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  ::chmod(QFile::encodeName(locked).constData(), 0755);
}

}  // namespace
