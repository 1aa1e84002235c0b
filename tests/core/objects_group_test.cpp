// Drawing order, groups, type tags and the stored shadow record.
#include <gtest/gtest.h>

#include "core/document/booklet.h"
#include "core/objects/cd_group.h"
#include "core/document/custom_fields.h"
#include "fake_host.h"
#include "objects_support.h"

namespace {

// Four boxes A, B, C, D on the front, back to front.
struct Board {
  TCDLabel label;
  // Initialised from the label, so it must stay declared after it: members are initialised in the
  // order of their declaration.
  TCDSide* side = label.FFront;
  // Plain pointers for the tests to use; the boxes themselves are in the side's list.
  Box* box[4];
  Board() {
    const char* names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i)
      box[i] = AddBox(side, {10 * i, 10 * i, 10 * i + 20, 10 * i + 20}, names[i]);
  }
};

}  // namespace

// Index 0 is the back of the drawing order. One step swaps neighbours, so sending C back gives
// ACBD, while a full move takes the object to the end of the list and keeps the others in order: D
// sent to the back gives DABC. An object already at that end stays where it is.
TEST(ObjectOrder, SendAndBringAtBothEndsAndInBetween) {
  struct Case {
    int which;
    bool forward, oneStep;
    const char* order;
  };
  const Case cases[] = {
      {0, false, true, "ABCD"},  {2, false, true, "ACBD"},  {3, false, false, "DABC"},
      {0, false, false, "ABCD"}, {3, true, true, "ABCD"},   {1, true, true, "ACBD"},
      {0, true, false, "BCDA"},  {3, true, false, "ABCD"},
  };
  for (const Case& k : cases) {
    // A new board for each case, so the orders do not build on one another.
    Board b;
    if (k.forward)
      b.box[k.which]->BringForward(k.oneStep);
    else
      b.box[k.which]->SendBackward(k.oneStep);
    EXPECT_EQ(Order(*b.side->FObjects).toStdString(), k.order)
        << k.which << (k.forward ? " forward" : " backward") << (k.oneStep ? " one" : " all");
  }
}

TEST(ObjectOrder, AnObjectOutsideTheSidesListIsNeverListedTwice) {
  Board b;
  // Created with new because the side's list takes the group over when it is added below.
  auto* group = new TCDObjectGroup(b.side);
  ASSERT_TRUE(group->AddObject(b.box[1]));
  b.side->FObjects->Add(group);
  // The child is owned by the group: ordering it leaves both lists alone.
  b.box[1]->BringForward(false);
  b.box[1]->SendBackward(false);
  b.box[1]->SendBackward(true);
  EXPECT_EQ(Order(*b.side->FObjects).toStdString(), "ACD?");
  EXPECT_EQ(Order(group->FObjects).toStdString(), "B");
  // Adding an object twice leaves one entry.
  EXPECT_EQ(b.side->FObjects->Add(b.box[0]), 0);
  // The box is found at index 0 and that index is returned. The count stays at four: A, C, D and
  // the group.
  EXPECT_EQ(b.side->FObjects->GetCount(), 4);
}

// On a booklet FObjects stands for the current page, so a group takes objects from that page
// alone. Taking one moves it out of the page's list, which is why a second attempt fails. Null and
// the group itself are refused as well.
TEST(ObjectGroup, AddObjectTakesOnlyWhatTheSidesListOwns) {
  TCDLabel label;
  TBooklet* booklet = label.FBooklet;
  Box* onFirstPage = AddBox(booklet, {0, 0, 10, 10}, "P");
  booklet->AddPage();
  // Must come before the next box is added, or Q would land on the first page beside P.
  booklet->SetPageIndex(1);
  Box* onSecondPage = AddBox(booklet, {20, 20, 30, 30}, "Q");
  auto* group = new TCDObjectGroup(booklet);
  EXPECT_FALSE(group->AddObject(nullptr));
  EXPECT_FALSE(group->AddObject(group));
  EXPECT_FALSE(group->AddObject(onFirstPage));  // another page owns it
  EXPECT_TRUE(group->AddObject(onSecondPage));
  EXPECT_FALSE(group->AddObject(onSecondPage));  // already moved
  booklet->FObjects->Add(group);
  EXPECT_EQ(Order(*booklet->FPages[0]).toStdString(), "P");
  EXPECT_EQ(Order(*booklet->FPages[1]).toStdString(), "?");
  EXPECT_EQ(Order(group->FObjects).toStdString(), "Q");
  // The group's bounds are the union of its children, here the rectangle of its single child Q.
  group->UpdateBounds();
  EXPECT_EQ(group->FBounds, (TRect{20, 20, 30, 30}));
}

