// Paragraph layout (indents, spacing, line spacing, tab stops), raised and lowered characters
// and embedded pictures: read from RTF, drawn, and written back unchanged.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>

#include "platform/imaging/dib_graphic.h"
#include "platform/richtext/rich_text.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"
#include "rtf_test_util.h"
#include "tests/support/test_support.h"

using richtext::ParaFormat;
using richtext::ReadRtf;
using richtext::RtfPicture;
using richtext::TabKind;
using richtext::WriteRtf;
using rtftest::Load;

namespace {

constexpr QRgb kKey = 0xFFFEFEFE;

QImage Render(const QByteArray& rtf, int w = 400, int h = 200, int percent = 100) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(kKey);
  Load(rtf)->Render(img, img.rect(), percent);
  return img;
}

// Bounding box of the pixels that match (or, with matching false, differ from) a colour.
QRect Box(const QImage& img, QRgb colour = kKey, bool matching = false) {
  int l = INT_MAX, t = INT_MAX, r = -1, b = -1;
  for (int y = 0; y < img.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      if ((row[x] == colour) != matching) continue;
      l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
    }
  }
  return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

QByteArray Rtf(const QByteArray& body) {
  return R"({\rtf1\ansi{\fonttbl{\f0\fnil\fcharset0 Arial;}}\f0\fs24 )" + body + "}";
}

QByteArray PngBytes(QColor colour, int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return bytes;
}

// What a rich edit keeps of a text: reading what the writer wrote and writing it again gives
// the same bytes, directly and through the document an editor works on.
void ExpectStableRoundTrip(const QByteArray& rtf) {
  const QByteArray once = WriteRtf(ReadRtf(rtf));
  EXPECT_EQ(WriteRtf(ReadRtf(once)), once);
  EXPECT_EQ(Load(once)->SaveRtf(), once);
}

TEST(RtfParagraphs, IndentsSpacingAndTabStopsLandOnTheirParagraphs) {
  const auto c = ReadRtf(Rtf(R"(\pard\fi-360\li720\ri240\sb120\sa200\sl276\slmult1\tqr\tx2880\tqc\tx4320\tx5000 One\par)"
                            R"( Two\par\pard\sl-300\slmult0 Three\par\pard Four\par)"));
  ASSERT_EQ(c.paragraphs.size(), 4u);
  const ParaFormat& one = c.paragraphs[0].format;
  EXPECT_EQ(one.firstIndent, -360);
  EXPECT_EQ(one.leftIndent, 720);
  EXPECT_EQ(one.rightIndent, 240);
  EXPECT_EQ(one.spaceBefore, 120);
  EXPECT_EQ(one.spaceAfter, 200);
  EXPECT_EQ(one.lineSpacing, 276);
  EXPECT_TRUE(one.lineMultiple);
  ASSERT_EQ(one.tabs.size(), 3u);
  EXPECT_EQ(one.tabs[0].position, 2880);
  EXPECT_EQ(one.tabs[0].kind, TabKind::Right);
  EXPECT_EQ(one.tabs[1].kind, TabKind::Center);
  EXPECT_EQ(one.tabs[2].kind, TabKind::Left);
  EXPECT_EQ(c.paragraphs[1].format, one);  // kept until \pard
  EXPECT_EQ(c.paragraphs[2].format.lineSpacing, -300);
  EXPECT_FALSE(c.paragraphs[2].format.lineMultiple);
  EXPECT_TRUE(c.paragraphs[3].format.IsDefault());
}

