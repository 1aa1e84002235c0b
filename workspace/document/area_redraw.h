#pragma once
// Redraws one area of the current part into the document's picture and leaves the rest of the
// picture as it is: the label draws on a window of the picture (and of the part's mask) with
// its view offset moved to the window's corner, so every pixel of the area comes out as a full
// redraw would draw it. A drag step then costs what the dragged objects cover, not the whole
// part.
#include <QImage>
#include <QRect>

#include "core/contents/contents_on_parts.h"

class TCDLabel;
class TCDObject;
namespace canvas { class Canvas; }

// The canvas area an object can paint at the label's zoom: its box, its drop shadow, and the
// grab handles and frame drawn when it is selected.
QRect ObjectRedrawArea(const TCDObject& object, int zoom);

// The contents list flows around the objects of the part it is drawn on, so a change of those
// objects moves its lines also far from the objects' own boxes. Made before a change of the
// current part's objects (a drag step, an undo step), it answers afterwards the area the change
// must redraw. Without a list on the part it costs nothing.
class TListReflow {
 public:
  explicit TListReflow(const TCDLabel& label);
  // `area`, and, when the list's lines on the part came out otherwise than before the change,
  // the list's whole area as it was and as it is.
  QRect Widen(const QRect& area) const;

 private:
  const TCDLabel& FLabel;
  int FSide = -1;  // the current part's index; -1 when it shows no list
  int FPage = 0;
  TListOnPart FBefore;
};

// Draws `area` (canvas coordinates) of the label's current part; the label's canvas must be
// `canvas`, painting on `picture`, whose top-left corner is the label's view offset. False,
// with nothing drawn, when the area cannot be drawn on its own (the caller redraws everything).
bool RedrawArea(TCDLabel& label, canvas::Canvas& canvas, QImage& picture, const QRect& area);
