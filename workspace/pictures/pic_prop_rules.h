#pragma once
// What the picture properties dialog decides without a widget: the zoom its box's text asks
// for, and the box a picture object gets for a new picture size.
#include <QSize>
#include <QString>

#include "core/common/globals.h"

namespace pictures {

struct TZoomText {
  double Zoom = 100;  // percent
  QString Text;       // what the box shows afterwards
};

// "Whole": the picture fits the view (the smaller of the two ratios); "Width": its width fills
// the view; either shows the whole percent below the zoom. Anything else: the text without its
// "%" signs read as a whole number (100 when it is none). A picture or view without pixels
// gives 100.
TZoomText ZoomOfText(const QString& text, QSize view, QSize picture);

// The box of a picture object for a picture of the given size: top-left kept, width and height
// the picture's times scaleX and scaleY, rounded half to even.
TRect RescaledBox(const TRect& box, QSize picture, double scaleX, double scaleY);

}  // namespace pictures
