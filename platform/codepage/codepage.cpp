/*
 * Converts between text and the bytes of a Windows code page, and works out which page suits a
 * font character set or the user's locale. Decode and Encode choose among four routes: Qt for
 * UTF-8, plain arithmetic for the symbol page 42, lookup tables for single-byte pages, and iconv
 * descriptors for multi-byte pages. The tables are built once under a lock and shared by all
 * threads; descriptors carry conversion state and belong to one thread. The conversions use the
 * page they are given, so a caller who wants the system's page must ask AnsiCodePage and pass it
 * on.
 */
#include "platform/codepage/codepage.h"

#include <iconv.h>

#include <QHash>
#include <QMutex>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace codepage {

int CodePageOfCharset(int charset) {
  switch (charset) {
    case ANSI_CHARSET: return 1252;
    case SYMBOL_CHARSET: return 42;
    case MAC_CHARSET: return 10000;
    case SHIFTJIS_CHARSET: return 932;
    case HANGEUL_CHARSET: return 949;
    case JOHAB_CHARSET: return 1361;
    case GB2312_CHARSET: return 936;
    case CHINESEBIG5_CHARSET: return 950;
    case GREEK_CHARSET: return 1253;
    case TURKISH_CHARSET: return 1254;
    case VIETNAMESE_CHARSET: return 1258;
    case HEBREW_CHARSET: return 1255;
    case ARABIC_CHARSET: return 1256;
    case BALTIC_CHARSET: return 1257;
    case RUSSIAN_CHARSET: return 1251;
    case THAI_CHARSET: return 874;
    case EASTEUROPE_CHARSET: return 1250;
    case OEM_CHARSET: return 437;
    default: return kDefaultCodePage;
  }
}

// Undoes CodePageOfCharset for the sets listed there. DEFAULT_CHARSET does not survive the round
// trip: it gives 1252, which comes back as ANSI_CHARSET.
int CharsetOfCodePage(int codePage) {
  switch (codePage) {
    case 1252: return ANSI_CHARSET;
    case 42: return SYMBOL_CHARSET;
    case 10000: return MAC_CHARSET;
    case 932: return SHIFTJIS_CHARSET;
    case 949: return HANGEUL_CHARSET;
    case 1361: return JOHAB_CHARSET;
    case 936: return GB2312_CHARSET;
    case 950: return CHINESEBIG5_CHARSET;
    case 1253: return GREEK_CHARSET;
    case 1254: return TURKISH_CHARSET;
    case 1258: return VIETNAMESE_CHARSET;
    case 1255: return HEBREW_CHARSET;
    case 1256: return ARABIC_CHARSET;
    case 1257: return BALTIC_CHARSET;
    case 1251: return RUSSIAN_CHARSET;
    case 874: return THAI_CHARSET;
    case 1250: return EASTEUROPE_CHARSET;
    case 437: return OEM_CHARSET;
    default: return ANSI_CHARSET;
  }
}

namespace {

// Zero means that no page is forced and the locale decides.
std::atomic<int> ansiOverride{0};

}  // namespace

// Peels the name from its end. Example: sr_RS.UTF-8@latin gives modifier "latin", then loses the
// codeset, then splits into "sr" and "RS", and the answer is 1250.
int AnsiCodePageOfLocale(const QByteArray& locale) {
  // language[_territory][.codeset][@modifier]
  QByteArray name = locale.trimmed();
  QByteArray modifier;
  // The modifier has to come off before the codeset: truncating at the dot first would throw it
  // away.
  if (const qsizetype at = name.indexOf('@'); at >= 0) {
    modifier = name.mid(at + 1).toLower();
    name.truncate(at);
  }
  if (const qsizetype dot = name.indexOf('.'); dot >= 0) name.truncate(dot);
  QByteArray language = name, territory;
  if (const qsizetype us = name.indexOf('_'); us >= 0) {
    language = name.left(us);
    territory = name.mid(us + 1).toUpper();
  }
  language = language.toLower();

  // Serbian is settled before the general script rule because its Latin form needs an answer of
  // its own, and without a modifier the territory decides.
  if (language == "sr") {
    if (modifier == "latin") return 1250;
    if (modifier == "cyrillic") return 1251;
    return territory == "ME" ? 1250 : 1251;  // Montenegro's locale is written in Latin
  }
  // A script modifier names the alphabet of languages written in more than one.
  if (modifier == "cyrillic") return 1251;
  if (language == "zh") {
    return (territory == "TW" || territory == "HK" || territory == "MO") ? 950 : 936;
  }
  // Consulted after the script rule, so uz_UZ@cyrillic has already left with 1251 and does not
  // reach the 1254 listed here. Names in no row, such as "C" in lower case, end at the default
  // page.
  static const struct {
    const char* languages;
    int codePage;
  } kPages[] = {
      {"cs pl hu hr sl sk bs ro sq", 1250},
      {"ru uk bg be mk kk ky tt mn ba tg", 1251},
      {"el", 1253},
      {"tr az uz", 1254},
      {"he iw yi", 1255},
      {"ar fa ur", 1256},
      {"et lv lt", 1257},
      {"vi", 1258},
      {"th", 874},
      {"ja", 932},
      {"ko", 949},
  };
  if (!language.isEmpty()) {
    for (const auto& entry : kPages) {
      for (const QByteArray& l : QByteArray(entry.languages).split(' '))
        if (l == language) return entry.codePage;
    }
  }
  return kDefaultCodePage;
}

