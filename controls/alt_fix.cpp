/*
 * Filters the events of the whole application to follow Alt and switch the shared cue state.
 * Windows enter FHookedForms when they already exist at construction, when they are shown, or when
 * a cue change reaches them first. eventFilter hands a change to CuesChanged, which marks the
 * window and queues at most one zero-delay timer; IdleStep then repaints the marked windows and
 * drops the destroyed ones.
 */
#include "controls/alt_fix.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include "controls/theme.h"
#include "controls/themed_controls.h"

TVistaAltFix::TVistaAltFix(QObject* parent) : QObject(parent) {
  SetKeyboardCuesFollowAlt(true);
  qApp->installEventFilter(this);
  for (QWidget* w : QApplication::topLevelWidgets()) Hook(w);
}

TVistaAltFix::~TVistaAltFix() {
  qApp->removeEventFilter(this);
  SetKeyboardCuesFollowAlt(false);
}

// Finds or adds the window's entry; the reference holds only until the list next changes.
TVistaAltFix::TFormObj& TVistaAltFix::Hook(QWidget* form) {
  for (auto& obj : FHookedForms)
    if (obj.Form == form) return obj;
  // Check boxes and radio buttons follow their window's font.
  for (QWidget* child : form->findChildren<QWidget*>()) {
    // A default QFont has no attribute set, so assigning it clears WA_SetFont and lets the child
    // inherit again.
    if ((qobject_cast<TmbTBXCheckBox*>(child) || qobject_cast<TmbTBXRadioButton*>(child)) &&
        child->testAttribute(Qt::WA_SetFont))
      child->setFont(QFont());
  }
  // The repaint mode is copied here, so a later SetRepaintAll leaves this entry as it is.
  FHookedForms.append(TFormObj{form, FRepaintAll, false});
  return FHookedForms.last();
}

void TVistaAltFix::CuesChanged(QWidget* form, bool visible) {
  // Without a real change nothing is marked, so repeated events cost no repaint.
  if (KeyboardCuesVisible() == visible) return;
  SetKeyboardCuesVisible(visible);
  if (!form) return;
  Hook(form).UiStateChanged = true;
  if (!FIdlePending) {
    FIdlePending = true;
    QTimer::singleShot(0, this, [this] { IdleStep(); });
  }
}

bool TVistaAltFix::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      auto* widget = qobject_cast<QWidget*>(watched);
      if (key->key() == Qt::Key_Alt && !key->isAutoRepeat() && widget)
        CuesChanged(widget->window(), event->type() == QEvent::KeyPress);
      break;
    }
    case QEvent::WindowDeactivate:
    case QEvent::MouseButtonPress:
      if (auto* widget = qobject_cast<QWidget*>(watched); widget && KeyboardCuesVisible())
        CuesChanged(widget->window(), false);
      break;
    case QEvent::Show:
      if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow()) Hook(widget);
      break;
    default:
      break;
  }
  // False lets each event go on to its receiver; the filter only watches.
  return false;
}

namespace {

void RepaintAllOf(QWidget* w) {
  w->update();
  for (QObject* child : w->children())
    if (auto* c = qobject_cast<QWidget*>(child); c && c->isVisible()) RepaintAllOf(c);
}

void RepaintButtonsOf(QWidget* w) {
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->update();
    return;
  }
  // Pages that are not shown (other tabs) keep their buttons as they are.
  for (QObject* child : w->children())
    if (auto* c = qobject_cast<QWidget*>(child); c && c->isVisible()) RepaintButtonsOf(c);
}

}  // namespace

void TVistaAltFix::IdleStep() {
  FIdlePending = false;
  ++FRepaintSteps;
  // Backwards, so that removeAt shifts only entries already handled.
  for (int i = FHookedForms.size() - 1; i >= 0; --i) {
    TFormObj& obj = FHookedForms[i];
    if (!obj.Form) {
      FHookedForms.removeAt(i);
      continue;
    }
    if (!obj.UiStateChanged) continue;
    obj.UiStateChanged = false;
    if (obj.RepaintAll) RepaintAllOf(obj.Form);
    else RepaintButtonsOf(obj.Form);
  }
}
