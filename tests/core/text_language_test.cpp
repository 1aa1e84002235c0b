// A new text object starts with the main window's "Text..." in the current language.
#include <gtest/gtest.h>

#include "core/document/cd_label.h"
#include "core/document/front_side.h"
#include "core/objects/cd_text.h"
#include "platform/lang/lang.h"

// Both texts are compared after the switch to English, so the Serbian object must have taken its
// text when it was constructed and kept it.
TEST(TextObjectLanguage, NewTextSaysTextInTheCurrentLanguage) {
  TCDLabel label;
  lang::SetCurrentLanguage(lang::kSerbian);
  TCDText serbian(label.FFront);
  lang::SetCurrentLanguage(lang::kEnglish);
  TCDText english(label.FFront);
  EXPECT_EQ(serbian.GetText(), QStringLiteral("Tekst..."));
  EXPECT_EQ(english.GetText(), QStringLiteral("Text..."));
}

TEST(TextObjectLanguage, NewTextSaysTheTextAsALanguageFileChangedIt) {
  TCDLabel label;
  lang::SetCurrentLanguage(lang::kEnglish);
  TCDText before(label.FFront);
  EXPECT_EQ(before.GetText(), QStringLiteral("Text..."));
  const QString form = lang::kCommonForm;
  lang::SetText(form, 0, lang::kEnglish, QStringLiteral("Words..."));
  TCDText changed(label.FFront);
  // The language texts are shared beyond this label, so the entry is put back; later tests in the
  // same process would otherwise start with "Words...". The object made in between keeps the
  // changed text.
  lang::SetText(form, 0, lang::kEnglish, QStringLiteral("Text..."));
  TCDText after(label.FFront);
  EXPECT_EQ(changed.GetText(), QStringLiteral("Words..."));
  EXPECT_EQ(after.GetText(), QStringLiteral("Text..."));
}
