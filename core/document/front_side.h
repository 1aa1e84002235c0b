#pragma once
// The front and the inside of a jewel case: a plain rectangle.
#include "core/document/cd_side.h"

class TFrontSide : public TCDSide {
 public:
  explicit TFrontSide(TCDLabel* label);
};
