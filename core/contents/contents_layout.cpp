#include "core/contents/contents_layout.h"

#include "core/common/globals.h"
#include "platform/base/delphi_math.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace core {

namespace {

constexpr int kMaxColumns = 255;
// A gap that never counts as an obstacle.
constexpr int64_t kNoGap = -100;

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// Characters below this code point that are not controls are set one glyph per character,
// so a text of them measures as the sum of its characters' advances.
constexpr char16_t kSimpleLimit = 0x0250;

// Everything one font needs during the flow.
struct FlowFont {
  QFont font;           // at the zoom
  int height100 = 0;    // character height at 100 %, design pixels (positive)
  int height = 0;       // character height at the zoom, truncated (positive)
  double exact = 0.0;   // the untruncated zoomed height
  QFontMetrics metrics{QFont()};
  QFontMetricsF metricsF{QFont()};
  // Advances of simple characters, measured when first met (negative: not yet).
  mutable std::vector<double> advances;

  double Advance(char16_t c) const {
    double& a = advances[c];
    if (a < 0) a = metricsF.horizontalAdvance(QChar(c));
    return a;
  }
  static bool IsSimple(const QString& text) {
    for (QChar ch : text) {
      const char16_t c = ch.unicode();
      if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c >= kSimpleLimit) return false;
    }
    return true;
  }
  // Whole pixels as the text engine rounds a width.
  static int Pixels(double w) { return int(std::floor(w + 0.5)); }

  // The longest start of text that is at most avail pixels wide. Simple texts are summed from cached advances; others are
  // measured by the text engine and cut by bisection over the length, as widths grow with
  // the length.
  QString Fit(const QString& text, int avail) const {
    if (IsSimple(text)) {
      double sum = 0.0;
      for (qsizetype i = 0; i < text.size(); ++i) {
        const double next = sum + Advance(text.at(i).unicode());
        if (Pixels(next) > avail) return text.left(i);
        sum = next;
      }
      return text;
    }
    if (metrics.horizontalAdvance(text) <= avail) return text;
    if (avail < 0) return QString();
    qsizetype lo = 0, hi = text.size();  // lo fits, hi does not
    while (hi - lo > 1) {
      const qsizetype mid = lo + (hi - lo) / 2;
      if (metrics.horizontalAdvance(text.left(mid)) <= avail)
        lo = mid;
      else
        hi = mid;
    }
    if (lo > 0 && text.at(lo - 1).isHighSurrogate()) --lo;  // never half a character
    return text.left(lo);
  }
};

FlowFont MakeFlowFont(const QFont& base, int zoom) {
  FlowFont f;
  f.height100 = ListFontPixelHeight(base);
  f.exact = double(f.height100) * zoom / 100.0;
  f.height = qmath::Trunc(f.exact);
  f.font = base;
  f.font.setPixelSize(std::max(1, f.height));
  // Lines are measured and set without pair kerning, so that a line's width is the sum of
  // its characters' widths wherever it is cut.
  f.font.setKerning(false);
  f.metrics = QFontMetrics(f.font);
  f.metricsF = QFontMetricsF(f.font);
  f.advances.assign(kSimpleLimit, -1.0);
  return f;
}

class Flow {
 public:
  Flow(const std::vector<TListPart>& parts, const TListSettings& s, TListLayout& out)
      : parts_(parts), out_(out),
        columns_(std::clamp(s.Columns, 1, kMaxColumns)),
        zoom_(std::max(1, s.Zoom)),
        listIndent_(s.ListIndent),
        margin_(zoom_ * 10 / 100),
        group_(MakeFlowFont(s.GroupFont, zoom_)),
        item_(MakeFlowFont(s.ItemFont, zoom_)) {}

