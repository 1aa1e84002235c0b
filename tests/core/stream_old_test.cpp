// Designs of the old format: version gates, text, circled text and picture conversion, the
// disc hole, refusals and damaged streams.
#include <gtest/gtest.h>

#include "core/document/back_side.h"
#include "core/document/cd_label.h"
#include "core/stream/document_stream.h"
#include "core/document/front_side.h"
#include "core/document/round_side.h"
#include "core/objects/cd_image.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/richtext/rtf_reader.h"
#include "tests/core/stream_test_support.h"

using namespace streamtest;

namespace {

}  // namespace

TEST(OldDocument, VersionsReadWhatTheyCarryAndKeepDefaultsForTheRest) {
  FakeKinds kinds;
  struct Case {
    const char* version;
    int holeByte;
    double holeValue;
    double hole;
  };
  // The stored hole depends on the version. Before 2.0 nothing is stored and 1.6 stays. Version
  // 2.0 stores one byte, where 1 gives 0.67 and 0 gives 1.6. Version 2.1 stores a double, and the
  // label ends up with 2.0 for a stored 1.6 and 1.0 for a stored 0.67.
  const Case cases[] = {
      {"1.3", 0, 0, 1.6},  {"1.4", 0, 0, 1.6},  {"1.6", 0, 0, 1.6},   {"2.0", 1, 0, 0.67},
      {"2", 0, 0, 1.6},    {"2.1", 0, 1.6, 2.0}, {"2.1", 0, 0.67, 1.0}, {"0", 0, 0, 1.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const double v = V(c.version);
    OldStream s;
    s.version = c.version;
    s.holeByte = c.holeByte;
    s.holeValue = c.holeValue;
    // An object list is a count followed by a tag and a record for each object: here one object
    // with tag 1, a text.
    s.frontObjects = Bytes().i32(1).i32(1).raw(OldText(c.version, {1, 2, 30, 40}, "Hi", 0)).data();
    // Each list entry is a name and a byte that says whether a nested list with its own count
    // follows. "Folder" has one, holding "File", which has none.
    s.list = Bytes().i32(1).str("Folder").u8(1).i32(1).str("File").u8(0).data();
    TCDLabel l;
    l.LoadFromStream(s.Build(), false);

    EXPECT_DOUBLE_EQ(l.FDiscHoleDiameter, c.hole);
    // The inside record exists from 2.0 on and carries 0x00FF00. Earlier streams go straight from
    // front to back, so the inside must keep its white default.
    EXPECT_EQ(l.FInside->FBackgroundColor, VersionAtLeast(v, 2) ? 0x00FF00u : canvas::clWhite);
    EXPECT_EQ(l.FFront->FBackgroundColor, 0x0000FFu);
    EXPECT_FALSE(l.FFront->FDrawList);
    // The builder writes 0 for the inside only from 2.0 on; before that there is no byte to read,
    // and the default of true stays.
    EXPECT_EQ(l.FInside->FDrawList, !VersionAtLeast(v, 2));
    EXPECT_TRUE(l.FFront->FVisible);
    EXPECT_EQ(l.FBack->FSpine->GetText().contains(QStringLiteral("Spine")), VersionAtLeast(v, 1.4));
    auto* text = dynamic_cast<FakeText*>(l.FFront->FObjects->GetItem(0));
    ASSERT_NE(text, nullptr);
    // The lock byte came with 1.5, and OldText writes it as locked by default. An older text has
    // no such byte and must load unlocked.
    EXPECT_EQ(text->FLocked, VersionAtLeast(v, 1.5));
    EXPECT_EQ(text->Text.FrameWidth, VersionAtLeast(v, 2) ? 3 : 0);
    EXPECT_EQ(text->FBounds, (TRect{1, 2, 30, 40}));
    EXPECT_EQ(l.FColumns, 2);
    // The builder writes Verdana first and Tahoma second, so this also catches the two fonts being
    // read in the wrong order.
    EXPECT_EQ(l.FItemFont.Name, QStringLiteral("Tahoma"));
    ASSERT_EQ(l.FFileList.Count(), 1);
    EXPECT_EQ(l.FFileList.Objects(0)->Strings(0), QStringLiteral("File"));
    // Sizes are not part of the old format.
    EXPECT_DOUBLE_EQ(l.FFrontWidth, label_defaults::FrontWidth);
  }
}

namespace {

// A paragraph may be split into several runs, so its text is the joined text of all of them.
QString TextOf(const richtext::RtfParagraph& p) {
  QString t;
  for (const auto& run : p.runs) t += run.text;
  return t;
}

}  // namespace

TEST(OldDocument, TextsBecomeRichTextWithTheirFontAndAlignment) {
  FakeKinds kinds;
  // 300 characters are more than a one-byte length can express, so the whole four-byte length has
  // to be honoured for the text to come back complete.
  const QByteArray body = QByteArray(300, 'x');
  using A = richtext::ParaAlignment;
  struct Case {
    int tag, align;
    A alignment;
  };
  // Any tag but 0 and 2 is a text in the old format (3 and 4 included). An alignment byte
  // beyond centre leaves the text as a new text is: centred.
  const Case cases[] = {{1, 2, A::Center}, {3, 1, A::Right}, {4, 0, A::Left}, {9, 7, A::Center},
                        {1, 255, A::Center}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    OldStream s;
    s.frontObjects = Bytes().i32(1).i32(c.tag).raw(OldText("2.1", {0, 0, 9, 9}, body, c.align)).data();
    TCDLabel l;
    l.LoadFromStream(s.Build(), false);
    auto* text = dynamic_cast<FakeText*>(l.FFront->FObjects->GetItem(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->TypeTag(), otText);
    const richtext::RtfContent content = richtext::ReadRtf(text->Text.Rtf);
    ASSERT_TRUE(content.isRtf);
    ASSERT_EQ(content.paragraphs.size(), 1u);
    EXPECT_EQ(content.paragraphs[0].alignment, c.alignment);
    EXPECT_EQ(TextOf(content.paragraphs[0]), QString::fromLatin1(body));
    const richtext::RunFormat& f = content.paragraphs[0].runs.at(0).format;
    EXPECT_EQ(f.family, QStringLiteral("Courier New"));
    // OldText stores the font size 12, and rich text counts in half points, hence 24. Its colour
    // 0x0000FF has red in the low byte, hence qRgb(255, 0, 0) below.
    EXPECT_EQ(f.halfPoints, 24);
    EXPECT_EQ(f.style, richtext::kBold);
    EXPECT_EQ(f.color, qRgb(255, 0, 0));
    EXPECT_FALSE(text->Text.AutoSize);
    EXPECT_FALSE(text->Text.Stretch);
  }
}

TEST(OldDocument, TextIsReadInTheCodePageOfItsFont) {
  struct Case {
    int charset;
    QString expected;
  };
  // The byte 0xE9 is the same in each case, and only the charset decides the letter: e with acute
  // for 0 and 238, a Cyrillic letter for 204. The braces and the backslash are control characters
  // in RTF, so they come back only if the conversion escapes them.
  const Case cases[] = {
      {0, QStringLiteral("a{b}\\\u00e9")},    // Western
      {204, QStringLiteral("a{b}\\\u0439")},  // Cyrillic
      {238, QStringLiteral("a{b}\\\u00e9")},  // Central European
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    TOldTextRecord t;
    t.Text = QByteArray("a{b}\\\xE9\r\nz");
    t.Font.Name = "Arial";
    t.Font.Size = 10;
    t.Font.Charset = static_cast<uint8_t>(c.charset);
    const QByteArray rtf = t.ToRtf();
    // As a signed char, a byte above 127 is negative, so this one comparison rejects both
    // non-ASCII bytes and zero bytes.
    for (char ch : rtf) EXPECT_GT(static_cast<signed char>(ch), 0);  // ASCII only
    const richtext::RtfContent content = richtext::ReadRtf(rtf);
    ASSERT_EQ(content.paragraphs.size(), 2u);
    EXPECT_EQ(TextOf(content.paragraphs[0]), c.expected);
    EXPECT_EQ(TextOf(content.paragraphs[1]), QStringLiteral("z"));
  }
}

TEST(OldDocument, CircledTextsTakeTheCurrentGeometry) {
  FakeKinds kinds;
  OldStream s;
  // On the square disc side (0, 0, 466, 466): the side square shrunk by Top / 2.
  s.discObjects = Bytes().i32(1).i32(2).raw(OldText("2.1", {200, 40, 0, 0}, "Round", 2, 180)).data();
  TCDLabel l;
  l.LoadFromStream(s.Build(), false);
  // The expected bounds below are worked out from this rectangle, so the test stops here if the
  // side has another size.
  ASSERT_EQ(l.FDisc->FRect, (TRect{0, 0, 466, 466}));
  auto* circled = dynamic_cast<FakeCircled*>(l.FDisc->FObjects->GetItem(0));
  ASSERT_NE(circled, nullptr);
  EXPECT_TRUE(circled->InsideOut);
  // The old Left of 200 is the position on the circle and becomes 200 - 90 = 110. The old angle of
  // 180 is not kept as an angle; it turns into InsideOut.
  EXPECT_EQ(circled->Text.Angle, 110);
  // Top is 40, so each edge moves in by 20: 0 becomes 20 and 466 becomes 446.
  EXPECT_EQ(circled->FBounds, (TRect{20, 20, 446, 446}));
}

TEST(OldDocument, CircledGeometryFromHostileBoundsStaysOrdered) {
  // Starts as true so that the false expected below must have been written by the conversion.
  bool insideOut = true;
  int32_t angle = 0;
  const TRect side{0, 0, 400, 400};
  // Half of this Top is a thousand million, far more than the 400 units of the side. Shrinking by
  // that amount unchecked would put Left beyond Right; an empty rectangle is still accepted. Left
  // is 0, so the angle is 0 - 90 = -90.
  const TRect r = ConvertOldCircledBounds(side, {0, 2'000'000'000, 0, 0}, 0, insideOut, angle);
  EXPECT_FALSE(insideOut);
  EXPECT_EQ(angle, -90);
  EXPECT_LE(r.Left, r.Right);
  EXPECT_LE(r.Top, r.Bottom);
}

TEST(OldDocument, PictureKindsBecomeFormatCodes) {
  FakeKinds kinds;
  struct Case {
    const char* version;
    int kind;
    uint8_t format;
  };
  // The same kind number means different things by version: 6 is JPEG in 1.6 and PNG in 2.0. A
  // kind without a format of its own here, such as 12, becomes a bitmap.
  const Case cases[] = {{"1.6", 1, ifJpeg}, {"1.6", 6, ifJpeg}, {"1.6", 0, ifBitmap},
                        {"2.0", 6, ifPng},  {"2.0", 1, ifJpeg}, {"2.1", 12, ifBitmap}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " kind " + std::to_string(c.kind));
    OldStream s;
    s.version = c.version;
    s.frontObjects = Bytes().i32(1).i32(0).raw(OldPicture(c.version, c.kind, "PIXELS")).data();
    // A background record is the flag for skipping the spines, the kind, a 32-bit length and the
    // bytes. Picture objects carry a 64-bit length instead.
    s.frontBackground = Bytes().u8(1).u8(c.kind).i32(4).raw("BACK").data();
    TCDLabel l;
    l.LoadFromStream(s.Build(), false);
    auto* pic = dynamic_cast<FakePicture*>(l.FFront->FObjects->GetItem(0));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->Picture.Format, c.format);
    EXPECT_EQ(pic->Picture.Picture->Bytes, "PIXELS");
    EXPECT_FALSE(pic->Picture.Tile);
    // A background that does not decode keeps its bytes and its kind: nothing is lost.
    auto* bg = dynamic_cast<FakePicture*>(l.FFront->FBackground.get());
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->Picture.Picture->Bytes, "BACK");
    EXPECT_EQ(bg->Picture.Format, c.format);
    EXPECT_TRUE(l.FFront->FBackgroundSkipsSpines);
  }
}

TEST(OldDocument, BackgroundsBecomePlainBitmapPictures) {
  // Whatever class an old background was stored in, the part gets it as a bitmap picture,
  // written back with format code 0; picture objects keep their class.
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(qRgb(30, 120, 200));
  // Paints the upper left quarter in a second colour, so that a flipped or shifted picture would
  // differ from the expected one.
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 20; ++x) image.setPixel(x, y, qRgb(240, 200, 10));
  const auto encoded = [&](int format) {
    auto g = imaging::GraphicClassOfFormat(format);
    g->SetImage(image);
    return g->SaveToBytes();
  };
  struct Case {
    const char* version;
    int kind, format;
  };
  const Case cases[] = {{"1.6", 1, imaging::kFormatJpeg}, {"1.6", 0, imaging::kFormatBitmap},
                        {"2.0", 6, imaging::kFormatPng},  {"2.1", 8, imaging::kFormatTiff},
                        {"2.1", 1, imaging::kFormatJpeg}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " kind " + std::to_string(c.kind));
    const QByteArray bytes = encoded(c.format);
    // The reference is decoded from the stored bytes rather than taken from the source image,
    // because JPEG is lossy and its pixels need not match the source.
    auto decoded = imaging::GraphicClassOfFormat(c.format);
    decoded->LoadFromBytes(bytes);
    OldStream s;
    s.version = c.version;
    s.frontBackground = Bytes().u8(1).u8(c.kind).i32(static_cast<int32_t>(bytes.size())).raw(bytes).data();
    s.frontObjects = Bytes().i32(1).i32(0).raw(OldPicture(c.version, c.kind, bytes)).data();
    TCDLabel l;
    l.LoadFromStream(s.Build(), false);
    TCDImage* bg = l.FFront->FBackground.get();
    ASSERT_NE(bg, nullptr);
    ASSERT_TRUE(bg->HasPicture());
    EXPECT_EQ(bg->ImageFormat(), ifBitmap);
    EXPECT_EQ(bg->Graphic()->Image(), decoded->Image());
    EXPECT_EQ(bg->FBounds, l.FFront->FRect);
    EXPECT_TRUE(l.FFront->FBackgroundSkipsSpines);
    auto* object = dynamic_cast<TCDImage*>(l.FFront->FObjects->GetItem(0));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->ImageFormat(), c.format);

    // Saved again: the background's record carries format code 0 and a bitmap of the picture.
    TCDLabel again;
    // Goes through the current format: the design is saved, loaded into a second label, and the
    // background must survive with the same pixels.
    again.LoadFromStream(l.SaveToBytes(false), false);
    TCDImage* kept = again.FFront->FBackground.get();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->ImageFormat(), ifBitmap);
    EXPECT_EQ(imaging::DetectFileKind(kept->Graphic()->KeptBytes()), imaging::FileKind::Bmp);
    EXPECT_EQ(kept->Graphic()->Image(), decoded->Image());
  }
}

