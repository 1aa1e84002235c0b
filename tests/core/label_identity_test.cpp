// The label's eight parts and its two spine texts are made with the label and stay the same
// objects through a load, an undo and a redo: they take the content read (objects, pages,
// backgrounds, sizes, flags, spine texts), and a load that fails changes nothing at all.
#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <functional>
#include <vector>

#include "core/document/back_side.h"
#include "core/document/booklet.h"
#include "core/document/business.h"
#include "core/document/cd_label.h"
#include "core/document/custom_fields.h"
#include "core/document/dvd_box.h"
#include "core/document/round_side.h"
#include "core/document/sleeve.h"
#include "core/objects/cd_group.h"
#include "core/objects/cd_image.h"
#include "core/objects/cd_shape.h"
#include "core/objects/cd_text.h"
#include "core/stream/document_stream.h"
#include "platform/canvas/canvas.h"
#include "platform/imaging/dib_graphic.h"
#include "tests/core/stream_test_support.h"

namespace {

// What a window may hold on to: the parts, the spine texts, the list and the merge fields.
struct Identity {
  // The eight parts in the order of their side numbers, so a mismatch can also come from two parts
  // changing places.
  std::array<TCDSide*, kSideCount> sides{};
  TCDSpine* backSpine = nullptr;
  TDVDSpine* dvdSpine = nullptr;
  const core::TFileList* list = nullptr;
  const TCustomFields* fields = nullptr;