  void Run(const TFileList& list) {
    if (!NextListSide()) {
      out_.EntriesLeftOver = list.TotalCount();
      return;
    }
    struct Frame {
      const TFileList* list;
      int index;
      int indent;
      int level;
    };
    // An explicit stack: lists nested to any depth never exhaust the call stack.
    std::vector<Frame> stack{{&list, 0, 0, 0}};
    while (!stack.empty() && !ended_) {
      Frame& fr = stack.back();
      if (fr.index >= fr.list->Count()) {
        stack.pop_back();
        continue;
      }
      const int i = fr.index++;
      const TFileList* sub = fr.list->Objects(i);
      const int indent = fr.indent;
      const int level = fr.level;
      if (!PlaceEntry(fr.list->Strings(i), sub != nullptr, indent, level)) break;
      ++placed_;
      if (sub && !ended_)
        stack.push_back({sub, 0, indent + listIndent_ * zoom_ / 100, level + 1});
    }
    if (ended_) out_.EntriesLeftOver = list.TotalCount() - placed_;
  }

 private:
  const TListPart& Part() const { return parts_[size_t(part_)]; }

  // Moves to the next part of the flow that is visible and open for the list.
  bool NextListSide() {
    for (int p = part_ + 1; p < int(parts_.size()); ++p) {
      const TListPart& part = parts_[size_t(p)];
      if (!part.Visible || !part.DrawList) continue;
      part_ = p;
      const TListColumns cols = ListColumnsOf(part, columns_);
      cw_ = cols.Width;
      offset_ = cols.Offset;
      count_ = cols.Count;
      rightHalf_ = part.Kind == TListPartKind::DVDBox;
      x_ = part.Origin.x() + margin_;
      y_ = part.Origin.y() + margin_;
      column_ = 0;
      return true;
    }
    part_ = int(parts_.size());
    return false;
  }

  void BreakColumn() {
    const TListPart& part = Part();
    y_ = part.Origin.y() + margin_;
    ++column_;
    x_ += cw_;
    if (column_ < count_) return;
    if (rightHalf_) {
      // The DVD box continues in the half left of its spine.
      rightHalf_ = false;
      offset_ = 0;
      x_ = part.Origin.x() + margin_;
      column_ = 0;
      return;
    }
    if (!NextListSide()) ended_ = true;
  }

  // Gap between the next line and an object of the current part; negative when the object
  // does not stand in the way.
  int64_t Gap(const TListRect& o) const {
    const TListPart& part = Part();
    const int64_t cl = int64_t(column_) * cw_ + offset_;
    const int64_t cr = int64_t(offset_) + int64_t(column_ + 1) * cw_;
    const bool overlaps = (cl >= o.Left && cl <= o.Right) || (cr >= o.Left && cr <= o.Right) ||
                          (o.Left >= cl && o.Right <= cr);
    const int64_t t = int64_t(part.Origin.y()) + o.Top;
    const int64_t b = int64_t(part.Origin.y()) + o.Bottom;
    if (overlaps) {
      if (y_ > t && y_ < b) return 0;  // the line starts inside the object
      return t - y_;
    }
    if (o.Left <= cr || cw_ <= 0) return kNoGap;
    // An object right of the column: counted as if the columns were stacked below.
    const int64_t k = std::max<int64_t>(2, CeilDiv(int64_t(o.Left) - offset_, cw_) - column_);
    return t + int64_t(part.Height) * (k + column_ - 1) - y_;
  }

  // Index of the closest object below the next line, or -1; *gap receives its distance.
  int NearestObjectBelow(int64_t* gap) const {
    int best = -1;
    int64_t bestGap = 0;
    const std::vector<TListRect>& objects = Part().Objects;
    for (int i = 0; i < int(objects.size()); ++i) {
      const int64_t g = Gap(objects[size_t(i)]);
      if (g >= 0 && (best < 0 || g < bestGap)) {
        best = i;
        bestGap = g;
      }
    }
    *gap = bestGap;
    return best;
  }

