// Writing a part to a picture file: sizes and resolutions at and above the rendering limit,
// bleed and cropped margins, booklet pages as TIFF pages or files of their own, progress and
// Cancel, refused names, and the design's state afterwards. Files are read back by the
// imaging layer and by ImageMagick's identify.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <optional>

#include "core/document/booklet.h"
#include "core/document/business.h"
#include "core/document/cd_label.h"
#include "core/document/dvd_box.h"
#include "core/document/front_side.h"
#include "core/document/round_side.h"
#include "core/document/side_export.h"
#include "core/document/sleeve.h"
#include "core/objects/cd_image.h"
#include "core/objects/cd_shape.h"
#include "fake_host.h"
#include "text_support.h"
#include "platform/base/delphi_math.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/richtext/rich_format.h"
#include "platform/richtext/rich_text.h"

namespace {

constexpr TColor kGreen = 0x00FF00;

// A progress window that records its calls and answers Cancel after a number of steps.
class FakeProgress : public TWorkProgress {
 public:
  void Show(const QString& message, int max) override {
    shownMessage = message;
    shownMax = max;
    ++shows;
  }
  void Step() override { ++steps; }
  bool Cancelled() override {
    ++polls;
    return (cancelAfter >= 0 && steps >= cancelAfter) || (cancelOnPoll > 0 && polls >= cancelOnPoll);
  }
  void Hide() override { ++hides; }
  QString shownMessage;
  int shownMax = 0, shows = 0, steps = 0, hides = 0;
  int cancelAfter = -1;  // -1: never
  int cancelOnPoll = 0;  // 0: never; n: from the n-th question on
  int polls = 0;
};

TExportOptions Quiet(TWorkProgress* progress = nullptr) {
  TExportOptions o;
  o.Progress = progress;
  o.ProcessEvents = [] {};
  return o;
}

// A design view: the label painted on a picture of its own at 100 %.
struct View {
  QImage image{600, 500, QImage::Format_RGB32};
  canvas::Canvas canvas{&image};
  TCDLabel label{&canvas};
  View() {
    label.SetZoom(100);
    for (int i = 0; i < kSideCount; ++i) label.GetSide(i)->FBackgroundColor = kGreen;
  }
};

// What the picture of a part must measure: the part at the rendering zoom with its bleed, the
// disc and card without their margin, enlarged by dpi / 600; the sleeve is then the sheet of
// that picture (half its width; two faces and the flap, 0.8 inch of the face's height).
QSize ExpectedSize(TCDLabel& label, int side, int dpi, bool bleed) {
  const double s = dpi > 600 ? dpi / 600.0 : 1.0;
  const int zoom = qmath::RoundHalfEven(dpi / s / 96.0 * 100.0);
  TCDSide* part = label.GetSide(side);
  auto zoomed = [&](int v) { return qmath::RoundHalfEven(v * zoom / 100.0); };
  int w = zoomed(part->FRect.Right) - zoomed(part->FRect.Left);
  int h = zoomed(part->FRect.Bottom) - zoomed(part->FRect.Top);
  if (bleed) {
    const bool overEdge = label.FPrintOverEdge;
    label.SetPrintOverEdge(true);  // the bleed of a part that prints over the edge
    const int b = part->BleedPixels(zoom);
    label.SetPrintOverEdge(overEdge);
    w += 2 * b;
    h += 2 * b;
  } else if (side == siDisc || side == siBusinessCard) {
    const int m = qmath::RoundHalfEven(12 * zoom / 100.0);
    w -= 2 * m;
    h -= 2 * m;
  }
  w = qmath::RoundHalfEven(w * s);
  h = qmath::RoundHalfEven(h * s);
  if (side == siSleeve) {
    const int flap = qmath::RoundHalfEven(h * 0.8 / label.FSleeveHeight);
    w = qmath::RoundHalfEven(w / 2.0);
    h = 2 * h + flap;
  }
  return {w, h};
}

struct Identified {
  int frames = 0;
  int width = 0, height = 0;
  double xdpi = 0, ydpi = 0;
  QString format;
  QList<double> frameDpi;  // every frame's horizontal resolution
};

// ImageMagick's view of a file (its first frame); frames 0 when identify is missing or fails.
Identified Identify(const QString& file) {
  QProcess p;
  p.start(QStringLiteral("identify"),
          {QStringLiteral("-units"), QStringLiteral("PixelsPerInch"), QStringLiteral("-format"),
           QStringLiteral("%m %w %h %x %y\\n"), file});
  Identified id;
  if (!p.waitForFinished(120000) || p.exitCode() != 0) return id;
  const QStringList lines =
      QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  id.frames = int(lines.size());
  if (lines.isEmpty()) return id;
  for (const QString& line : lines) id.frameDpi << line.split(QLatin1Char(' ')).value(3).toDouble();
  const QStringList f = lines.first().split(QLatin1Char(' '));
  if (f.size() < 5) return id;
  id.format = f[0];
  id.width = f[1].toInt();
  id.height = f[2].toInt();
  id.xdpi = f[3].toDouble();
  id.ydpi = f[4].toDouble();
  return id;
}

// What a program writes to its standard output; nothing when it is missing or fails.
std::optional<QString> RunProgram(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return std::nullopt;
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Poppler's view of a PDF file's one picture: its size and resolution (frames 0 when the file
// holds no picture or pdfimages is missing).
Identified PdfImage(const QString& file) {
  Identified id;
  const QStringList lines = RunProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file})
                                .value_or(QString())
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
  for (int i = 2; i < lines.size(); ++i) {
    const QStringList f = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (f.size() < 14) continue;
    ++id.frames;
    id.format = QStringLiteral("PDF");
    id.width = f[3].toInt();
    id.height = f[4].toInt();
    id.xdpi = f[12].toDouble();
    id.ydpi = f[13].toDouble();
  }
  return id;
}

// emf2svg's view of a metafile: the SVG it draws holds the picture at the file's size.
Identified EmfImage(const QString& file, const QString& svg) {
  Identified id;
  if (!RunProgram(QStringLiteral("emf2svg-conv"), {QStringLiteral("-i"), file, QStringLiteral("-o"), svg}))
    return id;
  QFile f(svg);
  if (!f.open(QIODevice::ReadOnly)) return id;
  const QString text = QString::fromUtf8(f.readAll());
  // The picture: an image element whose data is a PNG or BMP of the metafile's bitmap.
  const qsizetype image = text.indexOf(QStringLiteral("<image"));
  if (image < 0) return id;
  auto attribute = [&](const QString& name) {
    const QString key = QLatin1Char(' ') + name + QStringLiteral("=\"");
    const qsizetype at = text.indexOf(key, image);
    if (at < 0) return 0.0;
    const qsizetype start = at + key.size();
    return text.mid(start, text.indexOf(QLatin1Char('"'), start) - start).toDouble();
  };
  id.frames = 1;
  id.format = QStringLiteral("EMF");
  id.width = qRound(attribute(QStringLiteral("width")));
  id.height = qRound(attribute(QStringLiteral("height")));
  return id;
}

// What band seams could break, each object crossing many bands' edges: a picture turned by 90
// degrees with a shadow and 30 % transparency, a tiled picture, a text turned by 30 degrees in
// a frame, a gradient star and a hatched round rectangle with a dash-dot outline. Placed in
// the part's box so that the smallest part holds them.
void AddSeamCrossingObjects(TCDSide* side) {
  const TRect r = side->FRect;
  const auto at = [&](double x0, double y0, double x1, double y1) {
    return TRect{r.Left + int(r.Width() * x0), r.Top + int(r.Height() * y0),
                 r.Left + int(r.Width() * x1), r.Top + int(r.Height() * y1)};
  };
  QImage photo(90, 70, QImage::Format_RGB32);
  for (int y = 0; y < photo.height(); ++y)
    for (int x = 0; x < photo.width(); ++x)
      photo.setPixel(x, y, qRgb(x * 255 / 89, y * 255 / 69, ((x ^ y) * 7) & 0xFF));
  TObjectShadow shadow;
  shadow.Active = true;
  for (bool tiled : {false, true}) {
    auto* picture = new TCDImage(side);
    auto graphic = std::make_unique<imaging::TPngGraphic>();
    graphic->SetImage(photo);
    picture->SetGraphic(std::move(graphic));
    side->FObjects->Add(picture);
    if (tiled) {
      picture->FBounds = at(0.55, 0.05, 0.95, 0.5);
      picture->SetTile(true);
    } else {
      picture->FBounds = at(0.05, 0.1, 0.4, 0.9);
      picture->Rotate(0);
      picture->SetShadow(shadow);
      picture->SetTransparency(30);
    }
  }
  TCDText* text =
      texttest::AddText(side, at(0.1, 0.3, 0.9, 0.7), QStringLiteral("Track 1\nArtist"), 24);
  text->SetAngle(30);
  text->FFrameWidth = 1;
  for (uint8_t figure : {stStar, stRoundRect}) {
    auto* shape = new TCDShape(side);
    shape->FShapeType = figure;
    shape->FBounds = figure == stStar ? at(0.45, 0.4, 0.95, 0.95) : at(0.02, 0.55, 0.6, 0.98);
    if (figure == stStar) {
      shape->FBrushStyle = kGradientBrushStyle;
      shape->FGradType = 5;
      shape->FSecondColor = 0xFFFFFF;
    } else {
      shape->FBrushStyle = static_cast<uint8_t>(canvas::BrushStyle::DiagCross);
      shape->FPenStyle = static_cast<uint8_t>(canvas::PenStyle::DashDot);
      shape->FPenWidth = 1;
    }
    shape->FBrushColor = 0x2080F0;
    side->FObjects->Add(shape);
  }
}

// The first row where two pictures differ; -1 when they are the same.
int FirstDifferentRow(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 0;
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  for (int row = 0; row < x.height(); ++row)
    if (std::memcmp(x.constScanLine(row), y.constScanLine(row), size_t(x.width()) * 4) != 0)
      return row;
  return -1;
}

bool HaveIdentify() {
  QProcess p;
  p.start(QStringLiteral("identify"), {QStringLiteral("-version")});
  return p.waitForFinished(10000) && p.exitCode() == 0;
}

}  // namespace

