// Files dropped on the main window: which files count as designs and pictures, handling each
// file of a drop on its own, and a real drop on a main window's design.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include "core/document/cd_label.h"
#include "core/objects/cd_image.h"
#include "tests/support/dialog_answers.h"
#include "tests/workspace/main_test_support.h"
#include "workspace/document/design_canvas.h"
#include "workspace/main/dropped_files.h"

namespace {

using drop::TDroppedKind;
using drop::TDropOutcome;

// Follows dropped files from their names to what becomes of them. A name is classified by its
// extension, and HandleDroppedFiles then passes each file to a callback of the drop target and
// collects one outcome per file, in order. The later tests send real drag events to the canvas of
// a main window. There the files are handled only after the drop has returned, so a test must call
// processEvents before it looks at the result.
TEST(DroppedFiles, KindsGoByTheWholeExtension) {
  struct Case { const char* name; TDroppedKind kind; };
  // Letter case is ignored, and just the text after the last dot of the file name counts. So
  // p.png.txt is Other, /d/qmx has no extension at all, and the dot in the folder d.png is not
  // taken for one. The names pxc, pc and pngx come close to known extensions and must not match in
  // part. A name that is nothing but an extension, .qmx, still counts as a design.
  const Case cases[] = {
      {"/d/a.qmx", TDroppedKind::Design},     {"/d/a.VRX", TDroppedKind::Design},
      {"/d/t.Vpz", TDroppedKind::Design},     {"/d/p.png", TDroppedKind::Picture},
      {"/d/P.JPG", TDroppedKind::Picture},    {"/d/p.jpeg", TDroppedKind::Picture},
      {"/d/p.pcx", TDroppedKind::Picture},    {"/d/p.tiff", TDroppedKind::Picture},
      {"/d/p.gif", TDroppedKind::Picture},    {"/d/p.pxc", TDroppedKind::Other},
      {"/d/p.pc", TDroppedKind::Other},       {"/d/p.pngx", TDroppedKind::Other},
      {"/d/p.png.txt", TDroppedKind::Other},  {"/d/qmx", TDroppedKind::Other},
      {"/d/notes.txt", TDroppedKind::Other},  {"/d.png/readme", TDroppedKind::Other},
      {"/d/a.qmx.bak", TDroppedKind::Other},  {"/d/.qmx", TDroppedKind::Design},
  };
  for (const Case& c : cases)
    EXPECT_EQ(drop::ClassifyDroppedFile(QString::fromUtf8(c.name)), c.kind) << c.name;
}

TEST(DroppedFiles, EachFileIsHandledAndAFailureDoesNotStopTheRest) {
  QStringList opened, inserted, refused, errors;
  drop::TDropTarget t;
  t.OpenDesign = [&](const QString& f) {
    // Throws before the name is recorded, so bad.qmx must be missing from opened and turn up in
    // errors with this text.
    if (f.contains(QLatin1String("bad"))) throw std::runtime_error("damaged");
    opened << f;
    return true;
  };
  // Failure without an exception: broken.gif is recorded as tried, and the false result makes its
  // outcome Failed with no call to ReportError.
  t.InsertPicture = [&](const QString& f) {
    inserted << f;
    return !f.contains(QLatin1String("broken"));
  };
  t.Refuse = [&](const QString& f) { refused << f; };
  t.ReportError = [&](const QString& f, const QString& why) { errors << f + ':' + why; };
  // The failing design comes first and the failing picture sits in the middle, so both kinds of
  // failure have files after them that must still be handled.
  const QList<TDropOutcome> out = drop::HandleDroppedFiles(
      {"/x/bad.qmx", "/x/a.qmx", "/x/p.PNG", "/x/n.txt", "/x/broken.gif", "/x/b.vpz"}, t);
  EXPECT_EQ(out, (QList<TDropOutcome>{TDropOutcome::Failed, TDropOutcome::Opened, TDropOutcome::Inserted,
                                      TDropOutcome::Refused, TDropOutcome::Failed, TDropOutcome::Opened}));
  EXPECT_EQ(opened, (QStringList{"/x/a.qmx", "/x/b.vpz"}));
  EXPECT_EQ(inserted, (QStringList{"/x/p.PNG", "/x/broken.gif"}));
  EXPECT_EQ(refused, QStringList{"/x/n.txt"});
  EXPECT_EQ(errors, QStringList{"/x/bad.qmx:damaged"});
}

TEST(DroppedFiles, OnlyLocalFilesAreTaken) {
  QMimeData data;
  // The web address is dropped although it ends in .png. The space and the non-ASCII letter must
  // come back as plain characters, not in their URL-encoded form.
  data.setUrls({QUrl::fromLocalFile("/tmp/a b.qmx"), QUrl("https://example.invalid/x.png"),
                QUrl::fromLocalFile(QString::fromUtf8("/tmp/\u0161ir.png"))});
  EXPECT_EQ(drop::DroppedFileNames(&data),
            (QStringList{"/tmp/a b.qmx", QString::fromUtf8("/tmp/\u0161ir.png")}));
  QMimeData text;
  // Text that looks like a path is no offer of files; URLs are needed.
  text.setText("/tmp/a.qmx");
  EXPECT_FALSE(drop::OffersFiles(&text));
}

// A drag over the design canvas and a drop there, as the window system delivers them: the
// canvas takes no drops itself, so both reach the main window.
void DropOn(QWidget* target, const QPoint& pos, const QStringList& files) {
  // The events keep just a pointer to this data, so it has to outlive both of them.
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& f : files) urls << QUrl::fromLocalFile(f);
  data.setUrls(urls);
  // The enter event must be sent first, because Qt delivers the drop to the widget that accepted
  // the enter.
  QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  // A failed ASSERT leaves this helper alone; the calling test runs on.
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent dropped(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &dropped);
  EXPECT_TRUE(dropped.isAccepted());
}