  // Reads the raw addresses behind the owning pointers and takes no ownership. A snapshot may
  // outlive a replaced object, which is fine as long as its pointers are compared and not
  // followed.
  explicit Identity(const TCDLabel& l)
      : backSpine(l.FBack->FSpine.get()), dvdSpine(l.FDVDBox->FSpine.get()), list(&l.FFileList),
        fields(l.FCustomFields.get()) {
    for (int i = 0; i < kSideCount; ++i) sides[static_cast<size_t>(i)] = l.GetSide(i);
  }
  // Compares addresses member by member. Two labels with equal content still differ here, and one
  // label equals its earlier snapshot whatever content it has loaded since.
  bool operator==(const Identity&) const = default;
};

// Makes an object for the side and hands it to the list, which owns it from then on; the returned
// pointer is for further setup. The list must belong to the same side, or the FSide check in
// ExpectObjectsOnTheirParts fails.
template <class T>
T* Add(TCDSide* side, TCDObjectList& list, TRect bounds) {
  auto obj = std::make_unique<T>(side);
  obj->FBounds = bounds;
  T* raw = obj.get();
  list.Add(std::move(obj));
  return raw;
}

TCDText* AddText(TCDSide* side, TCDObjectList& list, const QString& text, TRect bounds) {
  TCDText* t = Add<TCDText>(side, list, bounds);
  t->SetText(text);
  return t;
}

// A 12 by 8 picture of one colour, held as a PNG graphic so that it can be written to a stream.
std::unique_ptr<imaging::TDibGraphic> Picture(QRgb colour) {
  QImage image(12, 8, QImage::Format_RGB32);
  image.fill(colour);
  auto g = imaging::GraphicClassOfFormat(imaging::kFormatPng);
  g->SetImage(image);
  return g;
}

// A design with content in every part: texts, shapes, a nested group, pictures and a
// background, three booklet pages, the spine texts, sizes, flags, a list and merge fields.
void BuildDesign(TCDLabel& l, const QString& tag) {
  l.SetSizeValue(svFrontWidth, 4.5);
  l.SetSizeValue(svDVDHeight, 7.5);
  l.SetSizeValue(svCardWidth, 3.0);
  l.SetSizeValue(svSleeveHeight, 5.0);
  l.SetColumns(2);
  // Brings the part rectangles in line with the sizes set above. The load test later expects the
  // front's right edge at 4.5 inches, which is 432 at 96 pixels per inch.
  l.UpdateSideSizes();

  AddText(l.FFront, *l.FFront->FObjects, tag + QStringLiteral(" front"), {10, 20, 150, 60});
  TCDShape* shape = Add<TCDShape>(l.FFront, *l.FFront->FObjects, {5, 5, 50, 50});
  shape->SetShapeType(2);
  // The group starts with empty bounds, which are worked out once its members are in.
  auto* group = Add<TCDObjectGroup>(l.FFront, *l.FFront->FObjects, {});
  Add<TCDShape>(l.FFront, group->FObjects, {30, 30, 60, 60});
  auto inner = std::make_unique<TCDObjectGroup>(l.FFront);
  AddText(l.FFront, inner->FObjects, tag + QStringLiteral(" deep"), {70, 70, 170, 120});
  // The inner group is measured before it moves into the outer one, so the outer UpdateBounds
  // below finds its final bounds.
  inner->UpdateBounds();
  group->FObjects.Add(std::move(inner));
  group->UpdateBounds();

  l.FInside->SetVisible(false);
  l.FInside->FBackgroundColor = 0x00FF00;
  auto background = std::make_unique<TCDImage>(l.FBack);
  background->SetGraphic(Picture(0xFF3366));
  background->FBounds = l.FBack->FRect;
  l.FBack->SetBackground(std::move(background));
  l.FBack->SetBackgroundSkipsSpines(true);
  l.FBack->FSpine->SetText(tag + QStringLiteral(" back spine"));
  l.FDVDBox->FSpine->SetText(tag + QStringLiteral(" DVD spine"));
  l.FDVDBox->FSpine->SetAngle(45);

  auto* picture = Add<TCDImage>(l.FDisc, *l.FDisc->FObjects, {20, 20, 80, 80});
  picture->SetGraphic(Picture(0x2080F0));

  // A new booklet has one page, so two more give pages 0 to 2. Page 1 stays empty on purpose of
  // coverage: the stream has to carry a page without objects too.
  l.FBooklet->AddPage();
  l.FBooklet->AddPage();
  AddText(l.FBooklet, *l.FBooklet->Page(0), tag + QStringLiteral(" page 1"), {1, 2, 90, 40});
  Add<TCDShape>(l.FBooklet, *l.FBooklet->Page(2), {5, 6, 70, 80});
  // Leaves a page other than the first current, so a load that resets the page index shows up in
  // the saved bytes.
  l.FBooklet->SetPageIndex(2);

  l.FBusinessCard->SetCardShape(1);
  AddText(l.FSleeve, *l.FSleeve->FObjects, tag + QStringLiteral(" sleeve"), {0, 0, 100, 30});
  l.FFileList.AddFolder(tag)->Add(QStringLiteral("Track"));
  l.FCustomFields->SetFieldCount(1);
  l.FCustomFields->AddRecord()->SetValue(0, tag);
}

// Every object the label holds (pages, groups, backgrounds, spines) names the part it lies on.
void ExpectObjectsOnTheirParts(const TCDLabel& l) {
  // A std::function, because the lambda has to call itself to go down into nested groups. The side
  // stays the same at any depth: members of a group name the part, not the group.
  std::function<void(const TCDObjectList&, const TCDSide*)> walk = [&](const TCDObjectList& list,
                                                                        const TCDSide* side) {
    for (const TCDObject* obj : list.FList) {
      EXPECT_EQ(obj->FSide, side);
      if (const auto* g = dynamic_cast<const TCDObjectGroup*>(obj)) walk(g->FObjects, side);
    }
  };
  for (int i = 0; i < kSideCount; ++i) {
    const TCDSide* side = l.GetSide(i);
    EXPECT_EQ(side->FLabel, &l);
    if (side->FBackground) {
      EXPECT_EQ(side->FBackground->FSide, side);
    }
    // The booklet keeps one list per page and FObjects points at the current one. Walking FObjects
    // alone would miss the other pages, and after a load it could still point at a page that is
    // gone.
    if (i == siBooklet) {
      for (const auto& page : l.FBooklet->FPages) walk(*page, side);
      EXPECT_EQ(l.FBooklet->FObjects, l.FBooklet->Page(l.FBooklet->FPageIndex));
    } else {
      walk(*side->FObjects, side);
    }
  }
  EXPECT_EQ(l.FBack->FSpine->FSide, l.FBack);
  EXPECT_EQ(l.FDVDBox->FSpine->FSide, l.FDVDBox);
}

// Looks at the top level in list order and does not enter groups, so the front of a built design
// gives "A front" and not the nested "A deep". Without a text the result is an empty string.
QString FirstText(const TCDObjectList& list) {
  for (const TCDObject* obj : list.FList)
    if (const auto* t = dynamic_cast<const TCDText*>(obj)) return t->GetText();
  return {};
}

TEST(LabelIdentity, PartsAndSpineTextsStayThroughLoadUndoAndRedo) {
  for (bool withView : {false, true}) {
    SCOPED_TRACE(withView ? "with a view" : "without a view");
    QImage image(600, 600, QImage::Format_RGB32);
    canvas::Canvas canvas(&image);
    TCDLabel l(withView ? &canvas : nullptr);
    const Identity identity(l);

    TCDLabel a, b;
    BuildDesign(a, QStringLiteral("A"));
    BuildDesign(b, QStringLiteral("B"));
    // B gets two pages, card shape 0 and a locked DVD spine against A's three pages, shape 1 and
    // unlocked spine. Each step must therefore change these values in both directions, not merely
    // add to them.
    b.FBooklet->DeletePage(0);
    b.FBusinessCard->SetCardShape(0);
    b.FDVDBox->FSpine->FLocked = true;
    const QByteArray fileA = a.SaveToBytes(false);
    const QByteArray fileB = b.SaveToBytes(false);
    // If both designs wrote the same bytes, the comparisons below could not tell a load from no
    // load.
    ASSERT_NE(fileA, fileB);

    // Open design A; the document then takes a snapshot, becomes B, takes another.
    l.LoadFromStream(fileA, false);
    EXPECT_EQ(Identity(l), identity);
    EXPECT_EQ(l.SaveToBytes(false), fileA);
    // Snapshots are taken from the label that will read them back. They name pictures held in a
    // cache, and the last test shows another label refusing such a snapshot.
    const QByteArray snapA = l.SaveToBytes(true);
    l.LoadFromStream(fileB, false);
    const QByteArray snapB = l.SaveToBytes(true);

    struct Step {
      const char* name;
      // References to the arrays above, which outlive the loop. The data is what gets loaded; file
      // is the full form the label must then write, also when the data was a snapshot.
      const QByteArray& data;
      bool undo;
      const QByteArray& file;
      const char* tag;
    };
    // The label holds B at this point, so the steps run B to A, B, A and B again, and each one
    // really changes the content.
    const Step steps[] = {{"undo", snapA, true, fileA, "A"},
                          {"redo", snapB, true, fileB, "B"},
                          {"undo again", snapA, true, fileA, "A"},
                          {"open", fileB, false, fileB, "B"}};
    for (const Step& s : steps) {
      SCOPED_TRACE(s.name);
      l.LoadFromStream(s.data, s.undo);
      EXPECT_EQ(Identity(l), identity);
      EXPECT_EQ(l.SaveToBytes(false), s.file);
      ExpectObjectsOnTheirParts(l);
      const QString tag = QString::fromLatin1(s.tag);
      EXPECT_EQ(l.FBack->FSpine->GetText(), tag + QStringLiteral(" back spine"));
      EXPECT_EQ(l.FDVDBox->FSpine->GetText(), tag + QStringLiteral(" DVD spine"));
      EXPECT_EQ(l.FDVDBox->FSpine->FAngle, 45);
      // Only B was saved with the lock, so going back to A has to clear it.
      EXPECT_EQ(l.FDVDBox->FSpine->FLocked, tag == QLatin1String("B"));
      EXPECT_EQ(FirstText(*l.FFront->FObjects), tag + QStringLiteral(" front"));
      EXPECT_EQ(l.FBooklet->PageCount(), tag == QLatin1String("A") ? 3 : 2);
      EXPECT_EQ(l.FBusinessCard->CardShape(), tag == QLatin1String("A") ? 1 : 0);
      EXPECT_EQ(l.FFront->FRect.Right, InchesToPixels(0, 4.5));
      // Stops the test on a missing background, since the next line follows the pointer.
      ASSERT_TRUE(l.FBack->FBackground);
      EXPECT_TRUE(l.FBack->FBackground->HasPicture());
      if (withView) {
        // The parts draw what they hold, through masks rebuilt for it.
        for (int i = 0; i < kSideCount; ++i) {
          // Redraw paints the current side, so each part is made current in turn.
          l.SetCurrentSide(i);
          l.Redraw();
        }
        EXPECT_FALSE(l.FBack->FMask.isNull());
      }
    }
  }
}

// An old design fills the parts it has; the others keep what they held, as the same objects.
TEST(LabelIdentity, OldDesignsKeepThePartsTheyDoNotCarry) {
  TCDLabel l;
  BuildDesign(l, QStringLiteral("A"));
  const Identity identity(l);
  // Keeps the bytes of one part by itself, for comparison after a load that should not touch it.
  const QByteArray dvdBefore = [&] {
    TStreamWriter w;
    l.FDVDBox->SaveToStream(w);
    return w.TakeData();
  }();
  // Identity covers the parts but not the objects in them, so this address shows whether the
  // sleeve's list was rebuilt.
  TCDObject* sleeveText = l.FSleeve->FObjects->GetItem(0);

  streamtest::OldStream old;
  old.frontObjects = streamtest::Bytes().i32(1).i32(1)
                         .raw(streamtest::OldText("2.1", {1, 2, 30, 40}, "Old front", 2)).data();
  l.LoadFromStream(old.Build(), false);

  EXPECT_EQ(Identity(l), identity);
  ExpectObjectsOnTheirParts(l);
  EXPECT_EQ(FirstText(*l.FFront->FObjects), QStringLiteral("Old front"));
  // BuildDesign had set "A back spine", so this text can only come from the old stream.
  EXPECT_EQ(l.FBack->FSpine->GetText(), QStringLiteral("Spine"));
  EXPECT_EQ(l.FSleeve->FObjects->GetItem(0), sleeveText);
  TStreamWriter w;
  l.FDVDBox->SaveToStream(w);
  EXPECT_EQ(w.TakeData(), dvdBefore);
}

// A stream that fails anywhere, or is refused, leaves the label exactly as it was: the same
// parts holding the same objects, writing the same bytes.
TEST(LabelIdentity, AFailedLoadChangesNothing) {
  TCDLabel source;
  BuildDesign(source, QStringLiteral("B"));
  const QByteArray good = source.SaveToBytes(false);
  // The array shares its data with good until the write below, which gives it a copy of its own;
  // good stays valid for the cut cases.
  QByteArray newer = good;
  newer[52] = '9';  // version "9.02"
  struct Case {
    const char* name;
    QByteArray data;
    bool undo;
  };
  // The cuts fall early and late. The late one fails after most of the stream has been read, so a
  // loader that filled the parts while reading would leave B's content behind.
  const Case cases[] = {
      {"cut in the sleeve", good.left(good.size() - 60), false},
      {"cut in the first part", good.left(400), false},
      {"a newer version", newer, false},
      {"a snapshot naming a picture not cached", source.SaveToBytes(true), true},
      {"an old design cut short", streamtest::OldStream().Build().left(300), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh label for each case, so damage from one failed load cannot hide or cause a failure
    // in the next.
    TCDLabel l;
    BuildDesign(l, QStringLiteral("A"));
    const Identity identity(l);
    const QByteArray before = l.SaveToBytes(false);
    // Equal bytes alone would also accept objects destroyed and rebuilt alike, so the addresses of
    // a few are kept as well.
    TCDObject* frontObject = l.FFront->FObjects->GetItem(0);
    TCDObject* pageObject = l.FBooklet->Page(0)->GetItem(0);
    TCDImage* background = l.FBack->FBackground.get();

    EXPECT_THROW(l.LoadFromStream(c.data, c.undo), TStreamError);

    EXPECT_EQ(Identity(l), identity);
    EXPECT_EQ(l.SaveToBytes(false), before);
    EXPECT_EQ(l.FFront->FObjects->GetItem(0), frontObject);
    EXPECT_EQ(l.FBooklet->Page(0)->GetItem(0), pageObject);
    EXPECT_EQ(l.FBack->FBackground.get(), background);
    EXPECT_EQ(l.FBack->FSpine->GetText(), QStringLiteral("A back spine"));
    ExpectObjectsOnTheirParts(l);
  }
}

}  // namespace
