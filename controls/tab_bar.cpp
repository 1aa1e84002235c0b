// The document tab bar and its theme painter.
#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>

#include "controls/themed_controls.h"

TJvmbTBXTabBarPainter::TJvmbTBXTabBarPainter(QObject* parent) : QObject(parent) {
  FFont = QFont(QStringLiteral("Tahoma"));
  FFont.setPixelSize(11);
  FSelectedFont = FFont;
  FDisabledFont = FFont;
  // The callback passes a theme change on as Changed, which the bar's constructor ties to a new
  // layout and a repaint.
  RegisterThemeListener(this, [this] { emit Changed(); });
}

void TJvmbTBXTabBarPainter::SetTabWidth(int width) {
  width = std::max(0, width);
  if (width == FTabWidth) return;
  FTabWidth = width;
  emit Changed();
}

void TJvmbTBXTabBarPainter::SetToolbarBackground(bool on) {
  if (on == FToolbarBackground) return;
  FToolbarBackground = on;
  emit Changed();
}

void TJvmbTBXTabBarPainter::SetAllowSelectedHot(bool on) {
  if (on == FAllowSelectedHot) return;
  FAllowSelectedHot = on;
  emit Changed();
}

// Adds up the parts that DrawTab places side by side. A caption 60 pixels wide with a close button
// and a 16 pixel icon gives 60 + 11 + 15 + 18 = 104. A FTabWidth above 0 replaces the sum, while
// the height still follows the font.
QSize TJvmbTBXTabBarPainter::GetTabSize(const TmbTBXJvTabBar& bar, int index) const {
  const QFont& font = !bar.isTabEnabled(index) ? FDisabledFont : index == bar.currentIndex() ? FSelectedFont : FFont;
  const QFontMetrics fm(font);
  int width = fm.horizontalAdvance(bar.tabText(index)) + 11;
  if (bar.CloseButtons()) width += 15;
  if (!bar.tabIcon(index).isNull()) width += bar.iconSize().width() + 2;
  const int height = fm.height() + 7;
  if (FTabWidth > 0) width = FTabWidth;
  return QSize(width, height);
}

// DrawTab and the mouse handlers share this rectangle, so the drawn button and the area that
// reacts to a click stay the same. It has to be given the full tab rectangle.
QRect TJvmbTBXTabBarPainter::GetCloseRect(const QRect& r) const { return QRect(r.left() + 5, r.top() + 5, 12, 11); }

// Finds the edge colour of a button state by painting a small button and reading a pixel in the
// middle of its top row, away from the corners. The fill beforehand makes a theme that paints no
// face yield the toolbar colour.
QColor TJvmbTBXTabBarPainter::ProbeColor(const QString& stateName) const {
  const TTheme& theme = CurrentTheme();
  QImage probe(19, 19, QImage::Format_ARGB32_Premultiplied);
  probe.fill(theme.ViewColor(vkToolbarStandard));
  QPainter p(&probe);
  theme.PaintButton(p, probe.rect(), FillItemInfo(stateName, true, true));
  p.end();
  return probe.pixelColor(10, 0);
}

namespace {
bool South(const QTabBar& bar) {
  return bar.shape() == QTabBar::RoundedSouth || bar.shape() == QTabBar::TriangularSouth;
}
}  // namespace

void TJvmbTBXTabBarPainter::DrawBackground(QPainter& p, const TmbTBXJvTabBar& bar, const QRect& r) const {
  const TTheme& theme = CurrentTheme();
  if (theme.BoolMetric(5)) theme.PaintDock(p, r, r, 1);
  // Painted after the dock and opaque, so it covers the dock where both are on.
  if (FToolbarBackground) theme.PaintBackground(p, r, r, r, theme.ViewColor(vkToolbarStandard), false, vkToolbarStandard);
  // The base line runs on the side of the pages: along the top for a south bar, along the bottom
  // otherwise.
  p.setPen(ProbeColor("checked"));
  if (South(bar)) p.drawLine(0, 0, r.right(), 0);
  else p.drawLine(0, r.bottom(), r.right(), r.bottom());
}

