#pragma once
// The sleeve: two faces side by side (the fold between them), printed as one sheet with a glue
// flap on the second face's top edge.
#include <QImage>

#include "core/cd_side.h"

class TSleeve : public TCDSide {
 public:
  explicit TSleeve(TCDLabel* label);

  // The sleeve has no bleed frame.
  void DrawBleedFrame(canvas::Canvas& canvas, int zoom) override;
  // The width of one face.
  double GetWidthInches() const override;
  // The height of the printed sheet: two faces and the flap.
  double GetHeightInches() const override;

  // Turns a rendering of both faces side by side into the printed sheet, one face wide: the
  // flap (turned), the first face upright, the second face turned by 180 degrees.
  void MakeSheet(QImage& picture) const;
};
