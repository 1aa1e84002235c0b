#include "core/drawing/object_compositing.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "platform/base/delphi_math.h"
#include "core/objects/rich_text_helpers.h"
#include "platform/canvas/mask.h"

namespace {

using core::ComposeObject;
using core::KeyPixels;
using core::kNoKeyColor;
using core::kObjectKeyColor;

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRedRgb = 0xFFFF0000;

QImage Filled(int w, int h, QRgb c, QImage::Format f = QImage::Format_RGB32) {
  QImage im(w, h, f);
  im.fill(QColor::fromRgb(c));
  return im;
}

// A side mask of the canvas's size: black (objects land) everywhere.
QImage OpenMask(int w, int h) {
  QImage m = canvas::NewMask(w, h);
  m.fill(canvas::kMaskCopy);
  return m;
}

TObjectShadow Shadow(int x, int y, int transparency) {
  TObjectShadow s;
  s.Active = true;
  s.OffsetX = x;
  s.OffsetY = y;
  s.Transparency = transparency;
  return s;
}

uint32_t Rgb(const QImage& im, int x, int y) { return im.pixel(x, y) & 0x00FFFFFFu; }

// ---- the composition followed step by step with whole temporary pictures ----------------
// Slow and literal: every picture of the steps is built, pixel by pixel. A copy of the canvas
// from outside the canvas gives white there (a new picture is white); such pixels never land.

namespace ref {

QImage CopyOfCanvas(const QImage& cv, int left, int top, int w, int h) {
  QImage out = Filled(std::max(w, 0), std::max(h, 0), kWhite);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (QRect(0, 0, cv.width(), cv.height()).contains(left + x, top + y))
        out.setPixel(x, y, cv.pixel(left + x, top + y) | 0xFF000000u);
  return out;
}

// The monochrome mask of a picture: white where the pixel has the key colour.
QImage MaskOf(const QImage& p, bool keyNone, uint32_t keyRgb) {
  QImage m(p.width(), p.height(), QImage::Format_Grayscale8);
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x)
      m.scanLine(y)[x] = (!keyNone && (p.pixel(x, y) & 0xFFFFFFu) == keyRgb) ? 255 : 0;
  return m;
}

int Gray(const QImage& im, int x, int y) { return im.constScanLine(y)[x]; }

// Masked copy: where the mask (sampled from (mx, my)) is black the source pixel is copied.
// Pixels outside any of the three pictures are skipped. A grayscale source copies its grey.
void MaskedCopy(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy,
                const QImage& mask, int mx, int my) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      if (!dst.rect().contains(dx + i, dy + j) || !src.rect().contains(sx + i, sy + j) ||
          !mask.rect().contains(mx + i, my + j))
        continue;
      if (Gray(mask, mx + i, my + j) >= 128) continue;
      const int v = src.format() == QImage::Format_Grayscale8 ? Gray(src, sx + i, sy + j) : 0;
      const QRgb s =
          src.format() == QImage::Format_Grayscale8 ? qRgb(v, v, v) : src.pixel(sx + i, sy + j);
      dst.setPixel(dx + i, dy + j, s | 0xFF000000u);
    }
}

// The watermark blend of the overlay onto the target at (x, y).
void Blend(QImage& target, const QImage& overlay, int x, int y, int strength) {
  auto ch = [&](int o, int t) {
    const int v = qmath::RoundHalfEven(strength * o / 100.0) +
                  qmath::RoundHalfEven((100 - strength) * t / 100.0);
    return std::clamp(v, 0, 255);
  };
  for (int j = 0; j < overlay.height(); ++j)
    for (int i = 0; i < overlay.width(); ++i) {
      if (!target.rect().contains(x + i, y + j)) continue;
      const QRgb o = overlay.pixel(i, j), t = target.pixel(x + i, y + j);
      target.setPixel(x + i, y + j, qRgb(ch(qRed(o), qRed(t)), ch(qGreen(o), qGreen(t)),
                                         ch(qBlue(o), qBlue(t))));
    }
}

struct Input {
  TRect r;
  int zoom = 100;
  TColor key = kNoKeyColor;
  TObjectShadow shadow;
  int transparency = 0;
  KeyPixels keyPixels = KeyPixels::Blended;
};

void Compose(QImage& cv, const QImage& sideMask, QImage p, const Input& in) {
  const bool keyNone = in.key == kNoKeyColor;
  const uint32_t keyRgb = ColorToRGBValue(in.key);
  TRect c = in.r;
  QImage m;
  if (in.shadow.Active) {
    m = MaskOf(p, keyNone, keyRgb);  // 1
    const int dx = in.shadow.OffsetX * in.zoom / 100, dy = in.shadow.OffsetY * in.zoom / 100;
    QImage s = CopyOfCanvas(cv, in.r.Left + dx, in.r.Top + dy, p.width(), p.height());  // 2.1
    MaskedCopy(s, 0, 0, m.width(), m.height(), m, 0, 0, m, 0, 0);                        // 2.2
    TRect u = in.r.Offset(dx, dy);                                                       // 3
    if (dx >= 0) u.Left -= dx; else u.Right -= dx;
    if (dy >= 0) u.Top -= dy; else u.Bottom -= dy;
    QImage g = CopyOfCanvas(cv, u.Left, u.Top, u.Width(), u.Height());  // 3.1
    Blend(g, s, std::max(0, dx), std::max(0, dy), 100 - in.shadow.Transparency);  // 3.2
    MaskedCopy(g, std::max(0, -dx), std::max(0, -dy), p.width(), p.height(), p, 0, 0, m, 0,
               0);  // 3.3
    p = g;          // 3.4
    c = u;
  }
  if (in.transparency > 0) {  // 4
    if (in.keyPixels == KeyPixels::ShowBackground) {
      QImage q = CopyOfCanvas(cv, c.Left, c.Top, c.Width(), c.Height());
      MaskedCopy(q, 0, 0, p.width(), p.height(), p, 0, 0, MaskOf(p, keyNone, keyRgb), 0, 0);
      p = q;
    }
    const QImage t = p;
    p = CopyOfCanvas(cv, c.Left, c.Top, c.Width(), c.Height());
    Blend(p, t, 0, 0, 100 - in.transparency);
  }
  const int sx = c.Left < 0 ? -c.Left : 0, sy = c.Top < 0 ? -c.Top : 0;  // 5
  MaskedCopy(cv, c.Left + sx, c.Top + sy, p.width() - sx, p.height() - sy, p, sx, sy, sideMask,
             c.Left + sx, c.Top + sy);
}

}  // namespace ref

