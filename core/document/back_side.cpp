/*
 * Sizes the back inlay from the label's inch values and treats its two edge strips as views of one
 * spine object. That object describes the left strip only; hit testing and snapping get the right
 * strip by measuring the same width back from the right edge. The label's sizes must be set before
 * the side is built.
 */
#include "core/document/back_side.h"

#include "core/document/cd_label.h"

TBackSide::TBackSide(TCDLabel* label) : TCDSide(label), FSpine(std::make_unique<TCDSpine>(this)) {
  FRect = {0, 0, InchesToPixels(0, label->FBackWidth), InchesToPixels(0, label->FBackHeight)};
  FSpine->FBounds = {0, 0, SpineWidthPixels(), FRect.Bottom};
}

TBackSide::~TBackSide() = default;

void TBackSide::TakeOver(TCDSide& source) {
  // A source of another side type has no spine to give; then just the common content moves.
  if (auto* back = dynamic_cast<TBackSide*>(&source)) FSpine->TakeContent(*back->FSpine);
  TCDSide::TakeOver(source);
}

int TBackSide::SpineWidthPixels() const { return InchesToPixels(0, FLabel->FBackSpineWidth); }

TSideHit TBackSide::ObjectAt(TPoint p, TGrabHandle& handle) {
  const TSideHit hit = TCDSide::ObjectAt(p, handle);
  if (!hit) return hit;
  const TPoint o = GetZoomedOrigin();
  const TRect r = GetZoomedRect();
  const int strip = SpineWidthPixels();
  const int64_t s = Zoomed64(strip, Zoom());
  const int64_t x = p.X;
  const int64_t left = int64_t{o.X} + r.Left, right = int64_t{o.X} + r.Right;
  // Strict comparisons leave out the border pixels: with left 20, right 400 and s 24, x hits at
  // 21..43 and 377..399.
  const bool inZone = (left < x && x < left + s) || (right - s < x && x < right);
  if (!inZone) return hit;
  return SpineZoneHit(hit, FSpine.get(), strip, handle);
}

void TBackSide::GetSnapLines(TArrayOfInteger& lefts, TArrayOfInteger& rights,
                             TArrayOfInteger& tops, TArrayOfInteger& bottoms) const {
  TCDSide::GetSnapLines(lefts, rights, tops, bottoms);
  const TRect spine = FSpine->GetZoomedRect();
  const TRect r = GetZoomedRect();
  for (TArrayOfInteger* lines : {&lefts, &rights}) {
    lines->push_back(spine.Right);                  // the left strip's inner edge
    lines->push_back(r.Right - spine.Width());      // the right strip's inner edge
  }
}
