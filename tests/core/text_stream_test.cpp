// The records of text objects, circled texts and spine texts in the document stream.
#include <gtest/gtest.h>

#include "core/objects/circled_text.h"
#include "core/objects/spine_text.h"
#include "stream_test_support.h"
#include "text_support.h"

using streamtest::Bytes;
using streamtest::OldText;

namespace {

// A text with every field away from its default.
void Fill(TCDText& t) {
  t.FBounds = {11, 12, 213, 114};
  t.FLocked = true;
  t.FTransparency = 30;
  // Braces and the backslash are RTF syntax and the dash and accents are not ASCII, so this text
  // survives the trip only if it is escaped on writing and unescaped on reading.
  t.SetText(QString::fromUtf8("Fields {all} \\ set – ünïcode"));
  // SetSelSize acts on the selection, so the text must be set and selected first.
  t.GetRichEdit().SelectAll();
  t.GetRichEdit().SetSelSize(17);
  t.SetBackColor(0x00C0FF);
  t.SetTransparent(false);
  t.SetVertAlign(2);
  t.SetAutoSize(true);
  t.SetStretch(true);
  t.SetAngle(-135);
  t.SetFrameColor(0x123456);
  t.SetFrameWidth(7);
}

// Uses EXPECT rather than ASSERT, so one run reports each field that differs. A field newly added
// to the record needs a line here and a non-default value in Fill.
void ExpectSameText(const TCDText& a, const TCDText& b) {
  EXPECT_EQ(a.FBounds, b.FBounds);
  EXPECT_EQ(a.FLocked, b.FLocked);
  EXPECT_EQ(a.FTransparency, b.FTransparency);
  EXPECT_EQ(a.GetText(), b.GetText());
  // The character size set by Fill shows only in the RTF; GetText would match without it.
  EXPECT_EQ(a.GetRichEdit().SaveRtf(), b.GetRichEdit().SaveRtf());
  EXPECT_EQ(a.FBackColor, b.FBackColor);
  EXPECT_EQ(a.FTransparent, b.FTransparent);
  EXPECT_EQ(a.FVertAlign, b.FVertAlign);
  EXPECT_EQ(a.FAutoSize, b.FAutoSize);
  EXPECT_EQ(a.FStretch, b.FStretch);
  EXPECT_EQ(a.FAngle, b.FAngle);
  EXPECT_EQ(a.FFrameColor, b.FFrameColor);
  EXPECT_EQ(a.FFrameWidth, b.FFrameWidth);
}

}  // namespace

TEST(TextStream, TextAndCircledTextRoundTrip) {
  for (bool circled : {false, true}) {
    TCDLabel label;
    std::unique_ptr<TCDText> original;
    if (circled) {
      auto c = std::make_unique<TCDCircledText>(label.FDisc);
      c->SetInsideOut(true);
      original = std::move(c);
    } else {
      original = std::make_unique<TCDText>(label.FFront);
    }
    Fill(*original);
    TStreamWriter w;
    WriteTaggedObject(w, *original);
    const QByteArray bytes = w.Data();
    // Tag, common part (bounds, lock, transparency, shadow), then the text fields.
    const qsizetype rtf = original->GetRichEdit().SaveRtf().size();
    // The 4 before the RTF is its length. The 20 after it are the back colour (4), four one-byte
    // values (transparent, vertical alignment, automatic size, stretch), then angle, frame colour
    // and frame width at 4 each; a circled text adds one byte for inside-out.
    EXPECT_EQ(bytes.size(), 4 + 37 + 4 + rtf + 20 + (circled ? 1 : 0));

    TStreamReader r(bytes);
    std::unique_ptr<TCDObject> read = ReadTaggedObject(r, original->FSide);
    // The reader must use up exactly what was written; a leftover or missing byte would shift
    // whatever follows in a design.
    EXPECT_TRUE(r.AtEnd());
    auto* text = dynamic_cast<TCDText*>(read.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->TypeTag(), circled ? otCircledText : otText);
    ExpectSameText(*original, *text);
    if (circled) {
      EXPECT_TRUE(dynamic_cast<TCDCircledText*>(text)->InsideOut());
    }
    TStreamWriter again;
    WriteTaggedObject(again, *text);
    // Byte equality also reaches stored values that ExpectSameText does not compare.
    EXPECT_EQ(again.Data(), bytes);
  }
}

