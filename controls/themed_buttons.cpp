// Buttons, check boxes, radio buttons and the framing members: group box, radio group,
// panel, bevel, progress bar and expandable panel.
#include <QButtonGroup>
#include <QEnterEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include "controls/themed_controls.h"
#include "platform/base/delphi_math.h"

namespace {

// Draws themed buttons, check boxes, frames, progress bars and collapsible panels, and turns
// pointer, key and focus events into their state. The constructors register a listener that
// repaints the control when the theme changes. A button's event handlers write the shared FThemed
// record, PaintStateName turns that record into a state name, and paintEvent hands the name to the
// theme; clicks run through nextCheckState, WriteChecked and GroupMessage. The radio group
// rebuilds its buttons whenever items or columns change. The expandable panel measures its header
// first and then applies its height, with a flag separating its own resizes from outside ones.
int MnemonicFlags() { return Qt::TextShowMnemonic | (KeyboardCuesVisible() ? 0 : Qt::TextHideMnemonic); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Button

TmbTBXButton::TmbTBXButton(QWidget* parent) : TmbTBXButton(QString(), parent) {}

// Mouse tracking delivers moves with no button held; mouseMoveEvent relies on them to bring back a
// hover state that was lost while the pointer stayed over the button.
TmbTBXButton::TmbTBXButton(const QString& text, QWidget* parent) : TThemedMember(text, parent) {
  setAttribute(Qt::WA_Hover, true);
  setMouseTracking(true);
  RegisterThemeListener(this, [this] { update(); });
}

// A program's write passes fromClick as false, so setting true on a checked button of an all-up
// group does not release it.
void TmbTBXButton::SetChecked(bool on) { WriteChecked(on, false); }

// Common path for clicks, the space key and programs. A button that is not checkable keeps its
// check state but still repaints and emits Change, which is how a plain button reports a press.
// Change is emitted on every call, also when the state stays the same.
void TmbTBXButton::WriteChecked(bool on, bool fromClick) {
  // A click on a checked button of an all-up group releases it; a program setting the
  // state again leaves it down.
  if (fromClick && FAllowAllUp && on && isChecked()) on = false;
  if (isCheckable()) {
    // Releasing drops a down look back to hover or normal, depending on where the pointer is.
    if (!on) FThemed.FState = FThemed.FMouseInside ? 1 : 0;
    if (!FInNextCheckState) QPushButton::setChecked(on);
    else QAbstractButton::setChecked(on);
  }
  update();
  // Runs after the new state is stored, because GroupMessage does nothing for an unchecked button.
  // The siblings are released before this button's own Change, so a handler of that signal finds
  // the group settled.
  GroupMessage();
  emit Change();
}

// Releases the other checked buttons with the same group index among the direct children of the
// same parent; buttons under another parent are not reached. Index 0 means no group.
void TmbTBXButton::GroupMessage() {
  if (FGroupIndex == 0 || !parentWidget() || !isChecked()) return;
  for (QObject* child : parentWidget()->children()) {
    auto* other = qobject_cast<TmbTBXButton*>(child);
    if (!other || other == this || other->FGroupIndex != FGroupIndex || !other->isChecked()) continue;
    // Sets the sibling through the base class and not through WriteChecked, so the release does
    // not start another round of group handling. The visual state, repaint and signal that
    // WriteChecked would have supplied follow by hand.
    other->QAbstractButton::setChecked(false);
    other->FThemed.FState = other->FThemed.FMouseInside ? 1 : 0;
    other->update();
    emit other->Change();
  }
}

// A checked button that moves into a group wins: GroupMessage releases the button that was down
// there.
void TmbTBXButton::SetGroupIndex(int index) {
  if (index == FGroupIndex) return;
  FGroupIndex = index;
  GroupMessage();
}

// Qt calls this for a click, including the one it makes when the space key is released.
void TmbTBXButton::nextCheckState() {
  // Every click writes Checked; the space key of a plain button already did on its press.
  if (FSpaceChanged) {
    // Consumes the mark left by keyPressEvent, so that the release of the space key does not write
    // and signal a second time. A button made checkable between press and release goes on to the
    // normal toggle.
    FSpaceChanged = false;
    if (!isCheckable()) return;
  }
  // A checkable button in no group toggles; in a group a click puts it down (an all-up group
  // lets a click release it).
  FInNextCheckState = true;
  // A checked button in group 0 writes false and comes up. In group 2 it writes true again and
  // stays down, unless all-up is allowed, in which case WriteChecked turns that true into false.
  WriteChecked(FGroupIndex == 0 ? !isChecked() : true, true);
  FInNextCheckState = false;
}

// The size hint depends on whether glyph and caption sit side by side or stacked, so the layout
// has to be told as well as the painter.
void TmbTBXButton::SetGlyphLayout(TGlyphLayout layout) {
  FGlyphLayout = layout;
  updateGeometry();
  update();
}
void TmbTBXButton::SetGlyphSpacing(int spacing) {
  FGlyphSpacing = spacing;
  updateGeometry();
  update();
}
// Turning it on resizes at once, which also serves a button that no layout manages; turning it off
// keeps the current size.
void TmbTBXButton::SetAutoSize(bool on) {
  FAutoSize = on;
  updateGeometry();
  if (on) resize(sizeHint());
  update();
}

// Adds 12 pixels to each dimension of the content. With a 40 by 16 caption, a 16 by 16 icon and
// spacing 4, a glyph at the left or right gives 72 by 28, and one at the top or bottom gives 52 by
// 48.
QSize TmbTBXButton::sizeHint() const {
  if (!FAutoSize) return QPushButton::sizeHint();
  const QFontMetrics fm(font());
  QString caption = text();
  caption.remove('&');
  const int tw = fm.horizontalAdvance(caption), th = fm.height();
  if (icon().isNull()) return QSize(tw + 12, th + 12);
  const int iw = iconSize().width(), ih = iconSize().height();
  if (FGlyphLayout == glyLeft || FGlyphLayout == glyRight)
    return QSize(tw + iw + FGlyphSpacing + 12, std::max(th, ih) + 12);
  return QSize(std::max(tw, iw) + 12, th + ih + FGlyphSpacing + 12);
}

// Maps the numeric state to the name the theme expects: 0 normal, 1 over, 2 down, 3 checked, 4
// checkedhot. The order of the tests is the precedence. Focus lifts a button that is not down to
// the hover look, then a checked button overrides everything before it, even a press; only an
// unchecked button is reset by being disabled.
QString TmbTBXButton::PaintStateName() const {
  uint8_t state = FThemed.FState;
  if (FShowFocus && hasFocus() && state != 2 && !FThemed.FPressed) state = 1;
  if (isChecked()) state = FThemed.FMouseInside && FThemed.HotTracking ? 4 : 3;
  else if (!isEnabled()) state = 0;
  switch (state) {
    // Without hot tracking a pointer over the button changes nothing, but focus may still show the
    // hover look.
    case 1: return FThemed.HotTracking || (hasFocus() && FShowFocus) ? "over" : "normal";
    case 2: return "down";
    case 3: return "checked";
    case 4: return FThemed.HotTracking ? "checkedhot" : "checked";
    default: return "normal";
  }
}

void TmbTBXButton::paintEvent(QPaintEvent* event) {
  if (!FThemed.Themed) {
    QPushButton::paintEvent(event);
    return;
  }
  const TTheme& theme = CurrentTheme();
  const QString stateName = PaintStateName();
  const TItemInfo info = FillItemInfo(stateName, isEnabled());
  QPainter p(this);
  const QRect r = rect();
  // The face is painted in every state, framed or not (Qt's own flat buttons show none until
  // they are used).
  const bool flat = isFlat() && stateName == "normal";
  if (!flat) theme.PaintButton(p, r, info);
  // The accent ring marks the default button only at rest, so it does not lie over the hover, down
  // or checked look. The inset of 1.5 puts the one-pixel pen on pixel centres, one pixel in from
  // the edge.
  if (FFramed && isDefault() && stateName == "normal" && isEnabled()) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, theme.Data().Radius > 0);
    p.setPen(QPen(theme.Data().Accent, 1));
    const qreal radius = theme.Data().Radius;
    p.drawRoundedRect(QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5), radius, radius);
    p.restore();
  }
  if (FExtraFrame) theme.PaintFrame(p, r.adjusted(2, 2, -2, -2), info);

  // Content: glyph and caption.
  const QColor textColor = theme.ItemTextColor(info);
  p.setPen(textColor);
  p.setFont(font());
  const QFontMetrics fm(font());
  QString caption = text();
  // Widths are measured without the ampersand, which is not drawn; the caption keeps it so that
  // drawText can underline the mnemonic.
  QString plain = caption;
  plain.remove('&');
  const int W = width(), H = height();
  QRect textRect = r.adjusted(3, 3, -3, -3);
  if (menu()) {
    // A button that opens a menu shows an arrow at its right end.
    const QRect arrow(r.right() - 14, r.top(), 12, r.height());
    theme.PaintArrow(p, arrow, Qt::DownArrow, textColor);
    textRect.setRight(arrow.left() - 2);
  }
  if (!icon().isNull()) {
    const int tw = caption.isEmpty() ? 0 : fm.horizontalAdvance(plain), th = fm.height();
    const int iw = iconSize().width(), ih = iconSize().height();
    // Without a caption both text width and gap are zero, so the glyph is centred alone.
    const int s = caption.isEmpty() ? 0 : FGlyphSpacing;
    QRect glyph;
    switch (FGlyphLayout) {
      case glyLeft: {
        // Glyph, gap and text are centred as one block. With W 100, text 40, icon 16 and gap 4 the
        // block is 60 wide and starts at 20: the glyph goes to 20 and the text to 40.
        const int x0 = (W - (tw + iw + s)) / 2;
        glyph = QRect(x0, (H - ih) / 2, iw, ih);
        textRect = QRect(x0 + s + iw, (H - th) / 2, tw, th);
        break;
      }
      case glyRight: {
        // Here x0 is the glyph's left edge, not the block's. With the same numbers the text starts
        // at 20 and the glyph at 20 + 4 + 40 = 64.
        const int x0 = (W - (tw + iw + s)) / 2 + s + tw;
        glyph = QRect(x0, (H - ih) / 2, iw, ih);
        textRect = QRect((W - (tw + iw + s)) / 2, (H - th) / 2, tw, th);
        break;
      }
      case glyTop: {
        const int y0 = (H - (th + ih + s)) / 2;
        glyph = QRect((W - iw) / 2, y0, iw, ih);
        textRect = QRect((W - tw) / 2, y0 + ih + s, tw, th);
        break;
      }
      case glyBottom: {
        // Here y0 is the glyph's top, so the text is found by stepping back. With H 60, text and
        // icon 16 high and gap 4, the glyph is at 32 and the text at 32 - 20 = 12.
        const int y0 = (H - (th + ih + s)) / 2 + s + th;
        glyph = QRect((W - iw) / 2, y0, iw, ih);
        textRect = QRect((W - tw) / 2, y0 - (th + s), tw, th);
        break;
      }
    }
    theme.PaintImage(p, glyph, info, icon());
  }
  if (caption.isEmpty()) return;
  int flags = Qt::TextSingleLine | MnemonicFlags();
  switch (FEllipsisStyle) {
    case esNone:
      flags |= Qt::AlignCenter;
      break;
    case esEndEllipsis:
      flags |= Qt::AlignVCenter | Qt::AlignLeft;
      // The mnemonic flag keeps the ampersand out of the measured width, so a caption that just
      // fits is not shortened because of it.
      caption = fm.elidedText(caption, Qt::ElideRight, textRect.width(), Qt::TextShowMnemonic);
      break;
    case esPathEllipsis:
      flags |= Qt::AlignVCenter | Qt::AlignLeft;
      caption = fm.elidedText(caption, Qt::ElideMiddle, textRect.width(), Qt::TextShowMnemonic);
      break;
  }
  p.drawText(textRect, flags, caption);
}

