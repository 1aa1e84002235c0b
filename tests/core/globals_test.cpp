/*
 * Checks the shared helper functions against fixed values, from unit conversion and the binary
 * font record to folders and the outline of a business card. Many tests run a table of cases in a
 * loop and print the input of a failing one. Functions that depend on the current measuring unit
 * ask the host for it, so those tests keep a FakeHost alive and fill its ints before the call.
 * File tests work in a temporary folder that is deleted when the test ends.
 */
#include "core/common/globals.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "fake_host.h"
#include "platform/shell/folders.h"

// 5.02 and 5.0205 lie 0.0005 apart and count as equal, so neither is less. 5.022 lies 0.002 away
// and is greater. Exactly one of the three answers is true in each row.
TEST(FloatCompare, ToleranceIsAThousandthAndStrict) {
  struct Case {
    double a, b;
    bool less, equal, greater;
  };
  const Case cases[] = {
      {5.02, 5.0205, false, true, false}, {5.02, 5.022, true, false, false},
      {5.01, 5.02, true, false, false},   {5.0195, 5.02, false, true, false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(FloatLess(k.a, k.b), k.less) << k.a << " " << k.b;
    EXPECT_EQ(FloatEqual(k.a, k.b), k.equal) << k.a << " " << k.b;
    EXPECT_EQ(FloatGreater(k.a, k.b), k.greater) << k.a << " " << k.b;
  }
}

// Exact halves go to the even neighbour: 0.125 inch at 20 dpi is 2.5 and gives 2, at 60 dpi it is
// 7.5 and gives 8. A dpi of 0 means 96, so 4.75 inches become 456 pixels.
TEST(Units, InchesToPixelsRoundsHalfToEven) {
  struct Case {
    int dpi;
    double inches;
    int pixels;
  };
  const Case cases[] = {
      {0, 4.75, 456}, {20, 0.125, 2}, {60, 0.125, 8}, {0, 0.125, 12}, {96, 4.85, 466},
      {0, 0.0, 0},    {600, 4.6, 2760}, {0, -0.125, -12},
  };
  for (const Case& k : cases) EXPECT_EQ(InchesToPixels(k.dpi, k.inches), k.pixels) << k.inches;
  EXPECT_DOUBLE_EQ(PixelsToInches(48), 0.5);
  EXPECT_DOUBLE_EQ(PixelsToInches(300, 600), 0.5);
}

TEST(Units, MeasUnitConversionsAndSuffixes) {
  FakeHost host;
  struct Case {
    // 0 is inches, 1 centimetres and 2 millimetres. An unknown unit such as 7 leaves the value as
    // it is and has an empty suffix.
    int unit;
    double inches, shown;
    const char* suffix;
  };
  const Case cases[] = {
      {0, 1.0, 1.0, "\""}, {1, 1.0, 2.54, " cm"}, {2, 1.0, 25.4, " mm"}, {7, 1.0, 1.0, ""},
  };
  for (const Case& k : cases) {
    EXPECT_DOUBLE_EQ(InchesToMeasUnit(k.inches, k.unit), k.shown) << k.unit;
    EXPECT_DOUBLE_EQ(MeasUnitToInches(k.shown, k.unit), k.inches) << k.unit;
    // The suffix and the conversion without a unit argument read this setting, so it must follow
    // the case before they are called.
    host.ints["MeasUnit"] = k.unit;
    EXPECT_EQ(MeasUnitSuffix(), QString::fromUtf8(k.suffix)) << k.unit;
    EXPECT_DOUBLE_EQ(InchesToMeasUnit(k.inches), k.shown) << "current unit " << k.unit;
  }
}

TEST(Units, PixelsToMeasUnitDividesByTheZoomGiven) {
  FakeHost host;
  host.ints["MeasUnit"] = 1;
  EXPECT_DOUBLE_EQ(PixelsToMeasUnit(96), 2.54);
  // 96 pixels are one inch, or 2.54 cm. At a zoom of 200 the same pixels stand for half of that,
  // 1.27 cm.
  EXPECT_DOUBLE_EQ(PixelsToMeasUnit(96, 200), 1.27);
  EXPECT_DOUBLE_EQ(PixelsToMeasUnit(96, 0), 2.54) << "no zoom counts as 100";
  host.ints["MeasUnit"] = 5;
  // For an unknown unit the pixel count comes back unchanged, and the zoom is not applied either.
  EXPECT_DOUBLE_EQ(PixelsToMeasUnit(96, 200), 96.0);
}

TEST(Colors, ByteOrderSwapsAndSystemColoursResolve) {
  EXPECT_EQ(ColorToRGBValue(0x0000FF), 0xFF0000u);
  // The first and third bytes change places and the middle one stays, so swapping twice returns
  // the original colour.
  EXPECT_EQ(ColorToRGBValue(0x123456), 0x563412u);
  EXPECT_EQ(RGBValueToColor(0xFF0000), 0x0000FFu);
  EXPECT_EQ(RGBValueToColor(ColorToRGBValue(0xABCDEF)), 0xABCDEFu);
  // A system colour resolves before the swap; the way back does not resolve.
  const TColor face = canvas::ColorToRGB(canvas::clBtnFace);
  EXPECT_EQ(ColorToRGBValue(canvas::clBtnFace), ColorToRGBValue(face));
  EXPECT_NE(face & 0xFF000000u, 0xFF000000u);
  EXPECT_EQ(canvas::ToQColor(0x0000FF), QColor(255, 0, 0));
}

TEST(FontRecord, ByteLayoutIsSixtyEightBytesLittleEndian) {
  TFontRecord rec;
  rec.Name = "Arial";
  rec.Size = 10;
  rec.Charset = 1;
  rec.Color = 0x00112233;
  rec.Style = canvas::fsBold | canvas::fsStrikeOut;
  const QByteArray b = rec.ToBytes();
  ASSERT_EQ(b.size(), 68);
  // Starting from zeros makes the comparison cover the padding at 51, 57 to 59 and 65 to 67 as
  // well as the fields.
  QByteArray expected(68, '\0');
  expected[0] = 5;
  expected.replace(1, 5, "Arial");
  expected[52] = 10;
  expected[56] = 1;
  // The colour is stored lowest byte first, so 0x00112233 puts 0x33 at offset 60 and leaves 63 at
  // zero.
  expected[60] = 0x33;
  expected[61] = 0x22;
  expected[62] = 0x11;
  // Bold and strike-out together make 9 in the single style byte.
  expected[64] = 9;
  EXPECT_EQ(b, expected);

  TFontRecord back;
  ASSERT_TRUE(TFontRecord::FromBytes(b, &back));
  EXPECT_EQ(back, rec);
  EXPECT_EQ(back.ToBytes(), b);
}

TEST(FontRecord, ReadingIgnoresJunkAndCapsTheNameLength) {
  QByteArray raw(68, '\x7F');  // junk in every byte behind the fields
  // A length of 200 exceeds the 50 bytes reserved for the name, so the reader has to stop at 50.
  raw[0] = static_cast<char>(200);  // damaged length byte
  raw.replace(1, 50, QByteArray(50, 'N'));
  raw[52] = static_cast<char>(0xF6);  // size -10
  // With 0xF6 before them, these bytes form 0xFFFFFFF6 in little-endian order, which is -10 as a
  // signed number.
  raw[53] = raw[54] = raw[55] = static_cast<char>(0xFF);
  TFontRecord rec;
  ASSERT_TRUE(TFontRecord::FromBytes(raw, &rec));
  EXPECT_EQ(rec.Name.size(), 50);
  EXPECT_EQ(rec.Size, -10);
  EXPECT_EQ(rec.Style, 0x0F);  // only the four style bits survive
  const QByteArray out = rec.ToBytes();
  // The junk between the fields is dropped on reading, so writing the record again puts zeros
  // there.
  EXPECT_EQ(out[51], '\0');
  EXPECT_EQ(out.mid(57, 3), QByteArray(3, '\0'));
  EXPECT_EQ(out.mid(65, 3), QByteArray(3, '\0'));
  TFontRecord untouched = rec;
  // One byte short of a record is refused, and the target keeps its former content.
  EXPECT_FALSE(TFontRecord::FromBytes(raw.left(67), &untouched));
  EXPECT_EQ(untouched, rec);
}

TEST(FontRecord, FontNamesTravelInTheirCharacterSet) {
  struct Case {
    QString name;
    uint8_t charset;
    QByteArray bytes;
  };
  const Case cases[] = {
      {QStringLiteral("Times New Roman"), 1, "Times New Roman"},
      {QString::fromUtf8("Ариал"), 204, "\xC0\xF0\xE8\xE0\xEB"},  // code page 1251
      {QString(60, QLatin1Char('x')), 0, QByteArray(50, 'x')},    // cut to 50
  };
  for (const Case& k : cases) {
    TFont font;
    font.Name = k.name;
    font.Size = 12;
    font.Charset = k.charset;
    font.Color = 0xFF;
    font.Style = canvas::fsItalic | canvas::fsUnderline;
    TFontRecord rec;
    FontToRecord(font, rec);
    EXPECT_EQ(rec.Name, k.bytes);
    // The length byte counts encoded bytes: the five Cyrillic letters take five bytes in code page
    // 1251, and the name of 60 letters is cut to 50.
    EXPECT_EQ(static_cast<uint8_t>(rec.ToBytes()[0]), k.bytes.size());
    TFont back;
    RecordToFont(rec, back);
    EXPECT_EQ(back.Name, k.name.left(50));
    EXPECT_EQ(back.Size, 12);
    EXPECT_EQ(back.Style, font.Style);
    EXPECT_EQ(back.Color, 0xFFu);
  }
}

// Case does not matter, but the leading dot does: "jpg" without it falls back to bitmap, as do
// unknown and empty extensions.
TEST(ImageFormats, ExtensionsMapToCodes) {
  struct Case {
    const char* ext;
    TImageFormat format;
  };
  const Case cases[] = {
      {".bmp", ifBitmap}, {".JPEG", ifJpeg}, {".jpe", ifJpeg}, {".wmf", ifMetafile},
      {".ico", ifIcon},   {".PCC", ifPcx},   {".pdf", ifPdf},  {".png", ifPng},
      {".afi", ifTga},    {".tiff", ifTiff}, {".gif", ifGif},  {".txt", ifBitmap},
      {"", ifBitmap},     {"jpg", ifBitmap},
  };
  for (const Case& k : cases) EXPECT_EQ(ExtToImageFormat(k.ext), k.format) << k.ext;
  EXPECT_EQ(ImageFormatExtensions(ifTga), (QStringList{".tga", ".vst", ".afi"}));
  EXPECT_TRUE(ImageFormatExtensions(42).isEmpty());
}

// The tracking part starts with a question mark, or with an ampersand when the address already has
// a query.
TEST(WebLink, TrackingQueryJoinsTheAddress) {
  EXPECT_EQ(ComposeWebLink("http://example.test/page", "about"),
            "http://example.test/page?a=vtnx&s=about&ed=free");
  EXPECT_EQ(ComposeWebLink("http://example.test/page?x=1", "help"),
            "http://example.test/page?x=1&a=vtnx&s=help&ed=free");
}

TEST(Folders, MoveFilesReplacesAndSkipsFolders) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString src = dir.path() + "/src/";
  const QString dst = dir.path() + "/deep/dst/";
  QDir().mkpath(src + "sub");
  auto write = [](const QString& path, const QByteArray& data) {
    QFile f(path);
    // A fatal assertion inside a lambda returns only from the lambda, and the test itself goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  };
  write(src + "a.vpz", "new a");
  write(src + "b.txt", "b");
  QDir().mkpath(dst);
  write(dst + "a.vpz", "old a");

  // Only a.vpz matches. It replaces the old file of that name in the target.
  EXPECT_EQ(MoveFiles(src, dst, "*.vpz"), 1);
  EXPECT_FALSE(QFile::exists(src + "a.vpz"));
  QFile moved(dst + "a.vpz");
  ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
  EXPECT_EQ(moved.readAll(), "new a");
  EXPECT_TRUE(QFile::exists(src + "b.txt"));

  // The wider pattern now takes b.txt, the one file left. The subfolder is neither moved nor
  // counted.
  EXPECT_EQ(MoveFiles(src, dst, "*.*"), 1);
  EXPECT_TRUE(QFile::exists(dst + "b.txt"));
  EXPECT_TRUE(QDir(src + "sub").exists());
  EXPECT_FALSE(QDir(dst + "sub").exists());
  // Source and target are the same folder, so nothing is moved and the files must survive.
  EXPECT_EQ(MoveFiles(dst, dst, "*.*"), 0);
  EXPECT_TRUE(QFile::exists(dst + "b.txt"));
}

TEST(Folders, UserFoldersLieUnderTheDataFolder) {
  QTemporaryDir dir;
  shell::SetUserDataFolderForTesting(dir.path() + "/Veltrane");
  EXPECT_EQ(GetUserDataFolder(), dir.path() + "/Veltrane/");
  // Nothing in the test created this folder, so it must have been made by the time its name was
  // returned.
  EXPECT_TRUE(QDir(dir.path() + "/Veltrane").exists());
  EXPECT_TRUE(GetTempFolder().endsWith('/'));
  EXPECT_FALSE(GetMyDocumentsFolder().endsWith('/'));
  EXPECT_TRUE(GetExeFolder().endsWith('/'));
  // Tests run from a build tree: layouts and templates are still the user's, never the program
  // folder's (which is the checkout here).
  EXPECT_EQ(GetLayoutsFolder(), dir.path() + "/Veltrane/Layouts/");
  EXPECT_EQ(GetTemplatesFolder(), dir.path() + "/Veltrane/Templates/");
  shell::SetUserDataFolderForTesting(QString());
}

TEST(HelpContext, NearestParentWithAContextAnswers) {
  QObject window;
  QObject panel(&window);
  QObject edit(&panel);
  EXPECT_EQ(HelpContextOf(&edit), 0);
  window.setProperty(kHelpContextProperty, 100);
  // A context of 0 counts as none, so the search passes the panel and finds 100 on the window.
  panel.setProperty(kHelpContextProperty, 0);
  EXPECT_EQ(HelpContextOf(&edit), 100);
  edit.setProperty(kHelpContextProperty, 7);
  EXPECT_EQ(HelpContextOf(&edit), 7);
  EXPECT_EQ(HelpContextOf(nullptr), 0);
}

TEST(BusinessCardShape, CutDiscAndRoundedCard) {
  // A card 41 wide and 21 high: the disc of diameter 41 cut at its top and bottom.
  QImage im(50, 30, QImage::Format_RGB32);
  im.fill(Qt::white);
  canvas::Canvas c(&im);
  c.brush.Color = 0x0000FF;
  // The full circle around the card's centre would reach from about -6 to 35 vertically. The card
  // keeps only 4 to 25, which makes the straight cut lines.
  DrawBusinessCardShape(c, {2, 4, 43, 25}, false, 0);
  EXPECT_EQ(c.Pixel(22, 14), 0x0000FFu);     // centre: inside
  EXPECT_EQ(c.Pixel(22, 4), canvas::clBlack);  // top cut line
  EXPECT_EQ(c.Pixel(22, 25), canvas::clBlack); // bottom cut line
  EXPECT_EQ(c.Pixel(22, 2), canvas::clWhite);  // above the card: the disc is cut off
  EXPECT_EQ(c.Pixel(3, 5), canvas::clWhite);   // corner: outside the disc
  EXPECT_EQ(c.Pixel(2, 14), canvas::clBlack);  // the disc's left edge
  // The cut needs a clip while drawing, and none may remain for the caller.
  EXPECT_FALSE(c.HasClip());

  // The first shape has to be wiped, or its pixels could satisfy the checks for the rounded card.
  im.fill(Qt::white);
  DrawBusinessCardShape(c, {2, 4, 43, 25}, true, 10);
  EXPECT_EQ(c.Pixel(2, 14), canvas::clBlack);
  EXPECT_EQ(c.Pixel(22, 4), canvas::clBlack);
  EXPECT_EQ(c.Pixel(2, 4), canvas::clWhite);  // rounded corner
  EXPECT_EQ(c.Pixel(22, 14), 0x0000FFu);
}