// ---- the fast composition against the literal one ------------------------------------------

// Channel values that meet the rounding's edges (odd halves, 253..255) and the key colours.
QRgb RandomColor(std::mt19937& rng, const std::vector<QRgb>& specials) {
  static const int kEdges[] = {0, 1, 2, 3, 5, 127, 128, 129, 200, 253, 254, 255};
  std::uniform_int_distribution<int> pick(0, 9);
  const int how = pick(rng);
  if (how < 3 && !specials.empty())
    return specials[std::uniform_int_distribution<size_t>(0, specials.size() - 1)(rng)];
  auto channel = [&] {
    return how < 7 ? kEdges[std::uniform_int_distribution<int>(0, 11)(rng)]
                   : std::uniform_int_distribution<int>(0, 255)(rng);
  };
  return qRgb(channel(), channel(), channel());
}

TEST(ObjectCompositing, MatchesTheStepByStepCompositionPixelForPixel) {
  std::mt19937 rng(20261212);
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const TColor keys[] = {kObjectKeyColor, kNoKeyColor, 0x00336699, 0x00FFFFFF};
  const int zooms[] = {100, 100, 150, 50, 33, 200};
  const int strengths[] = {0, 50, 100, 30, 1, 99};
  for (int n = 0; n < 600; ++n) {
    SCOPED_TRACE(testing::Message() << "case " << n);
    const int cw = uni(6, 28), ch = uni(6, 28);
    ref::Input in;
    in.key = keys[uni(0, 3)];
    in.zoom = zooms[uni(0, 5)];
    in.shadow.Active = uni(0, 3) != 0;
    in.shadow.OffsetX = uni(-8, 8);
    in.shadow.OffsetY = uni(-8, 8);
    in.shadow.Transparency = uni(0, 2) == 0 ? uni(0, 100) : strengths[uni(0, 5)];
    in.transparency = uni(0, 2) == 0 ? 0 : (uni(0, 1) ? uni(1, 100) : strengths[uni(0, 5)]);
    in.keyPixels = uni(0, 1) ? KeyPixels::Blended : KeyPixels::ShowBackground;
    const int pw = uni(1, 16), ph = uni(1, 16);
    in.r = TRect{uni(-12, cw), uni(-12, ch), 0, 0};
    in.r.Right = in.r.Left + pw;
    in.r.Bottom = in.r.Top + ph;

    const uint32_t keyRgb = in.key == kNoKeyColor ? 0x00FEFEFE : ColorToRGBValue(in.key);
    const std::vector<QRgb> specials = {0xFF000000u | keyRgb, kWhite, 0xFFFEFEFE};
    QImage cv(cw, ch, QImage::Format_RGB32);
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x) cv.setPixel(x, y, RandomColor(rng, specials));
    QImage p(pw, ph, QImage::Format_RGB32);
    for (int y = 0; y < ph; ++y)
      for (int x = 0; x < pw; ++x) p.setPixel(x, y, RandomColor(rng, specials));
    // Side mask: open, or noisy, or a ghost checker; now and then smaller than the canvas.
    const int mw = uni(0, 4) == 0 ? uni(1, cw) : cw, mh = uni(0, 4) == 0 ? uni(1, ch) : ch;
    QImage mask = canvas::NewMask(mw, mh);
    const int maskKind = uni(0, 2);
    for (int y = 0; y < mh; ++y)
      for (int x = 0; x < mw; ++x) {
        const bool black = maskKind == 0 ? true : maskKind == 1 ? uni(0, 2) != 0 : ((x + y) & 1);
        mask.scanLine(y)[x] = black ? canvas::kMaskCopy : canvas::kMaskKeep;
      }

    QImage expected = cv.copy();
    ref::Compose(expected, mask, p, in);

    // The canvas formats, and pictures of another format than the canvas.
    const QImage::Format formats[][2] = {{QImage::Format_RGB32, QImage::Format_RGB32},
                                         {QImage::Format_RGB888, QImage::Format_RGB888},
                                         {QImage::Format_RGB32, QImage::Format_RGB888},
                                         {QImage::Format_RGB888, QImage::Format_RGB32},
                                         {QImage::Format_ARGB32, QImage::Format_RGB32}};
    for (const auto& f : formats) {
      QImage got = cv.convertToFormat(f[0]);
      const TRect c = ComposeObject(got, mask, p.convertToFormat(f[1]), in.r, in.zoom, in.key,
                                    in.shadow, in.transparency, in.keyPixels);
      EXPECT_EQ(c, core::CompositionRect(in.r, in.zoom, in.shadow));
      got = got.convertToFormat(QImage::Format_RGB32);
      for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
          if (Rgb(got, x, y) != Rgb(expected, x, y)) {
            ADD_FAILURE() << "format " << f[0] << "/" << f[1] << " at (" << x << ", " << y
                          << "): " << std::hex << Rgb(got, x, y) << " expected "
                          << Rgb(expected, x, y);
            return;
          }
    }
  }
}