// Every part at four resolutions, with and without bleed: the picture's size, its stated
// resolution, and that the design is left as it was.
TEST(SideExport, EveryPartAtEveryResolution) {
  FakeHost host;
  View v;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  v.label.SetCurrentSide(siBack);
  const TPoint discOrigin = v.label.FDisc->FOrigin;
  for (int side = 0; side < kSideCount; ++side) {
    for (int dpi : {96, 300, 600, 1200}) {
      for (bool bleed : {false, true}) {
        SCOPED_TRACE(testing::Message() << "side " << side << " dpi " << dpi << " bleed " << bleed);
        const QString file = dir.filePath(QStringLiteral("part%1_%2_%3.png").arg(side).arg(dpi).arg(bleed));
        ASSERT_TRUE(v.label.GetSide(side)->ExportToFile(file, dpi, bleed, false, Quiet()));
        imaging::TDibGraphic read;
        read.LoadFromFile(file);
        EXPECT_EQ(QSize(read.Width(), read.Height()), ExpectedSize(v.label, side, dpi, bleed));
        EXPECT_NEAR(read.XDotsPerInch(), dpi, 0.05);
        EXPECT_NEAR(read.YDotsPerInch(), dpi, 0.05);
        EXPECT_EQ(v.label.FZoom, 100);
        EXPECT_EQ(v.label.FCanvas, &v.canvas);
        EXPECT_EQ(v.label.FCurrentSide, siBack);
        EXPECT_FALSE(v.label.FPrinting);
        EXPECT_FALSE(v.label.FPrintOverEdge);
        EXPECT_EQ(v.label.FDisc->FOrigin, discOrigin);
        QFile::remove(file);
      }
    }
  }
}

