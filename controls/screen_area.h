#pragma once
// Windows on the screen: a balloon, a hint or a window put back where it was lies inside the free
// area of one screen (the screen without the desktop's panels and docks), never beyond its edges.
#include <QRect>

class QWidget;

// r moved, and made smaller where it is larger, so that it lies inside area; r as it is when
// area is empty.
QRect FitInside(const QRect& r, const QRect& area);
// r inside the free area of the screen it overlaps most (the primary screen when it overlaps
// none).
QRect FitToScreen(const QRect& r);
// Moves the top-level window, and makes it smaller where it is larger, so that its frame lies
// inside the free area of the screen it overlaps most.
void KeepWindowOnScreen(QWidget& window);
