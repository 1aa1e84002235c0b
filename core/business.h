#pragma once
// The business-card disc: a disc of the card's width cut by the card's top and bottom edges
// (or a rounded rectangle), with a centre hole, inside a side rectangle that leaves a margin for
// the bleed.
#include <vector>

#include "core/cd_side.h"

class TBusiness : public TCDSide {
 public:
  explicit TBusiness(TCDLabel* label);

  // The card's dotted grey outline grown by the bleed (design view).
  void DrawBleedFrame(canvas::Canvas& canvas, int zoom) override;
  // Rebuilds the mask, then paints the card less its hole (design view: with its shadow and
  // black outlines; output: the card, or the card and its bleed with a hole smaller by the
  // bleed).
  void Paint(canvas::Canvas& canvas, int zoom) override;
  // The background picture covers the whole side with bleed, else the card's rectangle.
  void DrawBackground(canvas::Canvas& canvas, int zoom) override;
  // Black on the card (grown by the bleed while printing with bleed); the hole is masked out
  // unless printing with bleed.
  void BuildMask() override;
  // The snap lines of the side (its edges, and the bleed lines with bleed) moved inwards by the
  // zoomed margin.
  void GetSnapLines(std::vector<int>& lefts, std::vector<int>& rights, std::vector<int>& tops,
                    std::vector<int>& bottoms) const override;

  // The card's rectangle on the canvas: the zoomed side at the zoomed origin less the margin
  // (margin x zoom / 100 rounded half to even).
  TRect CardRect(int zoom) const;
  // The hole's square on the canvas at a zoom, centred in the side.
  TRect HoleRect(int zoom) const;
  // The corner size of the rounded card at a zoom: px(zoom x corner diameter / 100).
  int CornerPixels(int zoom) const;
  bool Rounded() const { return FCardShape != 0; }

  // Margin between the side rectangle and the card, design pixels (0.125 in).
  int FMargin = 0;
  // 0: the cut disc; any other value: a rounded rectangle.
  int32_t FCardShape = 0;
};
