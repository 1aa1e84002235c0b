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

// Shapes with effects are rendered on the key colour; plain ones straight over the canvas.
enum class Kind { Text, Shape, PlainGradientShape, PlainHatchShape };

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
      s->FSecondColor = 0xFFFFFF;  // the gradient passes the key colour
      if (kind == Kind::PlainHatchShape) {
        s->FShapeType = stRoundRect;
        s->FBrushStyle = static_cast<uint8_t>(canvas::BrushStyle::DiagCross);
        s->FPenStyle = static_cast<uint8_t>(canvas::PenStyle::DashDot);
        s->FPenWidth = 1;
      }
      object = s;
    }
    object->FBounds = {20, 20, 120, 90};
    if (kind == Kind::Text || kind == Kind::Shape) {
      object->SetShadow(shadow);
      object->SetTransparency(20);
    }
    side->FObjects->Add(object);
    // A background with detail under the object.
    background = QImage(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < background.height(); ++y)
      for (int x = 0; x < background.width(); ++x)
        background.setPixel(x, y, ((x / 7 + y / 5) % 3 == 0) ? 0xFFFEFEFEu : (kBg | 0xFF000000u));
  }
  ~Scene() { cv.SetTarget(nullptr); }

  QImage Draw(int zoom) {
    cv.SetTarget(nullptr);  // the canvas paints no more on the picture it replaces
    image = background.copy();
    cv.SetTarget(&image);
    label.SetZoomOnly(zoom);
    object->Draw(cv, zoom);
    return image.copy();
  }

  TCDLabel label;
  TCDSide* side = nullptr;
  TCDObject* object = nullptr;
  QImage image, background;
  canvas::Canvas cv;
};

struct Change {
  const char* name;
  bool textOnly;
  std::function<void(Scene&)> apply;
  int zoom = 100;
};

TCDText* TextOf(Scene& s) { return static_cast<TCDText*>(s.object); }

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
    {"auto size upright", true,
     [](Scene& s) {
       TextOf(s)->SetAutoSize(true);
       TextOf(s)->SetAngle(0);
     }},
    {"move at 150 percent", false, [](Scene& s) { s.object->FBounds = s.object->FBounds.Offset(1, 1); }, 150},
    {"fill colour", false,
     [](Scene& s) {
       if (auto* shape = dynamic_cast<TCDShape*>(s.object)) shape->FBrushColor = 0x00FF00;
       else TextOf(s)->SetBackColor(0x00FF00), TextOf(s)->SetTransparent(false);
     }},
    {"shadow", false,
     [](Scene& s) {
       TObjectShadow shadow = s.object->FShadow;
       shadow.Active = true;  // a plain shape takes one
       shadow.OffsetX += 4;
       shadow.Transparency = 70;
       s.object->SetShadow(shadow);
     }},
    {"shadow off", false, [](Scene& s) { s.object->SetShadow(TObjectShadow()); }},
    {"transparency", false, [](Scene& s) { s.object->SetTransparency(60); }},
    {"zoom", false, [](Scene&) {}, 250},
    {"printing", false, [](Scene& s) { s.label.SetPrinting(true); }},
};

class RedrawCache : public ::testing::TestWithParam<std::tuple<Kind, int>> {};

