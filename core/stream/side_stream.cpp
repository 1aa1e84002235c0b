// The part records of the document stream: the common side record, the booklet's pages, the
// spine texts after the back inlay and the DVD box, and the old format's side record.
#include <new>
#include <stdexcept>
#include <string>

#include "core/document/back_side.h"
#include "core/document/booklet.h"
#include "core/document/cd_side.h"
#include "core/stream/document_stream.h"
#include "core/document/dvd_box.h"
#include "core/objects/spine_text.h"

namespace {

// A new picture object of the side from the kind table: backgrounds are pictures.
std::unique_ptr<TCDImage> NewBackgroundPicture(TCDSide& side) {
  std::unique_ptr<TCDObject> object = CreateObjectOfKind(otImage, &side);
  if (dynamic_cast<TCDImage*>(object.get()) == nullptr)
    throw TStreamError(TStreamError::ekUnknownKind, "background: not a picture kind");
  return std::unique_ptr<TCDImage>(static_cast<TCDImage*>(object.release()));
}

// A background picture read from its picture record; a failure names the background.
std::unique_ptr<TCDImage> ReadBackgroundPicture(TStreamReader& reader, TCDSide& side) {
  std::unique_ptr<TCDImage> picture = NewBackgroundPicture(side);
  try {
    picture->LoadFromStream(reader);
  } catch (const TStreamError& e) {
    throw TStreamError(e.Kind(), std::string("background: ") + e.what());
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    throw TStreamError(TStreamError::ekBadValue, std::string("background: ") + e.what());
  }
  return picture;
}

// A background picture of the old format is at most this large.
constexpr int32_t kMaxOldBackgroundSize = 0x7FFFFFFF;

void WriteBackground(TStreamWriter& writer, TCDSide& side) {
  writer.WriteBool(side.FBackground != nullptr);
  if (!side.FBackground) return;
  writer.WriteBool(side.FBackgroundSkipsSpines);
  writer.WriteBool(true);
  side.FBackground->SaveToStream(writer);
}

// The side's background, and into skipsSpines (the side's flag) whether it leaves the spines.
void ReadBackground(TStreamReader& reader, TCDSide& side, bool& skipsSpines) {
  side.FBackground.reset();
  if (!reader.ReadBool("background")) return;
  skipsSpines = reader.ReadBool("background skips spines");
  if (!reader.ReadBool("background picture")) return;
  side.FBackground = ReadBackgroundPicture(reader, side);
}

}  // namespace

void TCDSide::SaveToStream(TStreamWriter& writer) {
  writer.WriteBool(FVisible);
  writer.WriteBool(FDrawList);
  writer.WriteInt32(static_cast<int32_t>(FBackgroundColor));
  WriteBackground(writer, *this);
  WriteObjectList(writer, *FObjects);
}

void TCDSide::LoadFromStream(TStreamReader& reader) {
  FFlags.Visible = reader.ReadBool("visible");
  FFlags.DrawList = reader.ReadBool("draw list");
  FBackgroundColor = static_cast<TColor>(reader.ReadInt32("background colour"));
  ReadBackground(reader, *this, FFlags.BackgroundSkipsSpines);
  ReadObjectList(reader, this, *FObjects);
}

void TCDSide::LoadFromOldStream(TStreamReader& reader) {
  FBackgroundColor = static_cast<TColor>(reader.ReadInt32("background colour"));
  FBackground.reset();
  if (reader.ReadBool("background picture")) {
    FFlags.BackgroundSkipsSpines = reader.ReadBool("background skips spines");
    const uint8_t format = OldPictureFormat(reader.ReadByte("background kind"), reader.Version);
    const int32_t size = reader.ReadInt32InRange("background size", 0, kMaxOldBackgroundSize);
    reader.Need(size, "background picture");
    // The background becomes a picture object of the side, read from a current picture
    // record made of the old data.
    TStreamWriter record;
    TCDObject bounds(this);
    bounds.FBounds = FRect;
    bounds.TCDObject::SaveToStream(record);
    TPictureRecord picture;
    picture.Picture = OldBackgroundPicture(format, reader.ReadBytes(size, "background picture"));
    picture.Format = picture.Picture->Format;
    picture.Save(record);
    TStreamReader recordReader(record.Data());
    FBackground = ReadBackgroundPicture(recordReader, *this);
  }
  ReadOldObjectList(reader, this, *FObjects);
}

