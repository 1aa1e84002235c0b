/*
 * Draws the business-card disc and builds the mask that goes with it. The side rectangle is larger
 * than the card by FMargin on each edge, and CardRect, HoleRect and CornerPixels turn that
 * geometry into canvas pixels at a zoom. Paint rebuilds the mask first, then takes either the
 * printing or the design branch. Both the picture and the mask get the card's form from
 * DrawBusinessCardShape.
 */
#include "core/business.h"

#include "core/cd_label.h"
#include "core/circle_geometry.h"
#include "core/label_host.h"
#include "core/round_side.h"
#include "platform/base/delphi_math.h"
#include "platform/canvas/mask.h"

TBusiness::TBusiness(TCDLabel* label) : TCDSide(label) {
  // Must be set before FRect, which adds it once for each side.
  FMargin = InchesToPixels(0, 0.125);
  FRect = {0, 0, InchesToPixels(0, label->FCardWidth) + 2 * FMargin,
           InchesToPixels(0, label->FCardHeight) + 2 * FMargin};
}

TRect TBusiness::CardRect(int zoom) const {
  const TPoint o = GetZoomedOrigin();
  const int m = qmath::RoundHalfEven(zoom * FMargin / 100.0);
  // The zoomed side is moved to the canvas before it is shrunk. With a margin of 13 at zoom 50,
  // 6.5 rounds to the even 6.
  return GetZoomedRect().Offset(o.X, o.Y).Inflate(-m, -m);
}

TRect TBusiness::HoleRect(int zoom) const {
  const TPoint o = GetZoomedOrigin();
  // Without a label the default diameter stands in; CornerPixels does the same for the corners.
  const double hole = FLabel != nullptr ? FLabel->FCardHoleDiameter : label_defaults::CardHoleDiameter;
  return CentredHoleRect(GetZoomedRect().Offset(o.X, o.Y), zoom, hole);
}

int TBusiness::CornerPixels(int zoom) const {
  const double corner =
      FLabel != nullptr ? FLabel->FCardCornerDiameter : label_defaults::CardCornerDiameter;
  // The zoom scales the inches before the conversion, so rounding happens once. A negative corner
  // diameter counts as 0.
  return std::max(0, InchesToPixels(0, zoom * corner / 100.0));
}

void TBusiness::DrawBleedFrame(canvas::Canvas& canvas, int zoom) {
  const int b = BleedPixels(zoom);
  if (b == 0) return;
  // Only the brush style is saved; the pen is left solid black at the end, whatever it was before.
  const canvas::BrushStyle brushStyle = canvas.brush.Style;
  canvas.pen.Style = canvas::PenStyle::Dot;
  canvas.pen.Width = 1;
  canvas.pen.Color = canvas::clGray;
  // An outline with a filled brush would cover the card already painted.
  canvas.brush.Style = canvas::BrushStyle::Clear;
  DrawBusinessCardShape(canvas, CardRect(zoom).Inflate(b, b), Rounded(), CornerPixels(zoom));
  canvas.pen.Style = canvas::PenStyle::Solid;
  canvas.pen.Color = canvas::clBlack;
  canvas.brush.Style = brushStyle;
}