// Without bleed the disc's picture is the disc's bounding square: its edges touch the disc
// (green at the middle of each edge, white in the corners); with bleed the margin stays.
TEST(SideExport, DiscMarginIsCroppedWithoutBleed) {
  FakeHost host;
  View v;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("disc.bmp"));
  for (bool bleed : {false, true}) {
    SCOPED_TRACE(bleed);
    ASSERT_TRUE(v.label.FDisc->ExportToFile(file, 300, bleed, false, Quiet()));
    imaging::TDibGraphic read;
    read.LoadFromFile(file);
    ASSERT_EQ(read.Width(), read.Height());
    const int w = read.Width(), mid = w / 2;
    const uint32_t edge = bleed ? 0xFFFFFFu : 0x00FF00u;
    EXPECT_EQ(read.PixelRgb(mid, 1), edge);
    EXPECT_EQ(read.PixelRgb(1, mid), edge);
    EXPECT_EQ(read.PixelRgb(w - 2, mid), edge);
    EXPECT_EQ(read.PixelRgb(mid, w - 2), edge);
    EXPECT_EQ(read.PixelRgb(2, 2), 0xFFFFFFu);
  }
}

// Drawn in bands of a few rows, the part's picture is the one drawn whole, pixel for pixel:
// with the disc's hole and its margin cropped or its bleed, enlarged above 600 dots per inch,
// and in a format written whole.
TEST(SideExport, BandsGiveThePictureDrawnWhole) {
  FakeHost host;
  View v;
  for (int side : {siDisc, siBusinessCard, siDVDBox, siFront})
    AddSeamCrossingObjects(v.label.GetSide(side));
  QTemporaryDir dir;
  struct Case {
    int side, dpi;
    bool bleed;
    const char* ext;
  };
  const Case cases[] = {{siDisc, 300, false, "png"},        {siDisc, 300, true, "png"},
                        {siBusinessCard, 700, false, "png"}, {siDVDBox, 150, true, "png"},
                        {siFront, 200, true, "bmp"}};
  for (const Case& c : cases) {
    const auto exported = [&](int bandRows) {
      SCOPED_TRACE(testing::Message() << "side " << c.side << " dpi " << c.dpi << " bleed "
                                      << c.bleed << " bands of " << bandRows);
      const QString file =
          dir.filePath(QStringLiteral("p%1.%2").arg(bandRows).arg(QLatin1String(c.ext)));
      TExportOptions options = Quiet();
      options.BandRows = bandRows;
      EXPECT_TRUE(v.label.GetSide(c.side)->ExportToFile(file, c.dpi, c.bleed, false, options));
      imaging::TDibGraphic read;
      read.LoadFromFile(file);
      return read.Image();
    };
    SCOPED_TRACE(testing::Message() << "side " << c.side << " dpi " << c.dpi << " bleed "
                                    << c.bleed);
    const QImage whole = exported(1 << 20);
    ASSERT_EQ(whole.size(), ExpectedSize(v.label, c.side, c.dpi, c.bleed));
    for (int bandRows : {32, 96})
      EXPECT_EQ(FirstDifferentRow(exported(bandRows), whole), -1) << bandRows;
  }
}

