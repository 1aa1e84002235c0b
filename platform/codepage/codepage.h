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