// A button still held down goes back to the down look and not to hover when the pointer returns.
void TmbTBXButton::enterEvent(QEnterEvent* event) {
  FThemed.FMouseInside = true;
  FThemed.FState = FThemed.FPressed ? 2 : 1;
  update();
  QPushButton::enterEvent(event);
}
void TmbTBXButton::leaveEvent(QEvent* event) {
  FThemed.FMouseInside = false;
  FThemed.FState = FThemed.FPressed ? 2 : 0;
  update();
  QPushButton::leaveEvent(event);
}
// While pressed, only the record of whether the pointer is inside follows the movement;
// mouseReleaseEvent uses it to choose between hover and normal. Repaints happen only when
// something changed, not for every move.
void TmbTBXButton::mouseMoveEvent(QMouseEvent* event) {
  QPushButton::mouseMoveEvent(event);
  const bool inside = rect().contains(event->position().toPoint());
  if (FThemed.FPressed) {
    // Held down and dragged outside, the button stays down until the release.
    if (FThemed.FState != 2 || inside != FThemed.FMouseInside) {
      FThemed.FMouseInside = inside;
      FThemed.FState = 2;
      update();
    }
    return;
  }
  if (inside && !(FThemed.FState == 1 || FThemed.FState == 2 || FThemed.FState == 4)) {
    FThemed.FMouseInside = true;
    FThemed.FState = 1;
    update();
  }
}
// Only the left button presses; another button just shows hover. The state is written before the
// base class runs, since the base emits pressed and a handler should already find the down state.
void TmbTBXButton::mousePressEvent(QMouseEvent* event) {
  FThemed.FPressed = event->button() == Qt::LeftButton;
  FThemed.FState = FThemed.FPressed ? 2 : 1;
  update();
  QPushButton::mousePressEvent(event);
}
// The press is cleared before the base class runs, because the base may emit clicked. A handler
// that opens a dialog would otherwise leave the button looking held down behind it.
void TmbTBXButton::mouseReleaseEvent(QMouseEvent* event) {
  const bool left = event->button() == Qt::LeftButton;
  FThemed.FPressed = false;
  if (left) FThemed.FState = FThemed.FMouseInside ? 1 : 0;
  update();
  QPushButton::mouseReleaseEvent(event);
}
// A plain button writes on the press of the space key and sets FSpaceChanged, so that the click on
// release is swallowed by nextCheckState. A checkable button waits for that click and changes only
// on release.
void TmbTBXButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    if (FThemed.FState != 2) {
      FThemed.FPressed = true;
      FThemed.FState = 2;
      update();
    }
    if (!isCheckable()) {
      WriteChecked(true, true);
      FSpaceChanged = true;
    }
  }
  QPushButton::keyPressEvent(event);
}
// Auto-repeat sends release events while the key is still held; acting on them would make the
// button flicker between down and up.
void TmbTBXButton::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    FThemed.FPressed = false;
    FThemed.FState = FThemed.FMouseInside ? 1 : 0;
    update();
  }
  QPushButton::keyReleaseEvent(event);
}
void TmbTBXButton::focusInEvent(QFocusEvent* event) {
  QPushButton::focusInEvent(event);
  if (FShowFocus) FThemed.FState = 1;
  update();
}
// Falls back to what the pointer alone justifies: hover if it is still inside, otherwise normal.
void TmbTBXButton::focusOutEvent(QFocusEvent* event) {
  QPushButton::focusOutEvent(event);
  FThemed.FState = FThemed.FMouseInside ? 1 : 0;
  update();
}