// Compositions large enough to be worked in bands of rows on several cores, whose bands meet
// inside the object, its shadow and the mask's edges: every pixel as the literal steps give it.
TEST(ObjectCompositing, LargeCompositionsMatchTheStepByStepComposition) {
  std::mt19937 rng(7);
  struct Case {
    int cw, ch;
    TRect r;
    TColor key;
    bool shadow;
    int transparency;
    KeyPixels keyPixels;
    QImage::Format canvasFormat;
  };
  const Case cases[] = {
      {640, 520, {-7, 13, 593, 493}, kObjectKeyColor, true, 30, KeyPixels::Blended,
       QImage::Format_RGB32},
      {640, 520, {20, -9, 620, 511}, kObjectKeyColor, false, 45, KeyPixels::ShowBackground,
       QImage::Format_RGB32},
      {600, 480, {0, 0, 600, 480}, kNoKeyColor, true, 0, KeyPixels::Blended, QImage::Format_RGB32},
      {600, 480, {11, 17, 571, 460}, kObjectKeyColor, true, 50, KeyPixels::ShowBackground,
       QImage::Format_RGB888},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "canvas " << c.cw << "x" << c.ch << " shadow " << c.shadow
                                    << " transparency " << c.transparency);
    QImage cv(c.cw, c.ch, QImage::Format_RGB32);
    for (int y = 0; y < c.ch; ++y)
      for (int x = 0; x < c.cw; ++x)
        cv.setPixel(x, y, (x / 7 + y / 5) % 3 == 0 ? RandomColor(rng, {0xFFFEFEFE})
                                                    : qRgb((x * 3) & 255, (y * 5) & 255, 200));
    // A figure on the key colour with speckles of both, as a rotated text leaves it.
    QImage p(c.r.Width(), c.r.Height(), QImage::Format_RGB32);
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x) {
        const bool inside = (x - 300) * (x - 300) / 4 + (y - 240) * (y - 240) < 200 * 200;
        p.setPixel(x, y, inside ? RandomColor(rng, {0xFFFEFEFE}) : (x % 37 == 0 ? 0xFF102030u
                                                                              : 0xFFFEFEFEu));
      }
    // The side mask: a disc with a hole.
    QImage mask = canvas::NewMask(c.cw, c.ch);
    for (int y = 0; y < c.ch; ++y)
      for (int x = 0; x < c.cw; ++x) {
        const int d2 = (x - c.cw / 2) * (x - c.cw / 2) + (y - c.ch / 2) * (y - c.ch / 2);
        mask.scanLine(y)[x] = d2 < 250 * 250 && d2 > 40 * 40 ? canvas::kMaskCopy : canvas::kMaskKeep;
      }
    ref::Input in;
    in.r = c.r;
    in.zoom = 250;
    in.key = c.key;
    in.shadow = Shadow(6, -3, 40);
    in.shadow.Active = c.shadow;
    in.transparency = c.transparency;
    in.keyPixels = c.keyPixels;
    QImage expected = cv.copy();
    ref::Compose(expected, mask, p, in);

    QImage got = cv.convertToFormat(c.canvasFormat);
    const QImage shared = got;  // the canvas shares its pixels with another picture
    ComposeObject(got, mask, p, in.r, in.zoom, in.key, in.shadow, in.transparency, in.keyPixels);
    EXPECT_EQ(shared, cv.convertToFormat(c.canvasFormat)) << "the other picture changed";
    got = got.convertToFormat(QImage::Format_RGB32);
    int wrong = 0;
    for (int y = 0; y < c.ch; ++y)
      for (int x = 0; x < c.cw; ++x)
        if (Rgb(got, x, y) != Rgb(expected, x, y) && ++wrong == 1)
          ADD_FAILURE() << "at (" << x << ", " << y << "): " << std::hex << Rgb(got, x, y)
                        << " expected " << Rgb(expected, x, y);
    EXPECT_EQ(wrong, 0);
  }
}

// ---- the vector code against the scalar code ------------------------------------------------

// Restores the vector code when a test is done with a level of its own.
struct VectorLevel {
  explicit VectorLevel(int level) { core::SetCompositingVectorLevel(level); }
  ~VectorLevel() { core::SetCompositingVectorLevel(1); }
};

// The composition at vector level `level`, on a copy of `cv`.
QImage ComposedAt(int level, const QImage& cv, const QImage& mask, const QImage& p,
                  const ref::Input& in) {
  VectorLevel vl(level);
  QImage got = cv.copy();
  ComposeObject(got, mask, p, in.r, in.zoom, in.key, in.shadow, in.transparency, in.keyPixels);
  return got;
}

// The first pixel (all 32 bits) where two pictures differ, or "" when they are alike.
std::string FirstDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.format() != b.format()) return "size or format differ";
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        std::ostringstream out;
        out << "at (" << x << ", " << y << "): " << std::hex << a.pixel(x, y) << " vs "
            << b.pixel(x, y);
        return out.str();
      }
  return {};
}

