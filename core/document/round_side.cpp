/*
 * Gives the holed side a disc's shape: square side, circular outline.
 */
#include "core/document/round_side.h"

#include "core/document/cd_label.h"
#include "core/document/circle_geometry.h"

TRoundSide::TRoundSide(TCDLabel* label) : THoledSide(label) {
  // The extra 0.25 inch is the 0.125 margin on both edges, which leaves the outline at the disc's
  // diameter.
  const int side = InchesToPixels(0, label->FDiscDiameter + 0.25);
  FRect = {0, 0, side, side};
}

double TRoundSide::HoleDiameter() const {
  return FLabel != nullptr ? FLabel->FDiscHoleDiameter : label_defaults::DiscHoleDiameter;
}

void TRoundSide::DrawOutline(canvas::Canvas& canvas, const TRect& rect, int) const {
  canvas.Ellipse(rect);
}

QPainterPath TRoundSide::OutlineArea(const TRect& rect, int) const { return EllipseArea(rect); }
