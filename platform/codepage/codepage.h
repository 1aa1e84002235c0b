#pragma once
// Windows ANSI code pages and font character sets, converted with iconv.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace codepage {

constexpr int kDefaultCodePage = 1252;

// Windows font character-set numbers that designs store.
enum Charset : uint8_t {
  ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, MAC_CHARSET = 77,
  SHIFTJIS_CHARSET = 128, HANGEUL_CHARSET = 129, JOHAB_CHARSET = 130, GB2312_CHARSET = 134,
  CHINESEBIG5_CHARSET = 136, GREEK_CHARSET = 161, TURKISH_CHARSET = 162,
  VIETNAMESE_CHARSET = 163, HEBREW_CHARSET = 177, ARABIC_CHARSET = 178, BALTIC_CHARSET = 186,
  RUSSIAN_CHARSET = 204, THAI_CHARSET = 222, EASTEUROPE_CHARSET = 238, OEM_CHARSET = 255,
};

// The ANSI code page of a character set; DEFAULT_CHARSET and unknown sets give the system's
// default (1252). SYMBOL_CHARSET gives 42 (bytes map to U+F0xx as the symbol fonts expect).
int CodePageOfCharset(int charset);

// The character set that a code page is written with in font tables (1251 -> 204).
// Unknown code pages give ANSI_CHARSET.
int CharsetOfCodePage(int codePage);

// The system's ANSI code page: the page Windows would choose for programs without Unicode on a
// system of the user's locale (LC_ALL, else LC_CTYPE, else LANG; the first that is set and not
// empty). Serbian Latin (sr_RS@latin) gives 1250, Serbian Cyrillic (sr_RS) 1251, Central
// European languages 1250, Cyrillic ones 1251, Greek 1253, Turkish 1254, Hebrew 1255, Arabic
// 1256, Baltic 1257, Vietnamese 1258, Thai 874, Japanese 932, Chinese 936 (simplified) or 950
// (traditional), Korean 949, everything else (and "C", "POSIX") 1252. A page set with
// SetAnsiCodePage takes the place of the locale's.
int AnsiCodePage();
// The ANSI code page of one locale name (language[_territory][.codeset][@modifier]).
int AnsiCodePageOfLocale(const QByteArray& locale);
// Makes AnsiCodePage answer codePage whatever the locale; 0 returns to the locale's page.
// Returns the page set before (0 when none was).
int SetAnsiCodePage(int codePage);

// Sets the ANSI code page for the lifetime of the guard (tests).
class ScopedAnsiCodePage {
 public:
  explicit ScopedAnsiCodePage(int codePage) : previous_(SetAnsiCodePage(codePage)) {}
  ~ScopedAnsiCodePage() { SetAnsiCodePage(previous_); }
  ScopedAnsiCodePage(const ScopedAnsiCodePage&) = delete;
  ScopedAnsiCodePage& operator=(const ScopedAnsiCodePage&) = delete;

 private:
  int previous_;
};

// UTF-8, for bytes that never leave this program (undo snapshots): holds every text.
constexpr int kUtf8CodePage = 65001;

// Whether conversions for the code page are available on this machine.
bool IsSupported(int codePage);

// ANSI bytes to text. Bytes that the code page does not define become U+FFFD; an unsupported
// code page falls back to 1252. Conversion stops at nothing: embedded zero bytes are kept.
QString Decode(const QByteArray& bytes, int codePage = kDefaultCodePage);
// One byte of a code page as a character (U+FFFD when undefined).
QChar DecodeByte(uint8_t byte, int codePage);

// Text to ANSI bytes. Characters the code page cannot hold become '?' and *exact is set to
// false (when given).
QByteArray Encode(const QString& text, int codePage = kDefaultCodePage, bool* exact = nullptr);

}  // namespace codepage
