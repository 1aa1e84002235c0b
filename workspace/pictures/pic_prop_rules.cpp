/*
 * Works out a zoom from typed text or from the sizes of view and picture, and a box from a picture
 * size and two factors. Both functions depend on their arguments alone.
 */
#include "workspace/pictures/pic_prop_rules.h"

#include <cmath>

#include "platform/base/delphi_math.h"

namespace pictures {

TZoomText ZoomOfText(const QString& text, QSize view, QSize picture) {
  const bool sized = picture.width() > 0 && picture.height() > 0 && view.width() > 0 &&
                     view.height() > 0;
  // The zoom keeps its fraction and only the text is cut: a view 100 wide and a picture 300 wide
  // give 33.33 and "33%".
  auto fitted = [](double zoom) {
    return TZoomText{zoom, QString::number(static_cast<long long>(std::trunc(zoom))) +
                               QLatin1Char('%')};
  };
  if (text == QLatin1String("Whole"))
    return sized ? fitted(std::min(view.width() * 100.0 / picture.width(),
                                   view.height() * 100.0 / picture.height()))
                 : fitted(100);
  if (text == QLatin1String("Width"))
    return sized ? fitted(view.width() * 100.0 / picture.width()) : fitted(100);
  QString digits = text;
  digits.remove(QLatin1Char('%'));
  bool ok = false;
  // Text that overflows an int fails here too and gives 100, while "0" becomes 1 and "5000%"
  // becomes 3200.
  int value = digits.trimmed().toInt(&ok);
  if (!ok) value = 100;
  // A zoom must show something and stay drawable.
  value = std::clamp(value, 1, 3200);
  return TZoomText{double(value), QString::number(value) + QLatin1Char('%')};
}

TRect RescaledBox(const TRect& box, QSize picture, double scaleX, double scaleY) {
  TRect r = box;
  r.Right = r.Left + qmath::RoundHalfEven(picture.width() * scaleX);
  r.Bottom = r.Top + qmath::RoundHalfEven(picture.height() * scaleY);
  return r;
}

}  // namespace pictures
