#include "core/stream/document_stream.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>

#include "core/document/cd_side.h"
#include "platform/base/delphi_math.h"
#include "platform/codepage/codepage.h"
#include "platform/richtext/rich_format.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

// ---- header and versions --------------------------------------------------------------------

namespace {

constexpr int kMagicField = 50;
constexpr int kVersionField = 12;

void PutCounted(char* field, int capacity, const QByteArray& text) {
  const int n = std::min<int>(capacity, static_cast<int>(text.size()));
  field[0] = static_cast<char>(n);
  std::memcpy(field + 1, text.constData(), static_cast<size_t>(n));
}

QByteArray GetCounted(const char* field, int capacity) {
  const int n = std::min<int>(capacity, static_cast<uint8_t>(field[0]));
  return QByteArray(field + 1, n);
}

thread_local double gFileVersion = kDocumentVersion;

}  // namespace

QByteArray TDocumentHeader::ToBytes() const {
  QByteArray bytes(kDocumentHeaderSize, '\0');
  PutCounted(bytes.data(), kMagicField, Magic);
  PutCounted(bytes.data() + 1 + kMagicField, kVersionField, VersionText);
  return bytes;
}

TDocumentHeader TDocumentHeader::Read(TStreamReader& reader) {
  const char* p = reader.Take(kDocumentHeaderSize, "header");
  TDocumentHeader h;
  h.Magic = GetCounted(p, kMagicField);
  h.VersionText = GetCounted(p + 1 + kMagicField, kVersionField);
  return h;
}

double ParseVersionText(const QByteArray& text) {
  constexpr double kNotANumber = 9999.0;
  // Digits, at most one '.', at least one digit; nothing else.
  int dots = 0, digits = 0;
  for (char c : text) {
    if (c == '.') {
      if (++dots > 1) return kNotANumber;
    } else if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      return kNotANumber;
    }
  }
  if (digits == 0) return kNotANumber;
  double v = 0;
  const auto r = std::from_chars(text.constData(), text.constData() + text.size(), v,
                                 std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr != text.constData() + text.size()) return kNotANumber;
  return v;
}

double FileVersion() { return gFileVersion; }

TFileVersionScope::TFileVersionScope(double version) { gFileVersion = version; }
TFileVersionScope::~TFileVersionScope() { gFileVersion = kDocumentVersion; }

bool VersionAtLeast(double v, double x) { return !FloatLess(v, x); }
bool VersionAtMost(double v, double x) { return !FloatGreater(v, x); }

// ---- pictures --------------------------------------------------------------------------------

void TPictureRecord::Save(TStreamWriter& writer) {
  writer.WriteInt32(static_cast<int32_t>(TransparentColor));
  writer.WriteBool(Tile);
  writer.WriteByte(Format);
  if (writer.Undo && writer.Cache != nullptr) {
    if (Modified || CacheIndex < 0 || CacheIndex >= static_cast<int>(writer.Cache->size())) {
      writer.Cache->push_back(Picture ? Picture : std::make_shared<const TStoredPicture>());
      CacheIndex = static_cast<int32_t>(writer.Cache->size() - 1);
      Modified = false;
    }
    writer.WriteInt32(CacheIndex);
    return;
  }
  const QByteArray bytes = Picture ? Picture->Bytes : QByteArray();
  writer.WriteInt64(bytes.size());
  writer.WriteBytes(bytes);
}

namespace {

// A picture's Int64 size and its bytes, as a stored picture of the format; the whole size must
// fit the data that remains.
TStoredPicturePtr ReadPictureBytes(TStreamReader& reader, uint8_t format) {
  const int64_t size = reader.ReadInt64("picture size");
  if (size < 0 || size > reader.Remaining())
    throw TStreamError(TStreamError::ekBadValue, "picture size: larger than the data");
  auto picture = std::make_shared<TStoredPicture>();
  picture->Format = format;
  picture->Bytes = reader.ReadBytes(static_cast<qsizetype>(size), "picture data");
  return picture;
}

}  // namespace

