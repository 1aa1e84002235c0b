/*
 * Sizes the side's rectangle from the label's front width and height.
 */
#include "core/document/front_side.h"

#include "core/document/cd_label.h"

TFrontSide::TFrontSide(TCDLabel* label) : TCDSide(label) {
  FRect = {0, 0, InchesToPixels(0, label->FFrontWidth), InchesToPixels(0, label->FFrontHeight)};
}
