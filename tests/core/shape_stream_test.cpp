// The shape's record in the document stream: its bytes, the round trip, records of older
// versions and stored values out of range.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <climits>
#include <memory>

#include "core/objects/cd_group.h"
#include "core/document/cd_label.h"
#include "core/objects/cd_shape.h"
#include "core/stream/document_stream.h"
#include "core/stream/stream_io.h"
#include "tests/core/stream_test_support.h"
#include "tests/support/test_support.h"

namespace {

// ---- a record built by hand, field by field -------------------------------------------------

struct Bytes {
  // Each call appends at the end and returns the object, so the order of a chain of calls is the
  // order of the bytes.
  QByteArray data;
  Bytes& Byte(int v) {
    data.append(static_cast<char>(v));
    return *this;
  }
  // Takes 64 bits so that a colour above INT_MAX and a negative coordinate both pass through one
  // parameter; the low 32 bits are stored, lowest byte first. 0xFF00000F becomes 0F 00 00 FF.
  Bytes& I32(int64_t v) {
    char b[4];
    qToLittleEndian<int32_t>(static_cast<int32_t>(v), b);
    data.append(b, 4);
    return *this;
  }
  // Bounds and lock; from version 4 also the transparency and the 16-byte shadow.
  Bytes& Common(TRect r, bool locked, bool v4 = true, int transparency = 0,
                TObjectShadow shadow = {}) {
    I32(r.Left).I32(r.Top).I32(r.Right).I32(r.Bottom).Byte(locked ? 1 : 0);
    if (v4) {
      // Three zero bytes fill the shadow's flag up to four, which with the three numbers after it
      // makes the 16 bytes.
      I32(transparency).Byte(shadow.Active ? 1 : 0).Byte(0).Byte(0).Byte(0);
      I32(shadow.OffsetX).I32(shadow.OffsetY).I32(shadow.Transparency);
    }
    return *this;
  }
};

// Values are given by position, in the order they are stored. The 64-bit members let a brace list
// hold both 0xFF00000F and INT_MIN without a narrowing error.
struct Fields {
  int type, penStyle;
  int64_t penColor, penWidth;
  int brushStyle;
  int64_t brushColor, rounded;
  int gradType;
  int64_t secondColor, sides;
};

// Appends the part after Common: 24 bytes, or 28 with the side count. Both calls must get the same
// v4 value, or the record mixes two layouts.
Bytes& ShapeFields(Bytes& b, const Fields& f, bool v4 = true) {
  b.Byte(f.type).Byte(f.penStyle).I32(f.penColor).I32(f.penWidth).Byte(f.brushStyle);
  b.I32(f.brushColor).I32(f.rounded).Byte(f.gradType).I32(f.secondColor);
  if (v4) b.I32(f.sides);
  return b;
}

// Version has to be set before loading, because it decides which fields are expected. The check
// for the end catches a layout that reads too few bytes; one that reads too many runs out of data
// instead.
std::unique_ptr<TCDShape> Read(const QByteArray& record, double version, TCDSide* side) {
  TStreamReader reader(record);
  reader.Version = version;
  auto shape = std::make_unique<TCDShape>(side);
  shape->LoadFromStream(reader);
  EXPECT_TRUE(reader.AtEnd()) << version;
  return shape;
}

// The side is not compared here, so a caller that cares about it checks it separately. EXPECT
// rather than ASSERT lets one run report every field that differs.
void ExpectSameShape(const TCDShape& a, const TCDShape& b) {
  EXPECT_EQ(a.FBounds, b.FBounds);
  EXPECT_EQ(a.FLocked, b.FLocked);
  EXPECT_EQ(a.FTransparency, b.FTransparency);
  EXPECT_EQ(a.FShadow, b.FShadow);
  EXPECT_EQ(a.FShapeType, b.FShapeType);
  EXPECT_EQ(a.FPenStyle, b.FPenStyle);
  EXPECT_EQ(a.FPenColor, b.FPenColor);
  EXPECT_EQ(a.FPenWidth, b.FPenWidth);
  EXPECT_EQ(a.FBrushStyle, b.FBrushStyle);
  EXPECT_EQ(a.FBrushColor, b.FBrushColor);
  EXPECT_EQ(a.FRounded, b.FRounded);
  EXPECT_EQ(a.FGradType, b.FGradType);
  EXPECT_EQ(a.FSecondColor, b.FSecondColor);
  EXPECT_EQ(a.FSides, b.FSides);
}

TEST(ShapeStream, RecordBytes) {
  TCDLabel label;
  TCDShape shape(label.GetSide(siFront));
  shape.FBounds = {-3, 4, 250, 96};
  shape.FLocked = true;
  shape.FTransparency = 25;
  shape.FShadow = {true, -6, 7, 40};
  shape.FShapeType = stStar;
  shape.FPenStyle = 5;
  shape.FPenColor = 0x00332211;
  shape.FPenWidth = 12;
  shape.FBrushStyle = kGradientBrushStyle;
  shape.FBrushColor = 0x00ABCDEF;
  shape.FRounded = 45;
  shape.FGradType = 17;
  shape.FSecondColor = 0xFF00000F;  // a system colour stays as stored
  shape.FSides = 11;
  TStreamWriter writer;
  shape.SaveToStream(writer);
  Bytes expected;
  expected.Common({-3, 4, 250, 96}, true, true, 25, {true, -6, 7, 40});
  ShapeFields(expected, {stStar, 5, 0x00332211, 12, 8, 0x00ABCDEF, 45, 17, 0xFF00000F, 11});
  EXPECT_EQ(writer.Data().toHex(), expected.data.toHex());
  // 37 is 16 for the bounds, 1 for the lock, 4 for the transparency and 16 for the shadow; 28 is
  // the shape's own fields.
  EXPECT_EQ(writer.Size(), 37 + 28);
}

TEST(ShapeStream, RoundTripThroughTheTaggedRecord) {
  TCDLabel label;
  TCDSide* side = label.GetSide(siDisc);
  // Variant 0 is a shape with its defaults, 1 has ordinary changed values and 2 has values out of
  // range.
  const auto make = [&](int variant) {
    auto s = std::make_unique<TCDShape>(side);
    if (variant == 1) {
      s->FBounds = {10, 20, 300, 140};
      s->FShapeType = stPolygon;
      s->FBrushStyle = 6;
      s->FPenWidth = 100;
      s->FSides = 20;
      s->FRounded = 0;
      s->SetTransparency(70);
      s->SetShadow({true, 9, -9, 0});
    } else if (variant == 2) {
      // Stored values the drawing brings into range are kept as they are.
      s->FShapeType = 200;
      s->FPenStyle = 99;
      // Written straight to the field, because the setter would alter it before saving:
      // SetBrushStyle(77) stores 8, and SetGradType(0) stores kMinShapeGradType.
      s->FBrushStyle = 77;
      s->FGradType = 0;
      s->FRounded = 5000;
      s->FLocked = true;
    }
    return s;
  };
  for (int variant : {0, 1, 2}) {
    auto original = make(variant);
    TStreamWriter writer;
    WriteTaggedObject(writer, *original);
    TStreamReader reader(writer.Data());
    std::unique_ptr<TCDObject> read = ReadTaggedObject(reader, side);
    EXPECT_TRUE(reader.AtEnd());
    // The tag in the record decides which class is created, so the cast checks that choice. The
    // object still belongs to the unique_ptr.
    auto* shape = dynamic_cast<TCDShape*>(read.get());
    ASSERT_NE(shape, nullptr) << variant;
    EXPECT_EQ(shape->FSide, side);
    ExpectSameShape(*shape, *original);
  }
}

TEST(ShapeStream, RecordsBeforeVersion4) {
  TCDLabel label;
  // No transparency, shadow or side count; the figure numbers of the time.
  const struct {
    int stored;
    // Figures 0, 3 and 6 keep their numbers, while 7 and 8 are renumbered to 14 and 15.
    int read;
  } cases[] = {{0, 0}, {3, 3}, {6, 6}, {7, 14}, {8, 15}};
  for (const auto& c : cases) {
    Bytes b;
    b.Common({1, 2, 3, 4}, false, false);
    // The last 0 is never written, since v4 is false; were it read as a side count, FSides could
    // not stay at 5.
    ShapeFields(b, {c.stored, 6, 0xFF, 2, 1, 0xFFFFFF, 30, 3, 0, 0}, false);
    auto shape = Read(b.data, 3.0, label.GetSide(siFront));
    EXPECT_EQ(shape->FShapeType, c.read) << c.stored;
    EXPECT_EQ(shape->FSides, 5) << c.stored;  // the default stays
    EXPECT_EQ(shape->FTransparency, 0);
    EXPECT_FALSE(shape->FShadow.Active);
    EXPECT_EQ(shape->FPenColor, 0xFFu);
    EXPECT_EQ(shape->FGradType, 3);
  }
}

TEST(ShapeStream, StoredCountsAndWidthsAreBoundedOnReading) {
  TCDLabel label;
  const struct {
    // Reading limits sides to 3..100 but pen width to 0..1000, wider than the setter's 1..100. A
    // stored width of 1000 therefore survives, 1001 becomes 1000 and -7 becomes 0.
    int64_t sides, penWidth;
    int sidesRead, penRead;
  } cases[] = {{0, 3, 3, 3},          {1, -7, 3, 0},        {2, 0, 3, 0},
               {4, 1000, 4, 1000},    {20, 1001, 20, 1000}, {-1, INT_MAX, 3, 1000},
               {INT_MAX, INT_MIN, 100, 0}, {101, 50, 100, 50}};
  for (const auto& c : cases) {
    Bytes b;
    b.Common({0, 0, 100, 50}, false);
    ShapeFields(b, {stStar, 6, 0, c.penWidth, 0, 0xFFFFFF, 30, 1, 0, c.sides});
    auto shape = Read(b.data, 5.02, label.GetSide(siFront));
    EXPECT_EQ(shape->FSides, c.sidesRead) << c.sides;
    EXPECT_EQ(shape->FPenWidth, c.penRead) << c.penWidth;
  }
}

TEST(ShapeStream, TruncatedRecordsAreReportedAsSuch) {
  TCDLabel label;
  Bytes b;
  b.Common({0, 0, 100, 50}, false);
  ShapeFields(b, {stEllipse, 6, 0, 3, 8, 0xFFFFFF, 30, 4, 0, 5});
  // Pins the full length, so that the loop below cuts the record at every possible place, from 0
  // to 64 bytes.
  ASSERT_EQ(b.data.size(), 65);
  for (int n = 0; n < b.data.size(); ++n) {
    TStreamReader reader(b.data.constData(), n);
    // A new shape for each length, so nothing a failed load left behind reaches the next round.
    TCDShape shape(label.GetSide(siFront));
    try {
      shape.LoadFromStream(reader);
      ADD_FAILURE() << "read " << n << " bytes without complaint";
    } catch (const TStreamError& e) {
      // Running out of data must be told apart from other stream errors, so the kind is checked
      // and not just the throw.
      EXPECT_EQ(e.Kind(), TStreamError::ekTruncated) << n;
    }
  }
}

// Design files of every version of the current format, with shapes on the front (one of them
// in a group) and on the disc: the shapes are read with the figure numbers of today, and a
// design written again reads back to the same bytes.
TEST(ShapeStream, DesignFilesOfEveryVersion) {
  streamtest::FakeKinds otherKinds(true, true, false);  // the real shapes, stand-ins for the rest
  const QDir corpus(QDir(testsupport::ProjectFixturesDir()).absoluteFilePath(
      QStringLiteral("document-corpus")));
  const struct {
    const char* file;
    // The version 3 files give figure 14 and the default 5 sides, in line with the renumbering and
    // the absent side count of records before version 4. From version 4 on, figure 7 is read
    // unchanged and the 8 sides come from the file.
    int firstType, groupedType, sides;
  } cases[] = {{"v3.qmx", 14, 2, 5},  {"v3.3.qmx", 14, 2, 5}, {"v4.qmx", 7, 2, 8},
               {"v5.qmx", 7, 2, 8}, {"v5.01.qmx", 7, 2, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    QFile f(corpus.absoluteFilePath(QString::fromLatin1(c.file)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TCDLabel label;
    label.LoadFromStream(f.readAll(), false);
    const TCDObjectList& front = *label.GetSide(siFront)->FObjects;
    // Stops here on a wrong count, before items are fetched by index.
    ASSERT_EQ(front.GetCount(), 3);
    const auto* first = dynamic_cast<const TCDShape*>(front.GetItem(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->FShapeType, c.firstType);
    EXPECT_EQ(first->FSides, c.sides);
    EXPECT_EQ(first->FBrushColor, 0xFFFFFFu);
    const auto* group = dynamic_cast<const TCDObjectGroup*>(front.GetItem(1));
    ASSERT_NE(group, nullptr);
    const auto* grouped = dynamic_cast<const TCDShape*>(group->FObjects.GetItem(0));
    ASSERT_NE(grouped, nullptr);
    EXPECT_EQ(grouped->FShapeType, c.groupedType);
    ASSERT_NE(dynamic_cast<const TCDShape*>(label.GetSide(siDisc)->FObjects->GetItem(0)), nullptr);

    const QByteArray saved = label.SaveToBytes(false);
    TCDLabel again;
    again.LoadFromStream(saved, false);
    // Compares the second save with the first, not with the file, so an older file need not be
    // reproduced in its own layout.
    EXPECT_EQ(again.SaveToBytes(false), saved);
  }
}

}  // namespace