// ---------------------------------------------------------------------------------------------
// Check box and radio button

namespace {

// Starts from the button's own palette so that its other roles survive, and replaces the caption
// colour only. Active and inactive get the same colour, so the text does not change when the
// window loses activation.
template <typename Button>
void RecolourText(Button* b) {
  QPalette pal = b->palette();
  const TTheme& theme = CurrentTheme();
  pal.setColor(QPalette::Active, QPalette::WindowText, theme.ItemTextColor(FillItemInfo("normal", true)));
  pal.setColor(QPalette::Inactive, QPalette::WindowText, theme.ItemTextColor(FillItemInfo("normal", true)));
  pal.setColor(QPalette::Disabled, QPalette::WindowText, theme.ItemTextColor(FillItemInfo("normal", false)));
  b->setPalette(pal);
}

}  // namespace

TmbTBXCheckBox::TmbTBXCheckBox(QWidget* parent) : TmbTBXCheckBox(QString(), parent) {}
TmbTBXCheckBox::TmbTBXCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
  setAttribute(Qt::WA_Hover, true);
  // The palette stores finished colours and not a link to the theme, so they must be computed
  // again on a theme change; a repaint alone would keep the old text colour.
  RegisterThemeListener(this, [this] {
    RecolourText(this);
    update();
  });
}
TmbTBXRadioButton::TmbTBXRadioButton(QWidget* parent) : TmbTBXRadioButton(QString(), parent) {}
TmbTBXRadioButton::TmbTBXRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
  setAttribute(Qt::WA_Hover, true);
  RegisterThemeListener(this, [this] {
    RecolourText(this);
    update();
  });
}

