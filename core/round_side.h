#pragma once
// The disc label: the ring between the disc's circle and its centre hole, inside a square side
// rectangle that leaves a margin for the bleed.
#include <functional>
#include <vector>

#include "core/cd_side.h"

class TRoundSide : public TCDSide {
 public:
  explicit TRoundSide(TCDLabel* label);

  // The disc's dotted grey outline grown by the bleed (design view).
  void DrawBleedFrame(canvas::Canvas& canvas, int zoom) override;
  // Rebuilds the mask, then paints the ring (design view: with its shadow and black outlines;
  // output: the disc, or the disc and its bleed with a hole smaller by the bleed).
  void Paint(canvas::Canvas& canvas, int zoom) override;
  // The background picture covers the whole side with bleed, else the disc's square.
  void DrawBackground(canvas::Canvas& canvas, int zoom) override;
  // Black on the disc (grown by the bleed while printing with bleed); the hole is masked out
  // unless printing with bleed.
  void BuildMask() override;

  // The snap lines of the side (its edges, and the bleed lines with bleed) moved inwards by the
  // zoomed margin.
  void GetSnapLines(std::vector<int>& lefts, std::vector<int>& rights, std::vector<int>& tops,
                        std::vector<int>& bottoms) const override;

  // The disc's circle on the canvas: the zoomed side at the zoomed origin less the margin
  // (margin x zoom / 100 rounded half to even).
  TRect DiscRect(int zoom) const;
  // The hole's square on the canvas at a zoom.
  TRect HoleRect(int zoom) const;

  // Margin between the side rectangle and the disc, design pixels (0.125 in).
  int FMargin = 0;
};

// Moves every snap line inwards by m: lefts and tops by +m, rights and bottoms by -m.
void MoveSnapLinesInwards(int m, std::vector<int>& lefts, std::vector<int>& rights,
                          std::vector<int>& tops, std::vector<int>& bottoms);

// Masks out a hole: the outside pattern of the design view (fillOutside), or white for output,
// inside the hole, with a white outline, so that objects do not draw into it.
void MaskOutHole(canvas::Canvas& mask, const TRect& hole, bool printing,
                 const std::function<void(canvas::Canvas&)>& fillOutside);
