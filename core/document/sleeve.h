#pragma once
// The sleeve: two faces side by side (the fold between them), printed as one sheet with a glue
// flap on the second face's top edge.
#include <QImage>
#include <vector>

#include "core/document/cd_side.h"

class TSleeve : public TCDSide {
 public:
  explicit TSleeve(TCDLabel* label);

  // The sleeve has no bleed frame.
  void DrawBleedFrame(canvas::Canvas& canvas, int zoom) override;
  // The objects, then (design view) the fold and the flap's outline in the fold line style.
  void DrawObjects(canvas::Canvas& canvas, int zoom) override;
  // The width of one face.
  double GetWidthInches() const override;
  // The height of the printed sheet: two faces and the flap.
  double GetHeightInches() const override;
  // The side's edges (a sleeve has no bleed lines), and the fold in both lefts and rights.
  void GetSnapLines(std::vector<int>& lefts, std::vector<int>& rights, std::vector<int>& tops,
                    std::vector<int>& bottoms) const override;

  // The flap's height in pixels for a rendering h pixels high: h x 0.8 / the sleeve height,
  // rounded half to even, kept within 0..h (0 for a sleeve height that is no size).
  int FlapPixels(int h) const;
  // Turns a rendering of both faces side by side (W x H) into the printed sheet, W / 2 (rounded
  // half to even) wide and 2 H + flap high: the flap (the second face's top strip turned by
  // 180 degrees, its outer corners cut), the first face upright, the second face turned by 180
  // degrees. The picture becomes a 32-bit RGB picture; one narrower than 2 pixels or without
  // rows stays as it is.
  void MakeSheet(QImage& picture) const;
};
