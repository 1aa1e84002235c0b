#pragma once
// Circled text: one line of formatted text laid along the largest circle that fits the box,
// as on the rim of a disc, character by character, each turned to follow the circle, centred on
// the top of the circle and turned around it by the object's angle. It draws straight onto the
// canvas (no shadow, no transparency, no merge values) and is hit only on the ring its letters
// occupy, so that objects inside the ring stay reachable.
#include <QFont>

#include "core/objects/cd_text.h"

class TCDCircledText : public TCDText {
 public:
  // Angle 0 and the bounds of the side's whole rectangle.
  explicit TCDCircledText(TCDSide* side);

  // Adds FInsideOut to the text's assignment.
  void Assign(const TCDObject& source) override;
  void Draw(canvas::Canvas& canvas, int zoom) override;
  // The text's hit test; away from the grab handles only points on the ring of the letters,
  // within the arc the last drawing covered (widened by 5 degrees at each end), hit.
  bool HitTest(TPoint p, TGrabHandle& handle) const override;
  // The base drag; the box keeps at least one pixel of width and height.
  void DragTo(TGrabHandle handle, int x, int y, TPoint press, bool keepAspect,
              bool refresh) override;
  TObjectTypeTag TypeTag() const override { return otCircledText; }
  // The text's record, then FInsideOut.
  void SaveToStream(TStreamWriter& writer) override;
  void LoadFromStream(TStreamReader& reader) override;
  // The old format's circled text: its bounds and angle turned into today's geometry.
  void LoadFromOldStream(TStreamReader& reader) override;

  // Outer radius in canvas pixels: the smaller of the box's half width and half height at the
  // label's zoom.
  int GetRadius() const;
  // The characters drawn: the text without its line breaks, none for a text beyond the
  // layout's limits (richtext::TRichText::WithinLayoutLimits).
  QString DrawnText() const;
  // The tallest drawn character at the zoom; at least 1.
  int GetTextHeight() const;
  // The sum of the drawn characters' widths at the zoom.
  int GetTextWidth() const;
  // The font character `index` of the text (line breaks removed) is measured and drawn with:
  // its face, a pixel height of its size in points x zoom / 100, bold or not, italic or not.
  QFont CharFont(int index, int zoom) const;

  // Reads from the inside: reversed, upright towards the centre.
  bool InsideOut() const { return FInsideOut; }
  // Tells the label when the value changes.
  void SetInsideOut(bool value) { SetNotifying(FInsideOut, value); }

  mutable int FStartAngle = 0;  // the arc the last drawing covered, degrees (not stored)
  mutable int FEndAngle = 0;

 private:
  bool FInsideOut = false;  // see InsideOut
};
