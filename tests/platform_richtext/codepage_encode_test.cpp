#include <gtest/gtest.h>

#include "platform/codepage/codepage.h"

namespace {

// Every Windows ANSI page that the character-set table names: each defined byte decodes and
// encodes back to itself; characters the page lacks become one '?'.
TEST(CodePageEncode, EveryAnsiPageRoundTripsItsBytes) {
  for (int charset : {0, 77, 161, 162, 163, 177, 178, 186, 204, 222, 238, 255}) {
    const int cp = codepage::CodePageOfCharset(charset);
    ASSERT_TRUE(codepage::IsSupported(cp)) << cp;
    EXPECT_EQ(codepage::CharsetOfCodePage(cp), charset);
    QByteArray defined;
    for (int b = 1; b < 256; ++b)
      if (codepage::DecodeByte(static_cast<uint8_t>(b), cp) != QChar(0xFFFD)) defined.append(static_cast<char>(b));
    const QString text = codepage::Decode(defined, cp);
    ASSERT_EQ(text.size(), defined.size()) << cp;
    bool exact = false;
    EXPECT_EQ(codepage::Encode(text, cp, &exact), defined) << cp;
    EXPECT_TRUE(exact) << cp;
  }
}

TEST(CodePageEncode, UnmappableCharactersBecomeOneQuestionMark) {
  struct Case { int cp; const char* utf8; QByteArray bytes; };
  const Case cases[] = {
      {1250, "Šđ€Ж", QByteArray("\x8A\xF0\x80?")},
      {1251, "ЂšЖ", QByteArray("\x80?\xC6")},
      {1252, "a\xF0\x9F\x98\x80" "b", QByteArray("a?b")},   // a surrogate pair is one character
      {932, "あx", QByteArray("\x82\xA0x")},
  };
  for (const Case& c : cases) {
    bool exact = true;
    EXPECT_EQ(codepage::Encode(QString::fromUtf8(c.utf8), c.cp, &exact), c.bytes) << c.cp;
  }
}

}  // namespace