void TBusiness::Paint(canvas::Canvas& canvas, int zoom) {
  // The mask depends on zoom, card shape and printing state, so it is renewed on each paint.
  // BuildMask asks Zoom() itself and does not see this argument.
  BuildMask();
  const TPoint o = GetZoomedOrigin();
  const TRect side = GetZoomedRect().Offset(o.X, o.Y);
  const int mz = zoom * FMargin / 100;
  const TRect card = side.Inflate(-mz, -mz);
  const TRect hole = HoleRect(zoom);
  const int corner = CornerPixels(zoom);
  canvas.pen.Width = 1;
  if (Printing()) {
    canvas.brush.Style = canvas::BrushStyle::Solid;
    canvas.brush.Color = FBackgroundColor;
    // Printed output has no outline; the shape is its fill alone.
    canvas.pen.Style = canvas::PenStyle::Clear;
    // With bleed the card reaches over its margin and the printed hole is smaller by the bleed.
    const bool bleed = HasBleed();
    DrawBusinessCardShape(canvas, bleed ? side : card, Rounded(), corner);
    // A hole 90 wide with mz 12 prints 66 wide. One of 24 or less has no width left and is
    // skipped.
    const TRect printedHole = bleed ? hole.Inflate(-mz, -mz) : hole;
    if (!printedHole.IsEmpty()) {
      canvas.brush.Color = canvas::clWhite;
      canvas.Ellipse(printedHole);
    }
  } else {
    const TColor background = LabelHost().DesignBackgroundColor();
    const TColor shadow = DarkenColor(background, 0.6);
    const int s = ShadowOffset(zoom);
    // The shadow: the card, then its hole in the design background.
    canvas.pen.Style = canvas::PenStyle::Solid;
    canvas.brush.Style = canvas::BrushStyle::Solid;
    canvas.pen.Color = shadow;
    canvas.brush.Color = shadow;
    // Drawn before the card, which then covers all of the shadow but the offset strip.
    DrawBusinessCardShape(canvas, card.Offset(s, s), Rounded(), corner);
    if (!hole.IsEmpty()) {
      canvas.pen.Color = background;
      canvas.brush.Color = background;
      canvas.Ellipse(hole.Offset(s, s));
    }
    // The card less its hole in the background colour, then the black outlines.
    canvas.brush.Color = FBackgroundColor;
    // The hole is cut from the area, not painted over, so the shadow and background drawn beneath
    // stay visible through it.
    FillArea(canvas, BusinessCardArea(card, Rounded(), corner).subtracted(EllipseArea(hole)));
    canvas.pen.Color = canvas::clBlack;
    // The outlines come last and unfilled, or they would hide the card and close the hole.
    canvas.brush.Style = canvas::BrushStyle::Clear;
    DrawBusinessCardShape(canvas, card, Rounded(), corner);
    if (!hole.IsEmpty()) canvas.Ellipse(hole);
    if (HasBleed()) DrawBleedFrame(canvas, zoom);
  }
  DrawCaption(canvas, zoom);
  // Both branches and the caption end here with one known pen and brush state for what is drawn
  // next.
  canvas.pen.Style = canvas::PenStyle::Solid;
  canvas.brush.Style = canvas::BrushStyle::Solid;
  canvas.brush.Color = canvas::clWhite;
}

void TBusiness::DrawBackground(canvas::Canvas& canvas, int zoom) {
  if (!FBackground) return;
  // Set anew on each draw because the bleed can change between draws. The bounds are design
  // pixels; Draw applies the zoom.
  FBackground->SetBounds(HasBleed() ? FRect : FRect.Inflate(-FMargin, -FMargin));
  FBackground->Draw(canvas, zoom);
}

void TBusiness::BuildMask() {
  const int zoom = Zoom();
  const bool printing = Printing();
  const bool bleed = printing && HasBleed();
  const QSize size = MaskSize(0, 0);
  FMask = canvas::NewMask(size.width(), size.height());
  canvas::Canvas mc(&FMask);
  // The outside goes first, so that the black card can be drawn over it.
  FillMaskOutside(mc);
  mc.pen.Style = canvas::PenStyle::Solid;
  mc.pen.Color = canvas::clBlack;
  mc.brush.Style = canvas::BrushStyle::Solid;
  mc.brush.Color = canvas::clBlack;
  TRect card = CardRect(zoom);
  if (bleed) {
    const int grow = zoom * FMargin / 100;
    card = card.Inflate(grow, grow);
  }
  DrawBusinessCardShape(mc, card, Rounded(), CornerPixels(zoom));
  if (!bleed)
    MaskOutHole(mc, HoleRect(zoom), printing, [this](canvas::Canvas& c) { FillMaskOutside(c); });
}

void TBusiness::GetSnapLines(std::vector<int>& lefts, std::vector<int>& rights,
                             std::vector<int>& tops, std::vector<int>& bottoms) const {
  // The base call must come first, since the shift works on the lines it has put in the four
  // lists. A margin of 12 at zoom 200 moves them by 24.
  TCDSide::GetSnapLines(lefts, rights, tops, bottoms);
  MoveSnapLinesInwards(qmath::RoundHalfEven(FMargin * Zoom() / 100.0), lefts, rights, tops, bottoms);
}
