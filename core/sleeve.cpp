#include "core/sleeve.h"

#include <QPainter>

#include "core/cd_label.h"
#include "platform/base/delphi_math.h"

TSleeve::TSleeve(TCDLabel* label) : TCDSide(label) {
  // Two faces side by side; the doubling applies to the rounded face width, as whenever the
  // sizes are recomputed.
  FRect = {0, 0, 2 * InchesToPixels(0, label->FSleeveWidth), InchesToPixels(0, label->FSleeveHeight)};
}

void TSleeve::DrawBleedFrame(canvas::Canvas&, int) {}

double TSleeve::GetWidthInches() const { return PixelsToInches(FRect.Width()) / 2.0; }

double TSleeve::GetHeightInches() const {
  return 2.0 * PixelsToInches(FRect.Height()) + kSleeveFlapInches;
}

void TSleeve::MakeSheet(QImage& picture) const {
  const int w = picture.width();
  const int h = picture.height();
  if (w < 2 || h < 1 || !IsValidSideInches(FLabel->FSleeveHeight)) return;
  const int flap = std::max(0, qmath::RoundHalfEven(h * kSleeveFlapInches / FLabel->FSleeveHeight));
  const int half = w / 2;
  const int sheetWidth = qmath::RoundHalfEven(w / 2.0);
  const int64_t sheetHeight = 2 * static_cast<int64_t>(h) + flap;
  if (sheetHeight > kMaxCanvasSide * 4) return;

  QImage face = picture.convertToFormat(QImage::Format_RGB32);
  QImage sheet(sheetWidth, static_cast<int>(sheetHeight), QImage::Format_RGB32);
  sheet.fill(Qt::white);
  {
    QPainter p(&sheet);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // First face, to be turned upright by the second turn.
    p.drawImage(QPoint(0, flap), face, QRect(0, 0, half, h));
  }
  sheet = sheet.mirrored(true, true);  // turned by 180 degrees
  {
    QPainter p(&sheet);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), face, QRect(half, 0, w - half, h));
  }
  // The flap's cut corners on the second face's top rows, then the flap below the faces.
  {
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({QPoint(half, 0), QPoint(half + flap / 2, flap), QPoint(half, flap)}));
    p.drawPolygon(QPolygon({QPoint(w, 0), QPoint(w - flap / 2, flap), QPoint(w, flap)}));
  }
  {
    QPainter p(&sheet);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 2 * h), face, QRect(half, 0, w - half, flap));
  }
  picture = sheet.mirrored(true, true);
}
