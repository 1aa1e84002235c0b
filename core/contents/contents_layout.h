#pragma once
// Lays the contents list out in newspaper columns over the parts of a label that take it,
// and draws the lines that fall on one part. The engine works on plain inputs (the parts'
// zoomed rectangles, their objects' rectangles, the fonts, the zoom), so the label and its
// sides only have to describe themselves; one layout serves every part and page drawn.
#include "core/contents/contents_list.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <vector>

class QPainter;

namespace core {

// A rectangle with exclusive right and bottom edges (width = Right - Left).
struct TListRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

// How a part divides its width into columns.
enum class TListPartKind {
  Plain,   // front, inside, one booklet page: the whole width
  Back,    // back inlay: between its two spine strips
  DVDBox,  // DVD box: first the half right of the spine, then the left half
  Sleeve,  // sleeve: two faces side by side, each with the full set of columns
};

// Side indexes of the parts the list may flow over, in flow order. The booklet (5) is
// followed page by page; the disc (3) and the business card (6) never take the list.
inline constexpr int kListFlowSides[] = {0, 1, 2, 7, 4, 5};

// One part (or one booklet page) as the flow sees it. Lengths are canvas pixels at the zoom.
struct TListPart {
  int SideIndex = 0;  // 0 front, 1 inside, 2 back, 4 DVD box, 5 booklet, 7 sleeve
  int Page = 0;       // booklet page number; 0 elsewhere
  TListPartKind Kind = TListPartKind::Plain;
  bool Visible = true;   // the part belongs to the design
  bool DrawList = true;  // the list may flow onto it
  QPoint Origin;         // zoomed origin of the part on the canvas
  int Width = 0;         // zoomed width of the part
  int Height = 0;        // zoomed height of the part
  // Back: right edge of the left spine strip; DVD box: right edge of the spine (both zoomed,
  // in part coordinates). Unused elsewhere.
  int SpineRight = 0;
  // Zoomed rectangles of the part's objects (of this page on the booklet), in part
  // coordinates; lines jump below the objects they would run into.
  std::vector<TListRect> Objects;
};

struct TListSettings {
  int Columns = 3;                 // per part (twice as many on the sleeve); clamped to 1..255
  bool ColumnSeparators = false;   // lines between columns
  // Fonts at 100 % zoom: a pixel size in design pixels, or a point size at 96 pixels per inch.
  QFont GroupFont;                 // folders and groups
  QFont ItemFont;                  // files and items
  QColor GroupColor = Qt::black;
  QColor ItemColor = Qt::black;
  int ListIndent = 10;             // indent per level, design pixels
  int Zoom = 100;                  // percent; clamped to at least 1
};

// Column geometry of a part: Count columns of Width pixels, the first starting Offset
// pixels right of the part's left edge. Count is 2 x Columns on the sleeve; on the DVD box
// it is the count of one half, the right half starting at Offset and the left half at 0.
struct TListColumns {
  int Width = 0;
  int Offset = 0;
  int Count = 1;
};
TListColumns ListColumnsOf(const TListPart& part, int columns);

struct TListLine {
  int Part = 0;       // index into the parts given to LayoutFileList
  int X = 0, Y = 0;   // top-left of the text cell, canvas pixels
  QString Text;       // already cut to the column
  bool Group = false; // set in the group font
  int Level = 0;      // nesting depth of the entry

  bool operator==(const TListLine&) const = default;
};

struct TListSeparator {
  int Part = 0;
  int X = 0;
  int Top = 0, Bottom = 0;  // canvas pixels
};

struct TListLayout {
  std::vector<TListLine> Lines;
  std::vector<TListSeparator> Separators;
  int PenWidth = 1;            // of the separators
  QFont GroupFont, ItemFont;   // at the zoom
  QColor GroupColor, ItemColor;
  // Entries of the list that found no place because the parts ran out.
  int EntriesLeftOver = 0;
};

// The character height of a font at 100 % zoom in design pixels (positive).
int ListFontPixelHeight(const QFont& font);

// Runs the whole flow over parts (in flow order; parts not Visible or not DrawList are
// skipped) and answers every line and separator. Text widths are measured once per entry;
// a line too wide for its column is cut by bisection.
TListLayout LayoutFileList(const TFileList& list, const std::vector<TListPart>& parts,
                           const TListSettings& settings);

// Draws the separators and the lines of a layout that fall on the part with this side index
// (and, on the booklet, this page). The painter's state is restored afterwards.
void DrawFileList(QPainter& painter, const TListLayout& layout,
                  const std::vector<TListPart>& parts, int sideIndex, int page = 0);

// Whether part number p of parts is the part with this side index and page.
bool OnPart(const std::vector<TListPart>& parts, int p, int sideIndex, int page);

// The canvas area the lines of a layout that fall on the part with this side index (and, on
// the booklet, this page) cover when drawn: each line from its start to its column's width
// and the height of its font, with room for glyphs that reach beyond their cells. Empty when
// no line falls there. columns is the list's setting (as given to LayoutFileList).
QRect LinesArea(const TListLayout& layout, const std::vector<TListPart>& parts, int columns,
                int sideIndex, int page = 0);

// Lays out and draws in one call.
void DrawFileList(QPainter& painter, const TFileList& list, const std::vector<TListPart>& parts,
                  const TListSettings& settings, int sideIndex, int page = 0);

}  // namespace core
