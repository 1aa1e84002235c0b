#pragma once
// Scenes shared by the benchmarks: a photo-sized picture, a small tile and ten gradient shapes.
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/objects/cd_shape.h"
#include "core/document/cd_side.h"
#include "platform/imaging/dib_graphic.h"

namespace benchscenes {

// A 6000 x 4000 photo-like picture: smooth gradients with a little noise.
inline std::unique_ptr<imaging::TDibGraphic> Photo() {
  QImage image(6000, 4000, QImage::Format_BGR888);
  uint32_t seed = 12345;
  for (int y = 0; y < image.height(); ++y) {
    uchar* line = image.scanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = static_cast<int>(seed >> 28) - 8;
      line[3 * x] = static_cast<uchar>(std::clamp(((x + y) >> 5) + noise, 0, 255));
      line[3 * x + 1] = static_cast<uchar>(std::clamp((y >> 4) + noise, 0, 255));
      line[3 * x + 2] = static_cast<uchar>(std::clamp((x >> 5) + noise, 0, 255));
    }
  }
  auto g = std::make_unique<imaging::TJpegGraphic>();
  g->SetImage(image);
  return g;
}

inline std::unique_ptr<imaging::TDibGraphic> TilePattern() {
  QImage image(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgb(200 + (x & 31), 180 + (y & 31), ((x ^ y) & 1) ? 240 : 210));
  auto g = std::make_unique<imaging::TPngGraphic>();
  g->SetImage(image);
  return g;
}

// Ten shapes of different figures and gradient styles spread over the front part; with
// `effects` every other one has a drop shadow and every third one is 30 % transparent.
// Mode 0 adds none (the cost of the empty part), 1 plain shapes, 2 shapes with effects.
inline void AddTenGradientShapes(TCDSide* side, int mode) {
  if (mode == 0) return;
  const bool effects = mode == 2;
  const uint8_t figures[] = {stRectangle, stRoundRect, stCircle, stEllipse, stDiamond,
                             stStar,      stPolygon,   stEllipse, stRoundRect, stStar};
  for (int i = 0; i < 10; ++i) {
    auto* shape = new TCDShape(side);
    const int col = i % 4, row = i / 4;
    shape->FBounds = {10 + col * 110, 10 + row * 140, 10 + col * 110 + 100, 10 + row * 140 + 120};
    shape->FShapeType = figures[i];
    shape->FBrushStyle = kGradientBrushStyle;
    shape->FGradType = static_cast<uint8_t>(1 + (i * 2) % 23);
    shape->FBrushColor = 0x2080F0;
    shape->FSecondColor = 0x602010;
    shape->FSides = 5 + i;
    if (effects) {
      TObjectShadow shadow;
      shadow.Active = i % 2 == 0;
      shape->SetShadow(shadow);
      shape->SetTransparency(i % 3 == 0 ? 30 : 0);
    }
    side->FObjects->Add(shape);
  }
}

}  // namespace benchscenes
