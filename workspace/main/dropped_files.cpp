/*
 * Sorts dropped files by extension and hands each to a handler that opens, inserts or refuses it.
 * DroppedFileNames takes the local files out of the drag data; DropFilesOnMainWindow queues them
 * on the event loop, fills a TDropTarget with calls into the window and runs HandleDroppedFiles.
 * That loop knows nothing of the window, only the target's functions, and returns one outcome per
 * file in the same order.
 */
#include "workspace/main/dropped_files.h"

#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <exception>

#include "platform/dialogs/message_dlg.h"
#include "workspace/document/design_canvas.h"
#include "workspace/document/frm_doc.h"
#include "workspace/main/frm_veltrane_main.h"
#include "workspace/main/main_texts.h"

namespace drop {

namespace {

// Lower case and without the dot, the form ClassifyDroppedFile compares with.
const QStringList& DesignExtensions() {
  static const QStringList list = {QStringLiteral("vrx"), QStringLiteral("vpz"), QStringLiteral("qmx")};
  return list;
}

// The picture files the picture objects read (".pcx" is the PCX extension the picture formats
// know).
const QStringList& PictureExtensions() {
  static const QStringList list = {
      QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("wmf"), QStringLiteral("emf"),
      QStringLiteral("jpeg"), QStringLiteral("jpe"), QStringLiteral("tif"), QStringLiteral("tiff"),
      QStringLiteral("png"), QStringLiteral("pcx"), QStringLiteral("pcc"), QStringLiteral("tga"),
      QStringLiteral("vst"), QStringLiteral("afi"), QStringLiteral("gif"), QStringLiteral("ico")};
  return list;
}

}  // namespace

TDroppedKind ClassifyDroppedFile(const QString& fileName) {
  // The extension is what follows the last dot of the name itself (not of a folder).
  const QString name = QFileInfo(fileName).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return TDroppedKind::Other;
  // "Plan.VRX" gives "vrx", a design, and so does a file named just ".vrx"; a name ending in a dot
  // gives an empty extension, which is in neither list.
  const QString ext = name.mid(dot + 1).toLower();
  if (DesignExtensions().contains(ext)) return TDroppedKind::Design;
  if (PictureExtensions().contains(ext)) return TDroppedKind::Picture;
  return TDroppedKind::Other;
}

QStringList DroppedFileNames(const QMimeData* data) {
  QStringList names;
  if (!data || !data->hasUrls()) return names;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) names << url.toLocalFile();
  return names;
}

// True for local files of any kind, even ones that will be refused: the refusal comes only after
// the drop.
bool OffersFiles(const QMimeData* data) { return !DroppedFileNames(data).isEmpty(); }

QList<TDropOutcome> HandleDroppedFiles(const QStringList& files, const TDropTarget& target) {
  QList<TDropOutcome> outcomes;
  for (const QString& file : files) {
    // Stays Failed when a handler throws, Refuse included, since the assignment is then never
    // reached.
    TDropOutcome outcome = TDropOutcome::Failed;
    try {
      switch (ClassifyDroppedFile(file)) {
        case TDroppedKind::Design:
          // A handler left empty counts as a failure.
          outcome = target.OpenDesign && target.OpenDesign(file) ? TDropOutcome::Opened : TDropOutcome::Failed;
          break;
        case TDroppedKind::Picture:
          outcome = target.InsertPicture && target.InsertPicture(file) ? TDropOutcome::Inserted
                                                                        : TDropOutcome::Failed;
          break;
        case TDroppedKind::Other:
          if (target.Refuse) target.Refuse(file);
          outcome = TDropOutcome::Refused;
          break;
      }
    } catch (const std::exception& e) {
      if (target.ReportError) target.ReportError(file, QString::fromUtf8(e.what()));
    } catch (...) {
      // Nothing is known about the error here; the empty reason makes the window's ReportError
      // show the file name alone.
      if (target.ReportError) target.ReportError(file, QString());
    }
    outcomes << outcome;
  }
  return outcomes;
}

void DropFilesOnMainWindow(TfrmVeltraneMain& window, const QStringList& files, QPoint pointInWindow) {
  if (files.isEmpty()) return;
  QPointer<TfrmVeltraneMain> guard(&window);
  // The list and the point are copied, as the caller's may be gone by the time this runs. With the
  // window as context, the call is dropped if the window is destroyed first.
  QTimer::singleShot(0, &window, [guard, files, pointInWindow] {
    if (!guard) return;
    TfrmVeltraneMain& w = *guard;
    TDropTarget target;
    target.OpenDesign = [&w](const QString& name) { return w.OpenDocument(name, false); };
    target.InsertPicture = [&w, pointInWindow](const QString& name) {
      TfrmDoc* doc = w.GetActiveDocument();
      if (!doc) return false;
      // The point on the design shown now (a design opened by the same drop is the one shown);
      // a drop beside the design places the picture as the Insert command does.
      const QPoint p = doc->Canvas()->mapFrom(&w, pointInWindow);
      return doc->InsertPictureFile(name, doc->Canvas()->rect().contains(p) ? TPoint{p.x(), p.y()} : TPoint{});
    };
    target.Refuse = [&w](const QString& name) {
      // The name goes in by replacing %s, as QString::arg fills only numbered places such as %1.
      QString text = MainText(maintext::kNotOurFile);
      text.replace(QLatin1String("%s"), name);
      dialogs::MessageDlg(text, dialogs::mtError, dialogs::mbOK, &w);
    };
    target.ReportError = [&w](const QString& name, const QString& reason) {
      dialogs::MessageDlg(reason.isEmpty() ? name : name + QStringLiteral("\n") + reason, dialogs::mtError,
                          dialogs::mbOK, &w);
    };
    // The handlers refer to w, so target must not outlive this call; the outcomes are not used
    // here.
    HandleDroppedFiles(files, target);
  });
}

}  // namespace drop
