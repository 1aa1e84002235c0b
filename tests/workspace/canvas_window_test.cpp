// A canvas too large for one picture is held as a window around what is shown: the window's
// place, that a window draws exactly what the whole canvas draws there, that far objects and
// high zooms keep the picture small and are still reached, and drag steps inside a window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "core/document/back_side.h"
#include "core/document/cd_side.h"
#include "core/objects/circled_text.h"
#include "platform/canvas/canvas.h"
#include "tests/support/find_by_name.h"
#include "tests/workspace/doc_support.h"
#include "workspace/document/canvas_controller.h"
#include "workspace/document/design_canvas.h"

using namespace doctest;

namespace {

struct CanvasWindowFixture : ::testing::Test {
  FakeDocHost docHost;
  TestLabelHost settings;
  std::vector<std::unique_ptr<TfrmDoc>> owned;

  TfrmDoc* NewDoc() {
    owned.push_back(std::make_unique<TfrmDoc>(&docHost));
    TfrmDoc* doc = owned.back().get();
    doc->setAttribute(Qt::WA_DeleteOnClose, false);
    docHost.docs << doc;
    docHost.active = doc;
    doc->SetModified(false);
    doc->StartUndoHistory();
    return doc;
  }
};

QRgb PixelAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// Texts with shadows and transparency, a picture, a gradient shape with a shadow and a hatched
// shape in front; the gradient shape is returned.
TCDShape* FillPart(TCDSide* side) {
  TObjectShadow shadow;
  shadow.Active = true;
  shadow.OffsetX = -6;
  shadow.OffsetY = 7;
  for (int i = 0; i < 6; ++i) {
    TCDText* t = AddText(side, {10 + i * 60, 20 + i * 30, 90 + i * 60, 60 + i * 30},
                         QStringLiteral("Line %1").arg(i));
    t->SetShadow(shadow);
    t->SetTransparency(30);
  }
  AddPicture(side, {30, 200, 230, 350}, 300, 200)->SetTransparency(20);
  TCDShape* s = AddShape(side, {150, 150, 260, 230}, 0x2080F0);
  s->FBrushStyle = kGradientBrushStyle;
  s->FGradType = 3;
  s->FSecondColor = 0x602010;
  s->SetShadow(shadow);
  AddShape(side, {200, 180, 300, 260}, 0x00A000)->FBrushStyle = 4;  // hatched
  return s;
}

// The label's current part drawn on a picture of `size` whose corner lies at `corner` of the
// canvas; the label's own canvas and window are put back afterwards.
QImage DrawWindow(TCDLabel& label, QPoint corner, QSize size) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(Qt::black);
  canvas::Canvas* const saved = label.FCanvas;
  const TPoint savedOffset = label.FViewOffset;
  {
    canvas::Canvas c(&picture);
    label.SetCanvas(&c);
    label.SetViewOffset(TPoint{corner.x(), corner.y()});
    label.CurrentSide()->BuildMask();
    label.Redraw();
  }
  label.SetCanvas(saved);
  label.SetViewOffset(savedOffset);
  label.CurrentSide()->BuildMask();
  return picture;
}

// ---- where the window lies -----------------------------------------------------------------------

