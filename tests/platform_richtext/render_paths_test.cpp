// The ways a text reaches the screen give the same pixels: a text rendered with its background
// attributes left unpainted draws exactly what a copy of it with every background attribute
// made white draws (as text objects drew before), for real RTF and for the tricky cases.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include "platform/richtext/rich_text.h"
#include "platform/richtext/rtf_strings.h"
#include "rtf_test_util.h"
#include "tests/support/test_support.h"

using richtext::TRichText;

namespace {

constexpr QRgb kKey = 0xFFFEFEFE;

// A text of each kind that layout treats on its own.
struct Case {
  const char* name;
  const char* rtf;
};

const Case kCases[] = {
    {"plain", R"({\rtf1\ansi{\fonttbl{\f0\fcharset0 Arial;}}\pard\qc\f0\fs24 Text one\par Line two\par})"},
    {"background splits a word",
     R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}\pard\f0\fs40 A{\highlight1 V}A{\cb2 W}AVA {\highlight1\b bold}\par})"},
    {"background on every run",
     R"({\rtf1{\fonttbl{\f0 Times New Roman;}}{\colortbl;\red0\green128\blue0;}\pard\f0\fs30\highlight1 Whole text behind green\par})"},
    {"mixed formats",
     R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier New;}}{\colortbl;\red200\green0\blue0;}\pard\f0\fs24 plain {\b bold} {\i italic} {\ul under} {\strike gone} {\f1\fs36\cf1 mono red}\par})"},
    {"raised and lowered",
     R"({\rtf1{\fonttbl{\f0 Arial;}}\pard\f0\fs24 E=mc{\up12 2} and H{\dn6 2}O, x{\super 3} y{\sub i}\par})"},
    {"tabs",
     R"({\rtf1{\fonttbl{\f0 Arial;}}\pard\tx1440\tqr\tx4320\tqc\tx2880\tqdec\tx5000\f0\fs20 a\tab right\tab mid\tab 3.25\par\pard b\tab default\tab stops\par})"},
    {"empty paragraphs",
     R"({\rtf1{\fonttbl{\f0 Arial;}}\pard\f0\fs48\par\fs12\par\fs24 third\par\par})"},
    {"line breaks",
     R"({\rtf1{\fonttbl{\f0 Arial;}}\pard\qr\f0\fs24 one\line two\line\line four\par})"},
    {"indents and spacing",
     R"({\rtf1{\fonttbl{\f0 Arial;}}\pard\li720\ri360\fi-360\sb120\sa240\sl-480\slmult0\f0\fs24 A long paragraph that wraps over several lines in a narrow box, with indents.\par\pard\qj\sl360\slmult1 Justified text that also wraps around at the edge of the box here.\par})"},
    {"picture",
     "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs24 before {\\pict\\pngblip\\picw2\\pich2\\picwgoal600\\pichgoal900 "
     "89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a73000000164944415478da63f8cf"
     "c0f09f81e13f03c37f0606000e4e03fd1f3c3a1e0000000049454e44ae426082} after\\par}"},
    {"broken picture",
     R"({\rtf1{\fonttbl{\f0 Arial;}}\pard\f0\fs24 x{\pict\pngblip\picw10\pich10\picwgoal300\pichgoal300 0102}y\par})"},
    {"not rtf", "Plain words\r\nsecond line"},
    {"empty", ""},
};

QImage Blank(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(kKey);
  return img;
}

// What a text object drew before: a copy of the text, every background attribute white.
QImage DrawnThroughCopy(const TRichText& text, QSize size, int percent) {
  TRichText copy;
  richtext::CopyStrings(text, copy);
  copy.SelectAll();
  copy.SetSelBackColor(0xFFFFFF);
  copy.SetSelection(0, 0);
  QImage img = Blank(size.width(), size.height());
  copy.Render(img, img.rect(), percent);
  return img;
}

QImage DrawnLeavingBackgrounds(const TRichText& text, QSize size, int percent) {
  QImage img = Blank(size.width(), size.height());
  text.Render(img, img.rect(), percent, TRichText::Backgrounds::Leave);
  return img;
}