TEST(OldDocument, ForeignOrNewerStreamsAreRefused) {
  FakeKinds kinds;
  // Covers the right magic with versions newer than the old format knows, another magic, a version
  // that is not a number, and the right magic in the wrong case.
  const std::pair<QByteArray, QByteArray> cases[] = {
      {"Veltrane", "2.5"}, {"Veltrane", "4.0"}, {"Foo", "1.0"}, {"Veltrane", "x"}, {"veltrane", "2.1"}};
  for (const auto& [magic, version] : cases) {
    SCOPED_TRACE((magic + " " + version).toStdString());
    OldStream s;
    QByteArray data = s.Build();
    // Only the 64 header bytes are exchanged; the body stays a readable 2.1 stream, so the refusal
    // can come only from the header.
    data.replace(0, 64, Bytes().header(magic, version).data());
    TCDLabel l;
    const QByteArray before = l.SaveToBytes(false);
    // Tries both the general entry point and the old-format loader called directly; each has to
    // refuse the header itself, with the same kind and message.
    for (bool direct : {false, true}) {
      try {
        if (direct) l.LoadFromOldStream(data); else l.LoadFromStream(data, false);
        ADD_FAILURE() << "read";
      } catch (const TStreamError& e) {
        EXPECT_EQ(e.Kind(), TStreamError::ekRefused);
        EXPECT_STREQ(e.what(), "File format invalid!");
      }
    }
    EXPECT_EQ(l.SaveToBytes(false), before);
  }
}

