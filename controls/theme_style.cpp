/*
 * Draws standard Qt widgets with the current theme by acting as a proxy over a base style. Each
 * drawing method fetches the theme anew, turns the style option's state flags into a TItemInfo and
 * hands it to the theme's painters, so a theme switch needs no refresh here beyond a repaint. In
 * the drawing switches a case that returns has finished the element, while one that breaks falls
 * through to the base style at the end. Where the base style still draws a part, it gets a copy of
 * the option with changed palette, state or subcontrols. Polishing the application also installs
 * an event filter that takes the hover look off buttons the pointer has silently left.
 */
#include "controls/theme_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

// Translates Qt's state flags into the theme's record. With focusIsHover a focused control gets
// the hover look even when the pointer is elsewhere. A null option yields the record's defaults,
// which means enabled and without hover, press or selection.
TItemInfo ItemInfoFromOption(const QStyleOption* option, bool focusIsHover) {
  TItemInfo info;
  if (!option) return info;
  info.Enabled = option->state & QStyle::State_Enabled;
  info.Pushed = option->state & QStyle::State_Sunken;
  const bool hover = (option->state & QStyle::State_MouseOver) ||
                     (focusIsHover && (option->state & QStyle::State_HasFocus));
  // A pressed item counts as hovered too. Callers that clear Pushed afterwards, such as the combo
  // box, therefore still hold HoverKind 2 during a press.
  info.HoverKind = (hover || info.Pushed) ? 2 : 0;
  info.Selected = option->state & QStyle::State_On;
  return info;
}

// Works on a copy and leaves alpha as it was, so the icon's outline and soft edges survive. The
// surface should be the colour the icon will stand on, because the marks are faded towards it.
QImage DisabledIconImage(const QImage& image, const QColor& surface) {
  // Grey, then 35 % of the grey's distance from the surface is kept: the marks of a disabled
  // icon stand out a third as much as an enabled one's.
  constexpr int kKeep = 35;
  // The 32-bit format makes the cast of each scan line to QRgb valid for every source format, and
  // its colours are not premultiplied, so they can change without touching alpha. If the source
  // already has this format the data is shared at first, and the non-const scanLine call detaches
  // it, which keeps the caller's image unchanged.
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  const int sr = surface.red(), sg = surface.green(), sb = surface.blue();
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb c = line[x];
      const int gray = qGray(c);
      // With grey 100 on a surface channel of 240 the result is 240 + (-140 * 35 / 100) = 191. The
      // difference is signed, so marks darker and lighter than the surface both move towards it.
      line[x] = qRgba(sr + (gray - sr) * kKeep / 100, sg + (gray - sg) * kKeep / 100, sb + (gray - sb) * kKeep / 100,
                      qAlpha(c));
    }
  }
  return out;
}

namespace {

// Watches the buttons the pointer entered. Qt delivers no leave to a button when a window
// opens, closes or moves under the pointer (a menu of the button that closes with one of its
// items, a dialog that changes its size): a button that the pointer is no longer over is told
// it was left, so that it loses its hover look.
class THoverReset : public QObject {
 public:
  using QObject::QObject;

