/*
 * Paints and masks a part with a centre hole, using rectangles derived from the zoomed side, while
 * subclasses supply the hole's diameter and the outline's shape. Paint rebuilds the mask first,
 * then draws either the flat output shapes or the shadowed design view. In output with bleed,
 * colour and mask reach across the margin; in the design view, bleed adds a dotted frame instead.
 */
#include "core/document/holed_side.h"

#include "core/document/cd_label.h"
#include "core/objects/cd_image.h"
#include "core/document/circle_geometry.h"
#include "core/common/globals.h"
#include "core/document/label_host.h"
#include "platform/base/delphi_math.h"
#include "platform/canvas/mask.h"

void MaskOutHole(canvas::Canvas& mc, const TRect& hole, bool printing,
                 const std::function<void(canvas::Canvas&)>& fillOutside) {
  if (hole.IsEmpty()) return;
  if (!printing) {
    const canvas::Canvas::ClipState saved = mc.SaveClip();
    mc.RestoreClip({true, EllipseArea(hole)});
    fillOutside(mc);
    // The earlier clip must be back before the outline is drawn, or the pen would be cut off at
    // the hole's area.
    mc.RestoreClip(saved);
  } else {
    mc.brush.Style = canvas::BrushStyle::Solid;
    mc.brush.Color = canvas::clWhite;
    FillArea(mc, EllipseArea(hole));
  }
  mc.pen.Style = canvas::PenStyle::Solid;
  mc.pen.Color = canvas::clWhite;
  // A clear brush limits the ellipse to its line, so the fill made above stays.
  mc.brush.Style = canvas::BrushStyle::Clear;
  mc.Ellipse(hole);
}

void MoveSnapLinesInwards(int m, std::vector<int>& lefts, std::vector<int>& rights,
                          std::vector<int>& tops, std::vector<int>& bottoms) {
  for (int& v : lefts) v += m;
  for (int& v : tops) v += m;
  for (int& v : rights) v -= m;
  for (int& v : bottoms) v -= m;
}

THoledSide::THoledSide(TCDLabel* label) : TCDSide(label) { FMargin = InchesToPixels(0, 0.125); }

TRect THoledSide::OutlineRect(int zoom) const {
  const TPoint o = GetZoomedOrigin();
  // Halves go to the even neighbour: a margin of 10 at zoom 25 is 2.5 and becomes 2, while at zoom
  // 35 it is 3.5 and becomes 4.
  const int m = qmath::RoundHalfEven(zoom * FMargin / 100.0);
  return GetZoomedRect().Offset(o.X, o.Y).Inflate(-m, -m);
}

TRect THoledSide::HoleRect(int zoom) const {
  const TPoint o = GetZoomedOrigin();
  // The margin is equal on all four sides, so centring in the side also centres the hole in the
  // outline.
  return CentredHoleRect(GetZoomedRect().Offset(o.X, o.Y), zoom, HoleDiameter());
}

void THoledSide::DrawBleedFrame(canvas::Canvas& canvas, int zoom) {
  const int b = BleedPixels(zoom);
  if (b == 0) return;
  const canvas::BrushStyle brushStyle = canvas.brush.Style;
  canvas.pen.Style = canvas::PenStyle::Dot;
  canvas.pen.Width = 1;
  canvas.pen.Color = canvas::clGray;
  canvas.brush.Style = canvas::BrushStyle::Clear;
  DrawOutline(canvas, OutlineRect(zoom).Inflate(b, b), zoom);
  // The pen is left solid, black and one pixel wide whatever it was before; the brush gets its own
  // style back.
  canvas.pen.Style = canvas::PenStyle::Solid;
  canvas.pen.Color = canvas::clBlack;
  canvas.brush.Style = brushStyle;
}