// The vector code gives the scalar code's pixels to the bit (on a processor without it both
// are the scalar code): rows of odd widths that leave
// a few pixels for the scalar code, rectangles clipped on every side, masks open, noisy, white
// in runs wider than a vector, every key, shadows on either side, strengths at the edges.
TEST(ObjectCompositing, VectorCodeGivesTheScalarPixels) {
  struct Case {
    int cw, ch;
    TRect r;
    TColor key;
    bool shadow;
    int sx, sy, shadowTransparency, transparency;
    KeyPixels keyPixels;
    int maskKind;  // 0 open, 1 noisy, 2 white runs of 11, 3 ghost checker
    QImage::Format format;
  };
  const Case cases[] = {
      {67, 41, {3, 2, 60, 37}, kObjectKeyColor, true, 5, 4, 50, 30, KeyPixels::Blended, 0,
       QImage::Format_RGB32},
      {67, 41, {-9, -5, 50, 30}, kObjectKeyColor, true, -7, 3, 0, 0, KeyPixels::Blended, 1,
       QImage::Format_RGB32},
      {53, 39, {20, 10, 75, 50}, kObjectKeyColor, true, 4, -6, 100, 100, KeyPixels::ShowBackground,
       2, QImage::Format_RGB32},
      {61, 33, {1, 1, 58, 30}, kObjectKeyColor, false, 0, 0, 0, 45, KeyPixels::ShowBackground, 0,
       QImage::Format_RGB32},
      {61, 33, {1, 1, 58, 30}, kObjectKeyColor, false, 0, 0, 0, 0, KeyPixels::Blended, 3,
       QImage::Format_RGB32},
      {45, 45, {-3, 7, 44, 52}, kNoKeyColor, true, 3, 3, 1, 99, KeyPixels::Blended, 1,
       QImage::Format_RGB32},
      {45, 45, {0, 0, 45, 45}, kNoKeyColor, false, 0, 0, 0, 1, KeyPixels::ShowBackground, 0,
       QImage::Format_RGB32},
      {71, 29, {5, -4, 66, 25}, 0x00336699, true, -2, -9, 70, 50, KeyPixels::ShowBackground, 2,
       QImage::Format_ARGB32},
      {71, 29, {5, 4, 66, 25}, 0x00FFFFFF, true, 9, 1, 30, 0, KeyPixels::ShowBackground, 1,
       QImage::Format_RGB888},
      {33, 17, {2, 2, 31, 15}, 0x00FFFFFF, false, 0, 0, 0, 50, KeyPixels::Blended, 3,
       QImage::Format_RGB888},
      {130, 9, {-1, 0, 131, 9}, kObjectKeyColor, true, 1, 0, 50, 30, KeyPixels::Blended, 0,
       QImage::Format_ARGB32},
  };
  std::mt19937 rng(99);
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(testing::Message() << "case " << n);
    ref::Input in;
    in.r = c.r;
    in.zoom = 100;
    in.key = c.key;
    in.shadow = Shadow(c.sx, c.sy, c.shadowTransparency);
    in.shadow.Active = c.shadow;
    in.transparency = c.transparency;
    in.keyPixels = c.keyPixels;
    const uint32_t keyRgb = c.key == kNoKeyColor ? 0x00FEFEFE : ColorToRGBValue(c.key);
    const std::vector<QRgb> specials = {0xFF000000u | keyRgb, kWhite};
    QImage cv(c.cw, c.ch, QImage::Format_ARGB32);
    for (int y = 0; y < c.ch; ++y)
      for (int x = 0; x < c.cw; ++x) cv.setPixel(x, y, RandomColor(rng, specials) & 0x7FFFFFFFu);
    cv = cv.convertToFormat(c.format);
    // The picture: runs of one colour (letters) and of the key, with single pixels between.
    QImage p(c.r.Width(), c.r.Height(), QImage::Format_RGB32);
    for (int y = 0; y < p.height(); ++y) {
      QRgb run = kWhite;
      for (int x = 0; x < p.width(); ++x) {
        if (x % 5 == 0 || uni(0, 6) == 0) run = RandomColor(rng, specials);
        p.setPixel(x, y, run);
      }
    }
    QImage mask = canvas::NewMask(c.cw, c.ch);
    for (int y = 0; y < c.ch; ++y)
      for (int x = 0; x < c.cw; ++x) {
        const bool black = c.maskKind == 0   ? true
                           : c.maskKind == 1 ? uni(0, 2) != 0
                           : c.maskKind == 2 ? (x / 11 + y) % 3 != 0
                                             : ((x + y) & 1) != 0;
        mask.scanLine(y)[x] = black ? canvas::kMaskCopy : canvas::kMaskKeep;
      }
    const QImage scalar = ComposedAt(0, cv, mask, p, in);
    EXPECT_EQ(FirstDifference(ComposedAt(1, cv, mask, p, in), scalar), "");
  }
}

// The blends' rounding at every strength: canvas and picture hold every channel value, the
// shadow and the object transparency go through 0..100.
TEST(ObjectCompositing, VectorBlendsRoundLikeTheScalarCodeAtEveryStrength) {
  QImage cv(256, 6, QImage::Format_RGB32), p(256, 6, QImage::Format_RGB32);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 256; ++x) {
      cv.setPixel(x, y, qRgb(x, 255 - x, (x * 7 + y) & 255));
      // Object pixels, key pixels (no object: the shadow's and the background's blends) and
      // pixels casting a shadow, in runs.
      p.setPixel(x, y, (x / 3 + y) % 3 == 0 ? 0xFFFEFEFEu : qRgb((x * 13) & 255, x, 255 - x));
    }
  const QImage mask = OpenMask(256, 6);
  for (int s = 0; s <= 100; ++s) {
    SCOPED_TRACE(testing::Message() << "strength " << s);
    ref::Input in;
    in.r = {0, 0, 256, 6};
    in.key = kObjectKeyColor;
    in.shadow = Shadow(2, 1, s);
    in.transparency = (s * 37) % 101;
    in.keyPixels = s % 2 ? KeyPixels::Blended : KeyPixels::ShowBackground;
    const QImage scalar = ComposedAt(0, cv, mask, p, in);
    ASSERT_EQ(FirstDifference(ComposedAt(1, cv, mask, p, in), scalar), "");
    in.shadow.Active = false;
    in.transparency = s;
    const QImage plain = ComposedAt(0, cv, mask, p, in);
    ASSERT_EQ(FirstDifference(ComposedAt(1, cv, mask, p, in), plain), "");
  }
}

// ---- a picture placed in a part of its rectangle -------------------------------------------

