// The records of shapes: the shape fields and the shape object's record.
#include <algorithm>

#include "core/objects/cd_shape.h"
#include "core/stream/document_stream.h"

// The fields go out in a fixed order without tags or a record length, 28 bytes in all, so Load
// must read them in the same order and widths. Values are written as they stand; the limits are
// applied on reading.
void TShapeRecord::Save(TStreamWriter& writer) const {
  writer.WriteByte(ShapeType);
  writer.WriteByte(PenStyle);
  writer.WriteInt32(static_cast<int32_t>(PenColor));
  writer.WriteInt32(PenWidth);
  writer.WriteByte(BrushStyle);
  writer.WriteInt32(static_cast<int32_t>(BrushColor));
  writer.WriteInt32(Rounded);
  writer.WriteByte(GradType);
  writer.WriteInt32(static_cast<int32_t>(SecondColor));
  writer.WriteInt32(Sides);
}

// Records before version 4 end after the second colour, 24 bytes in all. For those Sides is left
// untouched, so the caller must set it beforehand.
void TShapeRecord::Load(TStreamReader& reader) {
  const bool current = VersionAtLeast(reader.Version, 4);
  ShapeType = reader.ReadByte("shape type");
  // The old number means something only together with the stream's version, so it is converted
  // here, before any caller sees it.
  if (!current) ShapeType = RenumberOldShapeType(ShapeType);
  PenStyle = reader.ReadByte("pen style");
  PenColor = static_cast<TColor>(reader.ReadInt32("pen colour"));
  // A negative width becomes 0 and an excessive one kMaxPenWidth; neither makes the load fail.
  PenWidth = std::clamp(reader.ReadInt32("pen width"), 0, kMaxPenWidth);
  BrushStyle = reader.ReadByte("brush style");
  BrushColor = static_cast<TColor>(reader.ReadInt32("brush colour"));
  Rounded = reader.ReadInt32("rounding");
  GradType = reader.ReadByte("gradient type");
  SecondColor = static_cast<TColor>(reader.ReadInt32("second colour"));
  if (current) Sides = std::clamp(reader.ReadInt32("sides"), kMinSides, kMaxSides);
}

// Types 0 to 6 keep their number and higher ones move up by 7, because the first step lifts them
// past both later thresholds: 7 becomes 10, then 12, then 14.
uint8_t RenumberOldShapeType(uint8_t type) {
  int t = type;
  if (t >= 7) t += 3;
  if (t > 7) t += 2;
  if (t > 10) t += 2;
  // The sum is held in an int, so 250 gives 257 and is capped at 255 instead of wrapping to 1.
  return static_cast<uint8_t>(std::min(t, 255));
}

// ---- shape objects ---------------------------------------------------------------------------

void TCDShape::SaveToStream(TStreamWriter& writer) {
  TCDObject::SaveToStream(writer);
  TShapeRecord record;
  record.ShapeType = FShapeType;
  record.PenStyle = FPenStyle;
  record.PenColor = FPenColor;
  record.PenWidth = FPenWidth;
  record.BrushStyle = FBrushStyle;
  record.BrushColor = FBrushColor;
  record.Rounded = FRounded;
  record.GradType = FGradType;
  record.SecondColor = FSecondColor;
  record.Sides = FSides;
  record.Save(writer);
}

void TCDShape::LoadFromStream(TStreamReader& reader) {
  TCDObject::LoadFromStream(reader);
  // Reading into a local record keeps the shape's own fields unchanged if Load throws; the base
  // object's fields have been read by then.
  TShapeRecord record;
  record.Sides = FSides;  // older records do not store it
  record.Load(reader);
  FShapeType = record.ShapeType;
  FPenStyle = record.PenStyle;
  FPenColor = record.PenColor;
  FPenWidth = BoundedPenWidth(record.PenWidth);
  FBrushStyle = record.BrushStyle;
  FBrushColor = record.BrushColor;
  FRounded = record.Rounded;
  FGradType = record.GradType;
  FSecondColor = record.SecondColor;
  FSides = BoundedSides(record.Sides);
}
