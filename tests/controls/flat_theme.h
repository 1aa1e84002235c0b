/*
 * A test calls UseFlatTheme once before it paints, which registers the theme built by
 * MakeFlatTheme and makes it current under the same name. It then grabs a widget with Pixel and
 * compares the result with StateColor or with one of the colour constants. The printers at the top
 * turn Qt strings and colours into readable text when such a comparison fails.
 */
#pragma once
// A theme whose item states are distinct solid colours, so that a pixel of a control tells
// which state it painted in.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QWidget>

#include <ostream>

#include "controls/theme.h"

// Readable values in test failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
// HexArgb keeps the alpha byte, so colours that differ only in opacity print differently; kNormal
// prints as #ffff0000.
inline void PrintTo(const QColor& c, std::ostream* os) { *os << c.name(QColor::HexArgb).toStdString(); }
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
QT_END_NAMESPACE

namespace flat {

inline const QColor kNormal("#ff0000");
inline const QColor kOver("#00c000");
inline const QColor kDown("#0000ff");
inline const QColor kChecked("#ffff00");
inline const QColor kCheckedHot("#ff00ff");
inline const QColor kDisabled("#808080");

// Both ends of the face gradient and the border get the same colour, so a sample from the edge and
// one from the middle agree. Only the text differs, so sample away from the caption.
inline TStateLook Solid(const QColor& c, const QColor& text = Qt::black) {
  TStateLook l;
  l.FaceTop = l.FaceBottom = l.Border = c;
  l.Text = text;
  return l;
}

inline TThemeData MakeFlatTheme(const QString& name = "Test Flat", const QColor& window = QColor("#f0f0f0")) {
  TThemeData d;
  d.Name = name;
  d.Window = window;
  d.Base = Qt::white;
  d.Text = Qt::black;
  d.DisabledText = QColor("#909090");
  d.DockTop = d.DockBottom = window;
  d.MenuBar = window;
  d.Popup = QColor("#fffff0");
  d.PopupBorder = Qt::black;
  d.Shadow = QColor("#a0a0a0");
  d.Separator = QColor("#c0c0c0");
  d.Highlight = QColor("#3399ff");
  d.HighlightText = Qt::white;
  d.Accent = QColor("#0066cc");
  d.ToolWindow = QColor("#dde6f2");
  d.Link = Qt::blue;
  d.Normal = Solid(kNormal);
  d.Over = Solid(kOver);
  d.Down = Solid(kDown);
  d.Checked = Solid(kChecked);
  d.CheckedHot = Solid(kCheckedHot);
  d.Disabled = Solid(kDisabled, QColor("#909090"));
  d.Radius = 0;
  d.EditRadius = 0;
  d.Metric5 = true;
  return d;
}

// The colour a state name paints the frame in.
inline QColor StateColor(const QString& name) {
  if (name == "over" || name == "hot") return kOver;
  if (name == "down") return kDown;
  if (name == "checked") return kChecked;
  if (name == "checkedhot" || name == "checked-hot") return kCheckedHot;
  if (name == "disabled") return kDisabled;
  // Any other name, the empty one included, counts as the normal state.
  return kNormal;
}

inline void UseFlatTheme() {
  // Registration comes first because ApplyTheme looks the theme up by name; the literal must match
  // MakeFlatTheme's default name.
  RegisterTheme(MakeFlatTheme());
  ApplyTheme("Test Flat");
}

inline QColor Pixel(QWidget* w, QPoint at) {
  const QImage image = w->grab().toImage();
  return image.pixelColor(at);
}

}  // namespace flat