TEST_P(RedrawCache, AfterAChangeTheDrawingIsTheUncachedOne) {
  const auto [kind, index] = GetParam();
  const Change& change = kChanges[index];
  if (change.textOnly && kind != Kind::Text) GTEST_SKIP();
  const bool plain = kind == Kind::PlainGradientShape || kind == Kind::PlainHatchShape;
  if (plain && std::string(change.name) == "shadow off") GTEST_SKIP() << "has none";
  Scene s(kind);
  core::TObjectPictureCache::SetEnabled(true);
  s.Draw(100);
  const QImage before = s.Draw(100);  // keeps the picture (a plain shape's when drawn twice)
  change.apply(s);
  const QImage first = s.Draw(change.zoom);
  s.Draw(change.zoom);
  const QImage second = s.Draw(change.zoom);  // from the picture kept just now
  core::TObjectPictureCache::SetEnabled(false);
  const QImage uncached = s.Draw(change.zoom);
  core::TObjectPictureCache::SetEnabled(true);
  EXPECT_EQ(first, uncached) << change.name;
  EXPECT_EQ(second, uncached) << change.name;
  if (std::string(change.name) != "nothing" && change.zoom == 100 && !s.label.FPrinting) {
    EXPECT_NE(before, uncached) << change.name << " changes nothing visible: a weak case";
  }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Kind, int>>& info) {
  static const char* const kKinds[] = {"Text_", "Shape_", "PlainGradientShape_", "PlainHatchShape_"};
  std::string name = std::string(kKinds[static_cast<int>(std::get<0>(info.param))]) +
                     kChanges[std::get<1>(info.param)].name;
  for (char& c : name)
    if (c == ' ') c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(KindsAndChanges, RedrawCache,
                         ::testing::Combine(::testing::Values(Kind::Text, Kind::Shape,
                                                              Kind::PlainGradientShape,
                                                              Kind::PlainHatchShape),
                                            ::testing::Range(0, static_cast<int>(std::size(kChanges)))),
                         CaseName);

// A moved object finds its picture again: the kept picture does not depend on where it lies.
TEST(RedrawCacheBudget, AMovedObjectKeepsItsPicture) {
  for (Kind kind : {Kind::Text, Kind::Shape, Kind::PlainGradientShape}) {
    for (int zoom : {100, 150}) {
      SCOPED_TRACE(zoom);
      Scene s(kind);
      if (kind == Kind::Text) TextOf(s)->SetAngle(0), TextOf(s)->SetAutoSize(true);
      s.Draw(zoom);
      s.Draw(zoom);
      const int64_t hits = core::TObjectPictureCache::Hits();
      for (int step = 1; step <= 3; ++step) {
        s.object->FBounds = s.object->FBounds.Offset(step * 7, step * 3);
        const QImage moved = s.Draw(zoom);
        core::TObjectPictureCache::SetEnabled(false);
        EXPECT_EQ(moved, s.Draw(zoom));
        core::TObjectPictureCache::SetEnabled(true);
      }
      // At 150 % a box's zoomed size changes with where it lies (edges round): a picture of
      // another size is made again.
      if (zoom == 100) {
        EXPECT_EQ(core::TObjectPictureCache::Hits(), hits + 3);
      }
    }
  }
}

TEST(RedrawCacheBudget, OutputKeepsNothingAndAnotherZoomKeepsAnotherPicture) {
  core::TObjectPictureCache::Clear();
  Scene s(Kind::Shape);
  s.Draw(100);
  const int64_t kept = core::TObjectPictureCache::TotalBytes();
  EXPECT_GT(kept, 0);
  s.label.SetPrinting(true);
  const int64_t hits = core::TObjectPictureCache::Hits();
  s.Draw(100);  // output neither finds nor keeps
  s.Draw(400);
  EXPECT_EQ(core::TObjectPictureCache::TotalBytes(), kept);
  EXPECT_EQ(core::TObjectPictureCache::Hits(), hits);
  s.label.SetPrinting(false);
  s.Draw(200);
  EXPECT_GT(core::TObjectPictureCache::TotalBytes(), kept);
}

TEST(RedrawCacheBudget, TheLeastRecentlyUsedGoBeyondTheBudget) {
  core::TObjectPictureCache::Clear();
  QImage big(4000, 1000, QImage::Format_RGB32);  // 16,000,000 bytes, shared by every entry
  big.fill(Qt::red);
  const int n = static_cast<int>(core::TObjectPictureCache::kMaxTotalBytes / big.sizeInBytes()) + 3;
  for (int i = 0; i < n; ++i) {
    core::TObjectPictureCache::Store(QByteArray::number(i), big);
    if (i == 1) {
      ASSERT_TRUE(core::TObjectPictureCache::Find("0"));  // 0 is used again
    }
  }
  EXPECT_LE(core::TObjectPictureCache::TotalBytes(), core::TObjectPictureCache::kMaxTotalBytes);
  EXPECT_TRUE(core::TObjectPictureCache::Find(QByteArray::number(n - 1)));
  EXPECT_FALSE(core::TObjectPictureCache::Find("1"));
  QImage huge(4200, 1000, QImage::Format_RGB32);  // above the size of one picture
  core::TObjectPictureCache::Store("huge", huge);
  EXPECT_FALSE(core::TObjectPictureCache::Find("huge"));
  core::TObjectPictureCache::Clear();
  EXPECT_EQ(core::TObjectPictureCache::TotalBytes(), 0);
}

// Objects loaded back by undo are new objects: they find the pictures of the ones they replace.
TEST(RedrawCacheBudget, ObjectsLoadedBackFindTheirPictures) {
  for (Kind kind : {Kind::Text, Kind::Shape, Kind::PlainGradientShape}) {
    Scene s(kind);
    s.Draw(100);
    const QImage drawn = s.Draw(100);
    const QByteArray snapshot = s.label.SaveToBytes(true);
    s.label.LoadFromStream(snapshot, true);
    s.object = s.side->FObjects->GetItem(0);
    const int64_t hits = core::TObjectPictureCache::Hits();
    EXPECT_EQ(s.Draw(100), drawn);
    EXPECT_EQ(core::TObjectPictureCache::Hits(), hits + 1);
  }
}

}  // namespace