// Every text at a few box sizes and zooms, with the rich text's default format plain and
// coloured (formats the text lacks come from it).
void ExpectSamePixels(const QString& name, const QByteArray& rtf) {
  struct View { QSize size; int percent; };
  const View views[] = {{{420, 200}, 100}, {{160, 400}, 100}, {{900, 500}, 250}, {{150, 90}, 37}};
  for (const bool coloured : {false, true}) {
    TRichText text;
    if (coloured) {
      richtext::TextAttributes a;
      a.name = QStringLiteral("Times New Roman");
      a.size = 15;
      a.color = 0x0000C0;
      a.style = richtext::kItalic;
      text.SetDefaultAttributes(a);
    }
    text.LoadRtf(rtf);
    for (const View& v : views) {
      const QImage want = DrawnThroughCopy(text, v.size, v.percent);
      const QImage got = DrawnLeavingBackgrounds(text, v.size, v.percent);
      EXPECT_TRUE(got == want) << name.toStdString() << " coloured=" << coloured << " at "
                               << v.size.width() << "x" << v.size.height() << " " << v.percent << "%";
      // Painting the backgrounds again afterwards is not mixed up with the unpainted layout.
      QImage painted = Blank(v.size.width(), v.size.height());
      text.Render(painted, painted.rect(), v.percent);
      QImage fresh = Blank(v.size.width(), v.size.height());
      TRichText again;
      if (coloured) again.SetDefaultAttributes(text.DefaultAttributes());
      again.LoadRtf(rtf);
      again.Render(fresh, fresh.rect(), v.percent);
      EXPECT_TRUE(painted == fresh) << name.toStdString() << " painted after leaving";
    }
  }
}

TEST(RichTextRenderPaths, LeavingBackgroundsDrawsWhatAWhitenedCopyDraws) {
  for (const Case& c : kCases) ExpectSamePixels(QString::fromUtf8(c.name), QByteArray(c.rtf));
}

TEST(RichTextRenderPaths, LeavingBackgroundsOnRealRtf) {
  QUILLORA_REQUIRE_SHARED_FIXTURES();
  const QDir dir(QDir(testsupport::SharedFixturesDir()).filePath(QStringLiteral("rtf-samples")));
  const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
  ASSERT_GE(files.size(), 20);
  for (const QFileInfo& f : files)
    ExpectSamePixels(f.fileName(), testsupport::ReadFileBytes(f.filePath()));
}

TEST(RichTextRenderPaths, EditedTextLeavesBackgroundsLikeAWhitenedCopy) {
  // A text changed through its own document (as the editor and the toolbox change it).
  TRichText text;
  text.LoadRtf(R"({\rtf1{\fonttbl{\f0 Arial;}}\pard\f0\fs32 AVAVA WAVE\par second\par})");
  text.SetSelection(1, 3);
  text.SetSelBackColor(0x00FF00);
  text.SetSelection(6, 7);
  text.SetSelStyle(richtext::kBold);
  text.SetSelBackColor(0xFF0000);
  const QImage want = DrawnThroughCopy(text, {300, 120}, 100);
  EXPECT_TRUE(DrawnLeavingBackgrounds(text, {300, 120}, 100) == want);
  // The backgrounds themselves are painted when asked.
  QImage painted = Blank(300, 120);
  text.Render(painted, painted.rect(), 100);
  EXPECT_FALSE(painted == want);
}

}  // namespace

