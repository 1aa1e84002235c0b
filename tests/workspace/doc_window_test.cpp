// The document window: canvas size, untitled names, commands, rulers, the close question, and
// a real window driven with the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QTest>

#include "core/document/back_side.h"
#include "core/document/booklet.h"
#include "core/document/cd_side.h"
#include "core/objects/cd_group.h"
#include "core/objects/circled_text.h"
#include "platform/imaging/dib_graphic.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/support/scoped_program_settings.h"
#include "tests/workspace/doc_support.h"
#include "workspace/document/canvas_controller.h"
#include "workspace/document/design_canvas.h"
#include "controls/rulers.h"

using namespace doctest;
using testsupport::FindByName;

namespace {

struct DocFixture : ::testing::Test, DocWindows {};

// ---- canvas size ---------------------------------------------------------------------------------

TEST(DesignCanvasSizeTest, Formula) {
  struct Case {
    int ex, ey, right, bottom, zoom;
    QSize expected;
  };
  for (const Case& c : {Case{476, 471, 456, 451, 100, {496, 531}},   // the part with its margins
                        Case{932, 922, 912, 902, 200, {992, 1062}},  // + 80 and + 160 at 200 %
                        Case{900, 300, 456, 451, 100, {907, 531}},   // an object beyond the part
                        Case{300, 900, 456, 451, 100, {496, 907}},
                        Case{100, 100, 114, 112, 25, {124, 132}},
                        Case{40000, 40000, 10, 10, 100, {kMaxCanvasSide, kMaxCanvasSide}}}) {
    EXPECT_EQ(DesignCanvasSize(c.ex, c.ey, c.right, c.bottom, c.zoom, 7), c.expected);
  }
}

TEST_F(DocFixture, CanvasFollowsZoomAndObjectsBeyondThePart) {
  TfrmDoc* doc = NewDoc();
  TCDSide* front = doc->Label().GetSide(siFront);
  for (int zoom : {100, 200}) {
    doc->ApplyZoom(zoom);
    const TRect r = front->GetZoomedRect();
    EXPECT_GE(doc->Canvas()->CanvasSize().width(), r.Right + zoom * 40 / 100) << zoom;
    EXPECT_GE(doc->Canvas()->CanvasSize().height(), r.Bottom + zoom * 80 / 100) << zoom;
  }
  doc->ApplyZoom(100);
  TCDShape* wide = AddShape(front, {400, 10, 700, 40});
  TObjectShadow shadow;
  shadow.Active = true;
  shadow.OffsetX = 10;
  wide->SetShadow(shadow);
  doc->ResizeCanvas();
  int ex = 0, ey = 0;
  front->GetExtent(ex, ey);
  EXPECT_GE(ex, 20 + 700 + 10);  // the shadow counts
  EXPECT_EQ(doc->Buffer().width(), ex + GrabHandleSize());
  EXPECT_GE(doc->Canvas()->width(), doc->Buffer().width());
}

// ---- names ---------------------------------------------------------------------------------------

TEST(UntitledNumberTest, SmallestFreeNumber) {
  const QString u = QStringLiteral("Untitled");
  EXPECT_EQ(NextUntitledNumber(u, {}), 1);
  EXPECT_EQ(NextUntitledNumber(u, {"Untitled1", "Untitled2"}), 3);
  EXPECT_EQ(NextUntitledNumber(u, {"Untitled2", "a.vrx"}), 1);
  EXPECT_EQ(NextUntitledNumber(u, {"Untitled 1", "untitled1", "Untitled01"}), 1);
}

TEST_F(DocFixture, ThreeUntitledWindowsAndReactivation) {
  TfrmDoc* d1 = NewDoc();
  d1->FormActivate();
  TfrmDoc* d2 = NewDoc();
  d2->FormActivate();
  TfrmDoc* d3 = NewDoc();
  d3->FormActivate();
  EXPECT_EQ(d1->windowTitle(), QStringLiteral("Untitled1"));
  EXPECT_EQ(d2->windowTitle(), QStringLiteral("Untitled2"));
  EXPECT_EQ(d3->windowTitle(), QStringLiteral("Untitled3"));
  EXPECT_EQ(docHost.lastCaption, QStringLiteral("Untitled3"));
  docHost.docs.removeOne(d1);
  d3->FormActivate();
  EXPECT_EQ(d3->windowTitle(), QStringLiteral("Untitled1"));
  EXPECT_EQ(d3->Label().FFileName, QStringLiteral("Untitled1"));
  EXPECT_TRUE(d3->FileName().isEmpty());
}

// ---- commands ------------------------------------------------------------------------------------

TEST_F(DocFixture, CommandsFollowTheSelection) {
  TfrmDoc* doc = NewDoc();
  TCDSide* front = doc->Label().GetSide(siFront);
  const auto enabled = [doc](const char* name) {
    return doc->FindAction(QString::fromLatin1(name))->isEnabled();
  };
  doc->RefreshCommands();
  for (const char* name : {"ADelete", "EditCut1", "EditCopy1", "ALock"}) EXPECT_FALSE(enabled(name)) << name;
  EXPECT_TRUE(enabled("EditPaste1"));
  EXPECT_FALSE(docHost.size.PositionEnabled);
  EXPECT_EQ(docHost.size.X, 0);
  EXPECT_EQ(docHost.size.Width, 0);

  TCDImage* picture = AddPicture(front, {10, 10, 106, 58});
  picture->FLocked = true;
  picture->SetSelected(true);
  doc->RefreshCommands();
  for (const char* name : {"ARotate90", "ARotate180", "ARotate270"}) EXPECT_FALSE(enabled(name)) << name;
  EXPECT_TRUE(doc->FindAction(QStringLiteral("ALock"))->isChecked());
  EXPECT_TRUE(docHost.Checked(QStringLiteral("ALock")));  // mirrored
  EXPECT_EQ(doc->FindAction(QStringLiteral("AChangeBkColor"))->text(), QStringLiteral("Transparent &Color"));
  EXPECT_TRUE(docHost.Visible(QStringLiteral("Picture2")));
  EXPECT_TRUE(docHost.size.SizeEnabled);
  EXPECT_DOUBLE_EQ(docHost.size.Width, 1.0);  // 96 px in inches

  picture->SetSelected(false);
  auto* circled = new TCDCircledText(front);
  front->FObjects->Add(circled);
  circled->SetSelected(true);
  doc->RefreshCommands();
  EXPECT_FALSE(enabled("AChangeBkColor"));

  // The rotate commands are offered for the kinds that turn: pictures and texts, never a shape
  // or a group, for which they would do nothing.
  picture->FLocked = false;
  TCDShape* shape = AddShape(front, {120, 10, 160, 50});
  auto* group = new TCDObjectGroup(front);
  front->FObjects->Add(group);
  const struct {
    TCDObject* object;
    bool turns;
    const char* what;
  } kinds[] = {{picture, true, "picture"}, {circled, true, "circled text"}, {shape, false, "shape"}, {group, false, "group"}};
  for (const auto& k : kinds) {
    front->DeselectAll();
    k.object->SetSelected(true);
    doc->RefreshCommands();
    for (const char* name : {"ARotate90", "ARotate180", "ARotate270"})
      EXPECT_EQ(enabled(name), k.turns) << name << " " << k.what;
  }
  front->DeselectAll();
  circled->SetSelected(true);
  doc->RefreshCommands();

  doc->ApplyZoom(25);
  EXPECT_FALSE(docHost.Enabled(QStringLiteral("AZoomOut")));
  EXPECT_TRUE(docHost.Enabled(QStringLiteral("AZoomIn")));
  doc->ApplyZoom(500);
  EXPECT_FALSE(docHost.Enabled(QStringLiteral("AZoomIn")));
  doc->Label().SetColumns(5);
  doc->RefreshCommands();
  EXPECT_FALSE(enabled("AColInc"));
  EXPECT_TRUE(enabled("AColDec"));
}

TEST_F(DocFixture, RulersTakeTheMeasuringUnit) {
  settings.ints[QStringLiteral("MeasUnit")] = 2;
  TfrmDoc* doc = NewDoc();
  for (const char* name : {"RulerTop", "RulerLeft"}) {
    TmbTBXRuler* ruler = qobject_cast<TmbTBXRuler*>(FindByName<QWidget>(doc, QString::fromLatin1(name)));
    ASSERT_NE(ruler, nullptr) << name;
    EXPECT_EQ(static_cast<int>(ruler->Units()), 1) << name;  // millimetres
    EXPECT_EQ(ruler->SkipUnits(), 10) << name;
  }
}

// The settings a design takes when its window opens are the same whether the program's store
// holds its defaults or no store is installed at all: no read has a default of its own.
TEST_F(DocFixture, ADesignTakesTheSameSettingsWithoutAStoreAsFromAFreshOne) {
  const auto taken = [this] {
    const TCDLabel& label = NewDoc()->Label();
    return std::tuple{label.FPrintOverEdge, label.FCutLineStyle, label.FFoldLineStyle};
  };
  ASSERT_EQ(GetSettings(), nullptr);
  const auto bare = taken();
  testsupport::ScopedProgramSettings fresh;
  EXPECT_EQ(taken(), bare);
}

TEST_F(DocFixture, EmptinessCountsEveryPartAndThePages) {
  TfrmDoc* doc = NewDoc();
  EXPECT_TRUE(doc->IsEmpty());
  doc->Label().FBooklet->AddPage();
  EXPECT_FALSE(doc->IsEmpty());
  TfrmDoc* other = NewDoc();
  AddText(other->Label().GetSide(siSleeve), {0, 0, 10, 10});
  EXPECT_FALSE(other->IsEmpty());
}

// ---- close question ------------------------------------------------------------------------------

TEST_F(DocFixture, CloseQuestion) {
  struct Case {
    int answer;
    bool saveSucceeds;
    bool closes;
    int saves;
  };
  for (const Case& c : {Case{dialogs::mrCancel, true, false, 0}, Case{dialogs::mrNo, true, true, 0},
                        Case{dialogs::mrYes, true, true, 1},
                        // The Save As chooser was cancelled: nothing may be lost.
                        Case{dialogs::mrYes, false, false, 1}}) {
    SCOPED_TRACE(c.answer);
    TfrmDoc* doc = NewDoc();
    doc->FormActivate();
    AddText(doc->Label().GetSide(siFront), {0, 0, 10, 10});
    doc->SetModified(true);
    docHost.saveCalls = 0;
    docHost.onSave = [&c](TfrmDoc* d) {
      if (c.saveSucceeds) d->SetModified(false);
      return c.saveSucceeds;
    };
    testsupport::ScopedMessageAnswers answers({c.answer});
    EXPECT_EQ(doc->close(), c.closes);
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_TRUE(answers.texts[0].startsWith(QStringLiteral("File \"Untitled")));
    EXPECT_TRUE(answers.texts[0].endsWith(QStringLiteral("Do you want to save it now?")));
    EXPECT_EQ(docHost.saveCalls, c.saves);
    EXPECT_EQ(doc->Label().GetSide(siFront)->FObjects->GetCount(), 1);
  }
  TfrmDoc* clean = NewDoc();
  testsupport::ScopedMessageAnswers none({});
  EXPECT_TRUE(clean->close());
}

TEST_F(DocFixture, ClosingATitledDesignAddsItToRecentFiles) {
  QTemporaryDir dir;
  TfrmDoc* doc = NewDoc();
  const QString path = dir.filePath(QStringLiteral("x.vrx"));
  doc->SaveToFile(path);
  EXPECT_TRUE(doc->close());
  EXPECT_EQ(docHost.recent, QStringList{path});
}

TEST_F(DocFixture, AFileThatIsNoDesignLeavesTheWindowAsItWas) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("bad.vrx"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a design at all");
  f.close();
  TfrmDoc* doc = NewDoc();
  AddText(doc->Label().GetSide(siFront), {0, 0, 10, 10});
  EXPECT_ANY_THROW(doc->OpenFile(path));
  EXPECT_EQ(doc->Label().GetSide(siFront)->FObjects->GetCount(), 1);
  EXPECT_TRUE(doc->FileName().isEmpty());
}

// Pictures that together decode to more pixels than a design may take (the pixel cap lowered
// here, so that small pictures show it): the design opens without them and says so.
TEST_F(DocFixture, ADesignWhosePicturesExceedThePixelBudgetOpensWithoutThemAndSaysSo) {
  struct Restore {
    ~Restore() { imaging::SetPixelLimit(0); }
  } restore;
  imaging::SetPixelLimit(1'000'000);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("pictures.vrx"));
  {
    TCDLabel source;
    for (int i = 0; i < 3; ++i) AddPicture(source.GetSide(siFront), {10 * i, 10, 10 * i + 100, 80}, 1000, 700);
    AddText(source.GetSide(siFront), {250, 300, 400, 340}, QStringLiteral("Front"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(source.SaveToBytes(false));
  }
  TfrmDoc* doc = NewDoc();
  testsupport::ScopedMessageAnswers answers({dialogs::mrOk});
  doc->OpenFile(path);
  ASSERT_EQ(answers.texts.size(), 1u);
  EXPECT_TRUE(answers.texts[0].startsWith("Some pictures were left out")) << answers.texts[0].toStdString();
  EXPECT_TRUE(answers.texts[0].contains("1 million")) << answers.texts[0].toStdString();
  const TCDSide* front = doc->Label().GetSide(siFront);
  ASSERT_EQ(front->FObjects->GetCount(), 4);
  EXPECT_TRUE(static_cast<const TCDImage*>(front->FObjects->GetItem(0))->HasPicture());
  EXPECT_FALSE(static_cast<const TCDImage*>(front->FObjects->GetItem(1))->HasPicture());
  EXPECT_FALSE(doc->Modified());
}

// ---- a real window driven with the mouse ---------------------------------------------------------

QRgb PixelAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

TEST_F(DocFixture, DragResizeAndUndoOnARealWindow) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("several.vrx"));
  {
    // A design with objects on several parts, written as a file.
    TCDLabel source;
    AddShape(source.GetSide(siFront), {100, 100, 200, 160}, 0x0000FF);  // red
    AddText(source.GetSide(siFront), {250, 300, 400, 340}, QStringLiteral("Front"));
    AddText(source.GetSide(siBack), {50, 50, 200, 90}, QStringLiteral("Back"));
    AddShape(source.GetSide(siDisc), {150, 150, 250, 250}, 0x00FF00);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(source.SaveToBytes(false));
  }
  TfrmDoc* doc = NewDoc();
  doc->resize(900, 760);
  doc->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(doc));
  doc->OpenFile(path);
  doc->FormActivate();
  ASSERT_EQ(doc->Label().GetSide(siBack)->FObjects->GetCount(), 1);
  ASSERT_EQ(doc->Label().GetSide(siDisc)->FObjects->GetCount(), 1);
  TCDSide* front = doc->Label().GetSide(siFront);
  TCDObject* shape = front->FObjects->GetItem(0);
  ASSERT_EQ(shape->FBounds, (TRect{100, 100, 200, 160}));
  TDesignCanvas* canvas = doc->Canvas();
  ASSERT_EQ(canvas->objectName(), QStringLiteral("PaintBox1"));
  const QImage before = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(PixelAt(before, 170, 150), 0xFF0000u);  // the red shape at canvas (120, 120)
  ASSERT_NE(PixelAt(before, 220, 200), 0xFF0000u);

  const auto move = [canvas](QPoint p) {
    QMouseEvent e(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(canvas, &e);
  };
  // Drag the body by 50 px in ten steps.
  QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(170, 150));
  for (int i = 1; i <= 10; ++i) move(QPoint(170 + 5 * i, 150 + 5 * i));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(220, 200));
  EXPECT_EQ(shape->FBounds, (TRect{150, 150, 250, 210}));
  EXPECT_TRUE(doc->Modified());
  EXPECT_EQ(doc->UndoCount(), 2);
  const QImage moved = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(PixelAt(moved, 220, 200), 0xFF0000u);
  EXPECT_NE(PixelAt(moved, 140, 130), 0xFF0000u);

  // Resize by the bottom-right handle (canvas (270, 230)) by 30 x 20.
  QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(270, 230));
  for (int i = 1; i <= 10; ++i) move(QPoint(270 + 3 * i, 230 + 2 * i));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(300, 250));
  EXPECT_EQ(shape->FBounds, (TRect{150, 150, 280, 230}));
  EXPECT_EQ(doc->UndoCount(), 3);
  EXPECT_EQ(PixelAt(canvas->grab().toImage(), 290, 240), 0xFF0000u);

  // Undo both through the window's command (Ctrl+Z).
  doc->FindAction(QStringLiteral("EditUndo1"))->trigger();
  front = doc->Label().GetSide(siFront);
  EXPECT_EQ(front->FObjects->GetItem(0)->FBounds, (TRect{150, 150, 250, 210}));
  QTest::keyClick(FindByName<QWidget>(doc, QStringLiteral("ScrollBox1")), Qt::Key_Z, Qt::ControlModifier);
  front = doc->Label().GetSide(siFront);
  EXPECT_EQ(front->FObjects->GetItem(0)->FBounds, (TRect{100, 100, 200, 160}));
  EXPECT_FALSE(doc->CanUndo());
  EXPECT_EQ(doc->Label().GetSide(siBack)->FObjects->GetCount(), 1);
  // Nothing is selected after an undo, so the canvas is the one first shown.
  const QImage after = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(after, before);
}

