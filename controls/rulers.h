#pragma once
// The rulers along the design canvas: a scale in a unit of length at the document's zoom,
// numbered major ticks, a highlighted range (the selection) and a marker line (the mouse).
// The document window sets the values; the rulers only draw.
#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

// Scoped: the label model's own units (core/common/globals.h) share these spellings.
enum class TCSSMeasureUnit { muCentimeters = 0, muMilimeters = 1, muInches = 2, muPixels = 3, muPoints = 4, muPicas = 5 };
enum TRulerPosition { rpLeft = 0, rpRight = 1, rpTop = 0, rpBottom = 1 };

// What a scale is drawn from.
struct TRulerScaleParams {
  TCSSMeasureUnit Units = TCSSMeasureUnit::muPixels;
  int Dpi = 96;           // pixels per inch of the design (CustomDPI when set)
  int ZoomPercent = 100;
  double SkipUnits = 50;  // units between numbered ticks
  double StartAt = 0;     // the number at the start of the scale
  bool ShowFirst = false;
  bool ShowLast = false;
};

struct TRulerTick {
  int Pos = 0;         // pixel along the ruler
  QString Label;
  bool LabelShown = false;
  int LabelStart = 0;  // first pixel of the label box along the ruler
};

// The ticks of a scale that runs from Start to End (pixels along the ruler).
struct TRulerScale {
  double PixelsPerUnit = 1.0;
  double MajorStep = 0, HalfStep = 0, QuarterStep = 0;
  int ScaleLength = 0;
  int MaxLabelWidth = 0;
  bool MajorLines = false;  // the major tick lines are drawn (a major step above 1 pixel)
  QList<TRulerTick> Major;
  QList<int> Half, Quarter;
};

// Pixels per unit at the zoom (never 0).
double RulerPixelsPerUnit(TCSSMeasureUnit units, int dpi, int zoomPercent);
// A number of the scale in the locale's general form ("0,5" where the comma is the separator).
QString RulerLabel(double value);
// Computes the ticks; TextWidth measures a label. Vertical labels are tested against the end
// of the scale by their centre, horizontal ones by their right edge.
TRulerScale ComputeRulerScale(const TRulerScaleParams& params, int start, int end, bool vertical,
                              const std::function<int(const QString&)>& textWidth);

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

  // May change the font and text of each number before it is drawn.
  void SetPaintLabelText(std::function<void(QFont&, QString&)> handler) { FPaintLabelText = std::move(handler); }

  Qt::Orientation Orientation() const { return FOrientation; }
  // What the last paint computed.
  QRect ScaleRect() const { return FScaleRect; }
  const TRulerScale& Scale() const { return FScale; }
  // The theme's colours: band, scale, highlight, text.
  QColor BandColor() const { return FBandColor; }
  QColor ScaleColor() const { return FScaleColor; }
  QColor HighlightColor() const { return FHighlightColor; }
  QColor TextColor() const { return FTextColor; }

 signals:
  void Painted();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

  void ComputeColors();

  Qt::Orientation FOrientation;
  int FOffsetStart;
  int FOffsetEnd = 23;
  int FEdgeOffset = 5;
  TCSSMeasureUnit FUnits = TCSSMeasureUnit::muPixels;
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
  QRect FScaleRect;
  TRulerScale FScale;
  QColor FBandColor, FScaleColor, FHighlightColor, FTextColor;
  std::function<void(QFont&, QString&)> FPaintLabelText;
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
