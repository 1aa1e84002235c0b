/*
 * Holds the colours of the themes and draws buttons, frames, arrows, marks and captions from them.
 * FillItemInfo turns a state name into flags, Look maps the flags to one of six looks, and the
 * paint methods take their colours from that look and from the theme's data D. The themes, the
 * current one and the keyboard cue flags live in a single static list. SetCurrentTheme switches
 * the theme and emits ThemeChanged; ApplyTheme also sets the application's style and palette
 * before it emits.
 */
#include "controls/theme.h"

#include <QApplication>
#include <QIcon>
#include <QLinearGradient>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmapCache>
#include <QStyleFactory>

#include <algorithm>

#include "controls/theme_style.h"

// Names are compared with case, and an unknown one gives the same flags as "normal". tabDown
// matters for "down" alone, where it marks the item as selected too; panelCheckedDown matters for
// "checked-down" alone, where it removes the hover. Look gives Down for both states whatever these
// two say, as it tests Pushed first.
TItemInfo FillItemInfo(const QString& name, bool enabled, bool tabDown, bool panelCheckedDown) {
  TItemInfo info;
  info.Enabled = enabled;
  if (name == "normal") {
  } else if (name == "over" || name == "hot") {
    info.HoverKind = 2;
  } else if (name == "down") {
    info.Pushed = true;
    info.HoverKind = 2;
    info.Selected = tabDown;
  } else if (name == "checked") {
    info.Selected = true;
  } else if (name == "checkedhot" || name == "checked-hot") {
    info.HoverKind = 2;
    info.Selected = true;
  } else if (name == "checked-down") {
    info.Pushed = true;
    info.HoverKind = panelCheckedDown ? 0 : 2;
    info.Selected = true;
  }
  return info;
}

// Mixes two colours, weight being the share of c1: in hundredths below 100, in thousandths from
// 100 up. So 50 is an even mix, 250 a quarter of c1, and 100 a tenth, not the whole. Adding half
// rounds to the nearest: 10 and 21 at weight 50 give (500 + 1050 + 50) / 100 = 16. The result is
// opaque, since alpha is not carried over.
QColor ColorBlend(const QColor& c1, const QColor& c2, int weight) {
  const int scale = weight < 100 ? 100 : 1000;
  const int half = scale / 2;
  auto channel = [&](int a, int b) {
    const long long v = (static_cast<long long>(a) * weight + static_cast<long long>(b) * (scale - weight) + half) / scale;
    return static_cast<int>(std::clamp<long long>(v, 0, 255));
  };
  return QColor(channel(c1.red(), c2.red()), channel(c1.green(), c2.green()),
                channel(c1.blue(), c2.blue()));
}

// ---------------------------------------------------------------------------------------------
// The painter

const TStateLook& TTheme::Look(const TItemInfo& info) const {
  // The order of the tests sets the precedence. A disabled item that is selected keeps the Checked
  // look, so its state can still be seen; pressed then wins over selected, and selected over
  // hovered. The result refers into D, and PaintFrame relies on that when it compares addresses.
  if (!info.Enabled) return info.Selected ? D.Checked : D.Disabled;
  if (info.Pushed) return D.Down;
  if (info.Selected) return info.HoverKind ? D.CheckedHot : D.Checked;
  if (info.HoverKind) return D.Over;
  return D.Normal;
}

QColor TTheme::ItemColor(const TItemInfo& info) const {
  const TStateLook& look = Look(info);
  return ColorBlend(look.FaceTop, look.FaceBottom, 50);
}

QColor TTheme::ItemTextColor(const TItemInfo& info) const {
  // Tested before Look, which gives the Checked look for a disabled selected item; its text would
  // otherwise not be grey.
  if (!info.Enabled) return D.Disabled.Text;
  return Look(info).Text;
}

QColor TTheme::ViewColor(int viewType) const {
  switch (viewType) {
    case vkMenuBar: return D.MenuBar;
    case vkPopup:
    case vkPopupStandard: return D.Popup;
    // A view type without a case of its own gets the window colour.
    default: return D.Window;
  }
}

void TTheme::PaintBackground(QPainter& p, const QRect&, const QRect& rect, const QRect& clip,
                             const QColor& color, bool transparent, int) const {
  if (transparent) return;
  // A null clip means that the whole rectangle is filled, not that nothing is.
  p.fillRect(clip.isNull() ? rect : rect.intersected(clip), color);
}

void TTheme::PaintDock(QPainter& p, const QRect& clientRect, const QRect& dockRect, int) const {
  // A theme without a dock colour leaves the surface as it is.
  if (!D.DockTop.isValid()) return;
  if (D.DockTop == D.DockBottom) {
    p.fillRect(clientRect, D.DockTop);
    return;
  }
  // The gradient spans dockRect while only clientRect is filled, so clients that share a dock show
  // slices of one continuous gradient.
  QLinearGradient g(dockRect.topLeft(), dockRect.bottomLeft());
  g.setColorAt(0, D.DockTop);
  g.setColorAt(1, D.DockBottom);
  p.fillRect(clientRect, g);
}