// ---------------------------------------------------------------------------------------------
// Group box

TmbTBXGroupBox::TmbTBXGroupBox(QWidget* parent) : TmbTBXGroupBox(QString(), parent) {}
TmbTBXGroupBox::TmbTBXGroupBox(const QString& title, QWidget* parent) : TThemedMember(title, parent) {
  RegisterThemeListener(this, [this] { update(); });
}

// A checkable box is left to Qt, because the drawing below has no check mark in its title.
void TmbTBXGroupBox::paintEvent(QPaintEvent* event) {
  if (!FThemed.Themed || isCheckable()) {
    QGroupBox::paintEvent(event);
    return;
  }
  const TTheme& theme = CurrentTheme();
  const TThemeData& d = theme.Data();
  QPainter p(this);
  p.setFont(font());
  const QFontMetrics fm(font());
  const int h = fm.height();
  // An empty title becomes one space, which still leaves a small gap in the frame line.
  QString caption = title().isEmpty() ? QString(" ") : title();
  QString plain = caption;
  plain.remove('&');
  // The caption's box: from x 6, as wide as the caption; the frame line leaves a gap from
  // two pixels before it to its end.
  const QRect k(6, 0, fm.horizontalAdvance(plain), h + 1);
  QRect r = rect();
  if (FThemedBackground) {
    theme.PaintBackground(p, r, r, r, theme.ViewColor(vkToolbarStandard), false, vkToolbarStandard);
    theme.PaintDock(p, r, r, 1);
  }
  const TItemInfo info = FillItemInfo("over", isEnabled());
  // Lowers the top edge to half the text height, so the line runs through the middle of the
  // caption: with a height of 16 it lies at y 8.
  r.setTop(r.top() + h / 2);
  p.save();
  // Cuts the caption's box out of the drawing area. A caption 40 wide leaves a gap from x 4 to x
  // 45.
  p.setClipRegion(QRegion(rect()) - QRegion(QRect(k.left() - 2, k.top(), k.width() + 2, k.height())));
  if (FGradientBorder) {
    p.setRenderHint(QPainter::Antialiasing, d.Radius > 0);
    p.setPen(d.Classic3D ? d.Shadow : ColorBlend(d.Shadow, d.Window, 60));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), d.Radius, d.Radius);
    if (d.Classic3D) {
      p.setPen(Qt::white);
      p.drawRect(QRectF(r).adjusted(1.5, 1.5, -0.5, -0.5));
    }
  } else {
    theme.PaintFrame(p, r, info);
  }
  // The clip has to go before the caption is drawn, as it excludes exactly the caption's place.
  p.restore();
  // The caption in the theme's text colour of a hovered item.
  p.setPen(theme.ItemTextColor(FillItemInfo("over", true)));
  p.drawText(k, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip | MnemonicFlags(), caption);
}

