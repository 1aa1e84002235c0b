#include "platform/richtext/rich_format.h"

#include <QBrush>
#include <algorithm>

namespace richtext {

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
  return c;
}

RunFormat FromCharFormat(const QTextCharFormat& c, const RunFormat& fallback) {
  RunFormat f = fallback;
  const QVariant fam = c.property(QTextFormat::FontFamilies);
  if (fam.isValid()) {
    const QStringList l = fam.toStringList();
    const QString name = l.isEmpty() ? QString() : l.front().trimmed();
    if (!name.isEmpty()) f.family = name;
  }
  if (c.hasProperty(QTextFormat::FontPointSize)) {
    const double pt = c.fontPointSize();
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
  return f;
}

Qt::Alignment ToQtAlignment(ParaAlignment a) {
  switch (a) {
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
