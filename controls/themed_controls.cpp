// The entry members of the family: edit, spin edits, memo, list box, tree view, scroll box,
// combo box and font combo.
#include "controls/themed_controls.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTimer>

#include <climits>

// FState codes are 0 for rest, 1 for hover and 2 for pressed, and the checks run in order so that
// later ones override earlier ones. A focused Edit with state 2 ends as "over", because its focus
// check ignores the press, while a focused Combo with state 2 stays "down". The SpinButton rule is
// the one that keeps its state name when disabled.
QString PaintStateName(TStateRule rule, uint8_t state, bool hotTracking, bool focused, bool enabled) {
  QString name = "normal";
  if (state == 2) {
    name = "down";
  } else if (state == 1) {
    // Without hot tracking, hover alone changes nothing here: the name becomes "over" only through
    // focus.
    if (hotTracking) name = "over";
    else if (rule != TStateRule::Edit && focused) name = "over";
  }
  if (rule == TStateRule::Edit && focused) name = "over";
  if (rule == TStateRule::Combo && focused && state != 2) name = "over";
  if (rule != TStateRule::SpinButton && !enabled) name = "normal";
  return name;
}

// Focus outranks hover: while the control is focused, neither Enter nor Leave touches the state,
// so the look set by FocusIn holds until FocusOut.
void TEditStateTracker::Enter(TThemedState& s, bool focused) {
  if (focused) return;
  s.FMouseInside = true;
  s.FState = 1;
}
void TEditStateTracker::Leave(TThemedState& s, bool focused) {
  if (focused) return;
  s.FMouseInside = false;
  s.FState = 0;
}
void TEditStateTracker::Press(TThemedState& s) { s.FState = 2; }
// After a press without focus, the state falls back to hover or rest depending on where the mouse
// is. With focus the state is left as it is, and PaintStateName shows the focused look anyway.
void TEditStateTracker::Release(TThemedState& s, bool focused) {
  if (!focused) s.FState = s.FMouseInside ? 1 : 0;
}
void TEditStateTracker::FocusIn(TThemedState& s) { s.FState = 1; }
void TEditStateTracker::FocusOut(TThemedState& s) { s.FState = 0; }

void PaintEditRing(QPainter& p, const QRect& rect, const TItemInfo& info, const QColor& fieldColor,
                   int ringWidth) {
  const TTheme& theme = CurrentTheme();
  p.save();
  // Clipping to a ring keeps the content inside it untouched, so this can run after the control
  // has painted itself. For a 100 by 20 rect and a ring of 2, the inner 96 by 16 pixels are left
  // alone.
  p.setClipRegion(QRegion(rect) - QRegion(rect.adjusted(ringWidth, ringWidth, -ringWidth, -ringWidth)));
  p.fillRect(rect, theme.ViewColor(vkToolbarStandard));
  // The outermost pixel keeps the toolbar colour and the rest of the ring takes the field colour,
  // so the frame drawn next blends with both sides.
  p.fillRect(rect.adjusted(1, 1, -1, -1), fieldColor);
  theme.PaintFrame(p, rect, info);
  p.restore();
}

namespace {

// The handler is a function-local static, created on first use and shared by every spin edit in
// the process. An empty handler silences the beep, since Beep tests it before calling.
std::function<void()>& BeepHandler() {
  static std::function<void()> handler = [] { QApplication::beep(); };
  return handler;
}
void Beep() {
  if (BeepHandler()) BeepHandler()();
}

TItemInfo EditInfo(const QWidget* w, const TThemedState& s) {
  return FillItemInfo(PaintStateName(TStateRule::Edit, s.FState, s.HotTracking, w->hasFocus(), w->isEnabled()),
                      w->isEnabled());
}

// FState changes whether or not hot tracking is on; only the repaint is skipped, so the next paint
// for another reason still sees the current state.
void RepaintOnHover(QWidget* w, const TThemedState& s) {
  if (s.HotTracking) w->update();
}

// The area of a spin box's step buttons, reaching to the widget's right edge.
template <typename SpinBox>
QRect SpinButtonsRect(const SpinBox* w) {
  // The option is filled by hand so that painting and hit testing ask the style the same question
  // and agree on where the buttons are.
  QStyleOptionSpinBox opt;
  opt.initFrom(w);
  opt.frame = true;
  opt.buttonSymbols = w->buttonSymbols();
  opt.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
  const QRect up = w->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, w);
  // An empty rect means no buttons: SpinHalfAt then answers 2 for each point, and PaintSpinButton
  // returns at once.
  if (!up.isValid()) return QRect();
  return QRect(up.left(), 0, w->width() - up.left(), w->height());
}

