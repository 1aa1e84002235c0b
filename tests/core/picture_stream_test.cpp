// Picture objects in the document stream: designs with pictures and background pictures
// written and read again, the bytes a picture was loaded from written back unchanged, undo
// snapshots through the picture cache, and pictures whose stored bytes cannot be decoded.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>

#include "core/objects/cd_image.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/stream/document_stream.h"
#include "platform/imaging/dib_graphic.h"

namespace {

QImage Painted(int w, int h, QRgb a, QRgb b) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor::fromRgb(a));
  QPainter p(&image);
  p.fillRect(0, 0, w / 3, h / 2, QColor::fromRgb(b));
  return image;
}

// A picture of the class of the format, loaded from the bytes that class writes, so that it
// keeps them as a loaded file does.
std::unique_ptr<imaging::TDibGraphic> Loaded(int format, const QImage& image) {
  auto writer = imaging::GraphicClassOfFormat(format);
  writer->SetImage(image);
  auto g = imaging::GraphicClassOfFormat(format);
  g->LoadFromBytes(writer->SaveToBytes());
  return g;
}

TCDImage* AddPicture(TCDSide* side, TRect bounds, std::unique_ptr<imaging::TDibGraphic> g) {
  auto* picture = new TCDImage(side);
  picture->SetGraphic(std::move(g));
  picture->FBounds = bounds;
  side->FObjects->Add(picture);
  return picture;
}

TEST(PictureStream, DesignsKeepTheirPicturesAndTheBytesTheyCameFrom) {
  TCDLabel label;
  TCDSide* front = label.GetSide(siFront);
  TCDImage* photo = AddPicture(front, {5, 6, 65, 46},
                               Loaded(imaging::kFormatJpeg, Painted(60, 40, 0x3070B0, 0xE0C020)));
  TCDImage* logo = AddPicture(front, {70, 8, 90, 28},
                              Loaded(imaging::kFormatPng, Painted(20, 20, 0xFF00FF, 0x102030)));
  logo->FTransparentColor = 0x00FF00FF;
  logo->FTile = true;
  TCDImage* empty = AddPicture(front, {1, 1, 9, 9}, nullptr);
  (void)empty;
  TCDSide* back = label.GetSide(siBack);
  TCDImage* background = AddPicture(
      back, {0, 0, 10, 10}, Loaded(imaging::kFormatTiff, Painted(30, 20, 0x40A040, 0x000080)));
  ASSERT_TRUE(background->SetAsBackground(true));
  const QByteArray jpegBytes = photo->Graphic()->KeptBytes();
  ASSERT_FALSE(jpegBytes.isEmpty());

  const QByteArray data = label.SaveToBytes(false);
  EXPECT_TRUE(data.contains(jpegBytes));  // written as loaded, not encoded again

  TCDLabel copy;
  copy.LoadFromStream(data, false);
  TCDSide* front2 = copy.GetSide(siFront);
  ASSERT_EQ(front2->FObjects->GetCount(), 3);
  struct Expect {
    TCDImage* original;
    TImageFormat format;
  };
  const Expect expects[] = {{photo, ifJpeg}, {logo, ifPng}, {empty, ifBitmap}};
  for (int i = 0; i < 3; ++i) {
    auto* read = dynamic_cast<TCDImage*>(front2->FObjects->GetItem(i));
    ASSERT_NE(read, nullptr) << i;
    const TCDImage* original = expects[i].original;
    EXPECT_EQ(read->FBounds, original->FBounds) << i;
    EXPECT_EQ(read->FTransparentColor, original->FTransparentColor) << i;
    EXPECT_EQ(read->FTile, original->FTile) << i;
    EXPECT_EQ(read->HasPicture(), original->HasPicture()) << i;
    if (!original->HasPicture()) continue;
    EXPECT_EQ(read->ImageFormat(), expects[i].format) << i;
    EXPECT_EQ(read->Graphic()->Image(), original->Graphic()->Image()) << i;
  }
  auto* bg = copy.GetSide(siBack)->FBackground.get();
  ASSERT_NE(bg, nullptr);
  EXPECT_TRUE(copy.GetSide(siBack)->FBackgroundSkipsSpines);
  EXPECT_EQ(bg->ImageFormat(), ifTiff);
  EXPECT_EQ(bg->Graphic()->Image(), background->Graphic()->Image());
  // Written again unchanged: the same bytes.
  EXPECT_EQ(copy.SaveToBytes(false), data);
}