TEST(DesignCanvasWindowTest, WholeSmallCanvasesAndAlignedWindowsOfLargeOnes) {
  const int m = kCanvasWindowMargin;
  struct Case {
    QSize canvas;
    QRect shown, expected;
  };
  for (const Case& c : {
           // Small enough: always the whole canvas, wherever the view is.
           Case{{496, 531}, {0, 0, 800, 600}, {0, 0, 496, 531}},
           Case{{1000, 1000}, {600, 700, 100, 80}, {0, 0, 1000, 1000}},
           // Within the limit, and the view shows half of it or more, or nothing yet: whole.
           Case{{1700, 1700}, {0, 0, 1280, 900}, {0, 0, 1700, 1700}},
           Case{{1700, 1700}, {}, {0, 0, 1700, 1700}},
           // Within the limit but the view shows little of it: a long part in a short view.
           Case{{1700, 1700}, {1200, 1300, 400, 300},
                QRect(QPoint((1200 - m) / 32 * 32, (1300 - m) / 32 * 32), QPoint(1699, 1699))},
           Case{{496, 4835}, {0, 0, 1243, 850}, {0, 0, 496, 850 + m}},
           // Over the limit though not far: a part at a zoom of 400 in a large view.
           Case{{2048, 2048}, {0, 0, 1280, 900}, {0, 0, 1280 + m, 900 + m}},
           Case{{2048, 2048}, {700, 1100, 1280, 900},
                QRect(QPoint((700 - m) / 32 * 32, (1100 - m) / 32 * 32), QPoint(2047, 2047))},
           // Large: what is shown with the margin, the corner on a multiple of 32.
           Case{{30000, 30000}, {0, 0, 800, 600}, {0, 0, 800 + m, 600 + m}},
           Case{{30000, 30000}, {1000, 2010, 800, 600},
                QRect(QPoint((1000 - m) / 32 * 32, (2010 - m) / 32 * 32),
                      QPoint(1000 + 800 + m - 1, 2010 + 600 + m - 1))},
           // Within the canvas at its far corner.
           Case{{30000, 30000}, {29200, 29400, 800, 600},
                QRect(QPoint((29200 - m) / 32 * 32, (29400 - m) / 32 * 32), QPoint(29999, 29999))},
           // Nothing shown yet: the canvas's corner.
           Case{{30000, 10000}, {}, {0, 0, 1 + m, 1 + m}},
           // More than any screen is never held at once.
           Case{{30000, 30000}, {0, 0, 30000, 30000}, {0, 0, 4096 + m, 4096 + m}}}) {
    SCOPED_TRACE(testing::Message() << c.canvas.width() << "x" << c.canvas.height() << " shown "
                                    << c.shown.x() << "," << c.shown.y());
    const QRect w = DesignCanvasWindow(c.canvas, c.shown);
    EXPECT_EQ(w, c.expected);
    EXPECT_EQ(w.left() % 32, 0);
    EXPECT_EQ(w.top() % 32, 0);
  }
}

// ---- a window draws what the whole canvas draws ----------------------------------------------------

// Parts, spines and fold lines, captions, the hole, grid dots, selection frames, shadows,
// hatching and pictures land on the same pixels in a window as on the whole canvas, at zooms
// whose pixels do and do not divide evenly.
TEST_F(CanvasWindowFixture, AWindowDrawsWhatTheWholeCanvasDrawsThere) {
  settings.bools[QStringLiteral("GridDots")] = true;
  struct Case {
    int part, zoom;
  };
  for (const Case& k : {Case{siFront, 100}, Case{siFront, 150}, Case{siFront, 33},
                        Case{siFront, 7}, Case{siFront, 397}, Case{siBack, 150},
                        Case{siDisc, 100}, Case{siDisc, 173}, Case{siDVDBox, 100},
                        Case{siBooklet, 100}, Case{siBusinessCard, 150}}) {
    SCOPED_TRACE(testing::Message() << "part " << k.part << " zoom " << k.zoom);
    TfrmDoc* doc = NewDoc();
    TCDLabel& label = doc->Label();
    label.SetCurrentSide(k.part);
    if (k.part == siBack) label.FBack->FSpine->SetText(QStringLiteral("Spine text"));
    // Selected objects show their dotted frames, which the windows cut.
    FillPart(label.GetSide(k.part))->SetSelected(true);
    label.GetSide(k.part)->FObjects->GetItem(0)->SetSelected(true);
    doc->ApplyZoom(k.zoom);
    const QSize size = doc->Canvas()->CanvasSize();
    const QImage whole = DrawWindow(label, {}, size);
    // The view's own picture (the whole canvas or its window) holds the same pixels.
    ASSERT_EQ(whole.copy(QRect(doc->Canvas()->PictureOrigin(), doc->Buffer().size())),
              doc->Buffer());
    // Windows over the objects, over the part's edge and over its caption below it.
    const QSize part(320, 288);
    for (const QPointF f : {QPointF(0.05, 0.05), QPointF(0.3, 0.4), QPointF(0.55, 0.2),
                            QPointF(0.2, 0.8), QPointF(0.4, 0.95)}) {
      const QPoint corner(static_cast<int>(size.width() * f.x()) / 32 * 32,
                          static_cast<int>(size.height() * f.y()) / 32 * 32);
      const QRect r = QRect(corner, part) & QRect(QPoint(0, 0), size);
      SCOPED_TRACE(testing::Message() << "window at " << corner.x() << "," << corner.y());
      EXPECT_TRUE(DrawWindow(label, corner, r.size()) == whole.copy(r));
    }
  }
}