TEST(TextStream, StoredValuesAreBoundedOnReading) {
  const struct {
    int32_t angle, frame;
    int valign;
    int32_t wantAngle, wantFrame;
    int wantValign;
  } cases[] = {
      {270, 3, 2, -90, 3, 2},
      {INT32_MIN, 2'000'000'000, 9, -128, TCDText::kMaxFrameWidth, 1},
      {-190, -5, 0, 170, 0, 0},
  };
  for (const auto& k : cases) {
    // The record is put together by hand because SetAngle and SetFrameWidth bound their input, so
    // a text filled through them could not hold these values.
    Bytes b;
    b.i32(otText).common(1, 2, 50, 60, true).str("{\\rtf1 Hi}").i32(0xFFFFFF).u8(1).u8(k.valign)
        .u8(0).u8(0).i32(k.angle).i32(0).i32(k.frame);
    TCDLabel label;
    TStreamReader r(b.data());
    auto obj = ReadTaggedObject(r, label.FFront);
    auto* t = dynamic_cast<TCDText*>(obj.get());
    ASSERT_NE(t, nullptr);
    // Whole turns are added or removed: 270 - 360 = -90, -190 + 360 = 170, and INT32_MIN leaves
    // -128 after 5965232 turns.
    EXPECT_EQ(t->FAngle, k.wantAngle) << k.angle;
    EXPECT_EQ(t->FFrameWidth, k.wantFrame) << k.frame;
    // An alignment of 9 becomes 1, the centre, and is not clamped to the nearest valid value, 2.
    EXPECT_EQ(t->FVertAlign, k.wantValign) << k.valign;
    EXPECT_EQ(t->GetText(), QStringLiteral("Hi"));
    // It draws.
    label.FFront->FObjects->Add(obj.release());
    EXPECT_TRUE(texttest::BoxOf(texttest::RenderPart(label, label.FFront, 100), texttest::IsInk));
  }
}

TEST(TextStream, AVerticalAlignmentBeyondBottomIsReadAsTheTextDrawsIt) {
  // A text in a tall box: top, centre and bottom draw apart; a stored value beyond 2, in either
  // format, reads as centre, draws as centre and is written back as centre.
  const auto render = [](int valign, bool old, uint8_t* read, QByteArray* saved) {
    TCDLabel label;
    Bytes b;
    std::unique_ptr<TCDObject> obj;
    if (old) {
      // LoadFromOldStream is called directly, so no type tag precedes the record. The version is
      // given both to the reader and, until this block ends, through the scope.
      b.raw(OldText("2.1", {20, 20, 300, 400}, "Hi", 0, 0, true, valign));
      TStreamReader r(b.data());
      r.Version = 2.1;
      TFileVersionScope scope(2.1);
      obj = std::make_unique<TCDText>(label.FFront);
      obj->LoadFromOldStream(r);
    } else {
      b.i32(otText).common(20, 20, 300, 400, true).str("{\\rtf1 Hi}").i32(0xFFFFFF).u8(1)
          .u8(static_cast<uint8_t>(valign)).u8(0).u8(0).i32(0).i32(0).i32(0);
      TStreamReader r(b.data());
      obj = ReadTaggedObject(r, label.FFront);
    }
    auto* t = dynamic_cast<TCDText*>(obj.get());
    // ASSERT macros cannot be used in a lambda that returns a value, so a failed read gives a null
    // image, which the caller's checks on the centre picture catch.
    if (t == nullptr) return QImage();
    *read = t->FVertAlign;
    TStreamWriter w;
    t->SaveToStream(w);
    *saved = w.TakeData();
    // After release the pointer belongs to the part's list, and t must not be deleted here.
    label.FFront->FObjects->Add(obj.release());
    return texttest::RenderPart(label, label.FFront, 100);
  };
  for (bool old : {false, true}) {
    SCOPED_TRACE(old ? "old format" : "current format");
    uint8_t read = 0;
    QByteArray centreRecord, record;
    const QImage top = render(0, old, &read, &record);
    const QImage centre = render(1, old, &read, &centreRecord);
    ASSERT_FALSE(centre.isNull());
    // If top and centre drew alike, matching the centre picture below would prove nothing.
    ASSERT_NE(top, centre);
    // 3 is the first value out of range and 255 the largest a byte can hold.
    for (int stored : {3, 9, 255}) {
      SCOPED_TRACE(stored);
      const QImage img = render(stored, old, &read, &record);
      EXPECT_EQ(read, 1);
      EXPECT_EQ(img, centre);
      // The records differ in no other input, so equality means the stored value was written back
      // as 1.
      EXPECT_EQ(record, centreRecord);
    }
  }
}

TEST(TextStream, OldCircledTextTakesTodaysGeometry) {
  // Stored angle 180 means inside-out; the stored left edge less 90 is the angle.
  TCDLabel label;
  Bytes b;
  // Unlike LoadFromOldStream, ReadOldTaggedObject expects the type tag first, here 2.
  b.i32(2).raw(OldText("2.1", {120, 40, 0, 0}, "Round", 2, 180));
  TStreamReader r(b.data());
  r.Version = 2.1;
  auto obj = ReadOldTaggedObject(r, label.FDisc);
  auto* c = dynamic_cast<TCDCircledText*>(obj.get());
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->InsideOut());
  // 120 - 90 = 30.
  EXPECT_EQ(c->FAngle, 30);
  EXPECT_EQ(c->GetText(), QStringLiteral("Round"));
  // The stored right and bottom are 0, less than the left of 120 and top of 40, so ordered bounds
  // must have been computed anew.
  EXPECT_LT(c->FBounds.Left, c->FBounds.Right);
  EXPECT_LT(c->FBounds.Top, c->FBounds.Bottom);
}

TEST(TextStream, SpineTextsTravelWithTheDesign) {
  TCDLabel original;
  original.FBack->FSpine->SetText(QStringLiteral("Back spine"));
  // Each spine gets its own text and a different changed field, so swapped or shared records would
  // show.
  original.FBack->FSpine->SetBackColor(0x00FFFF);
  original.FDVDBox->FSpine->SetText(QStringLiteral("DVD spine"));
  original.FDVDBox->FSpine->SetFrameWidth(2);
  const QByteArray bytes = original.SaveToBytes(false);
  TCDLabel copy;
  copy.LoadFromStream(bytes, false);
  ExpectSameText(*original.FBack->FSpine, *copy.FBack->FSpine);
  ExpectSameText(*original.FDVDBox->FSpine, *copy.FDVDBox->FSpine);
  // Comparing the whole design also covers what lies outside the two spines.
  EXPECT_EQ(copy.SaveToBytes(false), bytes);
}