// Grouping gathers the selected objects in their drawing order, even with R lying between them,
// and deselects them. The bounds run from the smallest left and top, 10 and 10, to the largest
// right and bottom, 90 and 80. Ungrouping puts the children back where the group is and selects
// them.
TEST(ObjectGroup, GroupAndUngroupKeepTheOrderAndIndexes) {
  TCDLabel label;
  TCDSide* side = label.FFront;
  AddBox(side, {0, 0, 5, 5}, "P");
  AddBox(side, {0, 0, 5, 5}, "Q");
  AddBox(side, {30, 40, 50, 60}, "X", true);
  AddBox(side, {0, 0, 5, 5}, "R");
  AddBox(side, {10, 70, 20, 80}, "Y", true);
  AddBox(side, {60, 10, 90, 20}, "Z", true);

  auto* group = new TCDObjectGroup(side);
  EXPECT_EQ(group->FBounds, TRect{});
  // Takes the selected objects out of the side's list but does not add the group to it; that is
  // left to the caller.
  group->GroupSelected();
  EXPECT_EQ(Order(*side->FObjects).toStdString(), "PQR");
  EXPECT_EQ(Order(group->FObjects).toStdString(), "XYZ");
  EXPECT_EQ(group->FBounds, (TRect{10, 10, 90, 80}));
  for (const TCDObject* child : group->FObjects.FList) EXPECT_FALSE(child->FSelected);
  EXPECT_EQ(group->TypeTag(), otGroup);

  side->FObjects->Insert(2, group);  // as the caller places it: P Q group R
  // The children go in at the group's index, 2 to 4, which pushes the group itself to 5. It stays
  // in the list, empty and with empty bounds, until the caller deletes it.
  group->Ungroup();
  EXPECT_EQ(Order(*side->FObjects).toStdString(), "PQXYZ?R");
  EXPECT_EQ(side->FObjects->IndexOf(group), 5);
  for (int i = 2; i <= 4; ++i) EXPECT_TRUE(side->FObjects->GetItem(i)->FSelected) << i;
  EXPECT_EQ(group->FObjects.GetCount(), 0);
  EXPECT_EQ(group->FBounds, TRect{});
  side->FObjects->Delete(5);
  EXPECT_EQ(Order(*side->FObjects).toStdString(), "PQXYZR");
}

// The group's place in the side's list tells where the children belong. Without such a place they
// have to stay in the group, since they would otherwise be in no list at all.
TEST(ObjectGroup, UngroupOutsideTheSidesListChangesNothing) {
  TCDLabel label;
  TCDSide* side = label.FFront;
  AddBox(side, {0, 0, 5, 5}, "X", true);
  TCDObjectGroup group(side);  // never added to the list
  group.GroupSelected();
  group.Ungroup();
  EXPECT_EQ(side->FObjects->GetCount(), 0);
  EXPECT_EQ(Order(group.FObjects).toStdString(), "X");
}

