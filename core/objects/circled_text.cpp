/*
 * Draws text along a circle, one character at a time, and limits mouse hits to the ring the text
 * covers. Draw measures the whole text, turns its width into an angle at the baseline radius, then
 * walks clockwise placing each character by its own width. It leaves the covered span in
 * FStartAngle and FEndAngle, which HitTest reads, so hits on the body follow the most recent
 * drawing.
 */
#include "core/objects/circled_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/document/circle_geometry.h"
#include "platform/base/delphi_math.h"

namespace {

constexpr double kDegPerRad = 180.0 / M_PI;

// C++ keeps the sign of a remainder, so -30 stays -30 after the modulo and becomes 330 here.
int Normalize360(int a) {
  a %= 360;
  return a < 0 ? a + 360 : a;
}

int CharWidth(const QFont& font, QChar c) { return QFontMetrics(font).horizontalAdvance(c); }

}  // namespace

TCDCircledText::TCDCircledText(TCDSide* side) : TCDText(side) {
  FAngle = 0;
  if (side != nullptr) FBounds = side->FRect;
}

// A source that is a plain text passes on its text settings and leaves FInsideOut as it was.
void TCDCircledText::Assign(const TCDObject& source) {
  TCDText::Assign(source);
  if (const auto* src = dynamic_cast<const TCDCircledText*>(&source)) FInsideOut = src->FInsideOut;
}

