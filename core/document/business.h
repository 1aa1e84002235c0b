#pragma once
// The business-card disc: a disc of the card's width cut by the card's top and bottom edges
// (or a rounded rectangle), with a centre hole, inside a side rectangle that leaves a margin for
// the bleed.
#include "core/document/holed_side.h"

class TBusiness : public THoledSide {
 public:
  explicit TBusiness(TCDLabel* label);

  // The card's rectangle on the canvas: the zoomed side at the zoomed origin less the margin
  // (margin x zoom / 100 rounded half to even).
  TRect CardRect(int zoom) const { return OutlineRect(zoom); }
  // The corner size of the rounded card at a zoom: px(zoom x corner diameter / 100).
  int CornerPixels(int zoom) const;
  bool Rounded() const { return FCardShape != 0; }
  // The side's content, its margin and the card's shape.
  void TakeOver(TCDSide& source) override;

  // The card's shape: 0 the cut disc, any other value a rounded rectangle.
  int32_t CardShape() const { return FCardShape; }
  // Sets the card's shape; the caller rebuilds the masks (UpdateSideSizes).
  void SetCardShape(int32_t shape) { FCardShape = shape; }

 protected:
  double HoleDiameter() const override;
  void DrawOutline(canvas::Canvas& canvas, const TRect& rect, int zoom) const override;
  QPainterPath OutlineArea(const TRect& rect, int zoom) const override;

 private:
  int32_t FCardShape = 0;  // see CardShape
};
