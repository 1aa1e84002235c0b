// The templates that come with the program are designs made with the program's own model.
// This file builds them; run with QUILLORA_WRITE_TEMPLATES=<folder> to write them there
// (resources/Templates holds the copies that ship). The other tests read the shipped files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "core/document/back_side.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/document/dvd_box.h"
#include "core/objects/cd_shape.h"
#include "core/objects/circled_text.h"
#include "core/objects/cd_text.h"
#include "core/objects/spine_text.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/richtext/rich_text.h"

namespace {

// One paragraph per line in one face, size and colour; align: "ql", "qc" or "qr".
QByteArray Rtf(const QStringList& lines, int points, bool bold, QRgb color, const char* align = "qc",
               const char* face = "Arial") {
  QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 ";
  rtf += face;
  rtf += ";}}{\\colortbl ;\\red" + QByteArray::number(qRed(color)) + "\\green" +
         QByteArray::number(qGreen(color)) + "\\blue" + QByteArray::number(qBlue(color)) + ";}";
  for (const QString& line : lines) {
    rtf += "\\pard\\";
    rtf += align;
    rtf += "\\cf1\\f0\\fs" + QByteArray::number(points * 2) + (bold ? "\\b " : "\\b0 ");
    rtf += line.toLatin1() + "\\par";
  }
  rtf += "}";
  return rtf;
}

TCDText* AddText(TCDSide* side, const TRect& r, const QByteArray& rtf) {
  auto* t = new TCDText(side);
  t->FBounds = r;
  t->GetRichEdit().LoadRtf(rtf);
  side->FObjects->Add(t);
  return t;
}

TCDShape* AddShape(TCDSide* side, const TRect& r, uint8_t figure, TColor from, TColor to,
                   uint8_t gradient) {
  auto* s = new TCDShape(side);
  s->FBounds = r;
  s->FShapeType = figure;
  s->FBrushStyle = kGradientBrushStyle;
  s->FGradType = gradient;
  s->FBrushColor = from;
  s->FSecondColor = to;
  s->FPenWidth = 0;
  s->FPenColor = to;
  side->FObjects->Add(s);
  return s;
}

// A background reaches an eighth of an inch beyond its part, into the bleed that printing
// over the edge adds.
constexpr int kBleed = 12;

// TColor is 0x00BBGGRR.
constexpr TColor Bgr(int r, int g, int b) { return static_cast<TColor>(r | (g << 8) | (b << 16)); }

const QStringList kTracks = {
    "1. Harbour Lights  3:42",    "2. Paper Moon Parade  4:05", "3. Northern Line  3:18",
    "4. Quiet Hours  5:11",       "5. Salt and Cedar  3:57",    "6. The Long Way Home  4:26",
    "7. Lanterns  2:59",          "8. Weather Vane  4:40",      "9. Last Train Out  6:02"};

void ShowOnly(TCDLabel& label, std::initializer_list<int> parts) {
  for (int i = 0; i < kSideCount; ++i) label.GetSide(i)->SetVisible(false);
  for (int p : parts) label.GetSide(p)->SetVisible(true);
  label.SetCurrentSide(*parts.begin());
}

// A new design as it is: every part, nothing on them (the wizard starts from it).
void BuildDefault(TCDLabel&) {}

// A jewel case: front with title and artist, the back inlay with the track list and the spine,
// and the disc with the title on its rim.
void BuildJewelCase(TCDLabel& label) {
  ShowOnly(label, {siFront, siInside, siBack, siDisc});
  TCDSide* front = label.GetSide(siFront);
  AddShape(front, {-kBleed, -kBleed, 456 + kBleed, 451 + kBleed}, stRectangle, Bgr(24, 44, 92), Bgr(86, 140, 210), 1);
  AddShape(front, {128, 150, 328, 350}, stEllipse, Bgr(250, 214, 120), Bgr(214, 96, 40), 5);
  AddText(front, {20, 30, 436, 110}, Rtf({"Harbour Lights"}, 30, true, qRgb(255, 255, 255)));
  AddText(front, {20, 370, 436, 420}, Rtf({"The Lantern Quartet"}, 16, false, qRgb(230, 236, 250)));

  TCDSide* inside = label.GetSide(siInside);
  AddText(inside, {40, 40, 416, 411},
          Rtf({"Recorded at the Old Boathouse,", "autumn sessions.", "",
               "Thanks to everyone who came along."},
              12, false, qRgb(40, 40, 60)));

  TCDSide* back = label.GetSide(siBack);
  AddShape(back, {24, -kBleed, 547, 444 + kBleed}, stRectangle, Bgr(236, 240, 248), Bgr(196, 210, 234), 1);
  AddText(back, {60, 30, 510, 80}, Rtf({"Harbour Lights"}, 20, true, qRgb(24, 44, 92)));
  AddText(back, {60, 100, 510, 400}, Rtf(kTracks, 12, false, qRgb(30, 30, 30), "ql"));
  if (auto* b = dynamic_cast<TBackSide*>(back); b && b->FSpine)
    b->FSpine->GetRichEdit().LoadRtf(
        Rtf({"THE LANTERN QUARTET - HARBOUR LIGHTS"}, 9, true, qRgb(24, 44, 92)));

  TCDSide* disc = label.GetSide(siDisc);
  AddShape(disc, {12, 12, 454, 454}, stEllipse, Bgr(86, 140, 210), Bgr(24, 44, 92), 5);
  auto* rim = new TCDCircledText(disc);
  rim->FBounds = {32, 32, 434, 434};
  rim->GetRichEdit().LoadRtf(Rtf({"HARBOUR LIGHTS * THE LANTERN QUARTET"}, 20, true,
                                 qRgb(255, 255, 255)));
  disc->FObjects->Add(rim);
}

// The disc part has a margin of an eighth of an inch (12 pixels) around the disc.
// A disc label: a ring of colour, circled text on the top and bottom rims and a title.
void BuildDisc(TCDLabel& label) {
  ShowOnly(label, {siDisc});
  TCDSide* disc = label.GetSide(siDisc);
  AddShape(disc, {12, 12, 454, 454}, stEllipse, Bgr(255, 236, 200), Bgr(232, 120, 60), 5);
  auto* top = new TCDCircledText(disc);
  top->FBounds = {26, 26, 440, 440};
  top->GetRichEdit().LoadRtf(Rtf({"SUMMER PHOTOS 2026"}, 22, true, qRgb(120, 30, 20)));
  disc->FObjects->Add(top);
  auto* bottom = new TCDCircledText(disc);
  bottom->FBounds = {26, 26, 440, 440};
  bottom->SetInsideOut(true);
  bottom->SetAngle(180);
  bottom->GetRichEdit().LoadRtf(Rtf({"backup disc 1 of 2"}, 16, false, qRgb(120, 30, 20)));
  disc->FObjects->Add(bottom);
  AddText(disc, {132, 122, 333, 172}, Rtf({"Holidays"}, 24, true, qRgb(90, 30, 20)));
}

// A DVD box cover: back, spine and front on one sheet.
void BuildDvd(TCDLabel& label) {
  ShowOnly(label, {siDVDBox});
  TCDSide* dvd = label.GetSide(siDVDBox);
  AddShape(dvd, {-kBleed, -kBleed, 1002 + kBleed, 692 + kBleed}, stRectangle, Bgr(16, 16, 24), Bgr(60, 40, 90), 2);
  AddShape(dvd, {640, 170, 920, 450}, stEllipse, Bgr(255, 220, 140), Bgr(180, 60, 40), 5);
  AddText(dvd, {540, 40, 990, 140}, Rtf({"NIGHT FERRY"}, 40, true, qRgb(255, 230, 180)));
  AddText(dvd, {540, 560, 990, 640}, Rtf({"A film about the last crossing"}, 16, false,
                                         qRgb(230, 220, 240)));
  AddText(dvd, {40, 60, 440, 420},
          Rtf({"The last ferry of the season leaves at midnight.",
               "Six passengers, one storm and a lighthouse that",
               "nobody has kept for twenty years.", "", "Running time 94 minutes"},
              12, false, qRgb(230, 230, 240), "ql"));
  if (auto* box = dynamic_cast<TDVDBox*>(dvd); box && box->FSpine)
    box->FSpine->GetRichEdit().LoadRtf(Rtf({"NIGHT FERRY"}, 12, true, qRgb(255, 230, 180)));
}

struct TemplateCase {
  const char* file;
  std::function<void(TCDLabel&)> build;
  std::vector<int> visible;  // parts shown
  std::vector<std::pair<int, int>> objects;  // part, number of objects
};

const std::vector<TemplateCase>& Templates() {
  static const std::vector<TemplateCase> cases = {
      {"Default.vpz", BuildDefault, {0, 1, 2, 3, 4, 5, 6, 7}, {{siFront, 0}}},
      {"Jewel Case.vpz", BuildJewelCase, {siFront, siInside, siBack, siDisc},
       {{siFront, 4}, {siInside, 1}, {siBack, 3}, {siDisc, 2}}},
      {"Disc Label.vpz", BuildDisc, {siDisc}, {{siDisc, 4}}},
      {"DVD Cover.vpz", BuildDvd, {siDVDBox}, {{siDVDBox, 5}}},
  };
  return cases;
}

QString ShippedTemplates() { return QStringLiteral(QUILLORA_SOURCE_DIR "/resources/Templates/"); }

}  // namespace