namespace {

QPainterPath RoundedPath(const QRectF& r, qreal radius) {
  QPainterPath path;
  if (radius <= 0) path.addRect(r);
  else path.addRoundedRect(r, radius, radius);
  return path;
}

// Draws a bevel of two nested outlines. Raised has its light lines at the left and top and its
// dark ones at the right and bottom; sunken swaps them. The second pair of lines is drawn over the
// first, so the top right and bottom left corners take its colour.
void Paint3DEdge(QPainter& p, const QRect& r, bool sunken, const TThemeData& d) {
  const QColor light = sunken ? d.Shadow.darker(150) : QColor(255, 255, 255);
  const QColor dark = sunken ? QColor(255, 255, 255) : d.Shadow.darker(150);
  const QColor light2 = sunken ? d.Shadow : d.Window.lighter(104);
  const QColor dark2 = sunken ? d.Window.lighter(104) : d.Shadow;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  auto edge = [&](const QRect& q, const QColor& tl, const QColor& br) {
    p.setPen(tl);
    p.drawLine(q.left(), q.bottom(), q.left(), q.top());
    p.drawLine(q.left(), q.top(), q.right(), q.top());
    p.setPen(br);
    p.drawLine(q.right(), q.top(), q.right(), q.bottom());
    p.drawLine(q.right(), q.bottom(), q.left(), q.bottom());
  };
  edge(r, light, dark);
  // The inner outline is left out of a box of 4 pixels or less, where it would leave hardly any
  // face.
  if (r.width() > 4 && r.height() > 4) edge(r.adjusted(1, 1, -1, -1), light2, dark2);
  p.restore();
}

}  // namespace

