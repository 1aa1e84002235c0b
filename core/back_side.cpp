/*
 * Converts the label's back measurements from inches to screen-resolution pixels, and gives the
 * spine text a strip one spine wide and as high as the side.
 */
#include "core/back_side.h"

#include "core/cd_label.h"

TBackSide::TBackSide(TCDLabel* label) : TCDSide(label), FSpine(std::make_unique<TCDObject>(this)) {
  FRect = {0, 0, InchesToPixels(0, label->FBackWidth), InchesToPixels(0, label->FBackHeight)};
  FSpine->FBounds = {0, 0, SpineWidthPixels(), FRect.Bottom};
}

TBackSide::~TBackSide() = default;

int TBackSide::SpineWidthPixels() const { return InchesToPixels(0, FLabel->FBackSpineWidth); }