// An upright text drawn in bands is rendered only for the rows each band shows, and the bands
// are the part drawn whole, pixel for pixel: large slanted glyphs (drawn as outlines) cut by
// the seams between bands, a text sized to its text with a frame, right-aligned and cropped
// at its sides, a shadow that falls into a band its text never reaches, texts see-through and
// half transparent at every vertical alignment.
TEST(SideExport, UprightTextsDrawnForTheirBandsAreTheTextsDrawnWhole) {
  FakeHost host;
  View v;
  TCDSide* front = v.label.FFront;
  TCDText* big =
      texttest::AddText(front, {20, 30, 430, 260}, QStringLiteral("AVWXZ kyz\nNMW /"), 72);
  big->GetRichEdit().SelectAll();
  big->GetRichEdit().SetSelStyle(richtext::kItalic);
  big->GetRichEdit().SetAllAlignment(richtext::ParaAlignment::Center);
  TCDText* sized =
      texttest::AddText(front, {60, 250, 300, 300}, QStringLiteral("Side A\nSide B"), 30);
  sized->SetAutoSize(true);
  sized->SetFrameWidth(3);
  sized->GetRichEdit().SetAllAlignment(richtext::ParaAlignment::Right);
  TObjectShadow shadow;
  shadow.Active = true;
  shadow.OffsetY = -40;
  sized->SetShadow(shadow);
  for (uint8_t align : {0, 1, 2}) {
    TCDText* t = texttest::AddText(front, {40 + align * 120, 300, 150 + align * 120, 440},
                                   QStringLiteral("Wave\nYz"), 26);
    t->SetVertAlign(align);
    t->SetTransparent(align != 1);
    t->SetTransparency(align == 2 ? 40 : 0);
  }
  QTemporaryDir dir;
  const auto exported = [&](int bandRows) {
    const QString file = dir.filePath(QStringLiteral("t%1.bmp").arg(bandRows));
    TExportOptions options = Quiet();
    options.BandRows = bandRows;
    EXPECT_TRUE(front->ExportToFile(file, 450, true, false, options));
    imaging::TDibGraphic read;
    read.LoadFromFile(file);
    return read.Image();
  };
  const QImage whole = exported(1 << 20);
  ASSERT_EQ(whole.size(), ExpectedSize(v.label, siFront, 450, true));
  for (int bandRows : {32, 64, 96, 160})
    EXPECT_EQ(FirstDifferentRow(exported(bandRows), whole), -1) << "bands of " << bandRows;
}

