#include "core/business.h"

#include "core/cd_label.h"

TBusiness::TBusiness(TCDLabel* label) : TCDSide(label) {
  FMargin = InchesToPixels(0, 0.125);
  FRect = {0, 0, InchesToPixels(0, label->FCardWidth) + 2 * FMargin,
           InchesToPixels(0, label->FCardHeight) + 2 * FMargin};
}
