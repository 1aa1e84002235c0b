#pragma once
// Text forms of the values in print layout files. They never depend on the user's locale:
// reals always use "." whatever the process's or Qt's default locale says.
#include <QString>
#include <QStringView>

#include <optional>

// Fixed-point text with exactly three decimals: the value rounded to seven significant
// digits and to three decimals (halves away from zero). 4.7 -> "4.700",
// 12345.6789 -> "12345.680". A value with more than seven digits before the point is
// written in exponent form ("1.234568E+007"). Non-finite values are written as "0.000".
QString FormatLayoutReal(double value);

// A real read from a file: optional blanks and sign, digits with an optional "." and
// exponent. Text that is no number is NotANumber; infinities, NaN and values beyond the
// double range are NotFinite.
struct LayoutReal {
  enum Kind { Number, NotANumber, NotFinite };
  Kind kind = NotANumber;
  double value = 0;
};
LayoutReal ParseLayoutReal(QStringView text);

// A 32-bit decimal integer with optional blanks and sign; nothing when the text is none.
std::optional<int> ParseLayoutInteger(QStringView text);

// "True" or "False" in any letter case, or a number (0 false, anything else true);
// nothing otherwise.
std::optional<bool> ParseLayoutBoolean(QStringView text);

// "True" or "False".
QString FormatLayoutBoolean(bool value);
