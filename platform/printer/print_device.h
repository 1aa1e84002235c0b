#pragma once
// What a print job draws on: the printer (a job spooled to PDF), the preview's page pictures, or
// a recorder in tests. Coordinates are device pixels measured from the printable area's corner;
// the printing offset is that corner's distance from the sheet's corner.
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

class QPainter;
class QPen;

namespace printer {

struct TDevMode;

// Pen styles of cut and fold lines, as designs store them.
enum TLineStyle : int { lsSolid = 0, lsDash = 1, lsDot = 2, lsDashDot = 3, lsDashDotDot = 4,
                        lsNone = 5 };

// A print job that could not be started or handed to the printer; what() says why.
class PrintError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The user cancelled while the print scheduler was being waited for; nothing was printed.
class PrintCancelled : public PrintError {
 public:
  PrintCancelled() : PrintError("Printing was cancelled.") {}
};

class TPrintDevice {
 public:
  virtual ~TPrintDevice() = default;

  // The preview stands in the printer's place: no copies, no questions, no records marked.
  virtual bool IsPreview() const { return false; }
  // The device mode of the printer this device prints for (read at BeginDoc); nullptr when none.
  virtual TDevMode* DevMode() = 0;
  // The printer makes copies itself.
  virtual bool SupportsCopies() const = 0;
  virtual void SetCopies(int copies) = 0;
  virtual void SetTitle(const QString& title) = 0;

  virtual void BeginDoc() = 0;
  virtual void NewPage() = 0;
  // Completes the document and hands it to the printer. Throws PrintError.
  virtual void EndDoc() = 0;
  // Drops the document; nothing reaches the printer.
  virtual void Abort() = 0;
  virtual bool Printing() const = 0;

  // Resolution in dots per inch (the same both ways).
  virtual int Dpi() const = 0;
  virtual QPoint PrintingOffset() const = 0;
  // The printable area in device pixels.
  virtual QSize PageSizePixels() const = 0;

  // The source rectangle of the picture, at its own resolution (one picture pixel is one
  // device pixel), with its top-left corner at `at`.
  virtual void DrawPicture(QPoint at, const QImage& picture, const QRect& source) = 0;
  // The outline of a path, one pixel wide, black, in a line style.
  virtual void DrawOutline(const QPainterPath& path, TLineStyle style) = 0;
  // One picture at many places, in order: as DrawPicture with each place's point and source.
  struct TPicturePlace {
    QPoint At;
    QRect Source;
  };
  virtual void DrawPictureAt(const QImage& picture, const std::vector<TPicturePlace>& places);
  // One outline at many places: the path moved by each offset, drawn as one outline.
  virtual void DrawOutlineAt(const QPainterPath& path, TLineStyle style, const std::vector<QPoint>& offsets);
  // Black text of a point size with its top-left corner at `at`.
  virtual void DrawText(QPoint at, const QString& text, int pointSize) = 0;
  virtual QSize TextExtent(const QString& text, int pointSize) = 0;
};

// The drawing operations over a QPainter (no antialiasing); the job and the preview share them.
class TPainterPrintDevice : public TPrintDevice {
 public:
  void DrawPicture(QPoint at, const QImage& picture, const QRect& source) override;
  void DrawOutline(const QPainterPath& path, TLineStyle style) override;
  void DrawText(QPoint at, const QString& text, int pointSize) override;
  QSize TextExtent(const QString& text, int pointSize) override;

 protected:
  // The painter of the current page; nullptr while no document is open.
  virtual QPainter* Painter() = 0;
};

// The font of cut-line texts (page numbers) at a point size.
QFont PrintFont(int pointSize);
// The pen of outlines: one pixel wide, black, in the line style.
QPen OutlinePen(TLineStyle style);

}  // namespace printer