void TTheme::PaintButton(QPainter& p, const QRect& rect, const TItemInfo& info) const {
  if (rect.isEmpty()) return;
  const TStateLook& look = Look(info);
  // An invalid top colour means no face, and then the border and the glow are left out too.
  if (!look.FaceTop.isValid()) return;
  p.save();
  // The half pixel inset puts a pen of width 1 on pixel centres: the line at 0.5 covers exactly
  // the first pixel instead of blurring over two.
  const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
  QBrush face;
  if (look.FaceTop == look.FaceBottom) {
    face = look.FaceTop;
  } else {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, look.FaceTop);
    // The top colour's share falls from all to 70 percent over the first 45 percent of the height,
    // then to 45 percent within the next 5. That quick drop makes the visible step in the middle
    // of a glossy button.
    g.setColorAt(0.45, ColorBlend(look.FaceTop, look.FaceBottom, 70));
    g.setColorAt(0.5, ColorBlend(look.FaceTop, look.FaceBottom, 45));
    g.setColorAt(1, look.FaceBottom);
    face = g;
  }
  if (D.Classic3D) {
    p.fillRect(rect, face);
    // In a 3D theme pressed and selected items look alike in their sunken edge; only the face
    // colour tells them apart. The look's own border and glow are not used.
    Paint3DEdge(p, rect, info.Pushed || info.Selected, D);
    p.restore();
    return;
  }
  // Small boxes get square corners, and antialiasing is on only for round ones, so that straight
  // edges stay sharp.
  const bool round = D.Radius > 0 && rect.width() > 6 && rect.height() > 6;
  p.setRenderHint(QPainter::Antialiasing, round);
  const QPainterPath path = RoundedPath(r, round ? D.Radius : 0);
  p.fillPath(path, face);
  if (look.InnerGlow.isValid() && rect.width() > 4 && rect.height() > 4) {
    p.setPen(QPen(look.InnerGlow, 1));
    p.setBrush(Qt::NoBrush);
    // One pixel further in with a radius one smaller, so the glow runs parallel to the border
    // drawn next.
    p.drawPath(RoundedPath(r.adjusted(1, 1, -1, -1), round ? std::max(0, D.Radius - 1) : 0));
  }
  if (look.Border.isValid()) {
    p.setPen(QPen(look.Border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
  }
  p.restore();
}

void TTheme::PaintFrame(QPainter& p, const QRect& rect, const TItemInfo& info) const {
  if (rect.isEmpty()) return;
  const TStateLook& look = Look(info);
  QColor border = look.Border;
  // Compares addresses, not colours: Look returns a reference into D, so this holds only for an
  // item at rest. Hovered, pressed, selected and disabled frames keep the border of their own
  // look.
  if (&look == &D.Normal && D.EditBorder.isValid()) border = D.EditBorder;
  if (!border.isValid()) return;
  p.save();
  if (D.Classic3D) {
    // The frame is sunken in every state here; hover and press show as an accent line over the
    // outer edge.
    Paint3DEdge(p, rect, true, D);
    if (info.HoverKind || info.Pushed) {
      p.setPen(D.Accent);
      // drawRect with a pen of width 1 covers one pixel more than the rectangle each way, hence
      // the - 1.
      p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    p.restore();
    return;
  }
  const bool round = D.EditRadius > 0 && rect.width() > 6 && rect.height() > 6;
  p.setRenderHint(QPainter::Antialiasing, round);
  p.setPen(QPen(border, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(RoundedPath(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), round ? D.EditRadius : 0));
  p.restore();
}

// size is half the base of the triangle and h half its height. A 16 by 20 box gives size 16 / 3 =
// 5, so a base of 10 and a height of 5.5. A direction without a case of its own points down.
void TTheme::PaintArrow(QPainter& p, const QRect& rect, Qt::ArrowType arrow, const QColor& color) const {
  const int size = std::max(2, std::min(rect.width(), rect.height()) / 3);
  const QPointF c = QRectF(rect).center();
  QPolygonF poly;
  const qreal h = size * 0.55;
  switch (arrow) {
    case Qt::UpArrow: poly << QPointF(c.x() - size, c.y() + h) << QPointF(c.x() + size, c.y() + h) << QPointF(c.x(), c.y() - h); break;
    case Qt::LeftArrow: poly << QPointF(c.x() + h, c.y() - size) << QPointF(c.x() + h, c.y() + size) << QPointF(c.x() - h, c.y()); break;
    case Qt::RightArrow: poly << QPointF(c.x() - h, c.y() - size) << QPointF(c.x() - h, c.y() + size) << QPointF(c.x() + h, c.y()); break;
    default: poly << QPointF(c.x() - size, c.y() - h) << QPointF(c.x() + size, c.y() - h) << QPointF(c.x(), c.y() + h); break;
  }
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPolygon(poly);
  p.restore();
}

// Draws the frame first and the button inside it, so the button's face must stay off the frame's
// border.
void TTheme::PaintEditFrame(QPainter& p, const QRect& rect, const TItemInfo& info,
                            const TEditBtnInfo& btn) const {
  PaintFrame(p, rect, info);
  if (btn.RightBtnKind == ebkNone || btn.RightBtnWidth <= 0) return;
  // right() is the last pixel column, so the button ends one pixel before it. In a rectangle of
  // columns 0 to 99 a button 17 wide takes 82 to 98.
  QRect b(rect.right() - btn.RightBtnWidth, rect.top() + 1, btn.RightBtnWidth, rect.height() - 2);
  const QColor arrowColor = D.Normal.Text;
  // A half in its own state: a face without its own border inside the frame, a line on its
  // left in the state's border colour, and the arrow in the state's text colour.
  auto half = [&](const QRect& r, int state, Qt::ArrowType arrow) {
    TItemInfo hi;
    hi.Enabled = info.Enabled;
    // Down is tested by bits, so a state that combines flags still counts as pressed; hot counts
    // only when it stands alone.
    if (state & (ebsDown | ebsLowerDown)) {
      hi.Pushed = true;
      hi.HoverKind = 2;
    } else if (state == ebsHot) {
      hi.HoverKind = 2;
    }
    const TStateLook& look = Look(hi);
    // At rest a half has no face; only its arrow is drawn, on what PaintFrame left inside.
    if ((hi.Pushed || hi.HoverKind) && look.FaceTop.isValid()) {
      if (look.FaceTop == look.FaceBottom) {
        p.fillRect(r, look.FaceTop);
      } else {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, look.FaceTop);
        g.setColorAt(1, look.FaceBottom);
        p.fillRect(r, g);
      }
      if (look.Border.isValid()) p.fillRect(QRect(r.left(), r.top(), 1, r.height()), look.Border);
    }
    PaintArrow(p, r, arrow, info.Enabled ? ItemTextColor(hi) : D.Disabled.Text);
  };
  if (btn.RightBtnKind == ebkDropDown) {
    // A button at rest shows just a thin separator, 3 pixels short at both ends, and the arrow. A
    // 3D theme draws a raised button in every state instead.
    if (btn.RightBtnState == ebsNormal && !D.Classic3D) {
      p.fillRect(QRect(b.left(), b.top() + 3, 1, b.height() - 6), D.Separator);
      PaintArrow(p, b, Qt::DownArrow, info.Enabled ? arrowColor : D.Disabled.Text);
    } else {
      if (D.Classic3D) {
        TItemInfo face;
        face.Enabled = info.Enabled;
        face.Pushed = btn.RightBtnState & ebsDown;
        PaintButton(p, b.adjusted(0, 0, -1, 0), face);
        PaintArrow(p, b, Qt::DownArrow, info.Enabled ? arrowColor : D.Disabled.Text);
      } else {
        half(b.adjusted(0, 0, -1, 0), btn.RightBtnState, Qt::DownArrow);
      }
    }
    return;
  }
  // Spin: two halves.
  const QRect up(b.left(), b.top(), b.width() - 1, b.height() / 2);
  // The lower half takes the odd pixel: a height of 19 gives 9 above and 10 below.
  const QRect down(b.left(), up.bottom() + 1, b.width() - 1, b.bottom() - up.bottom());
  const int s = btn.RightBtnState;
  if (D.Classic3D) {
    TItemInfo f;
    f.Enabled = info.Enabled;
    f.Pushed = s == ebsDown;
    PaintButton(p, up, f);
    f.Pushed = s == ebsLowerDown;
    PaintButton(p, down, f);
    PaintArrow(p, up, Qt::UpArrow, info.Enabled ? arrowColor : D.Disabled.Text);
    PaintArrow(p, down, Qt::DownArrow, info.Enabled ? arrowColor : D.Disabled.Text);
    return;
  }
  // A press shows on the half it belongs to and leaves the other at rest, while hot lights both.
  half(up, s == ebsDown ? ebsDown : (s == ebsHot ? ebsHot : ebsNormal), Qt::UpArrow);
  half(down, s == ebsLowerDown ? ebsLowerDown : (s == ebsHot ? ebsHot : ebsNormal), Qt::DownArrow);
  if (s == ebsNormal) p.fillRect(QRect(b.left(), b.top() + 2, 1, b.height() - 4), D.Separator);
}

void TTheme::PaintDropDownArrow(QPainter& p, const QRect& rect, const TItemInfo& info) const {
  PaintArrow(p, rect, Qt::DownArrow, ItemTextColor(info));
}

void TTheme::PaintCaption(QPainter& p, const QRect& rect, const TItemInfo& info, const QString& text,
                          int flags, bool rotated) const {
  p.save();
  p.setPen(ItemTextColor(info));
  // Rotated text reads from bottom to top. The origin moves to the bottom left corner, and after
  // the turn x runs upwards, so width and height change places in the text rectangle. The
  // alignment flags apply to the turned text.
  if (rotated) {
    p.translate(rect.bottomLeft());
    p.rotate(-90);
    p.drawText(QRect(0, 0, rect.height(), rect.width()), flags, text);
  } else {
    p.drawText(rect, flags, text);
  }
  p.restore();
}

void TTheme::PaintImage(QPainter& p, const QRect& rect, const TItemInfo& info, const QIcon& icon) const {
  if (icon.isNull()) return;
  icon.paint(&p, rect, Qt::AlignCenter, info.Enabled ? QIcon::Normal : QIcon::Disabled);
}

// One line through the middle of the rectangle, a pixel short at both ends. A 3D theme adds a
// white line beside it, which makes a groove. DrawDivider of the tab bar places its rectangle by
// this centre.
void TTheme::PaintSeparator(QPainter& p, const QRect& rect, const TItemInfo&, bool horizontal,
                            bool) const {
  p.save();
  if (horizontal) {
    const int y = rect.center().y();
    p.fillRect(QRect(rect.left() + 1, y, rect.width() - 2, 1), D.Separator);
    if (D.Classic3D) p.fillRect(QRect(rect.left() + 1, y + 1, rect.width() - 2, 1), Qt::white);
  } else {
    const int x = rect.center().x();
    p.fillRect(QRect(x, rect.top() + 1, 1, rect.height() - 2), D.Separator);
    if (D.Classic3D) p.fillRect(QRect(x + 1, rect.top() + 1, 1, rect.height() - 2), Qt::white);
  }
  p.restore();
}

void TTheme::PaintCheckMark(QPainter& p, const QRect& box, const TItemInfo& info, Qt::CheckState state) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  const QRectF r = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
  const TStateLook& look = Look(info);
  QColor fill = info.Enabled ? D.Base : D.Window;
  if (info.Pushed) fill = ColorBlend(look.FaceTop, D.Base, 50);
  p.setBrush(fill);
  // A hovered or pressed box takes the border of its look; at rest the edit border comes first, so
  // that the box matches the edits. The next line overrides both for a disabled one.
  QColor border = info.HoverKind || info.Pushed ? look.Border : (D.EditBorder.isValid() ? D.EditBorder : look.Border);
  if (!info.Enabled) border = D.Disabled.Border;
  p.setPen(QPen(border, 1));
  // Every rounded theme gets the same 2 pixels here, whatever its button radius.
  const qreal radius = D.Radius > 0 ? 2 : 0;
  if (D.Classic3D) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(box, fill);
    Paint3DEdge(p, box, true, D);
  } else {
    p.drawRoundedRect(r, radius, radius);
  }
  const QColor mark = info.Enabled ? (D.Classic3D ? D.Text : D.Accent) : D.DisabledText;
  if (state == Qt::Checked) {
    // The stroke grows with the box, a seventh of its width but at least 1.5: a box of 13 gives
    // about 1.86.
    QPen pen(mark, std::max(1.5, box.width() / 7.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal w = r.width(), h = r.height();
    QPolygonF tick;
    // The corners of the tick are fractions of the box, so its shape holds at any size.
    tick << QPointF(r.left() + w * 0.22, r.top() + h * 0.52) << QPointF(r.left() + w * 0.42, r.top() + h * 0.72)
         << QPointF(r.left() + w * 0.78, r.top() + h * 0.28);
    p.drawPolyline(tick);
  } else if (state == Qt::PartiallyChecked) {
    // An inset of 28 percent on each side leaves a filled square of 44 percent in the middle.
    p.fillRect(QRectF(r).adjusted(r.width() * 0.28, r.height() * 0.28, -r.width() * 0.28, -r.height() * 0.28), mark);
  }
  p.restore();
}

// Chooses fill and border as PaintCheckMark does, but a 3D theme gets a plain circle here, without
// a bevel.
void TTheme::PaintRadioMark(QPainter& p, const QRect& box, const TItemInfo& info, bool checked) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  const QRectF r = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
  const TStateLook& look = Look(info);
  QColor fill = info.Enabled ? D.Base : D.Window;
  if (info.Pushed) fill = ColorBlend(look.FaceTop, D.Base, 50);
  QColor border = info.HoverKind || info.Pushed ? look.Border : (D.EditBorder.isValid() ? D.EditBorder : look.Border);
  if (!info.Enabled) border = D.Disabled.Border;
  p.setBrush(fill);
  p.setPen(QPen(border, 1));
  p.drawEllipse(r);
  if (checked) {
    const QColor mark = info.Enabled ? (D.Classic3D ? D.Text : D.Accent) : D.DisabledText;
    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    // For a box of 13 the circle is 12 wide, the inset 3.36 and the dot about 5.3 across.
    const qreal inset = r.width() * 0.28;
    p.drawEllipse(r.adjusted(inset, inset, -inset, -inset));
  }
  p.restore();
}

// Paints the layers in a fixed order, each over the one before. With BoolMetric(5) the second
// background covers the dock; otherwise the dock stays on top. The window colour at the bottom
// shows where a theme has no dock colour. The button's face comes next and the frame last, so the
// frame's border is the one seen.
void TTheme::PaintFrameRecipe(QPainter& p, const QRect& rect, const TItemInfo& info,
                              const QColor& secondBackground) const {
  PaintBackground(p, rect, rect, rect, ViewColor(vkToolbarStandard), false, vkToolbarStandard);
  PaintDock(p, rect, rect, 1);
  if (BoolMetric(5)) PaintBackground(p, rect, rect, rect, secondBackground, false, vkToolbarStandard);
  else PaintDock(p, rect, rect, 1);
  PaintButton(p, rect, info);
  PaintFrame(p, rect, info);
}

// ---------------------------------------------------------------------------------------------
// The named themes

namespace {

// A null top, bottom or border gives an invalid colour, which the paint methods take as nothing to
// draw. An invalid top drops the whole button, not just its face.
TStateLook L(const char* top, const char* bottom, const char* border, const char* text,
             const char* glow = nullptr) {
  TStateLook l;
  l.FaceTop = top ? QColor(top) : QColor();
  l.FaceBottom = bottom ? QColor(bottom) : QColor();
  l.Border = border ? QColor(border) : QColor();
  l.Text = QColor(text);
  if (glow) l.InnerGlow = QColor(glow);
  return l;
}

TThemeData Vista() {
  TThemeData d;
  // SetCurrentTheme and ApplyTheme fall back on this name and use the theme they find without a
  // null test, so a theme of this name has to stay in the list.
  d.Name = "Vista";
  d.Window = QColor("#f0f0f0");
  d.Base = Qt::white;
  d.Text = QColor("#1b1b1b");
  d.DisabledText = QColor("#8d8d8d");
  d.DockTop = QColor("#fafbfd");
  d.DockBottom = QColor("#dfe6ef");
  d.MenuBar = QColor("#f5f6f7");
  d.Popup = QColor("#fcfcfc");
  d.PopupBorder = QColor("#979797");
  d.Shadow = QColor("#a0a0a0");
  d.Separator = QColor("#d5d9de");
  d.Highlight = QColor("#3399ff");
  d.HighlightText = Qt::white;
  d.Accent = QColor("#2c73b8");
  d.ToolWindow = QColor("#dbe5f1");
  d.Link = QColor("#0066cc");
  d.Normal = L("#f6f6f6", "#dcdcdc", "#8a8a8a", "#1b1b1b", "#ffffffb0");
  // White at an alpha of 170 out of 255, two thirds opaque. It replaces the glow passed to L
  // above, so this is the one drawn.
  d.Normal.InnerGlow = QColor(255, 255, 255, 170);
  d.Over = L("#eaf6fd", "#b2dcf4", "#3c7fb1", "#000000");
  d.Over.InnerGlow = QColor(255, 255, 255, 170);
  d.Down = L("#d8eefa", "#7dbfe4", "#2c628b", "#000000");
  d.Checked = L("#dcecfb", "#b9daf5", "#4d88bd", "#000000");
  d.CheckedHot = L("#d0e8fb", "#9ccff3", "#2c628b", "#000000");
  d.Disabled = L("#f4f4f4", "#f4f4f4", "#adb2b5", "#8d8d8d");
  d.EditBorder = QColor("#abadb3");
  d.Radius = 3;
  d.EditRadius = 2;
  d.Metric5 = true;
  d.Metric65 = 15;
  return d;
}

TThemeData Classic() {
  TThemeData d;
  // The lookups compare this name, so the theme is found as "Default" and not by the name of the
  // function.
  d.Name = "Default";
  d.Window = QColor("#d4d0c8");
  d.Base = Qt::white;
  d.Text = Qt::black;
  d.DisabledText = QColor("#808080");
  // Equal colours at both ends make PaintDock fill flat instead of setting up a gradient.
  d.DockTop = d.DockBottom = QColor("#d4d0c8");
  d.MenuBar = QColor("#d4d0c8");
  d.Popup = QColor("#f7f6f3");
  d.PopupBorder = QColor("#808080");
  d.Shadow = QColor("#808080");
  d.Separator = QColor("#808080");
  d.Highlight = QColor("#0a246a");
  d.HighlightText = Qt::white;
  d.Accent = QColor("#0a246a");
  d.ToolWindow = QColor("#a6caf0");
  d.Link = QColor("#0000ee");
  d.Normal = L("#d4d0c8", "#d4d0c8", "#404040", "#000000");
  d.Over = L("#e2dfd8", "#e2dfd8", "#404040", "#000000");
  d.Down = L("#c9c5bc", "#c9c5bc", "#404040", "#000000");
  d.Checked = L("#e8e6e1", "#e8e6e1", "#404040", "#000000");
  d.CheckedHot = L("#efeeea", "#efeeea", "#404040", "#000000");
  d.Disabled = L("#d4d0c8", "#d4d0c8", "#808080", "#808080");
  d.EditBorder = QColor("#808080");
  // Switches buttons, frames and check boxes to the edges of Paint3DEdge. The Border colours still
  // matter: PaintFrame draws nothing without a valid one, and the radio mark uses them for its
  // circle.
  d.Classic3D = true;
  d.Radius = 0;
  d.EditRadius = 0;
  d.Metric5 = false;
  d.Metric65 = 16;
  return d;
}

TThemeData FlatLight() {
  TThemeData d;
  d.Name = "Flat";
  d.Window = QColor("#f3f3f3");
  d.Base = Qt::white;
  d.Text = QColor("#202020");
  d.DisabledText = QColor("#a0a0a0");
  d.DockTop = d.DockBottom = QColor("#f9f9f9");
  d.MenuBar = QColor("#f9f9f9");
  d.Popup = QColor("#ffffff");
  d.PopupBorder = QColor("#cccccc");
  d.Shadow = QColor("#b4b4b4");
  d.Separator = QColor("#e0e0e0");
  d.Highlight = QColor("#cce4f7");
  d.HighlightText = QColor("#000000");
  d.Accent = QColor("#0067c0");
  d.ToolWindow = QColor("#e8eef5");
  d.Link = QColor("#0067c0");
  // The same colour twice gives a flat face: PaintButton uses a plain brush when top and bottom
  // are equal.
  d.Normal = L("#fdfdfd", "#fdfdfd", "#d0d0d0", "#202020");
  d.Over = L("#e5f1fb", "#e5f1fb", "#0078d7", "#000000");
  d.Down = L("#cce4f7", "#cce4f7", "#005499", "#000000");
  d.Checked = L("#d9ebf9", "#d9ebf9", "#0078d7", "#000000");
  d.CheckedHot = L("#cce4f7", "#cce4f7", "#005499", "#000000");
  d.Disabled = L("#f5f5f5", "#f5f5f5", "#e0e0e0", "#a0a0a0");
  d.EditBorder = QColor("#c8c8c8");
  d.Radius = 4;
  d.EditRadius = 3;
  d.Metric5 = true;
  d.Metric65 = 15;
  return d;
}

TThemeData Dark() {
  TThemeData d;
  d.Name = "Dark";
  // ThemePalette reads this flag: bright text becomes white instead of red, and the light edge
  // colour is derived from the window colour instead of being white.
  d.Dark = true;
  d.Window = QColor("#2b2b2b");
  d.Base = QColor("#1e1e1e");
  d.Text = QColor("#e8e8e8");
  d.DisabledText = QColor("#7a7a7a");
  d.DockTop = QColor("#353535");
  d.DockBottom = QColor("#2e2e2e");
  d.MenuBar = QColor("#323232");
  d.Popup = QColor("#262626");
  d.PopupBorder = QColor("#4d4d4d");
  d.Shadow = QColor("#151515");
  d.Separator = QColor("#474747");
  d.Highlight = QColor("#2f5f93");
  d.HighlightText = Qt::white;
  d.Accent = QColor("#4aa3ff");
  d.ToolWindow = QColor("#3a3f46");
  d.Link = QColor("#6cb6ff");
  d.Normal = L("#454545", "#3a3a3a", "#5a5a5a", "#e8e8e8");
  d.Over = L("#4f5965", "#434c57", "#4aa3ff", "#ffffff");
  d.Down = L("#2d4f74", "#2a486a", "#6cb6ff", "#ffffff");
  d.Checked = L("#34506e", "#2f4963", "#4aa3ff", "#ffffff");
  d.CheckedHot = L("#3b5c80", "#355373", "#6cb6ff", "#ffffff");
  d.Disabled = L("#333333", "#333333", "#444444", "#7a7a7a");
  d.EditBorder = QColor("#5a5a5a");
  d.Radius = 3;
  d.EditRadius = 2;
  d.Metric5 = true;
  d.Metric65 = 15;
  return d;
}

TThemeData HighContrast() {
  TThemeData d;
  d.Name = "High Contrast";
  d.Dark = true;
  d.Window = Qt::black;
  d.Base = Qt::black;
  d.Text = Qt::white;
  d.DisabledText = QColor("#808080");
  d.DockTop = d.DockBottom = Qt::black;
  d.MenuBar = Qt::black;
  d.Popup = Qt::black;
  d.PopupBorder = Qt::white;
  d.Shadow = QColor("#808080");
  d.Separator = Qt::white;
  d.Highlight = QColor("#1aebff");
  d.HighlightText = Qt::black;
  d.Accent = QColor("#ffff00");
  d.ToolWindow = QColor("#000080");
  d.Link = QColor("#ffff00");
  d.Normal = L("#000000", "#000000", "#ffffff", "#ffffff");
  // Hover keeps the black face and shows in the border and the text alone, while a press fills the
  // face and turns the text black.
  d.Over = L("#000000", "#000000", "#1aebff", "#1aebff");
  d.Down = L("#1aebff", "#1aebff", "#1aebff", "#000000");
  d.Checked = L("#ffff00", "#ffff00", "#ffff00", "#000000");
  // Differs from Checked in the border only, as the filled face already marks the item as
  // selected.
  d.CheckedHot = L("#ffff00", "#ffff00", "#1aebff", "#000000");
  // Disabled items in grey: dim against the white of enabled ones, still readable on black.
  d.Disabled = L("#000000", "#000000", "#5a5a5a", "#808080");
  d.EditBorder = Qt::white;
  d.Radius = 0;
  d.EditRadius = 0;
  d.Metric5 = true;
  d.Metric65 = 16;
  return d;
}

// The state behind all the functions below. Themes are added or replaced by name but not removed,
// so Current is not null after construction and the fallback theme can be found. Current shares
// ownership with the list.
struct TThemeList {
  QList<std::shared_ptr<TTheme>> Themes;
  std::shared_ptr<TTheme> Current;
  bool CuesVisible = true;
  bool CuesFollowAlt = false;

  TThemeList() {
    // The order counts: the first theme is the current one until another is set, and ThemeNames
    // lists them in this order.
    for (const TThemeData& d : {Vista(), Classic(), FlatLight(), Dark(), HighContrast()})
      Themes.append(std::make_shared<TTheme>(d));
    Current = Themes.front();
  }
  std::shared_ptr<TTheme> Find(const QString& name) const {
    for (const auto& t : Themes)
      if (t->Name().compare(name, Qt::CaseInsensitive) == 0) return t;
    return nullptr;
  }
};

// Built on the first call, so it is ready even for code that runs during the static initialisation
// of another file.
TThemeList& List() {
  static TThemeList list;
  return list;
}

}  // namespace

QStringList ThemeNames() {
  QStringList names;
  for (const auto& t : List().Themes) names << t->Name();
  return names;
}

// Null when no theme has that name. The list owns the theme, so the pointer holds until
// RegisterTheme replaces it.
const TTheme* FindTheme(const QString& name) { return List().Find(name).get(); }

// Replaces the theme of the same name, compared without case, in its place in the list, or adds a
// new one. It emits no ThemeChanged, so after replacing the current theme ApplyTheme is needed to
// renew the palette and tell the listeners.
void RegisterTheme(const TThemeData& data) {
  auto theme = std::make_shared<TTheme>(data);
  auto& list = List();
  for (auto& t : list.Themes) {
    if (t->Name().compare(data.Name, Qt::CaseInsensitive) == 0) {
      // Must come before the entry is replaced, as the comparison needs the old pointer. Without
      // it Current would go on using the old colours.
      if (list.Current == t) list.Current = theme;
      t = theme;
      return;
    }
  }
  list.Themes.append(theme);
}

// Fetch this anew for each painting and do not keep the reference: registering a theme of the same
// name can destroy the object behind it.
const TTheme& CurrentTheme() { return *List().Current; }

// Leaves the application's style and palette alone, unlike ApplyTheme. The returned name is that
// of the theme in effect, "Vista" when the requested one is not found, so a caller can tell
// whether it got its choice.
QString SetCurrentTheme(const QString& name) {
  auto& list = List();
  auto theme = list.Find(name);
  if (!theme) theme = list.Find("Vista");
  list.Current = theme;
  emit TThemeNexus::Instance()->ThemeChanged();
  return theme->Name();
}

QPalette ThemePalette(const TTheme& theme) {
  const TThemeData& d = theme.Data();
  QPalette pal;
  pal.setColor(QPalette::Window, d.Window);
  pal.setColor(QPalette::WindowText, d.Text);
  pal.setColor(QPalette::Base, d.Base);
  pal.setColor(QPalette::AlternateBase, ColorBlend(d.Base, d.Window, 50));
  pal.setColor(QPalette::Text, d.Text);
  // The palette has a single button colour, so a gradient face is reduced to the even mix of its
  // ends.
  pal.setColor(QPalette::Button, ColorBlend(d.Normal.FaceTop, d.Normal.FaceBottom, 50));
  pal.setColor(QPalette::ButtonText, d.Normal.Text);
  pal.setColor(QPalette::BrightText, d.Dark ? QColor(Qt::white) : QColor(Qt::red));
  pal.setColor(QPalette::Highlight, d.Highlight);
  pal.setColor(QPalette::HighlightedText, d.HighlightText);
  pal.setColor(QPalette::ToolTipBase, d.Popup);
  pal.setColor(QPalette::ToolTipText, d.Text);
  pal.setColor(QPalette::PlaceholderText, d.DisabledText);
  pal.setColor(QPalette::Link, d.Link);
  pal.setColor(QPalette::LinkVisited, d.Link.darker(120));
  pal.setColor(QPalette::Light, d.Dark ? d.Window.lighter(150) : QColor(Qt::white));
  // Reads Light back from the palette, so Light has to be set first.
  pal.setColor(QPalette::Midlight, ColorBlend(d.Window, pal.color(QPalette::Light), 50));
  pal.setColor(QPalette::Mid, ColorBlend(d.Window, d.Shadow, 50));
  pal.setColor(QPalette::Dark, d.Shadow);
  pal.setColor(QPalette::Shadow, d.Shadow.darker(150));
  // The calls above name no colour group and so set all of them; the disabled colours have to come
  // after, or they would be overwritten.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    pal.setColor(QPalette::Disabled, role, d.DisabledText);
  }
  // A disabled field takes the window colour, so it does not look open for typing.
  pal.setColor(QPalette::Disabled, QPalette::Base, d.Window);
  pal.setColor(QPalette::Disabled, QPalette::Highlight, ColorBlend(d.Highlight, d.Window, 50));
  return pal;
}

