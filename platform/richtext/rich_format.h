#pragma once
// The character and paragraph formats that a rich text keeps, and how they sit in a
// QTextDocument: the character set of a run is a user property of its character format.
#include <QColor>
#include <QImage>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <cstdint>
#include <memory>
#include <vector>

namespace richtext {

// Windows colour value: red in the low byte (0x00BBGGRR).
using TColor = uint32_t;

// Style bits as fonts store them.
enum StyleBits : int { kBold = 1, kItalic = 2, kUnderline = 4, kStrikeOut = 8 };

enum class ParaAlignment { Left = 0, Right = 1, Center = 2, Justify = 3 };

// Property of a QTextCharFormat that holds the Windows character set of the run.
constexpr int kCharsetProperty = QTextFormat::UserProperty + 1;
// Property of a QTextCharFormat: how far the run is raised (negative: lowered), in half points.
constexpr int kRaiseProperty = QTextFormat::UserProperty + 2;
// Property of a QTextBlockFormat: the paragraph's indents, spacing and tab stops in twips, as
// the RTF gave them (the block's own margins hold the same lengths in pixels, for an editor).
constexpr int kParaProperty = QTextFormat::UserProperty + 3;
// Property of a QTextImageFormat: the picture as the RTF held it (RtfPicturePtr).
constexpr int kPictureProperty = QTextFormat::UserProperty + 4;

// Twips (1/1440 inch) in pixels at the design resolution, at a zoom in percent.
inline double TwipsToPixels(int twips, int percent) { return twips * 96.0 / 1440.0 * percent / 100.0; }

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
  int vertical = 0;             // 0 on the line, 1 superscript, 2 subscript
  int raise = 0;                // half points up (negative: down)

  bool operator==(const RunFormat&) const = default;
};

enum VerticalPosition { kOnLine = 0, kSuperscript = 1, kSubscript = 2 };

// A tab stop: position in twips from the left margin, and how text aligns on it.
enum class TabKind { Left = 0, Center = 1, Right = 2, Decimal = 3 };
struct TabStop {
  int position = 0;
  TabKind kind = TabKind::Left;
  bool operator==(const TabStop&) const = default;
};

// Indents, spacing and tab stops of a paragraph, in twips as RTF gives them.
struct ParaFormat {
  int leftIndent = 0;
  int rightIndent = 0;
  int firstIndent = 0;     // of the first line, from the left indent (negative: hanging)
  int spaceBefore = 0;
  int spaceAfter = 0;
  int lineSpacing = 0;     // 0 single; > 0 at least; < 0 exactly; with lineMultiple 240ths of a line
  bool lineMultiple = false;
  std::vector<TabStop> tabs;   // custom stops, in order; none: every half inch
  bool operator==(const ParaFormat&) const = default;
  bool IsDefault() const { return *this == ParaFormat(); }
};

// The block format properties of a paragraph format, and back.
void ApplyParaFormat(QTextBlockFormat& block, const ParaFormat& f);
ParaFormat ParaFormatOf(const QTextBlockFormat& block);

// A picture embedded in a text, kept with the bytes and sizes it came with so that it is written
// back unchanged.
struct RtfPicture {
  enum Kind { Png = 0, Jpeg = 1, Emf = 2, Wmf = 3, Dib = 4 };
  int kind = Png;
  int kindParam = 0;       // the mapping mode of a metafile, the bits per pixel of a DIB
  int picw = 0, pich = 0;  // source size (pixels; hundredths of a millimetre for metafiles)
  int goalw = 0, goalh = 0;  // wanted size in twips; 0: not given
  int scalex = 100, scaley = 100;  // percent
  QByteArray data;
  QImage image;            // decoded; null when the bytes could not be decoded
  // The size the picture takes in the text, in twips.
  int WidthTwips() const;
  int HeightTwips() const;
};
using RtfPicturePtr = std::shared_ptr<const RtfPicture>;

// Decodes a picture's bytes (through the imaging layer) into its image; a picture whose bytes
// cannot be decoded keeps a null image and is drawn as an empty frame of its size.
void DecodePicture(RtfPicture& picture);

QTextCharFormat ToCharFormat(const RunFormat& f);
RunFormat FromCharFormat(const QTextCharFormat& f, const RunFormat& fallback = RunFormat());
// The format a run of format f reads back with from a document (FromCharFormat(ToCharFormat(f),
// fallback)), without making a character format each time the same pair is asked for.
RunFormat ResolveFormat(const RunFormat& f, const RunFormat& fallback);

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

Q_DECLARE_METATYPE(richtext::RtfPicturePtr)