// The order matters: field, then ring, then buttons, because the buttons reach the widget's right
// edge and must cover the ring there. The text is not drawn here, as the line edit is a child
// widget that paints itself.
template <typename SpinBox>
void PaintThemedSpinBox(SpinBox* w, const TThemedState& s, int half, bool hot) {
  QPainter p(w);
  const QRect r = w->rect();
  const QColor field = w->palette().color(w->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Base);
  p.fillRect(r.adjusted(1, 1, -1, -1), field);
  const TItemInfo info = EditInfo(w, s);
  PaintEditRing(p, r, info, field);
  if (w->buttonSymbols() != QAbstractSpinBox::NoButtons) {
    PaintSpinButton(p, SpinButtonsRect(w), CurrentTheme(), info, half, hot);
  }
}

// Answers 1 for the upper half, 0 for the lower and 2 for neither, the codes used by TSpinRepeat
// and PaintSpinButton. The middle row counts as upper: at height 21, rows 0 to 10 give 1 and rows
// 11 to 20 give 0.
template <typename SpinBox>
int SpinHalfAt(const SpinBox* w, const QPoint& pos) {
  const QRect buttons = SpinButtonsRect(w);
  if (!buttons.contains(pos)) return 2;
  return pos.y() <= w->height() / 2 ? 1 : 0;
}

}  // namespace

// The timer is a child of this object and goes with it, so no tick can arrive after destruction.
TSpinRepeat::TSpinRepeat(QObject* parent, std::function<void(int)> step)
    : QObject(parent), FStep(std::move(step)), FTimer(new QTimer(this)) {
  FTimer->setInterval(kInterval);
  connect(FTimer, &QTimer::timeout, this, [this] { Tick(); });
}

// Nothing steps at the press itself. The first step comes from the timer if the button is held for
// one interval, or else from Release.
void TSpinRepeat::Press(int half) {
  FHalf = half;
  FRepeatFired = false;
  if (half != 2) FTimer->start();
}

void TSpinRepeat::Move(int half) {
  // A drag that began outside the buttons never starts stepping. A drag that leaves them keeps the
  // last half, so the repeat goes on in the same direction until the release.
  if (FHalf == 2 || half == 2) return;
  FHalf = half;
  if (!FTimer->isActive()) FTimer->start();
}

void TSpinRepeat::Release() {
  const bool held = FHalf != 2;
  FTimer->stop();
  // A short click gets its single step here. If the timer has already stepped, the release adds
  // none. Tick reads FHalf, so it must run before FHalf is reset.
  if (held && !FRepeatFired) Tick();
  FHalf = 2;
}

void TSpinRepeat::Tick() {
  if (FHalf == 2) return;
  FRepeatFired = true;
  if (FStep) FStep(FHalf);
}

// The offset doubles as the theme test: PaintSpinButton compares it with -18 to choose the
// picture's frame rectangle, so changing the number here also means changing it there.
int SpinButtonPictureOffset(const TTheme& theme) {
  return theme.Name().compare("Default", Qt::CaseInsensitive) == 0 ? -18 : -19;
}