// The part's own list changes: new objects on top as the selection, a group of the selection
// on top, and a group dissolved in its place; each tells the label once (Objects).
TEST(SideObjectList, AddGroupAndUngroupTellTheLabel) {
  TCDLabel label;
  TCDSide* side = label.FFront;
  std::vector<TLabelChange> told;
  label.SetOnChange([&told](TLabelChange kind) { told.push_back(kind); });
  AddBox(side, {0, 0, 5, 5}, "P", true);
  // The objects are handed over through unique_ptr, and this form adds several of them with a
  // single notice.
  std::vector<std::unique_ptr<TCDObject>> two;
  two.push_back(std::make_unique<Box>(side, TRect{0, 0, 5, 5}, QStringLiteral("X")));
  two.push_back(std::make_unique<Box>(side, TRect{0, 0, 5, 5}, QStringLiteral("Y")));
  side->AddSelected(std::move(two));
  EXPECT_EQ(Order(*side->FObjects).toStdString(), "PXY");
  EXPECT_EQ(side->SelectedCount(), 2) << "the new objects alone are selected";
  EXPECT_FALSE(side->FObjects->GetItem(0)->FSelected);
  TCDObject* z = side->AddSelected(std::make_unique<Box>(side, TRect{0, 0, 5, 5}, QStringLiteral("Z")));
  EXPECT_EQ(side->FObjects->GetItem(3), z);
  EXPECT_EQ(side->SelectedCount(), 1);
  // Two notices for the two AddSelected calls. AddBox sent none, although the callback was already
  // set when P was added.
  EXPECT_EQ(told, (std::vector<TLabelChange>{TLabelChange::Objects, TLabelChange::Objects}));

  told.clear();
  EXPECT_EQ(side->GroupSelected(), nullptr) << "one object is no group";
  EXPECT_TRUE(told.empty());
  side->SelectAll();
  // Leaves X, Y and Z selected, so P shows that grouping passes over what is not selected.
  side->FObjects->GetItem(0)->SetSelected(false);
  // Unlike the group's own GroupSelected, the side's method also creates the group, puts it on top
  // of the list and selects it.
  TCDObjectGroup* group = side->GroupSelected();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(Order(*side->FObjects).toStdString(), "P?");
  EXPECT_EQ(Order(group->FObjects).toStdString(), "XYZ");
  EXPECT_TRUE(group->FSelected);
  EXPECT_EQ(told, std::vector<TLabelChange>{TLabelChange::Objects});

  told.clear();
  TCDObjectGroup stranger(side);
  side->Ungroup(stranger);  // not in the list: nothing happens
  EXPECT_TRUE(told.empty());
  // The group's entry disappears together with the group, unlike after TCDObjectGroup::Ungroup, so
  // the pointer is not used from here on.
  side->Ungroup(*group);
  EXPECT_EQ(Order(*side->FObjects).toStdString(), "PXYZ");
  EXPECT_EQ(side->SelectedCount(), 3);
  EXPECT_EQ(told, std::vector<TLabelChange>{TLabelChange::Objects});
}

// A group is not resized: DragTo works out a new rectangle, but only the shift of its top-left
// corner is passed on to the children. Here the corner goes from (10, 10) to (15, 5), so both
// boxes move by (5, -5) with their sizes unchanged and the bounds follow them.
TEST(ObjectGroup, DraggingAGroupOnlyEverMovesItsChildren) {
  FakeHost host;
  TCDLabel label;
  TCDSide* side = label.FFront;
  Box* a = AddBox(side, {10, 10, 20, 20}, "A", true);
  Box* b = AddBox(side, {30, 40, 50, 60}, "B", true);
  auto* group = new TCDObjectGroup(side);
  group->GroupSelected();
  side->FObjects->Add(group);
  group->FSelected = true;
  // Called once the group is in the list and selected, as both drags below start from this state.
  side->BeginDrag();
  // The bottom-right handle changes no top-left corner: nothing moves.
  group->DragTo(ghBottomRight, 200, 200, {50, 60}, false, false);
  EXPECT_EQ(group->FBounds, (TRect{10, 10, 50, 60}));
  EXPECT_FALSE(side->FDragChanged);
  // The top-left handle moves the whole group by the change of its corner.
  group->DragTo(ghTopLeft, 15, 5, {10, 10}, false, false);
  EXPECT_EQ(a->FBounds, (TRect{15, 5, 25, 15}));
  EXPECT_EQ(b->FBounds, (TRect{35, 35, 55, 55}));
  EXPECT_EQ(group->FBounds, (TRect{15, 5, 55, 55}));
  EXPECT_TRUE(side->FDragChanged);
}

