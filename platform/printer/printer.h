#pragma once
// The printers of the print scheduler (CUPS), and a "Print to PDF file" printer when the
// scheduler offers none. Each printer keeps a device-mode record for the session and asks the
// scheduler once for its capabilities: copies, paper sources, media types, resolution and the
// printable margins of each paper.
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPair>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/printer/dev_mode.h"
#include "platform/printer/print_device.h"

namespace printer {

// A paper source (tray). Numbers are 256 + the position in the printer's list (the user range
// of paper source numbers); 0 is none.
struct TPaperSource {
  int Number = 0;
  QString Name;     // the printer's display name
  QString Keyword;  // as sent to the scheduler (media-source)
};

// A media type. The number is stable across sessions (layouts store it): 1 plain, 2
// transparency, 3 glossy, otherwise a number of 256 and above made from the keyword.
struct TMediaType {
  int Number = 0;
  QString Name;
  QString Keyword;  // media-type
};

// The printable margins of one paper, portrait sense, millimetres.
struct TMediaMargins {
  QSizeF SizeMm;
  QMarginsF MarginsMm;
};

struct TPrinterCapabilities {
  bool Copies = false;
  int Resolution = 600;  // dots per inch
  std::vector<TPaperSource> Bins;
  std::vector<TMediaType> MediaTypes;
  std::vector<TMediaMargins> Media;
  QMarginsF DefaultMarginsMm;  // for a paper the printer does not list
  int DefaultSource = 0;       // number of the printer's default source, 0 none
  QPageSize DefaultPaper;      // the printer's default paper; invalid when it names none
};

// Stable number of a media-type keyword.
int MediaTypeNumber(const QString& keyword);

class TPrinter {
 public:
  // A queue of the print scheduler.
  static std::unique_ptr<TPrinter> Cups(const QString& name);
  // The printer that writes each document to a PDF file.
  static std::unique_ptr<TPrinter> PdfFile();

  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  QString Name() const { return name_; }
  bool IsPdfFile() const { return pdfFile_; }
  TDevMode& DevMode();
  // Asked of the scheduler once, then kept.
  const TPrinterCapabilities& Capabilities();

  // The margins of a paper (portrait sense, millimetres): the printer's own for that paper,
  // else its default margins.
  QMarginsF MarginsFor(const QPageSize& size);
  // The page a job prints on: the device mode's paper and orientation, and the printable area.
  QPageLayout PageLayout();
  // The printing offset and printable area of the page layout in device pixels.
  QPoint PrintingOffset(int dpi);
  QSize PrintableSize(int dpi);

  // A new job on this printer.
  std::unique_ptr<TPrintDevice> NewJob();

  // The options a job with these values sends to the scheduler.
  QList<QPair<QString, QString>> JobOptions(const TDevMode& dm, int copies);
  // Hands a finished PDF file to the printer: the scheduler prints it, or (PDF file printer)
  // it is copied to the output file. Throws PrintError.
  void Submit(const QString& pdfFile, const QString& title, int copies, const TDevMode& dm);

  // PDF file printer: the file each document is written to (empty: a new file named after the
  // document in the documents folder).
  QString OutputFileName;
  // The scheduler's number of the last job submitted; 0 when none; the PDF file printer's last
  // written file.
  int LastJobId() const { return lastJobId_; }
  QString LastOutputFile() const { return lastOutputFile_; }

 private:
  TPrinter(const QString& name, bool pdfFile);
  void LoadCapabilities();

  QString name_;
  bool pdfFile_ = false;
  std::optional<TPrinterCapabilities> caps_;
  TDevMode devMode_;
  bool devModeReady_ = false;
  int lastJobId_ = 0;
  QString lastOutputFile_;
};

// ---- talking to the print scheduler ----------------------------------------------------------
// Every call to the scheduler runs on a worker thread over a connection of its own and has a
// time limit (SchedulerTimeoutMs): a scheduler that stalls or is gone never blocks the caller
// for longer. The calling thread waits for the worker; while it waits it runs the innermost
// TSchedulerWait of this thread about every 20 ms (a window processes its events there, so
// that it stays responsive and its Cancel button works). When that returns false the call is
// given up at once: a submission then throws PrintCancelled and nothing is printed.
class TSchedulerWait {
 public:
  explicit TSchedulerWait(std::function<bool()> keepWaiting);
  ~TSchedulerWait();
  TSchedulerWait(const TSchedulerWait&) = delete;
  TSchedulerWait& operator=(const TSchedulerWait&) = delete;

 private:
  std::function<bool()> keepWaiting_;
  TSchedulerWait* outer_;
  friend bool KeepWaitingForScheduler();
};
// Runs the innermost TSchedulerWait of this thread; true (keep waiting) when there is none.
bool KeepWaitingForScheduler();
// The time limit of one call to the scheduler, milliseconds (30 s unless set).
int SchedulerTimeoutMs();
void SetSchedulerTimeoutMs(int ms);

// ---- the printers of this session -----------------------------------------------------------
// Name of the PDF file printer.
QString PdfFilePrinterName();
// The scheduler's queues, or the PDF file printer alone when there is none.
QStringList PrinterNames();
// The selected printer; the scheduler's default (else the first) is selected when none is.
// Never null.
TPrinter* CurrentPrinter();
// Selects a printer by name; false (and no change) when there is no such printer.
bool SelectPrinter(const QString& name);
// Forgets the printers and their device modes; the next call asks the scheduler again.
void RefreshPrinters();
// Talks to another scheduler ("host:port"; empty: the default) from now on; forgets the
// printers.
void SetPrintServer(const QString& server);

// ---- paper sources and media types of the current printer ---------------------------------
struct TNamedNumber {
  QString Name;
  int Number = 0;
};
// Fills list (when given) with the paper sources (blank names left out) and reports the one the
// device mode selects: its position in the list and its number; both 0 when none matches.
void ListPaperBins(std::vector<TNamedNumber>* list, int& index, int& bin);
void ListMediaTypes(std::vector<TNamedNumber>* list, int& index, int& mediaType);
int CurrentPaperBin();
// Writes the paper source or media type into the current printer's device mode.
void SetPaperBin(int16_t bin);
void SetMediaType(int mediaType);

}  // namespace printer