namespace {

// A shared text is read from its parsed content, without a document; a text with a document of
// its own (as an editor makes it) is read from the document. Both read alike: the same bytes
// saved, the same text, formats and alignment, the same pixels in both kinds of rendering.
// Returns whether the text was read from its content (else a document reads it otherwise).
bool ExpectContentReadsAsDocument(const QString& name, const QByteArray& rtf) {
  bool direct = true;
  for (const bool coloured : {false, true}) {
    SCOPED_TRACE(name.toStdString() + (coloured ? " coloured default" : " plain default"));
    TRichText::ClearParsedCache();
    TRichText fromContent, fromDocument;
    for (TRichText* t : {&fromContent, &fromDocument}) {
      if (coloured) {
        richtext::TextAttributes a;
        a.name = QStringLiteral("Courier New");
        a.size = 9.5;
        a.color = 0x008000;
        a.style = richtext::kBold | richtext::kUnderline;
        t->SetDefaultAttributes(a);
      }
      t->LoadRtf(rtf);
    }
    fromDocument.Document();  // its own document from now on
    EXPECT_FALSE(fromDocument.ReadsSharedContent());
    if (!fromContent.ReadsSharedContent()) {  // content a document reads otherwise
      direct = false;
      continue;
    }
    EXPECT_EQ(fromContent.Length(), fromDocument.Length());
    EXPECT_EQ(fromContent.Text(), fromDocument.Text());
    EXPECT_EQ(fromContent.TextWithoutBreaks(), fromDocument.TextWithoutBreaks());
    EXPECT_EQ(fromContent.FirstAlignment(), fromDocument.FirstAlignment());
    EXPECT_EQ(fromContent.Alignment(), fromDocument.Alignment());
    const int flat = static_cast<int>(fromDocument.TextWithoutBreaks().size());
    for (int i = 0; i <= std::min(flat, 400); ++i) {
      const bool same = fromContent.CharAttributes(i) == fromDocument.CharAttributes(i);
      EXPECT_TRUE(same) << "character " << i;
      if (!same) break;
    }
    for (const QSize size : {QSize(420, 300), QSize(130, 500)}) {
      for (const int percent : {100, 43, 180}) {
        for (const auto backgrounds : {TRichText::Backgrounds::Paint, TRichText::Backgrounds::Leave}) {
          QImage a = Blank(size.width(), size.height()), b = a;
          fromContent.Render(a, a.rect(), percent, backgrounds);
          fromDocument.Render(b, b.rect(), percent, backgrounds);
          EXPECT_TRUE(a == b) << size.width() << "x" << size.height() << " " << percent << "% "
                              << (backgrounds == TRichText::Backgrounds::Paint ? "painted" : "left");
        }
      }
    }
    EXPECT_EQ(fromContent.LayoutHeight(200, 100), fromDocument.LayoutHeight(200, 100));
    EXPECT_EQ(fromContent.SaveRtf(), fromDocument.SaveRtf());
    // Reading never gave the shared text a document of its own.
    EXPECT_TRUE(fromContent.ReadsSharedContent());
    // A copy of each is the same text.
    TRichText copyOfContent, copyOfDocument;
    copyOfContent.Assign(fromContent);
    copyOfDocument.Assign(fromDocument);
    EXPECT_EQ(copyOfContent.SaveRtf(), copyOfDocument.SaveRtf());
  }
  return direct;
}

const Case kContentCases[] = {
    {"runs of one format split in the source",
     R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red10\green20\blue30;}\pard\f0\fs28 {A}{V}{\b A}{\b W}{\cf0 x}{y}{\cf1 z}{\cf1 q}\par})"},
    {"empty runs and groups", R"({\rtf1{\fonttbl{\f0 Arial;}}\pard\f0\fs24 {}a{\b}{\i }b{\fs40}\par{\fs60}\par})"},
    {"unicode and surrogates",
     R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset204 Arial;}}\uc1\pard\f0\fs24 \u1058?\u1077?\u1082?\u1089?\u1090? \u-10179?\u-8704? \'e0\'e1\par})"},
    {"page break and paragraph separator characters",
     R"({\rtf1{\fonttbl{\f0 Arial;}}\pard\f0\fs24 a\u8233?b\page c\par})"},
};

TEST(RichTextRenderPaths, SharedContentReadsAsItsDocument) {
  int direct = 0;
  for (const Case& c : kCases) direct += ExpectContentReadsAsDocument(QString::fromUtf8(c.name), QByteArray(c.rtf));
  for (const Case& c : kContentCases)
    direct += ExpectContentReadsAsDocument(QString::fromUtf8(c.name), QByteArray(c.rtf));
  // Only the text with a page break and a paragraph separator in a paragraph needs a document.
  EXPECT_EQ(direct, std::size(kCases) + std::size(kContentCases) - 1);
  // Plain texts as new text objects start with them.
  for (const char* plain : {"Text...", "", "two\r\nlines", "tab\there"}) {
    TRichText a, b;
    a.SetPlainText(QString::fromUtf8(plain), richtext::ParaAlignment::Center);
    b.SetPlainText(QString::fromUtf8(plain), richtext::ParaAlignment::Center);
    b.Document();
    EXPECT_TRUE(a.ReadsSharedContent());
    EXPECT_EQ(a.SaveRtf(), b.SaveRtf());
    EXPECT_EQ(a.Text(), b.Text());
    EXPECT_EQ(a.Length(), b.Length());
  }
}

TEST(RichTextRenderPaths, SharedContentOfRealRtfReadsAsItsDocument) {
  QStringList dirs{QStringLiteral(QUILLORA_SOURCE_DIR "/tests/fixtures/rtf-corpus")};
  if (!testsupport::SharedFixturesDir().isEmpty())
    dirs << QDir(testsupport::SharedFixturesDir()).filePath(QStringLiteral("rtf-samples"));
  int files = 0, direct = 0;
  for (const QString& d : dirs) {
    for (const QFileInfo& f : QDir(d).entryInfoList(QDir::Files, QDir::Name)) {
      if (f.suffix() == QStringLiteral("md")) continue;
      direct += ExpectContentReadsAsDocument(f.fileName(), testsupport::ReadFileBytes(f.filePath()));
      ++files;
    }
  }
  EXPECT_GE(files, 40);
  EXPECT_GE(direct, files * 3 / 4) << "of " << files;
}

}  // namespace
