#pragma once
// The disc label: the ring between the disc's circle and its centre hole, inside a square side
// rectangle that leaves a margin for the bleed.
#include "core/document/holed_side.h"

class TRoundSide : public THoledSide {
 public:
  explicit TRoundSide(TCDLabel* label);

  // The disc's circle on the canvas: the zoomed side at the zoomed origin less the margin
  // (margin x zoom / 100 rounded half to even).
  TRect DiscRect(int zoom) const { return OutlineRect(zoom); }

 protected:
  double HoleDiameter() const override;
  void DrawOutline(canvas::Canvas& canvas, const TRect& rect, int zoom) const override;
  QPainterPath OutlineArea(const TRect& rect, int zoom) const override;
};