void TPictureRecord::Load(TStreamReader& reader) {
  TransparentColor = static_cast<TColor>(reader.ReadInt32("picture transparent colour"));
  Tile = reader.ReadBool("picture tile");
  Format = reader.ReadByte("picture format");
  if (Format > ifGif) Format = ifBitmap;
  if (reader.Undo) {
    const int32_t index = reader.ReadInt32("picture cache index");
    if (reader.Cache == nullptr || index < 0 || index >= static_cast<int>(reader.Cache->size()))
      throw TStreamError(TStreamError::ekBadValue, "picture cache index: no such entry");
    Picture = (*reader.Cache)[static_cast<size_t>(index)];
    CacheIndex = index;
    Modified = false;
    return;
  }
  Picture = ReadPictureBytes(reader, Format);
  Modified = true;
  CacheIndex = 0;
}

void TPictureRecord::LoadOld(TStreamReader& reader) {
  TransparentColor = static_cast<TColor>(reader.ReadInt32("picture transparent colour"));
  Tile = false;
  Format = OldPictureFormat(reader.ReadByte("picture kind"), reader.Version);
  Picture = ReadPictureBytes(reader, Format);
  Modified = true;
  CacheIndex = 0;
}

uint8_t OldPictureFormat(uint8_t kind, double version) {
  if (VersionAtMost(version, 1.6)) return kind != 0 ? ifJpeg : ifBitmap;
  return kind > ifGif ? static_cast<uint8_t>(ifBitmap) : kind;
}

// ---- text fields -----------------------------------------------------------------------------

void TTextRecord::Save(TStreamWriter& writer) const {
  writer.WriteStr(Rtf);
  writer.WriteInt32(static_cast<int32_t>(BackColor));
  writer.WriteBool(Transparent);
  writer.WriteByte(VertAlign);
  writer.WriteBool(AutoSize);
  writer.WriteBool(Stretch);
  writer.WriteInt32(Angle);
  writer.WriteInt32(static_cast<int32_t>(FrameColor));
  writer.WriteInt32(FrameWidth);
}

void TTextRecord::Load(TStreamReader& reader) {
  Rtf = reader.ReadStr("text", kMaxRtfLength);
  BackColor = static_cast<TColor>(reader.ReadInt32("text back colour"));
  Transparent = reader.ReadBool("text transparent");
  VertAlign = reader.ReadByte("text vertical alignment");
  if (VertAlign > 2) VertAlign = 0;
  AutoSize = reader.ReadBool("text auto size");
  Stretch = VersionAtLeast(reader.Version, 4) ? reader.ReadBool("text stretch") : false;
  Angle = reader.ReadInt32("text angle");
  FrameColor = static_cast<TColor>(reader.ReadInt32("text frame colour"));
  FrameWidth = std::clamp(reader.ReadInt32("text frame width"), 0, kMaxFrameWidth);
}

void TOldTextRecord::Load(TStreamReader& reader) {
  Text = reader.ReadStr("text", TTextRecord::kMaxRtfLength);
  const char* font = reader.Take(TFontRecord::kSize, "text font");
  TFontRecord::FromBytes(font, TFontRecord::kSize, &Font);
  BackColor = static_cast<TColor>(reader.ReadInt32("text back colour"));
  Transparent = reader.ReadBool("text transparent");
  Alignment = reader.ReadByte("text alignment");
  VertAlign = reader.ReadByte("text vertical alignment");
  if (VertAlign > 2) VertAlign = 0;
  reader.Skip(1, "text");
  Angle = reader.ReadInt32("text angle");
  if (VersionAtLeast(reader.Version, 2)) {
    FrameColor = static_cast<TColor>(reader.ReadInt32("text frame colour"));
    FrameWidth = std::clamp(reader.ReadInt32("text frame width"), 0, TTextRecord::kMaxFrameWidth);
  }
}