  // Observes the events of the whole application and returns false throughout, so no event is held
  // back from its receiver. Enter events fill the list, while pointer moves and window changes
  // trigger the check that empties it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Enter:
      case QEvent::HoverEnter:
        // One entry of the pointer can bring both Enter and HoverEnter, hence the test for a
        // button already in the list.
        if (auto* button = qobject_cast<QAbstractButton*>(watched); button && !FHovered.contains(button))
          FHovered.append(button);
        break;
      case QEvent::MouseMove:
        // Every move of the pointer over the program's windows reaches their window first.
        if (!FHovered.isEmpty() && watched->isWindowType()) {
          // The isWindowType test above is what makes the cast of watched to QWindow valid. Moves
          // with a mouse button held are skipped, because a pressed button keeps receiving the
          // mouse until release even when the pointer is outside it.
          const auto* move = static_cast<QMouseEvent*>(event);
          if (move->buttons() == Qt::NoButton)
            ClearWhereNot(static_cast<QWindow*>(watched), move->globalPosition().toPoint());
        }
        break;
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Leave:
      case QEvent::WindowBlocked:
      case QEvent::WindowUnblocked:
        // A window (or a hovered button) that changes: checked once the change is done. Tool
        // tips and hints come and go beside the pointer and change nothing under it.
        if (!FHovered.isEmpty() && !FCheckPending && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->windowType() != Qt::ToolTip &&
            (static_cast<QWidget*>(watched)->isWindow() || FHovered.contains(static_cast<QWidget*>(watched)))) {
          // One flag merges a burst of events, such as the many resizes of a layout change, into a
          // single queued check. The check runs from the event loop, after the current event has
          // been handled, so it sees the new geometry.
          FCheckPending = true;
          QMetaObject::invokeMethod(this, [this] {
            // Reset before the check, so that events caused by the leave notifications can queue
            // another one.
            FCheckPending = false;
            // No window is known here, so the widget under the pointer is looked up instead.
            if (QGuiApplication::mouseButtons() == Qt::NoButton) ClearWhereNot(nullptr, QCursor::pos());
          }, Qt::QueuedConnection);
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // The pointer is at global point pos (over window, when known): every watched button it is
  // not over is told that the pointer left it.
  void ClearWhereNot(const QWindow* window, const QPoint& pos) {
    // A modal window blocks the buttons outside it, so such a button counts as left even when the
    // pointer is within its rectangle.
    QWidget* const modal = QApplication::activeModalWidget();
    QWidget* const at = window ? nullptr : QApplication::widgetAt(pos);
    // A tool tip under the pointer hides the widget below it from widgetAt. In that case the
    // button's own rectangle decides alone.
    const bool atTip = at && at->window()->windowType() == Qt::ToolTip;
    QList<QPointer<QWidget>> left;
    // This pass only sorts the list and sends nothing. The events follow in a second loop, because
    // their handlers may delete buttons or come back through the filter and change FHovered while
    // it is being walked.
    FHovered.removeIf([&](const QPointer<QWidget>& button) {
      // Destroyed buttons, and those that Qt has already told of the leave, drop out without a
      // second notification.
      if (!button || !button->testAttribute(Qt::WA_UnderMouse)) return true;
      // With a known window it is enough that the button lives in it, since the rectangle test
      // follows. Without one, the widget found must be the button itself or one of its children,
      // so a button covered by another widget counts as left.
      const bool inWindow = window ? button->window()->windowHandle() == window
                                   : atTip || (at && (at == button || button->isAncestorOf(at)));
      const bool over = inWindow && button->isVisible() && button->rect().contains(button->mapFromGlobal(pos)) &&
                        (!modal || modal == button->window() || modal->isAncestorOf(button));
      if (!over) left.append(button);
      return !over;
    });
    for (const QPointer<QWidget>& button : left) {
      // A handler run for an earlier button may have destroyed this one, in which case the
      // QPointer is null.
      if (!button) continue;
      // Cleared before the events are sent, because style options take State_MouseOver from this
      // attribute. A repaint from a handler would otherwise still show the hover look.
      button->setAttribute(Qt::WA_UnderMouse, false);
      QEvent leave(QEvent::Leave);
      QCoreApplication::sendEvent(button, &leave);
      const QPointF local = button->mapFromGlobal(QPointF(pos));
      // Widgets with WA_Hover also react to hover events, so both kinds of leave are delivered.
      QHoverEvent hoverLeave(QEvent::HoverLeave, local, QPointF(pos), local);
      QCoreApplication::sendEvent(button, &hoverLeave);
      button->update();
    }
  }

  // Buttons that were entered and not yet found to be left. An entry may outlive its button or the
  // hover itself, and the next pass of ClearWhereNot removes it.
  QList<QPointer<QWidget>> FHovered;
  // True from the queuing of a check until it starts to run.
  bool FCheckPending = false;
};

}  // namespace

// The proxy takes ownership of the base style. Without one, Fusion is the base, which gives the
// same foundation on every platform.
TThemeStyle::TThemeStyle(QStyle* base) : QProxyStyle(base ? base : QStyleFactory::create("Fusion")) {}

void TThemeStyle::polish(QApplication* application) {
  QProxyStyle::polish(application);
  // The filter is created once, as a child of the style, and kept through unpolish for a later
  // polish. Installing the same filter object again moves it to the front rather than adding it
  // twice.
  if (!FHoverReset) FHoverReset = new THoverReset(this);
  application->installEventFilter(FHoverReset);
}

void TThemeStyle::unpolish(QApplication* application) {
  if (FHoverReset) application->removeEventFilter(FHoverReset);
  QProxyStyle::unpolish(application);
}

// The incoming palette is replaced as a whole, not adjusted, so nothing the caller set in it
// survives.
void TThemeStyle::polish(QPalette& palette) { palette = ThemePalette(CurrentTheme()); }

void TThemeStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  // WA_Hover makes Qt repaint these widgets when the pointer enters or leaves. Without it
  // State_MouseOver would reach the drawing code only at the next unrelated repaint.
  if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
      qobject_cast<QScrollBar*>(widget) || qobject_cast<QMenuBar*>(widget) ||
      qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QTabBar*>(widget))
    widget->setAttribute(Qt::WA_Hover, true);
}

