// The records of pictures: the picture fields of the current and the old format, and the
// picture object's record (also a part's background picture).
#include <algorithm>
#include <new>

#include "core/objects/cd_image.h"
#include "core/stream/document_stream.h"
#include "platform/imaging/dib_graphic.h"

// ---- pictures --------------------------------------------------------------------------------

void TPictureRecord::Save(TStreamWriter& writer) {
  writer.WriteInt32(static_cast<int32_t>(TransparentColor));
  writer.WriteBool(Tile);
  writer.WriteByte(Format);
  if (writer.Undo && writer.Cache != nullptr) {
    if (Modified || CacheIndex < 0 || CacheIndex >= static_cast<int>(writer.Cache->size())) {
      // A slot the undo history released (no snapshot refers to it) is taken again first.
      TStoredPicturePtr entry = Picture ? Picture : std::make_shared<const TStoredPicture>();
      const auto slot = std::find(writer.Cache->begin(), writer.Cache->end(), nullptr);
      if (slot != writer.Cache->end()) {
        *slot = std::move(entry);
        CacheIndex = static_cast<int32_t>(slot - writer.Cache->begin());
      } else {
        writer.Cache->push_back(std::move(entry));
        CacheIndex = static_cast<int32_t>(writer.Cache->size() - 1);
      }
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

TStoredPicturePtr OldBackgroundPicture(uint8_t format, QByteArray bytes) {
  auto stored = std::make_shared<TStoredPicture>();
  stored->Format = format;
  stored->Bytes = std::move(bytes);
  try {
    const std::unique_ptr<imaging::TDibGraphic> source = imaging::GraphicClassOfFormat(format);
    source->LoadFromBytes(stored->Bytes);
    imaging::TBitmapGraphic bitmap;
    bitmap.Assign(*source);
    QByteArray encoded = bitmap.SaveToBytes();
    stored->Format = ifBitmap;
    stored->Bytes = std::move(encoded);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const imaging::EImageError&) {
    // Kept as it came: the picture object keeps bytes it cannot read and writes them back.
  }
  return stored;
}

// ---- picture objects -------------------------------------------------------------------------

namespace {

// A snapshot's picture: the picture object itself (a shared copy, with the bytes it was loaded
// from while it is unchanged), so that undo and redo give back exactly what was there and a
// later save still writes the original bytes instead of encoding the picture again.
struct TStoredGraphic : TStoredPicture {
  std::unique_ptr<const imaging::TDibGraphic> Graphic;
};

// The picture a record carries, as a picture of the class of its format code; nullptr when the
// record holds none. Throws imaging::EImageError when its bytes cannot be read.
std::unique_ptr<imaging::TDibGraphic> GraphicOfRecord(const TPictureRecord& record) {
  if (!record.Picture) return nullptr;
  const TStoredPicture& stored = *record.Picture;
  if (const auto* kept = dynamic_cast<const TStoredGraphic*>(&stored); kept && kept->Graphic)
    return kept->Graphic->Clone();
  if (stored.Image.isNull() && stored.Bytes.isEmpty()) return nullptr;
  if (stored.Refused) throw imaging::EImageError("The picture was refused for its design's pixel budget");
  std::unique_ptr<imaging::TDibGraphic> graphic = imaging::GraphicClassOfFormat(record.Format);
  if (!stored.Image.isNull())
    graphic->SetImage(stored.Image);  // a snapshot's copy: nothing to decode
  else
    graphic->LoadFromBytes(stored.Bytes);
  return graphic;
}

}  // namespace

void TCDImage::SaveToStream(TStreamWriter& writer) {
  TCDObject::SaveToStream(writer);
  TPictureRecord record;
  record.TransparentColor = FTransparentColor;
  record.Tile = FTile;
  record.Format = static_cast<uint8_t>(ImageFormat());
  record.Modified = FModified;
  record.CacheIndex = FCacheIndex;
  const bool cached = writer.Undo && writer.Cache != nullptr && !FModified && FCacheIndex >= 0 &&
                      FCacheIndex < static_cast<int32_t>(writer.Cache->size());
  if (!HasPicture() && FUnreadable) {
    record.Format = FUnreadable->Format;
    record.Picture = FUnreadable;
  } else if (!cached && HasPicture()) {
    if (writer.Undo) {
      // A snapshot keeps the picture itself (shared, not encoded).
      auto stored = std::make_shared<TStoredGraphic>();
      stored->Format = record.Format;
      stored->Image = FGraphic->Image();
      stored->Bytes = FGraphic->KeptBytes();
      stored->Graphic = FGraphic->Clone();
      record.Picture = std::move(stored);
    } else {
      auto stored = std::make_shared<TStoredPicture>();
      stored->Format = record.Format;
      stored->Bytes = FGraphic->SaveToBytes();  // the file's own bytes while unchanged
      record.Picture = std::move(stored);
    }
  }
  record.Save(writer);
  FModified = record.Modified;
  FCacheIndex = record.CacheIndex;
}

void TCDImage::LoadFromStream(TStreamReader& reader) {
  TCDObject::LoadFromStream(reader);
  TPictureRecord record;
  record.Load(reader);
  TakeRecord(record);
}

void TCDImage::LoadFromOldStream(TStreamReader& reader) {
  TCDObject::LoadFromOldStream(reader);
  TPictureRecord record;
  record.LoadOld(reader);
  TakeRecord(record);
}

void TCDImage::TakeRecord(const TPictureRecord& record) {
  std::unique_ptr<imaging::TDibGraphic> graphic;
  TStoredPicturePtr unreadable;
  try {
    graphic = GraphicOfRecord(record);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const imaging::EPixelBudgetExceeded&) {
    // Beyond the pixels the design's pictures may take together: an empty box as for a picture
    // that cannot be read, which undo and redo do not decode again.
    auto refused = std::make_shared<TStoredPicture>();
    refused->Format = record.Picture->Format;
    refused->Bytes = record.Picture->Bytes;
    refused->Refused = true;
    unreadable = std::move(refused);
  } catch (const imaging::EImageError&) {
    // The design opens with an empty picture box; its bytes are kept, nothing is lost.
    unreadable = record.Picture;
  }
  FTransparentColor = record.TransparentColor;
  FTile = record.Tile;
  FGraphic = std::move(graphic);
  FUnreadable = std::move(unreadable);
  FModified = record.Modified;
  FCacheIndex = record.CacheIndex;
  InvalidateScaledCache();
}

void TCDImage::InvalidateImageCache() {
  FModified = true;
  FCacheIndex = 0;
}