QByteArray TOldTextRecord::ToRtf() const {
  richtext::RunFormat format;
  format.family = codepage::Decode(Font.Name, codepage::CodePageOfCharset(Font.Charset));
  format.charset = Font.Charset;
  format.halfPoints = std::clamp(int64_t{Font.Size} * 2, int64_t{richtext::kMinHalfPoints},
                                 int64_t{richtext::kMaxHalfPoints});
  format.style = Font.Style & (richtext::kBold | richtext::kItalic | richtext::kUnderline |
                               richtext::kStrikeOut);
  format.hasColor = true;
  format.color = richtext::FromTColor(Font.Color);
  const richtext::ParaAlignment alignment = Alignment == 1   ? richtext::ParaAlignment::Right
                                            : Alignment == 2 ? richtext::ParaAlignment::Center
                                                             : richtext::ParaAlignment::Left;
  const QString text = codepage::Decode(Text, codepage::CodePageOfCharset(Font.Charset));
  return richtext::WriteRtf(richtext::PlainTextContent(text, format, alignment));
}

TTextRecord TOldTextRecord::ToTextRecord() const {
  TTextRecord t;
  t.Rtf = ToRtf();
  t.BackColor = BackColor;
  t.Transparent = Transparent;
  t.VertAlign = VertAlign;
  t.AutoSize = false;
  t.Stretch = false;
  t.Angle = Angle;
  t.FrameColor = FrameColor;
  t.FrameWidth = FrameWidth;
  return t;
}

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

void TShapeRecord::Load(TStreamReader& reader) {
  const bool current = VersionAtLeast(reader.Version, 4);
  ShapeType = reader.ReadByte("shape type");
  if (!current) ShapeType = RenumberOldShapeType(ShapeType);
  PenStyle = reader.ReadByte("pen style");
  PenColor = static_cast<TColor>(reader.ReadInt32("pen colour"));
  PenWidth = std::clamp(reader.ReadInt32("pen width"), 0, kMaxPenWidth);
  BrushStyle = reader.ReadByte("brush style");
  BrushColor = static_cast<TColor>(reader.ReadInt32("brush colour"));
  Rounded = reader.ReadInt32("rounding");
  GradType = reader.ReadByte("gradient type");
  SecondColor = static_cast<TColor>(reader.ReadInt32("second colour"));
  if (current) Sides = std::clamp(reader.ReadInt32("sides"), kMinSides, kMaxSides);
}

uint8_t RenumberOldShapeType(uint8_t type) {
  int t = type;
  if (t >= 7) t += 3;
  if (t > 7) t += 2;
  if (t > 10) t += 2;
  return static_cast<uint8_t>(std::min(t, 255));
}

TRect ConvertOldCircledBounds(const TRect& s, const TRect& b, int32_t storedAngle,
                              bool& insideOut, int32_t& angle) {
  insideOut = storedAngle == 180;
  angle = static_cast<int32_t>(int64_t{b.Left} - 90);
  const int64_t h = (int64_t{b.Top} - s.Left) / 2;
  const int64_t v = (int64_t{s.Bottom} + b.Top - s.Top - s.Right) / 2;
  const auto clamp32 = [](int64_t x) {
    return static_cast<int>(std::clamp<int64_t>(x, -1'000'000, 1'000'000));
  };
  TRect r{clamp32(h), clamp32(v), clamp32(s.Right - h), clamp32(s.Bottom - v)};
  if (r.Right < r.Left) std::swap(r.Left, r.Right);
  if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);
  return r;
}

// ---- object kinds -----------------------------------------------------------------------------

namespace {

std::map<int32_t, TObjectFactory>& KindTable() {
  static std::map<int32_t, TObjectFactory> table;
  return table;
}

std::mutex& KindMutex() {
  static std::mutex m;
  return m;
}

void EnsureStandardKinds() {
  // The standard kinds register through RegisterObjectKind, which comes back here.
  static thread_local bool registering = false;
  if (registering) return;
  static std::once_flag once;
  std::call_once(once, [] {
    registering = true;
    RegisterStandardObjectKinds();
    registering = false;
  });
}

const char* KindName(TObjectTypeTag tag) {
  switch (tag) {
    case otImage: return "picture";
    case otText: return "text";
    case otCircledText: return "circled text";
    case otShape: return "shape";
    case otGroup: return "group";
  }
  return "object";
}

}  // namespace