// A part placed in a rectangle composes as the whole picture a text box builds: filled (or a
// copy of the canvas under it), the part drawn into it without its key pixels, that composed.
// Parts sticking out on every side, rectangles off the canvas, with and without a shadow and
// transparency, on both canvas formats, at every vector level.
TEST(ObjectCompositing, PlacedPictureComposesAsTheWholePicture) {
  constexpr QRgb kKey = 0xFEFEFE;
  struct Case {
    TRect r;
    QPoint at;  // the part's corner, relative to r
    int pw, ph;
    std::optional<QRgb> fill;
    TColor key;
    bool shadow;
    int transparency;
    QImage::Format format;
  };
  const Case cases[] = {
      {{4, 3, 44, 30}, {5, 4}, 30, 18, kKey, kObjectKeyColor, true, 30, QImage::Format_RGB32},
      {{4, 3, 44, 30}, {-6, -2}, 50, 40, kKey, kObjectKeyColor, true, 0, QImage::Format_RGB32},
      {{-9, 20, 31, 47}, {3, 1}, 37, 33, kKey, kObjectKeyColor, true, 50, QImage::Format_RGB888},
      {{10, 5, 53, 37}, {2, 2}, 39, 25, 0x204080, kNoKeyColor, true, 30, QImage::Format_RGB32},
      {{10, 5, 53, 37}, {0, 0}, 43, 32, 0x204080, kNoKeyColor, false, 0, QImage::Format_RGB32},
      {{1, 1, 50, 40}, {7, 5}, 21, 11, std::nullopt, kObjectKeyColor, false, 30,
       QImage::Format_RGB32},
      {{-5, -5, 45, 38}, {-3, 9}, 60, 12, std::nullopt, kObjectKeyColor, false, 0,
       QImage::Format_RGB888},
      {{3, 2, 40, 30}, {4, 4}, 20, 15, std::nullopt, kObjectKeyColor, true, 40,
       QImage::Format_RGB32},
      {{30, 30, 70, 70}, {1, 1}, 30, 30, kKey, kObjectKeyColor, true, 10, QImage::Format_RGB32},
  };
  std::mt19937 rng(5);
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(testing::Message() << "case " << n);
    QImage cv(48, 44, QImage::Format_RGB32);
    for (int y = 0; y < cv.height(); ++y)
      for (int x = 0; x < cv.width(); ++x) cv.setPixel(x, y, RandomColor(rng, {0xFF000000u | kKey}));
    cv = cv.convertToFormat(c.format);
    QImage part(c.pw, c.ph, QImage::Format_RGB32);
    for (int y = 0; y < c.ph; ++y)
      for (int x = 0; x < c.pw; ++x)
        part.setPixel(x, y, (x + 2 * y) % 5 < 2 ? 0xFF000000u | kKey : RandomColor(rng, {}));
    QImage mask = canvas::NewMask(cv.width(), cv.height());
    for (int y = 0; y < mask.height(); ++y)
      for (int x = 0; x < mask.width(); ++x)
        mask.scanLine(y)[x] = (x * 3 + y) % 7 ? canvas::kMaskCopy : canvas::kMaskKeep;
    const TObjectShadow shadow = [&] {
      TObjectShadow s = Shadow(3, -2, 40);
      s.Active = c.shadow;
      return s;
    }();
    const QPoint at(c.r.Left + c.at.x(), c.r.Top + c.at.y());

    QImage expected = cv.copy();
    QImage whole = c.fill ? Filled(c.r.Width(), c.r.Height(), *c.fill | 0xFF000000u)
                          : cv.copy(c.r.ToQRect()).convertToFormat(QImage::Format_RGB32);
    core::DrawWithoutKey(whole, c.at.x(), c.at.y(), part, kKey);
    const TRect expectedRect =
        ComposeObject(expected, mask, whole, c.r, 100, c.key, shadow, c.transparency);

    for (int level : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "level " << level);
      VectorLevel vl(level);
      QImage got = cv.copy();
      const core::TPlacedPicture placed{part, {at.x(), at.y()}, kKey, c.fill};
      EXPECT_EQ(core::ComposePlacedObject(got, mask, placed, c.r, 100, c.key, shadow,
                                          c.transparency),
                expectedRect);
      EXPECT_EQ(FirstDifference(got, expected), "");
    }
  }
}

