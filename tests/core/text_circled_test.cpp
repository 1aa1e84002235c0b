// Circled text: radius, placement along the circle, reading from the inside, and the hit test
// on the ring of the letters.
#include <gtest/gtest.h>

#include <cmath>

#include "core/objects/circled_text.h"
#include "text_support.h"

using namespace texttest;

namespace {

TCDCircledText* AddCircled(TCDSide* side, const QString& text, double size = 24) {
  auto* t = new TCDCircledText(side);
  t->SetText(text);
  t->GetRichEdit().SelectAll();
  t->GetRichEdit().SetSelSize(size);
  t->GetRichEdit().SetSelColor(0);
  side->FObjects->Add(t);
  return t;
}

}  // namespace

TEST(CircledText, NewObjectCoversItsSide) {
  TCDLabel label;
  TCDCircledText t(label.FFront);
  EXPECT_EQ(t.FBounds, label.FFront->FRect);
  EXPECT_EQ(t.FAngle, 0);
  EXPECT_EQ(t.TypeTag(), otCircledText);
}

TEST(CircledText, RadiusIsTheLargestCircleInTheBox) {
  const struct {
    TRect bounds;
    int zoom, radius;
  } cases[] = {{{0, 0, 400, 300}, 100, 150}, {{0, 0, 400, 300}, 200, 300},
               {{10, 10, 111, 411}, 100, 50}, {{0, 0, 400, 300}, 50, 75}};
  for (const auto& k : cases) {
    TCDLabel label;
    label.SetZoomOnly(k.zoom);
    TCDCircledText t(label.FFront);
    t.FBounds = k.bounds;
    EXPECT_EQ(t.GetRadius(), k.radius);
  }
}

TEST(CircledText, TextSitsOnTheCircleWhereItsAngleTurnsIt) {
  // The middle of the text sits at 90 - angle degrees.
  const struct {
    int angle;
    double dirX, dirY;  // where the ink's centre lies from the circle's centre
  } cases[] = {{0, 0, -1}, {90, 1, 0}, {180, 0, 1}, {-90, -1, 0}};
  for (const auto& k : cases) {
    TCDLabel label;
    TCDCircledText* t = AddCircled(label.FFront, QStringLiteral("ABCDEFGH"));
    t->SetAngle(k.angle);
    const QImage img = RenderPart(label, label.FFront, 100);
    const auto c = CentreOf(img, IsInk);
    ASSERT_TRUE(c) << k.angle;
    const double cx = 228, cy = 225;
    const double dx = c->x() - cx, dy = c->y() - cy;
    const double len = std::hypot(dx, dy);
    EXPECT_NEAR(dx / len, k.dirX, 0.1) << k.angle;
    EXPECT_NEAR(dy / len, k.dirY, 0.1) << k.angle;
    // Every letter lies on the ring between the outer radius and one text height inside it.
    double nearest = 1e9, farthest = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (IsInk(img.pixel(x, y))) {
          const double r = std::hypot(x - cx, y - cy);
          nearest = std::min(nearest, r);
          farthest = std::max(farthest, r);
        }
    EXPECT_LE(farthest, t->GetRadius() + 1) << k.angle;
    EXPECT_GE(nearest, t->GetRadius() - t->GetTextHeight() - 2) << k.angle;
  }
}

TEST(CircledText, InsideOutReadsReversed) {
  for (bool insideOut : {false, true}) {
    TCDLabel label;
    TCDCircledText* t = AddCircled(label.FFront, QStringLiteral("ABCDEFGH"));
    RedFirstCharacter(t);
    t->SetInsideOut(insideOut);
    const QImage img = RenderPart(label, label.FFront, 100);
    const auto red = CentreOf(img, IsRed);
    const auto rest = CentreOf(img, IsInk);
    ASSERT_TRUE(red && rest);
    // Along the top: left to right normally, right to left from the inside.
    if (insideOut)
      EXPECT_GT(red->x(), rest->x());
    else
      EXPECT_LT(red->x(), rest->x());
    EXPECT_LT(rest->y(), 225);  // on the top half either way
    // Still within the circle.
    const auto box = BoxOf(img, NotWhite);
    ASSERT_TRUE(box);
    EXPECT_GE(box->Top, 225 - t->GetRadius() - 1);
  }
}

TEST(CircledText, HitOnlyOnTheRingOfItsLetters) {
  TCDLabel label;
  TCDCircledText* t = AddCircled(label.FFront, QStringLiteral("ABCDEFGH"));
  t->FBounds = {0, 0, 400, 400};
  RenderPart(label, label.FFront, 100);  // the arc the letters cover
  const int r = t->GetRadius(), h = t->GetTextHeight();
  ASSERT_EQ(r, 200);
  const struct {
    TPoint p;
    bool hit;
  } cases[] = {
      {{200, 200 - r + h / 2}, true},        // on the letters, top centre
      {{200, 200}, false},                   // the centre
      {{200, 200 - r + h + 10}, false},      // inside the ring
      {{200, 200 + r - h / 2}, false},       // on the ring, away from the letters
      {{200 - r + h / 2, 200}, false},       // on the ring at the left
  };
  for (const auto& k : cases) {
    TGrabHandle handle = ghBody;
    EXPECT_EQ(t->HitTest(k.p, handle), k.hit) << k.p.X << "," << k.p.Y;
  }
  // The grab handles of a selected box still answer.
  t->FSelected = true;
  TGrabHandle handle = ghBody;
  EXPECT_TRUE(t->HitTest({400, 400}, handle));
  EXPECT_EQ(handle, ghBottomRight);
}

TEST(CircledText, AssignCopiesInsideOut) {
  TCDLabel label;
  TCDCircledText a(label.FFront), b(label.FFront);
  a.SetInsideOut(true);
  a.SetText(QStringLiteral("Ring"));
  b.Assign(a);
  EXPECT_TRUE(b.InsideOut());
  EXPECT_EQ(b.GetText(), QStringLiteral("Ring"));
}