TObjectFactory RegisterObjectKind(TObjectTypeTag tag, TObjectFactory factory) {
  EnsureStandardKinds();
  std::lock_guard lock(KindMutex());
  auto& table = KindTable();
  TObjectFactory previous;
  auto it = table.find(tag);
  if (it != table.end()) {
    previous = std::move(it->second);
    table.erase(it);
  }
  if (factory) table.emplace(tag, std::move(factory));
  return previous;
}

std::unique_ptr<TCDObject> CreateObjectOfKind(TObjectTypeTag tag, TCDSide* side) {
  EnsureStandardKinds();
  TObjectFactory factory;
  {
    std::lock_guard lock(KindMutex());
    auto it = KindTable().find(tag);
    if (it != KindTable().end()) factory = it->second;
  }
  std::unique_ptr<TCDObject> obj = factory ? factory(side) : nullptr;
  if (!obj)
    throw TStreamError(TStreamError::ekUnknownKind,
                       std::string(KindName(tag)) + ": this kind of object cannot be read");
  return obj;
}

// ---- tagged object records ---------------------------------------------------------------

void WriteTaggedObject(TStreamWriter& writer, TCDObject& object) {
  writer.WriteInt32(object.TypeTag());
  object.SaveToStream(writer);
}

namespace {

// Reads the object's record; a kind's own failure (a picture that does not decode, say) becomes
// a stream error that names the kind.
template <class Read>
void ReadRecord(TObjectTypeTag tag, Read read) {
  try {
    read();
  } catch (const TStreamError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    throw TStreamError(TStreamError::ekBadValue, std::string(KindName(tag)) + ": " + e.what());
  }
}

}  // namespace

std::unique_ptr<TCDObject> ReadTaggedObject(TStreamReader& reader, TCDSide* side) {
  const TObjectTypeTag tag = ObjectTypeFromTag(reader.ReadInt32("object type"));
  std::unique_ptr<TCDObject> obj = CreateObjectOfKind(tag, side);
  ReadRecord(tag, [&] { obj->LoadFromStream(reader); });
  return obj;
}

std::unique_ptr<TCDObject> ReadOldTaggedObject(TStreamReader& reader, TCDSide* side) {
  const int32_t stored = reader.ReadInt32("object type");
  const TObjectTypeTag tag = stored == otImage          ? otImage
                             : stored == otCircledText ? otCircledText
                                                       : otText;
  std::unique_ptr<TCDObject> obj = CreateObjectOfKind(tag, side);
  ReadRecord(tag, [&] { obj->LoadFromOldStream(reader); });
  return obj;
}

void WriteObjectList(TStreamWriter& writer, const TCDObjectList& list) {
  writer.WriteInt32(list.GetCount());
  for (TCDObject* obj : list.FList) WriteTaggedObject(writer, *obj);
}

namespace {

template <class ReadOne>
void ReadList(TStreamReader& reader, TCDSide* side, TCDObjectList& list, qsizetype minSize,
              ReadOne readOne) {
  const int count = reader.ReadCount("object count", minSize);
  list.Clear();
  for (int i = 0; i < count; ++i) {
    try {
      list.Add(readOne(reader, side));
    } catch (const TStreamError& e) {
      throw TStreamError(e.Kind(), "object " + std::to_string(i + 1) + ": " + e.what());
    }
  }
}

}  // namespace

void ReadObjectList(TStreamReader& reader, TCDSide* side, TCDObjectList& list) {
  ReadList(reader, side, list, kMinTaggedObjectSize, ReadTaggedObject);
}

void ReadOldObjectList(TStreamReader& reader, TCDSide* side, TCDObjectList& list) {
  // The smallest old record: tag, bounds, an empty picture.
  ReadList(reader, side, list, 4 + 16 + 13, ReadOldTaggedObject);
}
