/*
 * Checks how a text is selected, formatted, edited, copied and saved, without drawing it. Most
 * tests load the same two-paragraph sample, select by position, call a setter and read the result
 * back by character. Two ways of counting are in play: SetSelection counts each paragraph break as
 * one position, while CharAttributes counts characters as in TextWithoutBreaks, so the numbers
 * differ after the first break.
 */
#include <gtest/gtest.h>

#include "platform/richtext/rich_text.h"

#include <QTextCursor>
#include <QTextDocument>
#include <memory>
#include "rtf_test_util.h"

using richtext::ParaAlignment;
using richtext::TextAttributes;
using richtext::TRichText;
using rtftest::Load;
using rtftest::U;

namespace {

// In selection positions, "small" is 0 to 4, "big" 5 to 7, the break 8 and "second" 9 to 14.
// Without breaks "second" starts at 8. The \fs values are half-points, so 10 and 12 pt.
const QByteArray kMixed = R"({\rtf1{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset238 Tahoma;}}{\colortbl ;\red0\green0\blue255;}
\pard\qc\f0\fs20 small\fs24 big\par\pard\qr\f1\cf1\b second\par})";

TEST(RichText, SelectionReportsFirstCharacterWhenMixed) {
  auto t = Load(kMixed);
  t->SetSelection(2, 6);   // "all" at 10 pt and "big" at 12 pt
  const TextAttributes a = t->SelAttributes();
  EXPECT_EQ(a.name, QString("Arial"));
  EXPECT_DOUBLE_EQ(a.size, 10.0);
  // Positions 12 to 14 are "ond". The RTF blue reads back as 0xFF0000, since blue is the high byte
  // of a colour value.
  t->SetSelection(12, 3);
  const TextAttributes b = t->SelAttributes();
  EXPECT_EQ(b.name, QString("Tahoma"));
  EXPECT_EQ(b.charset, 238);
  EXPECT_EQ(b.color, 0xFF0000u);
  EXPECT_EQ(b.style, richtext::kBold);
}

TEST(RichText, SettersChangeOnlyTheSelection) {
  auto t = Load(kMixed);
  t->SetSelection(5, 3);   // "big"
  t->SetSelName("Courier New");
  t->SetSelSize(15.5);
  t->SetSelCharset(204);
  t->SetSelColor(0x0000FF);
  t->SetSelStyle(richtext::kItalic | richtext::kStrikeOut);
  t->SetSelBackColor(0x00FFFF);
  const TextAttributes set = t->CharAttributes(6);
  EXPECT_EQ(set.name, QString("Courier New"));
  EXPECT_DOUBLE_EQ(set.size, 15.5);
  EXPECT_EQ(set.charset, 204);
  EXPECT_EQ(set.color, 0x0000FFu);
  EXPECT_EQ(set.style, richtext::kItalic | richtext::kStrikeOut);
  EXPECT_EQ(set.backColor, 0x00FFFFu);
  // The neighbours on both sides, the last letter of "small" and the first of "second", must keep
  // their format. White is what a character without a background reports.
  const TextAttributes before = t->CharAttributes(4);
  EXPECT_EQ(before.name, QString("Arial"));
  EXPECT_DOUBLE_EQ(before.size, 10.0);
  EXPECT_EQ(before.backColor, 0xFFFFFFu);
  EXPECT_EQ(t->CharAttributes(8).name, QString("Tahoma"));
}

TEST(RichText, TypingFormatAppliesToInsertedText) {
  auto t = Load(kMixed);
  t->SetSelection(8, 0);   // end of the first paragraph
  // With nothing selected, the style has no character to change. It is kept for the text inserted
  // next, and SelAttributes already reports it.
  t->SetSelStyle(richtext::kUnderline);
  EXPECT_EQ(t->SelAttributes().style, richtext::kUnderline);
  t->InsertText("XY");
  EXPECT_EQ(t->TextWithoutBreaks(), QString("smallbigXYsecond"));
  EXPECT_EQ(t->CharAttributes(8).style, richtext::kUnderline);
  EXPECT_EQ(t->CharAttributes(7).style, 0);
}

TEST(RichText, SizeStepsKeepDifferences) {
  auto t = Load(kMixed);
  t->SelectAll();
  t->ChangeSelSizeEach(1);
  EXPECT_DOUBLE_EQ(t->CharAttributes(0).size, 11.0);
  EXPECT_DOUBLE_EQ(t->CharAttributes(5).size, 13.0);
  t->SetSelection(0, 5);
  // Ten steps bring 11 pt down to 1, and the other ten must change nothing.
  for (int i = 0; i < 20; ++i) t->ChangeSelSizeEach(-1);
  EXPECT_DOUBLE_EQ(t->CharAttributes(0).size, 1.0);   // never below one point
  EXPECT_DOUBLE_EQ(t->CharAttributes(5).size, 13.0);
}

