#pragma once
// A group of objects that moves as one. Its children keep their own side (the group's) and
// their bounds in side coordinates; the group's bounds are always the union of theirs.
#include "core/objects/cd_object.h"

class TCDObjectGroup : public TCDObject {
 public:
  // An empty group of the side, bounds (0, 0, 0, 0).
  explicit TCDObjectGroup(TCDSide* side);
  ~TCDObjectGroup() override;

  // Moves every child by the change of the top-left corner (a group is moved, never resized),
  // then the bounds become the union of the children again.
  void SetBounds(const TRect& r) override;
  // The group and every child (at any depth) go to the side.
  void SetSide(TCDSide* side) override;
  // The children draw in list order.
  void Draw(canvas::Canvas& canvas, int zoom) override;
  // Hit as any object; the handle is always the body.
  bool HitTest(TPoint p, TGrabHandle& handle) const override;
  TObjectTypeTag TypeTag() const override { return otGroup; }
  // Reaches the texts of every child.
  void RewriteRichText(const TRichTextRewrite& rewrite) override;
  // Byte lock, Int32 child count, the tagged children; no common part. Reading makes the
  // children for the group's side and then takes their union as the bounds.
  void SaveToStream(TStreamWriter& writer) override;
  void LoadFromStream(TStreamReader& reader) override;
  void InvalidateImageCache() override;

  // Moves every selected object of the side's current list into the group, in list order,
  // deselecting each, then updates the bounds and tells the label (Objects). The caller then
  // adds the group to the side's list and selects it.
  void GroupSelected();
  // Takes the object out of the side's current list and appends it to the children. An object
  // that is not in that list (nullptr, the group itself, an object another list owns) is
  // refused: false, nothing changes.
  bool AddObject(TCDObject* obj);
  // Bounds := the union of the children's bounds; (0, 0, 0, 0) without children.
  void UpdateBounds();
  // Puts the children back into the side's current list at the group's own index, in their
  // order, each selected, and tells the label (Objects); the group is left empty behind them for
  // the caller to free. Nothing happens when the group is not in that list.
  void Ungroup();

  TCDObjectList FObjects;  // the children, owned
};