TEST(RtfParagraphs, SamplesWrittenByOtherProgramsKeepTheirLayout) {
  QUILLORA_REQUIRE_SHARED_FIXTURES();
  const QString dir = testsupport::SharedFixturesDir() + "/rtf-samples/";
  // WordPad's bullets: a hanging first line and spacing after each paragraph.
  const auto list = ReadRtf(testsupport::ReadFileBytes(dir + "05_riched20_bullets_numbering.rtf"));
  ASSERT_GE(list.paragraphs.size(), 3u);
  EXPECT_EQ(list.paragraphs[0].format.leftIndent, 0);
  EXPECT_EQ(list.paragraphs[0].format.spaceAfter, 200);
  EXPECT_EQ(list.paragraphs[0].format.lineSpacing, 276);
  EXPECT_EQ(list.paragraphs[1].format.firstIndent, -360);
  EXPECT_EQ(list.paragraphs[1].format.leftIndent, 720);
  // A PNG inside a shape picture group, 2 x 2 pixels shown 28 twips wide.
  const auto png = ReadRtf(testsupport::ReadFileBytes(dir + "26_handwritten_png_picture.rtf"));
  int pictures = 0;
  for (const auto& p : png.paragraphs)
    for (const auto& r : p.runs)
      if (r.picture) {
        ++pictures;
        EXPECT_EQ(r.picture->kind, RtfPicture::Png);
        EXPECT_EQ(r.picture->image.size(), QSize(2, 2));
        EXPECT_EQ(r.picture->WidthTwips(), 28);
      }
  EXPECT_EQ(pictures, 1);
  // Two metafile pictures of a Cyrillic rich edit.
  const auto wmf = ReadRtf(testsupport::ReadFileBytes(dir + "08_riched20_cp1251_wmf_pictures.rtf"));
  pictures = 0;
  for (const auto& p : wmf.paragraphs)
    for (const auto& r : p.runs)
      if (r.picture) {
        ++pictures;
        EXPECT_EQ(r.picture->kind, RtfPicture::Wmf);
        EXPECT_EQ(r.picture->WidthTwips(), 750);
      }
  EXPECT_EQ(pictures, 2);
  for (const QString& name : QDir(dir).entryList({"*.rtf"}, QDir::Files)) {
    SCOPED_TRACE(name.toStdString());
    ExpectStableRoundTrip(testsupport::ReadFileBytes(dir + name));
  }
}

TEST(RtfParagraphs, RoundTripsAreByteStable) {
  const QByteArray png = PngBytes(Qt::red, 3, 2).toHex();
  for (const QByteArray& body : {
           QByteArray(R"(\pard\fi-360\li720\sa200\sl276\slmult1 Bullet\par\pard\qc\sb240 Title\par)"),
           QByteArray(R"(\pard\tqr\tx2880\tqdec\tx4000 a\tab b\tab 1.5\par)"),
           QByteArray(R"(x{\super 2} H{\sub 2}O {\up6 up}{\dn4 down}\par)"),
           QByteArray(R"(before{\pict\pngblip\picw3\pich2\picwgoal300\pichgoal200 )") + png +
               QByteArray(R"(}after\par)"),
       }) {
    SCOPED_TRACE(body.toStdString());
    ExpectStableRoundTrip(Rtf(body));
  }
}

TEST(RtfParagraphs, TextWithoutTheseFeaturesIsWrittenAsBefore) {
  const QByteArray plain = WriteRtf(ReadRtf(Rtf(R"(\pard\qc Hello\par)")));
  EXPECT_FALSE(plain.contains("\\li") || plain.contains("\\sa") || plain.contains("\\tx") ||
               plain.contains("\\super") || plain.contains("\\pict"));
}

TEST(RtfParagraphRender, AnIndentedParagraphStartsFurtherRight) {
  const QRect plain = Box(Render(Rtf(R"(\pard Indented\par)")));
  const QRect indented = Box(Render(Rtf(R"(\pard\li1440 Indented\par)")));
  const QRect hanging = Box(Render(Rtf(R"(\pard\li1440\fi-720 Indented\par)")));
  EXPECT_NEAR(indented.left() - plain.left(), 96, 1);  // an inch at 96 pixels per inch
  EXPECT_NEAR(hanging.left() - plain.left(), 48, 1);
  const QRect zoomed = Box(Render(Rtf(R"(\pard\li1440 Indented\par)"), 600, 200, 200));
  const QRect zoomedPlain = Box(Render(Rtf(R"(\pard Indented\par)"), 600, 200, 200));
  EXPECT_NEAR(zoomed.left() - zoomedPlain.left(), 192, 2);
}

