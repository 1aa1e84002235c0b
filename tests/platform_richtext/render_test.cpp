/*
 * Draws short RTF texts into pictures filled with a key colour and judges the drawing by the
 * pixels that changed. Small builders assemble the RTF, Load turns it into a text, Render draws it
 * at a zoom in percent, and Ink gives the bounding box of what was drawn, to be compared with
 * fixed bounds, LayoutHeight or another picture. No state passes between tests. The tests on
 * repeated drawing keep one text and edit it between renders on purpose, so that a stale layout
 * would show up as a wrong picture.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

#include "platform/richtext/rich_text.h"
#include "platform/richtext/rtf_strings.h"
#include "rtf_test_util.h"

using richtext::ParaAlignment;
using richtext::TRichText;
using rtftest::Load;

namespace {

// One step below pure white in each channel, so that a background painted white (0xFFFFFFFF) can
// be told from canvas nobody touched. The eye sees no difference, the pixel counts do.
constexpr QRgb kKey = 0xFFFEFEFE;

QImage Blank(int w, int h) {
  // Ink reads the rows as QRgb values, which needs a format of 32 bits per pixel.
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(kKey);
  return img;
}

// Bounding box of every pixel that is not the key colour.
QRect Ink(const QImage& img, const QRect& within = QRect()) {
  // A null rectangle means the whole picture. A given one is used without clipping, so it has to
  // lie inside the picture.
  const QRect area = within.isNull() ? img.rect() : within;
  // The limits start inverted, so the first ink pixel sets all four. If there is none, r stays at
  // -1 and the result is a null rectangle, which the tests ask for with isNull.
  int l = INT_MAX, t = INT_MAX, r = -1, b = -1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      if (row[x] == kKey) continue;
      l = std::min(l, x);
      r = std::max(r, x);
      t = std::min(t, y);
      b = std::max(b, y);
    }
  }
  // Both corners are inclusive: ink only in column 5 gives left 5, right 5 and width 1.
  return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

// The alignment word directly follows \pard, and the space after \fs24 (24 half-points, so 12 pt)
// ends that control word. The text goes in unescaped, so a backslash or brace in it would act as
// RTF.
QByteArray Para(const char* align, const char* text) {
  return QByteArray(R"({\rtf1{\fonttbl{\f0\fcharset0 Arial;}}\pard)") + align + R"(\f0\fs24 )" + text + "\\par}";
}

TEST(RichTextRender, AlignmentPutsInkOnItsSide) {
  struct Case { const char* align; int minLeft; int maxRight; };
  const int w = 400;
  // The text must be much narrower than the box for these bounds to tell the sides apart. The
  // centred range, 140 to 260, lies 60 pixels either way from the middle of 400.
  const Case cases[] = {{"\\ql", 0, 120}, {"\\qc", 140, 260}, {"\\qr", 280, w}};
  for (const Case& c : cases) {
    auto t = Load(Para(c.align, "Quillora"));
    QImage img = Blank(w, 60);
    t->Render(img, img.rect(), 100);
    const QRect ink = Ink(img);
    ASSERT_FALSE(ink.isNull()) << c.align;
    EXPECT_GE(ink.left(), c.minLeft) << c.align;
    EXPECT_LE(ink.right(), c.maxRight) << c.align;
  }
  // Centred text sits in the middle within a few pixels.
  auto t = Load(Para("\\qc", "Quillora"));
  QImage img = Blank(w, 60);
  t->Render(img, img.rect(), 100);
  const QRect ink = Ink(img);
  EXPECT_NEAR((ink.left() + ink.right()) / 2.0, w / 2.0, 3.0);
}

TEST(RichTextRender, JustifyFillsEveryLineButTheLast) {
  const char* words = "one two three four five six seven eight nine ten eleven twelve thirteen";
  auto left = Load(Para("\\ql", words));
  auto just = Load(Para("\\qj", words));
  const int w = 200;
  QImage a = Blank(w, 200), b = Blank(w, 200);
  left->Render(a, a.rect(), 100);
  just->Render(b, b.rect(), 100);
  const int line = left->LayoutHeight(w, 100) / 4;   // several lines of equal height
  ASSERT_GT(left->LayoutHeight(w, 100), 2 * line);
  const QRect firstLeft = Ink(a, QRect(0, 0, w, line));
  const QRect firstJust = Ink(b, QRect(0, 0, w, line));
  // The left-aligned line has to stop well short of the edge first; otherwise reaching the edge
  // here would not show that justifying stretched anything.
  EXPECT_LT(firstLeft.right(), w - 8);
  EXPECT_GE(firstJust.right(), w - 3);
  EXPECT_EQ(firstJust.left(), firstLeft.left());
}

TEST(RichTextRender, LineThatDoesNotFitWhollyIsNotDrawn) {
  auto t = Load(R"({\rtf1\f0\fs24 first\par second\par third\par})");
  const int all = t->LayoutHeight(300, 100);
  const int line = all / 3;
  // The three lines must divide the height without a remainder, because the strips below take
  // multiples of line as the exact line boundaries.
  ASSERT_EQ(line * 3, all);
  // Room for two lines and most of the third: the third is left out entirely.
  QImage img = Blank(300, 2 * line + line - 2);
  t->Render(img, img.rect(), 100);
  EXPECT_FALSE(Ink(img, QRect(0, 0, 300, line)).isNull());
  EXPECT_FALSE(Ink(img, QRect(0, line, 300, line)).isNull());
  // The picture is two pixels short of three lines, so the strip is line - 2 high to stay inside
  // it. A clipped third line would leave ink here.
  EXPECT_TRUE(Ink(img, QRect(0, 2 * line, 300, line - 2)).isNull());
  // With exactly three lines of room all three are drawn.
  QImage full = Blank(300, 3 * line);
  t->Render(full, full.rect(), 100);
  EXPECT_FALSE(Ink(full, QRect(0, 2 * line, 300, line)).isNull());
}

TEST(RichTextRender, DoubleZoomDoublesTextHeight) {
  // H has no descender and no rounded overshoot, so the height of its ink is the height of the
  // capitals.
  auto t = Load(Para("\\ql", "HHHH"));
  QImage a = Blank(600, 200), b = Blank(600, 200);
  t->Render(a, a.rect(), 100);
  t->Render(b, b.rect(), 200);
  const QRect h1 = Ink(a), h2 = Ink(b);
  ASSERT_FALSE(h1.isNull());
  EXPECT_NEAR(h2.height(), 2 * h1.height(), 1);
  EXPECT_NEAR(t->LayoutHeight(600, 200), 2 * t->LayoutHeight(600, 100), 1);
  // 12 pt at 96 pixels per inch: capitals about 11-12 pixels high.
  EXPECT_NEAR(h1.height(), 12, 1);
}

TEST(RichTextRender, LinesBreakAtTheSameWordsAtEveryZoom) {
  auto t = Load(Para("\\qj", "The quick brown fox jumps over the lazy dog, then runs along the river bank "
                              "until the evening comes and the light fades over the quiet hills."));
  const int w = 180;
  // This is a height in pixels, not a count of lines.
  const int lines100 = t->LayoutHeight(w, 100);
  ASSERT_GT(lines100, 60);   // several lines
  for (int zoom : {150, 200, 625}) {
    const double ratio = zoom / 100.0;
    // The box grows with the zoom, for example 180 to 270 pixels at 150 %, so the height should
    // grow by the same ratio. The tolerance there is 3 pixels, far less than a line, so a break
    // that adds or removes a line fails.
    EXPECT_NEAR(t->LayoutHeight(static_cast<int>(w * ratio), zoom), lines100 * ratio, 2 * ratio) << zoom;
  }
}

TEST(RichTextRender, NoAntialiasingAndNothingOutsideTheRectangle) {
  auto t = Load(R"({\rtf1{\colortbl ;\red200\green0\blue0;}\f0\fs40\cf1 Round o's and italics\i  slant\par})");
  QImage img = Blank(300, 200);
  // The rectangle keeps a margin on all sides, so ink that leaves it, such as the overhang of a
  // slanted letter, lands on the picture and is found.
  const QRect rect(50, 40, 200, 120);
  t->Render(img, rect, 100);
  QSet<QRgb> colours;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) colours.insert(img.pixel(x, y));
  // Equal sets mean that the text colour (200 is 0xC8) did appear and that no blended shade
  // between it and the key colour did.
  EXPECT_EQ(colours, (QSet<QRgb>{kKey, 0xFFC80000}));
  const QRect ink = Ink(img);
  EXPECT_TRUE(rect.contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
}

TEST(RichTextRender, ScreenResolutionDoesNotMatter) {
  auto t = Load(Para("\\qc", "Same at every resolution"));
  QImage a = Blank(300, 60);
  QImage b = Blank(300, 60).convertToFormat(QImage::Format_RGB888);   // a 24-bit picture
  // 7559 dots per metre times 0.0254 is about 192 per inch, twice the usual 96. A layout that took
  // its resolution from the picture would come out twice as large.
  b.setDotsPerMeterX(7559);   // 192 dpi
  b.setDotsPerMeterY(7559);
  t->Render(a, a.rect(), 100);
  t->Render(b, b.rect(), 100);
  // QImage equality also compares the pixel format, so both sides are brought to RGB32 first.
  EXPECT_EQ(a.convertToFormat(QImage::Format_RGB32), b.convertToFormat(QImage::Format_RGB32));
}

TEST(RichTextRender, BackgroundAttributePaintedUnlessWhite) {
  auto t = Load(R"({\rtf1{\colortbl ;\red255\green255\blue0;\red255\green255\blue255;}\f0\fs24\highlight1 AAAA\highlight2 BBBB\par})");
  QImage img = Blank(300, 40);
  t->Render(img, img.rect(), 100);
  int yellow = 0, white = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      yellow += img.pixel(x, y) == 0xFFFFFF00;
      white += img.pixel(x, y) == 0xFFFFFFFF;
    }
  EXPECT_GT(yellow, 100);
  // The letters are black and the canvas is the key colour, so a pure white pixel could only come
  // from painting the second background.
  EXPECT_EQ(white, 0);
}

TEST(RichTextRender, CachedLayoutFollowsChanges) {
  auto t = Load(Para("\\ql", "cache"));
  QImage a = Blank(200, 40);
  t->Render(a, a.rect(), 100);
  QImage again = Blank(200, 40);
  t->Render(again, again.rect(), 100);
  EXPECT_EQ(a, again);
  t->SelectAll();
  t->SetAlignment(ParaAlignment::Right);
  QImage moved = Blank(200, 40);
  richtext::DrawRichText(*t, moved, moved.rect(), 100);
  // The word is short enough for its left-aligned and right-aligned places not to overlap, so a
  // layout kept from before the change fails here.
  EXPECT_GT(Ink(moved).left(), Ink(a).right());
  // Colour values carry red in the lowest byte, so 0x0000FF is red and shows up as the pixel
  // 0xFFFF0000.
  t->SetSelColor(0x0000FF);
  QImage red = Blank(200, 40);
  t->Render(red, red.rect(), 100);
  bool anyRed = false;
  for (int y = 0; y < red.height() && !anyRed; ++y)
    for (int x = 0; x < red.width(); ++x)
      if (red.pixel(x, y) == 0xFFFF0000) { anyRed = true; break; }
  EXPECT_TRUE(anyRed);
}

// The drawing of a text with merge fields saves its source, loads the merged source, renders
// and loads the saved source back, on every redraw. Each source must draw as itself.
TEST(RichTextRender, MergeRoundDrawsEachSourceAsItself) {
  auto t = Load(Para("\\ql", "%%NAME%%"));
  QImage plain = Blank(300, 40);
  t->Render(plain, plain.rect(), 100);
  const QByteArray source = t->SaveRtf();
  QByteArray merged = source;
  merged.replace("%%NAME%%", "WWWWWWWWWWWWWWWWWWWW");
  QImage first;
  for (int round = 0; round < 3; ++round) {
    // Saving what was just loaded has to give the same bytes. Otherwise the source would drift a
    // little with every redraw.
    ASSERT_EQ(t->SaveRtf(), source);
    t->LoadRtf(merged);
    QImage m = Blank(300, 40);
    t->Render(m, m.rect(), 100);
    if (round == 0) first = m;
    EXPECT_EQ(m, first) << round;
    // Proves that the merged text was really drawn; comparing the rounds only with each other
    // would also pass if each one drew the placeholder.
    EXPECT_GT(Ink(m).width(), Ink(plain).width() + 50) << round;
    t->LoadRtf(source);
    EXPECT_EQ(t->Text(), QString("%%NAME%%"));
    QImage back = Blank(300, 40);
    t->Render(back, back.rect(), 100);
    EXPECT_EQ(back, plain) << round;
  }
  // The background attribute is set to white for the drawing and back afterwards; both states
  // draw as themselves.
  t->SelectAll();
  t->SetSelBackColor(0x00FFFF);
  QImage yellow = Blank(300, 40);
  t->Render(yellow, yellow.rect(), 100);
  t->SetSelBackColor(0xFFFFFF);
  QImage white = Blank(300, 40);
  t->Render(white, white.rect(), 100);
  EXPECT_EQ(white, plain);
  // The pixel just left of the first ink belongs to the text's background but to no letter.
  // 0x00FFFF has red and green set, hence yellow.
  EXPECT_EQ(yellow.pixel(Ink(plain).left() - 1, Ink(plain).center().y()), 0xFFFFFF00u);
  t->SetSelBackColor(0x00FFFF);
  QImage yellowAgain = Blank(300, 40);
  t->Render(yellowAgain, yellowAgain.rect(), 100);
  EXPECT_EQ(yellowAgain, yellow);
  // An edit after the round is drawn, not an old layout.
  t->SelectAll();
  t->SetAlignment(ParaAlignment::Right);
  QImage right = Blank(300, 40);
  t->Render(right, right.rect(), 100);
  EXPECT_GT(Ink(right).left(), Ink(plain).right());
}

}  // namespace

namespace {

QByteArray Repeated(const QByteArray& piece, int n) {
  QByteArray out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// Declares n faces and then sets one x in each, so that the text uses every font it declares.
QByteArray InFonts(int n) {
  QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl";
  for (int i = 0; i < n; ++i) rtf += "{\\f" + QByteArray::number(i) + " Face " + QByteArray::number(i) + ";}";
  rtf += "}";
  for (int i = 0; i < n; ++i) rtf += "\\f" + QByteArray::number(i) + " x";
  return rtf + "\\par}";
}

// The body follows \f0 without a space, so it should begin with a control word; a leading digit
// would become part of the font number.
QByteArray Plain(const QByteArray& body) { return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0" + body + "}"; }

}  // namespace

// What a text may ask of the layout: a text beyond it draws nothing and has no height, and
// keeps its text and the RTF it saves.
TEST(RenderLimits, ATextBeyondTheLayoutsLimitsDrawsNothingAndKeepsItsContent) {
  // The two font counts sit on either side of the limit, which is itself still allowed. For the
  // spacing case, 31680 twips before and after a paragraph ask for 44 inches, or 4224 pixels at 96
  // per inch, a thousand times over.
  const struct {
    const char* what;
    QByteArray rtf;
    bool within;
    int percent = 100;  // a line at the largest size fits the picture only at 10 %
  } cases[] = {
      {"a long text at 12 points", Plain("\\fs24 " + Repeated("Hello world ", 5000) + "\\par"), true},
      {"a short text at the largest size", Plain("\\fs32000 Hello world\\par"), true, 10},
      {"a long text at the largest size", Plain("\\fs32000 " + Repeated("Hello world ", 2000) + "\\par"), false},
      {"as many fonts as may be", InFonts(TRichText::kMaxLayoutFonts), true},
      {"one font more", InFonts(TRichText::kMaxLayoutFonts + 1), false},
      {"thousands of fonts", InFonts(5000), false},
      {"paragraphs spaced far apart", Plain(Repeated("\\pard\\sb31680\\sa31680 x\\par ", 1000)), false},
      {"lines spaced far apart", Plain("\\sl-31680 " + Repeated("x", 2000) + "\\par"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = Load(c.rtf);
    EXPECT_EQ(t->WithinLayoutLimits(), c.within);
    QImage img = Blank(400, 300);
    t->Render(img, img.rect(), c.percent);
    // Ink and height have to agree with the verdict both ways: a text within the limits must draw
    // something, one beyond them nothing at all.
    EXPECT_EQ(Ink(img).isNull(), !c.within);
    EXPECT_EQ(t->LayoutHeight(400, c.percent) > 0, c.within);
    EXPECT_FALSE(t->Text().isEmpty());
    EXPECT_EQ(Load(t->SaveRtf())->SaveRtf(), t->SaveRtf());
    // The same text edited (a document of its own, as a text object makes it around every
    // drawing), and after the edit is taken back.
    auto edited = Load(c.rtf);
    edited->SelectAll();
    edited->SetSelBackColor(0xFFFFFF);
    // A background colour changes neither fonts nor sizes, so the verdict must stay the same
    // whichever way the text is held.
    EXPECT_EQ(edited->WithinLayoutLimits(), c.within);
    edited->SetSelBackColor(0x00FFFF);
    EXPECT_EQ(edited->WithinLayoutLimits(), c.within);
  }
}
