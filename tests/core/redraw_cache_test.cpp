// The pictures texts and shapes keep between redraws of the design view: after any change the
// drawing is exactly the drawing without kept pictures, and output never uses them.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <string>

#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/document/front_side.h"
#include "core/drawing/object_compositing.h"
#include "core/objects/cd_shape.h"
#include "core/objects/cd_text.h"
#include "platform/canvas/mask.h"

namespace {

constexpr QRgb kBg = 0x40C080;

enum class Kind { Text, Shape };

// One object on the front part of a label without a view, drawn on a 260 x 200 canvas.
struct Scene {
  explicit Scene(Kind kind) {
    image = QImage(260, 200, QImage::Format_RGB32);
    side = label.FFront;
    side->FMask = canvas::NewMask(image.width(), image.height());
    side->FMask.fill(canvas::kMaskCopy);
    cv.SetTarget(&image);
    TObjectShadow shadow;
    shadow.Active = true;
    if (kind == Kind::Text) {
      auto* t = new TCDText(side);
      t->SetText(QStringLiteral("Track 1\nArtist"));
      t->SetAngle(30);
      t->FFrameWidth = 1;
      object = t;
    } else {
      auto* s = new TCDShape(side);
      s->FShapeType = stStar;
      s->FBrushStyle = kGradientBrushStyle;
      s->FGradType = 5;
      s->FBrushColor = 0x2080F0;
      s->FSecondColor = 0x602010;
      object = s;
    }
    object->FBounds = {20, 20, 120, 90};
    object->SetShadow(shadow);
    object->SetTransparency(20);
    side->FObjects->Add(object);
  }
  ~Scene() { cv.SetTarget(nullptr); }

  QImage Draw(int zoom) {
    image.fill(kBg | 0xFF000000u);
    label.FZoom = zoom;
    object->Draw(cv, zoom);
    return image.copy();
  }

  TCDLabel label;
  TCDSide* side = nullptr;
  TCDObject* object = nullptr;
  QImage image;
  canvas::Canvas cv;
};

struct Change {
  const char* name;
  bool textOnly;
  std::function<void(Scene&)> apply;
  int zoom = 100;
};

TCDText* TextOf(Scene& s) { return static_cast<TCDText*>(s.object); }
TCDShape* ShapeOf(Scene& s) { return static_cast<TCDShape*>(s.object); }

const Change kChanges[] = {
    {"nothing", false, [](Scene&) {}},
    {"move", false, [](Scene& s) { s.object->FBounds = s.object->FBounds.Offset(7, 3); }},
    {"resize", false, [](Scene& s) { s.object->FBounds.Right += 13; }},
    {"text edit", true,
     [](Scene& s) {
       TextOf(s)->GetRichEdit().SetSelection(0, 5);
       TextOf(s)->GetRichEdit().InsertText(QStringLiteral("Song"));
     }},
    {"text colour", true,
     [](Scene& s) {
       TextOf(s)->GetRichEdit().SelectAll();
       TextOf(s)->GetRichEdit().SetSelColor(0x0000FF);
     }},
    {"text angle", true, [](Scene& s) { TextOf(s)->SetAngle(90); }},
    {"fill colour", false,
     [](Scene& s) {
       if (auto* shape = dynamic_cast<TCDShape*>(s.object)) shape->FBrushColor = 0x00FF00;
       else TextOf(s)->SetBackColor(0x00FF00), TextOf(s)->SetTransparent(false);
     }},
    {"shadow", false,
     [](Scene& s) {
       TObjectShadow shadow = s.object->FShadow;
       shadow.OffsetX += 4;
       shadow.Transparency = 70;
       s.object->SetShadow(shadow);
     }},
    {"shadow off", false, [](Scene& s) { s.object->SetShadow(TObjectShadow()); }},
    {"transparency", false, [](Scene& s) { s.object->SetTransparency(60); }},
    {"zoom", false, [](Scene&) {}, 250},
    {"printing", false, [](Scene& s) { s.label.FPrinting = true; }},
};

class RedrawCache : public ::testing::TestWithParam<std::tuple<Kind, int>> {};

TEST_P(RedrawCache, AfterAChangeTheDrawingIsTheUncachedOne) {
  const auto [kind, index] = GetParam();
  const Change& change = kChanges[index];
  if (change.textOnly && kind != Kind::Text) GTEST_SKIP();
  Scene s(kind);
  core::TObjectPictureCache::SetEnabled(true);
  const QImage before = s.Draw(100);  // keeps the picture
  change.apply(s);
  const QImage first = s.Draw(change.zoom);
  const QImage second = s.Draw(change.zoom);  // from the picture kept just now
  core::TObjectPictureCache::SetEnabled(false);
  const QImage uncached = s.Draw(change.zoom);
  core::TObjectPictureCache::SetEnabled(true);
  EXPECT_EQ(first, uncached) << change.name;
  EXPECT_EQ(second, uncached) << change.name;
  if (std::string(change.name) != "nothing" && change.zoom == 100 && !s.label.FPrinting)
    EXPECT_NE(before, uncached) << change.name << " changes nothing visible: a weak case";
}

INSTANTIATE_TEST_SUITE_P(KindsAndChanges, RedrawCache,
                         ::testing::Combine(::testing::Values(Kind::Text, Kind::Shape),
                                            ::testing::Range(0, static_cast<int>(std::size(kChanges)))),
                         [](const auto& info) {
                           std::string name = std::string(std::get<0>(info.param) == Kind::Text ? "Text_" : "Shape_") +
                                              kChanges[std::get<1>(info.param)].name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

TEST(RedrawCacheBudget, OutputKeepsNothingAndTheObjectGivesItsPictureBack) {
  const int64_t start = core::TObjectPictureCache::TotalBytes();
  {
    Scene s(Kind::Shape);
    s.Draw(100);
    const int64_t kept = core::TObjectPictureCache::TotalBytes();
    EXPECT_GT(kept, start);
    s.label.FPrinting = true;
    s.Draw(400);  // output at another resolution: nothing new is kept
    EXPECT_EQ(core::TObjectPictureCache::TotalBytes(), kept);
    s.label.FPrinting = false;
    s.Draw(200);  // another zoom replaces the picture
    EXPECT_GT(core::TObjectPictureCache::TotalBytes(), kept);
    s.Draw(100);
    EXPECT_EQ(core::TObjectPictureCache::TotalBytes(), kept);
  }
  EXPECT_EQ(core::TObjectPictureCache::TotalBytes(), start);
}

}  // namespace