TEST(RtfParagraphRender, SpaceBeforeAndLineSpacingMoveTheLinesDown) {
  const QRect plain = Box(Render(Rtf(R"(\pard A\par B\par)")));
  const QRect before = Box(Render(Rtf(R"(\pard\sb720 A\par B\par)")));
  EXPECT_NEAR(before.top() - plain.top(), 48, 1);
  const QRect doubled = Box(Render(Rtf(R"(\pard\sl480\slmult1 A\par B\par)")));
  EXPECT_GT(doubled.height(), plain.height() + 10);
  const QRect exact = Box(Render(Rtf(R"(\pard\sl-720\slmult0 A\par B\par)")));
  EXPECT_GT(exact.height(), 48);  // two lines of exactly half an inch each
}

TEST(RtfParagraphRender, ARightTabStopEndsTheTextThere) {
  const QRect r = Box(Render(Rtf(R"(\pard\tqr\tx2880\tab Right\par)")));
  EXPECT_NEAR(r.right(), 192, 3);  // two inches
  const QRect l = Box(Render(Rtf(R"(\pard\tx2880\tab Left\par)")));
  EXPECT_NEAR(l.left(), 192, 3);
}

TEST(RtfParagraphRender, ASuperscriptSitsHigherAndSmaller) {
  const QRect normal = Box(Render(Rtf(R"(\fs48 H\par)")));
  const QRect super = Box(Render(Rtf(R"(\fs48{\super H}\par)")));
  const QRect sub = Box(Render(Rtf(R"(\fs48{\sub H}\par)")));
  // A raised run beside a normal one: same size, higher.
  const QImage both = Render(Rtf(R"(\fs48 H{\up12 H}\par)"));
  const int split = normal.right() + 2;
  const QRect base = Box(both.copy(0, 0, split, both.height()));
  const QRect up = Box(both.copy(split, 0, both.width() - split, both.height()));
  ASSERT_FALSE(normal.isNull());
  EXPECT_LT(super.height(), normal.height());
  EXPECT_LT(super.bottom(), normal.bottom() - 4);
  EXPECT_LT(sub.height(), normal.height());
  EXPECT_GT(sub.bottom(), super.bottom() + 4);
  EXPECT_EQ(up.height(), base.height());
  EXPECT_NEAR(base.bottom() - up.bottom(), 8, 1);  // 6 points at 96 pixels per inch
  EXPECT_GE(up.top(), 0);                          // the line makes room for it
}

TEST(RtfParagraphRender, AnEmbeddedPictureIsDrawnWhereItStands) {
  const QByteArray hex = PngBytes(QColor(255, 0, 0), 4, 4).toHex();
  // 30 x 30 pixels wanted (450 twips), after a word.
  const QImage img = Render(Rtf(R"(Word{\pict\pngblip\picw4\pich4\picwgoal450\pichgoal450 )" + hex + R"(}End\par)"));
  const QRect red = Box(img, qRgb(255, 0, 0), true);
  ASSERT_FALSE(red.isNull()) << "no picture drawn";
  EXPECT_EQ(red.size(), QSize(30, 30));
  EXPECT_GT(red.left(), 20);  // behind the word
  // The word after the picture starts behind it.
  QImage rest = img.copy(red.right() + 1, 0, img.width() - red.right() - 1, img.height());
  EXPECT_FALSE(Box(rest).isNull());
}

