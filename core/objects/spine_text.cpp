/*
 * Draws the spine texts turned into their strips and decides when a click in a strip belongs to
 * the spine text. Each Draw refreshes the directions from the settings, draws the text through
 * DrawStrip, and, unless the label is printing, adds fold lines on top. The directions therefore
 * live only from one drawing to the next, while bounds and text content are the lasting state that
 * TakeContent copies.
 */
#include "core/objects/spine_text.h"

#include "core/document/cd_label.h"
#include "core/document/label_host.h"
#include "platform/base/delphi_math.h"

namespace {

// A side without a label uses style 1; codes outside 0 to 6 are caught before the cast, so no
// invalid enum value reaches the pen.
canvas::PenStyle FoldLineStyle(const TCDSide* side) {
  const int style = side->FLabel != nullptr ? side->FLabel->FFoldLineStyle : 1;
  // The stored codes are the pen styles (5: no line); unknown codes draw solid.
  return style >= 0 && style <= 6 ? static_cast<canvas::PenStyle>(style) : canvas::PenStyle::Solid;
}

void VerticalLine(canvas::Canvas& canvas, int x, int top, int bottom) {
  canvas.MoveTo(x, top);
  canvas.LineTo(x, bottom);
}

bool Printing(const TCDSide* side) { return side->FLabel != nullptr && side->FLabel->FPrinting; }

}  // namespace

// The text record carries the text's own fields, the four assignments the ones set beside it. The
// directions are left out because the next Draw reads them again.
void TCDSpine::TakeContent(const TCDSpine& source) {
  if (&source == this) return;
  ApplyTextRecord(source.ToTextRecord());
  FBounds = source.FBounds;
  FLocked = source.FLocked;
  FTransparency = source.FTransparency;
  FShadow = source.FShadow;
}

TCDSpine::TCDSpine(TCDSide* side) : TCDText(side) {
  FRichEdit->SetText(QString());
  FVertAlign = 1;
  FTransparent = true;
}

void TCDSpine::ReadDirections() {
  FDirLeft = settings::Get<settings::SpineDirLeft>(LabelHost());
  FDirRight = settings::Get<settings::SpineDirRight>(LabelHost());
}

void TCDSpine::DrawStrip(canvas::Canvas& canvas, int zoom, const TRect& bounds, int direction) {
  DrawInBox(canvas, zoom, bounds, direction != 0 ? 90 : -90);
}

void TCDSpine::Draw(canvas::Canvas& canvas, int zoom) {
  if (FSide == nullptr) return;
  ReadDirections();
  FSelected = false;
  const TRect kept = FBounds;
  const TRect side = FSide->FRect;
  TRect strip = kept.Inflate(-1, -1);
  DrawStrip(canvas, zoom, strip, FDirLeft);
  // Only the horizontal edges change; top and bottom stay those of the shrunk left strip. With
  // bounds from 0 to 40 and a side ending at 1000, the right strip runs from 960 to 999.
  strip.Right = side.Right - 1;
  strip.Left = kept.Left + (side.Right - kept.Right);
  DrawStrip(canvas, zoom, strip, FDirRight);
  if (Printing(FSide)) return;

  // The fold lines of the two spines.
  const int s = InchesToPixels(0, FSide->FLabel != nullptr ? FSide->FLabel->FBackSpineWidth : 0.0);
  const TPoint o = FSide->GetZoomedOrigin();
  const TRect r = FSide->GetZoomedRect();
  // Half to even: a spine of 25 pixels at zoom 50 gives 12.5 and so an inset of 12.
  const int inset = qmath::RoundHalfEven(static_cast<double>(zoom) * s / 100.0);
  const canvas::Pen savedPen = canvas.pen;
  canvas.pen.Color = canvas::clBlack;
  canvas.pen.Width = 1;
  canvas.pen.Style = FoldLineStyle(FSide);
  VerticalLine(canvas, o.X + r.Left + inset - 1, o.Y + r.Top - 1, o.Y + r.Bottom + 1);
  VerticalLine(canvas, o.X + r.Right - inset + 1, o.Y + r.Top - 1, o.Y + r.Bottom + 1);
  canvas.pen = savedPen;
  // The saved pen brings back colour and width, but the style is left solid whatever it was
  // before.
  canvas.pen.Style = canvas::PenStyle::Solid;
}

// One strip is drawn, so FDirRight is neither read here nor used by this class's Draw.
void TDVDSpine::ReadDirections() {
  FDirLeft = settings::Get<settings::SpineDirDVD>(LabelHost());
}

void TDVDSpine::Draw(canvas::Canvas& canvas, int zoom) {
  if (FSide == nullptr) return;
  ReadDirections();
  FSelected = false;
  DrawStrip(canvas, zoom, FBounds.Inflate(-1, -1), FDirLeft);
  if (Printing(FSide)) return;

  const TRect r = GetCanvasRect();
  const canvas::Pen savedPen = canvas.pen;
  canvas.pen.Color = canvas::clBlack;
  canvas.pen.Width = 1;
  canvas.pen.Style = FoldLineStyle(FSide);
  VerticalLine(canvas, r.Left + 1, r.Top, r.Bottom);
  VerticalLine(canvas, r.Right - 1, r.Top, r.Bottom);
  canvas.pen = savedPen;
  canvas.pen.Style = canvas::PenStyle::Solid;
}

TSideHit SpineZoneHit(const TSideHit& hit, TCDSpine* spine, int stripWidth, TGrabHandle& handle) {
  if (spine == nullptr || hit.Kind == TSideHit::hkNone) return hit;
  bool toSpine = hit.Kind == TSideHit::hkSide;
  // The widths are compared in 64 bits, so neither the difference nor the doubling can overflow.
  // With a strip of 40 pixels, an unselected object 81 wide yields to the spine and one 80 wide
  // keeps the click.
  if (hit.Kind == TSideHit::hkObject && hit.Object != nullptr && !hit.Object->FSelected)
    toSpine = int64_t{hit.Object->FBounds.Right} - hit.Object->FBounds.Left >
              2 * int64_t{stripWidth};
  if (!toSpine) return hit;
  handle = ghBody;
  return {TSideHit::hkSpine, spine, hit.Side};
}