TEST(RichText, AlignmentOfSelectedParagraphs) {
  auto t = Load(kMixed);
  t->SetSelection(0, 0);
  EXPECT_EQ(t->Alignment(), ParaAlignment::Center);
  t->SetSelection(10, 0);
  EXPECT_EQ(t->Alignment(), ParaAlignment::Right);
  // Positions 3 to 11 run over the break at 8, so parts of two paragraphs are selected, yet each
  // is aligned as a whole.
  t->SetSelection(3, 9);   // touches both paragraphs
  t->SetAlignment(ParaAlignment::Justify);
  t->SetSelection(0, 0);
  EXPECT_EQ(t->Alignment(), ParaAlignment::Justify);
  t->SetSelection(15, 0);
  EXPECT_EQ(t->Alignment(), ParaAlignment::Justify);
  t->SetAllAlignment(ParaAlignment::Left);
  EXPECT_EQ(t->Alignment(), ParaAlignment::Left);
}

TEST(RichText, CharacterFormatsDoNotDriftAcrossParagraphs) {
  auto t = Load(R"({\rtf1{\colortbl ;\red255\green0\blue0;}ab\par c\line\cf1 d\cf0\par\par e})");
  // Character 2 is c, 3 is d and 4 is e; neither the line break nor the empty paragraph is
  // counted.
  EXPECT_EQ(t->TextWithoutBreaks(), QString("abcde"));
  EXPECT_EQ(t->CharAttributes(2).color, 0u);
  EXPECT_EQ(t->CharAttributes(3).color, 0x0000FFu);
  EXPECT_EQ(t->CharAttributes(4).color, 0u);
}

TEST(RichText, PlainTextInAndOut) {
  auto t = Load(kMixed);
  // Each of the three kinds of line ending makes one break, and Text writes them all as \r\n.
  t->SetText("one\r\ntwo\nthree\rfour");
  EXPECT_EQ(t->Text(), QString("one\r\ntwo\r\nthree\r\nfour"));
  // The text takes the first character's format and the first paragraph's alignment.
  EXPECT_DOUBLE_EQ(t->CharAttributes(6).size, 10.0);
  t->SetSelection(10, 0);
  EXPECT_EQ(t->Alignment(), ParaAlignment::Center);
  // A break counts as one here, giving 18, though Text spells it with two characters.
  EXPECT_EQ(t->Length(), 3 + 1 + 3 + 1 + 5 + 1 + 4);
}

TEST(RichText, DefaultFormatForNewText) {
  TRichText t;
  TextAttributes a;
  a.name = "Times New Roman";
  a.size = 20;
  a.charset = 238;
  a.color = 0x00FF00;
  a.style = richtext::kBold;
  t.SetDefaultAttributes(a);
  t.SetText(U("Čačak"));
  const TextAttributes got = t.CharAttributes(0);
  EXPECT_EQ(got.name, a.name);
  EXPECT_DOUBLE_EQ(got.size, 20.0);
  EXPECT_EQ(got.charset, 238);
  EXPECT_EQ(got.color, 0x00FF00u);
  EXPECT_EQ(got.style, richtext::kBold);
  // Č is U+010C, decimal 268, followed by its byte in the Central European code page of charset
  // 238, for readers without Unicode.
  EXPECT_TRUE(t.SaveRtf().contains(R"(\u268\'c8)"));
}

TEST(RichText, AssignCopiesTextAndFormats) {
  auto src = Load(kMixed);
  TRichText dst;
  dst.SetText("old");
  dst.Assign(*src);
  EXPECT_EQ(dst.SaveRtf(), src->SaveRtf());
  src->SelectAll();
  src->SetSelStyle(0);
  EXPECT_EQ(dst.CharAttributes(9).style, richtext::kBold);   // a copy, not a share
}

TEST(RichText, EditorCopyComesBack) {
  auto t = Load(kMixed);
  // The clone has no parent, so the test owns it and must free it.
  std::unique_ptr<QTextDocument> copy(t->Document()->clone());
  QTextCursor c(copy.get());
  c.setPosition(5);
  c.insertText("ZZ");   // typed in the format of the character before the caret
  c.movePosition(QTextCursor::End);
  c.insertBlock();
  c.insertText(QString::fromUtf8("Ђ"));
  t->AssignDocument(*copy);
  EXPECT_EQ(t->Text(), QString::fromUtf8("smallZZbig\r\nsecond\r\nЂ"));
  EXPECT_DOUBLE_EQ(t->CharAttributes(4).size, 10.0);
  EXPECT_DOUBLE_EQ(t->CharAttributes(5).size, 10.0);   // took the format before the caret
  // Character 16 is the Ђ, which takes its format from "second" before it. The code page of
  // charset 238 lacks this letter, so only the Unicode escape can bring it through the save and
  // load below.
  EXPECT_EQ(t->CharAttributes(16).charset, 238);
  EXPECT_EQ(Load(t->SaveRtf())->Text(), t->Text());
}

}  // namespace