void THoledSide::Paint(canvas::Canvas& canvas, int zoom) {
  BuildMask();
  const TPoint o = GetZoomedOrigin();
  const TRect side = GetZoomedRect().Offset(o.X, o.Y);
  const int mz = zoom * FMargin / 100;
  const TRect outline = side.Inflate(-mz, -mz);
  const TRect hole = HoleRect(zoom);
  canvas.pen.Width = 1;
  if (Printing()) {
    canvas.brush.Style = canvas::BrushStyle::Solid;
    canvas.brush.Color = FBackgroundColor;
    canvas.pen.Style = canvas::PenStyle::Clear;
    // With bleed the label reaches over its margin and the printed hole is smaller by the bleed.
    const bool bleed = HasBleed();
    DrawOutline(canvas, bleed ? side : outline, zoom);
    // With a zoomed margin of 12, a hole 60 pixels wide prints 36 wide. One of 24 or less becomes
    // empty and is skipped, so the background colour covers the centre.
    const TRect printedHole = bleed ? hole.Inflate(-mz, -mz) : hole;
    if (!printedHole.IsEmpty()) {
      canvas.brush.Color = canvas::clWhite;
      canvas.Ellipse(printedHole);
    }
  } else {
    const TColor background = LabelHost().DesignBackgroundColor();
    const TColor shadow = DarkenColor(background, 0.6);
    const int s = ShadowOffset(zoom);
    // The shadow: the outline, then its hole in the design background.
    canvas.pen.Style = canvas::PenStyle::Solid;
    canvas.brush.Style = canvas::BrushStyle::Solid;
    canvas.pen.Color = shadow;
    canvas.brush.Color = shadow;
    // The shadow has to come before the label, which then covers all of it but the part that the
    // offset s pushes out.
    DrawOutline(canvas, outline.Offset(s, s), zoom);
    if (!hole.IsEmpty()) {
      canvas.pen.Color = background;
      canvas.brush.Color = background;
      canvas.Ellipse(hole.Offset(s, s));
    }
    // The label less its hole in the background colour (filled as an area, so no seed point
    // can land in the hole), then the black outlines.
    canvas.brush.Color = FBackgroundColor;
    FillArea(canvas, OutlineArea(outline, zoom).subtracted(EllipseArea(hole)));
    canvas.pen.Color = canvas::clBlack;
    // With a solid brush the two outlines would paint over the area just filled.
    canvas.brush.Style = canvas::BrushStyle::Clear;
    DrawOutline(canvas, outline, zoom);
    if (!hole.IsEmpty()) canvas.Ellipse(hole);
    if (HasBleed()) DrawBleedFrame(canvas, zoom);
  }
  DrawCaption(canvas, zoom);
  // The canvas is handed back with a solid pen and a solid white brush, not in the state it came
  // in.
  canvas.pen.Style = canvas::PenStyle::Solid;
  canvas.brush.Style = canvas::BrushStyle::Solid;
  canvas.brush.Color = canvas::clWhite;
}

void THoledSide::PlaceBackground() {
  // These are design pixels without zoom: a 400-pixel side with a margin of 12 places the picture
  // from 12 to 388, or from 0 to 400 with bleed.
  if (FBackground) FBackground->SetBounds(HasBleed() ? FRect : FRect.Inflate(-FMargin, -FMargin));
}

void THoledSide::BuildMask() {
  const TViewDrawing drawing(FLabel);
  const int zoom = Zoom();
  const bool printing = Printing();
  const bool bleed = printing && HasBleed();
  const QSize size = MaskSize(0, 0);
  canvas::RenewMask(FMask, size.width(), size.height());
  canvas::Canvas mc(&FMask);
  // Order matters: everything starts as outside, the black outline then opens the area for
  // objects, and the hole is closed last.
  FillMaskOutside(mc);
  mc.pen.Style = canvas::PenStyle::Solid;
  mc.pen.Color = canvas::clBlack;
  mc.brush.Style = canvas::BrushStyle::Solid;
  mc.brush.Color = canvas::clBlack;
  TRect outline = OutlineRect(zoom);
  if (bleed) {
    const int grow = zoom * FMargin / 100;
    outline = outline.Inflate(grow, grow);
  }
  DrawOutline(mc, outline, zoom);
  // Objects do not draw into the hole, except where the bleed reaches into it.
  if (!bleed)
    MaskOutHole(mc, HoleRect(zoom), printing, [this](canvas::Canvas& c) { FillMaskOutside(c); });
}

void THoledSide::GetSnapLines(std::vector<int>& lefts, std::vector<int>& rights,
                              std::vector<int>& tops, std::vector<int>& bottoms) const {
  TCDSide::GetSnapLines(lefts, rights, tops, bottoms);
  // Every entry in the four lists is moved, so after the base call they must hold no lines but
  // this side's.
  MoveSnapLinesInwards(qmath::RoundHalfEven(FMargin * Zoom() / 100.0), lefts, rights, tops, bottoms);
}

void THoledSide::TakeOver(TCDSide& source) {
  TCDSide::TakeOver(source);
  // A source without a hole has no margin to give, so the present one stays.
  if (const auto* holed = dynamic_cast<const THoledSide*>(&source)) FMargin = holed->FMargin;
}
