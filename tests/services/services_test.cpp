// The about box's version lines, the tip of the day's order and files, and the language list.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "platform/lang/lang.h"
#include "platform/shell/folders.h"
#include "services/frm_about.h"
#include "services/frm_language.h"
#include "services/tip_of_the_day.h"
#include "services/version.h"
#include "tests/support/find_by_name.h"

namespace {

// Switches the language for a block.
class Language {
 public:
  // The old language is saved before the new one is set, so the destructor can bring it back, also
  // when a failed ASSERT leaves the test early.
  explicit Language(int language) : old_(lang::CurrentLanguage()) { lang::SetCurrentLanguage(language); }
  ~Language() { lang::SetCurrentLanguage(old_); }

 private:
  int old_;
};

bool WriteText(const QString& path, const QByteArray& text) {
  QFile f(path);
  // True only if every byte was accepted. The file closes on return, so a reader that opens it
  // afterwards finds the whole text.
  return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

TEST(Version, LinesShownForAVersion) {
  const struct {
    TFileVersion version;
    const char* full;
    const char* english;
    const char* serbian;
  } cases[] = {
      {{5, 2, 0, 14, false}, "5.2.0.14", "version 5.2 (build 14)", "verzija 5.2 (izdanje 14)"},
      {{5, 2, 1, 0, false}, "5.2.1.0", "version 5.2.1", "verzija 5.2.1"},
      {{5, 2, 1, 3, true}, "5.2.1.3", "version 5.2.1 (build 3)", "verzija 5.2.1 (izdanje 3)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VersionString(c.version), c.full);
    {
      // English ends with its block, before Serbian is set, so each guard restores the language
      // that was in force before the loop.
      Language english(0);
      EXPECT_EQ(AboutVersionLine(c.version), c.english);
    }
    Language serbian(1);
    EXPECT_EQ(AboutVersionLine(c.version), QString::fromUtf8(c.serbian));
  }
}

TEST(Version, TheRunningProgramHasTheBuildsVersionOtherFilesNone) {
  const TFileVersion v = GetFileVersion(QCoreApplication::applicationFilePath());
  EXPECT_EQ(VersionString(v), GetVersionString());
  EXPECT_EQ(GetVersionString().count('.'), 3);
  try {
    GetFileVersion(QStringLiteral("/bin/sh"));
    // Reached only when the call above does not throw, as a file other than the program must be
    // refused with an exception.
    ADD_FAILURE() << "another file has no version of ours";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), "Can't get file version information for /bin/sh");
  }
}

TEST(AboutBox, ShowsTheVersionAndClosesOnAClick) {
  TfrmAbout box;
  EXPECT_EQ(frmAbout, &box);
  // A child counts as visible only while its window is shown, so this has to come before the
  // checks of the labels.
  box.show();
  auto* version = testsupport::FindByName<QLabel>(box, "Label2");
  auto* prerelease = testsupport::FindByName<QLabel>(box, "Label4");
  ASSERT_TRUE(version && prerelease);
  EXPECT_TRUE(version->isVisible());
  EXPECT_EQ(version->text(), AboutVersionLine(ProgramVersion()));
  EXPECT_EQ(prerelease->isVisible(), ProgramVersion().Prerelease);
  // A version made up here, so the prerelease label is tested whatever version the build has.
  box.ShowVersion({5, 2, 0, 14, true});
  EXPECT_TRUE(prerelease->isVisible());
  box.HideVersion();
  EXPECT_FALSE(version->isVisible());
  // The click lands on a label and not on the box itself, and must still close it, with Rejected
  // as the result.
  QTest::mouseClick(testsupport::FindByName<QLabel>(box, "Label1"), Qt::LeftButton);
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.result(), QDialog::Rejected);
}

TEST(TipOfTheDay, NextAndPreviousGoRound) {
  // The arguments are the index and the number of tips: after index 2 of 3 comes 0, and before 0
  // comes 2.
  EXPECT_EQ(NextTipIndex(0, 3), 1);
  EXPECT_EQ(NextTipIndex(2, 3), 0);
  EXPECT_EQ(PreviousTipIndex(0, 3), 2);
  EXPECT_EQ(PreviousTipIndex(2, 3), 1);

  TTipOfTheDay dlg;
  dlg.SetTips({"first", "second", "third"});
  // Starts on the last tip, so the first click on Next already has to wrap round.
  dlg.ShowTip(2);
  auto* tip = testsupport::FindByName<QLabel>(dlg, "Label2");
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->text(), "third");
  QTest::mouseClick(testsupport::FindByName<QPushButton>(dlg, "btnNext"), Qt::LeftButton);
  EXPECT_EQ(tip->text(), "first");
  QTest::mouseClick(testsupport::FindByName<QPushButton>(dlg, "Button1"), Qt::LeftButton);
  EXPECT_EQ(tip->text(), "third");
  // An index from a longer file of another language starts at the first tip.
  dlg.ShowTip(7);
  EXPECT_EQ(tip->text(), "first");
}