  // Places one entry; false when the parts ran out before it found a place.
  bool PlaceEntry(const QString& text, bool group, int indent, int level) {
    const FlowFont& f = group ? group_ : item_;
    // Lines are spaced by the font height plus 2 design pixels; the fractions lost to
    // whole pixels are carried to the next line.
    if (lineDrawn_) {
      if (zoom_ == 100)
        carry_ = 2.0;
      else
        carry_ += std::abs(f.exact - f.height) + 2.0 * zoom_ / 100.0;
      if (carry_ >= 0.5) {
        const int r = qmath::RoundHalfEven(carry_);
        y_ += r;
        carry_ -= r;
      }
    }
    for (;;) {
      const TListPart& part = Part();
      const double limit = part.Origin.y() + part.Height - zoom_ * 10.0 / 100.0;
      if (double(y_) + f.height > limit) {
        BreakColumn();
        if (ended_) return false;
      }
      lineDrawn_ = false;
      const int avail = cw_ - indent - listIndent_ * zoom_ * 3 / 200;
      int64_t gap = 0;
      const int obstacle = NearestObjectBelow(&gap);
      // The VCL-style font height is negative: |height + 1| is one less than the height.
      if (obstacle >= 0 && gap < std::abs(-f.height + 1)) {
        const int64_t objectHeight = Part().Objects[size_t(obstacle)].Height();
        // Always forward, also past an object with a reversed rectangle.
        y_ += int(std::clamp<int64_t>(gap + objectHeight + 1, 1, INT32_MAX / 4));
        continue;
      }
      lineDrawn_ = true;
      TListLine line;
      line.Part = part_;
      line.X = x_ + offset_ + indent;
      line.Y = y_;
      line.Text = f.Fit(text, avail);
      line.Group = group;
      line.Level = level;
      out_.Lines.push_back(std::move(line));
      y_ += f.height;
      return true;
    }
  }

  const std::vector<TListPart>& parts_;
  TListLayout& out_;
  const int columns_;
  const int zoom_;
  const int listIndent_;
  const int margin_;
  const FlowFont group_;
  const FlowFont item_;

  int part_ = -1;
  int column_ = 0;
  int cw_ = 0;
  int offset_ = 0;
  int count_ = 1;
  bool rightHalf_ = false;
  int x_ = 0;
  int y_ = 0;
  double carry_ = 0.0;
  bool lineDrawn_ = false;
  bool ended_ = false;
  int placed_ = 0;
};

void AddSeparators(const TListPart& part, int partIndex, int columns, int margin,
                   TListLayout& out) {
  const TListColumns cols = ListColumnsOf(part, columns);
  if (cols.Width <= 0) return;
  const int top = part.Origin.y() + margin;
  const int bottom = part.Origin.y() + part.Height - margin;
  auto set = [&](int offset) {
    for (int k = 1; k < columns; ++k)
      out.Separators.push_back({partIndex, part.Origin.x() + offset + k * cols.Width, top, bottom});
  };
  switch (part.Kind) {
    case TListPartKind::Plain:
    case TListPartKind::Back:
      set(cols.Offset);
      break;
    case TListPartKind::DVDBox:
      set(cols.Offset);
      set(0);
      break;
    case TListPartKind::Sleeve:
      set(0);
      set(part.Width / 2);
      break;
  }
}

}  // namespace

int ListFontPixelHeight(const QFont& font) {
  if (font.pixelSize() > 0) return font.pixelSize();
  // Points at the design resolution, rounded as the font's height was when it was stored.
  const double px = font.pointSizeF() * ScreenPPI / 72.0;
  return std::max(1, int(std::floor(px + 0.5)));
}

TListColumns ListColumnsOf(const TListPart& part, int columns) {
  columns = std::clamp(columns, 1, kMaxColumns);
  TListColumns c;
  c.Count = columns;
  switch (part.Kind) {
    case TListPartKind::Plain:
      c.Width = part.Width / columns;
      break;
    case TListPartKind::Back:
      c.Width = (part.Width - 2 * part.SpineRight) / columns;
      c.Offset = part.SpineRight;
      break;
    case TListPartKind::DVDBox:
      c.Width = (part.Width - part.SpineRight) / columns;
      c.Offset = part.SpineRight;
      break;
    case TListPartKind::Sleeve:
      c.Width = part.Width / (2 * columns);
      c.Count = 2 * columns;
      break;
  }
  return c;
}

