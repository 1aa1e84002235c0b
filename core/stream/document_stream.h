#pragma once
// The document stream: a whole design as bytes, for design files, templates, undo snapshots
// and the clipboard's object records. The label, its parts and its objects write and read
// their own records (SaveToStream / LoadFromStream); this header holds what they share: the
// header, the version gates, the records that several kinds use (text fields, picture data),
// the object kinds' registration and the tagged object records.
//
// Every record's writer and reader lives in core/stream/, one file per family:
//   document_stream.cpp  header, versions, the kind table, tagged records and object lists
//   label_stream.cpp     the label and the contents list
//   side_stream.cpp      the parts (the common side record, booklet pages, spine texts, the old
//                        side record)
//   object_stream.cpp    the common part of every object, groups, the standard kinds' table
//   text_stream.cpp      texts and circled texts (TTextRecord, TOldTextRecord)
//   shape_stream.cpp     shapes (TShapeRecord)
//   picture_stream.cpp   pictures (TPictureRecord, the stored pictures)
//
// Byte layout (little-endian; Str = Int32 byte count + ANSI bytes):
//   header, 64 bytes: length byte + 50 bytes "Quillora", length byte + 12 bytes "5.02";
//   list settings (4 bytes), group and item fonts (2 x 68), 18 size values (Doubles);
//   the parts: front, inside, back (+ spine text record), disc, DVD box (+ spine text record),
//   booklet (pages), business card (+ Int32 card shape), sleeve; the contents list; the merge
//   block when there is something to merge.
#include <QByteArray>
#include <QImage>
#include <functional>
#include <memory>

#include "core/objects/cd_object.h"
#include "core/common/globals.h"
#include "core/stream/stream_io.h"

class TCDSide;
class TCDObjectList;

// ---- header and versions --------------------------------------------------------------------
inline constexpr char kDocumentMagic[] = "Quillora";
inline constexpr char kOldDocumentMagic[] = "Veltrane";
inline constexpr char kDocumentVersionText[] = "5.02";
constexpr double kDocumentVersion = 5.02;
constexpr double kOldDocumentVersion = 2.1;
constexpr int kDocumentHeaderSize = 64;
// The message of a stream this program does not read (a newer or unknown version, a foreign
// magic).
inline constexpr char kFileFormatInvalid[] = "File format invalid!";
// How deep groups and contents sub-lists may nest in a stream.
constexpr int kMaxGroupDepth = 32;
constexpr int kMaxListDepth = 64;

struct TDocumentHeader {
  QByteArray Magic;        // at most 50 bytes
  QByteArray VersionText;  // at most 12 bytes
  // The 64 header bytes; every byte after the texts is zero.
  QByteArray ToBytes() const;
  // Reads the 64 bytes at the reader's position; a length byte beyond its field is taken as
  // the field's size.
  static TDocumentHeader Read(TStreamReader& reader);
};

// The version of a version text: digits with one optional "." and fraction, whatever the
// locale; anything else (empty, signs, exponents, other separators) gives 9999.0.
double ParseVersionText(const QByteArray& text);

// The version of the stream being read; kDocumentVersion whenever no read is under way.
double FileVersion();
// Sets FileVersion for the lifetime of a read and puts kDocumentVersion back afterwards,
// whatever happens.
class TFileVersionScope {
 public:
  explicit TFileVersionScope(double version);
  ~TFileVersionScope();
  TFileVersionScope(const TFileVersionScope&) = delete;
  TFileVersionScope& operator=(const TFileVersionScope&) = delete;
};
// A field present from version x: v >= x - 0.001.
bool VersionAtLeast(double v, double x);
// A rule for files up to version x: v <= x + 0.001.
bool VersionAtMost(double v, double x);

// ---- pictures --------------------------------------------------------------------------------
// A picture as a stream carries it: its format code and its bytes in its own file format. The
// picture kind decodes it (Image) and keeps the bytes so that an unchanged picture is written
// back as it came. Held through shared pointers: a copy costs nothing. The picture kind may
// derive from it to keep its own graphic object in the picture cache (the cache holds the very
// entry the object holds, never a duplicate).
struct TStoredPicture {
  virtual ~TStoredPicture() = default;
  uint8_t Format = ifBitmap;  // TImageFormat
  QByteArray Bytes;           // what a file carries; the kind fills it before a file is saved
  QImage Image;               // the decoded picture when its kind has decoded it; may be null
  bool Refused = false;       // refused for the pixel budget of its design: never decoded again
};

// The picture fields of a picture object's record (after the common part).
//   file:     Int32 transparent colour, Byte tile, Byte format, Int64 size S, S bytes
//   snapshot: Int32 transparent colour, Byte tile, Byte format, Int32 cache index
struct TPictureRecord {
  TColor TransparentColor = 0x1FFFFFFF;  // none
  bool Tile = false;
  uint8_t Format = ifBitmap;
  TStoredPicturePtr Picture;  // nullptr: no picture (written as 0 bytes)
  // Changed since the last snapshot: the next snapshot appends a copy to the cache.
  bool Modified = true;
  int32_t CacheIndex = 0;