// ---------------------------------------------------------------------------------------------
// Radio group

TmbTBXRadioGroup::TmbTBXRadioGroup(QWidget* parent) : TmbTBXGroupBox(parent) {
  FGroup = new QButtonGroup(this);
  FGrid = new QGridLayout(this);
  // The group reports clicks only, so a choice made through SetItemIndex or restored by Rebuild
  // does not emit Click.
  connect(FGroup, &QButtonGroup::idClicked, this, [this](int) { emit Click(); });
}

void TmbTBXRadioGroup::SetItems(const QStringList& items) {
  FItems = items;
  Rebuild();
}

// Clamped before the comparison, so asking for 0 columns while there is 1 does nothing. The lower
// bound also keeps the divisor in Rebuild above zero.
void TmbTBXRadioGroup::SetColumns(int columns) {
  columns = std::clamp(columns, 1, 16);
  if (columns == FColumns) return;
  FColumns = columns;
  Rebuild();
}

// Replaces all the buttons, so pointers obtained from Button are dead afterwards. The choice is
// read first, since it is lost with the old buttons; deleting a button also takes it out of the
// button group and the grid.
void TmbTBXRadioGroup::Rebuild() {
  const int checked = ItemIndex();
  for (auto* button : FButtons) delete button;
  FButtons.clear();
  // Rounds up and fills downwards, column by column. Seven items in 3 columns give (7 + 2) / 3 = 3
  // rows, and item 4 lands in row 1, column 1. The item index doubles as the button's id, which is
  // what ItemIndex returns.
  const int rows = (FItems.size() + FColumns - 1) / FColumns;
  for (int i = 0; i < FItems.size(); ++i) {
    auto* button = new TmbTBXRadioButton(FItems[i], this);
    FGroup->addButton(button, i);
    FGrid->addWidget(button, rows > 0 ? i % rows : 0, rows > 0 ? i / rows : 0);
    FButtons.append(button);
  }
  // An index past the new end moves to the last item.
  SetItemIndex(std::min(checked, static_cast<int>(FButtons.size()) - 1));
}

// Gives -1 when nothing is checked and also before the button group exists.
int TmbTBXRadioGroup::ItemIndex() const { return FGroup ? FGroup->checkedId() : -1; }

// Any negative index clears the choice, and one past the end picks the last item. With no items
// both bounds are -1, so nothing is indexed.
void TmbTBXRadioGroup::SetItemIndex(int index) {
  index = std::clamp(index, -1, static_cast<int>(FButtons.size()) - 1);
  if (index >= 0) {
    FButtons[index]->setChecked(true);
  } else if (auto* current = FGroup->checkedButton()) {
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for this
    // one step.
    FGroup->setExclusive(false);
    current->setChecked(false);
    FGroup->setExclusive(true);
  }
}

TmbTBXRadioButton* TmbTBXRadioGroup::Button(int index) const {
  return index >= 0 && index < FButtons.size() ? FButtons[index] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Panel and bevel

TmbTBXPanel::TmbTBXPanel(QWidget* parent) : TThemedMember(parent) {
  RegisterThemeListener(this, [this] { update(); });
}

void TmbTBXPanel::paintEvent(QPaintEvent* event) {
  if (!FThemed.Themed) {
    QFrame::paintEvent(event);
    // The plain frame draws no text of its own, so the caption is added by hand.
    if (!FCaption.isEmpty()) {
      QPainter p(this);
      p.drawText(rect().adjusted(4, 0, -4, 0), int(FAlignment | Qt::AlignVCenter) | Qt::TextSingleLine, FCaption);
    }
    return;
  }
  const TTheme& theme = CurrentTheme();
  QPainter p(this);
  const QRect r = rect();
  TItemInfo info = FillItemInfo("normal", isEnabled());
  // Set before any drawing, because both the button face and the caption colour are taken from
  // this record and have to match.
  info.Selected = FButtonStyle;
  if (FThemeBackground) {
    theme.PaintBackground(p, r, r, r, theme.ViewColor(vkToolbarStandard), false, vkToolbarStandard);
    theme.PaintDock(p, r, r, 1);
  }
  if (FButtonStyle) {
    theme.PaintButton(p, r, info);
  } else {
    const TThemeData& d = theme.Data();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, d.Radius > 0);
    p.setPen(d.Classic3D ? d.Shadow : ColorBlend(d.Shadow, d.Window, 60));
    // The half-pixel inset puts the one-pixel line on the outermost row of pixels instead of
    // across the widget's edge.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), d.Radius, d.Radius);
    p.restore();
  }
  if (!FCaption.isEmpty()) {
    p.setPen(theme.ItemTextColor(info));
    p.drawText(r.adjusted(4, 0, -4, 0), int(FAlignment | Qt::AlignVCenter) | Qt::TextSingleLine | MnemonicFlags(), FCaption);
  }
}

