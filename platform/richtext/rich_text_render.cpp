// Rendering of a rich text into a picture at the design resolution.
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "platform/base/delphi_math.h"
#include "platform/richtext/rich_text.h"
#include "platform/richtext/render_cache.h"

namespace richtext {

namespace {

constexpr int kDesignDpi = 96;
// A default tab stop every half inch, as rich edits place them.
constexpr double kTabInches = 0.5;

// A paint device at the design resolution: text is measured the same on every machine.
QPaintDevice* DesignDevice() {
  static QImage device = [] {
    QImage img(1, 1, QImage::Format_RGB32);
    const int dpm = static_cast<int>(std::lround(kDesignDpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    return img;
  }();
  return &device;
}

QFont RenderFont(const RunFormat& f, int percent) {
  QFont font(f.family);
  const int hp = ScaleHalfPoints(f.halfPoints, percent);
  // Points at 96 pixels per inch: half points x 96 / 144.
  const int px = std::max(1, static_cast<int>(qmath::RoundHalfEven(hp * double{kDesignDpi} / 144.0)));
  font.setPixelSize(px);
  font.setBold((f.style & kBold) != 0);
  font.setItalic((f.style & kItalic) != 0);
  font.setUnderline((f.style & kUnderline) != 0);
  font.setStrikeOut((f.style & kStrikeOut) != 0);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
  // Unhinted outlines scale with the zoom, so a text breaks its lines at the same words on
  // the screen and at output resolution.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

bool IsWhite(QRgb c) { return (c & 0xFFFFFFu) == 0xFFFFFFu; }

// The last texts found within the layout's limits or beyond them, by the RTF they save and
// their default format: a text object sets and clears its background around every drawing, so
// the text it draws is a new state each time with the bytes of the last one.
struct KnownLimits {
  QByteArray rtf;
  RunFormat fallback;
  bool within = true;
};
constexpr qsizetype kMaxKnownLimitsBytes = 256 * 1024;  // larger texts are not kept
std::array<KnownLimits, 8>& RecentLimits() {
  thread_local std::array<KnownLimits, 8> recent;
  return recent;
}
thread_local size_t nextKnownLimits = 0;

}  // namespace


void TRichText::ViewOf(const QTextBlock& b, ParaView& view) const {
  view.text = b.text();
  view.alignment = FromQtAlignment(b.blockFormat().alignment());
  view.para = ParaFormatOf(b.blockFormat());
  view.runs.clear();
  const QTextBlock::iterator first = b.begin();
  view.mark = FromCharFormat(first.atEnd() ? b.charFormat() : first.fragment().charFormat(), default_);
  for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
    const QTextFragment f = it.fragment();
    if (!f.isValid()) continue;
    view.runs.push_back({f.position() - b.position(), f.length(), FromCharFormat(f.charFormat(), default_),
                         f.charFormat().property(kPictureProperty).value<RtfPicturePtr>()});
  }
}

void TRichText::ViewOf(const RtfParagraph& p, ParaView& view) const {
  // As a document filled with the paragraph holds it: empty runs left out, each picture a
  // fragment of its own, and text runs of equal character formats one fragment.
  view.text.clear();
  view.alignment = FromQtAlignment(ToQtAlignment(p.alignment));
  view.para = ParaFormat();
  if (!p.format.IsDefault()) {
    QTextBlockFormat bf;
    ApplyParaFormat(bf, p.format);
    view.para = ParaFormatOf(bf);
  }
  view.runs.clear();
  const RtfRun* previous = nullptr;  // the text run the last fragment was made of
  for (const RtfRun& r : p.runs) {
    const int start = static_cast<int>(view.text.size());
    if (r.picture) {
      view.text += QChar(0xFFFC);
      view.runs.push_back({start, 1, ResolveFormat(r.format, default_), r.picture});
      previous = nullptr;
      continue;
    }
    if (r.text.isEmpty()) continue;
    view.text += r.text;
    const int n = static_cast<int>(r.text.size());
    if (previous != nullptr &&
        (previous->format == r.format || ToCharFormat(previous->format) == ToCharFormat(r.format))) {
      view.runs.back().length += n;
    } else {
      view.runs.push_back({start, n, ResolveFormat(r.format, default_), nullptr});
      previous = &r;
    }
  }
  view.mark = view.runs.empty() ? ResolveFormat(p.markFormat, default_) : view.runs.front().format;
}

const TRichText::RenderCache& TRichText::Layout(int width, int percent, int neededHeight,
                                                Backgrounds backgrounds) const {
  constexpr size_t kKeep = 4;
  const QByteArray key = SaveRtf();
  RenderCache* hit = nullptr;
  for (const auto& e : caches_) {
    if (e->width == width && e->percent == percent && e->backgrounds == backgrounds && e->key == key) {
      hit = e.get();
      break;
    }
  }
  if (hit) {
    hit->lastUse = ++cacheClock_;
    ExtendLayout(*hit, neededHeight);
    return *hit;
  }
  RenderCache* slot = nullptr;
  if (caches_.size() < kKeep) {
    caches_.push_back(std::make_unique<RenderCache>());
    slot = caches_.back().get();
  } else {
    slot = std::min_element(caches_.begin(), caches_.end(), [](const auto& a, const auto& b) {
             return a->lastUse < b->lastUse;
           })->get();
  }
  RenderCache& c = *slot;
  c.lastUse = ++cacheClock_;
  c.key = key;
  c.layouts.clear();
  c.lines.clear();
  c.pictures.clear();
  c.width = width;
  c.percent = percent;
  c.backgrounds = backgrounds;
  c.height = 0;
  c.nextBlock = 0;
  c.complete = false;
  ExtendLayout(c, neededHeight);
  return c;
}

// Lays out further paragraphs until the lines reach neededHeight (a text far longer than its
// box costs only what shows) or the text ends.
void TRichText::ExtendLayout(RenderCache& c, int neededHeight) const {
  if (c.complete || c.height >= neededHeight) return;
  const int width = c.width, percent = c.percent;
  int y = c.height;
  // A shared text is laid out from its content, any other from its document's blocks: the
  // two give the same paragraphs and the same runs (a document's fragments).
  const RtfContent* content = DirectContent();
  const bool direct = content != nullptr;
  const std::vector<RtfParagraph>* paragraphs = direct ? &content->paragraphs : nullptr;
  const int count = direct ? static_cast<int>(paragraphs->size()) : Doc()->blockCount();
  QTextBlock b = direct ? QTextBlock() : Doc()->findBlockByNumber(c.nextBlock);
  const bool leave = c.backgrounds == Backgrounds::Leave;
  ParaView view;
  for (; c.nextBlock < count && y < neededHeight; ++c.nextBlock) {
    if (direct) {
      ViewOf((*paragraphs)[static_cast<size_t>(c.nextBlock)], view);
    } else {
      ViewOf(b, view);
      b = b.next();
    }
    const ParaFormat& para = view.para;
    auto px = [percent](int twips) { return TwipsToPixels(twips, percent); };
    // An empty paragraph is as high as its mark's font; a line of text as its own fonts.
    const RunFormat& mark = view.mark;
    // A picture stands in the line as a no-break space as wide as the picture.
    QString& text = view.text;
    std::vector<std::pair<int, RtfPicturePtr>> pictures;   // position in the paragraph, picture
    struct Raised { int start, end; double top; };          // a raised run: how far above the baseline it reaches
    std::vector<Raised> raised;
    QTextOption opt;
    opt.setAlignment(ToQtAlignment(view.alignment));
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    opt.setUseDesignMetrics(true);
    opt.setTabStopDistance(std::max(1.0, kTabInches * kDesignDpi * percent / 100.0));
    if (!para.tabs.empty()) {
      QList<QTextOption::Tab> tabs;
      for (const TabStop& t : para.tabs) {
        const auto type = t.kind == TabKind::Right    ? QTextOption::RightTab
                          : t.kind == TabKind::Center ? QTextOption::CenterTab
                          : t.kind == TabKind::Decimal ? QTextOption::DelimiterTab
                                                       : QTextOption::LeftTab;
        tabs.append(QTextOption::Tab(px(t.position), type, t.kind == TabKind::Decimal ? QChar('.') : QChar()));
      }
      opt.setTabs(tabs);
    }
    // With backgrounds left unpainted, runs that differ in nothing else are one run, as they
    // are in a text whose background attributes were all made white.
    std::vector<ParaRun>& runs = view.runs;
    if (leave) {
      size_t kept = 0;
      for (size_t i = 0; i < runs.size(); ++i) {
        ParaRun& r = runs[i];
        r.format.hasBack = false;
        r.format.back = RunFormat().back;
        if (kept > 0) {
          ParaRun& last = runs[kept - 1];
          if (!r.picture && !last.picture && last.format == r.format && last.start + last.length == r.start) {
            last.length += r.length;
            continue;
          }
        }
        if (kept != i) runs[kept] = std::move(r);
        ++kept;
      }
      runs.resize(kept);
    }
    QList<QTextLayout::FormatRange> ranges;
    for (const ParaRun& run : runs) {
      const RunFormat& rf = run.format;
      const RtfPicturePtr& picture = run.picture;
      const int start = run.start;
      if (picture) {
        const QFont font = RenderFont(rf, percent);
        const double spaceWidth = QFontMetricsF(font, DesignDevice()).horizontalAdvance(QChar(0x00A0));
        for (int i = 0; i < run.length; ++i) {
          if (text[start + i] != QChar(0xFFFC)) continue;
          text[start + i] = QChar(0x00A0);
          pictures.emplace_back(start + i, picture);
          QTextLayout::FormatRange r;
          r.start = start + i;
          r.length = 1;
          QFont wide = font;
          wide.setLetterSpacing(QFont::AbsoluteSpacing, px(picture->WidthTwips()) - spaceWidth);
          r.format.setFont(wide);
          ranges.append(r);
        }
        continue;
      }
      QTextLayout::FormatRange r;
      r.start = start;
      r.length = run.length;
      r.format.setFont(RenderFont(rf, percent));
      r.format.setForeground(QColor::fromRgb(rf.hasColor ? rf.color : qRgb(0, 0, 0)));
      if (rf.hasBack && !IsWhite(rf.back)) r.format.setBackground(QColor::fromRgb(rf.back));
      if (rf.vertical == kSuperscript) r.format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
      if (rf.vertical == kSubscript) r.format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
      if (rf.raise != 0) {
        r.format.setBaselineOffset(100.0 * rf.raise / std::max(1, rf.halfPoints));
        const double lift = rf.raise * double{kDesignDpi} / 144.0 * percent / 100.0;
        if (lift > 0) raised.push_back({r.start, r.start + r.length, QFontMetricsF(r.format.font(), DesignDevice()).ascent() + lift});
      }
      ranges.append(r);
    }
    auto layout = std::make_unique<QTextLayout>(text, RenderFont(mark, percent), DesignDevice());
    layout->setTextOption(opt);
    layout->setFormats(ranges);
    layout->setCacheEnabled(true);
    y += static_cast<int>(std::lround(px(para.spaceBefore)));
    const double left = px(para.leftIndent), right = px(para.rightIndent), firstIndent = px(para.firstIndent);
    layout->beginLayout();
    const int li = static_cast<int>(c.layouts.size());
    for (int n = 0;; ++n) {
      QTextLine line = layout->createLine();
      if (!line.isValid()) break;
      const double x = std::max(0.0, left + (n == 0 ? firstIndent : 0.0));
      // Placed before it is filled, so that tab stops count from the left margin.
      line.setPosition(QPointF(x, y));
      line.setLineWidth(std::max(1.0, width - x - right));
      // A picture on the line sits on its baseline and may make the line taller.
      const int firstPicture = static_cast<int>(c.pictures.size());
      double ascent = line.ascent();
      for (const auto& [pos, picture] : pictures) {
        if (pos < line.textStart() || pos >= line.textStart() + line.textLength()) continue;
        const double w = px(picture->WidthTwips()), h = px(picture->HeightTwips());
        ascent = std::max(ascent, h);
        c.pictures.push_back({picture, QRectF(line.cursorToX(pos), 0, w, h)});
      }
      const int pictureCount = static_cast<int>(c.pictures.size()) - firstPicture;
      for (const Raised& r : raised)
        if (r.start < line.textStart() + line.textLength() && r.end > line.textStart()) ascent = std::max(ascent, r.top);
      const double natural = ascent + line.descent();
      double height = std::max(1.0, std::ceil(natural - 1e-6));
      if (para.lineSpacing != 0 && para.lineMultiple) {
        height = std::max(1.0, std::ceil(natural * para.lineSpacing / 240.0 - 1e-6));
      } else if (para.lineSpacing > 0) {
        height = std::max(height, std::ceil(px(para.lineSpacing) - 1e-6));
      } else if (para.lineSpacing < 0) {
        height = std::max(1.0, std::ceil(px(-para.lineSpacing) - 1e-6));
      }
      const int shift = static_cast<int>(std::lround(ascent - line.ascent()));
      for (int i = firstPicture; i < firstPicture + pictureCount; ++i) {
        QRectF& r = c.pictures[static_cast<size_t>(i)].rect;
        r.moveTop(y + ascent - r.height());
      }
      c.lines.push_back({li, n, y, static_cast<int>(height), shift, firstPicture, pictureCount});
      y += static_cast<int>(height);
    }
    layout->endLayout();
    y += static_cast<int>(std::lround(px(para.spaceAfter)));
    c.layouts.push_back(std::move(layout));
  }
  c.height = y;
  c.complete = c.nextBlock >= count;
}

bool TRichText::WithinLayoutLimits() const {
  if (limitsGeneration_ == generation_) return withinLimits_;
  // The layout takes the saved RTF as its key too, so saving costs nothing more.
  const QByteArray rtf = SaveRtf();
  for (const KnownLimits& k : RecentLimits()) {
    if (!k.rtf.isEmpty() && k.rtf == rtf && k.fallback == default_) {
      withinLimits_ = k.within;
      limitsGeneration_ = generation_;
      return k.within;
    }
  }
  // The height bound: every character on a line of its own, a line as high as twice its font's
  // size (and a raised run its rise higher), a picture as high as itself, with the paragraphs'
  // spacing.
  const auto lineBound = [](const RunFormat& f) {
    return (2.0 * f.halfPoints + std::abs(f.raise)) * kDesignDpi / 144.0;
  };
  const auto line = [](const ParaFormat& para, double natural) {
    if (para.lineSpacing != 0 && para.lineMultiple) return natural * std::abs(para.lineSpacing) / 240.0;
    if (para.lineSpacing > 0) return std::max(natural, TwipsToPixels(para.lineSpacing, 100));
    if (para.lineSpacing < 0) return TwipsToPixels(-para.lineSpacing, 100);
    return natural;
  };
  // The font names met, case-folded; a run in the family of the run before adds none, and
  // counting stops once there are more than the limit.
  std::vector<QString> fonts;
  QString lastFamily;
  bool anyFamily = false;
  const auto addFont = [&](const QString& family) {
    if ((anyFamily && family == lastFamily) || fonts.size() > size_t(kMaxLayoutFonts)) return;
    anyFamily = true;
    lastFamily = family;
    QString folded = family.toCaseFolded();
    if (std::find(fonts.begin(), fonts.end(), folded) == fonts.end()) fonts.push_back(std::move(folded));
  };
  double height = 0;
  const auto addRun = [&](const ParaFormat& para, const RunFormat& format, int length,
                          const RtfPicture* picture) {
    addFont(format.family);
    double natural = lineBound(format);
    if (picture != nullptr) natural = std::max(natural, TwipsToPixels(picture->HeightTwips(), 100));
    height += length * line(para, natural);
  };
  const auto within = [&] {
    return fonts.size() <= size_t(kMaxLayoutFonts) && height <= kMaxLayoutHeight;
  };
  bool ok = true;
  if (const RtfContent* content = DirectContent()) {
    // The paragraphs as read, run by run: what a document filled with them would hold (empty
    // runs left out), without building it.
    for (const RtfParagraph& p : content->paragraphs) {
      height += TwipsToPixels(p.format.spaceBefore, 100) + TwipsToPixels(p.format.spaceAfter, 100);
      const RunFormat* previous = nullptr;
      RunFormat resolved;
      for (const RtfRun& r : p.runs) {
        if (!r.picture && r.text.isEmpty()) continue;
        if (previous == nullptr || !(*previous == r.format)) resolved = ResolveFormat(r.format, default_);
        previous = &r.format;
        addRun(p.format, resolved, r.picture ? 1 : static_cast<int>(r.text.size()), r.picture.get());
      }
      if (previous == nullptr) {
        const RunFormat mark = ResolveFormat(p.markFormat, default_);
        addFont(mark.family);
        height += line(p.format, lineBound(mark));
      }
      if (!(ok = within())) break;
    }
  } else {
    ParaView view;
    for (QTextBlock b = Doc()->begin(); b.isValid() && ok; b = b.next()) {
      ViewOf(b, view);
      height += TwipsToPixels(view.para.spaceBefore, 100) + TwipsToPixels(view.para.spaceAfter, 100);
      addFont(view.mark.family);
      if (view.runs.empty()) height += line(view.para, lineBound(view.mark));
      for (const ParaRun& run : view.runs) addRun(view.para, run.format, run.length, run.picture.get());
      ok = within();
    }
  }
  withinLimits_ = ok;
  limitsGeneration_ = generation_;
  if (!rtf.isEmpty() && rtf.size() <= kMaxKnownLimitsBytes) {
    RecentLimits()[nextKnownLimits] = KnownLimits{rtf, default_, ok};
    nextKnownLimits = (nextKnownLimits + 1) % RecentLimits().size();
  }
  return ok;
}

int TRichText::LayoutHeight(int width, int percent) const {
  if (!WithinLayoutLimits()) return 0;
  return Layout(std::max(1, width), std::max(1, percent), INT_MAX, Backgrounds::Paint).height;
}

int TRichText::RenderTop(int width, int height, int percent, Backgrounds backgrounds, int first,
                         int last) const {
  if (width <= 0 || height <= 0 || !WithinLayoutLimits()) return std::max(0, first);
  const RenderCache& c = Layout(width, std::max(1, percent), height, backgrounds);
  int top = first;
  for (const RenderCache::Line& l : c.lines) {
    if (l.top + l.height > height) break;  // not drawn (Render ends there)
    // The rows the line may draw into: its box, its glyphs' outlines (drawn moved down by the
    // line's shift) and its pictures, and two rows more for the rounding of their edges.
    double above = l.top, below = l.top + l.height;
    const QTextLine line = c.layouts[static_cast<size_t>(l.layout)]->lineAt(l.index);
    for (const QGlyphRun& run : line.glyphRuns()) {
      const QRectF r = run.boundingRect();
      above = std::min(above, r.top() + l.shift);
      below = std::max(below, r.bottom() + l.shift);
    }
    for (int i = l.firstPicture; i < l.firstPicture + l.pictureCount; ++i) {
      const QRectF& r = c.pictures[static_cast<size_t>(i)].rect;
      above = std::min(above, r.top());
      below = std::max(below, r.bottom());
    }
    const int reachTop = static_cast<int>(std::floor(above)) - 2;
    const int reachBottom = static_cast<int>(std::ceil(below)) + 2;
    if (reachBottom > first && reachTop < last) top = std::min(top, reachTop);
  }
  return std::max(0, top);
}

void TRichText::Render(QImage& target, const QRect& rect, int percent, Backgrounds backgrounds) const {
  if (target.isNull() || rect.width() <= 0 || rect.height() <= 0 || !WithinLayoutLimits()) return;
  const RenderCache& c = Layout(rect.width(), std::max(1, percent), rect.height(), backgrounds);
  QPainter p(&target);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  p.setClipRect(rect);
  p.translate(rect.topLeft());
  for (const RenderCache::Line& l : c.lines) {
    // Only lines that fit wholly are drawn; the first that does not ends the text.
    if (l.top + l.height > rect.height()) break;
    c.layouts[static_cast<size_t>(l.layout)]->lineAt(l.index).draw(&p, QPointF(0, l.shift));
    for (int i = l.firstPicture; i < l.firstPicture + l.pictureCount; ++i) {
      const RenderCache::Picture& pic = c.pictures[static_cast<size_t>(i)];
      if (!pic.picture->image.isNull()) {
        p.drawImage(pic.rect, pic.picture->image);
      } else {
        p.setPen(QColor(128, 128, 128));
        p.setBrush(Qt::NoBrush);
        p.drawRect(pic.rect.adjusted(0, 0, -1, -1));
      }
    }
  }
}

}  // namespace richtext
