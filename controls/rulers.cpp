#include "controls/rulers.h"

#include <QPainter>

TmbTBXRuler::TmbTBXRuler(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), FOrientation(orientation), FOffsetStart(orientation == Qt::Horizontal ? 23 : 0) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (orientation == Qt::Horizontal) setFixedHeight(23); else setFixedWidth(23);
}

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

void TmbTBXRuler::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
}
