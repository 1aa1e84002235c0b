/*
 * Draws a ruler in two stages: ComputeRulerScale turns units, zoom and length into tick positions
 * and labels without touching a painter, and paintEvent draws them. The scale is computed afresh
 * at each paint, so the setters only store a value and ask for an update; FScale and FScaleRect
 * describe the last paint. Positions, including the marker and the highlight, are widget pixels
 * along the ruler, from the start of the scale to its exclusive end. Colours are cached and
 * recomputed when the theme changes.
 */
#include "controls/rulers.h"

#include <QEvent>
#include <QLocale>
#include <QPainter>

#include <cmath>

#include "controls/theme.h"
#include "platform/base/delphi_math.h"

using qmath::RoundHalfEven;

// Millimetres at 96 dpi and 200 percent give 96 / 25.4 * 2, about 7.56 pixels. A zero result
// becomes 0.01, so callers can divide by it.
double RulerPixelsPerUnit(TCSSMeasureUnit units, int dpi, int zoomPercent) {
  double ppu = 1.0;
  switch (units) {
    case TCSSMeasureUnit::muCentimeters: ppu = dpi / 2.54; break;
    case TCSSMeasureUnit::muMilimeters: ppu = dpi / 25.4; break;
    case TCSSMeasureUnit::muInches: ppu = dpi; break;
    case TCSSMeasureUnit::muPixels: ppu = 1; break;
    case TCSSMeasureUnit::muPoints: ppu = dpi / 72.0; break;
    case TCSSMeasureUnit::muPicas: ppu = dpi / 72.0 * 12; break;
  }
  ppu = ppu * zoomPercent / 100.0;
  return ppu == 0 ? 0.01 : ppu;
}

QString RulerLabel(double value) {
  // The locale's decimal separator, but no thousands separator: "1000", "2,5".
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  // Fifteen significant digits hide binary rounding noise: 3 * 0.1 shows as 0.3 and not
  // 0.30000000000000004.
  return locale.toString(value, 'g', 15);
}

TRulerScale ComputeRulerScale(const TRulerScaleParams& params, int start, int end, bool vertical,
                              const std::function<int(const QString&)>& textWidth) {
  TRulerScale s;
  s.PixelsPerUnit = RulerPixelsPerUnit(params.Units, params.Dpi, params.ZoomPercent);
  s.ScaleLength = end - start;
  s.MajorStep = s.PixelsPerUnit * params.SkipUnits;
  s.HalfStep = s.MajorStep / 2;
  s.QuarterStep = s.MajorStep / 4;
  // A step of less than a pixel (or no step at all) draws nothing; it would only cost time.
  if (!std::isfinite(s.MajorStep) || s.MajorStep < 1 || s.ScaleLength <= 0) return s;
  s.MajorLines = s.MajorStep > 1;
  auto number = [&](int i) { return RulerLabel(i * params.SkipUnits + params.StartAt); };

  // The step is at least 1 here, so the division is sound and the loops stay bounded by the
  // length. From 23 to 423 with a step of 50, n is 8. The widest label is found first because it
  // decides for the whole ruler whether labels and finer marks fit.
  const int n = RoundHalfEven(s.ScaleLength / s.MajorStep);
  for (int i = 1; i <= n; ++i) s.MaxLabelWidth = std::max(s.MaxLabelWidth, textWidth(number(i)));
  const bool labels = s.MajorStep > s.MaxLabelWidth;

  for (int i = params.ShowFirst ? 0 : 1; i <= n; ++i) {
    const int y = RoundHalfEven(i * s.MajorStep) + start;
    // A tick too near the end is dropped unless ShowLast keeps it. With end 423 and step 50 the
    // limit is 423 - 6.25 = 416.75, so the tick at 373 passes and the one at 423 needs ShowLast.
    if (!(y < end - s.QuarterStep / 2 || (params.ShowLast && y <= end))) continue;
    TRulerTick tick;
    tick.Pos = y;
    tick.Label = number(i);
    if (labels) {
      const int w = textWidth(tick.Label);
      if (vertical) {
        const int y1 = RoundHalfEven(y - w / 2.0);
        tick.LabelStart = y1;
        tick.LabelShown = !(y1 >= end && (y1 >= end + w / 2.0 || !params.ShowLast));
      } else {
        // The label is centred on its tick. An 18-pixel label at 415 starts at 407 and reaches
        // 425; with end 423 and ShowLast off, the tick stays but its label is not shown.
        const int x1 = RoundHalfEven(y - w / 2.0) + 1;
        tick.LabelStart = x1;
        tick.LabelShown = !(x1 + w >= end && (x1 + w >= end + w / 2.0 || !params.ShowLast));
      }
    }
    s.Major.append(tick);
  }

  bool half = false, quarter = false;
  if (labels) {
    // Labels are centred on the major ticks, so the finer marks must fit between them. With step
    // 50 and labels up to 18 wide, a half mark has 16 pixels free on each side, and 25 - 18 = 7
    // admits quarter marks; labels 21 wide would leave 4 and drop them.
    half = (s.MajorStep - s.MaxLabelWidth) / 2 > 2;
    quarter = half && s.MajorStep / 2 - s.MaxLabelWidth > 5;
  } else {
    half = s.HalfStep > 2;
    quarter = half && s.QuarterStep > 2;
  }
  if (half) {
    const int m = RoundHalfEven(s.ScaleLength / s.HalfStep);
    // Odd multiples only, since the even ones fall on major ticks.
    for (int i = 1; i <= m - 1; i += 2) {
      const int y = RoundHalfEven(i * s.HalfStep) + start;
      if (y < end - s.QuarterStep / 2) s.Half.append(y);
    }
  }
  if (quarter) {
    // Odd multiples skip the half and major positions. Stopping at m - 1 also keeps the marks at
    // least half a quarter step from the end, so no separate test is needed.
    const int m = RoundHalfEven(s.ScaleLength / s.QuarterStep);
    for (int i = 1; i <= m - 1; i += 2) s.Quarter.append(RoundHalfEven(i * s.QuarterStep) + start);
  }
  return s;
}

