/*
 * Wraps the ruler controls in free functions, so a caller can create, convert and drive rulers
 * while seeing just forward declarations of their classes. The conversions have to be compiled
 * here, where the class definitions are visible and a pointer can be turned into its base or back.
 * Callers make a concrete ruler, turn it into the common base with AsRuler and pass that to the
 * setters and getters.
 */
#include "workspace/document/doc_rulers.h"

#include "controls/rulers.h"

namespace docrulers {

TmbTBXHorizontalRuler* NewHorizontalRuler(QWidget* parent) { return new TmbTBXHorizontalRuler(parent); }
TmbTBXVerticalRuler* NewVerticalRuler(QWidget* parent) { return new TmbTBXVerticalRuler(parent); }
QWidget* AsWidget(TmbTBXRuler* ruler) { return ruler; }
// A null widget gives nullptr as well, because qobject_cast accepts null.
TmbTBXRuler* FromWidget(QWidget* widget) { return qobject_cast<TmbTBXRuler*>(widget); }
TmbTBXRuler* AsRuler(TmbTBXHorizontalRuler* ruler) { return ruler; }
TmbTBXRuler* AsRuler(TmbTBXVerticalRuler* ruler) { return ruler; }

void ApplyMeasUnit(TmbTBXRuler* ruler, int measUnit) {
  switch (measUnit) {
    case 0: ruler->SetUnits(TCSSMeasureUnit::muInches); ruler->SetSkipUnits(0.5); break;
    case 1: ruler->SetUnits(TCSSMeasureUnit::muCentimeters); ruler->SetSkipUnits(1); break;
    case 2: ruler->SetUnits(TCSSMeasureUnit::muMilimeters); ruler->SetSkipUnits(10); break;
    default: break;
  }
}

void SetOffsets(TmbTBXRuler* ruler, int start, int end) {
  ruler->SetOffsetStart(start);
  ruler->SetOffsetEnd(end);
}
void SetZoom(TmbTBXRuler* ruler, int percent) { ruler->SetZoomPercent(percent); }
void SetHighlight(TmbTBXRuler* ruler, int start, int end) { ruler->SetHighlight(start, end); }
void SetMarker(TmbTBXRuler* ruler, int pos) { ruler->SetMarkerPos(pos); }
// The number is the ruler's own enum value, not the measUnit passed to ApplyMeasUnit, so the two
// must not be compared.
int Units(TmbTBXRuler* ruler) { return static_cast<int>(ruler->Units()); }
double SkipUnits(TmbTBXRuler* ruler) { return ruler->SkipUnits(); }
int OffsetStart(TmbTBXRuler* ruler) { return ruler->OffsetStart(); }
int HighlightStart(TmbTBXRuler* ruler) { return ruler->HighlightStart(); }
int HighlightEnd(TmbTBXRuler* ruler) { return ruler->HighlightEnd(); }

}  // namespace docrulers