// A figure's own pixels put straight onto the canvas are what composing a copy of the canvas
// with the figure laid over it gives: figures off every edge, opaque black pixels (whose colour
// is that of the empty ones), masks with holes, both canvas formats that take this way, with
// and without the vector code.
TEST(ObjectCompositing, OverlayOwnPixelsIsTheCompositionOfTheCanvasCopy) {
  struct Case {
    QPoint at;
    int fw, fh;
    QImage::Format format;
  };
  const Case cases[] = {{{5, 4}, 21, 13, QImage::Format_RGB32},
                        {{-6, -3}, 19, 17, QImage::Format_RGB32},
                        {{30, 25}, 20, 20, QImage::Format_RGB888},
                        {{-8, 20}, 45, 9, QImage::Format_RGB888}};
  std::mt19937 rng(11);
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(testing::Message() << "case " << n);
    QImage cv(40, 33, QImage::Format_RGB32);
    for (int y = 0; y < cv.height(); ++y)
      for (int x = 0; x < cv.width(); ++x) cv.setPixel(x, y, RandomColor(rng, {}));
    cv = cv.convertToFormat(c.format);
    QImage figure(c.fw, c.fh, QImage::Format_ARGB32);
    for (int y = 0; y < c.fh; ++y)
      for (int x = 0; x < c.fw; ++x)
        figure.setPixel(x, y, (x + y) % 3 == 0 ? 0u : (x % 4 == 0 ? 0xFF000000u : RandomColor(rng, {})));
    QImage mask = canvas::NewMask(cv.width(), cv.height());
    for (int y = 0; y < mask.height(); ++y)
      for (int x = 0; x < mask.width(); ++x)
        mask.scanLine(y)[x] = (x / 3 + y / 2) % 4 ? canvas::kMaskCopy : canvas::kMaskKeep;

    const TRect part{c.at.x(), c.at.y(), c.at.x() + c.fw, c.at.y() + c.fh};
    QImage expected = cv.copy();
    QImage picture = expected.copy(part.ToQRect()).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < c.fh; ++y)
      for (int x = 0; x < c.fw; ++x)
        if (qAlpha(figure.pixel(x, y))) picture.setPixel(x, y, figure.pixel(x, y));
    ComposeObject(expected, mask, picture, part, 100, kObjectKeyColor, TObjectShadow{}, 0,
                  KeyPixels::ShowBackground);

    for (int level : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "level " << level);
      VectorLevel vl(level);
      QImage got = cv.copy();
      ASSERT_TRUE(core::OverlayOwnPixels(got, mask, figure, c.at.x(), c.at.y()));
      EXPECT_EQ(FirstDifference(got, expected), "");
    }
  }
  // Other formats are left to the usual composition, untouched.
  QImage argb(8, 8, QImage::Format_ARGB32);
  argb.fill(0x80112233u);
  const QImage before = argb.copy();
  QImage figure(4, 4, QImage::Format_ARGB32);
  figure.fill(0xFF445566u);
  EXPECT_FALSE(core::OverlayOwnPixels(argb, OpenMask(8, 8), figure, 2, 2));
  EXPECT_EQ(argb, before);
  QImage rgb = Filled(8, 8, kWhite);
  EXPECT_FALSE(core::OverlayOwnPixels(rgb, OpenMask(8, 8), figure.convertToFormat(QImage::Format_RGB32), 2, 2));
}

// ---- behaviours, each against values derived by hand ---------------------------------------

TEST(ObjectCompositing, ShadowOffsetsAtTheZoom) {
  struct Case {
    int offset, zoom, expected;
  } cases[] = {{5, 100, 5}, {-5, 100, -5}, {5, 150, 7}, {-5, 150, -7}, {-1, 50, 0},
               {-3, 33, 0}, {7, 200, 14}, {0, 400, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(core::ZoomedShadowOffset(c.offset, c.zoom), c.expected)
        << c.offset << " at " << c.zoom;
}

// A 10 x 10 red object at (10, 10) on a white 40 x 40 canvas with a black shadow: the
// composition covers the object and the shadow, the object over the shadow.
TEST(ObjectCompositing, ShadowPlacementAndUnionRectangle) {
  struct Case {
    int offX, offY, zoom;
    TRect union_;
    QPoint shadowOnly, objectOverShadow, outsideBoth;
  } cases[] = {
      {5, 5, 100, {10, 10, 25, 25}, {22, 22}, {17, 17}, {22, 12}},
      {-5, -5, 100, {5, 5, 20, 20}, {7, 7}, {12, 12}, {17, 7}},
      {5, -5, 100, {10, 5, 25, 20}, {22, 7}, {17, 12}, {12, 7}},
      {-5, 5, 150, {3, 10, 20, 27}, {5, 25}, {12, 17}, {18, 25}},
      {-5, -5, 150, {3, 3, 20, 20}, {4, 4}, {12, 12}, {18, 4}},
  };
  const QImage object = Filled(10, 10, kRedRgb);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offX << "," << c.offY << " at " << c.zoom);
    QImage cv = Filled(40, 40, kWhite);
    const TRect got = ComposeObject(cv, OpenMask(40, 40), object, {10, 10, 20, 20}, c.zoom,
                                    kObjectKeyColor, Shadow(c.offX, c.offY, 0), 0);
    EXPECT_EQ(got, c.union_);
    EXPECT_EQ(Rgb(cv, c.shadowOnly.x(), c.shadowOnly.y()), 0x000000u);
    EXPECT_EQ(Rgb(cv, c.objectOverShadow.x(), c.objectOverShadow.y()), 0xFF0000u);
    EXPECT_EQ(Rgb(cv, c.outsideBoth.x(), c.outsideBoth.y()), 0xFFFFFFu);
    // The object keeps its own place.
    EXPECT_EQ(Rgb(cv, 10, 10), 0xFF0000u);
    EXPECT_EQ(Rgb(cv, 19, 19), 0xFF0000u);
  }
}

// Shadow over a plain background: the silhouette's channels become
// round(strength x 0 / 100) + round((100 - strength) x background / 100), strength being 100 -
// the shadow's transparency; 100 leaves no trace.
TEST(ObjectCompositing, ShadowDarkensTheBackgroundByItsStrength) {
  struct Case {
    int transparency;
    int background;
    int expected;
  } cases[] = {
      {0, 255, 0},      {50, 255, 128},   // 127.5 rounds to the even 128
      {100, 255, 255},  {30, 255, 76},    // 30 % of 255 = 76.5 -> 76
      {50, 200, 100},   {25, 200, 50},    {90, 3, 3},  // 2.7 -> 3
      {50, 5, 2},       // 2.5 -> 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "transparency " << c.transparency << " on "
                                    << c.background);
    const QRgb bg = qRgb(c.background, c.background, c.background);
    QImage cv = Filled(30, 30, bg);
    ComposeObject(cv, OpenMask(30, 30), Filled(10, 10, kRedRgb), {5, 5, 15, 15}, 100,
                  kObjectKeyColor, Shadow(5, 5, c.transparency), 0);
    const uint32_t grey = uint32_t(c.expected) * 0x010101u;
    EXPECT_EQ(Rgb(cv, 17, 17), grey);
    EXPECT_EQ(Rgb(cv, 12, 12), 0xFF0000u);
    EXPECT_EQ(Rgb(cv, 2, 2), bg & 0xFFFFFFu);  // outside the union
  }
}

