// Rendering of a rich text into a picture at the design resolution.
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <algorithm>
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

}  // namespace


const TRichText::RenderCache& TRichText::Layout(int width, int percent, int neededHeight) const {
  constexpr size_t kKeep = 4;
  const QByteArray key = SaveRtf();
  RenderCache* hit = nullptr;
  for (const auto& e : caches_) {
    if (e->width == width && e->percent == percent && e->key == key) {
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
  c.width = width;
  c.percent = percent;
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
  QTextBlock b = doc_->findBlockByNumber(c.nextBlock);
  for (; b.isValid() && y < neededHeight; b = b.next()) {
    // An empty paragraph is as high as its mark's font; a line of text as its own fonts.
    const QTextBlock::iterator first = b.begin();
    const RunFormat mark = FromCharFormat(
        first.atEnd() ? b.charFormat() : first.fragment().charFormat(), default_);
    auto layout = std::make_unique<QTextLayout>(b.text(), RenderFont(mark, percent), DesignDevice());
    QTextOption opt;
    opt.setAlignment(ToQtAlignment(FromQtAlignment(b.blockFormat().alignment())));
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    opt.setUseDesignMetrics(true);
    opt.setTabStopDistance(std::max(1.0, kTabInches * kDesignDpi * percent / 100.0));
    layout->setTextOption(opt);
    QList<QTextLayout::FormatRange> ranges;
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.isValid()) continue;
      const RunFormat rf = FromCharFormat(f.charFormat(), default_);
      QTextLayout::FormatRange r;
      r.start = f.position() - b.position();
      r.length = f.length();
      r.format.setFont(RenderFont(rf, percent));
      r.format.setForeground(QColor::fromRgb(rf.hasColor ? rf.color : qRgb(0, 0, 0)));
      if (rf.hasBack && !IsWhite(rf.back)) r.format.setBackground(QColor::fromRgb(rf.back));
      ranges.append(r);
    }
    layout->setFormats(ranges);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    const int li = static_cast<int>(c.layouts.size());
    for (int n = 0;; ++n) {
      QTextLine line = layout->createLine();
      if (!line.isValid()) break;
      line.setLineWidth(std::max(1, width));
      line.setPosition(QPointF(0, y));
      const int h = std::max(1, static_cast<int>(std::ceil(line.height() - 1e-6)));
      c.lines.push_back({li, n, y, h});
      y += h;
    }
    layout->endLayout();
    c.layouts.push_back(std::move(layout));
    ++c.nextBlock;
  }
  c.height = y;
  c.complete = !b.isValid();
}

int TRichText::LayoutHeight(int width, int percent) const {
  return Layout(std::max(1, width), std::max(1, percent), INT_MAX).height;
}

void TRichText::Render(QImage& target, const QRect& rect, int percent) const {
  if (target.isNull() || rect.width() <= 0 || rect.height() <= 0) return;
  const RenderCache& c = Layout(rect.width(), std::max(1, percent), rect.height());
  QPainter p(&target);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  p.setClipRect(rect);
  p.translate(rect.topLeft());
  for (const RenderCache::Line& l : c.lines) {
    // Only lines that fit wholly are drawn; the first that does not ends the text.
    if (l.top + l.height > rect.height()) break;
    c.layouts[static_cast<size_t>(l.layout)]->lineAt(l.index).draw(&p, QPointF(0, 0));
  }
}

}  // namespace richtext