QString ApplyTheme(const QString& name) {
  // Null without a QApplication, as in a program with no widgets. The theme is then still switched
  // and announced, but style and palette are left out.
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  auto& list = List();
  auto theme = list.Find(name);
  if (!theme) theme = list.Find("Vista");
  // Set before the style and the palette, so that whatever asks CurrentTheme() while they change
  // gets the new theme.
  list.Current = theme;
  if (app) {
    // The style is installed once; later calls find it in place and change just the palette.
    // QApplication takes ownership of the new style object.
    if (!qobject_cast<TThemeStyle*>(QApplication::style())) {
      QApplication::setStyle(new TThemeStyle(QStyleFactory::create("Fusion")));
    }
    QApplication::setPalette(ThemePalette(*theme));
    // Disabled icons are made for the theme's surface: none of the previous theme's is reused.
    QPixmapCache::clear();
  }
  // Emitted last, so that listeners find the new theme and palette in place and the old pixmaps
  // gone.
  emit TThemeNexus::Instance()->ThemeChanged();
  return theme->Name();
}

TThemeNexus* TThemeNexus::Instance() {
  // Created on first use and not deleted, so it can still be reached while other static objects
  // are destroyed at exit.
  static TThemeNexus* nexus = new TThemeNexus;
  return nexus;
}

// As long as the cues do not follow Alt they are visible, whatever SetKeyboardCuesVisible last
// stored.
bool KeyboardCuesVisible() { return !List().CuesFollowAlt || List().CuesVisible; }
void SetKeyboardCuesVisible(bool on) { List().CuesVisible = on; }
bool KeyboardCuesFollowAlt() { return List().CuesFollowAlt; }
void SetKeyboardCuesFollowAlt(bool on) {
  List().CuesFollowAlt = on;
  // Following Alt starts with the cues hidden until SetKeyboardCuesVisible(true). Switching it off
  // needs no reset, since KeyboardCuesVisible then ignores the stored flag.
  if (on) List().CuesVisible = false;
}