void TThemeStyle::unpolish(QWidget* widget) { QProxyStyle::unpolish(widget); }

// Hints not listed here come from the base style. The tool tip delays and the auto-repeat times of
// spin boxes are in milliseconds.
int TThemeStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const {
  switch (hint) {
    // Asked at each call, so a change of the cues takes effect at the next repaint. The menu bar
    // items drawn in this style read the same hint.
    case SH_UnderlineShortcut: return KeyboardCuesVisible() ? 1 : 0;
    case SH_ToolTip_WakeUpDelay: return 500;
    case SH_ToolTip_FallAsleepDelay: return 25;
    case SH_SpinBox_ClickAutoRepeatRate: return 120;
    case SH_SpinBox_ClickAutoRepeatThreshold: return 360;
    case SH_DialogButtonBox_ButtonsHaveIcons: return 0;
    case SH_Menu_Scrollable: return 1;
    default: return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
}

int TThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  switch (metric) {
    // With no shift the label of a pressed button stays in place, and the press shows in the face
    // alone.
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical: return 0;
    case PM_ToolBarItemSpacing: return 1;
    case PM_MenuBarItemSpacing: return 2;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

namespace {

// An invalid fill or border colour skips that part, which lets callers draw just an outline or
// just a face. A radius of 0 gives square corners without antialiasing.
void FillRoundRect(QPainter* p, const QRect& r, const QColor& fill, const QColor& border, int radius) {
  p->save();
  p->setRenderHint(QPainter::Antialiasing, radius > 0);
  QPainterPath path;
  // The half-pixel inset puts the centre of a 1-pixel pen on pixel centres. A rectangle of 10 by
  // 10 at the origin gives a path from 0.5 to 9.5, so the line covers pixels 0 and 9 and stays
  // inside the rectangle.
  const QRectF rf = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
  if (radius > 0) path.addRoundedRect(rf, radius, radius);
  else path.addRect(rf);
  if (fill.isValid()) p->fillPath(path, fill);
  if (border.isValid()) {
    p->setPen(border);
    p->drawPath(path);
  }
  p->restore();
}

}  // namespace

void TThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* p,
                                const QWidget* widget) const {
  const TTheme& theme = CurrentTheme();
  const TThemeData& d = theme.Data();
  switch (element) {
    case PE_PanelButtonCommand:
    case PE_PanelButtonBevel: {
      // Focus counts as hover for push buttons. The label code has to make the same choice, or the
      // text would take the colour of a different face.
      TItemInfo info = ItemInfoFromOption(option, true);
      theme.PaintButton(*p, option->rect, info);
      return;
    }
    case PE_PanelButtonTool: {
      TItemInfo info = ItemInfoFromOption(option);
      // A button without auto-raise that does not sit directly in a toolbar keeps a visible face
      // at rest. Without a widget there is no parent to test, and auto-raise decides alone.
      const bool raised = !(option->state & State_AutoRaise) && !qobject_cast<const QToolBar*>(widget ? widget->parentWidget() : nullptr);
      // Other tool buttons are flat until they are hovered, pressed or checked, and the surface
      // below shows through.
      if (!info.HoverKind && !info.Pushed && !info.Selected && !raised) return;
      theme.PaintButton(*p, option->rect, info);
      return;
    }
    case PE_FrameButtonTool:
    // Returning without drawing keeps the base style from adding its own frame around the face.
    case PE_FrameDefaultButton:
      return;
    case PE_PanelLineEdit: {
      if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
        // A line edit without a frame, such as one embedded in another control, gets its
        // background alone, up to the edge.
        if (frame->lineWidth <= 0) {
          p->fillRect(option->rect, option->palette.brush(QPalette::Base));
          return;
        }
      }
      const QRect r = option->rect;
      // The outermost pixel is left to the frame drawn next, so the background does not show
      // through at rounded corners.
      p->fillRect(r.adjusted(1, 1, -1, -1), option->palette.brush(QPalette::Base));
      drawPrimitive(PE_FrameLineEdit, option, p, widget);
      return;
    }
    case PE_FrameLineEdit: {
      TItemInfo info = ItemInfoFromOption(option, true);
      // A press does not sink an entry field. The hover kind stays set, which is how a focused
      // field gets its highlighted border.
      info.Pushed = false;
      theme.PaintFrame(*p, option->rect, info);
      return;
    }
    case PE_IndicatorCheckBox:
    case PE_IndicatorItemViewItemCheck: {
      TItemInfo info = ItemInfoFromOption(option);
      // The mark travels in the separate state argument. Leaving Selected set would give the box
      // the face of a checked item as well.
      info.Selected = false;
      const Qt::CheckState state = (option->state & State_On) ? Qt::Checked
                                   : (option->state & State_NoChange) ? Qt::PartiallyChecked
                                                                       : Qt::Unchecked;
      QRect box = option->rect;
      const int side = std::min(box.width(), box.height());
      // The largest centred square is used. A rectangle of 20 by 14 gives a side of 14, moved 3
      // pixels to the right and 0 down.
      box = QRect(box.x() + (box.width() - side) / 2, box.y() + (box.height() - side) / 2, side, side);
      theme.PaintCheckMark(*p, box, info, state);
      return;
    }
    case PE_IndicatorRadioButton: {
      TItemInfo info = ItemInfoFromOption(option);
      info.Selected = false;
      theme.PaintRadioMark(*p, option->rect, info, option->state & State_On);
      return;
    }
    case PE_FrameMenu:
    case PE_PanelMenu:
      p->fillRect(option->rect, d.Popup);
      p->setPen(d.PopupBorder);
      // QPainter draws a rectangle outline with a 1-pixel pen one pixel wider and taller than its
      // size, so the size is reduced by one to keep the right and bottom lines inside.
      p->drawRect(option->rect.adjusted(0, 0, -1, -1));
      return;
    case PE_PanelMenuBar:
      p->fillRect(option->rect, d.MenuBar);
      return;
    case PE_FrameStatusBarItem:
      return;
    case PE_PanelToolBar:
      theme.PaintDock(*p, option->rect, option->rect, 1);
      return;
    case PE_IndicatorToolBarSeparator: {
      TItemInfo info;
      // State_Horizontal describes the toolbar, and the line runs across it, hence the negation.
      theme.PaintSeparator(*p, option->rect, info, !(option->state & State_Horizontal), true);
      return;
    }
    case PE_IndicatorToolBarHandle: {
      p->save();
      const QRect r = option->rect;
      const bool horizontal = option->state & State_Horizontal;
      // Dots follow every 4 pixels with a margin at both ends. A handle 24 pixels long gets them
      // at 4, 8, 12, 16 and 20.
      for (int i = 4; i < (horizontal ? r.height() : r.width()) - 3; i += 4) {
        const QPoint pt = horizontal ? QPoint(r.center().x() - 1, r.top() + i) : QPoint(r.left() + i, r.center().y() - 1);
        // The light square goes first, one pixel down and right, and the dark one covers part of
        // it, which leaves a lit edge.
        p->fillRect(QRect(pt + QPoint(1, 1), QSize(2, 2)), d.Dark ? d.Window.darker(150) : QColor(Qt::white));
        p->fillRect(QRect(pt, QSize(2, 2)), d.Shadow);
      }
      p->restore();
      return;
    }
    case PE_FrameDockWidget:
      p->setPen(d.PopupBorder);
      p->drawRect(option->rect.adjusted(0, 0, -1, -1));
      return;
    case PE_PanelTipLabel:
      p->fillRect(option->rect, d.Popup);
      p->setPen(d.PopupBorder);
      p->drawRect(option->rect.adjusted(0, 0, -1, -1));
      return;
    case PE_FrameGroupBox:
      // The invalid fill draws an outline only, so whatever lies behind the group box stays
      // visible. A weight of 60 takes 60 % of the shadow colour: channels of 160 and 240 give
      // (9600 + 9600 + 50) / 100 = 192.
      FillRoundRect(p, option->rect, QColor(), d.Dark ? d.Separator : ColorBlend(d.Shadow, d.Window, 60), d.Radius);
      return;
    case PE_FrameTabWidget:
      p->fillRect(option->rect, d.Window);
      p->setPen(d.Classic3D ? d.Shadow : ColorBlend(d.Shadow, d.Window, 60));
      p->drawRect(option->rect.adjusted(0, 0, -1, -1));
      return;
    case PE_FrameTabBarBase:
      return;
    case PE_Frame:
    case PE_FrameWindow:
      // A frame too thin to have an interior is left to the base style.
      if (option->rect.width() > 2 && option->rect.height() > 2) {
        TItemInfo info;
        info.Enabled = option->state & State_Enabled;
        theme.PaintFrame(*p, option->rect, info);
        return;
      }
      break;
    default:
      break;
  }
  QProxyStyle::drawPrimitive(element, option, p, widget);
}

void TThemeStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* p,
                              const QWidget* widget) const {
  const TTheme& theme = CurrentTheme();
  const TThemeData& d = theme.Data();
  switch (element) {
    case CE_MenuBarEmptyArea:
      p->fillRect(option->rect, d.MenuBar);
      return;
    case CE_ItemViewItem:
      if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
          item && (option->state & State_Selected)) {
        // Selected rows show their text in the selection's text colour.
        QStyleOptionViewItem copy = *item;
        // A list without keyboard focus paints with the Inactive group, so both groups are
        // changed. The Disabled group keeps its own text colour.
        for (auto group : {QPalette::Active, QPalette::Inactive})
          copy.palette.setColor(group, QPalette::Text, copy.palette.color(group, QPalette::HighlightedText));
        QProxyStyle::drawControl(element, &copy, p, widget);
        return;
      }
      break;
    case CE_PushButtonLabel:
    case CE_ToolButtonLabel: {
      // The label takes the text colour of the face it stands on.
      TItemInfo info = ItemInfoFromOption(option, element == CE_PushButtonLabel);
      // A tool button with none of these states keeps the text colour of its palette, because it
      // usually stands on the toolbar's own surface.
      if (element == CE_ToolButtonLabel && !info.HoverKind && !info.Pushed && !info.Selected) break;
      if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
        QStyleOptionToolButton copy = *tool;
        copy.palette.setColor(QPalette::ButtonText, theme.ItemTextColor(info));
        QProxyStyle::drawControl(element, &copy, p, widget);
        return;
      }
      if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
        QStyleOptionButton copy = *button;
        copy.palette.setColor(QPalette::ButtonText, theme.ItemTextColor(info));
        QProxyStyle::drawControl(element, &copy, p, widget);
        return;
      }
      break;
    }
    case CE_MenuBarItem: {
      const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
      if (!item) break;
      p->fillRect(option->rect, d.MenuBar);
      // A disabled item gets no hover face even when it is the current one.
      const bool active = (option->state & State_Selected) && (option->state & State_Enabled);
      const bool down = option->state & State_Sunken;
      if (active || down) {
        TItemInfo info = FillItemInfo(down ? "down" : "over");
        if (down) {
          // The item of an open menu takes the popup's colour and border with square corners, so
          // it reads as part of the menu below it.
          FillRoundRect(p, option->rect.adjusted(1, 1, -1, -1), d.Popup, d.PopupBorder, 0);
        } else {
          theme.PaintButton(*p, option->rect.adjusted(1, 1, -1, -1), info);
        }
      }
      QStyleOptionMenuItem copy = *item;
      copy.state &= ~(State_Selected | State_Sunken);
      copy.palette.setColor(QPalette::ButtonText, d.Text);
      copy.palette.setColor(QPalette::WindowText, d.Text);
      // TextShowMnemonic consumes the ampersand of the item's text. While the cues are off,
      // TextHideMnemonic still removes it but draws no underline.
      const uint flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine |
                         (styleHint(SH_UnderlineShortcut, option, widget) ? 0 : Qt::TextHideMnemonic);
      p->setPen(option->state & State_Enabled ? d.Text : d.DisabledText);
      p->drawText(option->rect, flags, item->text);
      return;
    }
    case CE_MenuItem: {
      const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
      if (!item) break;
      if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        p->fillRect(option->rect, d.Popup);
        TItemInfo info;
        // The line starts 24 pixels in, leaving the icon column free.
        theme.PaintSeparator(*p, option->rect.adjusted(24, 0, -4, 0), info, true, true);
        return;
      }
      p->fillRect(option->rect, d.Popup);
      QStyleOptionMenuItem copy = *item;
      const bool selected = (option->state & State_Selected) && (option->state & State_Enabled);
      // The highlight has to be painted before the base style draws icon, text and check mark, or
      // it would cover them.
      if (selected) theme.PaintButton(*p, option->rect.adjusted(2, 0, -2, 0), FillItemInfo("over"));
      // Without this the base style would paint its own selection over the theme's face. The
      // transparent Window and Button colours below likewise keep it from filling the background.
      copy.state &= ~State_Selected;
      const QColor text = option->state & State_Enabled ? (selected ? d.Over.Text : d.Text) : d.DisabledText;
      copy.palette.setColor(QPalette::Text, text);
      copy.palette.setColor(QPalette::ButtonText, text);
      copy.palette.setColor(QPalette::WindowText, text);
      copy.palette.setColor(QPalette::Window, Qt::transparent);
      copy.palette.setColor(QPalette::Button, Qt::transparent);
      p->save();
      QProxyStyle::drawControl(element, &copy, p, widget);
      p->restore();
      return;
    }
    case CE_ToolBar:
      theme.PaintDock(*p, option->rect, option->rect, 1);
      p->setPen(d.Separator);
      p->drawLine(option->rect.bottomLeft(), option->rect.bottomRight());
      return;
    case CE_DockWidgetTitle: {
      const auto* dw = qstyleoption_cast<const QStyleOptionDockWidget*>(option);
      if (!dw) break;
      const QRect r = option->rect;
      QLinearGradient g(r.topLeft(), r.bottomLeft());
      g.setColorAt(0, d.ToolWindow.lighter(104));
      g.setColorAt(1, d.ToolWindow);
      p->fillRect(r, g);
      p->setPen(d.Dark ? d.Text : QColor(d.Text));
      const int margin = 6;
      QRect textRect = r.adjusted(margin, 0, -margin, 0);
      if (const auto* dock = qobject_cast<const QDockWidget*>(widget)) {
        if (dock->features() & (QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetFloatable))
          textRect.setRight(textRect.right() - 36);
      }
      QFont f = p->font();
      f.setBold(true);
      p->setFont(f);
      // The title is measured after the bold font has been set, so the elision fits the text as
      // drawn.
      p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                  p->fontMetrics().elidedText(dw->title, Qt::ElideRight, textRect.width()));
      return;
    }
    case CE_ProgressBarGroove:
      FillRoundRect(p, option->rect, d.Base, d.EditBorder.isValid() ? d.EditBorder : d.Normal.Border, d.EditRadius);
      return;
    case CE_ProgressBarContents: {
      const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
      if (!bar) break;
      // The subtraction is done in 64 bits, since the ends of an int range can lie further apart
      // than an int can hold. An empty range, as used for a busy indicator, draws no bar and
      // avoids the division by zero.
      const qint64 range = qint64(bar->maximum) - bar->minimum;
      if (range <= 0) return;
      const double f = double(qint64(bar->progress) - bar->minimum) / double(range);
      QRect r = option->rect.adjusted(1, 1, -1, -1);
      // Progress outside the range is clamped. A bar 202 pixels wide has 200 inside its border, so
      // 25 of 0 to 100 fills 50 pixels, and progress below the minimum fills none.
      r.setWidth(int(r.width() * std::clamp(f, 0.0, 1.0)));
      if (r.width() > 0) theme.PaintButton(*p, r, FillItemInfo("checked-hot"));
      return;
    }
    case CE_ScrollBarAddPage:
    case CE_ScrollBarSubPage:
      // The same blend as the track in the scroll bar's complex control, so the pages do not stand
      // out from it.
      p->fillRect(option->rect, ColorBlend(d.Window, d.Base, 60));
      return;
    case CE_Splitter:
      p->fillRect(option->rect, d.Window);
      return;
    case CE_TabBarTabShape: {
      const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
      if (!tab) break;
      const bool selected = option->state & State_Selected;
      const bool hover = option->state & State_MouseOver;
      QRect r = option->rect;
      const bool south = tab->shape == QTabBar::RoundedSouth || tab->shape == QTabBar::TriangularSouth;
      // Unselected tabs lose 2 pixels at their outer edge, which makes the selected tab stand out
      // above them, or below them when the tabs are at the bottom.
      if (!selected) r = south ? r.adjusted(0, 0, 0, -2) : r.adjusted(0, 2, 0, 0);
      TItemInfo info = FillItemInfo(selected ? (hover ? "checked-hot" : "checked") : (hover ? "over" : "normal"));
      info.Enabled = option->state & State_Enabled;
      p->save();
      p->setClipRect(r);
      // The face reaches 4 pixels past the clip on the side of the page, so its rounded corners
      // and border there are cut off. A top tab 24 pixels high gets a face of 28, of which 24
      // show.
      const QRect face = south ? r.adjusted(0, -4, 0, 0) : r.adjusted(0, 0, 0, 4);
      if (selected) {
        FillRoundRect(p, face, d.Window, ColorBlend(d.Shadow, d.Window, 60), d.Radius);
        p->fillRect(south ? QRect(r.left() + 1, r.top(), r.width() - 2, 3) : QRect(r.left() + 1, r.bottom() - 2, r.width() - 2, 3), d.Window);
        // Drawn last so that the accent strip covers the border at the outer edge.
        p->fillRect(south ? QRect(r.left() + 2, r.bottom() - 1, r.width() - 4, 2) : QRect(r.left() + 2, r.top(), r.width() - 4, 2), d.Accent);
      } else if (hover) {
        theme.PaintButton(*p, face, info);
      } else {
        FillRoundRect(p, face, ColorBlend(d.Window, d.Shadow, 88), ColorBlend(d.Shadow, d.Window, 60), d.Radius);
      }
      p->restore();
      return;
    }
    case CE_HeaderSection: {
      // Pressed is tested before hover, because a section under a held mouse button usually has
      // both flags.
      p->fillRect(option->rect, (option->state & State_Sunken) ? d.Down.FaceTop
                                : (option->state & State_MouseOver) ? d.Over.FaceTop : d.Base);
      p->setPen(d.Separator);
      // Only the right and bottom edges are drawn, so neighbouring sections are separated by a
      // single line.
      p->drawLine(option->rect.topRight(), option->rect.bottomRight());
      p->drawLine(option->rect.bottomLeft(), option->rect.bottomRight());
      return;
    }
    default:
      break;
  }
  QProxyStyle::drawControl(element, option, p, widget);
}

