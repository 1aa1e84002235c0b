/*
 * Translates run and paragraph formats to Qt's character and block formats and back, maps
 * alignments, and works out how large a picture stands in the text. A run property missing from
 * the Qt format means "take the fallback's", so what the writing side leaves out decides what the
 * reading side returns. Paragraph measures travel as a list of twips in a user property, and
 * reading uses that list alone, never the rounded-off pixel margins set beside it. ResolveFormat
 * chains both run conversions and remembers recent results per thread.
 */
#include "platform/richtext/rich_format.h"

#include <array>

#include <QBrush>
#include <algorithm>

namespace richtext {

// Weight, italic, underline and strike-out are set even when off, so a plain run does not pick up
// a bold fallback when read back. Colours, vertical position and raise are set only when the run
// has them; left out, they come from the fallback.
QTextCharFormat ToCharFormat(const RunFormat& f) {
  QTextCharFormat c;
  c.setFontFamilies(QStringList{f.family});
  c.setFontPointSize(f.halfPoints / 2.0);
  c.setProperty(kCharsetProperty, f.charset);
  c.setFontWeight((f.style & kBold) ? QFont::Bold : QFont::Normal);
  c.setFontItalic((f.style & kItalic) != 0);
  c.setFontUnderline((f.style & kUnderline) != 0);
  c.setFontStrikeOut((f.style & kStrikeOut) != 0);
  if (f.hasColor) c.setForeground(QColor::fromRgb(f.color));
  if (f.hasBack) c.setBackground(QColor::fromRgb(f.back));
  if (f.vertical == kSuperscript) c.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  if (f.vertical == kSubscript) c.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  if (f.raise != 0) c.setProperty(kRaiseProperty, f.raise);
  return c;
}

RunFormat FromCharFormat(const QTextCharFormat& c, const RunFormat& fallback) {
  RunFormat f = fallback;
  const QVariant fam = c.property(QTextFormat::FontFamilies);
  // Only the first family counts, and a blank name leaves the fallback's in place.
  if (fam.isValid()) {
    const QStringList l = fam.toStringList();
    const QString name = l.isEmpty() ? QString() : l.front().trimmed();
    if (!name.isEmpty()) f.family = name;
  }
  if (c.hasProperty(QTextFormat::FontPointSize)) {
    const double pt = c.fontPointSize();
    // Adding 0.5 before the cast rounds to the nearest half point: 11.3 pt gives 23.1, cut to 23.
    // The clamp then holds the result within 2 to 3276.
    f.halfPoints = std::clamp(static_cast<int>(pt * 2.0 + 0.5), kMinHalfPoints, kMaxHalfPoints);
  }
  if (c.hasProperty(kCharsetProperty)) f.charset = std::clamp(c.intProperty(kCharsetProperty), 0, 255);
  int style = 0;
  if (c.hasProperty(QTextFormat::FontWeight) ? c.fontWeight() >= QFont::DemiBold : (fallback.style & kBold))
    style |= kBold;
  if (c.hasProperty(QTextFormat::FontItalic) ? c.fontItalic() : (fallback.style & kItalic)) style |= kItalic;
  if (c.hasProperty(QTextFormat::TextUnderlineStyle) || c.hasProperty(QTextFormat::FontUnderline)
          ? c.fontUnderline() : (fallback.style & kUnderline))
    style |= kUnderline;
  if (c.hasProperty(QTextFormat::FontStrikeOut) ? c.fontStrikeOut() : (fallback.style & kStrikeOut))
    style |= kStrikeOut;
  f.style = style;
  // Three cases: a real brush gives its colour, an explicit NoBrush switches the colour off, and
  // no property at all keeps the fallback's.
  if (c.hasProperty(QTextFormat::ForegroundBrush) && c.foreground().style() != Qt::NoBrush) {
    f.hasColor = true;
    f.color = c.foreground().color().rgb();
  } else if (c.hasProperty(QTextFormat::ForegroundBrush)) {
    f.hasColor = false;
  }
  if (c.hasProperty(QTextFormat::BackgroundBrush) && c.background().style() != Qt::NoBrush) {
    f.hasBack = true;
    f.back = c.background().color().rgb();
  } else if (c.hasProperty(QTextFormat::BackgroundBrush)) {
    f.hasBack = false;
  }
  if (c.hasProperty(QTextFormat::TextVerticalAlignment)) {
    const auto v = c.verticalAlignment();
    f.vertical = v == QTextCharFormat::AlignSuperScript ? kSuperscript
               : v == QTextCharFormat::AlignSubScript   ? kSubscript
                                                        : kOnLine;
  }
  if (c.hasProperty(kRaiseProperty)) f.raise = std::clamp(c.intProperty(kRaiseProperty), -3276, 3276);
  return f;
}

void ApplyParaFormat(QTextBlockFormat& block, const ParaFormat& f) {
  if (f.IsDefault()) {
    block.clearProperty(kParaProperty);
    return;
  }
  // Seven fixed values, then two for each tab stop; ParaFormatOf reads them by index, so the order
  // must match there. One tab stop makes a list of nine.
  QVariantList v{f.leftIndent, f.rightIndent, f.firstIndent, f.spaceBefore, f.spaceAfter,
                 f.lineSpacing, f.lineMultiple ? 1 : 0};
  for (const TabStop& t : f.tabs) v << t.position << static_cast<int>(t.kind);
  block.setProperty(kParaProperty, v);
  block.setLeftMargin(TwipsToPixels(f.leftIndent, 100));
  block.setRightMargin(TwipsToPixels(f.rightIndent, 100));
  block.setTextIndent(TwipsToPixels(f.firstIndent, 100));
  block.setTopMargin(TwipsToPixels(f.spaceBefore, 100));
  block.setBottomMargin(TwipsToPixels(f.spaceAfter, 100));
}

ParaFormat ParaFormatOf(const QTextBlockFormat& block) {
  ParaFormat f;
  const QVariantList v = block.property(kParaProperty).toList();
  // A block without the property yields an empty list and so the default format.
  if (v.size() < 7) return f;
  f.leftIndent = v[0].toInt();
  f.rightIndent = v[1].toInt();
  f.firstIndent = v[2].toInt();
  f.spaceBefore = v[3].toInt();
  f.spaceAfter = v[4].toInt();
  f.lineSpacing = v[5].toInt();
  f.lineMultiple = v[6].toInt() != 0;
  // Stops at a position that has no kind after it, and clamps the kind so that the cast gives a
  // declared TabKind.
  for (qsizetype i = 7; i + 1 < v.size(); i += 2)
    f.tabs.push_back(TabStop{v[i].toInt(), static_cast<TabKind>(std::clamp(v[i + 1].toInt(), 0, 3))});
  return f;
}

namespace {
// A size in twips from a source size, when no wanted size is given: pixels at 96 per inch, or
// hundredths of a millimetre for metafiles.
int SourceTwips(int size, int kind) {
  if (kind == RtfPicture::Wmf || kind == RtfPicture::Emf) return static_cast<int>(size * 1440LL / 2540);
  return static_cast<int>(size * 1440LL / 96);
}
// Multiplies in 64 bits, then limits the result to 0 through 144000 twips (100 inches).
int Scaled(int twips, int percent) { return static_cast<int>(std::clamp<long long>(twips * 1LL * percent / 100, 0, 1440 * 100)); }
}  // namespace

int RtfPicture::WidthTwips() const {
  // The wanted size wins, then the stated source size, then the decoded image's. A PNG with picw
  // 192, no goalw and scalex 50 gives 2880, then 1440 twips.
  const int base = goalw > 0 ? goalw : SourceTwips(picw > 0 ? picw : image.width(), kind);
  return Scaled(base, scalex);
}

int RtfPicture::HeightTwips() const {
  const int base = goalh > 0 ? goalh : SourceTwips(pich > 0 ? pich : image.height(), kind);
  return Scaled(base, scaley);
}

Qt::Alignment ToQtAlignment(ParaAlignment a) {
  switch (a) {
    // AlignAbsolute keeps Qt from swapping left and right in right-to-left paragraphs.
    case ParaAlignment::Right: return Qt::AlignRight | Qt::AlignAbsolute;
    case ParaAlignment::Center: return Qt::AlignHCenter;
    case ParaAlignment::Justify: return Qt::AlignJustify;
    case ParaAlignment::Left: break;
  }
  return Qt::AlignLeft | Qt::AlignAbsolute;
}

ParaAlignment FromQtAlignment(Qt::Alignment a) {
  if (a & Qt::AlignJustify) return ParaAlignment::Justify;
  if (a & Qt::AlignHCenter) return ParaAlignment::Center;
  if (a & Qt::AlignRight) return ParaAlignment::Right;
  return ParaAlignment::Left;
}

}  // namespace richtext

namespace richtext {

RunFormat ResolveFormat(const RunFormat& f, const RunFormat& fallback) {
  // The last few pairs of this thread: a design's texts use a handful of formats.
  struct Entry { RunFormat format, fallback, resolved; };
  thread_local std::array<Entry, 8> recent;
  thread_local size_t used = 0, next = 0;
  for (size_t i = 0; i < used; ++i)
    if (recent[i].format == f && recent[i].fallback == fallback) return recent[i].resolved;
  // Not always equal to f: a run without a colour comes back with the fallback's.
  RunFormat resolved = FromCharFormat(ToCharFormat(f), fallback);
  recent[next] = Entry{f, fallback, resolved};
  // The slots are overwritten in turn, oldest stored first, whatever was looked up since. When
  // next wraps to 0 all eight are filled, and used stays at 8 from then on.
  next = (next + 1) % recent.size();
  used = std::max(used, next == 0 ? recent.size() : next);
  return resolved;
}

}  // namespace richtext