TEST(OldDocument, AnOpenedOldDesignIsSavedInTheCurrentFormat) {
  FakeKinds kinds;
  OldStream s;
  s.frontObjects = Bytes().i32(2).i32(1).raw(OldText("2.1", {1, 2, 3, 4}, "Text", 2))
                       .i32(0).raw(OldPicture("2.1", 6, "PNGDATA")).data();
  TCDLabel l;
  l.LoadFromStream(s.Build(), false);
  const QByteArray saved = l.SaveToBytes(false);
  // Offset 51 is the length byte of the version text. The literal is split because the hex escape
  // would otherwise swallow the 5 that follows it.
  EXPECT_EQ(saved.mid(51, 5), QByteArray("\x04" "5.02"));
  TCDLabel again;
  again.LoadFromStream(saved, false);
  // Saving, loading and saving again must give identical bytes, so the conversion leaves nothing
  // that the current format cannot hold.
  EXPECT_EQ(again.SaveToBytes(false), saved);
  EXPECT_EQ(again.FFront->FObjects->GetCount(), 2);
}

TEST(OldDocument, TruncatedAndDamagedStreamsFailCleanly) {
  FakeKinds kinds;
  OldStream full;
  full.frontObjects = Bytes().i32(2).i32(2).raw(OldText("2.1", {1, 2, 3, 4}, "Text", 2))
                          .i32(0).raw(OldPicture("2.1", 6, "PNGDATA")).data();
  full.frontBackground = Bytes().u8(0).u8(6).i32(3).raw("BGD").data();
  full.list = Bytes().i32(1).str("a").u8(1).i32(0).data();
  const QByteArray data = full.Build();
  TCDLabel l;
  const QByteArray before = l.SaveToBytes(false);
  // Cuts the stream at each length from 0 to one byte short of complete. Only TStreamError is
  // caught, so another exception type ends the test as a failure.
  for (qsizetype n = 0; n < data.size(); ++n) {
    try {
      l.LoadFromStream(data.left(n), false);
      ADD_FAILURE() << "a stream cut after " << n << " bytes was read";
    } catch (const TStreamError&) {
    }
  }
  EXPECT_EQ(l.SaveToBytes(false), before);

  // One broken value per stream: a negative background length, a picture length of 2^32 + 3, an
  // infinite hole, a hole of 7.0 and a negative object count. Cut to 32 bits, the picture length
  // would be 3 and match "abc", so it must be checked at full width.
  const QByteArray damaged[] = {
      [] { OldStream s; s.frontBackground = Bytes().u8(0).u8(6).i32(-1).data(); return s.Build(); }(),
      [] { OldStream s; s.frontObjects = Bytes().i32(1).i32(0).i32(0).i32(0).i32(0).i32(0).u8(0)
                                         .i32(0).u8(6).i64((int64_t{1} << 32) + 3).raw("abc").data();
           return s.Build(); }(),
      [] { OldStream s; s.holeValue = std::numeric_limits<double>::infinity(); return s.Build(); }(),
      [] { OldStream s; s.holeValue = 7.0; return s.Build(); }(),
      [] { OldStream s; s.frontObjects = Bytes().i32(-2).data(); return s.Build(); }(),
  };
  for (const QByteArray& d : damaged) {
    EXPECT_THROW(l.LoadFromStream(d, false), TStreamError);
    // A failed load must leave the label as it was, even when the damage comes late in the stream,
    // such as the hole value after all the sides.
    EXPECT_EQ(l.SaveToBytes(false), before);
  }
}
