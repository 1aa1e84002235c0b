/*
 * Sizes the DVD cover from the label's inches and keeps its spine text in a centred strip. Hit
 * testing, snapping and taking over content each run the common side's code and add the spine's
 * share.
 */
#include "core/document/dvd_box.h"

#include "core/document/cd_label.h"

TDVDBox::TDVDBox(TCDLabel* label) : TCDSide(label), FSpine(std::make_unique<TDVDSpine>(this)) {
  FRect = {0, 0, InchesToPixels(0, label->FDVDWidth), InchesToPixels(0, label->FDVDHeight)};
  // FRect must be set by now, because SpineBounds centres the strip in it.
  FSpine->FBounds = SpineBounds();
}

TDVDBox::~TDVDBox() = default;

void TDVDBox::TakeOver(TCDSide& source) {
  if (auto* box = dynamic_cast<TDVDBox*>(&source)) FSpine->TakeContent(*box->FSpine);
  TCDSide::TakeOver(source);
}

TRect TDVDBox::SpineBounds() const {
  const int spine = InchesToPixels(0, FLabel->FDVDSpineWidth);
  // Integer division puts an odd pixel on the right: width 1000 and spine 51 give left 474 and
  // right 525, leaving 475.
  const int left = (FRect.Right - spine) / 2;
  return {left, FRect.Top, left + spine, FRect.Bottom};
}

TSideHit TDVDBox::ObjectAt(TPoint p, TGrabHandle& handle) {
  const TSideHit hit = TCDSide::ObjectAt(p, handle);
  if (!hit) return hit;
  const TPoint o = GetZoomedOrigin();
  const TRect spine = FSpine->GetZoomedRect();
  const int64_t x = p.X;
  // The sums are 64-bit so that origin plus edge cannot overflow an int.
  if (!(int64_t{o.X} + spine.Left < x && x < int64_t{o.X} + spine.Right)) return hit;
  return SpineZoneHit(hit, FSpine.get(), FSpine->FBounds.Width(), handle);
}

void TDVDBox::GetSnapLines(TArrayOfInteger& lefts, TArrayOfInteger& rights,
                           TArrayOfInteger& tops, TArrayOfInteger& bottoms) const {
  TCDSide::GetSnapLines(lefts, rights, tops, bottoms);
  const TRect spine = FSpine->GetZoomedRect();
  for (TArrayOfInteger* lines : {&lefts, &rights}) {
    lines->push_back(spine.Left);
    lines->push_back(spine.Right);
  }
}
