// Picture objects: turning and sizing, loading files (and keeping the picture when a file
// cannot be read), copying, and turning a picture into a part's background.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "core/document/booklet.h"
#include "core/objects/cd_image.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "fake_host.h"
#include "platform/imaging/dib_graphic.h"

namespace {

// A picture of w x h whose pixel (x, y) is unique: red = x, green = y, blue = 7.
std::unique_ptr<imaging::TDibGraphic> Numbered(int w, int h, int format = imaging::kFormatBitmap) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x & 255, y & 255, 7));
  auto g = imaging::GraphicClassOfFormat(format);
  g->SetImage(image);
  return g;
}

TCDImage* AddPicture(TCDSide* side, TRect bounds, std::unique_ptr<imaging::TDibGraphic> g) {
  auto* picture = new TCDImage(side);
  picture->SetGraphic(std::move(g));
  picture->FBounds = bounds;
  side->FObjects->Add(picture);
  return picture;
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A 2 x 2 GIF with a four-colour table, background index 2 and see-through index 1. The LZW
// data restarts with a clear code after every two pixels, so that the code width stays 3 bits.
QByteArray TinyGif() {
  QByteArray b("GIF89a");
  auto put16 = [&b](int v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
  put16(2);
  put16(2);
  b.append(char(0x81)).append(char(2)).append(char(0));  // global table of 4, background 2
  const uchar table[12] = {0, 0, 0, 200, 10, 20, 30, 40, 250, 255, 255, 255};
  b.append(reinterpret_cast<const char*>(table), 12);
  const uchar gce[8] = {0x21, 0xF9, 4, 1, 0, 0, 1, 0};  // see-through index 1
  b.append(reinterpret_cast<const char*>(gce), 8);
  b.append(char(0x2C));
  put16(0);
  put16(0);
  put16(2);
  put16(2);
  b.append(char(0));
  b.append(char(2));                          // minimum code size
  const int codes[] = {4, 0, 1, 4, 3, 1, 5};  // clear, 0, 1, clear, 3, 1, end
  uint32_t acc = 0;
  int bits = 0;
  QByteArray data;
  for (int c : codes) {
    acc |= uint32_t(c) << bits;
    bits += 3;
    while (bits >= 8) {
      data.append(char(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  }
  if (bits > 0) data.append(char(acc & 0xFF));
  b.append(char(data.size())).append(data).append(char(0)).append(char(0x3B));
  return b;
}

// A 2 x 2 icon holding a 32-bit image: top row red, bottom row blue.
QByteArray TinyIcon() {
  QByteArray b;
  auto put16 = [&b](int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
  auto put32 = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
  };
  const int dibSize = 40 + 16 + 8;
  put16(0);
  put16(1);
  put16(1);
  b.append(char(2)).append(char(2)).append(char(0)).append(char(0));
  put16(1);
  put16(32);
  put32(dibSize);
  put32(22);
  put32(40);  // info header
  put32(2);
  put32(4);  // height of image and mask
  put16(1);
  put16(32);
  put32(0);
  put32(16);
  put32(0);
  put32(0);
  put32(0);
  put32(0);
  // Rows bottom-up, blue first.
  for (int i = 0; i < 2; ++i) put32(0xFF0000FF);  // blue
  for (int i = 0; i < 2; ++i) put32(0xFFFF0000);  // red
  for (int i = 0; i < 2; ++i) put32(0);           // mask rows, 4 bytes each
  return b;
}

TEST(PictureGeometry, RotateTurnsClockwiseAndSwapsTheBounds) {
  struct Case {
    uint8_t kind;
    TRect bounds;
    // Where the picture's top-left pixel lands in the turned 200 x 100 picture.
    int cornerX, cornerY;
  };
  const Case cases[] = {
      {0, {10, 10, 110, 210}, 99, 0},
      {1, {10, 10, 210, 110}, 199, 99},
      {2, {10, 10, 110, 210}, 0, 199},
  };
  for (const Case& k : cases) {
    TCDLabel label;
    TCDImage picture(label.GetSide(siFront));
    picture.SetGraphic(Numbered(200, 100));
    picture.FBounds = {10, 10, 210, 110};
    picture.FModified = false;
    picture.Rotate(k.kind);
    EXPECT_EQ(picture.FBounds, k.bounds) << int(k.kind);
    EXPECT_TRUE(picture.FModified);
    const QImage& turned = picture.Graphic()->Image();
    ASSERT_EQ(turned.width(), k.bounds.Width()) << int(k.kind);
    EXPECT_EQ(turned.pixel(k.cornerX, k.cornerY) & 0xFFFFFF, qRgb(0, 0, 7) & 0xFFFFFFu)
        << int(k.kind);
  }
}

TEST(PictureGeometry, ResetSizeKeepsTheCornerAndFollowsTheProportions) {
  struct Case {
    int pw, ph;
    TRect before;
    int kind;
    TRect after;
  };
  const Case cases[] = {
      {400, 300, {5, 5, 105, 55}, 0, {5, 5, 405, 305}},
      {400, 300, {5, 5, 105, 55}, 1, {5, 5, 105, 80}},  // 100 wide: 75 high
      {400, 300, {5, 5, 105, 55}, 2, {5, 5, 72, 55}},   // 50 high: 66.67 wide
      {4, 1, {0, 0, 10, 7}, 1, {0, 0, 10, 2}},          // 2.5 rounds to even
      {4, 1, {0, 0, 14, 7}, 1, {0, 0, 14, 4}},          // 3.5 rounds to even
      {2, 4, {0, 3, 9, 8}, 2, {0, 3, 2, 8}},            // 2.5 rounds to even
      {400, 300, {5, 5, 105, 55}, 3, {5, 5, 105, 55}},  // unknown kind
  };
  for (const Case& k : cases) {
    TCDImage picture(nullptr);
    picture.SetGraphic(Numbered(k.pw, k.ph));
    picture.FBounds = k.before;
    picture.ResetSize(k.kind);
    EXPECT_EQ(picture.FBounds, k.after) << k.pw << "x" << k.ph << " kind " << k.kind;
  }
}

TEST(PictureGeometry, AnObjectWithoutAPictureToleratesEveryOperation) {
  TCDLabel label;
  QImage canvasImage(100, 100, QImage::Format_RGB32);
  canvasImage.fill(Qt::white);
  canvas::Canvas c(&canvasImage);
  TCDImage picture(label.GetSide(siFront));
  picture.FBounds = {1, 2, 30, 40};
  picture.Rotate(0);
  picture.ResetSize(0);
  picture.ResetSize(1);
  picture.Draw(c, 100);
  EXPECT_EQ(picture.FBounds, (TRect{1, 2, 30, 40}));
  EXPECT_TRUE(picture.TileSize(100).isEmpty());
  EXPECT_EQ(canvasImage.pixel(10, 10), qRgb(255, 255, 255));

  TCDImage copy(label.GetSide(siFront));
  copy.SetGraphic(Numbered(3, 3));
  copy.Assign(picture);
  EXPECT_EQ(copy.Graphic(), nullptr);
  EXPECT_EQ(copy.FBounds, picture.FBounds);

  // A picture of no pixels counts as none.
  picture.SetGraphic(std::make_unique<imaging::TBitmapGraphic>());
  picture.ResetSize(1);
  picture.Draw(c, 100);
  EXPECT_EQ(picture.FBounds, (TRect{1, 2, 30, 40}));
}

TEST(PictureGeometry, AssignCopiesThePictureInTheClassOfItsFormat) {
  TCDLabel label;
  TCDImage source(label.GetSide(siFront));
  source.SetGraphic(Numbered(6, 4, imaging::kFormatJpeg));
  source.FBounds = {3, 4, 9, 8};
  source.FTransparentColor = 0x00123456;
  source.FTile = true;
  TCDImage copy(label.GetSide(siInside));
  copy.FModified = false;
  copy.Assign(source);
  ASSERT_NE(copy.Graphic(), nullptr);
  EXPECT_NE(copy.Graphic(), source.Graphic());
  EXPECT_EQ(copy.ImageFormat(), ifJpeg);
  EXPECT_EQ(copy.Graphic()->Image(), source.Graphic()->Image());
  EXPECT_EQ(copy.FBounds, source.FBounds);
  EXPECT_EQ(copy.FTransparentColor, 0x00123456u);
  EXPECT_TRUE(copy.FTile);
  EXPECT_TRUE(copy.FModified);
  // The copy is its own: changing it leaves the source alone.
  copy.Rotate(0);
  EXPECT_EQ(source.Graphic()->Width(), 6);
}

class PictureFiles : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

TEST_F(PictureFiles, LoadingSetsBoundsFormatAndTransparentColour) {
  // A PNG whose see-through colour is 0x102030 (RGB).
  imaging::TPngGraphic png;
  QImage image(5, 3, QImage::Format_RGB32);
  image.fill(QColor(0x10, 0x20, 0x30));
  image.setPixel(0, 0, qRgb(200, 0, 0));
  png.SetImage(image);
  png.SetTransparentColor(0x102030);
  png.SaveToFile(Path("keyed.png"));
  // The same picture without a see-through colour, as a JPEG and a bitmap.
  imaging::TJpegGraphic jpeg;
  jpeg.SetImage(image);
  jpeg.SaveToFile(Path("photo.jpg"));
  imaging::TBitmapGraphic bmp;
  bmp.SetImage(image);
  bmp.SaveToFile(Path("plain.bmp"));
  WriteBytes(Path("tiny.gif"), TinyGif());
  WriteBytes(Path("tiny.ico"), TinyIcon());

  struct Case {
    QString file;
    TImageFormat format;
    int w, h;
    TColor transparent;
  };
  const Case cases[] = {
      {"keyed.png", ifPng, 5, 3, 0x00302010},
      {"photo.jpg", ifJpeg, 5, 3, TCDImage::kNoTransparentColor},
      {"plain.bmp", ifBitmap, 5, 3, TCDImage::kNoTransparentColor},
      // A GIF becomes a PNG picture; its see-through index 1 (200, 10, 20) is the colour, not
      // the background index 2.
      {"tiny.gif", ifPng, 2, 2, 0x00140AC8},
      // Icons are read by the bitmap class.
      {"tiny.ico", ifBitmap, 2, 2, TCDImage::kNoTransparentColor},
  };
  for (const Case& k : cases) {
    TCDLabel label;
    TCDImage picture(label.GetSide(siFront));
    picture.FBounds = {40, 40, 90, 90};
    ASSERT_NO_THROW(picture.LoadFromFile(Path(k.file))) << k.file.toStdString();
    EXPECT_EQ(picture.ImageFormat(), k.format) << k.file.toStdString();
    EXPECT_EQ(picture.FBounds, (TRect{0, 0, k.w, k.h})) << k.file.toStdString();
    EXPECT_EQ(picture.FTransparentColor, k.transparent) << k.file.toStdString();
    EXPECT_TRUE(picture.FModified);
  }
  // The icon's rows arrive the right way up.
  TCDImage icon(nullptr);
  icon.LoadFromFile(Path("tiny.ico"));
  EXPECT_EQ(icon.Graphic()->PixelRgb(0, 0), 0xFF0000u);
  EXPECT_EQ(icon.Graphic()->PixelRgb(1, 1), 0x0000FFu);
}

TEST_F(PictureFiles, AFailedLoadKeepsThePictureAndReportsTheFile) {
  FakeHost host;
  imaging::TPngGraphic good;
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(QColor(1, 2, 3));
  good.SetImage(image);
  good.SaveToFile(Path("good.png"));
  QByteArray png = good.SaveToBytes();
  WriteBytes(Path("cut.png"), png.left(png.size() / 2));
  WriteBytes(Path("text.xyz"), "not a picture at all");
  WriteBytes(Path("empty.jpg"), QByteArray());
  QByteArray wrongSize = png;
  wrongSize[16] = char(0x7F);  // width far beyond any cap
  WriteBytes(Path("huge.png"), wrongSize);

  for (const QString& name :
       {QStringLiteral("cut.png"), QStringLiteral("text.xyz"), QStringLiteral("empty.jpg"),
        QStringLiteral("huge.png"), QStringLiteral("missing.tif"), QStringLiteral("missing.gif")}) {
    TCDImage picture(nullptr);
    picture.LoadFromFile(Path("good.png"));
    picture.FBounds = {7, 8, 50, 60};
    picture.FTransparentColor = 0x00ABCDEF;
    picture.FModified = false;
    const imaging::TDibGraphic* before = picture.Graphic();
    try {
      picture.LoadFromFile(Path(name));
      ADD_FAILURE() << "loaded " << name.toStdString();
    } catch (const EPictureLoadError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Error reading image file \"%1\"").arg(Path(name)));
      EXPECT_FALSE(e.Detail().isEmpty());
    }
    EXPECT_EQ(picture.Graphic(), before) << name.toStdString();
    EXPECT_EQ(picture.Graphic()->Image(),
              image.convertToFormat(picture.Graphic()->Image().format()));
    EXPECT_EQ(picture.FBounds, (TRect{7, 8, 50, 60}));
    EXPECT_EQ(picture.FTransparentColor, 0x00ABCDEFu);
    EXPECT_FALSE(picture.FModified);
    // The busy cursor showed for both reads and went again, also after the failure.
    EXPECT_EQ(host.busyDepth, 0) << name.toStdString();
  }
  EXPECT_EQ(host.busyShown, 12);
}

// ---- backgrounds
// -----------------------------------------------------------------------------------

// A picture that tells when it is freed.
class WatchedPicture : public TCDImage {
 public:
  WatchedPicture(TCDSide* side, bool* freed) : TCDImage(side), freed_(freed) {}
  ~WatchedPicture() override { *freed_ = true; }

 private:
  bool* freed_;
};

TEST(PictureBackground, SetAsBackgroundMovesTheObjectOutOfTheList) {
  TCDLabel label;
  TCDSide* side = label.GetSide(siBack);
  bool oldFreed = false;
  side->SetBackground(std::make_unique<WatchedPicture>(side, &oldFreed));
  TCDImage* first = AddPicture(side, {0, 0, 10, 10}, Numbered(2, 2));
  TCDImage* picture = AddPicture(side, {5, 5, 50, 50}, Numbered(4, 4));
  TCDImage* last = AddPicture(side, {0, 0, 10, 10}, Numbered(2, 2));
  picture->FSelected = true;

  EXPECT_TRUE(picture->SetAsBackground(true));
  EXPECT_TRUE(oldFreed);
  EXPECT_EQ(side->FBackground.get(), picture);
  EXPECT_TRUE(side->FBackgroundSkipsSpines);
  EXPECT_FALSE(picture->FSelected);
  ASSERT_EQ(side->FObjects->GetCount(), 2);
  EXPECT_EQ(side->FObjects->GetItem(0), first);
  EXPECT_EQ(side->FObjects->GetItem(1), last);

  // Again on the background itself: only the flag changes.
  EXPECT_TRUE(picture->SetAsBackground(false));
  EXPECT_EQ(side->FBackground.get(), picture);
  EXPECT_FALSE(side->FBackgroundSkipsSpines);

  // An object that is not in the part's list is refused and changes nothing.
  TCDImage stray(side);
  EXPECT_FALSE(stray.SetAsBackground(true));
  EXPECT_EQ(side->FBackground.get(), picture);
  EXPECT_FALSE(side->FBackgroundSkipsSpines);
  TCDImage orphan(nullptr);
  EXPECT_FALSE(orphan.SetAsBackground(true));
}

TEST(PictureBackground, OnTheBookletTheCurrentPageGivesUpTheObject) {
  TCDLabel label;
  TBooklet* booklet = label.FBooklet;
  booklet->AddPage();
  booklet->SetPageIndex(1);
  TCDImage* picture = AddPicture(booklet, {0, 0, 10, 10}, Numbered(2, 2));
  EXPECT_TRUE(picture->SetAsBackground(false));
  EXPECT_EQ(booklet->FBackground.get(), picture);
  EXPECT_EQ(booklet->Page(1)->GetCount(), 0);
}

}  // namespace