// Draws one tab from the left: close button, icon, caption. Each part moves the left edge of r
// past itself, so the order of the steps is also the layout, and GetTabSize must reserve the same
// parts.
void TJvmbTBXTabBarPainter::DrawTab(QPainter& p, const TmbTBXJvTabBar& bar, int index, const QRect& rect) const {
  const TTheme& theme = CurrentTheme();
  const TThemeData& d = theme.Data();
  const bool selected = index == bar.currentIndex();
  const bool hot = index == bar.HotTab();
  const bool enabled = bar.isEnabled() && bar.isTabEnabled(index);
  const bool south = South(bar);
  QRect r = rect;
  if (selected) {
    // The face's border on the side of the pages is cut off.
    const QString state = hot && FAllowSelectedHot ? "checked-hot" : "checked";
    QImage face(r.size(), QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    QPainter fp(&face);
    // The button is 3 pixels taller than the image, so one border falls outside. At a height of 20
    // a north tab paints rows 0 to 22 and keeps 0 to 19; a south tab starts at row -3 instead.
    const QRect fr = south ? QRect(0, -3, r.width(), r.height() + 3) : QRect(0, 0, r.width(), r.height() + 3);
    theme.PaintButton(fp, fr, FillItemInfo(state, enabled, true));
    fp.end();
    p.drawImage(r.topLeft(), face);
  } else if (enabled && hot) {
    p.setPen(ProbeColor("hot"));
    if (south) p.drawLine(r.left(), r.bottom(), r.right() - 2, r.bottom());
    else p.drawLine(r.left(), r.top(), r.right() - 2, r.top());
  }
  if (bar.CloseButtons()) {
    const bool pressed = bar.PressedClose() == index;
    // The close button's look follows its tab and the press, not whether the mouse is over the
    // button.
    QString state = selected ? "checked" : "hot";
    if (pressed) state = selected ? "checked-down" : "down";
    TItemInfo info = FillItemInfo(state, enabled, true);
    const QRect c = GetCloseRect(r);
    theme.PaintButton(p, c, info);  // every tab's close button has its face
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(theme.ItemTextColor(info));
    // Each stroke of the cross is two lines one pixel apart; antialiasing is off so that they stay
    // sharp.
    p.drawLine(c.left() + 3, c.top() + 3, c.right() - 3, c.bottom() - 3);
    p.drawLine(c.left() + 4, c.top() + 3, c.right() - 2, c.bottom() - 3);
    p.drawLine(c.right() - 3, c.top() + 3, c.left() + 3, c.bottom() - 3);
    p.drawLine(c.right() - 2, c.top() + 3, c.left() + 4, c.bottom() - 3);
    if (bar.TabModified(index)) {
      // A design with unsaved changes shows a block of the button's own colour amid the cross.
      p.fillRect(QRect(c.left() + 5, c.top() + 4, c.width() - 10, c.height() - 8), theme.ItemColor(info));
    }
    p.restore();
    r.setLeft(c.right() + 1);
  }
  r.adjust(1, 1, -1, -1);
  if (!bar.CloseButtons()) r.setLeft(r.left() + 2);
  const QString captionState = hot && selected ? "checked-hot" : hot ? "hot" : selected ? "checked" : "normal";
  const TItemInfo captionInfo = FillItemInfo(captionState, enabled, true);
  const QIcon icon = bar.tabIcon(index);
  if (!icon.isNull()) {
    const QSize is = bar.iconSize();
    theme.PaintImage(p, QRect(r.left() + 2, r.top() + (r.height() - is.height()) / 2, is.width(), is.height()),
                     captionInfo, icon);
    r.setLeft(r.left() + is.width() + 2);
  }
  const QFont& font = !enabled ? FDisabledFont : selected ? FSelectedFont : FFont;
  QColor color = !enabled ? FDisabledFontColor : selected ? FSelectedFontColor : FFontColor;
  // An invalid font colour means that none is set, so the theme decides.
  if (!color.isValid()) color = enabled ? theme.ItemTextColor(captionInfo) : d.DisabledText;
  // The caption starts 3 pixels in from the left and the top, cut off where the tab ends.
  p.save();
  p.setClipRect(r, Qt::IntersectClip);
  p.setFont(font);
  p.setPen(color);
  // The text rectangle is as wide as the caption, not the tab; the clip set above does the
  // cutting, so a long caption keeps its start.
  p.drawText(QRect(r.left() + 3, r.top() + 3, std::max(1, QFontMetrics(font).horizontalAdvance(bar.tabText(index)) + 4),
                   QFontMetrics(font).height()),
             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, bar.tabText(index));
  p.restore();
}

// No divider is drawn on either side of the current tab. The 9 pixel rectangle starts 4 pixels
// before r.right(), so its centre, where PaintSeparator draws the line, is the tab's last pixel
// column.
void TJvmbTBXTabBarPainter::DrawDivider(QPainter& p, const TmbTBXJvTabBar& bar, int leftIndex, const QRect& r) const {
  if (leftIndex == bar.currentIndex() || leftIndex + 1 == bar.currentIndex()) return;
  const TTheme& theme = CurrentTheme();
  theme.PaintSeparator(p, QRect(r.right() - 4, r.top() + 3, 9, r.height() - 6), FillItemInfo("normal"), false, true);
}

TmbTBXJvTabBar::TmbTBXJvTabBar(QWidget* parent) : QTabBar(parent) {
  FPainter = new TJvmbTBXTabBarPainter(this);
  // Without tracking, moves arrive only while a button is held, and mouseMoveEvent could not
  // follow the hot tab.
  setMouseTracking(true);
  setDrawBase(false);
  setExpanding(false);
  setUsesScrollButtons(true);
  setElideMode(Qt::ElideNone);
  connect(FPainter, &TJvmbTBXTabBarPainter::Changed, this, [this] {
    setIconSize(iconSize());  // lays the tabs out again
    updateGeometry();
    update();
  });
}

void TmbTBXJvTabBar::SetTabModified(int index, bool modified) {
  if (index < 0 || index >= FModified.size() || FModified[index] == modified) return;
  FModified[index] = modified;
  update(tabRect(index));
}

bool TmbTBXJvTabBar::TabModified(int index) const {
  return index >= 0 && index < FModified.size() && FModified[index];
}

void TmbTBXJvTabBar::tabInserted(int index) {
  // Inserting the flag at the tab's own index keeps the others with their tabs: a list of true
  // becomes false, true when a tab is put in front.
  FModified.insert(std::clamp<qsizetype>(index, 0, FModified.size()), false);
  QTabBar::tabInserted(index);
}

void TmbTBXJvTabBar::tabRemoved(int index) {
  if (index >= 0 && index < FModified.size()) FModified.removeAt(index);
  // The tab is already gone here, so count() is the new number and a hot index beyond the last tab
  // is dropped.
  if (FHotTab >= count()) FHotTab = -1;
  QTabBar::tabRemoved(index);
}

QSize TmbTBXJvTabBar::tabSizeHint(int index) const { return FPainter->GetTabSize(*this, index); }
QSize TmbTBXJvTabBar::minimumTabSizeHint(int index) const { return tabSizeHint(index); }

void TmbTBXJvTabBar::paintEvent(QPaintEvent*) {
  // The close buttons are painted, not child buttons.
  if (tabsClosable()) {
    for (int i = 0; i < count(); ++i) {
      for (auto side : {QTabBar::LeftSide, QTabBar::RightSide}) {
        if (QWidget* w = tabButton(i, side); w && w->inherits("CloseButton")) {
          // setTabButton hides the old widget but does not delete it, hence the deleteLater. The
          // class test above leaves widgets of other kinds in place.
          setTabButton(i, side, nullptr);
          w->deleteLater();
        }
      }
    }
  }
  QPainter p(this);
  FPainter->DrawBackground(p, *this, rect());
  for (int i = 0; i < count(); ++i) {
    if (!isTabVisible(i)) continue;
    const QRect r = tabRect(i);
    if (!r.intersects(rect())) continue;
    FPainter->DrawTab(p, *this, i, r);
    if (i + 1 < count()) FPainter->DrawDivider(p, *this, i, r);
  }
}

void TmbTBXJvTabBar::mouseMoveEvent(QMouseEvent* event) {
  const int hot = tabAt(event->position().toPoint());
  // Repaints when the tab under the mouse changes, not on every move; tabAt gives -1 beside the
  // tabs.
  if (hot != FHotTab) {
    FHotTab = hot;
    update();
  }
  QTabBar::mouseMoveEvent(event);
}

void TmbTBXJvTabBar::mousePressEvent(QMouseEvent* event) {
  const int index = tabAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && CloseButtons() && index >= 0 &&
      FPainter->GetCloseRect(tabRect(index)).contains(event->position().toPoint())) {
    // The tab is selected before it closes.
    setCurrentIndex(index);
    // The press only arms the button. The close request is sent by mouseReleaseEvent, if the
    // release is on the same button.
    FPressedClose = index;
    update();
    event->accept();
    return;
  }
  QTabBar::mousePressEvent(event);
}

void TmbTBXJvTabBar::mouseReleaseEvent(QMouseEvent* event) {
  if (FPressedClose >= 0) {
    const int index = FPressedClose;
    // Reset before the signal, so that a slot that removes the tab or repaints the bar finds no
    // button pressed.
    FPressedClose = -1;
    update();
    // The tab may have gone since the press, so the index is tested first. Letting go outside the
    // button cancels the close.
    if (index < count() && FPainter->GetCloseRect(tabRect(index)).contains(event->position().toPoint()))
      emit tabCloseRequested(index);
    event->accept();
    return;
  }
  QTabBar::mouseReleaseEvent(event);
}

void TmbTBXJvTabBar::leaveEvent(QEvent* event) {
  FHotTab = -1;
  update();
  QTabBar::leaveEvent(event);
}