void TCDSide::InvalidateImageCache() {
  if (FBackground) FBackground->InvalidateImageCache();
  if (FObjects != nullptr)
    for (TCDObject* obj : FObjects->FList) obj->InvalidateImageCache();
}

// ---- booklet ----------------------------------------------------------------------------------

void TBooklet::SaveToStream(TStreamWriter& writer) {
  writer.WriteBool(FVisible);
  writer.WriteBool(FDrawList);
  writer.WriteInt32(static_cast<int32_t>(FBackgroundColor));
  WriteBackground(writer, *this);
  writer.WriteInt32(PageCount());
  for (const auto& page : FPages) WriteObjectList(writer, *page);
}

void TBooklet::LoadFromStream(TStreamReader& reader) {
  FFlags.Visible = reader.ReadBool("visible");
  if (VersionAtLeast(reader.Version, 5.01)) FFlags.DrawList = reader.ReadBool("draw list");
  FBackgroundColor = static_cast<TColor>(reader.ReadInt32("background colour"));
  ReadBackground(reader, *this, FFlags.BackgroundSkipsSpines);
  const int count = reader.ReadCount("page count", 4);
  std::vector<std::unique_ptr<TCDObjectList>> pages;
  for (int i = 0; i < count; ++i) {
    auto page = std::make_unique<TCDObjectList>();
    try {
      ReadObjectList(reader, this, *page);
    } catch (const TStreamError& e) {
      throw TStreamError(e.Kind(), "page " + std::to_string(i + 1) + ": " + e.what());
    }
    pages.push_back(std::move(page));
  }
  FObjects = nullptr;
  FPages = std::move(pages);
  SetPageIndex(FPageIndex);  // adds an empty page when none was read
}

void TBooklet::InvalidateImageCache() {
  if (FBackground) FBackground->InvalidateImageCache();
  for (const auto& page : FPages)
    for (TCDObject* obj : page->FList) obj->InvalidateImageCache();
}

// ---- spine texts ------------------------------------------------------------------------------

// The spine texts read and write the text record (TCDText).

namespace {

template <class Spine>
void ReadSpine(TStreamReader& reader, Spine& spine, bool old) {
  try {
    if (old)
      spine.LoadFromOldStream(reader);
    else
      spine.LoadFromStream(reader);
  } catch (const TStreamError& e) {
    throw TStreamError(e.Kind(), std::string("spine text: ") + e.what());
  }
}

}  // namespace

void TBackSide::SaveToStream(TStreamWriter& writer) {
  TCDSide::SaveToStream(writer);
  FSpine->SaveToStream(writer);
}

void TBackSide::LoadFromStream(TStreamReader& reader) {
  TCDSide::LoadFromStream(reader);
  if (VersionAtLeast(reader.Version, 1.4)) ReadSpine(reader, *FSpine, false);
}

void TBackSide::LoadFromOldStream(TStreamReader& reader) {
  TCDSide::LoadFromOldStream(reader);
  if (VersionAtLeast(reader.Version, 1.4)) ReadSpine(reader, *FSpine, true);
}

void TDVDBox::SaveToStream(TStreamWriter& writer) {
  TCDSide::SaveToStream(writer);
  FSpine->SaveToStream(writer);
}

void TDVDBox::LoadFromStream(TStreamReader& reader) {
  TCDSide::LoadFromStream(reader);
  ReadSpine(reader, *FSpine, false);
}