// The theme can only draw the buttons as part of a whole edit frame, so the frame goes into an
// off-screen picture and just the button part is copied out. For a button 16 wide the picture is
// 36 wide, and columns 18 to 33 show with offset -18, or 19 to 34 with -19.
void PaintSpinButton(QPainter& p, const QRect& buttonRect, const TTheme& theme, const TItemInfo& info,
                     int half, bool hot) {
  if (buttonRect.isEmpty()) return;
  QImage picture(buttonRect.width() + 20, buttonRect.height(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  {
    // The inner block ends this painter before the picture is drawn onto the widget.
    QPainter ip(&picture);
    TEditBtnInfo btn;
    btn.RightBtnWidth = buttonRect.width();
    btn.RightBtnKind = ebkSpin;
    // A pressed half wins over hover; hot counts only when half is 2.
    btn.RightBtnState = half == 1 ? ebsDown : half == 0 ? ebsLowerDown : (hot ? ebsHot : ebsNormal);
    QRect r = picture.rect();
    const bool classic = SpinButtonPictureOffset(theme) == -18;
    // Growing the frame by two rows above and one below pushes its top and bottom edges out of the
    // picture, so they do not show. The other branch narrows it instead, which puts its right edge
    // on the last visible column.
    if (classic) r.adjust(0, -2, 0, 1);
    else r.adjust(1, 0, -1, 0);
    theme.PaintEditFrame(ip, r, info, btn);
  }
  p.save();
  p.setClipRect(buttonRect);
  p.drawImage(buttonRect.x() + SpinButtonPictureOffset(theme), buttonRect.y(), picture);
  p.restore();
}

// ---------------------------------------------------------------------------------------------
// Edit

TmbTBXEdit::TmbTBXEdit(QWidget* parent) : TFramedEntry(parent) {
  setAttribute(Qt::WA_Hover, true);
  RegisterThemeListener(this, [this] { update(); });
}

// ---------------------------------------------------------------------------------------------
// Spin edit

TmbTBXSpinEdit::TmbTBXSpinEdit(QWidget* parent) : TThemedSpinBox(parent) {
  setMinimumHeight(MinimumHeightFor(font()));
  // The full int range stands for "no limits" throughout this class; the narrower meanings are
  // worked out by MinValue and MaxValue.
  setRange(INT_MIN, INT_MAX);
  setSingleStep(1);
  QSpinBox::setValue(0);
  // Nine characters, sign included, is the same bound that validate applies, and a number that
  // short always fits an int.
  lineEdit()->setMaxLength(9);
}

void TmbTBXSpinEdit::SetBeepHandler(std::function<void()> handler) { BeepHandler() = std::move(handler); }

// With both ends open, MinValue and MaxValue both return FEqualLimit, and equal limits mean no
// limits. With only the lower end open, the minimum is FEqualLimit, lowered to the maximum if
// needed: with FEqualLimit 0, a maximum of 50 gives 0 and a maximum of -5 gives -5.
int TmbTBXSpinEdit::MinValue() const {
  if (minimum() == INT_MIN) return maximum() == INT_MAX ? FEqualLimit : std::min(FEqualLimit, maximum());
  return minimum();
}
int TmbTBXSpinEdit::MaxValue() const {
  if (maximum() == INT_MAX) return minimum() == INT_MIN ? FEqualLimit : std::max(FEqualLimit, minimum());
  return maximum();
}

// Turns a half-open range into a closed or fully open one. With FEqualLimit 0, a lone maximum of
// 100 becomes 0 to 100, while a lone minimum of 10 makes both limits 10, so the range opens and
// FEqualLimit becomes 10.
void TmbTBXSpinEdit::NormaliseRange() {
  const bool noMin = minimum() == INT_MIN, noMax = maximum() == INT_MAX;
  if (noMin == noMax) return;
  // Both limits are read before either changes, because each is derived from the other end of the
  // range.
  const int min = MinValue(), max = MaxValue();
  if (min == max) {
    FEqualLimit = min;
    SetLimits(INT_MIN, INT_MAX);
  } else {
    SetLimits(min, max);
  }
}

// The base's setRange clamps its own number and may rewrite the text to match. The text is put
// back afterwards, so Value still reads what the user had entered.
void TmbTBXSpinEdit::SetLimits(int min, int max) {
  const QString text = lineEdit()->text();
  {
    // The value as read from the text does not change, so nobody is told of a change.
    const QSignalBlocker block(this);
    setRange(min, max);
  }
  if (lineEdit()->text() != text) lineEdit()->setText(text);
}

// With both fonts 16 pixels high this gives 16 + 4 + 4 + 2 = 26.
int TmbTBXSpinEdit::MinimumHeightFor(const QFont& font) {
  // The text's height, a quarter of the smaller of the system font's and the font's height,
  // four one-pixel borders and two pixels.
  const int fontHeight = QFontMetrics(font).height();
  const int systemHeight = QFontMetrics(QApplication::font()).height();
  return fontHeight + std::min(systemHeight, fontHeight) / 4 + 4 + 2;
}

bool TmbTBXSpinEdit::event(QEvent* e) {
  // The base's setMinimum and setMaximum are not virtual, so limits set through them bypass this
  // class. They are brought into its form here, before the box is used.
  if (e->type() == QEvent::Show || e->type() == QEvent::Polish || e->type() == QEvent::FocusIn) NormaliseRange();
  if (e->type() != QEvent::Show) return QSpinBox::event(e);
  // The text is the value: showing the box does not rewrite it from the base's clamped copy.
  const QString text = lineEdit()->text();
  const bool result = QSpinBox::event(e);
  if (lineEdit()->text() != text) lineEdit()->setText(text);
  return result;
}

// A minimum equal to the maximum removes the limits, and one above it pulls the maximum up. On an
// open box with FEqualLimit 0, SetMinValue(5) gives 5 to 5, and SetMaxValue(100) then gives 5 to
// 100.
void TmbTBXSpinEdit::SetMinValue(int value) {
  const int max = MaxValue();
  if (value == max) {
    FEqualLimit = value;
    SetLimits(INT_MIN, INT_MAX);
  } else {
    SetLimits(value, std::max(value, max));
  }
}

// Mirrors SetMinValue: a maximum below the minimum pulls the minimum down with it, so the range
// passed on is never reversed.
void TmbTBXSpinEdit::SetMaxValue(int value) {
  const int min = MinValue();
  if (value == min) {
    FEqualLimit = value;
    SetLimits(INT_MIN, INT_MAX);
  } else {
    SetLimits(std::min(min, value), value);
  }
}

int TmbTBXSpinEdit::CheckValue(int value) const {
  // Equal limits must be tested first, since clamping to them would force every value to that one
  // number instead of leaving it free.
  if (MinValue() == MaxValue()) return value;
  return std::clamp(value, MinValue(), MaxValue());
}

// Parses the text rather than asking the base, whose number may have been clamped. The widget's
// locale is tried first, then plain C notation; empty, unreadable or overflowing text yields
// MinValue.
int TmbTBXSpinEdit::Value() const {
  const QString text = cleanText().trimmed();
  bool ok = false;
  int v = locale().toInt(text, &ok);
  if (!ok) v = text.toInt(&ok);
  return ok ? v : MinValue();
}

void TmbTBXSpinEdit::SetValue(int value) {
  NormaliseRange();
  const int v = CheckValue(value);
  QSpinBox::setValue(v);
  // The text is written explicitly because Value reads it and not the base's number.
  lineEdit()->setText(textFromValue(v));
}

void TmbTBXSpinEdit::SetDefaultValue(int value) {
  // Kept within the limits; with equal limits (no limits) the value stands as given.
  FDefaultValue = MinValue() == MaxValue() ? value : std::clamp(value, MinValue(), MaxValue());
  SetValue(value);
}

// Only the line edit becomes read-only. The box's own isReadOnly stays as it was, so the step
// buttons and arrow keys still change the value.
void TmbTBXSpinEdit::SetEditorEnabled(bool on) {
  FEditorEnabled = on;
  lineEdit()->setReadOnly(!on || isReadOnly());
}

bool TmbTBXSpinEdit::IsValidChar(QChar key) const {
  const ushort c = key.unicode();
  bool valid = key == '+' || key == '-' || key.isDigit() || key == locale().decimalPoint().front() ||
               (c < 32 && c != 13);
  // With the editor off, backspace and printable characters are refused, while other control
  // characters such as tab still pass.
  if (!FEditorEnabled && valid && (c == 8 || c >= 32)) valid = false;
  return valid;
}

// Steps from the number in the text, so a value typed a moment ago counts. An empty box starts
// from the default: with default 5 and step 1, the result is 6.
void TmbTBXSpinEdit::UpClick() {
  if (isReadOnly()) {
    Beep();
    return;
  }
  if (cleanText().trimmed().isEmpty()) lineEdit()->setText(QString::number(FDefaultValue));
  // Adding in long long and clamping to int avoids signed overflow near INT_MAX; SetValue then
  // applies the box's own limits.
  const long long next = static_cast<long long>(Value()) + singleStep();
  SetValue(static_cast<int>(std::clamp<long long>(next, INT_MIN, INT_MAX)));
}

void TmbTBXSpinEdit::DownClick() {
  if (isReadOnly()) {
    Beep();
    return;
  }
  if (cleanText().trimmed().isEmpty()) lineEdit()->setText(QString::number(FDefaultValue));
  const long long next = static_cast<long long>(Value()) - singleStep();
  SetValue(static_cast<int>(std::clamp<long long>(next, INT_MIN, INT_MAX)));
}

// The base calls this for the mouse wheel and page keys. Repeating single clicks sends those
// through the same read-only, empty-text and limit handling as the buttons, so a read-only box
// beeps once per step.
void TmbTBXSpinEdit::stepBy(int steps) {
  for (int i = 0; i < std::abs(steps); ++i) {
    if (steps > 0) UpClick();
    else DownClick();
  }
}

// Checks the text without prefix and suffix. The length and character tests come first, since only
// they reject an edit outright.
QValidator::State TmbTBXSpinEdit::validate(QString& input, int&) const {
  QString text = input;
  if (!prefix().isEmpty() && text.startsWith(prefix())) text = text.mid(prefix().size());
  if (!suffix().isEmpty() && text.endsWith(suffix())) text.chop(suffix().size());
  text = text.trimmed();
  if (text.size() > 9) return QValidator::Invalid;
  for (QChar ch : text) {
    if (!(ch == '+' || ch == '-' || ch.isDigit() || ch == locale().decimalPoint().front() ||
          ch == locale().groupSeparator().front()))
      return QValidator::Invalid;
  }
  bool ok = false;
  const int v = locale().toInt(text, &ok);
  if (!ok) return QValidator::Intermediate;
  // A number outside the limits is Intermediate so that typing can go on: with limits 10 to 99,
  // the "1" on the way to "15" must be allowed. focusOutEvent corrects what is left out of range.
  return CheckValue(v) == v ? QValidator::Acceptable : QValidator::Intermediate;
}

void TmbTBXSpinEdit::keyPressEvent(QKeyEvent* event) {
  // The arrows are taken before the base sees them, so one key event is one step whatever
  // modifiers are held.
  if (event->key() == Qt::Key_Up) {
    UpClick();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Down) {
    DownClick();
    event->accept();
    return;
  }
  // Paste and cut are shortcuts, which the character check below lets through, so they are stopped
  // here when the text may not be edited.
  if ((event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) &&
      (!FEditorEnabled || isReadOnly())) {
    event->accept();
    return;
  }
  const QString text = event->text();
  // Only printable characters and backspace without Ctrl or Alt are checked. Enter therefore
  // reaches the base, although IsValidChar refuses it.
  const bool typed = !text.isEmpty() && (text.front().isPrint() || text.front().unicode() == 8) &&
                     !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (typed && !IsValidChar(text.front())) {
    Beep();
    event->accept();
    return;
  }
  QSpinBox::keyPressEvent(event);
}

void TmbTBXSpinEdit::RepeatStep(bool up) {
  if (up) UpClick();
  else DownClick();
}
void TmbTBXSpinEdit::ReadOnlyPress() { Beep(); }
void TmbTBXSpinEdit::focusOutEvent(QFocusEvent* event) {
  // Leaving the box keeps its value within the limits.
  const int v = Value();
  // The value is read before this call because the base may rewrite the text while it handles the
  // loss of focus. With limits 10 to 99, a leftover "5" is then replaced by 10.
  TThemedSpinBox::focusOutEvent(event);
  if (CheckValue(v) != v) SetValue(v);
}
void TmbTBXSpinEdit::resizeEvent(QResizeEvent* event) {
  QSpinBox::resizeEvent(event);
  update();
}
void TmbTBXSpinEdit::changeEvent(QEvent* event) {
  QSpinBox::changeEvent(event);
  if (event->type() == QEvent::FontChange) setMinimumHeight(MinimumHeightFor(font()));
}

// ---------------------------------------------------------------------------------------------
// Float spin edit

TmbTBXFloatSpinEdit::TmbTBXFloatSpinEdit(QWidget* parent) : TThemedSpinBox(parent) { setDecimals(3); }

// Goes through the base's stepBy, so limits, decimals and rounding are those of QDoubleSpinBox.
void TmbTBXFloatSpinEdit::RepeatStep(bool up) { stepBy(up ? 1 : -1); }

// ---------------------------------------------------------------------------------------------
// The spin boxes' shared look and mouse handling.

template <typename Base>
TThemedSpinBox<Base>::TThemedSpinBox(QWidget* parent) : TThemedMember<Base>(parent) {
  // The repeat reports 1 for the upper half, which means up. The callback runs only after a press,
  // when the derived object is complete and its own RepeatStep is reached.
  FRepeat = new TSpinRepeat(this, [this](int half) { RepeatStep(half == 1); });
  // Without tracking, move events arrive only while a button is held, and mouseMoveEvent could not
  // follow hover over the step buttons.
  this->setMouseTracking(true);
  this->setAttribute(Qt::WA_Hover, true);
  RegisterThemeListener(this, [this] { this->update(); });
}

template <typename Base>
int TThemedSpinBox<Base>::HalfAt(const QPoint& pos) const {
  return SpinHalfAt(this, pos);
}

template <typename Base>
void TThemedSpinBox<Base>::paintEvent(QPaintEvent* event) {
  if (!this->FThemed.Themed) {
    Base::paintEvent(event);
    return;
  }
  PaintThemedSpinBox(this, this->FThemed, FRepeat->Half(), FButtonHot);
}
template <typename Base>
void TThemedSpinBox<Base>::enterEvent(QEnterEvent* event) {
  TEditStateTracker::Enter(this->FThemed, this->hasFocus());
  RepaintOnHover(this, this->FThemed);
  Base::enterEvent(event);
}
template <typename Base>
void TThemedSpinBox<Base>::leaveEvent(QEvent* event) {
  TEditStateTracker::Leave(this->FThemed, this->hasFocus());
  FButtonHot = false;
  RepaintOnHover(this, this->FThemed);
  Base::leaveEvent(event);
}
template <typename Base>
void TThemedSpinBox<Base>::mousePressEvent(QMouseEvent* event) {
  TEditStateTracker::Press(this->FThemed);
  const int half = event->button() == Qt::LeftButton ? HalfAt(event->position().toPoint()) : 2;
  // update only schedules a paint, so the half that Press stores below is already in place when
  // the box is drawn.
  this->update();
  if (half != 2) {
    // The step buttons are ours: the steps come from the repeat, not from the base.
    event->accept();
    if (this->isReadOnly()) ReadOnlyPress();
    else FRepeat->Press(half);
    return;
  }
  Base::mousePressEvent(event);
}
template <typename Base>
void TThemedSpinBox<Base>::mouseReleaseEvent(QMouseEvent* event) {
  TEditStateTracker::Release(this->FThemed, this->hasFocus());
  // Safe to call after a press elsewhere in the box: FHalf is then still 2 and no step is made.
  if (event->button() == Qt::LeftButton) FRepeat->Release();
  this->update();
  Base::mouseReleaseEvent(event);
}
template <typename Base>
void TThemedSpinBox<Base>::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (event->buttons() & Qt::LeftButton) FRepeat->Move(HalfAt(pos));
  const bool hot = SpinButtonsRect(this).contains(pos);
  // Repaints only when the mouse crosses the edge of the button area, not on each move.
  if (hot != FButtonHot) {
    FButtonHot = hot;
    RepaintOnHover(this, this->FThemed);
  }
  Base::mouseMoveEvent(event);
}
template <typename Base>
void TThemedSpinBox<Base>::focusInEvent(QFocusEvent* event) {
  Base::focusInEvent(event);
  TEditStateTracker::FocusIn(this->FThemed);
  this->update();
}
template <typename Base>
void TThemedSpinBox<Base>::focusOutEvent(QFocusEvent* event) {
  Base::focusOutEvent(event);
  TEditStateTracker::FocusOut(this->FThemed);
  this->update();
}

// The member bodies are defined in this source file, so each base class needs its instantiation
// here for other files to link against.
template class TThemedSpinBox<QSpinBox>;
template class TThemedSpinBox<QDoubleSpinBox>;

// ---------------------------------------------------------------------------------------------
// The framed entry members: edit, memo, rich edit, list box, tree view.

namespace {

// A line edit has its frame as a yes or no setting, while the other members are QFrames and have a
// width.
bool HasThemedFrame(const QLineEdit* w) { return w->hasFrame(); }
bool HasThemedFrame(const QFrame* w) { return w->frameWidth() > 0; }

}  // namespace

template <typename Base>
bool TFramedEntry<Base>::event(QEvent* e) {
  // The base paints first, then the ring goes over its native frame. Painting on the widget is
  // allowed here because its paint event is still being handled.
  const bool result = Base::event(e);
  if (e->type() == QEvent::Paint && this->FThemed.Themed && HasThemedFrame(this)) {
    QPainter p(this);
    PaintEditRing(p, this->rect(), EditInfo(this, this->FThemed),
                  this->palette().color(this->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Base));
  }
  return result;
}
template <typename Base>
void TFramedEntry<Base>::enterEvent(QEnterEvent* e) {
  if (!this->hasFocus()) {
    TEditStateTracker::Enter(this->FThemed, false);
    RepaintOnHover(this, this->FThemed);
  }
  Base::enterEvent(e);
}
template <typename Base>
void TFramedEntry<Base>::leaveEvent(QEvent* e) {
  if (!this->hasFocus()) {
    TEditStateTracker::Leave(this->FThemed, false);
    RepaintOnHover(this, this->FThemed);
  }
  Base::leaveEvent(e);
}
template <typename Base>
void TFramedEntry<Base>::mousePressEvent(QMouseEvent* e) {
  TEditStateTracker::Press(this->FThemed);
  this->update();
  Base::mousePressEvent(e);
}
template <typename Base>
void TFramedEntry<Base>::mouseReleaseEvent(QMouseEvent* e) {
  TEditStateTracker::Release(this->FThemed, this->hasFocus());
  this->update();
  Base::mouseReleaseEvent(e);
}
template <typename Base>
void TFramedEntry<Base>::focusInEvent(QFocusEvent* e) {
  Base::focusInEvent(e);
  TEditStateTracker::FocusIn(this->FThemed);
  this->update();
}
template <typename Base>
void TFramedEntry<Base>::focusOutEvent(QFocusEvent* e) {
  Base::focusOutEvent(e);
  TEditStateTracker::FocusOut(this->FThemed);
  this->update();
}

template class TFramedEntry<QLineEdit>;
template class TFramedEntry<QPlainTextEdit>;
template class TFramedEntry<QTextEdit>;
template class TFramedEntry<QListWidget>;
template class TFramedEntry<QTreeWidget>;

TmbTBXMemo::TmbTBXMemo(QWidget* parent) : TFramedEntry(parent) {
  RegisterThemeListener(this, [this] { update(); });
}
TmbTBXRichEdit::TmbTBXRichEdit(QWidget* parent) : TFramedEntry(parent) {
  RegisterThemeListener(this, [this] { update(); });
}
TmbTBXListBox::TmbTBXListBox(QWidget* parent) : TFramedEntry(parent) {
  RegisterThemeListener(this, [this] { update(); });
}
TmbTBXTreeView::TmbTBXTreeView(QWidget* parent) : TFramedEntry(parent) {
  RegisterThemeListener(this, [this] { update(); });
}

TmbTBXScrollBox::TmbTBXScrollBox(QWidget* parent) : QScrollArea(parent) {
  resize(50, 50);
  RegisterThemeListener(this, [this] { update(); });
}

bool TmbTBXScrollBox::event(QEvent* e) {
  const bool result = QScrollArea::event(e);
  if (e->type() == QEvent::Paint && frameWidth() > 0) {
    QPainter p(this);
    // The scroll box has no hover or focus look, so the state is fixed and only the enabled flag
    // varies. The ring takes the window colour, not the field colour.
    PaintEditRing(p, rect(), FillItemInfo("normal", isEnabled()), palette().color(QPalette::Window), 2);
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Combo box

TmbTBXComboBox::TmbTBXComboBox(QWidget* parent) : TThemedMember(parent) {
  setAttribute(Qt::WA_Hover, true);
  // A theme change also drops any hover or pressed state, so the first paint in the new theme
  // starts from rest.
  RegisterThemeListener(this, [this] {
    FThemed.FState = 0;
    update();
  });
}

void TmbTBXComboBox::paintEvent(QPaintEvent* event) {
  if (!FThemed.Themed) {
    QComboBox::paintEvent(event);
    return;
  }
  const TTheme& theme = CurrentTheme();
  const QString stateName = PaintStateName(TStateRule::Combo, FThemed.FState, FThemed.HotTracking, hasFocus(), isEnabled());
  const TItemInfo info = FillItemInfo(stateName, isEnabled());
  QStylePainter p(this);
  const QRect r = rect();
  const QColor field = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Base);
  p.fillRect(r, theme.ViewColor(vkToolbarStandard));
  p.fillRect(r.adjusted(1, 1, -1, -1), field);
  TEditBtnInfo btn;
  btn.RightBtnKind = ebkDropDown;
  // Follows the style's scroll bar width but never goes below 16 pixels.
  btn.RightBtnWidth = std::max(16, style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
  btn.RightBtnState = stateName == "down" ? ebsDown : stateName == "over" ? ebsHot : ebsNormal;
  const int border = FCoverBorder ? 3 : 2;
  p.save();
  // The frame may touch only the border and the drop-down button. For a width of 120, a button of
  // 17 and a border of 2, columns 2 to 100 of the inner rows stay untouched.
  p.setClipRegion(QRegion(r) - QRegion(r.adjusted(border, border, -btn.RightBtnWidth - border, -border)));
  theme.PaintEditFrame(p, r, info, btn);
  p.restore();
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  opt.palette.setColor(QPalette::ButtonText, palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  opt.rect = r;
  // An editable combo shows its text in a child line edit, so drawing it here would double it.
  if (!isEditable()) {
    QRect textRect = r.adjusted(4, 1, -btn.RightBtnWidth - 2, -1);
    if (!opt.currentIcon.isNull()) {
      const QRect iconRect(textRect.left(), textRect.top() + (textRect.height() - opt.iconSize.height()) / 2,
                           opt.iconSize.width(), opt.iconSize.height());
      opt.currentIcon.paint(&p, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
      // right() is the icon's last column, so this leaves a gap of four pixels: a 16-pixel icon at
      // 4 ends at 19 and the text starts at 24.
      textRect.setLeft(iconRect.right() + 5);
    }
    p.setPen(opt.palette.color(QPalette::ButtonText));
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               p.fontMetrics().elidedText(opt.currentText, Qt::ElideRight, textRect.width()));
  }
}

void TmbTBXComboBox::enterEvent(QEnterEvent* event) {
  // Unlike the edits, the combo records the mouse position even while focused or open, because
  // focusOutEvent and hidePopup use it to choose between hover and rest.
  FThemed.FMouseInside = true;
  if (!FDroppedDown && !hasFocus()) {
    FThemed.FState = 1;
    RepaintOnHover(this, FThemed);
  }
  QComboBox::enterEvent(event);
}
void TmbTBXComboBox::leaveEvent(QEvent* event) {
  FThemed.FMouseInside = false;
  if (!FDroppedDown && !hasFocus()) {
    FThemed.FState = 0;
    RepaintOnHover(this, FThemed);
  }
  QComboBox::leaveEvent(event);
}
void TmbTBXComboBox::mousePressEvent(QMouseEvent* event) {
  FThemed.FState = 2;
  update();
  QComboBox::mousePressEvent(event);
}
void TmbTBXComboBox::mouseReleaseEvent(QMouseEvent* event) {
  if (!FDroppedDown && !hasFocus()) {
    FThemed.FState = FThemed.FMouseInside ? 1 : 0;
    update();
  }
  QComboBox::mouseReleaseEvent(event);
}
void TmbTBXComboBox::focusInEvent(QFocusEvent* event) {
  QComboBox::focusInEvent(event);
  update();
}
void TmbTBXComboBox::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // An open popup can take the focus; the pressed look has to stay until hidePopup ends it.
  if (!FDroppedDown) FThemed.FState = FThemed.FMouseInside ? 1 : 0;
  update();
}
void TmbTBXComboBox::showPopup() {
  // The flag is set before the base opens the list, so leave and focus events raised meanwhile do
  // not reset the pressed state.
  FDroppedDown = true;
  FThemed.FState = 2;
  update();
  QComboBox::showPopup();
}
void TmbTBXComboBox::hidePopup() {
  QComboBox::hidePopup();
  // Cleared only after the base has closed the list, for the same reason; the state is then
  // computed afresh from the mouse position.
  FDroppedDown = false;
  FThemed.FState = FThemed.FMouseInside ? 1 : 0;
  update();
}

// ---------------------------------------------------------------------------------------------
// Font combo

namespace {

// The small glyph before each font name.
QPixmap FontGlyph(const QColor& color) {
  QPixmap pm(12, 12);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  // Each pair of rectangles is the bar and stem of a T: a large one in the given colour, then a
  // smaller, blended one to its lower right.
  p.drawRect(QRectF(1, 1, 7, 1.6));
  p.drawRect(QRectF(3.7, 1, 1.6, 9));
  p.setBrush(ColorBlend(color, QColor(Qt::white), 55));
  p.drawRect(QRectF(6, 5, 5, 1.4));
  p.drawRect(QRectF(7.8, 5, 1.4, 6));
  return pm;
}

class TFontItemDelegate : public QStyledItemDelegate {
 public:
  // The combo is the delegate's parent because setItemDelegate does not take ownership. FCombo
  // therefore stays valid for as long as the delegate is in use.
  explicit TFontItemDelegate(TmbTBXFontCombo* combo) : QStyledItemDelegate(combo), FCombo(combo) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const TTheme& theme = CurrentTheme();
    const bool selected = option.state & QStyle::State_Selected;
    const TItemInfo info = FillItemInfo(selected ? "over" : "normal");
    p->save();
    if (selected && FCombo->ThemedSelect()) theme.PaintButton(*p, option.rect, info);
    else p->fillRect(option.rect, selected ? option.palette.color(QPalette::Highlight) : option.palette.color(QPalette::Base));
    // Only the selection's background depends on ThemedSelect: the text is the theme's text
    // colour for the item's state either way.
    const QColor text = theme.ItemTextColor(info);
    const QPixmap glyph = FontGlyph(text);
    p->drawPixmap(option.rect.left() + 4, option.rect.top() + (option.rect.height() - glyph.height()) / 2, glyph);
    const QString family = index.data(Qt::DisplayRole).toString();
    QFont font = FCombo->font();
    if (FCombo->ShowPreview()) {
      font = QFont(family);
      font.setPointSizeF(FCombo->font().pointSizeF() + 1);
    }
    p->setFont(font);
    p->setPen(text);
    // The label begins 20 pixels in: 4 of margin, 12 of glyph and 4 of gap.
    const QRect label = option.rect.adjusted(4 + glyph.width() + 4, 0, -2, 0);
    p->drawText(label, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                QFontMetrics(font).elidedText(family, Qt::ElideRight, label.width()));
    p->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    int h = QFontMetrics(FCombo->font()).height() + 6;
    if (FCombo->ShowPreview()) {
      QFont font(index.data(Qt::DisplayRole).toString());
      // The preview font must match the one in paint, one point larger than the combo's, or rows
      // would be too low for their text. With a combo font height of 13 and a preview height of
      // 22, the row is max(19, 26) = 26.
      font.setPointSizeF(FCombo->font().pointSizeF() + 1);
      h = std::max(h, QFontMetrics(font).height() + 4);
    }
    size.setHeight(std::max(h, 20));
    return size;
  }

 private:
  TmbTBXFontCombo* FCombo;
};

}  // namespace

TmbTBXFontCombo::TmbTBXFontCombo(QWidget* parent) : TmbTBXComboBox(parent) {
  setItemDelegate(new TFontItemDelegate(this));
  setMaxVisibleItems(12);
  // The list must be filled before the start font is looked up in it.
  ReloadFonts();
  QString start = "Times New Roman";
  // If the wanted family is not listed, QFontInfo names the one the system would actually use in
  // its place.
  if (findText(start, Qt::MatchFixedString) < 0) start = QFontInfo(QFont(start)).family();
  if (findText(start, Qt::MatchFixedString) >= 0) SetFontName(start);
}

void TmbTBXFontCombo::ReloadFonts() {
  // The name is saved before clear empties the combo. Signals are blocked, so listeners do not see
  // the selection jump during the refill. Names added by ShowFontName are not carried over, since
  // only installed families are loaded.
  const QString current = currentText();
  const QSignalBlocker blocker(this);
  clear();
  addItems(QFontDatabase::families());
  if (!current.isEmpty()) SetFontName(current);
}

void TmbTBXFontCombo::SetShowPreview(bool on) {
  FShowPreview = on;
  update();
}

void TmbTBXFontCombo::SetFontName(const QString& name) {
  if (name.isEmpty()) {
    setCurrentIndex(-1);
    return;
  }
  // A name that is not installed leaves the selection as it was.
  const int index = findText(name, Qt::MatchFixedString);
  if (index >= 0) setCurrentIndex(index);
}

// Unlike SetFontName, this can show a family that is not installed, by adding it to the list.
// Listed names take the ordinary route with signals on, while an added one is inserted and
// selected silently.
void TmbTBXFontCombo::ShowFontName(const QString& name) {
  if (name.trimmed().isEmpty() || findText(name, Qt::MatchFixedString) >= 0) {
    SetFontName(name);
    return;
  }
  // Finds the first entry not sorted before the name, ignoring case, to keep the list
  // alphabetical. With Arial, Courier and Verdana listed, Georgia goes in at 2; a name after all
  // others lands at count().
  int at = 0;
  while (at < count() && itemText(at).compare(name, Qt::CaseInsensitive) < 0) ++at;
  const QSignalBlocker blocker(this);
  insertItem(at, name);
  setCurrentIndex(at);
}