TmbTBXBevel::TmbTBXBevel(QWidget* parent) : QFrame(parent) {
  resize(50, 50);
  RegisterThemeListener(this, [this] { update(); });
}

void TmbTBXBevel::SetStyle(TBevelStyle style) {
  FStyle = style;
  update();
}

// Derived anew on each paint, so the line follows both the theme and the enabled state.
QColor TmbTBXBevel::LineColor() const {
  const TTheme& theme = CurrentTheme();
  return ColorBlend(theme.ItemColor(FillItemInfo("normal", isEnabled())), theme.Data().Shadow, 50);
}

void TmbTBXBevel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!FTransparent) p.fillRect(rect(), palette().color(QPalette::Window));
  p.setPen(LineColor());
  const int w = width(), h = height();
  switch (FStyle) {
    // A rectangle outlined with a one-pixel pen covers one pixel more than its width and height,
    // hence the subtraction.
    case bsBox: p.drawRect(0, 0, w - 1, h - 1); break;
    case bsLeftLine: p.drawLine(0, 0, 0, h - 1); break;
    case bsTopLine: p.drawLine(0, 0, w - 1, 0); break;
    case bsRightLine: p.drawLine(w - 1, 0, w - 1, h - 2); break;
    case bsBottomLine: p.drawLine(0, h - 1, w - 2, h - 1); break;
  }
}

// ---------------------------------------------------------------------------------------------
// Progress bar

TmbTBXProgressBar::TmbTBXProgressBar(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 100);
  setValue(0);
  RegisterThemeListener(this, [this] { update(); });
}

// Clamps first, because the base class ignores a value outside the range instead of moving to the
// nearest end.
void TmbTBXProgressBar::SetPosition(int value) {
  value = std::clamp(value, minimum(), maximum());
  if (value == QProgressBar::value()) return;
  setValue(value);
}

namespace {
// Filled share of the range, from 0 to 1: in a range of 50 to 150, value 75 gives 0.25. An empty
// range gives 0 and avoids a division by zero. The value can lie below the minimum after a reset,
// so it is clamped, and the 64-bit differences keep a very wide range from overflowing.
double Fraction(const QProgressBar* bar) {
  if (bar->maximum() == bar->minimum()) return 0;
  const int pos = std::clamp(bar->value() < bar->minimum() ? bar->minimum() : bar->value(), bar->minimum(), bar->maximum());
  return double(qint64(pos) - bar->minimum()) / double(qint64(bar->maximum()) - bar->minimum());
}
}  // namespace

// Shows either the share of the range or the raw position: in a range of 50 to 150, position 75
// reads 25% or 75, between prefix and suffix.
QString TmbTBXProgressBar::text() const {
  const QString number = FPercentage ? QString::number(qmath::RoundHalfEven(Fraction(this) * 100)) + "%"
                                     : QString::number(Position());
  return FPrefix + number + FSuffix;
}

// A chunk takes 11 pixels, 10 of face and 1 of gap, and only whole chunks count. A bar 200 wide at
// one half fills 100 pixels and shows 9.
int TmbTBXProgressBar::ChunkCount() const {
  // Chunks cover the filled fraction of the width, whatever the range.
  return qmath::RoundHalfEven(width() * Fraction(this)) / 11;
}

void TmbTBXProgressBar::paintEvent(QPaintEvent*) {
  const TTheme& theme = CurrentTheme();
  const TThemeData& d = theme.Data();
  QPainter p(this);
  const QRect r = rect();
  p.setRenderHint(QPainter::Antialiasing, d.EditRadius > 0);
  const QColor field = isEnabled() ? d.Base : d.Window;
  // A theme without a valid edit border falls back to the border of its normal items.
  p.setPen(d.EditBorder.isValid() ? d.EditBorder : d.Normal.Border);
  p.setBrush(field);
  p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), d.EditRadius, d.EditRadius);
  p.setRenderHint(QPainter::Antialiasing, false);
  const double f = Fraction(this);
  const TItemInfo fill = FillItemInfo("over", isEnabled());
  // Only a position above zero shows a filled part (also where the range starts below zero).
  const bool filled = Position() > 0;
  if (filled) {
    const QRect inner = r.adjusted(2, 2, -2, -2);
    if (!FChunked) {
      const int w = qmath::RoundHalfEven(inner.width() * f);
      if (w > 0) theme.PaintButton(p, QRect(inner.left(), inner.top(), w, inner.height()), fill);
    } else {
      p.save();
      // Keeps the last chunk off the right border. A full bar 100 wide has its ninth chunk at 90
      // to 99, which is cut after x 96.
      p.setClipRect(QRect(2, 0, r.width() - 5, r.height()));
      const int n = ChunkCount();
      for (int i = 0; i < n; ++i) theme.PaintButton(p, QRect(2 + 11 * i, 2, 10, r.height() - 4), fill);
      p.restore();
    }
  }
  if (FShowPosText && isTextVisible()) {
    // Over the filled part the text takes the fill's text colour.
    const QRect inner = r.adjusted(2, 2, -2, -2);
    const int fillWidth = !filled ? 0
                          : FChunked ? std::min(inner.width(), ChunkCount() * 11)
                                     : qmath::RoundHalfEven(inner.width() * f);
    p.setFont(font());
    const QRect fillRect(inner.left(), r.top(), fillWidth, r.height());
    p.save();
    // The text is drawn twice at the same place with complementary clips, so a letter that
    // straddles the end of the fill changes colour inside the letter.
    p.setClipRegion(QRegion(r) - QRegion(fillRect));
    p.setPen(theme.ItemTextColor(FillItemInfo("normal", isEnabled())));
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
    p.setClipRect(fillRect);
    p.setPen(theme.ItemTextColor(fill));
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
    p.restore();
  }
}

