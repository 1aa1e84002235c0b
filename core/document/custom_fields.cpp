/*
 * Holds the merge fields of a label and their records, stores them in a little-endian binary
 * block, and puts their values into rich text. Loading goes through BlockReader, which checks
 * counts and lengths against the bytes left and throws TMergeBlockError before the fields or
 * records are changed. Both rich-text functions share WalkPlaceholders, which finds the "%%"
 * tokens, and PlainTextOfSource, which turns a token into a name to look up. Values belong to
 * fields by position, so changing the field count resizes every record.
 */
#include "core/document/custom_fields.h"

#include "platform/richtext/rtf_strings.h"

#include "platform/codepage/codepage.h"

#include <QIODevice>
#include <optional>

namespace {

const QString kMarker = QStringLiteral("%%");

// Blank as the trimming of names and values counts it: spaces and control characters.
QString TrimBlanks(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= 0x20) ++b;
  while (e > b && s[e - 1].unicode() <= 0x20) --e;
  return s.mid(b, e - b);
}

// ---------------------------------------------------------------------------------------------
// Rich-text helpers

bool IsAsciiLetter(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}
bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The source ends in a control word that no delimiter has closed yet ("\b" or "\fs20"), so
// that text appended directly would be read as part of it.
bool EndsWithOpenControlWord(const QString& s) {
  // Scans backwards over what a control word may end with: digits, a minus sign, letters, then the
  // backslash. At least one letter is required, so plain text ending in "20" is not taken for one.
  qsizetype i = s.size();
  while (i > 0 && IsAsciiDigit(s[i - 1])) --i;
  if (i > 0 && s[i - 1] == QLatin1Char('-')) --i;
  const qsizetype letterEnd = i;
  while (i > 0 && IsAsciiLetter(s[i - 1])) --i;
  if (i == letterEnd || i == 0 || s[i - 1] != QLatin1Char('\\')) return false;
  // The backslash starts a control word only when it is not itself escaped.
  qsizetype slashes = 0;
  // Backslashes pair up from the left as escaped ones. In "\\b" there are two, so the b is text;
  // in "\\\b" the third one is left over and starts a control word.
  for (qsizetype j = i - 1; j >= 0 && s[j] == QLatin1Char('\\'); --j) ++slashes;
  return slashes % 2 == 1;
}

int HexDigit(QChar c) {
  if (IsAsciiDigit(c)) return c.unicode() - '0';
  if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - 'a' + 10;
  if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
  return -1;
}

// The plain text of a placeholder as it stands in rich-text source: escaped characters
// become themselves, line breaks of the source are ignored. A placeholder that holds a group
// or any other control word (its characters carry different formatting) gives nothing.
std::optional<QString> PlainTextOfSource(const QString& s) {
  QString out;
  qsizetype i = 0;
  const qsizetype n = s.size();
  int skip = 0;  // fallback characters still to drop after \uN
  auto put = [&](QChar c) {
    if (skip > 0) {
      --skip;
      return;
    }
    out += c;
  };
  while (i < n) {
    const QChar c = s[i];
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      ++i;
      continue;
    }
    if (c == QLatin1Char('{') || c == QLatin1Char('}')) return std::nullopt;
    if (c != QLatin1Char('\\')) {
      put(c);
      ++i;
      continue;
    }
    if (i + 1 >= n) return std::nullopt;
    const QChar d = s[i + 1];
    if (d == QLatin1Char('\\') || d == QLatin1Char('{') || d == QLatin1Char('}')) {
      put(d);
      i += 2;
    } else if (d == QLatin1Char('\'')) {
      if (i + 3 >= n) return std::nullopt;
      const int hi = HexDigit(s[i + 2]);
      const int lo = HexDigit(s[i + 3]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // For \'e9 the byte is 14 * 16 + 9 = 233, read in the default code page whatever the text's
      // own font says.
      put(codepage::DecodeByte(static_cast<uint8_t>(hi * 16 + lo), codepage::kDefaultCodePage));
      i += 4;
    } else if (d == QLatin1Char('~')) {
      put(QChar(0x00A0));
      i += 2;
    } else if (d == QLatin1Char('u') && i + 2 < n &&
               (IsAsciiDigit(s[i + 2]) || s[i + 2] == QLatin1Char('-'))) {
      qsizetype j = i + 2;
      if (s[j] == QLatin1Char('-')) ++j;
      const qsizetype digits = j;
      while (j < n && IsAsciiDigit(s[j]) && j - digits < 6) ++j;
      if (j == digits) return std::nullopt;
      bool ok = false;
      int code = s.mid(i + 2, j - (i + 2)).toInt(&ok);
      if (!ok || code < -32768 || code > 65535) return std::nullopt;
      if (code < 0) code += 65536;
      if (j < n && s[j] == QLatin1Char(' ')) ++j;  // the delimiter
      out += QChar(static_cast<char16_t>(code));
      skip = 1;  // the fallback character that follows (an escape counts as one)
      i = j;
    } else {
      return std::nullopt;  // formatting
    }
  }
  return out;
}

