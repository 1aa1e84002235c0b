// Edit > Undo and Redo replace only the objects that differ between the two states and draw
// again only where they were and are: a differential test over a table of edits checks that
// the design then reads exactly as the state stepped to, that the window's picture is what a
// whole redraw draws, and that each edit takes the path it should (objects only, or the whole
// design read again), so a case that silently falls back is caught too.
#include <gtest/gtest.h>

#include <QAction>
#include <functional>

#include "core/document/booklet.h"
#include "core/document/cd_side.h"
#include "core/objects/cd_group.h"
#include "core/objects/cd_image.h"
#include "core/objects/cd_shape.h"
#include "tests/workspace/doc_support.h"
#include "workspace/document/undo_history.h"

using namespace doctest;

namespace {

struct Part {
  TCDText* text;
  TCDShape* shape;
  TCDImage* picture;
  TCDObjectGroup* group;
};

// A part with texts, a picture, shapes with a shadow and a group of two shapes.
Part FillPart(TCDSide* side) {
  TObjectShadow shadow;
  shadow.Active = true;
  shadow.OffsetX = 6;
  shadow.OffsetY = -5;
  Part p{};
  for (int i = 0; i < 4; ++i)
    AddText(side, {10 + i * 50, 20 + i * 25, 90 + i * 50, 60 + i * 25}, QStringLiteral("Line %1").arg(i))
        ->SetTransparency(20);
  p.text = AddText(side, {40, 250, 200, 290}, QStringLiteral("Title"));
  p.picture = AddPicture(side, {30, 120, 200, 230}, 120, 80);
  p.shape = AddShape(side, {150, 150, 260, 230}, 0x2080F0);
  p.shape->SetShadow(shadow);
  auto* group = new TCDObjectGroup(side);
  auto* a = new TCDShape(side);
  a->FShapeType = stEllipse;
  a->FBrushColor = 0x00A000;
  a->SetBounds({220, 40, 280, 100});
  auto* b = new TCDShape(side);
  b->FShapeType = stRectangle;
  b->FBrushColor = 0x0000C0;
  b->SetBounds({250, 70, 320, 130});
  group->FObjects.Add(a);
  group->FObjects.Add(b);
  group->UpdateBounds();
  side->FObjects->Add(group);
  p.group = group;
  return p;
}

struct Edit {
  const char* name;
  std::function<void(TfrmDoc*, Part&)> apply;
  bool wholeDesign;  // the step reads the whole design again
};

const std::vector<Edit>& Edits() {
  static const std::vector<Edit> edits = {
      {"move a shape", [](TfrmDoc*, Part& p) { p.shape->SetBounds({60, 40, 170, 120}); }, false},
      {"change a text", [](TfrmDoc*, Part& p) { p.text->SetText(QStringLiteral("Another title")); }, false},
      {"delete a picture",
       [](TfrmDoc* d, Part& p) { DocWindows::Front(d)->FObjects->Delete(DocWindows::Front(d)->FObjects->IndexOf(p.picture)); },
       false},
      {"add a shape", [](TfrmDoc* d, Part&) { AddShape(DocWindows::Front(d), {5, 5, 120, 90}, 0x808000); }, false},
      {"bring the picture to the front",
       [](TfrmDoc* d, Part& p) {
         TCDObjectList& list = *DocWindows::Front(d)->FObjects;
         list.Move(list.IndexOf(p.picture), list.GetCount() - 1);
       },
       false},
      {"move a group's child",
       [](TfrmDoc*, Part& p) {
         p.group->FObjects.GetItem(0)->SetBounds({200, 10, 260, 70});
         p.group->UpdateBounds();
       },
       false},
      {"shadow and transparency",
       [](TfrmDoc*, Part& p) {
         TObjectShadow s;
         s.Active = true;
         s.OffsetX = -9;
         s.OffsetY = 12;
         p.text->SetShadow(s);
         p.text->SetTransparency(60);
       },
       false},
      {"background colour", [](TfrmDoc* d, Part&) { DocWindows::Front(d)->SetBackgroundColor(0x40C0C0); }, true},
      {"an object on another part",
       [](TfrmDoc* d, Part&) { AddShape(d->Label().GetSide(siDisc), {10, 10, 50, 50}); }, true},
      {"the contents list", [](TfrmDoc* d, Part&) { d->Label().FFileList.Add(QStringLiteral("Track 1")); }, true},
  };
  return edits;
}

QImage WholeRedraw(TfrmDoc* doc) {
  doc->Label().Redraw();
  return doc->Buffer().copy();
}

// Each edit on a window of its own, holding the part and as many small objects more: after the
// edit the design reads differently, and Edit > Undo and Edit > Redo, twice each, give exactly
// the state stepped to, leave nothing selected, show what a whole redraw draws and take the
// path expected of the edit.
void StepsBackAndForth(const std::vector<Edit>& edits, int more = 0) {
  DocWindows w;
  // Each edit without a contents list, and with one that flows around the objects on the part,
  // so that the step moves its lines also far from the objects' own boxes.
  for (const bool list : {false, true})
  for (const Edit& edit : edits) {
    SCOPED_TRACE(testing::Message() << edit.name << (list ? ", with a contents list" : ""));
    TfrmDoc* doc = w.NewDoc();
    doc->resize(700, 600);
    if (list) FillContentsList(doc->Label());
    TCDSide* side = DocWindows::Front(doc);
    Part part = FillPart(side);
    for (int i = 0; i < more; ++i) {
      const int x = 10 + i % 20 * 22, y = 300 + i / 20 * 14;
      if (i % 3 == 0)
        AddShape(side, {x, y, x + 18, y + 10}, 0x000080 + i);
      else if (i % 3 == 1)
        AddText(side, {x, y, x + 20, y + 12}, QStringLiteral("T%1").arg(i))->SetTransparency(i % 50);
      else
        AddPicture(side, {x, y, x + 16, y + 11}, 8 + i % 5, 6);
    }
    doc->SetModified(true);
    doc->RedrawCurrentPart();
    const QByteArray before = doc->Label().SaveToBytes(false);

    edit.apply(doc, part);
    doc->SetModified(true);
    doc->RedrawCurrentPart();
    const QByteArray after = doc->Label().SaveToBytes(false);
    ASSERT_NE(before, after) << "the edit changes nothing";
    // A selection before the step is cleared by it, and its handles leave the picture.
    if (TCDObject* first = side->FObjects->GetItem(0)) first->SetSelected(true);
    doc->RedrawCurrentPart();

    QAction* undo = doc->FindAction(QStringLiteral("EditUndo1"));
    QAction* redo = doc->FindAction(QStringLiteral("EditRedo1"));
    ASSERT_TRUE(undo && redo);
    for (int round = 0; round < 2; ++round) {
      undo->trigger();
      EXPECT_EQ(doc->Label().SaveToBytes(false), before);
      EXPECT_EQ(doc->UndoHistory().LastChange().Whole, edit.wholeDesign);
      EXPECT_EQ(side->SelectedCount(), 0);
      QImage stepped = doc->Buffer().copy();
      EXPECT_TRUE(stepped == WholeRedraw(doc)) << "after undo, round " << round;

      redo->trigger();
      EXPECT_EQ(doc->Label().SaveToBytes(false), after);
      EXPECT_EQ(doc->UndoHistory().LastChange().Whole, edit.wholeDesign);
      stepped = doc->Buffer().copy();
      EXPECT_TRUE(stepped == WholeRedraw(doc)) << "after redo, round " << round;
    }
  }
}

TEST(UndoStep, EachEditStepsBackAndForthToTheExactStateAndPicture) { StepsBackAndForth(Edits()); }

// A change to every object of a long part (select all, then move, lock, recolour, delete)
// steps by objects too, and reads back exactly: an object that only moved stays and takes its
// old place, one whose own fields changed is read again.
TEST(UndoStep, AChangeToEveryObjectOfALongPartStepsObjectsOnly) {
  const auto everyObject = [](TfrmDoc* d, const std::function<void(TCDObject*)>& change) {
    TCDSide* side = DocWindows::Front(d);
    side->SelectAll();
    for (TCDObject* obj : side->FObjects->FList.Snapshot()) change(obj);
  };
  const std::vector<Edit> edits = {
      {"move every object",
       [&](TfrmDoc* d, Part&) { everyObject(d, [](TCDObject* o) { o->SetBounds(o->FBounds.Offset(7, -4)); }); },
       false},
      {"lock every object", [&](TfrmDoc* d, Part&) { everyObject(d, [](TCDObject* o) { o->FLocked = true; }); }, false},
      {"shadow on every object",
       [&](TfrmDoc* d, Part&) {
         TObjectShadow s;
         s.Active = true;
         s.OffsetX = 3;
         everyObject(d, [&](TCDObject* o) { o->SetShadow(s); });
       },
       false},
      {"move every object, recolour every shape and retitle one text",
       [&](TfrmDoc* d, Part& p) {
         everyObject(d, [](TCDObject* o) {
           o->SetBounds(o->FBounds.Offset(-3, 9));
           if (auto* shape = dynamic_cast<TCDShape*>(o)) shape->SetBrushColor(0x30A0F0);
         });
         p.text->SetText(QStringLiteral("Moved title"));
       },
       false},
      {"resize every text and delete every picture",
       [&](TfrmDoc* d, Part&) {
         TCDObjectList& list = *DocWindows::Front(d)->FObjects;
         everyObject(d, [&](TCDObject* o) {
           if (dynamic_cast<TCDImage*>(o) != nullptr)
             list.Delete(list.IndexOf(o));
           else if (dynamic_cast<TCDText*>(o) != nullptr)
             o->SetBounds({o->FBounds.Left, o->FBounds.Top, o->FBounds.Right + 30, o->FBounds.Bottom + 12});
         });
       },
       false},
      {"delete every object", [](TfrmDoc* d, Part&) { DocWindows::Front(d)->FObjects->Clear(); }, false},
  };
  StepsBackAndForth(edits, 300);
}

// Two steps at once (undo twice, then redo twice) pass through the state between them.
TEST(UndoStep, StepsOverSeveralEditsKeepEveryState) {
  DocWindows w;
  TfrmDoc* doc = w.NewDoc();
  doc->resize(700, 600);
  Part part = FillPart(DocWindows::Front(doc));
  doc->SetModified(true);
  std::vector<QByteArray> states{doc->Label().SaveToBytes(false)};
  // Move a shape, change a text, delete a picture: three steps on the objects made above.
  for (size_t i = 0; i < 3; ++i) {
    Edits()[i].apply(doc, part);
    doc->SetModified(true);
    states.push_back(doc->Label().SaveToBytes(false));
  }
  QAction* undo = doc->FindAction(QStringLiteral("EditUndo1"));
  QAction* redo = doc->FindAction(QStringLiteral("EditRedo1"));
  for (int i = static_cast<int>(states.size()) - 2; i >= 0; --i) {
    undo->trigger();
    EXPECT_EQ(doc->Label().SaveToBytes(false), states[static_cast<size_t>(i)]);
  }
  for (size_t i = 1; i < states.size(); ++i) {
    redo->trigger();
    EXPECT_EQ(doc->Label().SaveToBytes(false), states[i]);
  }
  const QImage stepped = doc->Buffer().copy();
  EXPECT_TRUE(stepped == WholeRedraw(doc));
}

// A booklet page: only the page shown is drawn by area; a change to another page reads the
// whole design again.
TEST(UndoStep, BookletPagesStepOnTheirOwnLists) {
  DocWindows w;
  TfrmDoc* doc = w.NewDoc();
  doc->resize(700, 600);
  doc->Label().SetCurrentSide(siBooklet);
  auto* booklet = static_cast<TBooklet*>(doc->Label().GetSide(siBooklet));
  booklet->AddPage();
  booklet->SetPageIndex(1);
  TCDShape* other = AddShape(booklet, {10, 10, 80, 80}, 0x0000FF);
  booklet->SetPageIndex(0);
  TCDShape* shown = AddShape(booklet, {20, 20, 90, 90}, 0x00FF00);
  doc->SetModified(true);
  doc->RedrawCurrentPart();
  QAction* undo = doc->FindAction(QStringLiteral("EditUndo1"));
  struct {
    TCDShape* shape;
    bool whole;
  } const cases[] = {{shown, false}, {other, true}};
  for (const auto& c : cases) {
    const QByteArray before = doc->Label().SaveToBytes(false);
    c.shape->SetBounds({40, 50, 110, 120});
    doc->SetModified(true);
    undo->trigger();
    EXPECT_EQ(doc->Label().SaveToBytes(false), before);
    EXPECT_EQ(doc->UndoHistory().LastChange().Whole, c.whole);
    const QImage stepped = doc->Buffer().copy();
    EXPECT_TRUE(stepped == WholeRedraw(doc));
    doc->SetModified(true);  // the next case starts from here
  }
}

}  // namespace
