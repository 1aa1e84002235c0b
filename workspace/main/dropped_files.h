#pragma once
// Files dropped on the main window: designs open, pictures go onto the active design where they
// fell, anything else is refused with a message. Each file is handled on its own, in drop order:
// one that fails is reported and the others are still handled.
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

class QMimeData;
class TfrmVeltraneMain;

namespace drop {

enum class TDroppedKind { Design, Picture, Other };

// By the whole extension, letter case ignored: ".vrx", ".vpz", ".qmx" are designs (a template
// opens as a named design); the picture extensions are pictures; anything else (no extension,
// "x.pcx.txt", ".pxc") is other.
TDroppedKind ClassifyDroppedFile(const QString& fileName);

// The local files a drop carries, in order (addresses that are not local files are left out).
QStringList DroppedFileNames(const QMimeData* data);

// What handling a drop needs of the program.
struct TDropTarget {
  // Opens a design; false when it did not open (the user was told).
  std::function<bool(const QString& fileName)> OpenDesign;
  // Inserts a picture into the active design at the drop point; false when it was not inserted
  // (no design open, or the picture did not read and the user was told).
  std::function<bool(const QString& fileName)> InsertPicture;
  // Tells the user a file is not one the program takes.
  std::function<void(const QString& fileName)> Refuse;
  // Tells the user a file failed in a way the handler above did not report.
  std::function<void(const QString& fileName, const QString& reason)> ReportError;
};

// What became of each file.
enum class TDropOutcome { Opened, Inserted, Refused, Failed };

// Handles the files in order; an exception out of one file is reported and the next file is
// still handled.
QList<TDropOutcome> HandleDroppedFiles(const QStringList& files, const TDropTarget& target);

// The main window's part: whether a drag offers files, and the drop itself. The files are
// handled once the drop event has returned (a message shown inside the drop would hold the
// program the files came from). pointInWindow is the drop point in the window's coordinates.
bool OffersFiles(const QMimeData* data);
void DropFilesOnMainWindow(TfrmVeltraneMain& window, const QStringList& files, QPoint pointInWindow);

}  // namespace drop