// Each writer's file as another program reads it: the format named by the extension, the
// size and the resolution, below and above the rendering limit.
TEST(SideExport, FormatsReadBackByIdentify) {
  if (!HaveIdentify()) GTEST_SKIP() << "ImageMagick's identify is not installed";
  FakeHost host;
  View v;
  QTemporaryDir dir;
  struct Case {
    const char* ext;
    const char* format;
    bool resolution;
  };
  const Case cases[] = {{"png", "PNG", true}, {"jpg", "JPEG", true}, {"tif", "TIFF", true},
                        {"bmp", "BMP3", true}, {"pcx", "PCX", true},
                        {"tga", "TGA", false}};  // a TGA file states no resolution
  for (const Case& c : cases) {
    for (int dpi : {300, 1200}) {
      SCOPED_TRACE(testing::Message() << c.ext << " " << dpi);
      const QString file = dir.filePath(QStringLiteral("front.%1").arg(QLatin1String(c.ext)));
      ASSERT_TRUE(v.label.FFront->ExportToFile(file, dpi, true, false, Quiet()));
      const Identified id = Identify(file);
      EXPECT_EQ(id.frames, 1);
      EXPECT_EQ(id.format, QLatin1String(c.format));
      EXPECT_EQ(QSize(id.width, id.height), ExpectedSize(v.label, siFront, dpi, true));
      if (!c.resolution) continue;
      EXPECT_NEAR(id.xdpi, dpi, 0.5);
      EXPECT_NEAR(id.ydpi, dpi, 0.5);
    }
  }
}

// PDF and metafile exports as other programs read them: poppler finds one picture of the
// part's size at the resolution; emf2svg draws the metafile's picture at the part's size.
TEST(SideExport, PdfAndMetafileReadBackByOtherReaders) {
  const bool pdf = QFileInfo::exists(QStringLiteral("/usr/bin/pdfimages"));
  const bool emf = QFileInfo::exists(QStringLiteral("/usr/bin/emf2svg-conv"));
  if (!pdf || !emf) GTEST_SKIP() << "poppler's pdfimages or emf2svg-conv is not installed";
  FakeHost host;
  View v;
  QTemporaryDir dir;
  for (int dpi : {300, 1200}) {
    SCOPED_TRACE(dpi);
    const QSize size = ExpectedSize(v.label, siFront, dpi, true);
    const QString pdfFile = dir.filePath(QStringLiteral("front%1.pdf").arg(dpi));
    ASSERT_TRUE(v.label.FFront->ExportToFile(pdfFile, dpi, true, false, Quiet()));
    const Identified p = PdfImage(pdfFile);
    EXPECT_EQ(p.frames, 1);
    EXPECT_EQ(QSize(p.width, p.height), size);
    EXPECT_NEAR(p.xdpi, dpi, 1);
    EXPECT_NEAR(p.ydpi, dpi, 1);
    // (emf2svg reads no metafile of a hundred megabytes: the one above the limit is smaller.)
    if (dpi > 600) dpi = 700;
    const QSize emfSize = ExpectedSize(v.label, siFront, dpi, true);
    const QString emfFile = dir.filePath(QStringLiteral("front%1.emf").arg(dpi));
    ASSERT_TRUE(v.label.FFront->ExportToFile(emfFile, dpi, true, false, Quiet()));
    const Identified e = EmfImage(emfFile, dir.filePath(QStringLiteral("front%1.svg").arg(dpi)));
    EXPECT_EQ(e.frames, 1);
    EXPECT_EQ(QSize(e.width, e.height), emfSize);
  }
}

