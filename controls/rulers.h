#pragma once
// The rulers along the design canvas: a scale in a unit of length at the document's zoom,
// numbered major ticks, a highlighted range (the selection) and a marker line (the mouse).
// The document window sets the values; the rulers only draw.
#include <QWidget>

enum TCSSMeasureUnit { muCentimeters = 0, muMilimeters = 1, muInches = 2, muPixels = 3, muPoints = 4, muPicas = 5 };
enum TRulerPosition { rpLeft = 0, rpRight = 1, rpTop = 0, rpBottom = 1 };

// What both rulers share; Qt::Vertical is the left ruler, Qt::Horizontal the top one.
class TmbTBXRuler : public QWidget {
  Q_OBJECT
 public:
  TmbTBXRuler(Qt::Orientation orientation, QWidget* parent);

  // Pixels before and after the scale along the ruler (OffsetTop/OffsetBottom of the
  // vertical ruler, OffsetLeft/OffsetRight of the horizontal one).
  int OffsetStart() const { return FOffsetStart; }
  void SetOffsetStart(int value);
  int OffsetEnd() const { return FOffsetEnd; }
  void SetOffsetEnd(int value);
  // Inset of the scale from both long edges (HorizontalOffset / VerticalOffset).
  int EdgeOffset() const { return FEdgeOffset; }
  void SetEdgeOffset(int value);
  TCSSMeasureUnit Units() const { return FUnits; }
  void SetUnits(TCSSMeasureUnit value);
  double StartAt() const { return FStartAt; }
  void SetStartAt(double value);
  double SkipUnits() const { return FSkipUnits; }
  void SetSkipUnits(double value);
  TRulerPosition RulerPosition() const { return FRulerPosition; }
  void SetRulerPosition(TRulerPosition value);
  int ZoomPercent() const { return FZoomPercent; }
  void SetZoomPercent(int value);
  int CustomDPI() const { return FCustomDPI; }
  void SetCustomDPI(int value);
  bool ShowFirst() const { return FShowFirst; }
  void SetShowFirst(bool value);
  bool ShowLast() const { return FShowLast; }
  void SetShowLast(bool value);

  int MarkerPos() const { return FMarkerPos; }
  void SetMarkerPos(int pos);
  int HighlightStart() const { return FHighlightStart; }
  int HighlightEnd() const { return FHighlightEnd; }
  void SetHighlight(int start, int end);

  Qt::Orientation Orientation() const { return FOrientation; }

 protected:
  void paintEvent(QPaintEvent* event) override;

  Qt::Orientation FOrientation;
  int FOffsetStart;
  int FOffsetEnd = 23;
  int FEdgeOffset = 5;
  TCSSMeasureUnit FUnits = muPixels;
  double FStartAt = 0;
  double FSkipUnits = 50;
  TRulerPosition FRulerPosition = rpLeft;
  int FZoomPercent = 100;
  int FCustomDPI = 0;
  bool FShowFirst = false;
  bool FShowLast = false;
  int FMarkerPos = -1;
  int FHighlightStart = 0;
  int FHighlightEnd = 0;
};

class TmbTBXHorizontalRuler : public TmbTBXRuler {
  Q_OBJECT
 public:
  explicit TmbTBXHorizontalRuler(QWidget* parent = nullptr) : TmbTBXRuler(Qt::Horizontal, parent) {}
};

class TmbTBXVerticalRuler : public TmbTBXRuler {
  Q_OBJECT
 public:
  explicit TmbTBXVerticalRuler(QWidget* parent = nullptr) : TmbTBXRuler(Qt::Vertical, parent) {}
};
