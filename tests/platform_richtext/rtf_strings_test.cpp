#include <gtest/gtest.h>

#include "platform/richtext/rtf_strings.h"
#include "rtf_test_util.h"

using richtext::TRichText;
using rtftest::Load;
using rtftest::U;

namespace {

TEST(ScaleRtfFontSizes, ScalesEverySizeWord) {
  struct Case { const char* in; int percent; const char* out; };
  const Case cases[] = {
      {R"(\f0\fs24 a\fs20 b)", 50, R"(\f0\fs12 a\fs10 b)"},
      {R"(\fs24 x)", 125, R"(\fs30 x)"},
      {R"(\fs x\fs)", 200, R"(\fs x\fs)"},                       // no digits: unchanged
      {R"(\fs5 \fs7 \fs9 )", 50, R"(\fs2 \fs4 \fs4 )"},          // halves round to even
      {R"(a\\fs12 b)", 200, R"(a\\fs12 b)"},                     // the text "\fs12", not a word
      {R"(\\\fs12 b)", 200, R"(\\\fs24 b)"},                     // escaped backslash, then a word
      {R"(\fsmilli4 \fs10)", 200, R"(\fsmilli4 \fs20)"},          // another word
      {R"(\fs99999999999999999999 x)", 100, R"(\fs1048576 x)"},   // clamped, no overflow
      {R"(\fs24)", 625, R"(\fs150)"},
  };
  for (const Case& c : cases) {
    QString s = QString::fromLatin1(c.in);
    richtext::ScaleRtfFontSizes(s, c.percent);
    EXPECT_EQ(s, QString::fromLatin1(c.out)) << c.in << " at " << c.percent;
  }
}

TEST(RtfStrings, TextRoundTripAndSplicedValues) {
  auto t = Load(R"({\rtf1{\fonttbl{\f0\fcharset204 Arial;}}\pard\qc\f0\fs24 Artist: %%ARTIST%%\par})");
  QString source;
  richtext::StringsToText(*t, source);
  ASSERT_TRUE(source.contains("%%ARTIST%%"));
  // A merge value with characters beyond ASCII spliced into the source.
  source.replace("%%ARTIST%%", U("Ђорђе Балашевић"));
  TRichText merged;
  richtext::LoadStringsFromText(source, merged);
  EXPECT_EQ(merged.Text(), U("Artist: Ђорђе Балашевић"));
  EXPECT_EQ(merged.CharAttributes(10).charset, 204);
  QString wide;
  richtext::RtfToWideText(merged, wide);
  EXPECT_EQ(wide, merged.Text());
  // Values with RTF's own characters and line ends stay text.
  QString tricky;
  richtext::StringsToText(*t, tricky);
  const QString value = U("a\\b {c} \\fs99\tend\r\nline 2 %%ARTIST%%");
  tricky.replace("%%ARTIST%%", richtext::RtfEscapeText(value));
  richtext::LoadStringsFromText(tricky, merged);
  EXPECT_EQ(merged.Text(), "Artist: " + value);
  EXPECT_DOUBLE_EQ(merged.CharAttributes(20).size, 12.0);
  // Scaling the sizes leaves the typed "\fs99" alone.
  richtext::ScaleRtfFontSizes(tricky, 200);
  richtext::LoadStringsFromText(tricky, merged);
  EXPECT_EQ(merged.Text(), "Artist: " + value);
  EXPECT_DOUBLE_EQ(merged.CharAttributes(20).size, 24.0);
  // Plain text is taken as text, in the format and alignment the text had.
  for (const char* plain : {"not rtf\r\nat all", "{braces} and Ђ", "{\\rt"}) {
    richtext::LoadStringsFromText(U(plain), merged);
    EXPECT_EQ(merged.Text(), U(plain));
    EXPECT_EQ(merged.CharAttributes(0).charset, 204);
  }
  TRichText copy;
  richtext::CopyStrings(*t, copy);
  EXPECT_EQ(richtext::StringsToText(copy), richtext::StringsToText(*t));
}

}  // namespace
