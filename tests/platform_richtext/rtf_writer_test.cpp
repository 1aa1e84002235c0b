#include <gtest/gtest.h>

#include <QRegularExpression>

#include "platform/richtext/rich_text.h"
#include "platform/richtext/rtf_strings.h"
#include "rtf_test_util.h"

using richtext::TRichText;
using rtftest::Load;
using rtftest::U;

namespace {

const QByteArray kFixtures[] = {
    // every attribute, each alignment
    R"({\rtf1\ansi\deff0{\fonttbl{\f0\fnil\fcharset0 Arial;}{\f1\froman\fcharset238 Times New Roman;}}
{\colortbl ;\red255\green0\blue0;\red0\green0\blue255;}
\pard\f0\fs24 plain \b bold\b0  \i italic\i0  \ul under\ul0  \strike strike\strike0\par
\pard\qc\cf1 red\cf0  \highlight2 marked\highlight0\par
\pard\qr\f1\fs31 \'c8a\'e8ak\par
\pard\qj justified text\par})",
    // a design of the original program
    R"({\rtf1\ansi\ansicpg1251\deff0\deflang1033{\fonttbl{\f0\fswiss\fcharset204{\*\fname Arial;}Arial CYR;}}
{\*\generator Msftedit 5.41.21.2510;}\viewkind4\uc1\pard\qc\f0\fs40 %%ARTIST%% \'96 \'c1\'e5\'ee\'e3\'f0\'e0\'e4\par
\pard\qc\fs20\par
})",
    // Unicode beyond the font's page, surrogates, symbols, escapes
    R"({\rtf1 \u24180?\u-10240?\u-8398? \{x\} \\ a\tab b\line c\~d\emdash\par})",
    // empty document and empty paragraphs of several sizes
    R"({\rtf1 })",
    R"({\rtf1\fs40\par\fs16\par\fs24 x\par})",
};

TEST(RtfWriter, RoundTripsAreIdempotent) {
  for (const QByteArray& src : kFixtures) {
    auto first = Load(src);
    const QByteArray once = first->SaveRtf();
    auto second = Load(once);
    const QByteArray twice = second->SaveRtf();
    EXPECT_EQ(once, twice) << src.constData();
    EXPECT_EQ(second->Text(), first->Text()) << src.constData();
    // Ten more rounds add nothing (no paragraph per round).
    QByteArray cur = twice;
    for (int i = 0; i < 10; ++i) cur = Load(cur)->SaveRtf();
    EXPECT_EQ(cur, once);
  }
}

TEST(RtfWriter, KeepsFormatsAndAlignmentThroughSave) {
  auto t = Load(kFixtures[0]);
  auto back = Load(t->SaveRtf());
  ASSERT_EQ(back->TextWithoutBreaks(), t->TextWithoutBreaks());
  for (int i = 0; i < t->TextWithoutBreaks().size(); ++i)
    EXPECT_EQ(back->CharAttributes(i), t->CharAttributes(i)) << i;
  int pos = 0;
  for (const QString& para : t->Text().split(QStringLiteral("\r\n"))) {
    t->SetSelection(pos, 0);
    back->SetSelection(pos, 0);
    EXPECT_EQ(back->Alignment(), t->Alignment()) << pos;
    pos += static_cast<int>(para.size()) + 1;
  }
}

TEST(RtfWriter, WritesFontTableColourTableAndSizeOnEveryRun) {
  auto t = Load(kFixtures[0]);
  const QString rtf = QString::fromLatin1(t->SaveRtf());
  EXPECT_TRUE(rtf.contains(R"({\f1\fnil\fcharset238 Times New Roman;})")) << rtf.toStdString();
  EXPECT_TRUE(rtf.contains(R"({\colortbl ;\red255\green0\blue0;\red0\green0\blue255;})")) << rtf.toStdString();
  EXPECT_TRUE(rtf.contains(R"(\pard\qc)") && rtf.contains(R"(\pard\qr)") && rtf.contains(R"(\pard\qj)"));
  // Every run states font and size, so that scaling the sizes reaches every character.
  const int plains = static_cast<int>(rtf.count(QStringLiteral("\\plain")));
  const int sized = static_cast<int>(rtf.count(QRegularExpression(R"(\\plain\\f\d+\\fs\d+)")));
  EXPECT_GT(plains, 5);
  EXPECT_EQ(plains, sized);
}

TEST(RtfWriter, PlaceholderStaysContiguousAfterEdits) {
  auto t = Load(R"({\rtf1\pard\qc\fs24 Title: %%TITLE%% by %%ARTIST_NAME%%\par})");
  // Make the word in front bold and the whole text bigger: the placeholders share formats.
  t->SetSelection(0, 6);
  t->SetSelStyle(richtext::kBold);
  t->SelectAll();
  t->ChangeSelSizeEach(2);
  const QByteArray rtf = t->SaveRtf();
  EXPECT_TRUE(rtf.contains("%%TITLE%% by %%ARTIST_NAME%%")) << rtf.constData();
  // No line of the source is broken inside the text.
  t->SetText(QString(3000, QChar('w')));
  EXPECT_TRUE(t->SaveRtf().contains(QByteArray(3000, 'w')));
}

TEST(RtfWriter, EscapesAndEncodesText) {
  TRichText t;
  richtext::TextAttributes cyr;
  cyr.charset = 204;
  t.SetDefaultAttributes(cyr);
  const QString text = U("a\\b{c}d Ђорђе € 😀");
  t.SetText(text);
  const QByteArray rtf = t.SaveRtf();
  for (char c : rtf) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << rtf.constData();
  EXPECT_TRUE(rtf.contains(R"(a\\b\{c\}d)")) << rtf.constData();
  // Cyrillic has a byte in the font's page (1251) as fallback; others fall back to '?'.
  EXPECT_TRUE(rtf.contains(R"(\u1026\'80)")) << rtf.constData();
  EXPECT_TRUE(rtf.contains(R"(\u-10179?\u-8704?)")) << rtf.constData();
  EXPECT_EQ(Load(rtf)->Text(), text);
}

}  // namespace
