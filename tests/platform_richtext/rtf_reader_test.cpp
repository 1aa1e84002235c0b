/*
 * Checks what the RTF reader makes of well-formed input: text, character attributes, paragraph
 * alignment, line breaks and the declared code page. Small RTF strings go through Load, and the
 * resulting rich text object is queried by character index or by selection. The text cases share
 * one parameterised test, while attributes and alignment walk tables of expected values by
 * position. Input that is not RTF is covered as well, through LoadRtf and its return value.
 */
#include <gtest/gtest.h>

#include "platform/richtext/rich_text.h"
#include "platform/richtext/rtf_reader.h"

#include <QTextDocument>
#include "rtf_test_util.h"

using richtext::ParaAlignment;
using richtext::TRichText;
using rtftest::Load;
using rtftest::U;

namespace {

// What the rich edit of the original program wrote: header, generator, fonts with character
// sets, colours, \'hh in the font's code page, a placeholder.
const QByteArray kRichEditDesign = R"({\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\fswiss\fcharset238{\*\fname Arial;}Arial CE;}{\f2\fswiss\fcharset204{\*\fname Arial;}Arial CYR;}}
{\colortbl ;\red255\green0\blue0;}
{\*\generator Msftedit 5.41.21.2510;}\viewkind4\uc1\pard\qc\lang2074\f0\fs28 %%TITLE%%\par
\f1\'c8a\'e8ak \'9ea\'9ee\'9e\par
\cf1\f2\'c1\'e5\'ee\'e3\'f0\'e0\'e4 \'80\'90\cf0\par
}
)";

struct TextCase {
  const char* name;
  QByteArray rtf;
  const char* text;   // UTF-8; paragraphs joined with CR LF
};

class RtfText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RtfText, ReadsExpectedText) {
  const TextCase& c = GetParam();
  EXPECT_EQ(Load(c.rtf)->Text(), U(c.text)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfText,
    ::testing::Values(
        TextCase{"richedit_1250_1251", kRichEditDesign,
                 "%%TITLE%%\r\nČačak žažež\r\nБеоград Ђђ"},
        TextCase{"ansicpg_without_charset",
                 R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0 Arial;}}\f0 \'cd\'ee\'e2\'e8 \'d1\'e0\'e4\par})",
                 "Нови Сад"},
        TextCase{"unicode_uc1_uc0_uc2",
                 R"({\rtf1 a\u8364?b\uc0\u8804 c\uc2\u24180\'94\'4ed\uc1\u-10240?\u-8398?e})",
                 "a€b≤c年d\xF0\x90\x8C\xB2" "e"},
        TextCase{"symbols_and_escapes",
                 R"({\rtf1 \lquote x\rquote  \ldblquote y\rdblquote \emdash\endash\bullet \\\{\}a\~b\tab c\line d})",
                 "‘x’ “y”—–•\\{}a\xC2\xA0" "b\tc\r\nd"},
        TextCase{"foreign_destinations",
                 R"({\rtf1{\stylesheet{\s0 Normal;}}{\info{\title T}{\author A}}{\*\unknownthing hidden}{\header head\par}x{\*\bkmkstart b}y\bin3 {}}z{\field{\*\fldinst{HYPERLINK "http://a"}}{\fldrslt{link}}}\v gone\v0 !\par})",
                 "xyzlink!"},
        TextCase{"table_and_list_flattened",
                 R"({\rtf1\trowd\cellx1000\cellx2000\intbl one\cell two\cell\row{\pntext 1.\tab}item\par})",
                 "one\ttwo\r\n1.\titem"},
        TextCase{"final_par_is_the_documents_own", R"({\rtf1 a\par b\par})", "a\r\nb"},
        TextCase{"empty_last_paragraph_kept", R"({\rtf1 a\par\par})", "a\r\n"},
        TextCase{"last_paragraph_without_par", R"({\rtf1 a\par b})", "a\r\nb"},
        TextCase{"line_ends_in_source_ignored", "{\\rtf1 a\r\nb\nc\rd}", "abcd"},
        TextCase{"backslash_newline_is_par", "{\\rtf1 A\\\nB}", "A\r\nB"},
        TextCase{"double_byte_font_page",
                 R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset128 MS Gothic;}}\f0\'83\'6f\'81\'5b})",
                 "バー"}),
    [](const ::testing::TestParamInfo<TextCase>& i) { return std::string(i.param.name); });

