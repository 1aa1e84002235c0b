/*
 * Puts a rectangle or a window inside the free area of one screen. KeepWindowOnScreen hands the
 * window's frame to FitToScreen, which picks the screen and leaves the arithmetic to FitInside.
 */
#include "controls/screen_area.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

QRect FitInside(const QRect& r, const QRect& area) {
  if (area.isEmpty()) return r;
  const int width = std::min(r.width(), area.width());
  const int height = std::min(r.height(), area.height());
  // QRect's right() is left + width - 1, hence the + 1: an area of 0..99 and a width of 30 give 70
  // as the largest left.
  const int left = std::clamp(r.left(), area.left(), area.right() - width + 1);
  const int top = std::clamp(r.top(), area.top(), area.bottom() - height + 1);
  return QRect(left, top, width, height);
}

QRect FitToScreen(const QRect& r) {
  const QScreen* best = nullptr;
  qint64 bestOverlap = 0;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect overlap = screen->availableGeometry().intersected(r);
    const qint64 size = qint64(overlap.width()) * overlap.height();
    if (!overlap.isEmpty() && size > bestOverlap) {
      best = screen;
      bestOverlap = size;
    }
  }
  if (!best) best = QGuiApplication::primaryScreen();
  return best ? FitInside(r, best->availableGeometry()) : r;
}

void KeepWindowOnScreen(QWidget& window) {
  const QRect frame = window.frameGeometry();
  const QRect fitted = FitToScreen(frame);
  if (fitted == frame) return;
  // What the frame has to lose is taken off the client size, because resize() does not count the
  // frame.
  if (fitted.size() != frame.size()) window.resize(window.size() - (frame.size() - fitted.size()));
  window.move(fitted.topLeft());  // a window's position is that of its frame
}
