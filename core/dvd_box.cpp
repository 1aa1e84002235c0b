/*
 * Sizes the cover from the label's DVD measurements, then derives the spine strip from that
 * rectangle, so FRect must be set before SpineBounds runs.
 */
#include "core/dvd_box.h"

#include "core/cd_label.h"

TDVDBox::TDVDBox(TCDLabel* label) : TCDSide(label), FSpine(std::make_unique<TCDObject>(this)) {
  FRect = {0, 0, InchesToPixels(0, label->FDVDWidth), InchesToPixels(0, label->FDVDHeight)};
  FSpine->FBounds = SpineBounds();
}

TDVDBox::~TDVDBox() = default;

TRect TDVDBox::SpineBounds() const {
  const int spine = InchesToPixels(0, FLabel->FDVDSpineWidth);
  const int left = (FRect.Right - spine) / 2;
  return {left, FRect.Top, left + spine, FRect.Bottom};
}
