#include "core/document/sleeve.h"

#include <cstring>

#include "core/document/cd_label.h"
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

void TSleeve::DrawObjects(canvas::Canvas& canvas, int zoom) {
  TCDSide::DrawObjects(canvas, zoom);
  if (Printing()) return;
  const TPoint o = GetZoomedOrigin();
  const TRect r = GetZoomedRect();
  const int f = InchesToPixels(0, kSleeveFlapInches);
  const uint8_t style = FLabel != nullptr ? FLabel->FFoldLineStyle : 1;
  canvas.pen.Color = canvas::clBlack;
  canvas.pen.Width = 1;
  canvas.pen.Style = style <= static_cast<uint8_t>(canvas::PenStyle::InsideFrame)
                         ? static_cast<canvas::PenStyle>(style)
                         : canvas::PenStyle::Solid;
  // The fold.
  const int x0 = o.X + r.Left + (r.Right - r.Left) / 2;
  const int y0 = o.Y + r.Top - 1;
  canvas.MoveTo(x0, y0);
  canvas.LineTo(x0, o.Y + r.Bottom + 1);
  // The flap: its outer edge is shorter by half its height at each end.
  const int dx = qmath::RoundHalfEven(f * zoom / 200.0);
  const int dy = qmath::RoundHalfEven(f * zoom / 100.0);
  canvas.MoveTo(x0, y0);
  canvas.LineTo(x0 + dx, y0 + dy);
  canvas.LineTo(o.X + r.Right - dx, y0 + dy);
  canvas.LineTo(o.X + r.Right, o.Y + r.Top);
  canvas.pen.Style = canvas::PenStyle::Solid;
}

void TSleeve::GetSnapLines(std::vector<int>& lefts, std::vector<int>& rights,
                           std::vector<int>& tops, std::vector<int>& bottoms) const {
  TCDSide::GetSnapLines(lefts, rights, tops, bottoms);
  const TRect r = GetZoomedRect();
  const int fold = (r.Right - r.Left) / 2;
  lefts.push_back(fold);
  rights.push_back(fold);
}

int TSleeve::FlapPixels(int h) const {
  const double face = FLabel != nullptr ? FLabel->FSleeveHeight : label_defaults::SleeveHeight;
  if (!IsValidSideInches(face) || h <= 0) return 0;
  return std::clamp(qmath::RoundHalfEven(h * kSleeveFlapInches / face), 0, h);
}

void TSleeve::MakeSheet(QImage& picture) const {
  const int w = picture.width();
  const int h = picture.height();
  if (w < 2 || h < 1) return;
  const QImage src = picture.format() == QImage::Format_RGB32
                         ? picture
                         : picture.convertToFormat(QImage::Format_RGB32);
  const int flap = FlapPixels(h);
  const int half = w / 2;
  const int face2 = w - half;  // columns of the second face
  const int sheetWidth = qmath::RoundHalfEven(w / 2.0);
  QImage sheet(sheetWidth, 2 * h + flap, QImage::Format_RGB32);
  if (sheet.isNull()) return;
  sheet.setDotsPerMeterX(src.dotsPerMeterX());
  sheet.setDotsPerMeterY(src.dotsPerMeterY());
  sheet.fill(Qt::white);
  constexpr QRgb kWhite = 0xFFFFFFFFu;

  // The first face, upright, below the flap.
  const int firstWidth = std::min(half, sheetWidth);
  for (int y = 0; y < h; ++y)
    std::memcpy(sheet.scanLine(flap + y), src.constScanLine(y),
                static_cast<size_t>(firstWidth) * sizeof(QRgb));

  // The second face turned by 180 degrees, at the bottom: sheet column x shows the face's
  // column sheetWidth - 1 - x.
  for (int j = 0; j < h; ++j) {
    const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(h - 1 - j)) + half;
    auto* out = reinterpret_cast<QRgb*>(sheet.scanLine(flap + h + j));
    for (int x = 0; x < sheetWidth; ++x) {
      const int c = sheetWidth - 1 - x;
      if (c < face2) out[x] = in[c];
    }
  }

  // The flap at the top: the second face's top rows turned by 180 degrees, with its two outer
  // corners cut off (white triangles widening to flap div 2 at the flap's outer edge).
  const int cut = flap / 2;
  for (int y = 0; y < flap; ++y) {
    const int k = flap - 1 - y;  // the face's row
    const double reach = (k + 0.5) * cut / flap;
    const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(k)) + half;
    auto* out = reinterpret_cast<QRgb*>(sheet.scanLine(y));
    for (int x = 0; x < sheetWidth; ++x) {
      const int c = sheetWidth - 1 - x;
      if (c >= face2) continue;
      const double centre = c + 0.5;
      const bool cutOff = centre < reach || centre > face2 - reach;
      out[x] = cutOff ? kWhite : in[c];
    }
  }
  picture = sheet;
}