int AnsiCodePage() {
  if (const int page = ansiOverride.load(); page != 0) return page;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    // A variable set to an empty string counts as unset, and the next one is tried.
    if (value && *value) {
      // Every text saved asks: the page of the last locale seen is kept (per thread, so that
      // no lock is needed), and worked out again only when the variable's value changes.
      thread_local std::string lastLocale;
      // Zero marks "nothing worked out yet", since no locale yields page 0. One cache serves all
      // three variables, because the page depends on the value alone.
      thread_local int lastPage = 0;
      if (lastPage == 0 || lastLocale != value) {
        lastPage = AnsiCodePageOfLocale(QByteArray(value));
        lastLocale = value;
      }
      return lastPage;
    }
  }
  return kDefaultCodePage;
}

// A negative page is stored as 0. The exchange returns the old setting in one atomic step;
// ScopedAnsiCodePage puts that value back, so nested guards must end in reverse order.
int SetAnsiCodePage(int codePage) { return ansiOverride.exchange(codePage < 0 ? 0 : codePage); }

namespace {

QByteArray IconvName(int codePage) {
  switch (codePage) {
    case 10000: return "MACINTOSH";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1361: return "JOHAB";
    case 874: return "CP874";
    case 437: return "CP437";
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    case 65001: return "UTF-8";
    default: return "CP" + QByteArray::number(codePage);
  }
}

// Names the multi-byte pages and takes everything else as single-byte, unknown numbers and 42
// included. Callers therefore handle 42 beforehand and learn from a null table that a page does
// not exist.
bool IsSingleByte(int codePage) {
  return !(codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 ||
           codePage == 1361 || codePage == 65001);
}

// Conversion descriptors of the multi-byte pages, opened once per thread and page. A
// descriptor is reset before each use.
class Converters {
 public:
  // Runs when the owning thread ends. Entries for pages that iconv lacks hold no descriptor and
  // must not be closed.
  ~Converters() {
    for (auto& e : entries_) {
      if (e.cd != Invalid()) iconv_close(e.cd);
    }
  }
  // toUnicode: page -> UTF-16LE, else UTF-16LE -> page. Invalid() when iconv lacks the page.
  iconv_t Get(int codePage, bool toUnicode) {
    for (auto& e : entries_)
      if (e.codePage == codePage && e.toUnicode == toUnicode) {
        // A call with null buffers returns the descriptor to its initial state, so leftovers of an
        // earlier, perhaps failed, conversion cannot affect the next one.
        if (e.cd != Invalid()) iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
        return e.cd;
      }
    const QByteArray name = IconvName(codePage);
    iconv_t cd = toUnicode ? iconv_open("UTF-16LE", name.constData()) : iconv_open(name.constData(), "UTF-16LE");
    // A failed open is stored too, so a missing page is looked up once per thread and direction.
    entries_.push_back({codePage, toUnicode, cd});
    return cd;
  }
  // iconv_open reports failure with (iconv_t)-1, not with null.
  static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }

 private:
  struct Entry { int codePage; bool toUnicode; iconv_t cd; };
  std::vector<Entry> entries_;
};

iconv_t Converter(int codePage, bool toUnicode) {
  // One set per thread: two threads converting through the same descriptor would disturb each
  // other's state.
  thread_local Converters converters;
  return converters.Get(codePage, toUnicode);
}

// Single-byte code pages decode through a 256-entry table built once per page.
// Encoding goes through the reverse table: one byte per UTF-16 code unit, with a bit that
// tells whether the unit has a byte at all.
struct ByteTable {
  std::array<char16_t, 256> chars{};
  std::vector<uint8_t> reverse;       // 65536 entries
  std::vector<uint64_t> mapped;       // 65536 bits
  // The upper bits pick the 64-bit word, the low six the bit: U+20AC (8364) is word 130, bit 44.
  // The bit is needed because a 0 in reverse may be a real answer, the byte for U+0000.
  bool Has(char16_t c) const { return (mapped[c >> 6] >> (c & 63)) & 1u; }
};

const ByteTable* LookupTable(int codePage);