// The sleeve above the rendering limit: the sheet of the enlarged faces, to the pixel (at 1000
// dots per inch 4916 x 10634 for the standard sleeve), with the flap, the first face and the
// second face where the sheet's rule puts them.
TEST(SideExport, SleeveAboveTheRenderingLimitIsTheSheetOfTheEnlargedFaces) {
  FakeHost host;
  View v;
  QTemporaryDir dir;
  for (int dpi : {1000, 1200}) {
    SCOPED_TRACE(dpi);
    const QString file = dir.filePath(QStringLiteral("sleeve%1.jpg").arg(dpi));
    ASSERT_TRUE(v.label.FSleeve->ExportToFile(file, dpi, false, false, Quiet()));
    imaging::TDibGraphic read;
    read.LoadFromFile(file);
    EXPECT_EQ(QSize(read.Width(), read.Height()), ExpectedSize(v.label, siSleeve, dpi, false));
  }
  const QSize standard = ExpectedSize(v.label, siSleeve, 1000, false);
  EXPECT_EQ(standard, QSize(4916, 10634));
}

// Above the pixel limit of the formats written whole, the refusal names the formats that can
// hold the picture, and nothing is written; PNG writes it. (The pixel limit is lowered so that
// the rendering fits and its enlargement does not.)
TEST(SideExport, TooLargeForAWholePictureFormatSaysPngOrJpeg) {
  FakeHost host;
  View v;
  QTemporaryDir dir;
  imaging::SetPixelLimit(10'000'000);
  for (const char* ext : {"tif", "bmp", "pcx", "tga", "emf", "pdf"}) {
    SCOPED_TRACE(ext);
    const QString file = dir.filePath(QStringLiteral("front.%1").arg(QLatin1String(ext)));
    try {
      v.label.FFront->ExportToFile(file, 1200, false, false, Quiet());
      ADD_FAILURE() << "no refusal";
    } catch (const EExportError& e) {
      const QString text = QString::fromUtf8(e.what());
      EXPECT_TRUE(text.contains(QStringLiteral("PNG")) && text.contains(QStringLiteral("JPEG"))) << e.what();
      EXPECT_TRUE(text.contains(QString::fromLatin1(ext).toUpper())) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(file));
  }
  const QString png = dir.filePath(QStringLiteral("front.png"));
  EXPECT_TRUE(v.label.FFront->ExportToFile(png, 1200, false, false, Quiet()));
  imaging::SetPixelLimit(0);
}

// A TIFF is written in strips of about 64 KB, not one row each.
TEST(SideExport, TiffStripsAreAbout64KB) {
  FakeHost host;
  View v;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("front.tif"));
  ASSERT_TRUE(v.label.FFront->ExportToFile(file, 600, true, false, Quiet()));
  if (!HaveIdentify()) GTEST_SKIP() << "ImageMagick's identify is not installed";
  const int rows = RunProgram(QStringLiteral("identify"), {QStringLiteral("-format"),
                                                    QStringLiteral("%[tiff:rows-per-strip]"), file})
                       .value_or(QString())
                       .trimmed()
                       .toInt();
  ASSERT_GT(rows, 0);
  const QSize size = ExpectedSize(v.label, siFront, 600, true);
  const int64_t stripBytes = int64_t(rows) * size.width() * 3;
  EXPECT_GT(stripBytes, 32 * 1024);
  EXPECT_LE(stripBytes, 64 * 1024 + size.width() * 3);
}

