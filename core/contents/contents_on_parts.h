#pragma once
// The label's parts as the contents list's column flow sees them, and the drawing of the list
// on one part of a label.
#include <QRect>
#include <vector>

#include "core/contents/contents_layout.h"
#include "core/common/globals.h"

class TCDLabel;

// The parts the list flows over, in flow order: front, inside, back, sleeve, DVD box, then
// one entry per booklet page (Page = the page's index). Each carries its flags, its zoomed
// origin and size, the right edge of the spine the columns start from (back inlay: the left
// spine strip; DVD box: the spine strip) and the zoomed rectangles of its (page's) objects.
std::vector<core::TListPart> ListPartsOf(const TCDLabel& label);

// The label's list settings: columns, separators, indent and zoom, and the two fonts at 100 %
// zoom (pixel size from points at 96 pixels per inch) with their colours.
core::TListSettings ListSettingsOf(const TCDLabel& label);

// The list's font at 100 % zoom: the pixel height of the font's point size at 96 pixels per
// inch (rounded half away from zero, at least 1).
QFont ListFontOf(const TFont& font);

// What the label's contents list draws on the part of sideIndex (on the booklet: on page):
// its lines and the canvas area they cover (core::LinesArea). Nothing, without laying the
// list out, when there is no list or the part does not take it.
struct TListOnPart {
  std::vector<core::TListLine> Lines;
  QRect Area;
};
TListOnPart ListOnPart(const TCDLabel& label, int sideIndex, int page = 0);
// Whether the label's list may flow onto the part of sideIndex: there is a list, the part is
// one the list flows over, and it belongs to the design and takes the list.
bool PartTakesList(const TCDLabel& label, int sideIndex);

// Draws the separators and the lines of the label's contents list that fall on the part of
// sideIndex (on the booklet: on page) onto the canvas. Nothing for the disc and the business
// card, and nothing without a list.
void DrawFileList(const TCDLabel& label, canvas::Canvas& canvas, int sideIndex, int page = 0);