// An object dragged past the canvas's edge takes the canvas with it at once: the design tells
// its own window, whatever label host the program has installed.
TEST(DocWindowDrag, TheCanvasGrowsWithAnObjectDraggedPastItsEdge) {
  FakeDocHost host;
  auto doc = std::make_unique<TfrmDoc>(&host);
  doc->setAttribute(Qt::WA_DeleteOnClose, false);
  TCDObject* shape = AddShape(doc->Label().GetSide(siFront), {300, 100, 400, 160});
  doc->resize(800, 700);
  doc->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(doc.get()));
  doc->RedrawCurrentPart();
  TDesignCanvas* canvas = doc->Canvas();
  const int width = canvas->CanvasSize().width();
  ASSERT_LT(width, 20 + 800);
  QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(370, 150));
  for (int i = 1; i <= 8; ++i) {
    const QPoint p(370 + 50 * i, 150);
    QMouseEvent e(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(canvas, &e);
  }
  // Still held: the canvas reaches past the object's new place.
  ASSERT_GT(shape->FBounds.Right, 700);
  EXPECT_GE(canvas->CanvasSize().width(), 20 + shape->FBounds.Right + GrabHandleSize());
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(770, 150));
}

// A click that does not move more than 5 px marks nothing.
TEST_F(DocFixture, ClickWithoutMoveKeepsTheDesignUnmodified) {
  TfrmDoc* doc = NewDoc();
  AddShape(doc->Label().GetSide(siFront), {100, 100, 200, 160});
  doc->resize(800, 700);
  doc->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(doc));
  doc->RedrawCurrentPart();
  QTest::mouseClick(doc->Canvas(), Qt::LeftButton, {}, QPoint(170, 150));
  EXPECT_EQ(doc->Label().SelectedCount(), 1);
  EXPECT_FALSE(doc->Modified());
  EXPECT_EQ(doc->UndoCount(), 1);
  EXPECT_TRUE(doc->FindAction(QStringLiteral("ADelete"))->isEnabled());
}

