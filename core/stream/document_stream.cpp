/*
 * Reads and writes the pieces that design records share: the fixed-size header, the version a read
 * runs under, the table of object kinds, and the tagged objects and lists built on it. Writing
 * puts a type tag before the object's own record; reading looks the tag up in the table, makes the
 * object and lets it load itself. The old format takes the same path with its own tag rule and
 * LoadFromOldStream. Threads share the table behind a mutex, while the version is kept per thread.
 */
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

// ---- header and versions --------------------------------------------------------------------

namespace {

constexpr int kMagicField = 50;
constexpr int kVersionField = 12;

void PutCounted(char* field, int capacity, const QByteArray& text) {
  // A longer text is cut; the bytes after a shorter one are not touched, so ToBytes passes a
  // zeroed buffer.
  const int n = std::min<int>(capacity, static_cast<int>(text.size()));
  field[0] = static_cast<char>(n);
  std::memcpy(field + 1, text.constData(), static_cast<size_t>(n));
}

QByteArray GetCounted(const char* field, int capacity) {
  // Taken as unsigned, a length byte of 200 is cut to 50 in the magic field; a signed char could
  // make it negative.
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
  // The scan turns away what from_chars would accept, such as a minus sign, inf or nan. The text
  // 5.02 passes with three digits and one dot; a lone dot has no digit and gives 9999.0.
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
  // Entering call_once again from inside its own call would deadlock, so the registering thread
  // returns here. Other threads have their own flag, still false, and wait in call_once until the
  // table is filled.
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
  // Has to come before the lock: the standard kinds register through this same function, and the
  // mutex is not recursive.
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
    // Copied so that it can run after the lock is released; a factory that itself reached the
    // table would otherwise block on the mutex.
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
    // Passed on as it is, so the error keeps its own kind instead of becoming ekBadValue.
    throw;
  } catch (const std::bad_alloc&) {
    // Running out of memory says nothing about the data, so it must not reach the handler below,
    // which would report a bad value.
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
  // A stored 3 or 4, a kind of its own in the current format, is a text here, so ObjectTypeFromTag
  // does not fit.
  const TObjectTypeTag tag = stored == otImage          ? otImage
                             : stored == otCircledText ? otCircledText
                                                       : otText;
  std::unique_ptr<TCDObject> obj = CreateObjectOfKind(tag, side);
  ReadRecord(tag, [&] { obj->LoadFromOldStream(reader); });
  return obj;
}

void WriteObjectList(TStreamWriter& writer, const TCDObjectList& list) {
  TStreamedList* record = nullptr;
  // Just the outermost list is recorded. A list written by one of its objects finds ListDepth
  // above 0 and adds no entry, which also keeps the record pointer valid.
  if (writer.Lists != nullptr && writer.ListDepth == 0) {
    writer.Lists->push_back(TStreamedList{writer.Size(), {}});
    record = &writer.Lists->back();
    record->Ends.reserve(list.FList.size());
  }
  ++writer.ListDepth;
  writer.WriteInt32(list.GetCount());
  for (TCDObject* obj : list.FList) {
    WriteTaggedObject(writer, *obj);
    // For a list starting at 1000 the first object begins at 1004, after the count; if it takes 40
    // bytes, its end is 1044.
    if (record != nullptr) record->Ends.push_back(writer.Size());
  }
  --writer.ListDepth;
}

namespace {

template <class ReadOne>
void ReadList(TStreamReader& reader, TCDSide* side, TCDObjectList& list, qsizetype minSize,
              ReadOne readOne) {
  const int count = reader.ReadCount("object count", minSize);
  // Comes after the count, so a count that throws leaves the old objects in place; an object that
  // throws leaves the list with those read before it.
  list.Clear();
  list.Reserve(count);  // bounded by the bytes that remain
  for (int i = 0; i < count; ++i) {
    try {
      list.Add(readOne(reader, side));
    } catch (const TStreamError& e) {
      // Counts from 1 and keeps the error's kind; lists within lists add one such prefix per
      // level.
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
