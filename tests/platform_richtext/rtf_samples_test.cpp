// Real RTF written by other programs (laid beside the checkout; skipped when absent).
#include <gtest/gtest.h>

#include <QDir>

#include "platform/richtext/rich_text.h"
#include "rtf_test_util.h"
#include "tests/support/test_support.h"

using rtftest::U;

namespace {

// Pieces are matched as substrings, so a row need not hold the whole text. A piece that spans
// "\r\n" also fixes which paragraphs follow each other.
struct Sample {
  const char* file;
  int codePage;                 // the page the document declares
  std::vector<const char*> has; // pieces of the expected text (UTF-8)
  std::vector<const char*> hasNot;
  // Counted from the CR LF pairs in the text, so an empty last paragraph counts too.
  int paragraphs;               // -1: not checked
};

std::unique_ptr<richtext::TRichText> LoadSample(const char* file) {
  const QByteArray bytes =
      testsupport::ReadFileBytes(QDir(testsupport::SharedFixturesDir()).filePath(QString("rtf-samples/") + file));
  // A non-fatal check, because the ASSERT macros return without a value and cannot be used in a
  // function that returns one. The failure is recorded with the file name and loading goes on with
  // the empty bytes.
  EXPECT_FALSE(bytes.isEmpty()) << file;
  auto t = std::make_unique<richtext::TRichText>();
  t->LoadRtf(bytes);
  return t;
}

TEST(RtfSamples, LoadWithExpectedTextAndCodePage) {
  // Has to come before the first LoadSample, which counts an empty file as a failure.
  QUILLORA_REQUIRE_SHARED_FIXTURES();
  // The code page column is what the header declares, not what the fonts use. Sample 11 declares
  // 1252 while its Japanese text is decoded through a font with charset 128, and sample 12 gets
  // its Czech letters through charset 238 in the same way. A new row should keep the two apart.
  const Sample samples[] = {
      {"05_riched20_bullets_numbering.rtf", 1252, {"Paragraph\r\n", "Bullet 2\r\nParagraph 2\r\n1.\tList 1\r\n2.\tList 2"}, {"pnlvl", "\x00"}, 6},
      {"06_riched20_highlight_centered.rtf", 1252, {"RedBlueGreen"}, {" "}, 1},
      {"07_riched20_hyperlink_field.rtf", 1252, {"http://www.xxxx.co.uk\r\n"}, {"HYPERLINK"}, 3},
      {"08_riched20_cp1251_wmf_pictures.rtf", 1251, {}, {"0100", "picprop"}, -1},
      {"09_riched20_colors_sizes_right.rtf", 1251, {"I am a Rich Text control!!!!!!"}, {}, 1},
      {"10_msftedit_color_bold_underline.rtf", 1252, {"Overview of Policy/Claims\r\n          "}, {}, 2},
      {"11_msftedit_sjis_fcharset128.rtf", 1252, {"バージョンアップ注文書（銀行振込）"}, {}, 1},
      {"12_msftedit_czech_fcharset238.rtf", 1252, {"Článek týdne\r\n", "starověké židovské náboženské texty", "př.\xE2\x80\x89n.\xE2\x80\x89l."}, {}, 3},
      {"13_msftedit_cp1250_polish.rtf", 1250, {"zażółć gęślą jaźń\r\nZAŻÓŁĆ GĘŚLĄ JAŹŃ\r\n"}, {}, 3},
      {"14_msftedit_gothic_surrogates.rtf", 1252, {"\xF0\x90\x8C\xB2\xF0\x90\x8C\xBF\xF0\x90\x8D\x84\xF0\x90\x8C\xB9\xF0\x90\x8D\x83\xF0\x90\x8C\xBA"}, {"?"}, 1},
      {"15_cp1251_nested_tables.rtf", 1251, {"У Х В А Л А", "Б.І. Гулько", "М.Є.Червинська", "В.А.Черненко"}, {}, -1},
      {"16_word2002_hello.rtf", 1252, {"Hello world in {RTF}…"}, {"Hello world in RTF\r", "Normal"}, -1},
      {"17_word_ms932_japanese.rtf", 932, {"Hello\r\nこんにちは\r\nTest\r\nテスト"}, {"タイトル", "!%),.:;?]}"}, -1},
      {"18_word_mac_table_2x2.rtf", 10000, {"2 X 2 Table\r\n", "Cell one\tCell two\r\nCell three\tCell four"}, {}, -1},
      {"19_word_uc2_no_doubling.rtf", 1252, {"0 ", "abc", "年", "念"}, {"年年", "00"}, -1},
      {"20_libreoffice_unicode.rtf", 1252, {"柔道"}, {"?"}, 1},
      {"21_textedit_line_breaks.rtf", 1252, {"A\r\nB\r\nC"}, {}, 3},
      {"22_textedit_hyperlinks.rtf", 1252, {"macOS text edit hyperlink\r\n", "First one is: striprtf.dev (plain)", "Second one is: github (real)"}, {"HYPERLINK"}, 6},
      {"23_textedit_uc0_unicode.rtf", 1252, {"≤\r\n≤"}, {}, 2},
      {"24_textedit_cp936_chinese.rtf", 936, {"印刷情况反映：\r\n201-003-00155 (Multiple)\r\n\r\n市政府情况反映：\r\n022-021-00768 (Multiple)"}, {}, 5},
      {"25_handwritten_table_cell_alignment.rtf", 1252, {"Wise man say:\tThe large print giveth\tand the small print\ttaketh away."}, {}, 3},
      {"26_handwritten_png_picture.rtf", 1252, {"It's a dot ("}, {"89504e47", "PNG"}, -1},
  };
  for (const Sample& s : samples) {
    auto t = LoadSample(s.file);
    const QString text = t->Text();
    EXPECT_EQ(t->LoadedCodePage(), s.codePage) << s.file;
    for (const char* piece : s.has) EXPECT_TRUE(text.contains(U(piece))) << s.file << " lacks " << piece << "\n" << text.toStdString();
    for (const char* piece : s.hasNot) {
      // Every string contains the empty string, so an empty piece would fail the check below
      // whatever the text is.
      if (*piece) {
        EXPECT_FALSE(text.contains(U(piece))) << s.file << " has " << piece;
      }
    }
    // For example, "A\r\nB\r\nC" has two breaks and counts as three. A negative value leaves the
    // count unchecked.
    if (s.paragraphs >= 0) {
      EXPECT_EQ(text.count("\r\n") + 1, s.paragraphs) << s.file << "\n" << text.toStdString();
    }
    // Our own save of the sample reads back the same.
    const QByteArray saved = t->SaveRtf();
    // A fresh object, so nothing from the first load can hide a loss. The second save is compared
    // with our first save and not with the sample's own bytes, since other programs write the same
    // content with different control words.
    richtext::TRichText back;
    back.LoadRtf(saved);
    EXPECT_EQ(back.Text(), text) << s.file;
    EXPECT_EQ(back.SaveRtf(), saved) << s.file;
  }
}

TEST(RtfSamples, FormatsOfRichEditSamples) {
  QUILLORA_REQUIRE_SHARED_FIXTURES();
  auto centred = LoadSample("06_riched20_highlight_centered.rtf");
  // No selection is set after loading, so this is the alignment at the position where the load
  // leaves it.
  EXPECT_EQ(centred->Alignment(), richtext::ParaAlignment::Center);
  // Index 0 is the R of "Red" and index 3 the B of "Blue" in "RedBlueGreen". The lowest byte is
  // red and the third is blue, the reverse of the usual RRGGBB notation.
  EXPECT_EQ(centred->CharAttributes(0).backColor, 0x0000FFu);   // red
  EXPECT_EQ(centred->CharAttributes(3).backColor, 0xFF0000u);   // blue
  auto right = LoadSample("09_riched20_colors_sizes_right.rtf");
  EXPECT_EQ(right->Alignment(), richtext::ParaAlignment::Right);
  const QString t = right->TextWithoutBreaks();
  // The text ends in six exclamation marks that differ in size: the first is 14 points and the
  // sixth, at bang + 5, is 24. Both are located from the text, so the test does not depend on a
  // counted offset.
  const int bang = static_cast<int>(t.indexOf('!'));
  EXPECT_DOUBLE_EQ(right->CharAttributes(bang).size, 14.0);
  EXPECT_DOUBLE_EQ(right->CharAttributes(bang + 5).size, 24.0);
  EXPECT_EQ(right->CharAttributes(static_cast<int>(t.indexOf("Rich"))).style, richtext::kBold);
}

TEST(RtfSamples, MalformedSamplesEndCleanly) {
  QUILLORA_REQUIRE_SHARED_FIXTURES();
  struct Bad { const char* file; const char* has; };
  const Bad bad[] = {
      {"27_malformed_text_before_group.rtf", "Hello world in {RTF}"},
      {"28_malformed_unclosed_groups.rtf", "Hello world in {RTF}…"},
      {"29_malformed_unclosed_fonttbl.rtf", ""},
      {"30_malformed_invalid_surrogates.rtf", "Unpaired hi \xEF\xBF\xBD here"},
  };
  for (const Bad& b : bad) {
    auto t = LoadSample(b.file);
    EXPECT_TRUE(t->Text().contains(U(b.has))) << b.file;
  }
  // The table holds one piece per file, so the other pieces of this sample are checked here. EF BF
  // BD is U+FFFD in UTF-8, and each surrogate without a partner becomes one of them: a lone low
  // half gives one, and a mismatched pair gives two, with the text behind them kept.
  auto s = LoadSample("30_malformed_invalid_surrogates.rtf");
  EXPECT_TRUE(s->Text().contains(U("Unpaired lo \xEF\xBF\xBD here")));
  EXPECT_TRUE(s->Text().contains(U("Mismatched pair \xEF\xBF\xBD\xEF\xBF\xBD here")));
}

}  // namespace
