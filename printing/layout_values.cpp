/*
 * Builds and reads layout file values from plain digit strings, with to_chars and from_chars doing
 * the binary conversion. Writing a real takes its decimal digits, rounds them as text and then
 * places the point by hand. Reading drops outer blanks and requires the whole remaining text to be
 * consumed, so a trailing character makes it fail. The boolean reader falls back on the real
 * reader, and no state is kept between calls.
 */
#include "printing/layout_values.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// Rounds the decimal digit string Digits (value 0.Digits x 10^IntDigits) to its first Keep
// digits, halves away from zero. Keep may be 0 or negative.
void RoundDigits(std::string& digits, int& intDigits, int keep) {
  // A negative count means the value is below a tenth of the last place kept, so nothing remains
  // to round: 0.00004 has IntDigits -4 and Keep -1, and is written as 0.000.
  if (keep < 0) {
    digits.clear();
    return;
  }
  if (keep >= static_cast<int>(digits.size())) return;
  const bool up = digits[static_cast<size_t>(keep)] >= '5';
  digits.resize(static_cast<size_t>(keep));
  if (!up) return;
  int i = keep - 1;
  while (i >= 0 && digits[static_cast<size_t>(i)] == '9') {
    digits[static_cast<size_t>(i)] = '0';
    --i;
  }
  if (i >= 0) {
    ++digits[static_cast<size_t>(i)];
  } else {
    // The kept digits were all nines, or none were kept, so the carry becomes a new leading 1:
    // 9.9996 keeps 9999, turns into 10000 with IntDigits 2 and prints as 10.000.
    digits.insert(digits.begin(), '1');
    ++intDigits;
  }
}

bool AllZero(const std::string& digits) {
  for (char c : digits)
    if (c != '0') return false;
  return true;
}

}  // namespace

QString FormatLayoutReal(double value) {
  if (!std::isfinite(value)) value = 0;
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);

  // The exact value to 18 significant digits, as the stored files were written from.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 17);
  const std::string sci(buf, res.ptr);
  const size_t e = sci.find('e');
  std::string digits = sci.substr(0, 1) + sci.substr(2, e - 2);
  int intDigits = std::stoi(sci.substr(e + 1)) + 1;
  if (magnitude == 0) {
    digits.clear();
    intDigits = 1;
  }

  constexpr int kPrecision = 7;
  constexpr int kDecimals = 3;
  RoundDigits(digits, intDigits, std::min(kPrecision, intDigits + kDecimals));

  std::string out;
  // The sign is decided after rounding, so -0.0001 is written as 0.000 without a minus.
  if (negative && !AllZero(digits)) out += '-';
  // Also tested after rounding, since a carry can add a digit: 9999999.6 becomes 1.000000E+007.
  if (intDigits > kPrecision) {
    std::string mantissa = digits;
    mantissa.resize(kPrecision, '0');
    const int exponent = intDigits - 1;
    char ebuf[16];
    std::snprintf(ebuf, sizeof ebuf, "E+%03d", exponent);
    out += mantissa.substr(0, 1) + "." + mantissa.substr(1) + ebuf;
    return QString::fromLatin1(out);
  }
  if (intDigits <= 0) {
    out += "0.";
    std::string frac(static_cast<size_t>(-intDigits), '0');
    frac += digits;
    frac.resize(kDecimals, '0');
    out += frac;
  } else {
    std::string whole = digits.substr(0, std::min(digits.size(), static_cast<size_t>(intDigits)));
    whole.resize(static_cast<size_t>(intDigits), '0');
    std::string frac =
        digits.size() > static_cast<size_t>(intDigits) ? digits.substr(static_cast<size_t>(intDigits)) : "";
    frac.resize(kDecimals, '0');
    out += whole + "." + frac;
  }
  return QString::fromLatin1(out);
}

LayoutReal ParseLayoutReal(QStringView text) {
  LayoutReal r;
  const QByteArray bytes = text.trimmed().toLatin1();
  const char* first = bytes.constData();
  const char* last = first + bytes.size();
  // from_chars accepts no leading plus, so one is skipped here; with a second sign behind it, as
  // in +-5, the plus stays and the parse fails.
  if (first != last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+')
    ++first;
  if (first == last) return r;
  double v = 0;
  const auto res = std::from_chars(first, last, v, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range && res.ptr == last) {
    r.kind = LayoutReal::NotFinite;
    return r;
  }
  if (res.ec != std::errc() || res.ptr != last) return r;
  // from_chars also reads the words inf and nan, which arrive here.
  if (!std::isfinite(v)) {
    r.kind = LayoutReal::NotFinite;
    return r;
  }
  r.kind = LayoutReal::Number;
  r.value = v;
  return r;
}

std::optional<int> ParseLayoutInteger(QStringView text) {
  const QStringView t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  qsizetype i = 0;
  bool negative = false;
  if (t[0] == u'-' || t[0] == u'+') {
    negative = t[0] == u'-';
    i = 1;
  }
  if (i >= t.size()) return std::nullopt;
  long long v = 0;
  for (; i < t.size(); ++i) {
    const char16_t c = t[i].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    v = v * 10 + (c - u'0');
    // Checked at each digit so that v cannot overflow. 2147483648 passes because it is the
    // magnitude of the lowest int; the check after the loop refuses it when positive.
    if (v > 2147483648LL) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return std::nullopt;
  return static_cast<int>(v);
}

std::optional<bool> ParseLayoutBoolean(QStringView text) {
  const QStringView t = text.trimmed();
  if (t.compare(u"True", Qt::CaseInsensitive) == 0) return true;
  if (t.compare(u"False", Qt::CaseInsensitive) == 0) return false;
  const LayoutReal r = ParseLayoutReal(t);
  if (r.kind == LayoutReal::Number) return r.value != 0;
  return std::nullopt;
}

QString FormatLayoutBoolean(bool value) {
  return value ? QStringLiteral("True") : QStringLiteral("False");
}
