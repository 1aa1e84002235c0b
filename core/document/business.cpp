/*
 * Supplies the holed side it derives from with the card's corner size, hole size and outline.
 * Sizes come from the label, or from label_defaults when the side has none, and one shape test
 * serves both the drawn outline and its area, so the two agree.
 */
#include "core/document/business.h"

#include <algorithm>

#include "core/document/cd_label.h"
#include "core/document/circle_geometry.h"

TBusiness::TBusiness(TCDLabel* label) : THoledSide(label) {
  // The margin counts twice per dimension: 1000 card pixels with a margin of 30 give 1060.
  FRect = {0, 0, InchesToPixels(0, label->FCardWidth) + 2 * FMargin,
           InchesToPixels(0, label->FCardHeight) + 2 * FMargin};
}

void TBusiness::TakeOver(TCDSide& source) {
  THoledSide::TakeOver(source);
  if (const auto* card = dynamic_cast<const TBusiness*>(&source)) FCardShape = card->FCardShape;
}

int TBusiness::CornerPixels(int zoom) const {
  const double corner =
      FLabel != nullptr ? FLabel->FCardCornerDiameter : label_defaults::CardCornerDiameter;
  // A negative corner size becomes 0.
  return std::max(0, InchesToPixels(0, zoom * corner / 100.0));
}

double TBusiness::HoleDiameter() const {
  return FLabel != nullptr ? FLabel->FCardHoleDiameter : label_defaults::CardHoleDiameter;
}

void TBusiness::DrawOutline(canvas::Canvas& canvas, const TRect& rect, int zoom) const {
  DrawBusinessCardShape(canvas, rect, Rounded(), CornerPixels(zoom));
}

QPainterPath TBusiness::OutlineArea(const TRect& rect, int zoom) const {
  return BusinessCardArea(rect, Rounded(), CornerPixels(zoom));
}