// The canvas shows the workspace colour where it is larger than the picture.
TEST_F(DocFixture, UncoveredCanvasShowsTheBackColour) {
  TfrmDoc* doc = NewDoc();
  doc->resize(1400, 1000);
  doc->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(doc));
  doc->RedrawCurrentPart();
  ASSERT_GT(doc->Canvas()->width(), doc->Buffer().width());
  const QImage shot = doc->Canvas()->grab().toImage();
  EXPECT_EQ(PixelAt(shot, doc->Buffer().width() + 5, 10), 0x808080u);
  EXPECT_EQ(PixelAt(shot, 10, doc->Canvas()->height() - 2), 0x808080u);
}

}  // namespace

namespace {

// A drag step redraws only what the selection left and entered, and, where a contents list on
// the part flows anew around the dragged object, the list: the picture must be the one a whole
// redraw gives, at zooms whose pixels do and do not divide evenly.
TEST_F(DocFixture, DragStepsDrawWhatAWholeRedrawDraws) {
  settings.bools[QStringLiteral("GridDots")] = true;
  struct Case {
    int part, zoom;
    bool list = false;
  };
  for (const Case& k : {Case{siFront, 100}, Case{siFront, 150}, Case{siFront, 400},
                        Case{siFront, 33}, Case{siBack, 100}, Case{siBack, 150},
                        Case{siDisc, 100}, Case{siDisc, 150}, Case{siFront, 100, true},
                        Case{siFront, 150, true}, Case{siBack, 100, true},
                        Case{siDisc, 100, true}}) {
    const int zoom = k.zoom;
    SCOPED_TRACE(testing::Message() << "part " << k.part << " zoom " << zoom << " list " << k.list);
    TfrmDoc* doc = NewDoc();
    if (k.list) FillContentsList(doc->Label());
    doc->Label().SetCurrentSide(k.part);
    if (k.part == siBack) doc->Label().FBack->FSpine->SetText(QStringLiteral("Spine text"));
    TCDSide* front = doc->Label().GetSide(k.part);
    TObjectShadow shadow;
    shadow.Active = true;
    shadow.OffsetX = -6;
    shadow.OffsetY = 7;
    for (int i = 0; i < 6; ++i) {
      TCDText* t = AddText(front, {10 + i * 60, 20 + i * 30, 90 + i * 60, 60 + i * 30},
                           QStringLiteral("Line %1").arg(i));
      t->SetShadow(shadow);
      t->SetTransparency(30);
    }
    TCDImage* picture = AddPicture(front, {30, 200, 230, 350}, 300, 200);
    picture->SetTransparency(20);
    TCDShape* s = AddShape(front, {150, 150, 260, 230}, 0x2080F0);
    s->FBrushStyle = kGradientBrushStyle;
    s->FGradType = 3;
    s->FSecondColor = 0x602010;
    s->SetShadow(shadow);
    AddShape(front, {200, 180, 300, 260}, 0x00A000)->FBrushStyle = 4;  // hatched, in front
    doc->ApplyZoom(zoom);
    doc->RedrawCurrentPart();
    const TRect r = s->GetCanvasRect();
    const TPoint p{r.Left + 15, r.Top + 10};  // clear of the shape in front
    ExpectZigzagDragDrawsAsARedraw(doc, s, TRect{150, 150, 260, 230}, p, 7, 40, 3);
  }
}

}  // namespace

