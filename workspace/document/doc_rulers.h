#pragma once
// The document window's two rulers, reached through plain functions: the rulers' unit names
// and the label model's unit names share spellings, so the window's source does not include
// both headers.
class QWidget;
class TmbTBXRuler;
class TmbTBXHorizontalRuler;
class TmbTBXVerticalRuler;

namespace docrulers {

TmbTBXHorizontalRuler* NewHorizontalRuler(QWidget* parent);
TmbTBXVerticalRuler* NewVerticalRuler(QWidget* parent);
QWidget* AsWidget(TmbTBXRuler* ruler);
// The ruler a widget is; nullptr for any other widget.
TmbTBXRuler* FromWidget(QWidget* widget);
TmbTBXRuler* AsRuler(TmbTBXHorizontalRuler* ruler);
TmbTBXRuler* AsRuler(TmbTBXVerticalRuler* ruler);
// "MeasUnit" 0: inches, tick step 0.5; 1: centimetres, 1; 2: millimetres, 10; any other value
// leaves the ruler as it is.
void ApplyMeasUnit(TmbTBXRuler* ruler, int measUnit);
void SetOffsets(TmbTBXRuler* ruler, int start, int end);
void SetZoom(TmbTBXRuler* ruler, int percent);
void SetHighlight(TmbTBXRuler* ruler, int start, int end);
void SetMarker(TmbTBXRuler* ruler, int pos);
// For tests: the ruler's unit as the ruler names it, and its tick step.
int Units(TmbTBXRuler* ruler);
double SkipUnits(TmbTBXRuler* ruler);
int OffsetStart(TmbTBXRuler* ruler);
int HighlightStart(TmbTBXRuler* ruler);
int HighlightEnd(TmbTBXRuler* ruler);

}  // namespace docrulers