TEST(PictureStream, SnapshotsStoreChangedPicturesOnceAndUndoRestoresThem) {
  TCDLabel label;
  TCDSide* front = label.GetSide(siFront);
  const QImage original = Painted(40, 20, 0xA0A0A0, 0x0000FF);
  TCDImage* picture = AddPicture(front, {10, 10, 50, 30}, Loaded(imaging::kFormatPng, original));
  AddPicture(front, {0, 0, 5, 5},
             Loaded(imaging::kFormatBitmap, Painted(5, 5, 0x112233, 0x445566)));

  const QByteArray first = label.SaveToBytes(true);
  EXPECT_EQ(label.FImageCache.size(), 2u);
  EXPECT_FALSE(picture->FModified);
  const QByteArray unchanged = label.SaveToBytes(true);
  EXPECT_EQ(label.FImageCache.size(), 2u);  // nothing changed: nothing copied
  EXPECT_EQ(unchanged, first);

  picture->Rotate(0);
  const QByteArray turned = label.SaveToBytes(true);
  EXPECT_EQ(label.FImageCache.size(), 3u);  // only the turned picture

  // Undo: the first snapshot brings the picture back as it was.
  label.LoadFromStream(first, true);
  auto* restored = dynamic_cast<TCDImage*>(label.GetSide(siFront)->FObjects->GetItem(0));
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->FBounds, (TRect{10, 10, 50, 30}));
  EXPECT_EQ(restored->Graphic()->Image(),
            original.convertToFormat(restored->Graphic()->Image().format()));
  // Redo.
  label.LoadFromStream(turned, true);
  restored = dynamic_cast<TCDImage*>(label.GetSide(siFront)->FObjects->GetItem(0));
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->FBounds, (TRect{10, 10, 30, 50}));
  EXPECT_EQ(restored->Graphic()->Width(), 20);

  // Undo gives back the picture as it was loaded: a save writes its original bytes again.
  label.LoadFromStream(first, true);
  restored = dynamic_cast<TCDImage*>(label.GetSide(siFront)->FObjects->GetItem(0));
  ASSERT_NE(restored, nullptr);
  const QByteArray loadedBytes = Loaded(imaging::kFormatPng, original)->KeptBytes();
  ASSERT_FALSE(loadedBytes.isEmpty());
  EXPECT_EQ(restored->Graphic()->KeptBytes(), loadedBytes);
  EXPECT_TRUE(label.SaveToBytes(false).contains(loadedBytes));

  // An emptied cache makes every picture count as changed again.
  label.ResetImageCache();
  label.SaveToBytes(true);
  EXPECT_EQ(label.FImageCache.size(), 2u);
}

// The record of a picture object at (3, 4, 53, 44) holding a stored picture, as a design
// holds it.
TStreamWriter PictureObjectRecord(const TStoredPicturePtr& stored,
                                  TColor transparent = TPictureRecord().TransparentColor) {
  TStreamWriter record;
  TCDObject common(nullptr);
  common.FBounds = {3, 4, 53, 44};
  common.TCDObject::SaveToStream(record);
  TPictureRecord fields;
  fields.TransparentColor = transparent;
  fields.Format = stored->Format;
  fields.Picture = stored;
  fields.Save(record);
  return record;
}

