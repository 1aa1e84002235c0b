// The object records of the document stream: the common part every kind starts with, groups,
// and the kinds this program is built with.
#include <algorithm>

#include "core/objects/cd_group.h"
#include "core/objects/cd_image.h"
#include "core/objects/cd_object.h"
#include "core/objects/cd_shape.h"
#include "core/objects/cd_text.h"
#include "core/objects/circled_text.h"
#include "core/stream/document_stream.h"

namespace {

// Coordinates beyond this (design pixels, over 100 m) are damage, not a design.
constexpr int32_t kMaxCoordinate = kMaxObjectCoordinate;
constexpr int32_t kMaxShadowOffset = 10'000;

// The order of the four reads must match WriteBounds. Right may lie left of Left: only the range
// of each value is checked here, not their order.
TRect ReadBounds(TStreamReader& reader) {
  TRect r;
  r.Left = reader.ReadInt32InRange("bounds", -kMaxCoordinate, kMaxCoordinate);
  r.Top = reader.ReadInt32InRange("bounds", -kMaxCoordinate, kMaxCoordinate);
  r.Right = reader.ReadInt32InRange("bounds", -kMaxCoordinate, kMaxCoordinate);
  r.Bottom = reader.ReadInt32InRange("bounds", -kMaxCoordinate, kMaxCoordinate);
  return r;
}

void WriteBounds(TStreamWriter& writer, const TRect& r) {
  writer.WriteInt32(r.Left);
  writer.WriteInt32(r.Top);
  writer.WriteInt32(r.Right);
  writer.WriteInt32(r.Bottom);
}

}  // namespace

void RegisterStandardObjectKinds() {
  RegisterObjectKind(otImage, MakeObjectFactory<TCDImage>());
  RegisterObjectKind(otGroup, MakeObjectFactory<TCDObjectGroup>());
  RegisterObjectKind(otShape, MakeObjectFactory<TCDShape>());
  RegisterObjectKind(otText, MakeObjectFactory<TCDText>());
  RegisterObjectKind(otCircledText, MakeObjectFactory<TCDCircledText>());
}

// Derived kinds such as TCDImage call this first and then append their own fields. All fields are
// written unconditionally; version checks exist only on the reading side.
void TCDObject::SaveToStream(TStreamWriter& writer) {
  WriteBounds(writer, FBounds);
  writer.WriteBool(FLocked);
  writer.WriteInt32(FTransparency);
  writer.WriteBytes(FShadow.ToBytes());
}

void TCDObject::LoadFromStream(TStreamReader& reader) {
  FBounds = ReadBounds(reader);
  // Before 1.5 no lock byte is stored. Reading one anyway would shift every later field by a byte.
  FLocked = VersionAtLeast(reader.Version, 1.5) ? reader.ReadBool("lock") : false;
  if (VersionAtLeast(reader.Version, 4)) {
    // Out-of-range values are pulled to the nearest limit, so 130 loads as 100 and -5 as 0.
    FTransparency = std::clamp(reader.ReadInt32("transparency"), 0, 100);
    const char* p = reader.Take(TObjectShadow::kSize, "shadow");
    TObjectShadow shadow;
    TObjectShadow::FromBytes(p, TObjectShadow::kSize, &shadow);
    shadow.OffsetX = std::clamp(shadow.OffsetX, -kMaxShadowOffset, kMaxShadowOffset);
    shadow.OffsetY = std::clamp(shadow.OffsetY, -kMaxShadowOffset, kMaxShadowOffset);
    shadow.Transparency = std::clamp(shadow.Transparency, 0, 100);
    FShadow = shadow;
  } else {
    // Set explicitly, so that the result does not depend on what the object held before loading.
    FTransparency = 0;
    FShadow = TObjectShadow();
  }
}

void TCDObject::LoadFromOldStream(TStreamReader& reader) {
  FBounds = ReadBounds(reader);
  FLocked = VersionAtLeast(reader.Version, 1.5) ? reader.ReadBool("lock") : false;
  FTransparency = 0;
  FShadow = TObjectShadow();
}

// The common part is not written for a group: no bounds, transparency or shadow, just the lock and
// the members.
void TCDObjectGroup::SaveToStream(TStreamWriter& writer) {
  writer.WriteBool(FLocked);
  WriteObjectList(writer, FObjects);
}

void TCDObjectGroup::LoadFromStream(TStreamReader& reader) {
  // Groups can hold groups, so reading recurses; the guard covers this level until the method
  // returns.
  TDepthGuard depth(reader, kMaxGroupDepth, "group");
  FLocked = reader.ReadBool("group lock");
  try {
    ReadObjectList(reader, FSide, FObjects);
  } catch (const TStreamError& e) {
    // Keeps the error's kind and adds one prefix per level, so a failure two groups deep reads
    // "group: group: ...".
    throw TStreamError(e.Kind(), std::string("group: ") + e.what());
  }
  // Must follow the reading of the members, since the record carries no bounds of its own.
  UpdateBounds();
}

// Passes the call down through nested groups to the pictures, which then mark themselves modified
// and are stored afresh by the next snapshot.
void TCDObjectGroup::InvalidateImageCache() {
  for (TCDObject* obj : FObjects.FList) obj->InvalidateImageCache();
}