// See-through pixels of the key colour cast no shadow and let the canvas show; with no key
// colour every pixel is object, the key colour's too.
TEST(ObjectCompositing, KeyColourDecidesWhatCastsAShadow) {
  QImage object = Filled(10, 10, kRedRgb);
  for (int y = 0; y < 10; ++y)
    for (int x = 5; x < 10; ++x) object.setPixel(x, y, 0xFFFEFEFE);  // right half see-through
  const QRgb bg = qRgb(0, 0, 255);
  struct Case {
    TColor key;
    uint32_t atSeeThrough;  // (17, 12): object pixel (7, 2)
  } cases[] = {{kObjectKeyColor, 0x0000FFu}, {kNoKeyColor, 0xFEFEFEu}};
  for (const Case& c : cases) {
    QImage cv = Filled(30, 30, bg);
    ComposeObject(cv, OpenMask(30, 30), object, {10, 10, 20, 20}, 100, c.key,
                  Shadow(5, 5, 0), 0);
    EXPECT_EQ(Rgb(cv, 17, 12), c.atSeeThrough);
    // (22, 17) lies under the shadow of object pixel (7, 2): see-through with the key.
    EXPECT_EQ(Rgb(cv, 22, 17), c.key == kNoKeyColor ? 0x000000u : 0x0000FFu);
    EXPECT_EQ(Rgb(cv, 17, 22), 0x000000u);  // the shadow of object pixel (2, 7)
  }
}

TEST(ObjectCompositing, ObjectTransparency) {
  struct Case {
    int transparency;
    uint32_t expected;  // red object over white
  } cases[] = {
      {0, 0xFF0000u},                     // no blend
      {100, 0xFFFFFFu},                   // the object vanishes
      {50, 0xFF8080u},                    // 0 + 127.5 -> 128
      {25, 0xFF4040u},                    // 0 + 63.75 -> 64
      {150, 0xFFFFFFu},                   // out of range: as 100
      {-20, 0xFF0000u},                   // as 0
  };
  for (const Case& c : cases) {
    QImage cv = Filled(20, 20, kWhite);
    ComposeObject(cv, OpenMask(20, 20), Filled(10, 10, kRedRgb), {5, 5, 15, 15}, 100,
                  kNoKeyColor, TObjectShadow{}, c.transparency);
    EXPECT_EQ(Rgb(cv, 9, 9), c.expected) << c.transparency;
    EXPECT_EQ(Rgb(cv, 2, 2), 0xFFFFFFu);
  }
}

// With both: the shadow is composed first, then the whole union is blended onto the canvas.
TEST(ObjectCompositing, TransparencyBlendsTheShadowToo) {
  QImage cv = Filled(30, 30, kWhite);
  ComposeObject(cv, OpenMask(30, 30), Filled(10, 10, kRedRgb), {5, 5, 15, 15}, 100,
                kObjectKeyColor, Shadow(5, 5, 0), 50);
  EXPECT_EQ(Rgb(cv, 17, 17), 0x808080u);  // black shadow at 50 % over white
  EXPECT_EQ(Rgb(cv, 9, 9), 0xFF8080u);
  // Inside the union but outside object and shadow: white blended onto white, 128 + 128.
  EXPECT_EQ(Rgb(cv, 17, 7), 0xFFFFFFu);
}

// A shape puts itself over the background before its transparency blend: its key pixels blend
// the canvas with itself; a text's or picture's are blended as they are.
TEST(ObjectCompositing, KeyPixelsInTheTransparencyBlend) {
  const QRgb bg = qRgb(3, 100, 253);
  QImage object = Filled(4, 4, 0xFFFEFEFE);
  struct Case {
    KeyPixels mode;
    uint32_t expected;
  } cases[] = {
      // 50 %: 1.5 -> 2 twice = 4; 50 + 50; 126.5 -> 126 twice = 252.
      {KeyPixels::ShowBackground, 0x0464FCu},
      // 127 + 2 = 129; 127 + 50 = 177; 127 + 126 = 253.
      {KeyPixels::Blended, 0x81B1FDu},
  };
  for (const Case& c : cases) {
    QImage cv = Filled(8, 8, bg);
    ComposeObject(cv, OpenMask(8, 8), object, {2, 2, 6, 6}, 100, kObjectKeyColor,
                  TObjectShadow{}, 50, c.mode);
    EXPECT_EQ(Rgb(cv, 3, 3), c.expected);
    EXPECT_EQ(Rgb(cv, 0, 0), bg & 0xFFFFFFu);
  }
}

// An object half outside the label: on screen its outer half shows only through the mask's
// ghost pattern, in print (mask white outside) not at all.
TEST(ObjectCompositing, SideMaskClipsWhereThePixelLands) {
  struct Case {
    const char* name;
    bool ghost;
  } cases[] = {{"design view", true}, {"printing", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage mask = canvas::NewMask(20, 10);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x)
        mask.scanLine(y)[x] =
            (x < 10 || (c.ghost && ((x + y) & 1) == 0)) ? canvas::kMaskCopy : canvas::kMaskKeep;
    QImage cv = Filled(20, 10, kWhite);
    ComposeObject(cv, mask, Filled(10, 10, kRedRgb), {5, 0, 15, 10}, 100, kNoKeyColor,
                  TObjectShadow{}, 0);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) {
        const bool lands = x >= 5 && x < 15 && (x < 10 || (c.ghost && ((x + y) & 1) == 0));
        ASSERT_EQ(Rgb(cv, x, y), lands ? 0xFF0000u : 0xFFFFFFu) << x << "," << y;
      }
  }
}

