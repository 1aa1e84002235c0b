// The layouts the program ships for common label stock.
#include "core/document/business.h"
#include "core/document/cd_label.h"
#include "layout_test_util.h"
#include "platform/printer/dev_mode.h"
#include "platform/printer/print_device.h"
#include "platform/shell/folders.h"
#include "printing/label_print.h"
#include "printing/print_layout.h"
#include "print_settings_host.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace {

QString ShippedFolder() { return shell::ProgramFolder() + QStringLiteral("Layouts/"); }

QStringList ShippedFiles() {
  return QDir(ShippedFolder()).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
}

// The label's printed rectangle on the sheet, in layout units.
QRectF Printed(const TPlacedPrintItem& p) {
  const int kind = p.FItem->FKind;
  const double w = kind == 6 ? 2 * p.Width() : p.Width();  // a booklet sheet is two pages wide
  const double h = kind == 4 ? p.Width() : p.Height();     // a disc's height is its hole
  return QRectF(p.GetLeft(), p.GetTop(), w, h);
}

TEST(ShippedLayouts, EveryFileReadsAndIsWrittenBackByteForByte) {
  const QStringList files = ShippedFiles();
  ASSERT_FALSE(files.isEmpty()) << ShippedFolder().toStdString();
  const auto kinds = layouttest::DefaultKinds();
  for (const QString& name : files) {
    SCOPED_TRACE(name.toStdString());
    QFile f(ShippedFolder() + name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    std::unique_ptr<TPrintLayout> layout;
    ASSERT_NO_THROW(layout = TPrintLayout::Create(ShippedFolder() + name, kinds));
    EXPECT_EQ(layout->SaveToBytes(), bytes);
    EXPECT_EQ(UniqueLayoutFileName(QString(), layout->FName, false), name);
    EXPECT_FALSE(layout->FPlacedItems.empty());
  }
}

TEST(ShippedLayouts, LabelsLieOnTheSheetWithoutOverlapping) {
  const auto kinds = layouttest::DefaultKinds();
  for (const QString& name : ShippedFiles()) {
    SCOPED_TRACE(name.toStdString());
    auto layout = TPrintLayout::Create(ShippedFolder() + name, kinds);
    ASSERT_FALSE(layout->FPrinterPageSize);
    QSizeF page(layout->CustomPageWidth(), layout->CustomPageHeight());
    ASSERT_GT(page.width(), 0);
    ASSERT_LT(page.width(), page.height());  // given in portrait sense
    if (layout->FOrientation == 2) page.transpose();
    const QRectF sheet(QPointF(0, 0), page);
    std::vector<QRectF> placed;
    for (const auto& p : layout->FPlacedItems) {
      // Every label has its own size, so that the design can take it over.
      ASSERT_GT(p->Width(), 0);
      ASSERT_GT(p->Height(), 0);
      const QRectF r = Printed(*p);
      EXPECT_TRUE(sheet.contains(r)) << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height();
      for (const QRectF& other : placed) EXPECT_FALSE(r.intersects(other));
      placed.push_back(r);
    }
  }
}

TEST(ShippedLayouts, CoverTheCommonStock) {
  // Each of the label kinds people buy sheets for, on A4 and on US Letter.
  const QStringList files = ShippedFiles();
  const auto kinds = layouttest::DefaultKinds();
  std::map<std::pair<bool, int>, int> count;  // (letter, kind) -> layouts
  for (const QString& name : files) {
    auto layout = TPrintLayout::Create(ShippedFolder() + name, kinds);
    const bool letter = qAbs(layout->ToInches(layout->CustomPageWidth()) - 8.5) < 0.01;
    if (!letter) {
      EXPECT_NEAR(layout->ToInches(layout->CustomPageWidth()) * 25.4, 210, 0.01) << name.toStdString();
    }
    for (int k : {1, 3, 4, 5, 6, 7})
      for (const auto& p : layout->FPlacedItems)
        if (p->FItem->FKind == k) {
          ++count[{letter, k}];
          break;
        }
  }
  // Business-card discs on US Letter come as a 3 x 3 grid of upright cards, which the
  // business card (a landscape part) cannot be placed on.
  for (bool letter : {false, true})
    for (int k : {1, 3, 4, 5, 6, 7})
      if (!(letter && k == 7)) {
        EXPECT_GT((count[{letter, k}]), 0) << letter << " kind " << k;
      }
}

// A printer that paints the job onto one sheet picture, its printable area the whole sheet.
class TSheetDevice : public printer::TPainterPrintDevice {
 public:
  TSheetDevice(int dpi, QSize sheet) : dpi_(dpi), sheet_(sheet, QImage::Format_RGB32) {
    sheet_.fill(Qt::white);
  }
  printer::TDevMode* DevMode() override { return &devMode_; }
  bool SupportsCopies() const override { return true; }
  void SetCopies(int) override {}
  void SetTitle(const QString&) override {}
  void BeginDoc() override { painter_ = std::make_unique<QPainter>(&sheet_); }
  void NewPage() override {}
  void EndDoc() override { painter_.reset(); }
  void Abort() override { painter_.reset(); }
  bool Printing() const override { return painter_ != nullptr; }
  int Dpi() const override { return dpi_; }
  QPoint PrintingOffset() const override { return {}; }
  QSize PageSizePixels() const override { return sheet_.size(); }
  const QImage& Sheet() const { return sheet_; }

 protected:
  QPainter* Painter() override { return painter_.get(); }

 private:
  int dpi_;
  QImage sheet_;
  printer::TDevMode devMode_;
  std::unique_ptr<QPainter> painter_;
};

TEST(ShippedLayouts, WithBleedEveryLabelIsCoveredByItsArtworkWhole) {
  printtest::TPrintSettingsHost oneSide;
  // Every part in black, printed with bleed: each label's area on the sheet must be black
  // throughout, so that no label is misplaced (white strips on the stock) and no neighbour's
  // bleed trim cuts into it. Booklets (centred on the sheet) and sleeves (no bleed) aside.
  constexpr int dpi = 150;
  constexpr int inset = 2;  // pixels inside each edge, for the rounding of edges
  const auto kinds = layouttest::DefaultKinds();
  for (const QString& name : ShippedFiles()) {
    SCOPED_TRACE(name.toStdString());
    auto layout = TPrintLayout::Create(ShippedFolder() + name, kinds);
    TCDLabel label;
    label.SetPrintOverEdge(true);
    label.SetCutLineStyle(printer::lsNone);
    label.SetFoldLineStyle(printer::lsNone);
    label.FBusinessCard->SetCardShape(1);  // rounded corners
    for (int i = 0; i < kSideCount; ++i) label.GetSide(i)->FBackgroundColor = canvas::clBlack;
    QSizeF page(layout->ToInches(layout->CustomPageWidth()), layout->ToInches(layout->CustomPageHeight()));
    if (layout->FOrientation == 2) page.transpose();
    TSheetDevice dev(dpi, QSize(qRound(page.width() * dpi), qRound(page.height() * dpi)));
    TPrintContext ctx;
    ctx.ProcessEvents = [] {};
    PrintLabel(label, *layout, 1, 0, dev, ctx);
    const QImage& sheet = dev.Sheet();
    for (size_t i = 0; i < layout->FPlacedItems.size(); ++i) {
      const TPlacedPrintItem& p = *layout->FPlacedItems[i];
      const int kind = p.FItem->FKind;
      if (kind == 6 || kind == 8) continue;
      const double l = layout->ToInches(p.GetLeft()) * dpi;
      const double t = layout->ToInches(p.GetTop()) * dpi;
      const double w = layout->ToInches(p.Width()) * dpi;
      const double h = kind == 4 ? w : layout->ToInches(p.Height()) * dpi;
      const QPointF centre(l + w / 2, t + h / 2);
      // The hole (with bleed it prints smaller) and the card's rounded corners are left out.
      double hole = 0;
      if (kind == 4) {
        // The larger of the stock's hole and the design's (which prints scaled with the disc).
        const double stockHole = layout->ToInches(p.Height()) * dpi;
        const double designHole = label.FDiscHoleDiameter / label.FDiscDiameter * w;
        hole = std::max(stockHole, designHole) / 2 + inset;
      }
      if (kind == 7) hole = label.FCardHoleDiameter * dpi / 2 + inset;
      const double corner = kind == 7 ? label.FCardCornerDiameter * dpi / 2 + inset : 0;
      int white = 0;
      int firstX = -1, firstY = -1;
      for (int y = static_cast<int>(std::ceil(t)) + inset; y < static_cast<int>(t + h) - inset; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(sheet.constScanLine(y));
        for (int x = static_cast<int>(std::ceil(l)) + inset; x < static_cast<int>(l + w) - inset; ++x) {
          const double dx = x + 0.5 - centre.x(), dy = y + 0.5 - centre.y();
          const double r = std::hypot(dx, dy);
          if (r < hole) continue;
          if (kind == 4 && r > w / 2 - inset) continue;
          if (corner > 0 && (x < l + corner || x > l + w - corner) && (y < t + corner || y > t + h - corner))
            continue;
          if (qGray(row[x]) > 128) {
            if (white++ == 0) firstX = x, firstY = y;
          }
        }
      }
      EXPECT_EQ(white, 0) << "label " << i << " (kind " << kind << "): " << white
                          << " white pixels, the first at " << (firstX - l) * 25.4 / dpi << ", "
                          << (firstY - t) * 25.4 / dpi << " mm from its corner";
    }
  }
}

}  // namespace
