#pragma once
// Redraws one area of the current part into the document's picture and leaves the rest of the
// picture as it is: the label draws on a window of the picture (and of the part's mask) with
// its view offset moved to the window's corner, so every pixel of the area comes out as a full
// redraw would draw it. A drag step then costs what the dragged objects cover, not the whole
// part.
#include <QImage>
#include <QRect>

class TCDLabel;
class TCDObject;
namespace canvas { class Canvas; }

// The canvas area an object can paint at the label's zoom: its box, its drop shadow, and the
// grab handles and frame drawn when it is selected.
QRect ObjectRedrawArea(const TCDObject& object, int zoom);

// Draws `area` (canvas coordinates) of the label's current part; the label's canvas must be
// `canvas`, painting on `picture`, whose top-left corner is the label's view offset. False,
// with nothing drawn, when the area cannot be drawn on its own (the caller redraws everything).
bool RedrawArea(TCDLabel& label, canvas::Canvas& canvas, QImage& picture, const QRect& area);