TmbTBXRuler::TmbTBXRuler(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), FOrientation(orientation), FOffsetStart(orientation == Qt::Horizontal ? 23 : 0) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (orientation == Qt::Horizontal) setFixedHeight(23);
  else setFixedWidth(23);
  QFont f = font();
  f.setPixelSize(10);
  setFont(f);
  ComputeColors();
  RegisterThemeListener(this, [this] {
    ComputeColors();
    update();
  });
}

void TmbTBXRuler::ComputeColors() {
  const TTheme& theme = CurrentTheme();
  FBandColor = theme.ItemColor(FillItemInfo("normal"));
  FScaleColor = ColorBlend(theme.ViewColor(vkPopupStandard), theme.Data().Base, 50);
  FHighlightColor = theme.ItemColor(FillItemInfo("down"));
  FTextColor = theme.ItemTextColor(FillItemInfo("normal"));
}

// Values are stored unchecked. A zero or negative SkipUnits makes ComputeRulerScale return no
// ticks, and paintEvent reads a CustomDPI below 1 as 96.
#define QUILLORA_RULER_SETTER(Name, field)        \
  void TmbTBXRuler::Set##Name(decltype(field) v) { \
    if (field == v) return;                        \
    field = v;                                     \
    update();                                      \
  }
QUILLORA_RULER_SETTER(OffsetStart, FOffsetStart)
QUILLORA_RULER_SETTER(OffsetEnd, FOffsetEnd)
QUILLORA_RULER_SETTER(EdgeOffset, FEdgeOffset)
QUILLORA_RULER_SETTER(Units, FUnits)
QUILLORA_RULER_SETTER(StartAt, FStartAt)
QUILLORA_RULER_SETTER(SkipUnits, FSkipUnits)
QUILLORA_RULER_SETTER(RulerPosition, FRulerPosition)
QUILLORA_RULER_SETTER(CustomDPI, FCustomDPI)
QUILLORA_RULER_SETTER(ShowFirst, FShowFirst)
QUILLORA_RULER_SETTER(ShowLast, FShowLast)
#undef QUILLORA_RULER_SETTER

void TmbTBXRuler::SetZoomPercent(int value) {
  // Clamped before the comparison, so a repeated 0 counts as the stored 1 and causes no repaint.
  value = std::max(1, value);
  if (value == FZoomPercent) return;
  FZoomPercent = value;
  update();
}

void TmbTBXRuler::SetMarkerPos(int pos) {
  FMarkerPos = pos;
  update();
}

void TmbTBXRuler::SetHighlight(int start, int end) {
  FHighlightStart = start;
  FHighlightEnd = end;
  update();
}

void TmbTBXRuler::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange) update();
}