TEST(RtfReader, ReadsEveryCharacterAttribute) {
  // The line breaks inside this raw string are not text to the reader, so the letters form one run
  // of 11 characters. Each letter follows the control words it tests, and most attributes are
  // switched off again before the next letter, so that a leak shows up there.
  const QByteArray rtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fnil\fcharset0 Arial;}{\f1\froman\fcharset204 Times New Roman;}}
{\colortbl ;\red255\green0\blue0;\red0\green128\blue255;\red255\green255\blue0;}
\pard\f0\fs24 p\b B\b0\i I\i0\ul U\ulnone\uldb D\ul0\strike S\strike0\cf1 C\cf0\highlight3 H\highlight0\cb2 K\cb0\f1\fs21 T\plain x})";
  auto t = Load(rtf);
  // Has to hold before the table is used, because its indices count the letters of this string.
  ASSERT_EQ(t->TextWithoutBreaks(), QString("pBIUDSCHKTx"));
  // Sizes are in points, half of what \fs gives: \fs21 becomes 10.5. Colours hold red in the
  // lowest byte, so entry 2 of the colour table, red 0, green 128, blue 255, reads as 0xFF8000.
  // Entry 0 is the empty one before the first semicolon and stands for the default colour.
  struct Expect { int index; const char* name; double size; int charset; uint32_t color; int style; uint32_t back; };
  const Expect cases[] = {
      {0, "Arial", 12, 0, 0, 0, 0xFFFFFF},
      {1, "Arial", 12, 0, 0, richtext::kBold, 0xFFFFFF},
      {2, "Arial", 12, 0, 0, richtext::kItalic, 0xFFFFFF},
      {3, "Arial", 12, 0, 0, richtext::kUnderline, 0xFFFFFF},
      {4, "Arial", 12, 0, 0, richtext::kUnderline, 0xFFFFFF},
      {5, "Arial", 12, 0, 0, richtext::kStrikeOut, 0xFFFFFF},
      {6, "Arial", 12, 0, 0x0000FF, 0, 0xFFFFFF},
      {7, "Arial", 12, 0, 0, 0, 0x00FFFF},
      {8, "Arial", 12, 0, 0, 0, 0xFF8000},
      {9, "Times New Roman", 10.5, 204, 0, 0, 0xFFFFFF},
      {10, "Arial", 12, 0, 0, 0, 0xFFFFFF},   // \plain: default font, 12 pt
  };
  for (const Expect& e : cases) {
    const richtext::TextAttributes a = t->CharAttributes(e.index);
    EXPECT_EQ(a.name, QString(e.name)) << e.index;
    EXPECT_DOUBLE_EQ(a.size, e.size) << e.index;
    EXPECT_EQ(a.charset, e.charset) << e.index;
    EXPECT_EQ(a.color, e.color) << e.index;
    EXPECT_EQ(a.style, e.style) << e.index;
    EXPECT_EQ(a.backColor, e.back) << e.index;
  }
}

TEST(RtfReader, ReadsEachParagraphAlignment) {
  auto t = Load(R"({\rtf1\pard l\par\pard\qc c\par\pard\qr r\par\pard\qj j\par\ql back\par})");
  const ParaAlignment expected[] = {ParaAlignment::Left, ParaAlignment::Center, ParaAlignment::Right,
                                    ParaAlignment::Justify, ParaAlignment::Left};
  // A paragraph end takes one position here, not the two characters CR LF that Text returns. With
  // one letter per paragraph the starts are therefore two apart. The last paragraph has no \pard,
  // so its \ql must override the \qj carried over from the one before.
  const int starts[] = {0, 2, 4, 6, 8};
  for (int i = 0; i < 5; ++i) {
    t->SetSelection(starts[i], 0);
    EXPECT_EQ(t->Alignment(), expected[i]) << i;
  }
}

// Text returns CR LF for \line as well as for \par, so the text alone cannot tell them apart. The
// block count and the saved control word do, and the right alignment stays with one paragraph.
TEST(RtfReader, LineBreakStaysInsideItsParagraph) {
  auto t = Load(R"({\rtf1\pard\qr a\line b\par})");
  EXPECT_EQ(t->Document()->blockCount(), 1);
  EXPECT_TRUE(t->SaveRtf().contains(R"(a\line b\par)"));
}

TEST(RtfReader, PlainTextInputBecomesText) {
  richtext::TRichText t;
  // False says the input was not RTF, but the text is loaded all the same, with byte E8 read as è.
  EXPECT_FALSE(t.LoadRtf("first line\r\nsecond \xE8 line"));
  EXPECT_EQ(t.Text(), U("first line\r\nsecond è line"));
  // Leading spaces do not stop the input from being recognised as RTF.
  EXPECT_TRUE(t.LoadRtf("  {\\rtf1 x}"));
}

TEST(RtfReader, ReportsDeclaredCodePage) {
  EXPECT_EQ(Load(R"({\rtf1\ansi\ansicpg1251 x})")->LoadedCodePage(), 1251);
  EXPECT_EQ(Load(R"({\rtf1\ansi\ansicpg1250 x})")->LoadedCodePage(), 1250);
  // Without \ansicpg the result is 1252.
  EXPECT_EQ(Load(R"({\rtf1\ansi x})")->LoadedCodePage(), 1252);
  // A page the machine cannot convert keeps the default.
  EXPECT_EQ(Load(R"({\rtf1\ansi\ansicpg77777 x})")->LoadedCodePage(), 1252);
}

}  // namespace