TEST(RtfParagraphs, HostilePictureDataEndsCleanly) {
  const QByteArray png = PngBytes(Qt::blue, 2, 2).toHex();
  struct Case { const char* name; QByteArray rtf; };
  const Case cases[] = {
      {"huge sizes", Rtf(R"({\pict\pngblip\picw999999999\pich999999999\picwgoal999999999\pichgoal-5 )" + png + "} after\\par")},
      {"truncated hex", Rtf(R"({\pict\pngblip\picw2\pich2 89504e470d0a1a0a000)")},
      {"odd hex digit", Rtf(R"({\pict\pngblip )" + png + R"(7} after\par)")},
      {"bin past the end", Rtf(R"({\pict\pngblip\bin99999999 abc)")},
      {"negative bin", Rtf(R"({\pict\pngblip\bin-5 abc} after\par)")},
      {"no kind", Rtf(R"({\pict\picw2\pich2 )" + png + R"(} after\par)")},
      {"garbage bytes", Rtf(R"({\pict\jpegblip 00112233445566778899} after\par)")},
      {"nested pictures", Rtf(QByteArray(R"({\pict\pngblip )").repeated(2000) + png)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto content = ReadRtf(c.rtf);
    ASSERT_FALSE(content.paragraphs.empty());
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(kKey);
    auto text = Load(c.rtf);
    text->Render(img, img.rect(), 100);
    ExpectStableRoundTrip(c.rtf);
  }
  // A picture whose bytes are no picture keeps its size as an empty frame and its bytes.
  const auto bad = ReadRtf(Rtf(R"({\pict\jpegblip\picwgoal300\pichgoal150 00112233} after\par)"));
  ASSERT_FALSE(bad.paragraphs[0].runs.empty());
  ASSERT_TRUE(bad.paragraphs[0].runs[0].picture);
  EXPECT_TRUE(bad.paragraphs[0].runs[0].picture->image.isNull());
  EXPECT_EQ(bad.paragraphs[0].runs[0].picture->data, QByteArray::fromHex("00112233"));
  // Binary data counts against the input, never beyond it.
  const auto bin = ReadRtf(Rtf(QByteArray(R"({\pict\pngblip\bin4 )") + QByteArray("\x89PNG", 4) + R"(} after\par)"));
  ASSERT_TRUE(bin.paragraphs[0].runs[0].picture);
  EXPECT_EQ(bin.paragraphs[0].runs[0].picture->data, QByteArray("\x89PNG", 4));
}

TEST(RtfParagraphs, PicturesPerTextAreCapped) {
  const QByteArray one = R"({\pict\pngblip\picwgoal15\pichgoal15 )" + PngBytes(Qt::green, 1, 1).toHex() + "}";
  const auto c = ReadRtf(Rtf(one.repeated(300) + "\\par"));
  int pictures = 0;
  for (const auto& r : c.paragraphs[0].runs) pictures += r.picture ? 1 : 0;
  EXPECT_EQ(pictures, 256);
}

}  // namespace

TEST(RtfPictures, MetafileWhoseBitmapExceedsThePictureLimitsIsAnEmptyFrame) {
  // The metafile of a 132-byte file (without its placeable header, as RTF holds metafiles)
  // whose bitmap declares 2000 x 2000 pixels, with the pixel limit lowered below that: the
  // picture is refused before the metafile player runs and keeps its place in the text.
  struct Restore {
    ~Restore() { imaging::SetPixelLimit(0); }
  } restore;
  imaging::SetPixelLimit(1'000'000);
  const QByteArray wmf = testsupport::ReadFileBytes(
      QStringLiteral(QUILLORA_SOURCE_DIR "/tests/fixtures/pictures/wmf-bitmap-2000x2000.wmf"));
  ASSERT_EQ(wmf.size(), 132);
  const QByteArray rtf = "{\\rtf1 x{\\pict\\wmetafile8\\picw2540\\pich2540 " + wmf.mid(22).toHex() + "}y\\par}";
  int pictures = 0;
  for (const auto& p : ReadRtf(rtf).paragraphs)
    for (const auto& r : p.runs)
      if (r.picture) {
        ++pictures;
        EXPECT_EQ(r.picture->kind, RtfPicture::Wmf);
        EXPECT_TRUE(r.picture->image.isNull());
        EXPECT_EQ(r.picture->WidthTwips(), 1440);
      }
  EXPECT_EQ(pictures, 1);
}