void TmbTBXRuler::paintEvent(QPaintEvent*) {
  const bool vertical = FOrientation == Qt::Vertical;
  QPainter p(this);
  p.fillRect(rect(), FBandColor);
  QRect scale = rect();
  if (vertical) {
    scale.setTop(scale.top() + FOffsetStart);
    scale.setBottom(scale.bottom() - FOffsetEnd);
    scale.adjust(FEdgeOffset, 0, -FEdgeOffset, 0);
  } else {
    scale.setLeft(scale.left() + FOffsetStart);
    scale.setRight(scale.right() - FOffsetEnd);
    scale.adjust(0, FEdgeOffset, 0, -FEdgeOffset);
  }
  FScaleRect = scale;
  p.fillRect(scale, FScaleColor);

  // Pixels along the ruler: the scale runs from its start to its end (exclusive).
  const int start = vertical ? scale.top() : scale.left();
  // QRect's right and bottom are inclusive, so the end is taken from the size: a scale from 23 to
  // 422 is 400 wide and ends at 423.
  const int end = vertical ? scale.top() + scale.height() : scale.left() + scale.width();

  TRulerScaleParams params;
  params.Units = FUnits;
  params.Dpi = FCustomDPI >= 1 ? FCustomDPI : 96;
  params.ZoomPercent = FZoomPercent;
  params.SkipUnits = FSkipUnits;
  params.StartAt = FStartAt;
  params.ShowFirst = FShowFirst;
  params.ShowLast = FShowLast;
  const QFontMetrics fm(font());
  FScale = ComputeRulerScale(params, start, end, vertical, [&](const QString& t) { return fm.horizontalAdvance(t); });

  // The highlighted range, kept within the scale.
  int h1 = std::max(FHighlightStart, start);
  if (FHighlightStart > end) h1 = end;
  // On a scale from 23 to 423, a highlight of 0 to 50 becomes 23 to 50, while 500 to 600 collapses
  // to 423 on both sides and draws nothing.
  int h2 = std::min(end, FHighlightEnd);
  if (FHighlightEnd < start) h2 = start;
  if (h2 > h1) {
    if (vertical) p.fillRect(QRect(scale.left(), h1, scale.width(), h2 - h1), FHighlightColor);
    else p.fillRect(QRect(h1, scale.top(), h2 - h1, scale.height()), FHighlightColor);
  }

  p.setPen(FTextColor);
  auto across = [&](int pos, int inset) {
    if (vertical) p.drawLine(scale.left() + inset, pos, scale.right() - inset, pos);
    else p.drawLine(pos, scale.top() + inset, pos, scale.bottom() - inset);
  };
  for (const TRulerTick& tick : FScale.Major) {
    if (FScale.MajorLines) {
      if (vertical) {
        if (FRulerPosition == rpLeft) p.drawLine(scale.right() + 1, tick.Pos, width() - 1, tick.Pos);
        else p.drawLine(0, tick.Pos, scale.left() - 1, tick.Pos);
      } else {
        if (FRulerPosition == rpTop) p.drawLine(tick.Pos, scale.bottom() + 1, tick.Pos, height() - 1);
        else p.drawLine(tick.Pos, 0, tick.Pos, scale.top() - 1);
      }
    }
    if (!tick.LabelShown) continue;
    QFont labelFont = font();
    QString text = tick.Label;
    if (FPaintLabelText) FPaintLabelText(labelFont, text);
    p.setFont(labelFont);
    // Measured after the handler, which may have changed font or text; LabelStart still comes from
    // the unchanged label.
    const QFontMetrics lfm(labelFont);
    const int w = lfm.horizontalAdvance(text);
    if (vertical) {
      p.save();
      const int th = lfm.height();
      if (FRulerPosition == rpLeft) {
        // Reads upwards: the text starts at the lower end of its box.
        const int x = scale.left() + (scale.width() - th) / 2;
        p.translate(x, tick.LabelStart + w);
        p.rotate(-90);
      } else {
        // Turned by 90 degrees the text runs down and its height extends to the left, so the
        // origin is on the right side of the centred box.
        const int x = scale.right() + 1 - (scale.width() - th) / 2;
        p.translate(x, tick.LabelStart);
        p.rotate(90);
      }
      p.drawText(QRect(0, 0, w, th), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
      p.restore();
    } else {
      p.drawText(QRect(tick.LabelStart, scale.top(), w, scale.height()),
                 Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
    }
  }
  for (int pos : FScale.Half) across(pos, 2);
  for (int pos : FScale.Quarter) across(pos, 4);
  // Drawn last so that it lies over the ticks; a position outside start to end, both included,
  // shows no marker.
  if (start - 1 < FMarkerPos && FMarkerPos < end + 1) across(FMarkerPos, 0);
  emit Painted();
}
