#pragma once
// The bridge that routes Qt's own primitives (menus, menu bar, tool bars, dock title bars,
// scroll bars, standard buttons, entry fields, check marks, tabs, tooltips) to the current
// theme, so that the whole window follows it.
#include <QProxyStyle>

#include "controls/theme.h"

class QStyleOption;

// The item record of a Qt style option: pushed from State_Sunken, hover from
// State_MouseOver (and focus when FocusIsHover), selected from State_On.
TItemInfo ItemInfoFromOption(const QStyleOption* option, bool focusIsHover = false);

class TThemeStyle : public QProxyStyle {
  Q_OBJECT
 public:
  explicit TThemeStyle(QStyle* base = nullptr);

  void polish(QPalette& palette) override;
  void polish(QWidget* widget) override;
  void unpolish(QWidget* widget) override;
  // The application's buttons lose their hover look as soon as the pointer is no longer over
  // them, also when no leave reaches them (a window opened, closed or moved under the pointer).
  void polish(QApplication* application) override;
  void unpolish(QApplication* application) override;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
  // A disabled icon (tool bars, menus, buttons) is grey and sunk most of the way into the
  // theme's surface, so that it reads as disabled on light and dark themes alike.
  QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const override;

 private:
  QObject* FHoverReset = nullptr;
};

// The disabled look of an icon's picture on a surface of the given colour.
QImage DisabledIconImage(const QImage& image, const QColor& surface);
