#pragma once
// Printing a design: every enabled label of a print layout rendered at the output resolution,
// scaled to its placed size, with its bleed trimmed where it would cover a neighbour, plus cut
// lines, fold lines and booklet page numbers; copies by the printer or by passes (one per merge
// record); booklets in folding order on one or both sides. The same routine draws the preview's
// pages. A job that draws each label once sends it in bands of rows, each rendered, drawn at
// every place of its label and dropped before the next, so that no whole picture of a label at
// the printer's resolution is held while the job is written.
#include <QRect>
#include <QString>
#include <exception>
#include <functional>
#include <unordered_map>
#include <vector>

#include "core/document/cd_label.h"
#include "platform/printer/print_device.h"
#include "printing/print_layout.h"

// The silent abort: the layout has no enabled label, or the user cancelled the second side of
// a both-sided booklet. Callers show no message for it.
class EPrintAborted : public std::exception {
 public:
  const char* what() const noexcept override { return "Printing aborted"; }
};

// The progress window as the print routine sees it.
class TPrintProgress {
 public:
  virtual ~TPrintProgress() = default;
  virtual void Show(const QString& message, int max) = 0;
  virtual void Step() = 0;
  virtual bool Cancelled() = 0;
  virtual void Hide() = 0;
};

// What the print routine asks of the program around it.
struct TPrintContext {
  // The progress window; nullptr: none (never cancelled).
  TPrintProgress* Progress = nullptr;
  // Asks the user to flip the printed sheets and feed them again (both-sided booklets); true
  // for OK. Without one the second side is not printed.
  std::function<bool(const QString& question)> AskFlipPages;
  // Tells the printed document that a pass was printed (its merge record counts as printed):
  // one edit of the document that is printed, whichever window is active when it is called.
  std::function<void()> MarkModified;
  // Processes pending events so that Cancel works; nullptr: QCoreApplication::processEvents.
  std::function<void()> ProcessEvents;
};

// Prints the design with the layout's enabled labels on the device (a printer job or the
// preview). Copies >= 1. Handing the job to the printer's scheduler runs off this thread with
// a time limit; while it is waited for, pending events are processed and the progress
// window's Cancel gives the job up (nothing is printed). Copies by passes end when no unprinted
// merge record is left. Merge records count as printed, and MarkModified is called once per
// pass, only once the printer accepted the job and the design's state (its current part,
// zoom, canvas) is put back. PaperBin is the source the caller selected; the job uses the
// device mode's. Returns when the job completed or was cancelled from the progress window (then
// nothing reaches the printer, or the preview's pages are cleared); throws EPrintAborted (see
// there) and passes on any other error after dropping the job. Every state of the design it
// changes is restored, and the printer's device mode when it applied the layout's paper.
void PrintLabel(TCDLabel& label, const TPrintLayout& layout, int copies, int paperBin,
                printer::TPrintDevice& device, const TPrintContext& context);

// ---- the parts of the routine, exposed for their tests ---------------------------------------

// 0-based booklet page indexes in printing order, for a booklet of pageCount pages (filled up
// to a multiple of 4 with blank pages). One side: each sheet's front and back in turn. Both
// sides: the fronts of all sheets, then their backs (in reverse sheet order with reverse), each
// half repeated copies times.
std::vector<int> BookletPageOrder(int pageCount, int copies, bool bothSides, bool reverse);

// A picture placed on the sheet, in inches from the sheet's corner, bleed included, and the
// width of its bleed (the label lies that far inside the picture on every side).
struct TPlacedRect {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  double Bleed = 0.125;
};

// Whether two label ranges (bleed excluded, ends rounded to hundredths of an inch) overlap:
// touching ranges do not, equal ones do.
bool LabelRangesOverlap(double b1, double b2, double a1, double a2);

// Trims the bleed of a picture at (x, y) inches whose visible part is `source` (pixels at dpi)
// where it would cover a label placed before: crops `source`, moves (x, y) by the left and top
// crops, and appends the final rectangle to `placed`. Crops never go beyond the picture; a
// picture cropped away entirely leaves `source` empty and is not appended. `bleed` is the
// picture's bleed in inches (a disc or card scaled to its placed size has its margin scaled
// with it); each placed rectangle keeps its own.
void TrimBleed(double& x, double& y, QRect& source, int dpi, std::vector<TPlacedRect>& placed,
               double bleed = 0.125);
// The same for a position in pixels at dpi.
void TrimBleedPixels(int& x, int& y, QRect& source, int dpi, std::vector<TPlacedRect>& placed,
                     double bleed = 0.125);

// The pictures placed on a sheet so far, with an index of where they lie, so that trimming a
// picture (as TrimBleed does) looks only at the pictures around it: a sheet may hold thousands.
class TPlacedRects {
 public:
  void Trim(double& x, double& y, QRect& source, int dpi, double bleed);
  void TrimPixels(int& x, int& y, QRect& source, int dpi, double bleed);
  const std::vector<TPlacedRect>& Rects() const { return rects_; }
  // Forgets every picture placed after the first n.
  void Truncate(size_t n);

 private:
  // The cells of the index a rectangle's reach covers (false: too many, or not finite).
  struct TCells {
    long long Left = 0, Top = 0, Right = 0, Bottom = 0;
  };
  bool CellsOf(const TPlacedRect& r, TCells& cells) const;
  void Index(size_t i);
  void Rebuild(double cell);
  // The pictures whose reach meets r's, in the order they were placed.
  const std::vector<size_t>& Near(const TPlacedRect& r);

  std::vector<TPlacedRect> rects_;
  double cell_ = 0;  // inches
  std::unordered_map<unsigned long long, std::vector<size_t>> cells_;
  std::vector<size_t> wide_;  // too large for cells: near every picture
  std::vector<size_t> near_;
  std::vector<size_t> seen_;  // per picture: the query that found it last (0: none)
  size_t query_ = 0;
};

// The main window texts the routine uses: IDS_5 "Printing...", IDS_14 and IDS_16 (the flip
// question).
void RegisterPrintTexts();
