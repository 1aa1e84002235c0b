#pragma once
// The business-card disc: a disc of the card's width cut by the card's top and bottom edges
// (or a rounded rectangle), with a centre hole, inside a side rectangle that leaves a margin for
// the bleed.
#include "core/cd_side.h"

class TBusiness : public TCDSide {
 public:
  explicit TBusiness(TCDLabel* label);

  // Margin between the side rectangle and the card, design pixels (0.125 in).
  int FMargin = 0;
  // 0: the cut disc; any other value: a rounded rectangle.
  int32_t FCardShape = 0;
};