// A window leaves out only the texts that cannot reach it: texts just beyond each of its edges
// whose shadows fall into it, an automatically sized text whose stored box lies beyond the
// window but whose text reaches into it, and a circled text, all draw there as on the whole
// canvas.
TEST_F(CanvasWindowFixture, TextsBeyondAWindowThatReachIntoItAreDrawn) {
  TfrmDoc* doc = NewDoc();
  TCDLabel& label = doc->Label();
  TCDSide* side = label.GetSide(siFront);
  // The window covers design pixels 100..260 across and 100..260 down at zoom 100.
  const auto shadowed = [side](const TRect& r, int dx, int dy) {
    TObjectShadow shadow;
    shadow.Active = true;
    shadow.OffsetX = dx;
    shadow.OffsetY = dy;
    TCDText* t = AddText(side, r, QStringLiteral("Shadow"));
    t->FTransparent = false;
    t->FBackColor = 0x00C0FF;
    t->SetShadow(shadow);
    return t;
  };
  shadowed({40, 150, 98, 170}, 12, 0);     // left of the window, shadow to the right
  shadowed({262, 150, 320, 170}, -12, 0);  // right, shadow to the left
  shadowed({150, 60, 210, 97}, 0, 14);     // above, shadow down
  shadowed({150, 263, 210, 290}, 0, -14);  // below, shadow up
  TCDText* fitted = AddText(side, {60, 200, 62, 202}, QStringLiteral("Fitted to a long text"));
  fitted->SetAutoSize(true);
  auto* circled = new TCDCircledText(side);
  circled->SetText(QStringLiteral("Around the circle"));
  circled->SetBounds({20, 20, 140, 140});
  side->FObjects->Add(circled);
  label.SetZoomOnly(100);
  const TPoint o = side->GetZoomedOrigin();
  const QRect r(o.X + 100, o.Y + 100, 160, 160);
  // The corner on a multiple of 32, as windows are placed.
  const QRect w(QPoint(r.left() / 32 * 32, r.top() / 32 * 32), r.bottomRight());
  // The window first: the fitted text's box is still the stored one.
  const QImage window = DrawWindow(label, w.topLeft(), w.size());
  const QImage whole = DrawWindow(label, {}, QSize(o.X + 400, o.Y + 400));
  EXPECT_TRUE(window == whole.copy(w));
}

// ---- far objects and high zooms --------------------------------------------------------------------

// A design with a small shape and a text far beyond the part keeps a picture the size of the
// view, not of the canvas that reaches them; scrolling there shows them, a click selects.
TEST_F(CanvasWindowFixture, AFarObjectKeepsThePictureSmallAndIsReached) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("far.vpz"));
  {
    TCDLabel source;
    AddShape(source.GetSide(siFront), {11000, 11000, 11100, 11060}, 0x0000FF);  // red
    AddText(source.GetSide(siFront), {11000, 11100, 11120, 11140}, QStringLiteral("Far away"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(source.SaveToBytes(false));
  }
  TfrmDoc* doc = NewDoc();
  doc->resize(800, 600);
  doc->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(doc));
  doc->OpenFile(path);
  TDesignCanvas* canvas = doc->Canvas();
  constexpr qint64 kSmall = 16 << 20;  // bytes: a 2,000 x 2,000 picture
  EXPECT_GE(canvas->width(), 20 + 11120);  // the scroll range reaches the objects
  EXPECT_GE(canvas->height(), 20 + 11140);
  EXPECT_LE(doc->Buffer().sizeInBytes(), kSmall);
  for (int i = 0; i < kSideCount; ++i) EXPECT_LE(doc->Label().GetSide(i)->FMask.sizeInBytes(), kSmall) << i;
  // The part is shown at the start.
  const TPoint o = doc->Label().CurrentSide()->GetZoomedOrigin();
  EXPECT_EQ(PixelAt(canvas->grab(QRect(o.X + 5, o.Y + 5, 1, 1)).toImage(), 0, 0), 0xFFFFFFu);

  // Scrolled to the objects.
  auto* scroll = testsupport::FindByName<QScrollArea>(doc, QStringLiteral("ScrollBox1"));
  scroll->horizontalScrollBar()->setValue(20 + 11000 - 100);
  scroll->verticalScrollBar()->setValue(20 + 11000 - 100);
  const QImage shot = canvas->grab(QRect(20 + 11000, 20 + 11000, 100, 60)).toImage();
  EXPECT_EQ(PixelAt(shot, 50, 30), 0xFF0000u);
  EXPECT_LE(doc->Buffer().sizeInBytes(), kSmall);
  EXPECT_TRUE(canvas->PictureOrigin().x() > 10000 && canvas->PictureOrigin().y() > 10000);
  QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(20 + 11050, 20 + 11030));
  ASSERT_EQ(doc->Label().SelectedCount(), 1);
  EXPECT_EQ(doc->Label().CurrentSide()->FirstSelected(),
            doc->Label().CurrentSide()->FObjects->GetItem(0));
  // The selection marks are drawn where the picture now lies.
  EXPECT_NE(canvas->grab(QRect(20 + 11000, 20 + 11000, 100, 60)).toImage(), shot);

  // Back at the start the part shows again.
  scroll->horizontalScrollBar()->setValue(0);
  scroll->verticalScrollBar()->setValue(0);
  EXPECT_EQ(PixelAt(canvas->grab(QRect(o.X + 5, o.Y + 5, 1, 1)).toImage(), 0, 0), 0xFFFFFFu);
  EXPECT_EQ(canvas->PictureOrigin(), QPoint(0, 0));
}