  // In a snapshot a modified picture is appended to the writer's cache first (Modified
  // becomes false and CacheIndex the entry's index); then the index is written. In a file,
  // the size and the bytes.
  void Save(TStreamWriter& writer);
  // In a snapshot the picture becomes the cache entry (shared, Modified false, so an unchanged
  // picture is not copied again); in a file the whole Int64 size must fit the data. Format
  // codes above 9 are read as the bitmap code.
  void Load(TStreamReader& reader);
  // The old format's picture fields: Int32 transparent colour, Byte kind (up to version 1.6 a
  // JPEG flag, later a format code), Int64 size S, S bytes.
  void LoadOld(TStreamReader& reader);
};

// The format code of the old format's picture kind byte: up to version 1.6 a JPEG flag (not 0:
// JPEG, 0: bitmap), later a format code (codes above 9 read as the bitmap code).
uint8_t OldPictureFormat(uint8_t kind, double version);

// The old format's background picture as a part keeps it: a plain bitmap picture (format code
// 0) of what the bytes hold in the format of their code. Bytes that do not decode stay as they
// came, with their code, so that nothing is lost. Throws only std::bad_alloc.
TStoredPicturePtr OldBackgroundPicture(uint8_t format, QByteArray bytes);

// ---- text fields --------------------------------------------------------------------------
// The fields of a text record after the common part (text and circled text; the spine texts):
// Str RTF, Int32 back colour, Byte transparent, Byte vertical alignment, Byte auto size,
// Byte stretch (from version 4), Int32 angle, Int32 frame colour, Int32 frame width.
struct TTextRecord {
  QByteArray Rtf;  // the rich-text source, cut at a zero byte when read
  TColor BackColor = canvas::clWhite;
  bool Transparent = true;
  uint8_t VertAlign = 0;  // 0..2 (other stored values read as 1, centred, as they draw)
  bool AutoSize = false;
  bool Stretch = false;
  int32_t Angle = 0;
  TColor FrameColor = canvas::clBlack;
  int32_t FrameWidth = 0;  // 0..kMaxFrameWidth (larger stored values are taken as the cap)

  static constexpr int32_t kMaxFrameWidth = 1000;
  static constexpr qsizetype kMaxRtfLength = 256 * 1024 * 1024;

  void Save(TStreamWriter& writer) const;
  void Load(TStreamReader& reader);
};

// The fields of a text record of the old format after its common part: Str plain text, font
// record, Int32 back colour, Byte transparent, Byte alignment (0 left, 1 right, 2 centre),
// Byte vertical alignment, one ignored Byte, Int32 angle, and from version 2 Int32 frame
// colour and Int32 frame width.
struct TOldTextRecord {
  QByteArray Text;  // ANSI in the code page of the font's character set
  TFontRecord Font;
  TColor BackColor = canvas::clWhite;
  bool Transparent = true;
  uint8_t Alignment = 0;
  uint8_t VertAlign = 0;  // 0..2 (other stored values read as 1)
  int32_t Angle = 0;
  TColor FrameColor = canvas::clBlack;
  int32_t FrameWidth = 0;

  void Load(TStreamReader& reader);
  // The text as rich-text source: decoded in the code page of the font's character set, the
  // font's face, size, colour and style over all of it, the alignment on every paragraph
  // (other alignment values leave the paragraphs centred, as a new text has them).
  QByteArray ToRtf() const;
  // The text fields of the current format (RTF from ToRtf, no auto size, no stretch).
  TTextRecord ToTextRecord() const;
};

// The fields of a shape record after the common part: Byte shape type, Byte pen style, Int32
// pen colour, Int32 pen width, Byte brush style, Int32 brush colour, Int32 rounding, Byte
// gradient type, Int32 second colour, Int32 sides (from version 4).
struct TShapeRecord {
  uint8_t ShapeType = 0;
  uint8_t PenStyle = 0;
  TColor PenColor = canvas::clBlack;
  int32_t PenWidth = 1;  // 0..kMaxPenWidth
  uint8_t BrushStyle = 0;
  TColor BrushColor = canvas::clWhite;
  int32_t Rounded = 0;
  uint8_t GradType = 0;
  TColor SecondColor = canvas::clWhite;
  int32_t Sides = 5;  // kMinSides..kMaxSides; kept as it was before version 4

  static constexpr int32_t kMaxPenWidth = 1000;
  static constexpr int32_t kMinSides = 3;
  static constexpr int32_t kMaxSides = 100;

  void Save(TStreamWriter& writer) const;
  // Before version 4 the shape types are renumbered (RenumberOldShapeType) and Sides is not
  // stored.
  void Load(TStreamReader& reader);
};