namespace {

// The status bar shows the pointer's place on the part in the display unit, and nothing off it.
TEST_F(DocFixture, StatusBarShowsThePointerOnThePart) {
  TfrmDoc* doc = NewDoc();
  doc->resize(800, 700);
  doc->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(doc));
  const auto move = [doc](QPoint p) {
    QMouseEvent e(QEvent::MouseMove, p, doc->Canvas()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(doc->Canvas(), &e);
  };
  move(QPoint(20 + 96, 20 + 48));
  EXPECT_EQ(docHost.status, QStringLiteral("(Left: 1.00\", Top: 0.50\")"));
  move(QPoint(10, 30));
  EXPECT_TRUE(docHost.status.isEmpty());
  doc->ApplyZoom(200);
  move(QPoint(40 + 96, 40 + 96));
  EXPECT_EQ(docHost.status, QStringLiteral("(Left: 0.50\", Top: 0.50\")"));
}

// On a screen with two device pixels per design pixel, each pixel of the picture covers two by
// two device pixels: the design stays in design pixels, the canvas scales it.
TEST_F(DocFixture, CanvasScalesThePictureForTheScreen) {
  TfrmDoc* doc = NewDoc();
  AddShape(doc->Label().GetSide(siFront), {100, 100, 110, 110}, 0x0000FF);
  doc->RedrawCurrentPart();
  ASSERT_EQ(PixelAt(doc->Buffer(), 125, 125), 0xFF0000u);
  const QSize size = doc->Canvas()->size();
  QImage shot(size * 2, QImage::Format_RGB32);
  shot.setDevicePixelRatio(2);
  shot.fill(Qt::black);
  doc->Canvas()->render(&shot);
  // Across the shape's edges every design pixel becomes a 2 x 2 block of itself.
  for (int y = 115; y < 135; ++y)
    for (int x = 115; x < 135; ++x) {
      const QRgb want = PixelAt(doc->Buffer(), x, y);
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
          ASSERT_EQ(PixelAt(shot, 2 * x + dx, 2 * y + dy), want) << x << "," << y;
    }
}

}  // namespace