// Size 12 at zoom 150 gives 18 pixels. The lower bound matters because Qt rejects a pixel size of
// zero. Underline and strike-out are not set here, since Draw adds them as arcs.
QFont TCDCircledText::CharFont(int index, int zoom) const {
  const richtext::TextAttributes a = FRichEdit->CharAttributes(index);
  QFont font(a.name);
  const int64_t points = static_cast<int64_t>(a.size);
  font.setPixelSize(static_cast<int>(std::clamp<int64_t>(points * zoom / 100, 1, 30000)));
  font.setWeight(a.style & canvas::fsBold ? QFont::Bold : QFont::Normal);
  font.setItalic(a.style & canvas::fsItalic);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

// The smaller half of the box decides, so the circle fits a box that is not square.
int TCDCircledText::GetRadius() const {
  const int z = Zoom();
  const int64_t w = int64_t{FBounds.Width()} / 2 * z / 100;
  const int64_t h = int64_t{FBounds.Height()} / 2 * z / 100;
  return static_cast<int>(std::clamp<int64_t>(std::min(w, h), INT32_MIN, INT32_MAX));
}

// A text beyond the layout limits counts as empty: nothing is drawn, its width is 0 and its height
// 1.
QString TCDCircledText::DrawnText() const {
  return FRichEdit->WithinLayoutLimits() ? FRichEdit->TextWithoutBreaks() : QString();
}

int TCDCircledText::GetTextHeight() const {
  const QString t = DrawnText();
  const int z = Zoom();
  int h = 1;
  for (int i = 0; i < t.size(); ++i) h = std::max(h, QFontMetrics(CharFont(i, z)).height());
  return h;
}

int TCDCircledText::GetTextWidth() const {
  const QString t = DrawnText();
  const int z = Zoom();
  int64_t w = 0;
  for (int i = 0; i < t.size(); ++i) w += CharWidth(CharFont(i, z), t[i]);
  return static_cast<int>(std::min<int64_t>(w, INT32_MAX));
}

void TCDCircledText::Draw(canvas::Canvas& canvas, int zoom) {
  QImage* target = canvas.Target();
  if (target == nullptr || target->isNull()) return;
  zoom = std::max(1, zoom);
  const TRect box = GetCanvasRect();
  const TPoint C{box.Left + box.Width() / 2, box.Top + box.Height() / 2};
  const QString T = DrawnText();
  const int Wt = GetTextWidth();
  const int h = GetTextHeight();
  const int R = GetRadius();
  const int tenth = qmath::RoundHalfEven(0.1 * h);

  // With R 100 and h 20, d is 80, or 78 when inside out. It is a divisor below, hence never 0.
  int d = R - h;
  if (FInsideOut) d -= tenth;
  if (d == 0) d = 1;

  // Length over radius is an angle in radians. For Wt 157 and d 80, 78 / 80 gives 56 degrees, so
  // an unturned text starts at 146 degrees, left of the top.
  const double g = (Wt / 2) / static_cast<double>(d) * kDegPerRad;
  int64_t A = (int64_t{qmath::RoundHalfEven(g)} - FAngle + 90) * 10;  // tenths of degrees
  double acc = 0;
  bool underline = false, strikeOut = false;
  TColor lastColor = canvas::clBlack;

  // Qt allows one active painter per image. The block ends p before the canvas draws its arcs on
  // the same target.
  canvas.Release();
  {
    QPainter p(target);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    const canvas::Canvas::ClipState clip = canvas.SaveClip();
    if (clip.has) p.setClipPath(clip.path);
    const int n = static_cast<int>(T.size());
    for (int k = 0; k < n; ++k) {
      // The walk is always clockwise, so inside-out text, which reads the other way round, is
      // taken from its last character.
      const int index = FInsideOut ? n - 1 - k : k;
      const QChar ch = T[index];
      const richtext::TextAttributes attr = FRichEdit->CharAttributes(index);
      const QFont font = CharFont(index, zoom);
      const QFontMetrics fm(font);
      const int w = fm.horizontalAdvance(ch);
      const double ratio = w / static_cast<double>(d);
      // A width of 50 at d 100 takes 30 degrees. Outside (0, 1] the arcsine is no use, and the
      // character gets 10 degrees.
      const double arc = (ratio > 0 && ratio <= 1) ? std::asin(ratio) * kDegPerRad : 10.0;

      // The baseline is tangent to the circle at the middle of the character's arc; text that is
      // not inside out turns by a further 180 degrees.
      int64_t escapement = A - qmath::RoundHalfEven(5 * arc) + 900;
      if (!FInsideOut) escapement -= 1800;
      TPoint pos;
      PolarToPoint(C, pos, d, A / 10.0);

      p.save();
      p.setFont(font);
      p.setPen(canvas::ToQColor(attr.color));
      p.translate(pos.X, pos.Y);
      p.rotate(-static_cast<double>(escapement) / 10.0);
      if (FInsideOut)
        p.drawText(QPointF(-w, fm.ascent()), QString(ch));
      else
        p.drawText(QPointF(0, 0), QString(ch));
      p.restore();

      underline |= (attr.style & canvas::fsUnderline) != 0;
      strikeOut |= (attr.style & canvas::fsStrikeOut) != 0;
      lastColor = attr.color;

      const int step = qmath::RoundHalfEven(10 * arc);
      A -= step;
      acc += 10 * arc - step;
      if (acc > 1) {
        A += static_cast<int64_t>(std::trunc(acc));
        acc -= std::trunc(acc);
      }
    }
  }

  // Takes the tenth back or off, giving the ring's inner radius: 80 for inside-out text and 78
  // otherwise in the example of R 100 and h 20.
  int d2 = FInsideOut ? d + tenth : d - tenth;
  if (d2 == 0) d2 = 1;
  const int m = qmath::RoundHalfEven((Wt / 2) / static_cast<double>(d2) * kDegPerRad);
  FStartAngle = Normalize360(90 - FAngle - m);
  FEndAngle = Normalize360(m - FAngle + 90);

  const canvas::Pen savedPen = canvas.pen;
  canvas.pen.Style = canvas::PenStyle::Solid;
  canvas.pen.Color = lastColor;
  // One underlined character is enough to underline the whole arc, in the colour of the character
  // drawn last.
  if (underline) {
    canvas.pen.Width = std::max(1, h / 20);
    DrawArc(canvas, C, FInsideOut ? d2 + h - canvas.pen.Width : d2 + canvas.pen.Width,
            FStartAngle, FEndAngle);
  }
  if (strikeOut) {
    canvas.pen.Width = std::max(1, h / 30);
    DrawArc(canvas, C, FInsideOut ? d2 + h - h / 3 : d2 + h / 3, FStartAngle, FEndAngle);
  }
  canvas.pen.Width = 1;
  canvas.pen.Color = canvas::clBlack;
  // Widens the span by 5 degrees at both ends, for the selection outline and for HitTest.
  FStartAngle -= 5;
  FEndAngle += 5;

  const bool output = FSide != nullptr && FSide->FLabel != nullptr && FSide->FLabel->FPrinting;
  if (FSelected && !output) {
    canvas.pen.Style = canvas::PenStyle::Dot;
    DrawArc(canvas, C, d2, FStartAngle, FEndAngle);
    DrawArc(canvas, C, d2 + h, FStartAngle, FEndAngle);
    for (int angle : {FStartAngle, FEndAngle}) {
      TPoint a, b;
      PolarToPoint(C, a, d2, angle);
      PolarToPoint(C, b, d2 + h, angle);
      canvas.MoveTo(a.X, a.Y);
      canvas.LineTo(b.X, b.Y);
    }
    canvas.pen.Style = canvas::PenStyle::Dash;
    TPoint top;
    PolarToPoint(C, top, d2, 90 - FAngle);
    canvas.MoveTo(top.X, top.Y);
    canvas.LineTo(C.X, C.Y);
  }
  // The colour comes back as it was, but style and width always end as solid and 1.
  canvas.pen = savedPen;
  canvas.pen.Style = canvas::PenStyle::Solid;
  canvas.pen.Width = 1;
}

bool TCDCircledText::HitTest(TPoint p, TGrabHandle& handle) const {
  const bool r = TCDText::HitTest(p, handle);
  const bool output = FSide != nullptr && FSide->FLabel != nullptr && FSide->FLabel->FPrinting;
  // Resize handles keep the base result; only a hit on the body is narrowed to the ring.
  if (output || !r || handle != ghBody) return r;
  const TRect box = GetCanvasRect();
  const TPoint C{box.Left + box.Width() / 2, box.Top + box.Height() / 2};
  int distance = 0, t = 0;
  PointToPolar(p, C, distance, t);
  // A span across 0 degrees is unrolled: 325 to 35 becomes 325 to 395, and a point at 10 counts as
  // 370.
  if (FEndAngle < FStartAngle) FEndAngle += 360;
  if (FEndAngle >= 360 && t < 180) t += 360;
  const int radius = GetRadius();
  return distance <= radius && distance >= radius - GetTextHeight() && t >= FStartAngle &&
         t <= FEndAngle;
}

void TCDCircledText::DragTo(TGrabHandle handle, int x, int y, TPoint press, bool keepAspect,
                            bool refresh) {
  TCDText::DragTo(handle, x, y, press, keepAspect, refresh);
  // Keeps the box at least one unit wide and high, holding the left and top edges.
  if (FBounds.Left >= FBounds.Right) FBounds.Right = FBounds.Left + 1;
  if (FBounds.Top >= FBounds.Bottom) FBounds.Bottom = FBounds.Top + 1;
}
