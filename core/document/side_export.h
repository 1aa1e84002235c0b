#pragma once
// Writing one part of a design (every page of the booklet) to a picture file: the helpers and
// options of TCDSide::ExportToFile.
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

// The progress window as long work of the model sees it (the workspace hands in its window).
class TWorkProgress {
 public:
  virtual ~TWorkProgress() = default;
  virtual void Show(const QString& message, int max) = 0;
  virtual void Step() = 0;
  virtual bool Cancelled() = 0;
  virtual void Hide() = 0;
};

struct TExportOptions {
  // The progress window used when progress is shown; nullptr: none.
  TWorkProgress* Progress = nullptr;
  // Lets pending events run while progress is shown; nullptr: QCoreApplication::processEvents.
  std::function<void()> ProcessEvents;
  // The further files of a booklet's pages (see ExportFileNames) may replace existing files;
  // otherwise an existing one stops the export before anything is written.
  bool ReplaceFurtherFiles = false;
  // Rows of the part drawn at a time (a multiple of 32, at least 32); 0: about 16 MB of
  // picture a band.
  int BandRows = 0;
};

// An export refused before anything was written (a file name without a picture writer, a
// further page's file that exists).
class EExportError : public std::runtime_error {
 public:
  explicit EExportError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// The picture format code an export writes for the file name's extension; -1 when no writer
// writes that extension (".gif", ".ico", ".wmf", unknown or none).
int ExportFormatOfFileName(const QString& fileName);
// Every extension an export writes, without the dot, in a fixed order ("bmp", "jpg", ...).
QStringList ExportExtensions();
// The files an export of pageCount pages writes: the file itself, and for every further page
// in a format other than TIFF the name without its extension + " (n)" + the extension.
QStringList ExportFileNames(const QString& fileName, int pageCount);
