// The edit path of a design: one undo step and one notice per edit, whatever its setters noticed.
#include "core/document/doc_edit.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "core/document/back_side.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/objects/cd_shape.h"
#include "fake_host.h"
#include "tests/support/fake_doc_context.h"

namespace {

using testsupport::FakeDocContext;

// One edit and what it must leave behind. The loop below compares steps with the document's
// modifiedCalls and notices with its changeNotices, both counted from a fresh document.
struct EditCase {
  const char* name;
  std::function<void(FakeDocContext&)> run;
  int steps;
  int notices;
  TDocChanges told;  // what the notice said (when there is one)
};

TEST(DocEdit, OneStepAndOneNoticePerEditThatChangedTheDesign) {
  const EditCase cases[] = {
      {"setters noticed twice", [](FakeDocContext& doc) {
         // The edit ends when this local object is destroyed at the closing brace. Both setters
         // report within its life, yet one notice results. It carries Contents, given here, and
         // Drawing, which came from the setters.
         TDocEdit edit(doc, TDocChange::Contents);
         doc.Label().SetColumns(4);
         doc.Label().GetSide(siFront)->SetBackgroundColor(0x123456);
       }, 1, 1, TDocChange::Contents | TDocChange::Drawing},
      {"nothing changed", [](FakeDocContext& doc) {
         TDocEdit edit(doc, TDocChange::Sizes);
         // The columns already have this value, so the setter reports nothing. The edit then ends
         // silently, and the Sizes it was opened with are not announced.
         doc.Label().SetColumns(doc.Label().FColumns);
       }, 0, 0, {}},
      {"a change without a notice, marked", [](FakeDocContext& doc) {
         TDocEdit edit(doc, TDocChange::Contents);
         doc.Label().SetDrive(QStringLiteral("/media/disc"));
         // The expected notice holds only Contents, so SetDrive added nothing of its own. Without
         // this call the edit would end like the unchanged one above.
         edit.Changed();
       }, 1, 1, TDocChange::Contents},
      {"a joined edit", [](FakeDocContext& doc) {
         TDocEdit outer(doc, TDocChange::Drawing);
         {
           // An edit opened while another is running joins it. Its end gives no step or notice,
           // but its Sizes are added to what the outer edit announces.
           TDocEdit inner(doc, TDocChange::Sizes);
           doc.Label().SetColumns(2);
         }
         // This change comes after the inner edit closed and still belongs to the outer one, so
         // the totals stay at one step and one notice.
         doc.Label().SetColumns(5);
       }, 1, 1, TDocChange::Drawing | TDocChange::Sizes},
      {"only the part shown", [](FakeDocContext& doc) {
         TDocEdit edit(doc, TDocChange::PartShown);
         doc.Label().SetCurrentSide(siBack);
         // The view must hear that another part is shown, but PartShown alone is no change to the
         // design, so there is a notice and no undo step.
         edit.Changed();
       }, 0, 1, TDocChange::PartShown},
      {"cancelled after a change", [](FakeDocContext& doc) {
         TDocEdit edit(doc, TDocChange::Sizes);
         doc.Label().SetColumns(1);
         // Cancelling drops the undo step but not the notice: the setter has already run, so the
         // view still has to be told about Sizes and Drawing.
         edit.Cancel();
       }, 0, 1, TDocChange::Sizes | TDocChange::Drawing},
      {"ended by an exception", [](FakeDocContext& doc) {
         try {
           TDocEdit edit(doc, TDocChange::Sizes);
           doc.Label().SetColumns(2);
           // Unwinding destroys the edit before the handler runs. The result is the same as for
           // Cancel: no step, one notice.
           throw std::runtime_error("refused");
         } catch (const std::runtime_error&) {
         }
       }, 0, 1, TDocChange::Sizes | TDocChange::Drawing},
      {"objects reaching elsewhere", [](FakeDocContext& doc) {
         TDocEdit edit(doc, {});
         doc.Label().Changed(TLabelChange::Extent);
       }, 0, 1, TDocChange::Extent},
      {"two edits in a row", [](FakeDocContext& doc) {
         for (int columns : {2, 4}) {
           // A new edit per pass, closed at the end of that pass, gives two steps and two notices.
           // The values differ, so the second pass is a real change too.
           TDocEdit edit(doc, TDocChange::Contents);
           doc.Label().SetColumns(columns);
         }
       }, 2, 2, TDocChange::Contents | TDocChange::Drawing},
  };
  for (const EditCase& c : cases) {
    // The host is declared before the document and is therefore destroyed after it.
    FakeHost host;
    FakeDocContext doc;
    c.run(doc);
    EXPECT_EQ(doc.modifiedCalls, c.steps) << c.name;
    EXPECT_EQ(doc.changeNotices, c.notices) << c.name;
    if (c.notices > 0) {
      EXPECT_EQ(doc.lastChanges, c.told) << c.name;
    }
  }
}

TEST(DocEdit, NoticesDuringAnEditAreGatheredAndAfterItReachTheObserverAgain) {
  FakeHost host;
  FakeDocContext doc;
  int seen = 0;
  doc.Label().SetOnChange([&seen](TLabelChange) { ++seen; });
  {
    TDocEdit edit(doc, TDocChange::Drawing);
    doc.Label().SetColumns(2);
    doc.Label().SetItemFont(doc.Label().FItemFont);
    // The setters above ran inside the edit, so the label's own observer has heard nothing yet.
    EXPECT_EQ(seen, 0);
  }
  doc.Label().SetColumns(4);
  EXPECT_EQ(seen, 1);
}

TEST(DocEdit, LayoutSizesTakeOneStepAndShowThePlacedParts) {
  FakeHost host;
  FakeDocContext doc;
  TCDLabel& label = doc.Label();
  // Every side starts hidden, so a side found visible later was shown by the layout sizes alone.
  for (int i = 0; i < kSideCount; ++i) label.GetSide(i)->SetVisible(false);
  {
    TDocEdit edit(doc, {});
    // Part 1 is the front and takes 4.5. Part 4 is the disc, shown even with zero sizes. Part 3 is
    // the back: a width of -1 leaves the default width but still shows the part.
    doccmd::ApplyLayoutSizes(edit, {{1, 4.5, 4.5, 0}, {4, 0, 0, 0}, {3, -1, 4, 0}});
  }
  EXPECT_DOUBLE_EQ(label.FFrontWidth, 4.5);
  EXPECT_DOUBLE_EQ(label.FBackWidth, label_defaults::BackWidth);
  for (int i = 0; i < kSideCount; ++i)
    EXPECT_EQ(label.GetSide(i)->FVisible, i == siFront || i == siBack || i == siDisc) << i;
  EXPECT_EQ(doc.modifiedCalls, 1);
  EXPECT_EQ(doc.changeNotices, 1);
  EXPECT_TRUE(doc.lastChanges.Has(TDocChange::Sizes));
  // The same sizes again are a step too: the user chose a layout.
  {
    TDocEdit edit(doc, {});
    doccmd::ApplyLayoutSizes(edit, {{1, 4.5, 4.5, 0}});
  }
  EXPECT_EQ(doc.modifiedCalls, 2);
}

TEST(DocEdit, APlacedSizeShowsItsPartAndMovesItsObjectsInside) {
  FakeHost host;
  FakeDocContext doc;
  TCDLabel& label = doc.Label();
  auto* shape = new TCDShape(label.FBack);
  shape->SetBounds(TRect{500, 300, 560, 340});
  label.FBack->FObjects->Add(shape);
  // The shape was added outside an edit. Clearing both counters makes the checks below count only
  // what the edits do.
  doc.modifiedCalls = doc.changeNotices = 0;
  {
    TDocEdit edit(doc, {});
    // A width of 0 is refused: the call returns false, no step is made and the front stays the
    // current side.
    EXPECT_FALSE(doccmd::ApplyPlacedSize(edit, {3, 0, 4, 0}, true));
  }
  EXPECT_EQ(doc.modifiedCalls, 0);
  EXPECT_EQ(label.FCurrentSide, siFront);
  {
    TDocEdit edit(doc, {});
    EXPECT_TRUE(doccmd::ApplyPlacedSize(edit, {3, 4.0, 3.0, 0}, true));
  }
  EXPECT_DOUBLE_EQ(label.FBackWidth, 4.0);
  EXPECT_EQ(label.FCurrentSide, siBack);
  EXPECT_LE(shape->FBounds.Right, label.FBack->FRect.Right);
  EXPECT_LE(shape->FBounds.Bottom, label.FBack->FRect.Bottom);
  EXPECT_EQ(doc.modifiedCalls, 1);
  EXPECT_EQ(doc.changeNotices, 1);
  EXPECT_TRUE(doc.lastChanges.Has(TDocChange::PartShown));
}

// A new object through its editor: shown at once without a step, then kept (the editor's step,
// and one more when the caller changes it further) or removed again (a step only after Apply).
TEST(DocEdit, AnObjectInsertedThroughItsEditorFollowsTheApplyRule) {
  struct Case {
    const char* name;
    // The first flag says OK and the second that Apply was used: {false, true} is a Cancel after
    // Apply.
    TEditorResult answer;
    bool moveWhenKept;
    bool stays;
    int steps;  // besides the editor's own
  };
  const Case cases[] = {
      {"OK", {true, false}, false, true, 0},
      {"OK, then moved by the caller", {true, false}, true, true, 1},
      {"Cancel", {false, false}, false, false, 0},
      {"Cancel after Apply", {false, true}, false, false, 1},
  };
  for (const Case& c : cases) {
    FakeHost host;
    FakeDocContext doc;
    TCDSide* side = doc.Label().CurrentSide();
    auto* before = new TCDShape(side);
    // The older shape is selected first, so the editor callback can check that inserting a new one
    // takes the selection away from it.
    before->SetSelected(true);
    side->FObjects->Add(before);
    int edited = 0;
    // The callbacks run in argument order: prepare the object, edit it, then adjust it if it was
    // kept. The result is null when the object was removed.
    TCDObject* made = doccmd::InsertThroughEditor(
        doc, std::make_unique<TCDShape>(side),
        [](TCDObject& o) { static_cast<TCDShape&>(o).SetBrushColor(0x00FF00); },
        [&](TCDObject& o) {
          ++edited;
          EXPECT_EQ(side->FObjects->GetItem(1), &o) << c.name << ": on top";
          EXPECT_TRUE(o.FSelected && !before->FSelected) << c.name << ": selected alone";
          EXPECT_EQ(static_cast<TCDShape&>(o).FBrushColor, 0x00FF00u) << c.name;
          EXPECT_EQ(doc.modifiedCalls, 0) << c.name << ": shown without a step";
          EXPECT_EQ(doc.changeNotices, 1) << c.name << ": shown at once";
          return c.answer;
        },
        [&](TDocEdit& edit, TCDObject& o) {
          if (!c.moveWhenKept) return;
          o.SetBounds(o.FBounds.Offset(5, 5));
          // Marking the move is what gives the second case its extra step. The early return above
          // leaves the edit unmarked, and no step follows.
          edit.Changed(TDocChange::Drawing);
        });
    EXPECT_EQ(edited, 1) << c.name;
    EXPECT_EQ(made != nullptr, c.stays) << c.name;
    EXPECT_EQ(side->FObjects->GetCount(), c.stays ? 2 : 1) << c.name;
    EXPECT_TRUE(made == nullptr || made->FSelected) << c.name;
    EXPECT_EQ(doc.modifiedCalls, c.steps) << c.name;
    // The first notice showed the new object and the second follows the answer, whichever it was.
    EXPECT_EQ(doc.changeNotices, 2) << c.name << ": the view sees the answer once";
    EXPECT_TRUE(doc.lastChanges.Has(c.stays ? TDocChange::Extent : TDocChange::Objects)) << c.name;
    EXPECT_EQ(doc.strayNotices, 0) << c.name << ": nothing changed outside an edit";
  }
}

}  // namespace
