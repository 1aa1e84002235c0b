#pragma once
// The disc label: the ring between the disc's circle and its centre hole, inside a square side
// rectangle that leaves a margin for the bleed.
#include "core/cd_side.h"

class TRoundSide : public TCDSide {
 public:
  explicit TRoundSide(TCDLabel* label);

  // Margin between the side rectangle and the disc, design pixels (0.125 in).
  int FMargin = 0;
};
