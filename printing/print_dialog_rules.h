#pragma once
// The rules of the print dialog that need no window: the page the sheet preview shows and its
// zoom, where a placed label sits on the preview, which labels a label may be attached to,
// deleting a label, switching its position mode, the grid tool's labels, the size check
// against the design, and the typing rules of the dialog's number fields.
#include <QChar>
#include <QLocale>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

class TCDLabel;
class TPrintLayout;
class TPlacedPrintItem;

namespace printdlg {

constexpr int kDiscKind = 4;
constexpr int kCardKind = 7;
constexpr int kBookletKind = 6;

// The page the sheet preview shows, in inches: the printer's page when there is no layout, when
// the layout uses the printer's page, or when either custom length is 0 (within 0.001);
// otherwise the custom page in inches, width and height exchanged in landscape.
QSizeF PageSizeInches(const TPrintLayout* layout, QSizeF printerPageInches);

// The preview's zoom in percent: the page fitted into the client area less 10 pixels a side,
// rounded half to even, at least 1.
int SheetZoom(QSize client, QSizeF pageInches, int ppi);

// Sheet geometry at a zoom: a length in sheet pixels, and a point of the page (inches from its
// corner) in the paint box with the page centred.
int InchesToSheetPixels(double inches, int zoom, int ppi);
QPoint SheetPoint(double xInches, double yInches, int zoom, QSize client, QSizeF pageInches,
                  int ppi);

// The rectangle a placed label covers on the preview (top-left inclusive, width and height in
// sheet pixels): its own size when both lengths are set (a disc is as high as it is wide, a
// booklet two pages wide), else the kind's default size.
QRect LabelSheetRect(const TPlacedPrintItem& item, int zoom, QSize client, QSizeF pageInches,
                     int ppi);
// The label under a point of the paint box (its kind's default size counts): the highest index
// whose rectangle holds the point strictly inside; -1 when none.
int LabelAtPoint(const TPrintLayout& layout, QPoint p, int zoom, QSize client, QSizeF pageInches,
                 int ppi);

// Whether the selected label may be attached to the candidate: the candidate's chain of
// attachments ends on a label other than the selected one. The walk takes at most one step per
// placed label, so a circle (or a target outside the list) ends it: a chain that ends in a
// circle or on a missing target counts as not allowed.
bool CanAlignTo(const TPrintLayout& layout, int selected, int candidate);

// Removes placed label d: labels attached to it become absolute top-left at their stored
// position, attachment targets above it move down by one.
void DeletePlacedLabel(TPrintLayout& layout, int d);

// The placed label's size in layout units (a disc: width in both directions); the kind's
// default size when the label has none of its own.
QSizeF PlacedSizeInUnits(const TPrintLayout& layout, const TPlacedPrintItem& item);

// Switches a label's position mode (0 top-left, 1 attached, 2 centre). Between top-left and
// centre the stored position moves by half the label's size, so the label stays where it is;
// to or from attached no number changes.
void SetPositionMode(TPrintLayout& layout, int index, int mode);

// Every other placed label of the item's kind takes the item's own size.
void CopySizeToKind(TPrintLayout& layout, const TPlacedPrintItem& item);

// The captions of the label list: the kind's name, with " (n)" from the second label of a kind.
QStringList LabelCaptions(const TPrintLayout& layout);

// The design's size of a label kind in inches, as a placed label of that kind states it: disc
// diameter and hole diameter, a sleeve's whole sheet (two faces and the flap), the part's size
// values otherwise. (0, 0) outside 1..8.
QSizeF DesignSizeInches(const TCDLabel& label, int kind);

// The first placed label (ticked or not) with a size of its own whose width or height differs
// from the design's size of its kind by 0.001 or more in layout units; -1 when none.
int FindSizeMismatch(const TPrintLayout& layout, const TCDLabel& label);

// The grid tool's label types: entry of the type list to side index, and back.
int GridEntrySideIndex(int entry);
int GridEntryOfSide(int sideIndex);

// The grid tool's input, lengths in the layout's units.
struct TGridInput {
  int SideIndex = 0;  // label kind - 1
  int Rows = 1;
  int Columns = 1;
  double Left = 0, Top = 0;      // distance from the page edges
  double Width = 0, Height = 0;  // disc: diameter and hole diameter
  double DistH = 0, DistV = 0;   // gaps between labels
};
// Replaces every label of the layout by Rows x Columns labels of one kind, row by row, left to
// right, each with its own size, and stores the input as the layout's grid data. A disc's row
// step is its diameter. Rows and columns are kept within 1..99, negative or non-finite lengths
// count as 0.
void BuildGrid(TPrintLayout& layout, const TGridInput& input);

// Number fields. Typing: digits pass; the separator passes once; a minus sign passes only at
// the start and once. Control keys (Backspace, Escape) are the caller's.
bool NumberCharAccepted(const QString& text, int cursor, QChar ch, QChar separator);
// A value as the fields show it: three decimals with the locale's separator.
QString FormatNumber(double value, const QLocale& locale = QLocale());
// The field's text as a number in the locale (also with a '.' separator); false when it is
// none (or not finite).
bool ParseNumber(const QString& text, double* value, const QLocale& locale = QLocale());

}  // namespace printdlg