QPixmap TThemeStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                         const QStyleOption* option) const {
  // Only disabled icons are made here, and a null pixmap has no image to convert.
  if (mode != QIcon::Disabled || pixmap.isNull()) return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
  QPixmap out = QPixmap::fromImage(DisabledIconImage(pixmap.toImage(), CurrentTheme().Data().Window));
  // Carries the scale over to the new pixmap, so that 32 pixels at a ratio of 2 still count as 16
  // logical ones.
  out.setDevicePixelRatio(pixmap.devicePixelRatio());
  return out;
}

void TThemeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* p, const QWidget* widget) const {
  const TTheme& theme = CurrentTheme();
  const TThemeData& d = theme.Data();
  switch (control) {
    case CC_ComboBox: {
      const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
      if (!combo) break;
      TItemInfo info = ItemInfoFromOption(option, true);
      // The press is shown by the button state set below, not by sinking the whole control.
      info.Pushed = false;
      const QRect arrow = subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
      if (combo->editable) {
        p->fillRect(option->rect.adjusted(1, 1, -1, -1), option->palette.brush(QPalette::Base));
      } else {
        TItemInfo face = info;
        face.HoverKind = 0;
        theme.PaintButton(*p, option->rect, info.HoverKind ? info : face);
      }
      TEditBtnInfo btn;
      btn.RightBtnKind = ebkDropDown;
      btn.RightBtnWidth = std::max(arrow.width(), 16);
      // Down wins over hot. A press also sets the hover kind, so the reverse order would hide it.
      btn.RightBtnState = (option->state & State_Sunken) ? ebsDown : (info.HoverKind ? ebsHot : ebsNormal);
      if (combo->editable) {
        theme.PaintEditFrame(*p, option->rect, info, btn);
      } else {
        // The arrow area ends one pixel before the right edge, which leaves room for the border.
        // With the right edge at 99 and a width of 16 it covers 83 to 98.
        theme.PaintArrow(*p, QRect(option->rect.right() - btn.RightBtnWidth, option->rect.top(),
                                    btn.RightBtnWidth, option->rect.height()),
                         Qt::DownArrow, info.Enabled ? theme.ItemTextColor(info) : d.DisabledText);
      }
      return;
    }
    case CC_SpinBox: {
      const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
      if (!spin) break;
      TItemInfo info = ItemInfoFromOption(option, true);
      info.Pushed = false;
      if (spin->frame) p->fillRect(option->rect.adjusted(1, 1, -1, -1), option->palette.brush(QPalette::Base));
      const QRect up = subControlRect(CC_SpinBox, spin, SC_SpinBoxUp, widget);
      TEditBtnInfo btn;
      btn.RightBtnKind = spin->buttonSymbols == QAbstractSpinBox::NoButtons ? ebkNone : ebkSpin;
      // Measured from the left of the upper button through the last pixel inclusive: a right edge
      // of 99 and a left of 82 give 18.
      btn.RightBtnWidth = option->rect.right() - up.left() + 1;
      // State_Sunken applies to the whole control, so the active subcontrol tells which half is
      // pressed. Hover makes no such distinction and lights the button part as one.
      if ((spin->activeSubControls & SC_SpinBoxUp) && (option->state & State_Sunken)) btn.RightBtnState = ebsDown;
      else if ((spin->activeSubControls & SC_SpinBoxDown) && (option->state & State_Sunken)) btn.RightBtnState = ebsLowerDown;
      else if (option->state & State_MouseOver) btn.RightBtnState = ebsHot;
      theme.PaintEditFrame(*p, option->rect, info, btn);
      return;
    }
    case CC_ScrollBar: {
      const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
      if (!bar) break;
      const bool horizontal = bar->orientation == Qt::Horizontal;
      p->fillRect(option->rect, ColorBlend(d.Window, d.Base, 60));
      const QRect slider = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
      const QRect add = subControlRect(CC_ScrollBar, bar, SC_ScrollBarAddLine, widget);
      const QRect sub = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSubLine, widget);
      // The option's state covers the whole bar, so hover and press are given only to the active
      // part. While the thumb is dragged, the arrow buttons keep their resting look.
      auto partInfo = [&](SubControl sc) {
        TItemInfo info;
        info.Enabled = option->state & State_Enabled;
        if (bar->activeSubControls & sc) {
          info.HoverKind = 2;
          info.Pushed = option->state & State_Sunken;
        }
        return info;
      };
      // A disabled bar, or one with nothing to scroll, shows its track without a thumb.
      if (slider.isValid() && (option->state & State_Enabled) && bar->maximum > bar->minimum) {
        // The thumb is inset by 3 pixels across the bar and 1 along it, so a vertical bar 16
        // pixels wide gets a thumb of 10.
        const QRect s = horizontal ? slider.adjusted(1, 3, -1, -3) : slider.adjusted(3, 1, -3, -1);
        TItemInfo info = partInfo(SC_ScrollBarSlider);
        if (info.HoverKind || info.Pushed) {
          theme.PaintButton(*p, s, info);
        } else {
          const QColor thumb = d.Classic3D ? d.Normal.FaceTop : ColorBlend(d.Shadow, d.Window, 70);
          FillRoundRect(p, s, thumb, d.Classic3D ? d.Shadow : QColor(), d.Classic3D ? 0 : 3);
        }
      }
      const QColor arrowColor = option->state & State_Enabled ? ColorBlend(d.Text, d.Window, 70) : d.DisabledText;
      for (auto [r, sc, arrow] : {std::tuple{add, SC_ScrollBarAddLine, horizontal ? Qt::RightArrow : Qt::DownArrow},
                                  std::tuple{sub, SC_ScrollBarSubLine, horizontal ? Qt::LeftArrow : Qt::UpArrow}}) {
        // A layout without line buttons can give an invalid rectangle, which is skipped.
        if (!r.isValid()) continue;
        TItemInfo info = partInfo(sc);
        if (info.HoverKind) theme.PaintButton(*p, r.adjusted(1, 1, -1, -1), info);
        theme.PaintArrow(*p, r.adjusted(2, 2, -2, -2), arrow, info.HoverKind ? d.Text : arrowColor);
      }
      return;
    }
    case CC_Slider: {
      // A disabled slider's groove is outlined in the theme's disabled colour, which reads on
      // every theme's surface; handle and ticks as the base style draws them.
      const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
      // Enabled sliders, and requests that do not include the groove, go to the base style
      // unchanged.
      if (!slider || (option->state & State_Enabled) || !(slider->subControls & SC_SliderGroove)) break;
      const QRect groove = subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
      p->save();
      p->setRenderHint(QPainter::Antialiasing, false);
      p->setPen(d.DisabledText);
      p->setBrush(d.Disabled.FaceTop);
      // The outline ends up 1 pixel inside the groove on each side: a groove from 0 to 99 is drawn
      // from 1 to 98.
      p->drawRect(groove.adjusted(1, 1, -2, -2));
      p->restore();
      QStyleOptionSlider rest = *slider;
      // The groove is taken out of the request so that the base style does not paint its own over
      // this one.
      rest.subControls &= ~SC_SliderGroove;
      QProxyStyle::drawComplexControl(control, &rest, p, widget);
      return;
    }
    default:
      break;
  }
  QProxyStyle::drawComplexControl(control, option, p, widget);
}