TEST(StartupTemplates, WriteWhenAsked) {
  const QString out = qEnvironmentVariable("QUILLORA_WRITE_TEMPLATES");
  if (out.isEmpty()) GTEST_SKIP() << "set QUILLORA_WRITE_TEMPLATES to write the templates";
  QDir().mkpath(out);
  for (const TemplateCase& c : Templates()) {
    TCDLabel label;
    c.build(label);
    QFile f(QDir(out).filePath(QLatin1String(c.file)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(label.SaveToBytes(false));
  }
}

// Every shipped template reads, shows the parts it was made for and holds its objects; and it
// is what the builder above makes today (so the shipped bytes never drift from the model).
TEST(StartupTemplates, ShippedTemplatesReadAsBuilt) {
  for (const TemplateCase& c : Templates()) {
    SCOPED_TRACE(c.file);
    QFile f(ShippedTemplates() + QLatin1String(c.file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TCDLabel label;
    label.LoadFromStream(f.readAll(), false);
    for (int i = 0; i < kSideCount; ++i) {
      const bool expected = std::find(c.visible.begin(), c.visible.end(), i) != c.visible.end();
      EXPECT_EQ(label.GetSide(i)->FVisible, expected) << "part " << i;
    }
    for (const auto& [part, count] : c.objects)
      EXPECT_EQ(label.GetSide(part)->FObjects->GetCount(), count) << "part " << part;
    TCDLabel built;
    c.build(built);
    TCDLabel rebuilt;
    rebuilt.LoadFromStream(built.SaveToBytes(false), false);
    EXPECT_EQ(label.SaveToBytes(false), rebuilt.SaveToBytes(false));
  }
}

// Every shipped template's background reaches into the bleed: each part that has a bleed,
// exported with it, shows at its outer edge a colour wherever it shows one just inside the
// trim (corners and the middle of each edge), never a white strip.
TEST(StartupTemplates, BackgroundsCoverTheBleed) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  int checked = 0;
  for (const TemplateCase& c : Templates()) {
    QFile f(ShippedTemplates() + QLatin1String(c.file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TCDLabel label;
    label.LoadFromStream(f.readAll(), false);
    label.SetPrintOverEdge(true);
    for (int part : c.visible) {
      TCDSide* side = label.GetSide(part);
      if (!side->HasBleed()) continue;
      SCOPED_TRACE(testing::Message() << c.file << ", part " << part);
      const QString file = dir.filePath(QStringLiteral("part%1.png").arg(part));
      ASSERT_TRUE(side->ExportToFile(file, 96, true, false));
      imaging::TDibGraphic read;
      read.LoadFromFile(file);
      const int b = side->BleedPixels(100);  // 96 dots per inch: the design's own pixels
      const int w = read.Width(), h = read.Height();
      ASSERT_GT(b, 2);
      struct Probe {
        int outX, outY, inX, inY;
        const char* where;
      };
      const Probe probes[] = {
          {1, 1, b + 1, b + 1, "top left"},           {w - 2, 1, w - b - 2, b + 1, "top right"},
          {1, h - 2, b + 1, h - b - 2, "bottom left"}, {w - 2, h - 2, w - b - 2, h - b - 2, "bottom right"},
          {w / 2, 1, w / 2, b + 1, "top"},             {w / 2, h - 2, w / 2, h - b - 2, "bottom"},
          {1, h / 2, b + 1, h / 2, "left"},            {w - 2, h / 2, w - b - 2, h / 2, "right"}};
      for (const Probe& p : probes) {
        if (read.PixelRgb(p.inX, p.inY) == 0xFFFFFFu) continue;  // nothing drawn at the trim there
        ++checked;
        EXPECT_NE(read.PixelRgb(p.outX, p.outY), 0xFFFFFFu) << p.where;
      }
    }
  }
  EXPECT_GT(checked, 0) << "no template has a background at its trim";
}

// ---- a busy design for timing the start ------------------------------------------------------

#include "core/objects/cd_group.h"
#include "core/objects/cd_image.h"
#include "platform/imaging/dib_graphic.h"

namespace {

// Thirty objects on a part: shapes, texts and groups of two shapes.
void FillBusy(TCDSide* side) {
  for (int i = 0; i < 30; ++i) {
    const TRect r{10 + (i % 6) * 70, 10 + (i / 6) * 80, 10 + (i % 6) * 70 + 60, 10 + (i / 6) * 80 + 60};
    if (i % 6 == 5) {
      auto* g = new TCDObjectGroup(side);
      auto* a = new TCDShape(side);
      a->FBounds = r;
      auto* b = new TCDShape(side);
      b->FBounds = r.Offset(5, 5);
      b->FShapeType = stEllipse;
      g->FObjects.Add(a);
      g->FObjects.Add(b);
      g->UpdateBounds();
      side->FObjects->Add(g);
    } else if (i % 6 == 4) {
      auto* t = new TCDText(side);
      t->FBounds = r;
      t->SetText(QStringLiteral("Line %1 of the design").arg(i));
      side->FObjects->Add(t);
    } else {
      AddShape(side, r, static_cast<uint8_t>(i % 5), Bgr(40 * (i % 6), 90, 200), Bgr(20, 20, 60), 1 + i % 20);
    }
  }
}

// A 12-megapixel photo-like picture, as the JPEG bytes of a camera file.
std::unique_ptr<imaging::TDibGraphic> Photo12(int seed) {
  QImage image(4240, 2830, QImage::Format_BGR888);
  for (int y = 0; y < image.height(); ++y) {
    uchar* line = image.scanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      line[3 * x] = static_cast<uchar>((x + y + seed * 40) >> 5);
      line[3 * x + 1] = static_cast<uchar>((y >> 4) + seed * 20);
      line[3 * x + 2] = static_cast<uchar>(x >> 5);
    }
  }
  imaging::TJpegGraphic encoder;
  encoder.SetImage(image);
  auto g = std::make_unique<imaging::TJpegGraphic>();
  g->LoadFromBytes(encoder.SaveToBytes());
  return g;
}

}  // namespace

// QUILLORA_WRITE_BUSY_DESIGN=<file> writes eight parts of thirty objects each with five
// 12-megapixel photos on the front (the design the start-up time is measured with).
TEST(StartupSamples, WriteBusyDesignWhenAsked) {
  const QString out = qEnvironmentVariable("QUILLORA_WRITE_BUSY_DESIGN");
  if (out.isEmpty()) GTEST_SKIP() << "set QUILLORA_WRITE_BUSY_DESIGN to write the design";
  TCDLabel label;
  for (int i = 0; i < kSideCount; ++i) FillBusy(label.GetSide(i));
  TCDSide* front = label.GetSide(siFront);
  for (int p = 0; p < 5; ++p) {
    auto* pic = new TCDImage(front);
    pic->SetGraphic(Photo12(p));
    pic->FBounds = {20 + 60 * p, 20 + 50 * p, 20 + 60 * p + 212, 20 + 50 * p + 142};
    front->FObjects->Add(pic);
  }
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(label.SaveToBytes(false));
}