// Walks the placeholders of a rich-text source from left to right, as merging finds them:
// a "%%" opens one; it runs to the next "%%" (which closes it) or to the last character of
// the source, which is never part of it. Replace answers the source text that takes the
// placeholder's place, or nothing to keep it.
template <typename Replace>
QString WalkPlaceholders(const QString& t, Replace replace) {
  QString out;
  out.reserve(t.size());
  const qsizetype n = t.size();
  qsizetype pos = 0;
  for (;;) {
    const qsizetype p = t.indexOf(kMarker, pos);
    if (p < 0) {
      out += QStringView(t).mid(pos);
      break;
    }
    out += QStringView(t).mid(pos, p - pos);
    // In "a%%X%%b" the token starts at 1, the scan stops at 4, and the token ends at 6. In the
    // unclosed "%%ab}" the scan stops at the last character, so the brace that closes the document
    // stays outside the token. A "%%" at the very end of the source forms a token by itself.
    qsizetype i = p + 2;
    while (i < n - 1 && !(t[i] == QLatin1Char('%') && t[i + 1] == QLatin1Char('%'))) ++i;
    const bool closed = i < n - 1;
    const qsizetype end = closed ? i + 2 : i;
    const QString token = t.mid(p, end - p);
    const std::optional<QString> replacement = replace(token, closed);
    if (replacement) {
      // Without this space "\b" followed by "Anna" would be read as the control word "\bAnna". It
      // is added for an empty replacement too, because the text after the placeholder would
      // otherwise join the control word.
      if (EndsWithOpenControlWord(out)) out += QLatin1Char(' ');
      out += *replacement;
    } else {
      out += token;
    }
    // Goes on behind the token in the source, not in the output, so a replacement that contains
    // "%%" is not searched again.
    pos = end;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Merge block reading

class BlockReader {
 public:
  BlockReader(QDataStream& s, int codePage) : s_(s), codePage_(codePage) {
    // The size checks ask the device for the bytes left, so a stream without one cannot be read
    // here.
    if (!s.device()) throw TMergeBlockError("merge block: no data");
  }
  qint64 Remaining() const { return s_.device()->bytesAvailable(); }
  bool AtEnd() const { return s_.atEnd(); }
  qint32 Int32() {
    Need(4);
    qint32 v = 0;
    s_ >> v;
    Check();
    return v;
  }
  quint8 Byte() {
    Need(1);
    quint8 v = 0;
    s_ >> v;
    Check();
    return v;
  }
  // Int32 byte count and that many ANSI bytes; the text ends at the first zero byte.
  QString Str() {
    const qint32 length = Int32();
    if (length < 0) throw TMergeBlockError("merge block: negative text length");
    // Checked before the buffer is allocated, so a damaged length cannot ask for more memory than
    // the data could fill.
    Need(length);
    QByteArray bytes(length, Qt::Uninitialized);
    if (length > 0 && s_.readRawData(bytes.data(), length) != length)
      throw TMergeBlockError("merge block: data ends early");
    // The bytes after the zero have already been read, so the stream stands at the next item even
    // when the text is cut short.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0) bytes.truncate(zero);
    return codepage::Decode(bytes, codePage_);
  }
  // A count of items that each take at least minBytes.
  qint32 Count(qint64 minBytes, const char* what) {
    const qint32 count = Int32();
    // Dividing the remaining bytes avoids the overflow that multiplying the count could cause.
    // With 40 bytes left and 4 bytes an item, 10 is the largest count accepted.
    if (count < 0 || count > Remaining() / minBytes)
      throw TMergeBlockError(std::string("merge block: impossible ") + what + " count");
    return count;
  }

 private:
  void Need(qint64 bytes) const {
    if (Remaining() < bytes) throw TMergeBlockError("merge block: data ends early");
  }
  void Check() const {
    if (s_.status() != QDataStream::Ok) throw TMergeBlockError("merge block: data ends early");
  }
  QDataStream& s_;
  int codePage_;
};

// Keeps the caller's byte order while the block is read or written little-endian.
class LittleEndianScope {
 public:
  // The destructor puts the old order back when a read throws as well, so callers need no cleanup
  // of their own.
  explicit LittleEndianScope(QDataStream& s) : s_(s), old_(s.byteOrder()) {
    s.setByteOrder(QDataStream::LittleEndian);
  }
  ~LittleEndianScope() { s_.setByteOrder(old_); }

 private:
  QDataStream& s_;
  QDataStream::ByteOrder old_;
};

void WriteStr(QDataStream& s, const QString& text, int codePage, TLostTexts* lost,
              TLostText where) {
  const QByteArray bytes = EncodeAnsi(text, codePage, lost, std::move(where));
  // The count is the number of encoded bytes, not of characters. An empty text is the count 0
  // alone.
  s << static_cast<qint32>(bytes.size());
  if (!bytes.isEmpty()) s.writeRawData(bytes.constData(), static_cast<int>(bytes.size()));
}

struct RecordData {
  bool printed = false;
  QStringList values;
};

// Values from position keep on are still read, because the next record starts behind them; a
// negative keep holds on to all of them. A record may answer fewer values than keep, and the
// callers fill these up with empty texts.
RecordData ReadRecord(BlockReader& r, qsizetype keep) {
  RecordData rec;
  rec.printed = r.Byte() != 0;
  const qint32 count = r.Count(4, "value");
  for (qint32 k = 0; k < count; ++k) {
    QString v = r.Str();
    if (keep < 0 || k < keep) rec.values << v;  // values beyond the field count are dropped
  }
  return rec;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCustomRecord

TCustomRecord::TCustomRecord(TCustomFields* fields) : FFields(fields) {}

QString TCustomRecord::GetValue(int index) const {
  return index >= 0 && index < FValues.size() ? FValues[index] : QString();
}

void TCustomRecord::SetValue(int index, const QString& value) {
  if (index >= 0 && index < FValues.size()) FValues[index] = value;
}

// An unknown name gives index -1, which GetValue answers with an empty text, so callers cannot
// tell it from an empty value.
QString TCustomRecord::GetValueByName(const QString& name) const {
  return FFields ? GetValue(FFields->IndexOfField(name)) : QString();
}

void TCustomRecord::SaveToStream(QDataStream& stream, int codePage, TLostTexts* lost) const {
  LittleEndianScope order(stream);
  // The record's position in its owner, found by address, goes along with each value as the place
  // of a text. It stays -1 for a record without an owner or not in its list.
  int index = -1;
  for (int r = 0; FFields && r < FFields->RecordCount(); ++r)
    if (FFields->GetRecord(r) == this) index = r;
  stream << static_cast<quint8>(FPrinted ? 1 : 0);
  stream << static_cast<qint32>(FValues.size());
  for (int i = 0; i < FValues.size(); ++i)
    WriteStr(stream, FValues[i], codePage, lost,
             {TLostText::lkFieldValue, {}, FFields ? FFields->GetFieldName(i) : QString(), index});
}

void TCustomRecord::LoadFromStream(QDataStream& stream, int codePage) {
  LittleEndianScope order(stream);
  BlockReader reader(stream, codePage);
  const qsizetype keep = FFields ? FFields->FieldCount() : -1;
  // Read into a local first, so an exception leaves this record's values and flag as they were,
  // although the stream has moved on.
  RecordData rec = ReadRecord(reader, keep);
  FPrinted = rec.printed;
  if (keep >= 0) {
    while (rec.values.size() < keep) rec.values << QString();
  }
  FValues = std::move(rec.values);
}

// ---------------------------------------------------------------------------------------------
// TCustomFields

TCustomFields::TCustomFields(TCDLabel* label) : FLabel(label) {}

TCustomFields::~TCustomFields() = default;

TCustomRecord* TCustomFields::GetRecord(int index) const {
  if (index < 0 || index >= RecordCount()) return nullptr;
  return FRecords[static_cast<size_t>(index)].get();
}

QString TCustomFields::GetFieldName(int index) const {
  return index >= 0 && index < FFieldNames.size() ? FFieldNames[index] : QString();
}

// Growing keeps the existing names and values and names the new fields by position: from 2 to 3,
// the new one gets the prefix and "3". Shrinking drops the last names together with their values
// in every record. Negative counts are taken as 0.
void TCustomFields::SetFieldCount(int count) {
  count = std::max(0, count);
  const int old = FieldCount();
  FFieldNames.resize(count);
  for (auto& record : FRecords) record->FValues.resize(count);
  for (int i = old; i < count; ++i)
    FFieldNames[i] = QLatin1String(kFieldPrefix) + QString::number(i + 1);
}

// The record is sized to the current field count at once, since SetValue ignores positions beyond
// it. The list owns the record; the answered pointer survives further additions but not
// ClearRecords.
TCustomRecord* TCustomFields::AddRecord() {
  auto record = std::make_unique<TCustomRecord>(this);
  record->FValues.resize(FieldCount());
  FRecords.push_back(std::move(record));
  return FRecords.back().get();
}

void TCustomFields::ClearRecords() { FRecords.clear(); }

int TCustomFields::IndexOfField(const QString& name) const {
  QString n = name;
  // Accepts a bare name as well as a placeholder: "%%NAME%%" loses its first two characters, and
  // as a marker is still found, its last two. The unclosed "%%NAME" only needs the first step.
  // Case is ignored, and the first of several equal names wins.
  if (n.startsWith(kMarker)) n.remove(0, 2);
  if (n.contains(kMarker)) n.chop(2);
  const QString upper = n.toUpper();
  for (int i = 0; i < FFieldNames.size(); ++i)
    if (FFieldNames[i].toUpper() == upper) return i;
  return -1;
}

TCustomRecord* TCustomFields::NextUnprinted() const {
  for (const auto& record : FRecords)
    if (!record->FPrinted) return record.get();
  return nullptr;
}

// A single field counts as empty with no records or with one blank record; a second record, even a
// blank one, makes it not empty. Two or more fields are never empty, even without records.
bool TCustomFields::IsEmpty() const {
  if (FieldCount() == 0) return true;
  if (FieldCount() != 1) return false;
  if (RecordCount() == 0) return true;
  return RecordCount() == 1 && TrimBlanks(FRecords.front()->GetValue(0)).isEmpty();
}

void TCustomFields::RenameField(int index, const QString& newName) {
  if (index < 0 || index >= FieldCount() || newName == FFieldNames[index]) return;
  const QString oldName = FFieldNames[index];
  // The texts are rewritten while the old name is still at hand. They get the new name as typed
  // and the list gets it in upper case; the two still match because IndexOfField ignores case.
  // Without a rewriter only the list changes.
  if (FTextRewriter) {
    FTextRewriter([&oldName, &newName](const QString& rtf) {
      return ReplaceFieldNameInRtf(rtf, oldName, newName);
    });
  }
  FFieldNames[index] = newName.toUpper();
}

// Field count, names and record count come first, then for each record its printed byte, value
// count and values, in the order LoadFromStream expects. One field "A" with one record "x", at one
// byte a letter, takes 4 + 5 + 4 + 1 + 4 + 5 = 23 bytes.
void TCustomFields::SaveToStream(QDataStream& stream, int codePage, TLostTexts* lost) const {
  LittleEndianScope order(stream);
  stream << static_cast<qint32>(FieldCount());
  for (const QString& name : FFieldNames) WriteStr(stream, name, codePage, lost, {TLostText::lkFieldName, {}, {}, -1});
  stream << static_cast<qint32>(RecordCount());
  for (int r = 0; r < RecordCount(); ++r) {
    const TCustomRecord& record = *FRecords[static_cast<size_t>(r)];
    // Every record holds as many values as there are fields.
    stream << static_cast<quint8>(record.FPrinted ? 1 : 0);
    stream << static_cast<qint32>(FieldCount());
    for (int i = 0; i < FieldCount(); ++i)
      WriteStr(stream, record.GetValue(i), codePage, lost,
               {TLostText::lkFieldValue, {}, FFieldNames[i], r});
  }
}

void TCustomFields::LoadFromStream(QDataStream& stream, int codePage) {
  LittleEndianScope order(stream);
  BlockReader reader(stream, codePage);
  // A block without data removes the records but keeps the field names.
  if (reader.AtEnd()) {
    ClearRecords();
    return;
  }
  const qint32 fieldCount = reader.Count(4, "field");
  if (fieldCount > kMaxFieldCount) throw TMergeBlockError("merge block: too many fields");
  QStringList names;
  for (qint32 i = 0; i < fieldCount; ++i) names << reader.Str();
  // A record takes at least 5 bytes: its printed byte and the Int32 count of its values.
  const qint32 recordCount = reader.Count(5, "record");
  // Multiplied in 64 bits, since the product of two Int32 counts can exceed 32 bits. The limit
  // matters because short records are filled up to the full field count, so few bytes could ask
  // for many cells.
  if (static_cast<qint64>(recordCount) * fieldCount > kMaxCells)
    throw TMergeBlockError("merge block: too many values");
  std::vector<RecordData> records;
  records.reserve(static_cast<size_t>(recordCount));
  for (qint32 r = 0; r < recordCount; ++r) records.push_back(ReadRecord(reader, fieldCount));

  // Everything was read: take it over.
  ClearRecords();
  // Has to come before AddRecord, which sizes each record by the field count. The names it makes
  // up are replaced by those read.
  SetFieldCount(fieldCount);
  for (qint32 i = 0; i < fieldCount; ++i) FFieldNames[i] = names[i];
  for (RecordData& data : records) {
    TCustomRecord* record = AddRecord();
    record->FPrinted = data.printed;
    // ReadRecord kept at most fieldCount values, so the index stays in range; values the block did
    // not supply remain empty.
    for (qsizetype i = 0; i < data.values.size(); ++i) record->FValues[i] = std::move(data.values[i]);
  }
}

// ---------------------------------------------------------------------------------------------
// Rich text

QString ReplaceCustomFields(const QString& rtfSource, const TCustomRecord* record) {
  if (!record) return rtfSource;
  return WalkPlaceholders(rtfSource, [record](const QString& token, bool) -> std::optional<QString> {
    const std::optional<QString> plain = PlainTextOfSource(token);
    // A placeholder that names no field (or carries formatting inside) is removed.
    if (!plain) return QString();
    // The plain text still carries its "%%" markers, which IndexOfField strips. Escaping makes
    // braces and backslashes in a value appear as text instead of changing the document's
    // structure. An unclosed placeholder is merged like a closed one, and an unknown field leaves
    // nothing in its place.
    return richtext::RtfEscapeText(record->GetValueByName(*plain));
  });
}

QString ReplaceFieldNameInRtf(const QString& rtfSource, const QString& oldName,
                              const QString& newName) {
  const QString oldUpper = oldName.toUpper();
  // Only the name is escaped; the markers must stand unescaped because WalkPlaceholders searches
  // the raw source for them.
  const QString replacement = kMarker + richtext::RtfEscapeText(newName) + kMarker;
  return WalkPlaceholders(rtfSource,
                          [&](const QString& token, bool closed) -> std::optional<QString> {
                            // Renaming is stricter than merging: tokens that are unclosed, carry
                            // formatting or name another field stay as they are, so the user's
                            // text is not lost.
                            if (!closed) return std::nullopt;
                            const std::optional<QString> plain = PlainTextOfSource(token);
                            if (!plain || plain->size() < 4) return std::nullopt;
                            // Cuts two marker characters from each end: "%%NAME%%" has 8
                            // characters, so the 4 from position 2 are the name. Comparing the
                            // plain text also finds names written with escapes in the source.
                            const QString name = plain->mid(2, plain->size() - 4);
                            if (name.toUpper() != oldUpper) return std::nullopt;
                            return replacement;
                          });
}
