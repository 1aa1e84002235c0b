#include "platform/printer/dev_mode.h"

#include <QSizeF>
#include <algorithm>
#include <cmath>

namespace printer {

namespace {

int16_t Clamp16(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int16_t>(std::clamp(std::nearbyint(v), -32768.0, 32767.0));
}

}  // namespace

bool TDevMode::SetPaperCode(int code) {
  const QPageSize::PageSizeId id = QPageSize::id(code);
  if (code <= 0 || (id == QPageSize::Custom)) return false;
  SetPaper(QPageSize(id));
  dmPaperSize = static_cast<int16_t>(code);
  return true;
}

void TDevMode::SetPaper(const QPageSize& size) {
  const QSizeF mm = size.size(QPageSize::Millimeter);
  const int code = size.windowsId();
  dmPaperSize = static_cast<int16_t>(size.id() == QPageSize::Custom ? 0 : code);
  dmPaperWidth = Clamp16(mm.width() * 10.0);
  dmPaperLength = Clamp16(mm.height() * 10.0);
  dmFields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
}

QPageSize TDevMode::PageSize() const {
  if (dmPaperSize != 0) {
    const QPageSize::PageSizeId id = QPageSize::id(static_cast<int>(dmPaperSize));
    if (id != QPageSize::Custom) return QPageSize(id);
  }
  if (dmPaperWidth > 0 && dmPaperLength > 0)
    return QPageSize(QSizeF(dmPaperWidth / 10.0, dmPaperLength / 10.0), QPageSize::Millimeter,
                     QString(), QPageSize::ExactMatch);
  return QPageSize(QPageSize::A4);
}

QPageLayout::Orientation TDevMode::Orientation() const {
  return dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait;
}

void GetDevModePaper(const TDevMode& dm, int& paperWidth, int& paperLength, int& paperSize,
                     int& orientation) {
  paperWidth = dm.dmPaperWidth;
  paperLength = dm.dmPaperLength;
  paperSize = dm.dmPaperSize;
  orientation = dm.dmOrientation;
}

void SetDevModePaper(TDevMode& dm, int paperWidth, int paperLength, int paperSize,
                     int orientation) {
  if (paperSize != 0) {
    if (!dm.SetPaperCode(paperSize)) {
      dm.dmPaperSize = Clamp16(paperSize);
      dm.dmFields |= DM_PAPERSIZE;
    }
    return;
  }
  dm.dmPaperSize = 0;
  dm.dmPaperLength = Clamp16(paperLength);
  dm.dmPaperWidth = Clamp16(paperWidth);
  dm.dmOrientation = Clamp16(orientation);
  dm.dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
}

void SetCustomPaperSize(TDevMode& dm, double widthInches, double heightInches) {
  SetDevModePaper(dm, Clamp16(widthInches * 254.0), Clamp16(heightInches * 254.0), 0, 0);
}

}  // namespace printer