TListLayout LayoutFileList(const TFileList& list, const std::vector<TListPart>& parts,
                           const TListSettings& settings) {
  TListLayout out;
  const int zoom = std::max(1, settings.Zoom);
  const int columns = std::clamp(settings.Columns, 1, kMaxColumns);
  out.PenWidth = qmath::RoundHalfEven(zoom / 100.0);
  out.GroupColor = settings.GroupColor;
  out.ItemColor = settings.ItemColor;
  if (settings.ColumnSeparators) {
    for (int p = 0; p < int(parts.size()); ++p) {
      const TListPart& part = parts[size_t(p)];
      if (part.Visible && part.DrawList) AddSeparators(part, p, columns, zoom * 10 / 100, out);
    }
  }
  Flow flow(parts, settings, out);
  out.GroupFont = MakeFlowFont(settings.GroupFont, zoom).font;
  out.ItemFont = MakeFlowFont(settings.ItemFont, zoom).font;
  if (!list.IsEmpty()) flow.Run(list);
  return out;
}

bool OnPart(const std::vector<TListPart>& parts, int p, int sideIndex, int page) {
  if (p < 0 || p >= int(parts.size())) return false;
  const TListPart& part = parts[size_t(p)];
  return part.SideIndex == sideIndex && part.Page == page;
}

QRect LinesArea(const TListLayout& layout, const std::vector<TListPart>& parts, int columns,
                int sideIndex, int page) {
  const QFontMetrics groupMetrics(layout.GroupFont);
  const QFontMetrics itemMetrics(layout.ItemFont);
  // Slanted and overhanging glyphs reach a little beyond the cell they are set in.
  const int reach = std::max(groupMetrics.height(), itemMetrics.height()) / 2 + 2;
  int64_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  int part = -1;
  int columnWidth = 0;
  for (const TListLine& line : layout.Lines) {
    if (line.Text.isEmpty() || !OnPart(parts, line.Part, sideIndex, page)) continue;
    if (line.Part != part) {
      part = line.Part;
      columnWidth = std::max(0, ListColumnsOf(parts[size_t(part)], columns).Width);
    }
    const int height = (line.Group ? groupMetrics : itemMetrics).height();
    left = std::min<int64_t>(left, line.X);
    top = std::min<int64_t>(top, line.Y);
    right = std::max<int64_t>(right, int64_t(line.X) + columnWidth);
    bottom = std::max<int64_t>(bottom, int64_t(line.Y) + height);
  }
  if (part < 0) return {};
  const auto clamp = [](int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN / 4, INT32_MAX / 4)); };
  return QRect(QPoint(clamp(left - reach), clamp(top - reach)),
               QPoint(clamp(right + reach), clamp(bottom + reach)));
}

void DrawFileList(QPainter& painter, const TListLayout& layout,
                  const std::vector<TListPart>& parts, int sideIndex, int page) {
  auto onPart = [&](int p) { return OnPart(parts, p, sideIndex, page); };
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(Qt::black), layout.PenWidth, Qt::SolidLine, Qt::FlatCap));
  for (const TListSeparator& s : layout.Separators)
    if (onPart(s.Part)) painter.drawLine(s.X, s.Top, s.X, s.Bottom);

  painter.setBackgroundMode(Qt::TransparentMode);
  const QFontMetrics groupMetrics(layout.GroupFont);
  const QFontMetrics itemMetrics(layout.ItemFont);
  int current = -1;  // 0 item, 1 group
  int ascent = 0;
  for (const TListLine& line : layout.Lines) {
    if (!onPart(line.Part) || line.Text.isEmpty()) continue;
    const int kind = line.Group ? 1 : 0;
    if (kind != current) {
      current = kind;
      painter.setFont(line.Group ? layout.GroupFont : layout.ItemFont);
      painter.setPen(line.Group ? layout.GroupColor : layout.ItemColor);
      ascent = (line.Group ? groupMetrics : itemMetrics).ascent();
    }
    painter.drawText(line.X, line.Y + ascent, line.Text);
  }
  painter.restore();
}

void DrawFileList(QPainter& painter, const TFileList& list, const std::vector<TListPart>& parts,
                  const TListSettings& settings, int sideIndex, int page) {
  DrawFileList(painter, LayoutFileList(list, parts, settings), parts, sideIndex, page);
}

}  // namespace core
