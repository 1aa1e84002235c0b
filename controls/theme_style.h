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
};
