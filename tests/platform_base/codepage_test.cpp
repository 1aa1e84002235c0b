#include "platform/codepage/codepage.h"

#include <gtest/gtest.h>

TEST(CodePage, CharsetTable) {
  EXPECT_EQ(codepage::CodePageOfCharset(0), 1252);
  EXPECT_EQ(codepage::CodePageOfCharset(1), 1252);
  EXPECT_EQ(codepage::CodePageOfCharset(204), 1251);
  EXPECT_EQ(codepage::CodePageOfCharset(238), 1250);
  EXPECT_EQ(codepage::CharsetOfCodePage(1251), 204);
}

TEST(CodePage, DecodesAndEncodesSerbianPages) {
  // "Čačak" in 1250 and "Ђорђе" in 1251.
  const QByteArray latin("\xC8" "a\xE8" "ak");
  EXPECT_EQ(codepage::Decode(latin, 1250), QString::fromUtf8("Čačak"));
  const QByteArray cyr("\x80\xEE\xF0\x90\xE5");
  EXPECT_EQ(codepage::Decode(cyr, 1251), QString::fromUtf8("Ђорђе"));
  bool exact = false;
  EXPECT_EQ(codepage::Encode(QString::fromUtf8("Ђорђе"), 1251, &exact), cyr);
  EXPECT_TRUE(exact);
  EXPECT_EQ(codepage::Encode(QString::fromUtf8("aЖb"), 1252, &exact), QByteArray("a?b"));
  EXPECT_FALSE(exact);
  // The euro sign lives at 0x80 in 1252.
  EXPECT_EQ(codepage::Decode(QByteArray("\x80"), 1252), QString(QChar(0x20AC)));
}

TEST(CodePage, MultiBytePageSkipsBrokenSequences) {
  const QByteArray sjis("\x82\xA0\x82");  // "あ" then a lone lead byte
  const QString s = codepage::Decode(sjis, 932);
  ASSERT_GE(s.size(), 2);
  EXPECT_EQ(s[0], QChar(0x3042));
  EXPECT_EQ(s[1], QChar(0xFFFD));
}