// ---------------------------------------------------------------------------------------------
// Expandable panel

TmbTBXExpandablePanel::TmbTBXExpandablePanel(const QString& caption, QWidget* parent)
    : QWidget(parent), FCaption(caption) {
  // Needed for the arrow's highlight, which follows moves made with no button held.
  setMouseTracking(true);
  FContent = new QWidget(this);
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  // The layout must be in place before UpdateHeader, which sets its margins. The content widget is
  // what gets hidden on collapse, while the header is painted by the panel itself.
  layout->addWidget(FContent);
  UpdateHeader();
  RegisterThemeListener(this, [this] { update(); });
}

// Derives the header from the caption's line count and the font. Two lines of a font 15 high give
// a header height of 34 and a caption offset of 2. Everything that depends on it follows: margins,
// height, geometry and picture.
void TmbTBXExpandablePanel::UpdateHeader() {
  const QFontMetrics fm(font());
  if (FCaption.isEmpty()) {
    FHeaderHeight = 18;
    FCaptionTop = (18 - fm.height()) / 2;
  } else {
    const int lines = FCaption.count('\n') + 1;
    const int t = fm.height();
    FHeaderHeight = lines * t + 4;
    FCaptionTop = (FHeaderHeight - lines * t) / 2;
  }
  // The painted header starts at y 3 and is FHeaderHeight + 3 high, so its last row is
  // FHeaderHeight + 5 and the content begins right below it.
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->setContentsMargins(4, FHeaderHeight + 6, 4, 4);
  ApplyHeight();
  updateGeometry();
  update();
}

// FApplying tells resizeEvent that the change comes from the panel itself and must not be
// remembered as a height chosen by the user.
void TmbTBXExpandablePanel::ApplyHeight() {
  FApplying = true;
  if (FExpanded) {
    // A collapsed panel has a fixed height; these limits must be lifted first, or the resize would
    // be held at that height.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    if (height() != FOriginalHeight) resize(width(), FOriginalHeight);
  } else {
    setFixedHeight(CollapsedHeight());
  }
  FApplying = false;
}

void TmbTBXExpandablePanel::SetCaption(const QString& caption) {
  FCaption = caption;
  UpdateHeader();
}

// The flag changes first because ApplyHeight and the size hints read it. The signal comes last, so
// handlers find the panel at its new height, and it is not emitted when nothing changes.
void TmbTBXExpandablePanel::SetExpanded(bool expanded) {
  if (expanded == FExpanded) return;
  FExpanded = expanded;
  FContent->setVisible(expanded);
  ApplyHeight();
  updateGeometry();
  update();
  emit ExpandedChanged(expanded);
}

// Never below the collapsed height. While collapsed the value is only stored and takes effect at
// the next expansion. From here on sizeHint reports this height instead of the content's own.
void TmbTBXExpandablePanel::SetOriginalHeight(int height) {
  FOriginalHeightSet = true;
  FOriginalHeight = std::max(height, CollapsedHeight());
  if (FExpanded) ApplyHeight();
  updateGeometry();
}

QSize TmbTBXExpandablePanel::sizeHint() const {
  const QSize content = QWidget::sizeHint();
  if (!FExpanded) return QSize(content.width(), CollapsedHeight());
  return QSize(content.width(), FOriginalHeightSet ? FOriginalHeight : content.height());
}

QSize TmbTBXExpandablePanel::minimumSizeHint() const {
  if (!FExpanded) return QSize(40, CollapsedHeight());
  return QWidget::minimumSizeHint();
}

// Single source for the arrow's place, used for painting and for hit tests alike. The box is 10 by
// 10 and keeps 7 pixels from either side. With a header height of 34 the middle position gives top
// 16 and the bottom position top 25.
QRect TmbTBXExpandablePanel::ArrowRect() const {
  const int h = FHeaderHeight, c = FCaptionTop, w = width();
  const int left = FArrowAlign == aaLeft ? 7 : w - 17;
  int top = c + 6;
  switch (FArrowPosition) {
    case apTop: top = 6; break;
    case apMiddle: top = (h - 10) / 2 + 4; break;
    case apBottom: top = h - 9; break;
    case apWithCaption: top = c + 6; break;
  }
  return QRect(left, top, 10, 10);
}