// Tags outside 0 to 4, negative and very large ones included, are read as text instead of being
// rejected.
TEST(ObjectTypeTags, ReadersMapUnknownTagsToText) {
  struct Case {
    int32_t stored;
    TObjectTypeTag kind;
  };
  const Case cases[] = {{0, otImage}, {1, otText},  {2, otCircledText}, {3, otShape},
                        {4, otGroup}, {5, otText},  {-1, otText},       {1 << 30, otText}};
  for (const Case& k : cases) EXPECT_EQ(ObjectTypeFromTag(k.stored), k.kind) << k.stored;
  TCDLabel label;
  Box box(label.FFront, {});
  EXPECT_EQ(box.TypeTag(), otText);
}

// Each of the four fields takes 4 bytes, the flag too. -3 is stored in two's complement as
// fdffffff, and 258, which is 0x0102, shows the byte order as 02 01 00 00.
TEST(ObjectShadow, RecordIsSixteenLittleEndianBytes) {
  const TObjectShadow fresh;
  EXPECT_FALSE(fresh.Active);
  EXPECT_EQ(fresh.OffsetX, 5);
  EXPECT_EQ(fresh.OffsetY, 5);
  EXPECT_EQ(fresh.Transparency, 50);

  const TObjectShadow shadow{true, -3, 258, 75};
  const QByteArray bytes = shadow.ToBytes();
  EXPECT_EQ(bytes, QByteArray::fromHex("01000000" "fdffffff" "02010000" "4b000000"));
  TObjectShadow back;
  ASSERT_TRUE(TObjectShadow::FromBytes(bytes.constData(), 16, &back));
  EXPECT_EQ(back, shadow);
  TObjectShadow untouched;
  // One byte short is refused, and the target must keep its values, here the defaults.
  EXPECT_FALSE(TObjectShadow::FromBytes(bytes.constData(), 15, &untouched));
  EXPECT_EQ(untouched, TObjectShadow{});
}

TEST(ObjectBasics, CreationDefaultsAndAssign) {
  TCDLabel label;
  Box source(label.FBack, {1, 2, 3, 4});
  TCDObject copy(label.FFront);
  EXPECT_EQ(copy.FBounds, TRect{});
  EXPECT_FALSE(copy.FSelected || copy.FLocked || copy.FDragging);
  EXPECT_EQ(copy.FTransparency, 0);
  copy.Assign(source);
  // Assign takes over the side along with the bounds, so an object created on the front now refers
  // to the back.
  EXPECT_EQ(copy.FSide, label.FBack);
  EXPECT_EQ(copy.FBounds, (TRect{1, 2, 3, 4}));
}

// Renaming has to find a field inside rich text, in a child of a group and on a booklet page that
// is not the current one. Names are matched without regard to case, so %%field_1%% is replaced
// too, while other fields stay as they are.
TEST(LabelMergeFields, RenamingReachesEveryTextOfTheDesign) {
  TCDLabel label;
  ASSERT_NE(label.FCustomFields, nullptr);
  EXPECT_EQ(label.FCustomFields->Label(), &label);
  label.FCustomFields->SetFieldCount(1);
  Box* front = AddBox(label.FFront, {}, "F");
  front->text = QStringLiteral("{\\rtf1 Dear %%FIELD_1%%}");
  Box* child = new Box(label.FBack, {}, "C");
  child->text = QStringLiteral("%%field_1%% and %%OTHER%%");
  auto* group = new TCDObjectGroup(label.FBack);
  // Added straight to the group's list, because AddObject takes only objects that the side's list
  // already holds.
  group->FObjects.Add(child);
  label.FBack->FObjects->Add(group);
  Box* firstPage = AddBox(label.FBooklet, {}, "P");
  firstPage->text = QStringLiteral("%%FIELD_1%%");
  label.FBooklet->AddPage();
  label.FBooklet->SetPageIndex(1);  // the first page is no longer the current one

  // Fields are counted from 0, so index 0 is the one the texts call FIELD_1.
  label.FCustomFields->RenameField(0, QStringLiteral("TITLE"));
  EXPECT_EQ(label.FCustomFields->GetFieldName(0), QStringLiteral("TITLE"));
  EXPECT_EQ(front->text, QStringLiteral("{\\rtf1 Dear %%TITLE%%}"));
  EXPECT_EQ(child->text, QStringLiteral("%%TITLE%% and %%OTHER%%"));
  EXPECT_EQ(firstPage->text, QStringLiteral("%%TITLE%%"));
}
