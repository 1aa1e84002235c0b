#pragma once
// The character and paragraph formats that a rich text keeps, and how they sit in a
// QTextDocument: the character set of a run is a user property of its character format.
#include <QColor>
#include <QString>
#include <QTextCharFormat>
#include <cstdint>

namespace richtext {

// Windows colour value: red in the low byte (0x00BBGGRR).
using TColor = uint32_t;

// Style bits as fonts store them.
enum StyleBits : int { kBold = 1, kItalic = 2, kUnderline = 4, kStrikeOut = 8 };

enum class ParaAlignment { Left = 0, Right = 1, Center = 2, Justify = 3 };

// Property of a QTextCharFormat that holds the Windows character set of the run.
constexpr int kCharsetProperty = QTextFormat::UserProperty + 1;

// Sizes are kept in half points, as RTF writes them (\fs24 = 12 pt).
constexpr int kMinHalfPoints = 2;
constexpr int kMaxHalfPoints = 3276;
constexpr int kDefaultHalfPoints = 24;

struct RunFormat {
  QString family = QStringLiteral("Arial");
  int charset = 0;
  int halfPoints = kDefaultHalfPoints;
  int style = 0;                // StyleBits
  bool hasColor = false;        // false: automatic colour (black)
  QRgb color = 0xFF000000;
  bool hasBack = false;         // false: no background colour attribute
  QRgb back = 0xFFFFFFFF;

  bool operator==(const RunFormat&) const = default;
};

QTextCharFormat ToCharFormat(const RunFormat& f);
RunFormat FromCharFormat(const QTextCharFormat& f, const RunFormat& fallback = RunFormat());

Qt::Alignment ToQtAlignment(ParaAlignment a);
ParaAlignment FromQtAlignment(Qt::Alignment a);

inline TColor ToTColor(QRgb rgb) {
  return static_cast<TColor>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}
inline QRgb FromTColor(TColor c) {
  return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
              static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace richtext
