#pragma once
// The back inlay of a jewel case with its two spine strips at the left and right edge.
#include <memory>

#include "core/cd_side.h"

class TBackSide : public TCDSide {
 public:
  explicit TBackSide(TCDLabel* label);
  ~TBackSide() override;

  // Width of one spine strip in design pixels.
  int SpineWidthPixels() const;

  // The spine text, drawn in both strips; it lies in no object list. Its bounds are
  // (0, 0, spine width, back height).
  std::unique_ptr<TCDObject> FSpine;
};
