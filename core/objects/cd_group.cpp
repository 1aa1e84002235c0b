/*
 * Moves objects between the side's list and the group's own, and derives the group's box from its
 * children. Ownership passes through Extract and Add on the way in, TakeAll and Insert on the way
 * out. GroupSelected and Ungroup refresh the box through UpdateBounds.
 */
#include "core/objects/cd_group.h"

#include <algorithm>
#include <limits>

#include "core/document/cd_label.h"
#include "core/document/cd_side.h"

TCDObjectGroup::TCDObjectGroup(TCDSide* side) : TCDObject(side) {}

TCDObjectGroup::~TCDObjectGroup() = default;

void TCDObjectGroup::SetBounds(const TRect& r) {
  // Left going from 10 to 25 shifts each child by 15. The difference of two ints may not fit an
  // int, hence 64 bits and the clamp.
  const int64_t dx = int64_t{r.Left} - FBounds.Left;
  const int64_t dy = int64_t{r.Top} - FBounds.Top;
  if (dx != 0 || dy != 0) {
    const auto shift = [](int v, int64_t d) {
      return static_cast<int>(std::clamp<int64_t>(v + d, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
    };
    for (TCDObject* child : FObjects.FList) {
      const TRect b = child->FBounds;
      child->SetBounds({shift(b.Left, dx), shift(b.Top, dy), shift(b.Right, dx),
                        shift(b.Bottom, dy)});
    }
  }
  UpdateBounds();
}

void TCDObjectGroup::SetSide(TCDSide* side) {
  TCDObject::SetSide(side);
  FObjects.SetSide(side);
}

void TCDObjectGroup::Draw(canvas::Canvas& canvas, int zoom) { FObjects.DrawAll(canvas, zoom); }

bool TCDObjectGroup::HitTest(TPoint p, TGrabHandle& handle) const {
  // The base test writes to a local, so a miss leaves the caller's handle untouched.
  TGrabHandle h = ghBody;
  if (!TCDObject::HitTest(p, h)) return false;
  handle = ghBody;
  return true;
}

void TCDObjectGroup::RewriteRichText(const TRichTextRewrite& rewrite) {
  for (TCDObject* child : FObjects.FList) child->RewriteRichText(rewrite);
}

void TCDObjectGroup::GroupSelected() {
  if (FSide != nullptr && FSide->FObjects != nullptr) {
    TCDObjectList& list = *FSide->FObjects;
    // Extract changes the list, so the loop walks a snapshot of it.
    for (TCDObject* obj : list.FList.Snapshot()) {
      if (obj == this || !obj->FSelected) continue;
      obj->SetSelected(false);
      FObjects.Add(list.Extract(obj));
    }
    if (FSide->FLabel != nullptr) FSide->FLabel->Changed(TLabelChange::Objects);
  }
  UpdateBounds();
}

bool TCDObjectGroup::AddObject(TCDObject* obj) {
  if (obj == nullptr || obj == this || FSide == nullptr || FSide->FObjects == nullptr) return false;
  // Only an object the side's list owns changes hands, so no object is ever owned twice.
  std::unique_ptr<TCDObject> owned = FSide->FObjects->Extract(obj);
  if (owned == nullptr) return false;
  FObjects.Add(std::move(owned));
  return true;
}

void TCDObjectGroup::UpdateBounds() {
  if (FObjects.GetCount() == 0) {
    FBounds = {};
    return;
  }
  // Starts from the first child, not from zeros: (10, 10, 20, 20) and (30, 5, 40, 15) give (10, 5,
  // 40, 20), where zeros would drag the corner to the origin.
  TRect u = FObjects.GetItem(0)->FBounds;
  for (const TCDObject* child : FObjects.FList) {
    u.Left = std::min(u.Left, child->FBounds.Left);
    u.Top = std::min(u.Top, child->FBounds.Top);
    u.Right = std::max(u.Right, child->FBounds.Right);
    u.Bottom = std::max(u.Bottom, child->FBounds.Bottom);
  }
  FBounds = u;
}

void TCDObjectGroup::Ungroup() {
  if (FSide == nullptr || FSide->FObjects == nullptr) return;
  TCDObjectList& list = *FSide->FObjects;
  const int index = list.IndexOf(this);
  // Tested before TakeAll, so a group outside the list keeps its children.
  if (index < 0) return;
  int at = index;
  for (std::unique_ptr<TCDObject>& child : FObjects.TakeAll()) {
    child->SetSelected(true);
    // A group at index 3 with two children inserts them at 3 and 4, which keeps their order.
    list.Insert(at++, std::move(child));
  }
  UpdateBounds();
  if (FSide->FLabel != nullptr) FSide->FLabel->Changed(TLabelChange::Objects);
}
