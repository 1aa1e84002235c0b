/*
 * Turns requests for pictures, outlines and text into QPainter calls. Each drawing call asks
 * Painter() afresh, and draws nothing when it gets nullptr. The many-places forms end in the
 * virtual single-place ones, so a device that overrides those serves both.
 */
#include "platform/printer/print_device.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

namespace printer {

QFont PrintFont(int pointSize) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(pointSize > 0 ? pointSize : 10);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

QPen OutlinePen(TLineStyle style) {
  QPen pen(Qt::black);
  pen.setWidth(1);
  // Flat caps keep dashes at their stated length; square caps would turn the 3 on, 3 off of lsDot
  // into 4 on, 2 off.
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  switch (style) {
    case lsDash: pen.setDashPattern({18, 6}); break;
    case lsDot: pen.setDashPattern({3, 3}); break;
    case lsDashDot: pen.setDashPattern({9, 6, 3, 6}); break;
    case lsDashDotDot: pen.setDashPattern({9, 3, 3, 3, 3, 3}); break;
    default: pen.setStyle(Qt::SolidLine); break;
  }
  return pen;
}

void TPrintDevice::DrawPictureAt(const QImage& picture, const std::vector<TPicturePlace>& places) {
  for (const TPicturePlace& place : places) DrawPicture(place.At, picture, place.Source);
}

void TPrintDevice::DrawOutlineAt(const QPainterPath& path, TLineStyle style, const std::vector<QPoint>& offsets) {
  QPainterPath all;
  for (const QPoint& offset : offsets) all.addPath(path.translated(offset));
  if (!all.isEmpty()) DrawOutline(all, style);
}

void TPainterPrintDevice::DrawPicture(QPoint at, const QImage& picture, const QRect& source) {
  QPainter* p = Painter();
  if (p == nullptr || picture.isNull()) return;
  const QRect src = source.intersected(picture.rect());
  if (src.isEmpty()) return;
  // Target and clipped source are the same size, so nothing is scaled: 100 columns asked from
  // column 80 of a 120-wide picture draw 40.
  p->drawImage(QRect(at, src.size()), picture, src);
}

void TPainterPrintDevice::DrawOutline(const QPainterPath& path, TLineStyle style) {
  QPainter* p = Painter();
  if (p == nullptr || style == lsNone) return;
  p->save();
  p->setRenderHint(QPainter::Antialiasing, false);
  p->setPen(OutlinePen(style));
  p->setBrush(Qt::NoBrush);
  p->drawPath(path);
  p->restore();
}

void TPainterPrintDevice::DrawText(QPoint at, const QString& text, int pointSize) {
  QPainter* p = Painter();
  if (p == nullptr) return;
  p->save();
  // Binding the font to the device resolves points at its resolution: 10 points at 600 dpi are
  // about 83 pixels.
  p->setFont(QFont(PrintFont(pointSize), p->device()));
  p->setPen(Qt::black);
  const QFontMetrics fm(p->font(), p->device());
  // QPainter places text by its baseline, hence the added ascent.
  p->drawText(QPoint(at.x(), at.y() + fm.ascent()), text);
  p->restore();
}

QSize TPainterPrintDevice::TextExtent(const QString& text, int pointSize) {
  QPainter* p = Painter();
  // This is an invalid size, -1 by -1, not zero.
  if (p == nullptr) return {};
  const QFontMetrics fm(QFont(PrintFont(pointSize), p->device()), p->device());
  return {fm.horizontalAdvance(text), fm.height()};
}

}  // namespace printer
