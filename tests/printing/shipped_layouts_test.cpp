// The layouts the program ships for common label stock.
#include "layout_test_util.h"
#include "platform/shell/folders.h"
#include "printing/print_layout.h"

#include <QDir>
#include <QFile>
#include <QRectF>

#include <gtest/gtest.h>

namespace {

QString ShippedFolder() { return shell::ProgramFolder() + QStringLiteral("Layouts/"); }

QStringList ShippedFiles() {
  return QDir(ShippedFolder()).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
}

// The label's printed rectangle on the sheet, in layout units.
QRectF Printed(const TPlacedPrintItem& p) {
  const int kind = p.FItem->FKind;
  const double w = kind == 6 ? 2 * p.FWidth : p.FWidth;  // a booklet sheet is two pages wide
  const double h = kind == 4 ? p.FWidth : p.FHeight;     // a disc's height is its hole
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
    QSizeF page(layout->FCustomPageWidth, layout->FCustomPageHeight);
    ASSERT_GT(page.width(), 0);
    ASSERT_LT(page.width(), page.height());  // given in portrait sense
    if (layout->FOrientation == 2) page.transpose();
    const QRectF sheet(QPointF(0, 0), page);
    std::vector<QRectF> placed;
    for (const auto& p : layout->FPlacedItems) {
      // Every label has its own size, so that the design can take it over.
      ASSERT_GT(p->FWidth, 0);
      ASSERT_GT(p->FHeight, 0);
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
    const bool letter = qAbs(layout->ToInches(layout->FCustomPageWidth) - 8.5) < 0.01;
    if (!letter) {
      EXPECT_NEAR(layout->ToInches(layout->FCustomPageWidth) * 25.4, 210, 0.01) << name.toStdString();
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
      if (!(letter && k == 7)) EXPECT_GT((count[{letter, k}]), 0) << letter << " kind " << k;
}

}  // namespace