// A booklet of three pages: one TIFF of three pages, or three PNG files named after the first.
TEST(SideExport, BookletPages) {
  FakeHost host;
  View v;
  v.label.FBooklet->AddPage();
  v.label.FBooklet->AddPage();
  v.label.FBooklet->SetPageIndex(1);
  QTemporaryDir dir;
  const QSize size = ExpectedSize(v.label, siBooklet, 200, false);

  // As TIFF pages, also above the rendering limit (the enlarged pages appended one by one).
  for (int dpi : {200, 1200}) {
    SCOPED_TRACE(dpi);
    const QString tif = dir.filePath(QStringLiteral("booklet%1.tif").arg(dpi));
    ASSERT_TRUE(v.label.FBooklet->ExportToFile(tif, dpi, false, false, Quiet()));
    const QByteArray bytes = imaging::ReadFileCapped(tif);
    EXPECT_EQ(imaging::TTiffGraphic::PageCount(bytes), 3);
    if (HaveIdentify()) {
      const Identified id = Identify(tif);
      EXPECT_EQ(id.frames, 3);
      EXPECT_EQ(QSize(id.width, id.height), ExpectedSize(v.label, siBooklet, dpi, false));
      for (double d : id.frameDpi) EXPECT_NEAR(d, dpi, 0.5);
    }
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);

  const QString png = dir.filePath(QStringLiteral("cover.png"));
  ASSERT_TRUE(v.label.FBooklet->ExportToFile(png, 200, false, false, Quiet()));
  for (const QString& name : {QStringLiteral("cover.png"), QStringLiteral("cover (2).png"),
                              QStringLiteral("cover (3).png")}) {
    SCOPED_TRACE(name.toStdString());
    imaging::TDibGraphic read;
    read.LoadFromFile(dir.filePath(name));
    EXPECT_EQ(QSize(read.Width(), read.Height()), size);
    EXPECT_NEAR(read.XDotsPerInch(), 200, 0.05);
  }
  EXPECT_EQ(v.label.FBooklet->FPageIndex, 1);
}

TEST(SideExport, FurtherPageFilesAreNotReplacedSilently) {
  FakeHost host;
  View v;
  v.label.FBooklet->AddPage();
  QTemporaryDir dir;
  const QString png = dir.filePath(QStringLiteral("cover.png"));
  const QString second = dir.filePath(QStringLiteral("cover (2).png"));
  {
    QFile f(second);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("mine");
  }
  EXPECT_THROW(v.label.FBooklet->ExportToFile(png, 96, false, false, Quiet()), EExportError);
  EXPECT_FALSE(QFileInfo::exists(png));  // nothing written
  QFile f(second);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("mine"));
  f.close();

  TExportOptions replace = Quiet();
  replace.ReplaceFurtherFiles = true;
  ASSERT_TRUE(v.label.FBooklet->ExportToFile(png, 96, false, false, replace));
  EXPECT_EQ(imaging::DetectFileKind(imaging::ReadFileCapped(second)), imaging::FileKind::Png);
  EXPECT_EQ(ExportFileNames(png, 3),
            QStringList({png, second, dir.filePath(QStringLiteral("cover (3).png"))}));
  EXPECT_EQ(ExportFileNames(dir.filePath(QStringLiteral("b.tiff")), 3).size(), 1);
}

// A name whose extension no writer writes is refused before anything is written, never saved
// in another format under that name.
TEST(SideExport, ExtensionsWithoutWriterAreRefused) {
  FakeHost host;
  View v;
  QTemporaryDir dir;
  for (const char* name : {"a.gif", "a.ico", "a.wmf", "a.xyz", "noext", "a.PNG.txt"}) {
    SCOPED_TRACE(name);
    const QString file = dir.filePath(QLatin1String(name));
    EXPECT_THROW(v.label.FFront->ExportToFile(file, 96, false, false, Quiet()), EExportError);
    EXPECT_FALSE(QFileInfo::exists(file));
  }
  EXPECT_EQ(ExportFormatOfFileName(QStringLiteral("x.JPG")), imaging::kFormatJpeg);
  EXPECT_EQ(ExportFormatOfFileName(QStringLiteral("x.tiff")), imaging::kFormatTiff);
  EXPECT_EQ(ExportFormatOfFileName(QStringLiteral("x.emf")), imaging::kFormatMetafile);
}