void TmbTBXExpandablePanel::paintEvent(QPaintEvent*) {
  const TTheme& theme = CurrentTheme();
  const TThemeData& d = theme.Data();
  QPainter p(this);
  const QRect r = rect();
  const TItemInfo normal = FillItemInfo("normal", isEnabled());
  p.setRenderHint(QPainter::Antialiasing, d.Radius > 0);
  p.setPen(d.Classic3D ? d.Shadow : ColorBlend(d.Shadow, d.Window, 60));
  p.setBrush(d.Window);
  p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), d.Radius, d.Radius);
  const QRect header(3, 3, width() - 6, FHeaderHeight + 3);
  p.setRenderHint(QPainter::Antialiasing, false);
  QLinearGradient g(header.topLeft(), header.bottomLeft());
  g.setColorAt(0, d.ToolWindow.lighter(106));
  g.setColorAt(1, d.ToolWindow);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.setRenderHint(QPainter::Antialiasing, d.Radius > 0);
  // One less than the outer radius, so the header's corners nest inside the frame's; never
  // negative for a theme with square corners.
  p.drawRoundedRect(QRectF(header), std::max(0, d.Radius - 1), std::max(0, d.Radius - 1));
  p.setRenderHint(QPainter::Antialiasing, false);
  const QRect arrow = ArrowRect();
  if (!FCaption.isEmpty()) {
    // Centred across the header in the panel's own font.
    const QRect textRect(QPoint(3, FCaptionTop + 3), QPoint(width() - 4, FHeaderHeight + FCaptionTop + 5));
    p.setFont(font());
    theme.PaintCaption(p, textRect, normal, FCaption, Qt::AlignHCenter | Qt::AlignTop, false);
  }
  if (FShowArrow) {
    // Pressed wins over hover. A face is drawn only in those two states, two pixels larger than
    // the arrow on each side, which is the same area the mouse handlers test.
    const TItemInfo arrowInfo = FillItemInfo(FArrowDown ? "down" : FArrowHot ? "over" : "normal", isEnabled());
    if (FArrowDown || FArrowHot) theme.PaintButton(p, arrow.adjusted(-2, -2, 2, 2), arrowInfo);
    theme.PaintArrow(p, arrow.adjusted(-1, -1, 1, 1), FExpanded ? Qt::DownArrow : Qt::RightArrow,
                     theme.ItemTextColor(arrowInfo));
  }
}

void TmbTBXExpandablePanel::mouseMoveEvent(QMouseEvent* event) {
  const bool hot = ArrowRect().adjusted(-2, -2, 2, 2).contains(event->position().toPoint());
  if (hot != FArrowHot) {
    FArrowHot = hot;
    update();
  }
  QWidget::mouseMoveEvent(event);
}

// Only gives the arrow its pressed look; expanding and collapsing wait for the release.
void TmbTBXExpandablePanel::mousePressEvent(QMouseEvent* event) {
  FArrowDown = event->button() == Qt::LeftButton && ArrowRect().adjusted(-2, -2, 2, 2).contains(event->position().toPoint());
  update();
  QWidget::mousePressEvent(event);
}

// The place of the release alone decides what happens. On the arrow, ExpandedChanged comes before
// BtnClick; elsewhere in the header it is a caption click, which does not toggle the panel.
void TmbTBXExpandablePanel::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  FArrowDown = false;
  const bool onArrow = ArrowRect().adjusted(-2, -2, 2, 2).contains(pos);
  if (event->button() == Qt::LeftButton) {
    if (onArrow) {
      FArrowHot = true;
      // With the arrow hidden, a click on its place does nothing and does not count as a caption
      // click either.
      if (FShowArrow) {
        SetExpanded(!FExpanded);
        emit BtnClick();
      }
    } else {
      FArrowHot = false;
      if (QRect(3, 3, width() - 6, FHeaderHeight).contains(pos)) emit CaptionClick();
    }
  }
  update();
  QWidget::mouseReleaseEvent(event);
}

// No more moves arrive once the pointer has left, so the arrow would stay lit without this.
void TmbTBXExpandablePanel::leaveEvent(QEvent* event) {
  FArrowHot = false;
  FArrowDown = false;
  update();
  QWidget::leaveEvent(event);
}

void TmbTBXExpandablePanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The height a user or layout gives the expanded panel is the height it expands to again.
  if (!FApplying && FExpanded && height() != CollapsedHeight() && isVisible()) FOriginalHeight = height();
  update();
}

void TmbTBXExpandablePanel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Header height and caption offset come from the font's metrics, so a new font needs a new
  // measurement and not just a repaint.
  if (event->type() == QEvent::FontChange) UpdateHeader();
}
