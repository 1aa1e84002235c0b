// Language files: what a file gives, what a damaged line costs, and which language start-up
// chooses.
#include "platform/lang/language_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/lang/lang.h"

namespace {

// Restores English after a test that switched.
struct English {
  ~English() { lang::SetCurrentLanguage(lang::kEnglish); }
};

// Reports success only if all bytes were accepted. The file closes on return, so its content can
// be read right afterwards.
bool Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(LanguageFile, LoadsTextsAndCaptionsAndSkipsDamagedLines) {
  English restore;
  lang::RegisterTexts("frmLangTest", {{5, "Open", "Otvori"}});
  lang::RegisterCaptions("frmLangTest", {{"Button1", "&OK", "&U redu"}});
  // The literal after \x96 is split because a hex escape would otherwise swallow the following
  // "ff". "\\n" puts a backslash and an n into the file, which loading turns into a line break.
  const QByteArray file =
      "\xEF\xBB\xBF; German texts\n"
      "[frmLangTest]\n"
      "5=\xC3\x96" "ffnen\n"
      "6=Zeile eins\\nZeile zwei\n"
      "Button1.Caption=&Gut\n"
      "garbage without equals\n"
      "7=bad \\q escape\n"
      "Button1.Text=not a caption\n"
      "[../evil]\n"
      "8=orphan after a bad form\n"
      "[frmLangTest]\n"
      "9=" + QByteArray(9000, 'x') + "\n";
  const lang::TLanguageLoad load = lang::LoadLanguageBytes(file, "German");
  ASSERT_GE(load.language, 2);
  // The three entries are texts 5 and 6 and the caption of Button1.
  EXPECT_EQ(load.entries, 3);
  EXPECT_EQ(load.warnings.size(), 6) << load.warnings.join('\n').toStdString();
  EXPECT_TRUE(load.warnings.first().startsWith("line 6:"));
  lang::SetCurrentLanguage(load.language);
  EXPECT_EQ(lang::Text("frmLangTest", 5), QString::fromUtf8("Öffnen"));
  EXPECT_EQ(lang::Text("frmLangTest", 6), "Zeile eins\nZeile zwei");
  EXPECT_EQ(lang::Caption("frmLangTest", "Button1"), "&Gut");
  EXPECT_EQ(lang::Text("frmLangTest", 9), "");  // the over-long line was skipped
}

TEST(LanguageFile, RefusesNamesThatLeaveTheFolderAndEmptyFiles) {
  for (const char* name : {"", "../German", "a/b", "a\\b", ".hidden", "x\ny"})
    EXPECT_FALSE(lang::IsValidLanguageName(QString::fromUtf8(name))) << name;
  EXPECT_TRUE(lang::IsValidLanguageName(QString::fromUtf8("Français")));
  // The content is valid here, so the name alone causes the refusal.
  EXPECT_EQ(lang::LoadLanguageBytes("[f]\n1=x\n", "../x").language, -1);
  // A file that yields no entry adds no language.
  EXPECT_EQ(lang::LoadLanguageBytes("; nothing\n", "Empty").language, -1);
  EXPECT_EQ(lang::LoadLanguageBytes(QByteArray(lang::kMaxLanguageFileBytes + 1, 'x'), "Big").language, -1);
  EXPECT_EQ(lang::LoadLanguageFile("/nonexistent.sil", "Missing").language, -1);
}

TEST(LanguageFile, StartUpChoosesTheLanguage) {
  English restore;
  QTemporaryDir dir;
  const QString folder = dir.path() + "/";
  ASSERT_TRUE(Write(folder + "German.sil", "[frmLangTest2]\n1=Eins\n"));
  // An empty stored name means that the locale decides, and derived reports this. A stored name
  // that cannot be used falls back to English without consulting the locale, so derived stays
  // false.
  const struct {
    const char* stored;
    const char* locale;
    const char* applied;
    bool derived;
  } cases[] = {
      {"", "de_DE", "German", true},     // from the locale, with its file
      {"", "fr_FR", "English", true},    // from the locale, no file: English
      {"", "sr_RS", "Serbian", true},    // built in
      {"German", "en_US", "German", false},
      {"Klingon", "en_US", "English", false},
      {"../German", "en_US", "English", false},
      {"Serbian", "en_US", "Serbian", false},
  };
  for (const auto& c : cases) {
    bool derived = false;
    EXPECT_EQ(lang::ApplyLanguage(c.stored, folder, c.locale, &derived), c.applied) << c.stored << c.locale;
    EXPECT_EQ(derived, c.derived);
    // The returned name and the language really in force must agree, also after a fallback.
    EXPECT_EQ(lang::CurrentLanguageName(), c.applied);
  }
  // The region is dropped, whether a hyphen or an underscore precedes it.
  EXPECT_EQ(lang::LocaleLanguageName("pt-BR"), "Portuguese");
  EXPECT_EQ(lang::LocaleLanguageName("C"), "English");
}

}  // namespace
