/*
 * Feeds damaged and oversized RTF to the loader and checks that it stops with the readable text in
 * place. A table drives one parameterised test: Load parses the bytes, Text gives what was kept,
 * and SaveRtf followed by a second Load must give the same text again. A separate test floods the
 * document with paragraphs and characters and expects it to stop growing at fixed limits.
 */
#include <gtest/gtest.h>

#include "platform/richtext/rich_text.h"

#include <QTextDocument>
#include "rtf_test_util.h"

using rtftest::Load;

namespace {

struct BadCase {
  const char* name;
  // A byte array carries its own length, so a case can hold a NUL, but only when built with an
  // explicit size as in nul_ends_rtf: its 24 bytes count the NUL, and a bare literal would end
  // there.
  QByteArray rtf;
  const char* text;   // what survives
};

QByteArray Repeat(const char* s, int n) {
  QByteArray b;
  for (int i = 0; i < n; ++i) b += s;
  return b;
}

class RtfMalformed : public ::testing::TestWithParam<BadCase> {};

// Each input ends cleanly with the text that can be read; a second save/load keeps it.
TEST_P(RtfMalformed, EndsCleanly) {
  const BadCase& c = GetParam();
  auto t = Load(c.rtf);
  EXPECT_EQ(t->Text(), QString::fromUtf8(c.text)) << c.name;
  auto again = Load(t->SaveRtf());
  EXPECT_EQ(again->Text(), t->Text()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfMalformed,
    ::testing::Values(
        BadCase{"deep_braces", "{\\rtf1 a" + Repeat("{", 200000) + "b" + Repeat("}", 200000) + "c}", "abc"},
        BadCase{"deep_unclosed", "{\\rtf1 a" + Repeat("{\\b ", 100000) + "z", "az"},
        BadCase{"huge_bin", "{\\rtf1 a\\bin2147483647 xyz}", "a"},
        BadCase{"bin_beyond_32_bits", "{\\rtf1 a\\bin99999999999999 xyz}", "a"},
        BadCase{"negative_bin", "{\\rtf1 a\\bin-5 xyz}", "axyz"},
        BadCase{"truncated_in_word", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 text\\par more\\b", "text\r\nmore"},
        BadCase{"truncated_in_hex", "{\\rtf1 x\\'4", "x"},
        BadCase{"truncated_after_backslash", "{\\rtf1 x\\", "x"},
        BadCase{"truncated_font_table", "{\\rtf1{\\fonttbl{\\f0\\fcharset204 Ari", ""},
        BadCase{"nul_ends_rtf", QByteArray("{\\rtf1 before\0after\\par}", 24), "before"},
        BadCase{"numbers_beyond_32_bits",
                "{\\rtf1 \\fs99999999999999 a\\cf-99999999999 b\\u99999999999?c{\\uc99999999999\\u65 xyz}d\\highlight4294967297 e}",
                "ab\xEF\xBF\xBD" "cAde"},
        BadCase{"closing_braces_too_many", "{\\rtf1 a}}}}} b", "a"},
        BadCase{"text_behind_document", "{\\rtf1 a}{\\rtf1 b}", "a"},
        BadCase{"not_rtf_is_plain_text", "{}", "{}"},
        BadCase{"empty_input", "", ""},
        BadCase{"long_control_word", "{\\rtf1 \\" + Repeat("abcdefgh", 10000) + " x}", "x"},
        BadCase{"many_fonts", "{\\rtf1{\\fonttbl" + Repeat("{\\f7 A;}", 50000) + "}x}", "x"},
        BadCase{"lone_surrogates", "{\\rtf1\\uc0 a\\u-10240 b\\u-9216 c\\u-9216\\u-10240 d\\u-10240}",
                "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEF\xBF\xBD" "d\xEF\xBF\xBD"}),
    [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

TEST(RtfMalformedSize, FloodsOfParagraphsAndTextAreCapped) {
  auto paras = Load("{\\rtf1 " + Repeat("x\\par ", 300000) + "}");
  EXPECT_EQ(paras->Document()->blockCount(), 100000);
  auto chars = Load("{\\rtf1 " + QByteArray(5 << 20, 'y') + "}");
  // 5 << 20 is 5242880 characters of input, of which 1 << 21, or 2097152, are kept.
  EXPECT_EQ(chars->Length(), 1 << 21);
  richtext::TRichText plain;
  // SetText bypasses the RTF reader, so this shows that the paragraph limit holds for plain text
  // too.
  plain.SetText(QString(QByteArray(300000, '\n')));
  EXPECT_EQ(plain.Document()->blockCount(), 100000);
}

}  // namespace
