/*
 * Sizes the square side as disc diameter plus twice the 0.125-inch margin.
 */
#include "core/round_side.h"

#include "core/cd_label.h"

TRoundSide::TRoundSide(TCDLabel* label) : TCDSide(label) {
  const int side = InchesToPixels(0, label->FDiscDiameter + 0.25);
  FRect = {0, 0, side, side};
  FMargin = InchesToPixels(0, 0.125);
}
