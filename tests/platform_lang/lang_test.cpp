/*
 * Checks how texts and captions are looked up by form, key and current language, and what is
 * returned when something is not there. The tables and the current language belong to the process,
 * not to a test, so entries registered by one test remain for the next. Tests therefore use form
 * names of their own or set the entries they read, and each one holds a guard that switches back
 * to English at its end.
 */
#include "platform/lang/lang.h"

#include <gtest/gtest.h>

namespace {

// Puts the language back to English whatever the test did.
struct EnglishAfterwards {
  // A destructor also runs when a failed ASSERT leaves the test early, so the next test does not
  // inherit the language.
  ~EnglishAfterwards() { lang::SetCurrentLanguage(lang::kEnglish); }
};

}  // namespace

TEST(Lang, TextsAnswerInTheCurrentLanguageWithEnglishAsFallback) {
  EnglishAfterwards restore;
  // Each entry is number, English, Serbian; an empty translation counts as absent and falls back
  // to English.
  lang::RegisterTexts("frmTest", {{0, "Open", "Otvori"}, {1, "Only English", ""}});
  struct Case {
    int language;
    int id;
    const char* text;
  };
  const Case cases[] = {
      {lang::kEnglish, 0, "Open"},         {lang::kSerbian, 0, "Otvori"},
      {lang::kSerbian, 1, "Only English"}, {lang::kSerbian, 99, ""},
      {lang::kEnglish, 22, ""},  // a number of another form
  };
  for (const Case& k : cases) {
    ASSERT_TRUE(lang::SetCurrentLanguage(k.language));
    EXPECT_EQ(lang::Text("frmTest", k.id), QString::fromUtf8(k.text)) << k.language << " " << k.id;
  }
  EXPECT_EQ(lang::Text("frmMissing", 0), QString());
}

TEST(Lang, SharedStringsOfTheMainWindow) {
  EnglishAfterwards restore;
  EXPECT_EQ(lang::CommonText(19), "Front");
  EXPECT_EQ(lang::CommonText(27), "(Page %d)");
  lang::SetCurrentLanguage(lang::kSerbian);
  EXPECT_EQ(lang::CommonText(20), QString::fromUtf8("Unutrašnja"));
  EXPECT_EQ(lang::CurrentLanguageName(), "Serbian");
}

TEST(Lang, FurtherLanguagesAreAddedOnceAndUnknownOnesRefused) {
  EnglishAfterwards restore;
  const int german = lang::AddLanguage("German");
  // Names are matched without regard to case, so the second call returns the existing index
  // instead of adding a language.
  EXPECT_EQ(lang::AddLanguage("german"), german);
  EXPECT_GE(german, 2);
  lang::SetText("frmTest", 0, german, "Öffnen");
  ASSERT_TRUE(lang::SetCurrentLanguage(german));
  EXPECT_EQ(lang::Text("frmTest", 0), QString::fromUtf8("Öffnen"));
  EXPECT_EQ(lang::CommonText(19), "Front");  // not translated yet: English
  EXPECT_FALSE(lang::SetCurrentLanguage(german + 5));
  EXPECT_FALSE(lang::SetCurrentLanguage(-1));
  // The two refused switches above must leave the earlier choice in force.
  EXPECT_EQ(lang::CurrentLanguage(), german);
}

TEST(Lang, CaptionsByObjectNameFollowTheLanguage) {
  EnglishAfterwards restore;
  lang::RegisterCaptions("frmCaptions", {{"frmCaptions", "Choose", "Izbor"},
                                         {"Button3", "&Ok", "&U redu"},
                                         {"Label1", "Only English", ""}});
  // The names come back sorted by character code, not in order of registration: capitals precede
  // the lower-case "frmCaptions".
  EXPECT_EQ(lang::CaptionNames("frmCaptions"), (QStringList{"Button3", "Label1", "frmCaptions"}));
  EXPECT_EQ(lang::Caption("frmCaptions", "Button3"), "&Ok");
  lang::SetCurrentLanguage(lang::kSerbian);
  EXPECT_EQ(lang::Caption("frmCaptions", "frmCaptions"), "Izbor");
  EXPECT_EQ(lang::Caption("frmCaptions", "Button3"), "&U redu");
  EXPECT_EQ(lang::Caption("frmCaptions", "Label1"), "Only English");
  // An unknown object or form gives an empty string, so callers can tell that there is no caption
  // to apply.
  EXPECT_EQ(lang::Caption("frmCaptions", "Button4"), QString());
  EXPECT_EQ(lang::Caption("frmNone", "Button3"), QString());
  // A language file's caption takes the built-in one's place.
  const int german = lang::AddLanguage("German");
  lang::SetCaption("frmCaptions", "Button3", german, "&OK!");
  lang::SetCurrentLanguage(german);
  EXPECT_EQ(lang::Caption("frmCaptions", "Button3"), "&OK!");
  // The German caption was set for Button3 alone, so the form's own caption still falls back to
  // English.
  EXPECT_EQ(lang::Caption("frmCaptions", "frmCaptions"), "Choose");
  // Numbered texts and captions of one form do not mix.
  EXPECT_EQ(lang::Text("frmCaptions", 0), QString());
}

TEST(Lang, ANewTextStartsWithTheMainWindowsText) {
  EnglishAfterwards restore;
  EXPECT_EQ(lang::CommonText(0), "Text...");
  lang::SetCurrentLanguage(lang::kSerbian);
  EXPECT_EQ(lang::CommonText(0), "Tekst...");
}
