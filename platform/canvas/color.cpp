#include "platform/canvas/color.h"

namespace canvas {
namespace {

// The classic desktop colour scheme, by system colour index (0x00BBGGRR).
constexpr TColor kSystemColors[] = {
    MakeColor(212, 208, 200),  // 0 scroll bar
    MakeColor(58, 110, 165),   // 1 desktop
    MakeColor(10, 36, 106),    // 2 active caption
    MakeColor(128, 128, 128),  // 3 inactive caption
    MakeColor(212, 208, 200),  // 4 menu
    MakeColor(255, 255, 255),  // 5 window
    MakeColor(0, 0, 0),        // 6 window frame
    MakeColor(0, 0, 0),        // 7 menu text
    MakeColor(0, 0, 0),        // 8 window text
    MakeColor(255, 255, 255),  // 9 caption text
    MakeColor(212, 208, 200),  // 10 active border
    MakeColor(212, 208, 200),  // 11 inactive border
    MakeColor(128, 128, 128),  // 12 application work space
    MakeColor(10, 36, 106),    // 13 highlight
    MakeColor(255, 255, 255),  // 14 highlight text
    MakeColor(212, 208, 200),  // 15 button face
    MakeColor(128, 128, 128),  // 16 button shadow
    MakeColor(128, 128, 128),  // 17 grey text
    MakeColor(0, 0, 0),        // 18 button text
    MakeColor(212, 208, 200),  // 19 inactive caption text
    MakeColor(255, 255, 255),  // 20 button highlight
    MakeColor(64, 64, 64),     // 21 3D dark shadow
    MakeColor(212, 208, 200),  // 22 3D light
    MakeColor(0, 0, 0),        // 23 info text
    MakeColor(255, 255, 225),  // 24 info background
    MakeColor(181, 181, 181),  // 25 (unused slot)
    MakeColor(0, 0, 128),      // 26 hot light
    MakeColor(166, 202, 240),  // 27 gradient active caption
    MakeColor(192, 192, 192),  // 28 gradient inactive caption
    MakeColor(49, 106, 197),   // 29 menu highlight
    MakeColor(236, 233, 216),  // 30 menu bar
};

}  // namespace

TColor ColorToRGB(TColor c) {
  if ((c & kSystemColorFlag) == kSystemColorFlag) {
    const uint32_t index = c & 0xFF;
    if (index < sizeof(kSystemColors) / sizeof(kSystemColors[0])) return kSystemColors[index];
    return clBlack;
  }
  return c & 0x00FFFFFFu;
}

QRgb ToQRgb(TColor c) {
  const TColor v = ColorToRGB(c);
  return qRgb(RedOf(v), GreenOf(v), BlueOf(v));
}

QColor ToQColor(TColor c) { return QColor::fromRgb(ToQRgb(c)); }

TColor FromQRgb(QRgb rgb) { return MakeColor(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

}  // namespace canvas