namespace {

// The wheel scrolls the canvas by one step of the vertical scroll bar, down for a negative delta.
TEST_F(DocFixture, WheelScrollsByOneStep) {
  TfrmDoc* doc = NewDoc();
  doc->resize(400, 300);
  doc->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(doc));
  doc->ApplyZoom(200);
  auto* scroll = FindByName<QScrollArea>(doc, QStringLiteral("ScrollBox1"));
  ASSERT_NE(scroll, nullptr);
  QScrollBar* bar = scroll->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 3 * bar->singleStep());
  const auto wheel = [scroll](int delta) {
    const QPointF at(50, 50);
    QWheelEvent e(at, scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll->viewport(), &e);
  };
  wheel(-120);
  EXPECT_EQ(bar->value(), bar->singleStep());
  wheel(-120);
  EXPECT_EQ(bar->value(), 2 * bar->singleStep());
  wheel(120);
  EXPECT_EQ(bar->value(), bar->singleStep());
}

}  // namespace

namespace {

// The rulers start at the part's zoomed origin behind the left ruler and mark the selection.
TEST_F(DocFixture, RulersFollowThePartAndTheSelection) {
  TfrmDoc* doc = NewDoc();
  doc->resize(900, 700);
  doc->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(doc));
  TCDShape* shape = AddShape(doc->Label().GetSide(siFront), {100, 50, 150, 90});
  TmbTBXRuler* top = qobject_cast<TmbTBXRuler*>(FindByName<QWidget>(doc, QStringLiteral("RulerTop")));
  TmbTBXRuler* left = qobject_cast<TmbTBXRuler*>(FindByName<QWidget>(doc, QStringLiteral("RulerLeft")));
  ASSERT_TRUE(top && left);
  doc->ApplyZoom(150);
  EXPECT_EQ(top->OffsetStart(), 30 + 23);  // origin 20 at 150 %, behind the left ruler
  EXPECT_EQ(left->OffsetStart(), 30);
  EXPECT_EQ(top->HighlightStart(), 0);
  EXPECT_EQ(top->HighlightEnd(), 0);
  shape->SetSelected(true);
  doc->UpdateRulers();
  EXPECT_EQ(top->HighlightStart(), (20 + 100) * 150 / 100 + 23);
  EXPECT_EQ(top->HighlightEnd(), (20 + 150) * 150 / 100 + 23);
  EXPECT_EQ(left->HighlightStart(), (20 + 50) * 150 / 100);
  EXPECT_EQ(left->HighlightEnd(), (20 + 90) * 150 / 100);
}

// However the shown window is resized (larger, as when maximised, or narrower than the part),
// the scales the rulers draw span exactly the part.
TEST_F(DocFixture, RulersSpanThePartAfterTheWindowIsResized) {
  TfrmDoc* doc = NewDoc();
  doc->resize(700, 600);
  doc->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(doc));
  doc->ApplyZoom(150);
  auto* top = FindByName<TmbTBXRuler>(doc, "RulerTop");
  auto* left = FindByName<TmbTBXRuler>(doc, "RulerLeft");
  const TRect part = doc->Label().GetSide(siFront)->GetZoomedRect();
  for (const QSize size : {QSize(1500, 1100), QSize(420, 380), QSize(800, 700)}) {
    SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
    doc->resize(size);
    QApplication::processEvents();
    ASSERT_EQ(top->width(), size.width());
    top->repaint();
    left->repaint();
    EXPECT_EQ(top->ScaleRect().left(), 30 + 23);
    EXPECT_EQ(top->ScaleRect().width(), part.Width());
    EXPECT_EQ(left->ScaleRect().top(), 30);
    EXPECT_EQ(left->ScaleRect().height(), part.Height());
  }
}

}  // namespace
