// The disc label picture for the disc-labelling drive: the disc's square at 600 dpi, no margin
// and no bleed, a BMP that states its resolution; cancelling leaves no file.
#include "printing/disc_label_picture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "core/document/cd_label.h"
#include "core/document/round_side.h"
#include "platform/imaging/dib_graphic.h"
#include "printing/label_print.h"

namespace {

// Counts the calls; answers Cancel from the given step on (0: never).
class TCountingProgress : public TPrintProgress {
 public:
  void Show(const QString& message, int max) override {
    shown = message;
    steps = max;
  }
  void Step() override { ++stepped; }
  bool Cancelled() override { return cancelAt > 0 && stepped >= cancelAt; }
  void Hide() override { ++hidden; }
  QString shown;
  int steps = 0, stepped = 0, hidden = 0, cancelAt = 0;
};

// The first and last dark pixel of a row.
std::pair<int, int> DarkRun(const QImage& picture, int row) {
  int first = -1, last = -1;
  const uchar* line = picture.constScanLine(row);
  for (int x = 0; x < picture.width(); ++x) {
    const uchar* p = line + 3 * x;
    if (p[0] + p[1] + p[2] < 3 * 128) {
      if (first < 0) first = x;
      last = x;
    }
  }
  return {first, last};
}

}  // namespace

TEST(DiscLabelPicture, TheDiscsSquareAt600DpiWithoutMarginOrBleed) {
  struct Case {
    const char* what;
    double diameter;   // 0: the design's default
    bool bleedOn;
  } cases[] = {
      {"default disc", 0, false},
      {"a disc of whole design pixels", 4.625, false},
      {"bleed switched on in the design is left out", 4.625, true},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TCDLabel label;
    if (c.diameter > 0) {
      ASSERT_TRUE(label.ApplyPlacedItemSize({4, c.diameter, 1.6, 0}));
    }
    label.SetPrintOverEdge(c.bleedOn);
    label.FDisc->FBackgroundColor = canvas::clBlack;
    const int zoomBefore = label.FZoom;
    const QString file = dir.filePath("disc.bmp");
    TCountingProgress progress;
    ASSERT_TRUE(WriteDiscLabelPicture(label, file, &progress));
    EXPECT_EQ(progress.steps, 2);
    EXPECT_EQ(progress.stepped, 2);
    EXPECT_EQ(progress.hidden, 1);
    EXPECT_FALSE(progress.shown.isEmpty());

    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(raw.read(2), QByteArray("BM"));
    raw.close();
    imaging::TDibGraphic bmp;
    bmp.LoadFromFile(file);
    EXPECT_EQ(bmp.LoadedKind(), imaging::FileKind::Bmp);
    EXPECT_NEAR(bmp.XDotsPerInch(), 600, 0.5);
    EXPECT_NEAR(bmp.YDotsPerInch(), 600, 0.5);
    const double exact = label.FDiscDiameter * 600;
    EXPECT_EQ(bmp.Width(), bmp.Height());
    // Within the design's own pixel (600 / 96 output pixels); exact for whole design pixels.
    if (std::fmod(label.FDiscDiameter * 96, 1.0) == 0) {
      EXPECT_EQ(bmp.Width(), std::lround(exact));
    } else {
      EXPECT_NEAR(bmp.Width(), exact, 600.0 / 96);
    }
    // The black disc reaches the picture's edges (no white margin, no bleed beyond it), its
    // corners and hole are white.
    const auto [first, last] = DarkRun(bmp.Image(), bmp.Height() / 4);
    EXPECT_GT(first, 0);
    const auto [left, right] = DarkRun(bmp.Image(), bmp.Height() / 2);
    EXPECT_LE(left, 2);
    EXPECT_GE(right, bmp.Width() - 3);
    EXPECT_EQ(bmp.PixelRgb(bmp.Width() / 2, bmp.Height() / 2), 0xFFFFFFu);
    EXPECT_EQ(bmp.PixelRgb(1, 1), 0xFFFFFFu);
    // The design is as it was.
    EXPECT_EQ(label.FZoom, zoomBefore);
    EXPECT_EQ(label.FPrintOverEdge, c.bleedOn);
    EXPECT_FALSE(label.FPrinting);
    EXPECT_EQ(label.FCanvas, nullptr);
  }
}

TEST(DiscLabelPicture, CancellingLeavesNoFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (int cancelAt : {1, 2}) {
    SCOPED_TRACE(cancelAt);
    TCDLabel label;
    const QString file = dir.filePath("disc.bmp");
    TCountingProgress progress;
    progress.cancelAt = cancelAt;
    EXPECT_FALSE(WriteDiscLabelPicture(label, file, &progress));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(progress.hidden, 1);
  }
}

TEST(DiscLabelPicture, AnUnwritableFolderIsAnErrorAndTheDesignStaysIntact) {
  TCDLabel label;
  const int zoom = label.FZoom;
  EXPECT_THROW(WriteDiscLabelPicture(label, QStringLiteral("/nonexistent-folder/disc.bmp")),
               imaging::EImageError);
  EXPECT_EQ(label.FZoom, zoom);
  EXPECT_FALSE(label.FPrinting);
}
