#pragma once
// Colour values as designs store them and their one conversion to Qt colours.
#include <QColor>
#include <cstdint>

namespace canvas {

// A colour as designs store it: 0x00BBGGRR (red in the low byte). A value whose high byte is
// 0xFF names a system colour: its low byte is the index into the system colour table.
using TColor = uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clGray = 0x808080;
constexpr TColor clNone = 0x1FFFFFFF;  // "no colour" (e.g. no transparent colour)

// System colours (high byte 0xFF, index in the low byte).
constexpr TColor kSystemColorFlag = 0xFF000000u;
constexpr TColor clScrollBar = 0xFF000000u;
constexpr TColor clBackground = 0xFF000001u;
constexpr TColor clWindow = 0xFF000005u;
constexpr TColor clWindowText = 0xFF000008u;
constexpr TColor clAppWorkSpace = 0xFF00000Cu;
constexpr TColor clBtnFace = 0xFF00000Fu;
constexpr TColor clBtnShadow = 0xFF000010u;
constexpr TColor clGrayText = 0xFF000011u;
constexpr TColor clBtnText = 0xFF000012u;
constexpr TColor clHighlight = 0xFF00000Du;
constexpr TColor clHighlightText = 0xFF00000Eu;

constexpr uint8_t RedOf(TColor c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GreenOf(TColor c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t BlueOf(TColor c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }
constexpr TColor MakeColor(int r, int g, int b) {
  return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// The colour with system colours resolved through the system colour table (the classic
// desktop scheme); other values lose their high byte. Unknown system indexes give black.
TColor ColorToRGB(TColor c);

// The one conversion between stored colours and Qt colours (system colours resolved).
QColor ToQColor(TColor c);
QRgb ToQRgb(TColor c);  // opaque 0xFFRRGGBB
TColor FromQRgb(QRgb rgb);
inline TColor FromQColor(const QColor& c) { return FromQRgb(c.rgb()); }

}  // namespace canvas