// The mask is sampled where each pixel lands, also for a shadow left of and above the object.
TEST(ObjectCompositing, ShadowLandsThroughTheMaskAtItsOwnPlace) {
  QImage mask = canvas::NewMask(30, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) mask.scanLine(y)[x] = x >= 8 ? canvas::kMaskCopy : canvas::kMaskKeep;
  QImage cv = Filled(30, 30, kWhite);
  const TRect u = ComposeObject(cv, mask, Filled(10, 10, kRedRgb), {10, 10, 20, 20}, 100,
                                kObjectKeyColor, Shadow(-5, -5, 0), 0);
  EXPECT_EQ(u, (TRect{5, 5, 20, 20}));
  EXPECT_EQ(Rgb(cv, 7, 7), 0xFFFFFFu);  // shadow, but the mask keeps the canvas
  EXPECT_EQ(Rgb(cv, 8, 7), 0x000000u);
  EXPECT_EQ(Rgb(cv, 10, 10), 0xFF0000u);
}

// A rectangle starting left of or above the canvas is copied from its first visible column
// and row; one wholly outside draws nothing.
TEST(ObjectCompositing, NegativeCanvasStart) {
  QImage object(10, 10, QImage::Format_RGB32);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) object.setPixel(x, y, qRgb(x * 20, y * 20, 7));
  struct Case {
    TRect r;
    TObjectShadow shadow;
  } cases[] = {
      {{-3, -2, 7, 8}, {}},
      {{-3, -2, 7, 8}, Shadow(4, 4, 100)},  // union starts at the same place
      {{-10, 0, 0, 10}, {}},                // wholly left of the canvas
      {{0, -10, 10, 0}, {}},                // wholly above
  };
  for (const Case& c : cases) {
    QImage cv = Filled(12, 12, kWhite);
    ComposeObject(cv, OpenMask(12, 12), object, c.r, 100, kObjectKeyColor, c.shadow, 0);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        const int px = x - c.r.Left, py = y - c.r.Top;
        const bool inObject = px >= 0 && px < 10 && py >= 0 && py < 10;
        ASSERT_EQ(Rgb(cv, x, y), inObject ? Rgb(object, px, py) : 0xFFFFFFu) << x << "," << y;
      }
  }
}

TEST(ObjectCompositing, DoesNotReadOrWriteOutsideItsImages) {
  // Far-off rectangles and huge offsets (a damaged design) change nothing and allocate nothing
  // of their size.
  QImage cv = Filled(16, 16, kWhite);
  const QImage before = cv.copy();
  const QImage p = Filled(8, 8, kRedRgb);
  ComposeObject(cv, OpenMask(16, 16), p, {2147483000, 5, 2147483008, 13}, 100, kNoKeyColor,
                Shadow(2000000000, -2000000000, 0), 50);
  ComposeObject(cv, OpenMask(16, 16), p, {-2147483000, 5, -2147482992, 13}, 400, kNoKeyColor,
                Shadow(-2000000000, 0, 0), 0);
  EXPECT_EQ(cv, before);
  // Null pictures draw nothing.
  ComposeObject(cv, OpenMask(16, 16), QImage(), {0, 0, 8, 8}, 100, kNoKeyColor, {}, 0);
  ComposeObject(cv, QImage(), p, {0, 0, 8, 8}, 100, kNoKeyColor, {}, 0);
  EXPECT_EQ(cv, before);
}

// ---- the picture's key colour ORed into the side mask -------------------------------------

TEST(ObjectCompositing, KeyMaskIntoSideMask) {
  QImage picture = Filled(4, 4, kRedRgb);
  picture.setPixel(0, 0, qRgb(0x11, 0x22, 0x33));
  picture.setPixel(3, 3, qRgb(0x11, 0x22, 0x33));
  const TColor key = 0x00332211;  // $00BBGGRR of the pixels above
  struct Case {
    int x, y;
    TColor key;
    std::vector<QPoint> turnedWhite;
  } cases[] = {
      {2, 2, key, {{2, 2}, {5, 5}}},
      {-3, -3, key, {{0, 0}}},     // only the (3, 3) pixel lies on the mask
      {5, 5, key, {{5, 5}}},       // (3, 3) falls outside
      {2, 2, kNoKeyColor, {}},
  };
  for (const Case& c : cases) {
    QImage mask = canvas::NewMask(8, 8);
    mask.fill(canvas::kMaskCopy);
    mask.scanLine(7)[0] = canvas::kMaskKeep;  // white stays white
    core::OrKeyMaskIntoSideMask(mask, c.x, c.y, picture, c.key);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool white = (x == 0 && y == 7) ||
                           std::count(c.turnedWhite.begin(), c.turnedWhite.end(), QPoint(x, y));
        ASSERT_EQ(mask.scanLine(y)[x], white ? canvas::kMaskKeep : canvas::kMaskCopy)
            << c.x << "," << c.y << " at " << x << "," << y;
      }
  }
}

// A picture with a transparent colour and no shadow: the canvas shows through its key pixels.
TEST(ObjectCompositing, PictureWithTransparentColourShowsTheCanvas) {
  QImage picture = Filled(4, 4, kRedRgb);
  picture.setPixel(1, 1, qRgb(0, 255, 0));
  const TColor green = 0x0000FF00;
  const QRgb bg = qRgb(9, 9, 9);
  QImage cv = Filled(8, 8, bg);
  QImage mask = OpenMask(8, 8);
  core::OrKeyMaskIntoSideMask(mask, 2, 2, picture, green);
  ComposeObject(cv, mask, picture, {2, 2, 6, 6}, 100, green, TObjectShadow{}, 40);
  EXPECT_EQ(Rgb(cv, 3, 3), bg & 0xFFFFFFu);
  EXPECT_EQ(Rgb(cv, 4, 4), 0x9D0404u);  // 153 + 3.6 -> 157, 0 + 4
}

}  // namespace
