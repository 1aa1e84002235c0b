#include "platform/lang/lang.h"

#include <gtest/gtest.h>

namespace {

// Puts the language back to English whatever the test did.
struct EnglishAfterwards {
  ~EnglishAfterwards() { lang::SetCurrentLanguage(lang::kEnglish); }
};

}  // namespace

TEST(Lang, TextsAnswerInTheCurrentLanguageWithEnglishAsFallback) {
  EnglishAfterwards restore;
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
  EXPECT_EQ(lang::AddLanguage("german"), german);
  EXPECT_GE(german, 2);
  lang::SetText("frmTest", 0, german, "Öffnen");
  ASSERT_TRUE(lang::SetCurrentLanguage(german));
  EXPECT_EQ(lang::Text("frmTest", 0), QString::fromUtf8("Öffnen"));
  EXPECT_EQ(lang::CommonText(19), "Front");  // not translated yet: English
  EXPECT_FALSE(lang::SetCurrentLanguage(german + 5));
  EXPECT_FALSE(lang::SetCurrentLanguage(-1));
  EXPECT_EQ(lang::CurrentLanguage(), german);
}