// Tables live for the whole run, so the last one used can be remembered per thread without
// taking the lock again.
const ByteTable* TableFor(int codePage) {
  thread_local int lastPage = -1;
  thread_local const ByteTable* lastTable = nullptr;
  // Also remembers a null result, so an unsupported page does not take the lock again while it
  // stays the last one asked for.
  if (codePage == lastPage) return lastTable;
  const ByteTable* t = LookupTable(codePage);
  lastPage = codePage;
  lastTable = t;
  return t;
}

// The lock is held while building, so two threads cannot build the same page twice. Entries are
// not removed, and growth of the hash moves the shared pointers but not the tables, so the raw
// pointer handed out stays valid.
const ByteTable* LookupTable(int codePage) {
  static QMutex mutex;
  static QHash<int, std::shared_ptr<ByteTable>> tables;
  QMutexLocker lock(&mutex);
  auto it = tables.find(codePage);
  if (it != tables.end()) return it->get();
  std::shared_ptr<ByteTable> table;
  iconv_t cd = iconv_open("UTF-16LE", IconvName(codePage).constData());
  if (cd != reinterpret_cast<iconv_t>(-1)) {
    table = std::make_shared<ByteTable>();
    for (int b = 0; b < 256; ++b) {
      char in = static_cast<char>(b);
      char out[8] = {};
      char* pin = &in;
      char* pout = out;
      size_t inLeft = 1, outLeft = sizeof(out);
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      const size_t r = iconv(cd, &pin, &inLeft, &pout, &outLeft);
      // A byte counts as defined only when it gives exactly one UTF-16 unit, two bytes of output.
      // Failures, lone lead bytes and longer results become U+FFFD.
      if (r == static_cast<size_t>(-1) || outLeft != sizeof(out) - 2) {
        table->chars[b] = 0xFFFD;
      } else {
        // The output is little-endian: byte 0x80 of page 1252 gives AC 20, joined to 0x20AC.
        table->chars[b] = static_cast<char16_t>(static_cast<uint8_t>(out[0]) |
                                                (static_cast<uint8_t>(out[1]) << 8));
      }
    }
    iconv_close(cd);
    table->reverse.assign(65536, 0);
    table->mapped.assign(65536 / 64, 0);
    // Lower bytes win when two bytes decode to the same character.
    for (int b = 255; b >= 0; --b) {
      const char16_t c = table->chars[b];
      // Undefined bytes get no reverse entry; otherwise U+FFFD in a text would be encoded as one
      // of them.
      if (c == 0xFFFD || QChar::isSurrogate(c)) continue;
      table->reverse[c] = static_cast<uint8_t>(b);
      table->mapped[c >> 6] |= uint64_t{1} << (c & 63);
    }
  }
  // For a page that iconv does not know, the stored pointer is null, which keeps the failed lookup
  // from being repeated.
  tables.insert(codePage, table);
  return table.get();
}

}  // namespace

// Asking has a lasting effect: it builds the table or opens the thread's descriptor that a
// conversion then uses. For multi-byte pages it tests the decoding direction; Encode checks its
// own descriptor.
bool IsSupported(int codePage) {
  if (codePage == 42) return true;
  if (IsSingleByte(codePage)) return TableFor(codePage) != nullptr;
  return Converter(codePage, true) != Converters::Invalid();
}

QChar DecodeByte(uint8_t byte, int codePage) {
  if (codePage == 42) return QChar(static_cast<char16_t>(0xF000 | byte));
  // One byte cannot stand for a multi-byte character, so those pages are read through the 1252
  // table here; if that is missing too, the byte is taken as Latin-1.
  const ByteTable* t = IsSingleByte(codePage) ? TableFor(codePage) : nullptr;
  if (!t) t = TableFor(kDefaultCodePage);
  if (!t) return QChar::fromLatin1(static_cast<char>(byte));
  return QChar(t->chars[byte]);
}