TEST(TipOfTheDay, TipsComeFromTheFileOfTheLanguage) {
  QTemporaryDir dir;
  // Points the whole process at the test's own folder, so it is reset at the end for the tests
  // that read the shipped files.
  shell::SetProgramFolderForTesting(dir.path() + "/");
  // The blank line is not a tip, so these four lines give three.
  ASSERT_TRUE(WriteText(dir.filePath("tips.txt"), "One\nTwo\n\nThree\n"));
  ASSERT_TRUE(WriteText(dir.filePath("tips_rs.txt"), "Jedan\n"));
  {
    TTipOfTheDay dlg;
    ASSERT_TRUE(dlg.LoadTips());
    EXPECT_EQ(dlg.TipCount(), 3);
  }
  {
    // Set before the tips are loaded, because the current language decides which file is read.
    Language serbian(1);
    TTipOfTheDay dlg;
    ASSERT_TRUE(dlg.LoadTips());
    dlg.ShowTip(0);
    EXPECT_EQ(testsupport::FindByName<QLabel>(dlg, "Label2")->text(), "Jedan");
  }
  // No file: nothing is shown and the caller's values stay.
  QFile::remove(dir.filePath("tips.txt"));
  bool show = true;
  int index = 5;
  // The guard has ended, so the language is English again and its file is gone. The Serbian file
  // is still there but must not be used instead.
  EXPECT_FALSE(ExecuteTipOfTheDay(show, index));
  EXPECT_TRUE(show);
  EXPECT_EQ(index, 5);
  shell::SetProgramFolderForTesting(QString());
}

TEST(TipOfTheDay, ALanguageFileNamesOnlyAFileOfTheProgramFolder) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("program");
  shell::SetProgramFolderForTesting(dir.path() + "/program/");
  ASSERT_TRUE(WriteText(dir.filePath("secret.txt"), "Outside the program folder\n"));
  // The same name exists inside and outside the program folder, so the text shown tells which file
  // was read.
  ASSERT_TRUE(WriteText(dir.filePath("program/secret.txt"), "Inside\n"));
  const int language = lang::AddLanguage("Tipsy");
  // The tips file's name is a text of the language, so a language can ask for a path. Only its
  // last part may count: ../secret.txt must open secret.txt in the program folder.
  lang::SetText(QString::fromLatin1(TTipOfTheDay::kForm), TTipOfTheDay::IDS_0, language, "../secret.txt");
  {
    Language tipsy(language);
    TTipOfTheDay dlg;
    ASSERT_TRUE(dlg.LoadTips());
    dlg.ShowTip(0);
    EXPECT_EQ(testsupport::FindByName<QLabel>(dlg, "Label2")->text(), "Inside");
  }
  shell::SetProgramFolderForTesting(QString());
}

TEST(TipOfTheDay, TheShippedFilesHoldTheSameNumberOfTips) {
  // Loaded while English is current, and it keeps those tips when the language changes below, so
  // both counts can be compared.
  TTipOfTheDay english;
  ASSERT_TRUE(english.LoadTips());
  Language serbian(1);
  TTipOfTheDay translated;
  ASSERT_TRUE(translated.LoadTips());
  EXPECT_EQ(english.TipCount(), translated.TipCount());
  EXPECT_GE(english.TipCount(), 10);
}

TEST(LanguageChoice, ListsEnglishAndTheLanguageFilesSorted) {
  QTemporaryDir dir;
  for (const char* name : {"German.sil", "French.sil", "notes.txt", "Spanish.SIL.bak"})
    ASSERT_TRUE(WriteText(dir.filePath(name), "x"));
  // A folder is no language file, even with the right ending. English and Serbian are listed
  // although they have no file here.
  QDir(dir.path()).mkdir("Folder.sil");
  const QStringList languages = AvailableLanguages(dir.path());
  EXPECT_EQ(languages, (QStringList{"English", "French", "German", "Serbian"}));

  TfrmLanguage dlg;
  dlg.SetLanguages(languages, "French");
  EXPECT_EQ(dlg.Selected(), "French");
  // A language that is not in the list leaves nothing selected, rather than the choice made
  // before.
  dlg.SetLanguages(languages, "Klingon");
  EXPECT_EQ(dlg.Selected(), "");
}

// The list names each language as it names itself, in whatever language the program speaks;
// the choice is still the language the program knows.
TEST(LanguageChoice, EachLanguageIsListedByItsOwnName) {
  QTemporaryDir dir;
  for (const char* name : {"German.sil", "French.sil", "Klingon.sil"}) ASSERT_TRUE(WriteText(dir.filePath(name), "x"));
  for (int language : {lang::kEnglish, lang::kSerbian}) {
    Language in(language);
    TfrmLanguage dlg;
    dlg.SetLanguages(AvailableLanguages(dir.path()), "English");
    auto* list = testsupport::FindByName<QComboBox>(dlg, "ComboBox1");
    ASSERT_NE(list, nullptr);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) shown << list->itemText(i);
    // Sorted by the names shown, not by the program's names. Klingon has no name of its own known
    // here and appears as its file is called.
    EXPECT_EQ(shown, (QStringList{"Deutsch", "English", QString::fromUtf8("Français"), "Klingon", "Srpski"}))
        << language;
    list->setFocus();
    // Typing looks for the name shown, while Selected still returns the program's name for that
    // entry.
    QTest::keyClicks(list, "S");
    EXPECT_EQ(list->currentText(), "Srpski");
    EXPECT_EQ(dlg.Selected(), "Serbian");
  }
}

}  // namespace
