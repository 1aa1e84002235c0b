/*
 * Packs label objects into a block with its length in front, and unpacks it again. The encoder
 * writes the body first because its size has to precede it; the decoder checks that size and then
 * reads the records through a second reader confined to it.
 */
#include "workspace/document/clipboard_block.h"

#include <cstring>
#include <limits>

#include "core/objects/cd_object.h"
#include "core/stream/document_stream.h"
#include "core/stream/stream_io.h"

namespace clipboard {

QByteArray EncodeLabelObjects(const std::vector<TCDObject*>& objects) {
  TStreamWriter body;
  body.WriteInt32(static_cast<int32_t>(objects.size()));
  for (TCDObject* obj : objects) WriteTaggedObject(body, *obj);
  const qsizetype size = body.Size();
  if (size > std::numeric_limits<int32_t>::max())
    throw TStreamError(TStreamError::ekBadValue, "the objects are too large for the clipboard");
  TStreamWriter block;
  block.WriteInt32(static_cast<int32_t>(size));
  block.WriteBytes(body.Data());
  return block.TakeData();
}

std::vector<std::unique_ptr<TCDObject>> DecodeLabelObjects(const QByteArray& block, TCDSide* side) {
  if (block.size() > kMaxBlockBytes + 4)
    throw TStreamError(TStreamError::ekBadValue, "clipboard block too large");
  TStreamReader head(block);
  const int32_t byteCount = head.ReadInt32("clipboard byte count");
  // Remaining no longer includes the count itself, so a block of 100 bytes may announce at most
  // 96.
  if (byteCount < 0 || byteCount > head.Remaining())
    throw TStreamError(TStreamError::ekTruncated, "clipboard byte count beyond the data");

  // Only the ByteCount bytes after the count are read: a record that runs past them fails.
  TStreamReader reader(block.constData() + 4, byteCount);
  reader.Version = kDocumentVersion;
  reader.Undo = false;
  // The scope object lives until the return, so the document version holds for every record read
  // below.
  const TFileVersionScope version(kDocumentVersion);
  const int count = reader.ReadCount("clipboard object count", kMinTaggedObjectSize);
  std::vector<std::unique_ptr<TCDObject>> objects;
  objects.reserve(static_cast<size_t>(count));
  // If a record throws, the unique_ptrs free the objects already read.
  for (int i = 0; i < count; ++i) objects.push_back(ReadTaggedObject(reader, side));
  return objects;
}

}  // namespace clipboard
