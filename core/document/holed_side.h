#pragma once
// The common shape of the disc and the business-card disc: an outline (the disc's circle or the
// card) inside a side rectangle that leaves a margin for the bleed, with a centre hole. Both
// paint, mask, snap and take their background the same way; only the outline differs.
#include <QPainterPath>
#include <functional>
#include <vector>

#include "core/document/cd_side.h"

class THoledSide : public TCDSide {
 public:
  explicit THoledSide(TCDLabel* label);

  // The outline's dotted grey frame grown by the bleed (design view).
  void DrawBleedFrame(canvas::Canvas& canvas, int zoom) override;
  // Rebuilds the mask, then paints the outline less its hole (design view: with its shadow and
  // black outlines; output: the outline, or the outline and its bleed with a hole smaller by
  // the bleed).
  void Paint(canvas::Canvas& canvas, int zoom) override;
  // The background picture covers the whole side with bleed, else the outline's rectangle.
  void PlaceBackground() override;
  // Black inside the outline (grown by the bleed while printing with bleed); the hole is
  // masked out unless printing with bleed.
  void BuildMask() override;
  // The snap lines of the side (its edges, and the bleed lines with bleed) moved inwards by the
  // zoomed margin.
  void GetSnapLines(std::vector<int>& lefts, std::vector<int>& rights, std::vector<int>& tops,
                    std::vector<int>& bottoms) const override;

  // The side's content and its margin.
  void TakeOver(TCDSide& source) override;

  // The outline's rectangle on the canvas: the zoomed side at the zoomed origin less the margin
  // (margin x zoom / 100 rounded half to even).
  TRect OutlineRect(int zoom) const;
  // The hole's square on the canvas at a zoom, centred in the side.
  TRect HoleRect(int zoom) const;

  // Margin between the side rectangle and the outline, design pixels (0.125 in).
  int FMargin = 0;

 protected:
  // The hole's diameter in inches.
  virtual double HoleDiameter() const = 0;
  // Draws the outline filling rect with the canvas's pen and brush.
  virtual void DrawOutline(canvas::Canvas& canvas, const TRect& rect, int zoom) const = 0;
  // The area inside the outline filling rect.
  virtual QPainterPath OutlineArea(const TRect& rect, int zoom) const = 0;
};

// Moves every snap line inwards by m: lefts and tops by +m, rights and bottoms by -m.
void MoveSnapLinesInwards(int m, std::vector<int>& lefts, std::vector<int>& rights,
                          std::vector<int>& tops, std::vector<int>& bottoms);

// Masks out a hole: the outside pattern of the design view (fillOutside), or white for output,
// inside the hole, with a white outline, so that objects do not draw into it.
void MaskOutHole(canvas::Canvas& mask, const TRect& hole, bool printing,
                 const std::function<void(canvas::Canvas&)>& fillOutside);