QString Decode(const QByteArray& bytes, int codePage) {
  if (bytes.isEmpty()) return {};
  if (codePage == kUtf8CodePage) return QString::fromUtf8(bytes);
  // Unsupported multi-byte pages take this branch as well, which keeps an invalid descriptor out
  // of the iconv loop below.
  if (codePage == 42 || IsSingleByte(codePage) || !IsSupported(codePage)) {
    // Each byte gives one character, so the length is known and the loop fills the whole
    // uninitialized string.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    const ByteTable* t = codePage == 42 ? nullptr : TableFor(codePage);
    if (!t && codePage != 42) t = TableFor(kDefaultCodePage);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
      const uint8_t b = static_cast<uint8_t>(bytes[i]);
      dst[i] = t ? QChar(t->chars[b]) : QChar(static_cast<char16_t>(codePage == 42 ? (0xF000 | b) : b));
    }
    return out;
  }
  // Multi-byte pages: convert in one call, skipping undecodable bytes as U+FFFD.
  iconv_t cd = Converter(codePage, true);
  QString out;
  out.reserve(bytes.size());
  char* in = const_cast<char*>(bytes.constData());
  size_t inLeft = static_cast<size_t>(bytes.size());
  QByteArray buf(static_cast<qsizetype>(inLeft) * 4 + 16, Qt::Uninitialized);
  while (inLeft > 0) {
    char* pout = buf.data();
    size_t outLeft = static_cast<size_t>(buf.size());
    const size_t r = iconv(cd, &in, &inLeft, &pout, &outLeft);
    const size_t produced = static_cast<size_t>(buf.size()) - outLeft;
    // On an error iconv has still converted everything before the bad spot, so this output is
    // appended before the replacement character to keep the order.
    out.append(QString::fromUtf16(reinterpret_cast<const char16_t*>(buf.constData()),
                                  static_cast<qsizetype>(produced / 2)));
    if (r == static_cast<size_t>(-1)) {
      // The buffer was full, not the input bad: the loop goes on from the advanced input pointer
      // with an empty buffer.
      if (errno == E2BIG) continue;
      // Invalid or incomplete sequence: one replacement character, skip one byte.
      out.append(QChar(0xFFFD));
      // iconv leaves the pointer at the start of the offending sequence. Stepping over one byte
      // guarantees progress; a lead byte cut off at the end of the input thus gives one U+FFFD and
      // ends the loop.
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

QByteArray Encode(const QString& text, int codePage, bool* exact) {
  // Starts as true and is only ever lowered below, so one lost character decides the result.
  if (exact) *exact = true;
  if (text.isEmpty()) return {};
  if (codePage == kUtf8CodePage) {
    // Only a lone surrogate half has no UTF-8 form.
    if (exact) {
      const qsizetype n = text.size();
      for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate()) continue;
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
          // Steps over the low half of a valid pair, which would otherwise be taken for a lone
          // one.
          ++i;
          continue;
        }
        *exact = false;
        break;
      }
    }
    return text.toUtf8();
  }
  if (codePage == 42) {
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
      const char16_t c = text[i].unicode();
      // Accepts the symbol range and plain characters alike: U+F041 and U+0041 both give byte
      // 0x41, while U+20AC gives '?'.
      if ((c & 0xFF00) == 0xF000 || c < 0x100) {
        out[i] = static_cast<char>(c & 0xFF);
      } else {
        out[i] = '?';
        if (exact) *exact = false;
      }
    }
    return out;
  }
  // Changing the page does not clear *exact by itself; that happens for characters the default
  // page lacks.
  if (!IsSupported(codePage)) codePage = kDefaultCodePage;
  if (IsSingleByte(codePage)) {
    if (const ByteTable* t = TableFor(codePage)) {
      QByteArray out;
      out.reserve(text.size());
      const qsizetype n = text.size();
      for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (t->Has(c)) {
          out.append(static_cast<char>(t->reverse[c]));
          continue;
        }
        // A surrogate pair stays one character: one '?' for both halves.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) ++i;
        out.append('?');
        if (exact) *exact = false;
      }
      return out;
    }
  }
  iconv_t cd = Converter(codePage, false);
  // Reached when iconv cannot encode the page. The text still comes out as Latin-1, reported as
  // inexact even if every character fits.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    if (exact) *exact = false;
    return text.toLatin1();
  }
  QByteArray out;
  out.reserve(text.size() * 2);
  const char16_t* src = reinterpret_cast<const char16_t*>(text.utf16());
  qsizetype pos = 0;
  const qsizetype n = text.size();
  char buf[16];
  while (pos < n) {
    // One character (a surrogate pair stays together) at a time, so that an unmappable
    // character becomes exactly one '?'.
    const qsizetype len = (QChar::isHighSurrogate(src[pos]) && pos + 1 < n &&
                           QChar::isLowSurrogate(src[pos + 1])) ? 2 : 1;
    // The cast satisfies iconv's parameter type; the text itself is only read.
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(src + pos));
    size_t inLeft = static_cast<size_t>(len) * 2;
    char* pout = buf;
    size_t outLeft = sizeof(buf);
    const size_t r = iconv(cd, &in, &inLeft, &pout, &outLeft);
    if (r == static_cast<size_t>(-1) || r > 0) {
      // r > 0 counts irreversible (approximated) conversions: treat as not representable.
      out.append('?');
      if (exact) *exact = false;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    } else {
      // iconv counts outLeft down, so the difference is the character's length: 1 for a
      // single-byte character, 2 for a double-byte one.
      out.append(buf, static_cast<qsizetype>(sizeof(buf) - outLeft));
    }
    // Advances by the character's own length, not by what iconv consumed, so a failed conversion
    // cannot stall the loop.
    pos += len;
  }
  return out;
}

}  // namespace codepage