// The shape type of a stream before version 4 in today's numbering: a type of 7 or more
// gains 3, then a type above 7 gains 2, then a type above 10 gains 2 (7 becomes 14).
uint8_t RenumberOldShapeType(uint8_t type);

// The old circled text's geometry as the current format has it. With S the side's rectangle
// and B the stored bounds: inside-out when the stored angle is 180; angle B.Left - 90;
// h = (B.Top - S.Left) div 2 and v = (S.Bottom + B.Top - S.Top - S.Right) div 2 give
// (h, v, S.Right - h, S.Bottom - v), its edges put in order.
TRect ConvertOldCircledBounds(const TRect& sideRect, const TRect& stored, int32_t storedAngle,
                              bool& insideOut, int32_t& angle);

// ---- object kinds -------------------------------------------------------------------------
// How an object kind takes part in the stream:
//  1. TypeTag() gives its tag (otText, otCircledText, otImage, otShape).
//  2. It overrides SaveToStream and LoadFromStream, calling TCDObject's first (the common part)
//     and then writing / reading its own fields, for which TTextRecord, TShapeRecord and
//     TPictureRecord hold the layouts; text, circled text and picture also override
//     LoadFromOldStream (TOldTextRecord, ConvertOldCircledBounds, TPictureRecord::LoadOld).
//     reader.Version is the stream's version, reader.Undo / writer.Undo tell a snapshot.
//  3. A picture overrides InvalidateImageCache (Modified := true, CacheIndex := 0).
//     These overrides are defined in the kind's family file in core/stream/.
//  4. It adds one line to RegisterStandardObjectKinds (core/stream/object_stream.cpp):
//     RegisterObjectKind(otText, MakeObjectFactory<TCDText>());
// The same records, with their tags, are the clipboard's payload (WriteTaggedObject /
// ReadTaggedObject with the reader's Version at 5.02).
// Each object kind registers how an object of its type tag is made; the readers create the
// objects of a stream through this table and then let each read its own record through the
// virtual LoadFromStream / LoadFromOldStream. The table starts with the kinds of the core
// (RegisterStandardObjectKinds).
using TObjectFactory = std::function<std::unique_ptr<TCDObject>(TCDSide* side)>;
// Installs the factory of a tag (an empty one removes it); returns the one it replaces.
TObjectFactory RegisterObjectKind(TObjectTypeTag tag, TObjectFactory factory);
// A new object of the kind for this side; throws TStreamError ekUnknownKind when no kind of
// that tag is registered.
std::unique_ptr<TCDObject> CreateObjectOfKind(TObjectTypeTag tag, TCDSide* side);
// Registers the kinds this program is built with; called once before the table is first used.
void RegisterStandardObjectKinds();

// Convenience for RegisterObjectKind: a factory that makes a T for the side.
template <class T>
TObjectFactory MakeObjectFactory() {
  return [](TCDSide* side) -> std::unique_ptr<TCDObject> { return std::make_unique<T>(side); };
}

// ---- tagged object records ---------------------------------------------------------------
// Int32 type tag (TypeTag()), then the object's record.
void WriteTaggedObject(TStreamWriter& writer, TCDObject& object);
// Reads a type tag (0, 2, 3, 4 as they stand, any other value a text), creates that kind for
// the side and lets it read its record.
std::unique_ptr<TCDObject> ReadTaggedObject(TStreamReader& reader, TCDSide* side);
// The old format's tags: 0 picture, 2 circled text, any other value a text.
std::unique_ptr<TCDObject> ReadOldTaggedObject(TStreamReader& reader, TCDSide* side);
// Int32 count, then the tagged objects in list order.
void WriteObjectList(TStreamWriter& writer, const TCDObjectList& list);
// Replaces the list's objects by an Int32 count of tagged objects for the side.
void ReadObjectList(TStreamReader& reader, TCDSide* side, TCDObjectList& list);
void ReadOldObjectList(TStreamReader& reader, TCDSide* side, TCDObjectList& list);
// The smallest size of a tagged object record (the tag and an empty group).
constexpr qsizetype kMinTaggedObjectSize = 9;

// ---- contents list ---------------------------------------------------------------------------
// Int32 entry count; per entry Str text (in the stream's CodePage) and Byte 1 when a sub-list follows,
// then the sub-list's own record. Reading replaces the list only when the whole record was read;
// sub-lists nest at most kMaxListDepth deep.
namespace core { class TFileList; }
void SaveFileListToStream(TStreamWriter& writer, const core::TFileList& list);
void LoadFileListFromStream(TStreamReader& reader, core::TFileList& list);

// ---- snapshots -----------------------------------------------------------------------------
// Every picture of the design refers to the label's picture cache by index after
// SaveToStream(writer, true). See TCDLabel::SaveToStream / LoadFromStream / ResetImageCache.