TEST(PictureStream, UndecodablePictureBytesAreKeptAndWrittenBack) {
  // A picture record whose bytes no reader understands, as a damaged design may hold.
  auto stored = std::make_shared<TStoredPicture>();
  stored->Format = ifJpeg;
  stored->Bytes = QByteArray("\xFF\xD8\xFF garbage that is no picture");
  const TStreamWriter record = PictureObjectRecord(stored, 0x00010203);

  TCDLabel label;
  TCDImage picture(label.GetSide(siFront));
  TStreamReader reader(record.Data());
  ASSERT_NO_THROW(picture.LoadFromStream(reader));
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_FALSE(picture.HasPicture());
  EXPECT_EQ(picture.FBounds, (TRect{3, 4, 53, 44}));
  EXPECT_EQ(picture.FTransparentColor, 0x00010203u);

  // Drawing and the other operations see an object without a picture.
  QImage image(200, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  canvas::Canvas c(&image);
  picture.Draw(c, 100);
  picture.Rotate(0);
  picture.ResetSize(0);
  EXPECT_EQ(picture.FBounds, (TRect{3, 4, 53, 44}));

  TStreamWriter again;
  picture.SaveToStream(again);
  EXPECT_EQ(again.Data(), record.Data());

  // A new picture replaces the kept bytes.
  picture.SetGraphic(Loaded(imaging::kFormatPng, Painted(4, 4, 0xFF0000, 0x00FF00)));
  TStreamWriter replaced;
  picture.SaveToStream(replaced);
  EXPECT_FALSE(replaced.Data().contains(stored->Bytes));
}

TEST(PictureStream, MetafilesWhoseBitmapExceedsThePictureLimitsOpenWithoutAllocatingIt) {
  // A metafile of 132 bytes whose bitmap declares 2000 x 2000 pixels, with the pixel limit
  // lowered below that: the design opens, the picture is refused before the metafile player
  // runs and its bytes are kept.
  struct Restore {
    ~Restore() { imaging::SetPixelLimit(0); }
  } restore;
  imaging::SetPixelLimit(1'000'000);
  QFile file(QStringLiteral(QUILLORA_SOURCE_DIR "/tests/fixtures/pictures/wmf-bitmap-2000x2000.wmf"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  auto stored = std::make_shared<TStoredPicture>();
  stored->Format = ifMetafile;
  stored->Bytes = file.readAll();
  const TStreamWriter record = PictureObjectRecord(stored);

  TCDLabel label;
  TCDImage picture(label.GetSide(siFront));
  TStreamReader reader(record.Data());
  ASSERT_NO_THROW(picture.LoadFromStream(reader));
  EXPECT_FALSE(picture.HasPicture());
  TStreamWriter again;
  picture.SaveToStream(again);
  EXPECT_EQ(again.Data(), record.Data());
}

// The pictures of a design share a budget of decoded pixels: a little more than one picture at
// the pixel cap (lowered here, so that small pictures show it). Those beyond it are left out
// as empty boxes, the rest of the design loads, the file's bytes are written back unchanged,
// and undo and redo do not decode them after all.
TEST(PictureStream, PicturesBeyondTheDesignsPixelBudgetAreLeftOutAndKeptAsTheyAre) {
  struct Restore {
    ~Restore() { imaging::SetPixelLimit(0); }
  } restore;
  imaging::SetPixelLimit(1'000'000);
  ASSERT_EQ(imaging::DocumentPixelBudget(), 1'200'000);
  TCDLabel written;
  TCDSide* front = written.GetSide(siFront);
  for (int i = 0; i < 3; ++i)
    AddPicture(front, {10 * i, 0, 10 * i + 100, 70},
               Loaded(imaging::kFormatPng, Painted(1000, 700, 0xA0A0A0, 0x0000FF)));
  AddPicture(written.GetSide(siBack), {0, 0, 60, 50},
             Loaded(imaging::kFormatPng, Painted(600, 500, 0x102030, 0x405060)));
  const QByteArray file = written.SaveToBytes(false);

  TCDLabel label;
  label.LoadFromStream(file, false);
  EXPECT_TRUE(label.PicturesRefused());
  const auto shown = [&label] {
    std::vector<bool> has;
    for (int part : {siFront, siBack}) {
      const TCDSide* side = label.GetSide(part);
      for (int i = 0; i < side->FObjects->GetCount(); ++i)
        has.push_back(static_cast<const TCDImage*>(side->FObjects->GetItem(i))->HasPicture());
    }
    return has;
  };
  // 0.7 of 1.2 million pixels taken by the first picture: the next two do not fit, the
  // 0.3 million of the back's picture do.
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(label.SaveToBytes(false), file);
  const QByteArray snapshot = label.SaveToBytes(true);
  label.LoadFromStream(snapshot, true);
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(label.SaveToBytes(false), file);

  // A design within the budget: nothing left out.
  TCDLabel one;
  TCDLabel oneWritten;
  AddPicture(oneWritten.GetSide(siFront), {0, 0, 100, 70},
             Loaded(imaging::kFormatPng, Painted(1000, 700, 0, 0xFFFFFF)));
  one.LoadFromStream(oneWritten.SaveToBytes(false), false);
  EXPECT_FALSE(one.PicturesRefused());
  EXPECT_TRUE(static_cast<const TCDImage*>(one.GetSide(siFront)->FObjects->GetItem(0))->HasPicture());
}

}  // namespace