// The progress window: "Exporting..." with two steps a page, hidden at the end; Cancel stops
// after the current step and keeps what was written. Without a progress window nothing can
// cancel, even with a window that would answer Cancel.
TEST(SideExport, ProgressAndCancel) {
  FakeHost host;
  View v;
  v.label.FBooklet->AddPage();
  v.label.FBooklet->AddPage();
  QTemporaryDir dir;
  const QString png = dir.filePath(QStringLiteral("b.png"));

  FakeProgress full;
  ASSERT_TRUE(v.label.FBooklet->ExportToFile(png, 96, false, true, Quiet(&full)));
  EXPECT_EQ(full.shownMessage, QStringLiteral("Exporting..."));
  EXPECT_EQ(full.shownMax, 6);
  EXPECT_EQ(full.steps, 6);
  EXPECT_EQ(full.hides, 1);

  QTemporaryDir dir2;
  const QString png2 = dir2.filePath(QStringLiteral("b.png"));
  FakeProgress cancel;
  cancel.cancelAfter = 2;  // Cancel pressed while the first page was saved
  EXPECT_FALSE(v.label.FBooklet->ExportToFile(png2, 96, false, true, Quiet(&cancel)));
  EXPECT_EQ(cancel.hides, 1);
  EXPECT_EQ(QDir(dir2.path()).entryList(QDir::Files), QStringList{QStringLiteral("b.png")});
  EXPECT_EQ(v.label.FZoom, 100);

  FakeProgress alwaysCancelled;
  alwaysCancelled.cancelAfter = 0;
  const QString quiet = dir2.filePath(QStringLiteral("quiet.png"));
  EXPECT_TRUE(v.label.FFront->ExportToFile(quiet, 96, false, false, Quiet(&alwaysCancelled)));
  EXPECT_TRUE(QFileInfo::exists(quiet));
  EXPECT_EQ(alwaysCancelled.shows, 0);
}

// Cancel while a page is drawn and written, enlarged or not: the file is left as it was (here:
// none), the design as it was.
TEST(SideExport, CancelWhileAPageIsDrawnAndWritten) {
  FakeHost host;
  View v;
  QTemporaryDir dir;
  for (int dpi : {1200, 300}) {
    SCOPED_TRACE(dpi);
    const QString png = dir.filePath(QStringLiteral("big.png"));
    FakeProgress progress;
    progress.cancelOnPoll = 3;  // after the first step's question, during the bands
    TExportOptions options = Quiet(&progress);
    options.BandRows = 256;
    EXPECT_FALSE(v.label.FDVDBox->ExportToFile(png, dpi, true, true, options));
    EXPECT_GE(progress.polls, 3);
    EXPECT_EQ(progress.steps, 1);
    EXPECT_EQ(progress.hides, 1);
    EXPECT_FALSE(QFileInfo::exists(png));
    EXPECT_EQ(v.label.FZoom, 100);
    EXPECT_FALSE(v.label.FPrinting);
  }
}

// A failed write leaves the design as it was and reports the failure.
TEST(SideExport, WriteErrorRestoresTheDesign) {
  FakeHost host;
  View v;
  v.label.SetCurrentSide(siInside);
  v.label.FBooklet->SetPageIndex(0);
  const TPoint origin = v.label.FFront->FOrigin;
  const QString file = QStringLiteral("/nonexistent-folder-for-export/x.png");
  for (int dpi : {300, 1200}) {
    SCOPED_TRACE(dpi);
    EXPECT_THROW(v.label.FFront->ExportToFile(file, dpi, true, false, Quiet()),
                 imaging::EImageError);
    EXPECT_EQ(v.label.FZoom, 100);
    EXPECT_EQ(v.label.FCanvas, &v.canvas);
    EXPECT_EQ(v.label.FCurrentSide, siInside);
    EXPECT_FALSE(v.label.FPrinting);
    EXPECT_FALSE(v.label.FPrintOverEdge);
    EXPECT_EQ(v.label.FFront->FOrigin, origin);
  }
}

// Resolution 0 is the screen's: no enlargement, 96 dots per inch in the file.
TEST(SideExport, ScreenResolution) {
  FakeHost host;
  View v;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("s.jpg"));
  ASSERT_TRUE(v.label.FDVDBox->ExportToFile(file, 0, false, false, Quiet()));
  imaging::TDibGraphic read;
  read.LoadFromFile(file);
  EXPECT_EQ(QSize(read.Width(), read.Height()), ExpectedSize(v.label, siDVDBox, 96, false));
  EXPECT_NEAR(read.XDotsPerInch(), 96, 0.05);
}
