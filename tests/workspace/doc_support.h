#pragma once
// Fakes for the document window's tests: a main window that records what the window asks of
// it, and a label host with settable settings that reaches the fake's active document.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMouseEvent>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/document/cd_label.h"
#include "core/document/label_host.h"
#include "core/objects/cd_image.h"
#include "core/objects/cd_shape.h"
#include "core/objects/cd_text.h"
#include "platform/imaging/dib_graphic.h"
#include "workspace/document/canvas_controller.h"
#include "workspace/document/design_canvas.h"
#include "workspace/document/doc_host.h"
#include "workspace/document/doc_label_host.h"
#include "workspace/document/frm_doc.h"

namespace doctest {

class FakeDocHost : public TDocHost {
 public:
  TfrmDoc* ActiveDocument() const override { return active; }
  QList<TfrmDoc*> Documents() const override { return docs; }
  void SetDocumentCaption(TfrmDoc*, const QString& caption) override { lastCaption = caption; }
  void SetDocumentModifiedMark(TfrmDoc*, bool modified) override { tabMark = modified; }
  void SetStatusText(const QString& text) override { status = text; }
  void ShowSizeToolbar(const TSizeToolbarValues& values) override { size = values; }
  void SetMainCommandState(const QString& name, bool enabled, bool checked) override {
    enabled_[name] = enabled;
    checked_[name] = checked;
  }
  void SetMainCommandVisible(const QString& name, bool visible) override { visible_[name] = visible; }
  bool SaveDocument(TfrmDoc* doc) override {
    ++saveCalls;
    return onSave ? onSave(doc) : false;
  }
  void AddToRecentFiles(const QString& path) override { recent << path; }

  bool Enabled(const QString& name) const { return enabled_.value(name, false); }
  bool Checked(const QString& name) const { return checked_.value(name, false); }
  bool Visible(const QString& name) const { return visible_.value(name, false); }

  TfrmDoc* active = nullptr;
  QList<TfrmDoc*> docs;
  QString lastCaption, status;
  bool tabMark = false;
  TSizeToolbarValues size;
  int saveCalls = 0;
  std::function<bool(TfrmDoc*)> onSave;
  QStringList recent;

 private:
  QHash<QString, bool> enabled_, checked_, visible_;
};

// Settings by name over the workspace's label host; installed for its lifetime.
class TestLabelHost : public TDocLabelHost {
 public:
  TestLabelHost() : guard_(this) {
    // Snapping off unless a test turns it on, so drags land where the pointer goes.
    bools[QStringLiteral("SnapToEdges")] = false;
    bools[QStringLiteral("SnapToGrid")] = false;
    bools[QStringLiteral("GridDots")] = false;
  }
  int IntSetting(settings::TSettingId id) const override {
    return ints.value(settings::NameOf(id), TLabelHost::IntSetting(id));
  }
  bool BoolSetting(settings::TSettingId id) const override {
    return bools.value(settings::NameOf(id), TLabelHost::BoolSetting(id));
  }
  canvas::TColor DesignBackgroundColor() const override { return 0x808080; }

  QHash<QString, int> ints;
  QHash<QString, bool> bools;

 private:
  TScopedLabelHost guard_;
};

// Document windows on the fake host with the test's settings, each new one active, untouched
// and with one snapshot; all deleted with the fixture.
struct DocWindows {
  FakeDocHost docHost;
  TestLabelHost settings;
  std::vector<TfrmDoc*> owned;

  ~DocWindows() {
    for (TfrmDoc* d : owned) delete d;
  }
  TfrmDoc* NewDoc() {
    auto* doc = new TfrmDoc(&docHost);
    doc->setAttribute(Qt::WA_DeleteOnClose, false);
    owned.push_back(doc);
    docHost.docs << doc;
    docHost.active = doc;
    doc->SetModified(false);
    doc->StartUndoHistory();
    return doc;
  }
  static TCDSide* Front(TfrmDoc* d) { return d->Label().GetSide(siFront); }
};

inline TCDText* AddText(TCDSide* side, const TRect& bounds, const QString& text = QStringLiteral("Text")) {
  auto* t = new TCDText(side);
  t->SetText(text);
  t->SetBounds(bounds);
  side->FObjects->Add(t);
  return t;
}

inline TCDShape* AddShape(TCDSide* side, const TRect& bounds, TColor color = 0x0000FF) {
  auto* s = new TCDShape(side);
  s->FShapeType = stRectangle;
  s->FBrushColor = color;
  s->SetBounds(bounds);
  side->FObjects->Add(s);
  return s;
}

inline TCDImage* AddPicture(TCDSide* side, const TRect& bounds, int w = 64, int h = 48) {
  auto* p = new TCDImage(side);
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 4 & 255, y * 5 & 255, (x ^ y) & 255));
  auto g = std::make_unique<imaging::TPngGraphic>();
  g->SetImage(image);
  p->SetGraphic(std::move(g));
  p->SetBounds(bounds);
  side->FObjects->Add(p);
  return p;
}

// A contents list long enough to fill the front's columns and flow on: folders of tracks, so
// that both fonts and the indent show. Its lines jump below the objects in their way.
inline void FillContentsList(TCDLabel& label, int folders = 8, int files = 12) {
  for (int f = 0; f < folders; ++f) {
    core::TFileList* folder = label.FFileList.AddFolder(QStringLiteral("Folder %1").arg(f + 1));
    for (int i = 0; i < files; ++i) folder->Add(QStringLiteral("Track %1 with a long title").arg(i + 1));
  }
}

// Presses at p and drags in twelve zigzag steps (step i at x + across * i - back, y moved by
// down * i, up and down in turn); after the steps the window's picture must be what a whole
// redraw draws. The drag must have moved `moved` from `start`; the button is let go at the end.
inline void ExpectZigzagDragDrawsAsARedraw(TfrmDoc* doc, const TCDObject* moved, const TRect& start,
                                           TPoint p, int across, int back, int down) {
  // Canvas points are the canvas widget's own coordinates.
  QWidget* canvas = doc->Canvas();
  const auto send = [canvas](QEvent::Type type, TPoint at, Qt::MouseButton button,
                             Qt::MouseButtons buttons) {
    const QPoint q(at.X, at.Y);
    QMouseEvent e(type, q, canvas->mapToGlobal(q), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(canvas, &e);
  };
  send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
  TPoint at = p;
  for (int i = 1; i <= 12; ++i) {
    at = TPoint{p.X + across * i - back, p.Y + down * i * (i % 2 ? 1 : -1)};
    send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
  }
  ASSERT_NE(moved->FBounds, start);
  const QImage stepped = doc->Buffer().copy();
  doc->Label().Redraw();
  EXPECT_TRUE(stepped == doc->Buffer());
  send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

}  // namespace doctest