// A file manager that offers Move (Shift held) gets Copy back at every step, so it never deletes
// the files it dropped; a source that can only move is refused.
TEST(DroppedFiles, ADropIsAlwaysAnsweredWithCopy) {
  maintest::Corner c;
  auto w = c.Window(true);
  QApplication::processEvents();
  const QString picture = c.Path(QStringLiteral("dot.png"));
  QImage img(40, 20, QImage::Format_RGB32);
  img.fill(Qt::red);
  ASSERT_TRUE(img.save(picture, "PNG"));
  QWidget* canvas = w->GetActiveDocument()->Canvas();
  const QPoint at(60, 60);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(picture)});
  // With both actions offered and Shift held, Qt proposes Move. The ASSERT below makes sure of
  // that, as otherwise an answer of Copy would prove nothing.
  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
  QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::ShiftModifier);
  ASSERT_EQ(enter.proposedAction(), Qt::MoveAction);
  QApplication::sendEvent(canvas, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
  // Each drag event carries its own action, so an answer given on enter does not settle the move
  // or the drop; all three are checked.
  QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(canvas, &move);
  EXPECT_TRUE(move.isAccepted());
  EXPECT_EQ(move.dropAction(), Qt::CopyAction);
  QDropEvent dropped(QPointF(at), offered, &data, Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(canvas, &dropped);
  EXPECT_TRUE(dropped.isAccepted());
  EXPECT_EQ(dropped.dropAction(), Qt::CopyAction);
  // Lets the postponed handling run, so the check that the source picture still exists covers the
  // insertion too.
  QApplication::processEvents();
  EXPECT_TRUE(QFileInfo::exists(picture));

  // Copy is not among the offered actions here, so there is no answer the window could give and
  // the enter stays unaccepted.
  QDragEnterEvent moveOnly(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(canvas, &moveOnly);
  EXPECT_FALSE(moveOnly.isAccepted());
}

TEST(DroppedFiles, AMixedDropOnTheMainWindowOpensInsertsAndRefuses) {
  maintest::Corner c;
  auto w = c.Window(true);
  w->resize(1000, 700);
  QApplication::processEvents();
  const QString design = c.WriteDesign(QStringLiteral("mine.qmx"));
  // Its extension makes this file a design, so it reaches the loader and fails there on its
  // content.
  const QString bad = c.Path(QStringLiteral("bad.qmx"));
  {
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a design at all");
  }
  const QString picture = c.Path(QStringLiteral("dot.PNG"));
  QImage img(40, 20, QImage::Format_RGB32);
  img.fill(Qt::red);
  ASSERT_TRUE(img.save(picture, "PNG"));
  // The file really exists, so its refusal is due to its kind and not to a missing file.
  const QString text = c.Path(QStringLiteral("notes.txt"));
  {
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hello");
  }
  TfrmDoc* first = w->GetActiveDocument();
  ASSERT_NE(first, nullptr);
  QWidget* canvas = first->Canvas();
  const QPoint at(160, 130);
  ASSERT_TRUE(canvas->rect().contains(at));

  // Two messages are expected, one for the damaged design and one for the refused text file. They
  // come in drop order, so notes.txt is in the second.
  testsupport::ScopedMessageAnswers answers({dialogs::mrOk, dialogs::mrOk});
  // The design stands before the picture on purpose: by the time the picture is handled, the
  // opened design is the active one and must receive it.
  DropOn(canvas, at, {bad, design, picture, text});
  // Nothing is handled inside the drop itself.
  EXPECT_TRUE(answers.texts.empty());
  QApplication::processEvents();

  ASSERT_EQ(answers.texts.size(), 2u);
  EXPECT_TRUE(answers.texts[1].contains(QLatin1String("notes.txt")));
  EXPECT_TRUE(answers.texts[1].contains(QLatin1String("is not Veltrane file")));
  // Asked for again, because opening the design changes what the active document shows.
  TfrmDoc* doc = w->GetActiveDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->FileName(), design);
  // The picture went onto the design just opened, centred where it fell.
  TCDSide* side = doc->Label().CurrentSide();
  TCDImage* pic = nullptr;
  for (TCDObject* o : side->FObjects->FList)
    if (auto* i = dynamic_cast<TCDImage*>(o)) pic = i;
  ASSERT_NE(pic, nullptr);
  const TRect r = pic->GetCanvasRect();
  // The drop point was given in the first document's canvas. Going through the main window turns
  // it into the active document's canvas coordinates, even if the two canvases lie at different
  // places.
  const QPoint onCanvas = doc->Canvas()->mapFrom(w.get(), canvas->mapTo(w.get(), at));
  // The rectangle has whole-number edges, so its centre may miss the point by up to a pixel.
  EXPECT_NEAR((r.Left + r.Right) / 2.0, onCanvas.x(), 1.0);
  EXPECT_NEAR((r.Top + r.Bottom) / 2.0, onCanvas.y(), 1.0);
  // The picture is 40 pixels wide and the zoom is a percentage: at 100 it covers 40 canvas pixels,
  // at 50 it covers 20.
  EXPECT_EQ(r.Width(), 40 * doc->Label().FZoom / 100);
  EXPECT_TRUE(doc->Modified());
}

}  // namespace