// The highest zoom of a part keeps the picture the size of the view.
TEST_F(CanvasWindowFixture, TheHighestZoomKeepsThePictureSmall) {
  TfrmDoc* doc = NewDoc();
  doc->resize(800, 600);
  doc->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(doc));
  FillPart(doc->Label().GetSide(siFront));
  doc->ApplyZoom(kMaxZoom);
  QApplication::processEvents();
  EXPECT_GT(doc->Canvas()->width(), 20000);
  EXPECT_LE(doc->Buffer().sizeInBytes(), 16 << 20);
  for (int i = 0; i < kSideCount; ++i)
    EXPECT_LE(doc->Label().GetSide(i)->FMask.sizeInBytes(), 16 << 20) << i;
}

// A part at a zoom of 400 in a large view is held as a window of about what is shown, and the
// window holds what the whole canvas draws there, before and after scrolling to the far corner.
TEST_F(CanvasWindowFixture, AZoom400ViewIsHeldAsAWindowOfTheWholeCanvas) {
  settings.bools[QStringLiteral("GridDots")] = true;
  TfrmDoc* doc = NewDoc();
  doc->resize(1280, 900);
  doc->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(doc));
  FillPart(doc->Label().GetSide(siFront))->SetSelected(true);
  doc->ApplyZoom(400);
  QApplication::processEvents();
  TDesignCanvas* canvas = doc->Canvas();
  const QSize size = canvas->CanvasSize();
  ASSERT_GT(qint64{size.width()} * size.height(), 4'000'000);
  const QImage whole = DrawWindow(doc->Label(), {}, size);
  auto* scroll = testsupport::FindByName<QScrollArea>(doc, QStringLiteral("ScrollBox1"));
  for (const bool farCorner : {false, true}) {
    SCOPED_TRACE(farCorner ? "scrolled to the far corner" : "at the start");
    if (farCorner) {
      scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
      scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
      canvas->repaint();
    }
    const QRect window(canvas->PictureOrigin(), doc->Buffer().size());
    const QRect shown(QPoint(scroll->horizontalScrollBar()->value(),
                             scroll->verticalScrollBar()->value()),
                      scroll->viewport()->size());
    EXPECT_LT(qint64{window.width()} * window.height(),
              qint64{size.width()} * size.height() * 3 / 4);
    EXPECT_TRUE(window.contains(shown & QRect(QPoint(0, 0), size)));
    EXPECT_TRUE(whole.copy(window) == doc->Buffer());
  }
  EXPECT_NE(canvas->PictureOrigin(), QPoint(0, 0));
}

// ---- drag steps inside a window ---------------------------------------------------------------------

TEST_F(CanvasWindowFixture, DragStepsInAWindowDrawWhatAWholeRedrawDraws) {
  settings.bools[QStringLiteral("GridDots")] = true;
  for (const int zoom : {700, 815}) {
    SCOPED_TRACE(testing::Message() << "zoom " << zoom);
    TfrmDoc* doc = NewDoc();
    doc->resize(700, 500);
    doc->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(doc));
    TCDShape* s = FillPart(doc->Label().GetSide(siFront));
    doc->ApplyZoom(zoom);
    const TRect r = s->GetCanvasRect();
    auto* scroll = testsupport::FindByName<QScrollArea>(doc, QStringLiteral("ScrollBox1"));
    scroll->horizontalScrollBar()->setValue(r.Left - 150);
    scroll->verticalScrollBar()->setValue(r.Top - 100);
    doc->Canvas()->repaint();
    ASSERT_NE(doc->Canvas()->PictureOrigin(), QPoint(0, 0));
    ASSERT_LT(doc->Buffer().width(), doc->Canvas()->CanvasSize().width());
    const TPoint p{r.Left + 15, r.Top + 10};
    ExpectZigzagDragDrawsAsARedraw(doc, s, TRect{150, 150, 260, 230}, p, 23, 120, 9);
  }
}

}  // namespace
