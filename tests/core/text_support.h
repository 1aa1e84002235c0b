#pragma once
// Helpers of the text object tests: a label without a view whose parts sit at (0, 0), output
// renderings of a part, and the boxes and centres of the pixels of a colour in a picture.
#include <QImage>
#include <QString>
#include <functional>
#include <optional>

#include "core/document/cd_label.h"
#include "core/objects/cd_text.h"
#include "core/document/front_side.h"

namespace texttest {

using PixelTest = std::function<bool(QRgb)>;

inline bool IsInk(QRgb c) { return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100; }
inline bool IsRed(QRgb c) { return qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100; }
inline bool NotWhite(QRgb c) { return (c & 0xFFFFFF) != 0xFFFFFF; }

// The bounding box (right and bottom exclusive) of the pixels that pass, within area (the whole
// picture when empty); nullopt when none does.
inline std::optional<TRect> BoxOf(const QImage& img, const PixelTest& test, TRect area = {}) {
  if (area.Width() <= 0) area = {0, 0, img.width(), img.height()};
  TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  bool any = false;
  for (int y = std::max(0, area.Top); y < std::min(img.height(), area.Bottom); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = std::max(0, area.Left); x < std::min(img.width(), area.Right); ++x) {
      if (!test(row[x])) continue;
      any = true;
      box.Left = std::min(box.Left, x);
      box.Top = std::min(box.Top, y);
      box.Right = std::max(box.Right, x + 1);
      box.Bottom = std::max(box.Bottom, y + 1);
    }
  }
  if (!any) return std::nullopt;
  return box;
}

// The centre of gravity of the pixels that pass within area; nullopt when none does.
inline std::optional<QPointF> CentreOf(const QImage& img, const PixelTest& test, TRect area = {}) {
  if (area.Width() <= 0) area = {0, 0, img.width(), img.height()};
  double sx = 0, sy = 0;
  int64_t n = 0;
  for (int y = std::max(0, area.Top); y < std::min(img.height(), area.Bottom); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = std::max(0, area.Left); x < std::min(img.width(), area.Right); ++x)
      if (test(row[x])) {
        sx += x;
        sy += y;
        ++n;
      }
  }
  if (n == 0) return std::nullopt;
  return QPointF(sx / n, sy / n);
}

// The part rendered for output at the zoom.
inline QImage RenderPart(TCDLabel& label, TCDSide* side, int zoom) {
  QImage out;
  label.RenderSide(side, out, zoom);
  return out.convertToFormat(QImage::Format_RGB32);
}

// A text on the front side with the given bounds and plain text in size points, black.
inline TCDText* AddText(TCDSide* side, TRect bounds, const QString& text, double size = 20) {
  auto* t = new TCDText(side);
  t->FBounds = bounds;
  t->SetText(text);
  t->GetRichEdit().SelectAll();
  t->GetRichEdit().SetSelSize(size);
  t->GetRichEdit().SetSelColor(0);
  side->FObjects->Add(t);
  return t;
}

// Colours the first character of a text red (the reading direction shows in a rendering).
inline void RedFirstCharacter(TCDText* t) {
  t->GetRichEdit().SetSelection(0, 1);
  t->GetRichEdit().SetSelColor(0x0000FF);
}

}  // namespace texttest
