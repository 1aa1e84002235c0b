/*
 * Moves values between the controls of a form and named settings, driven by a table of name pairs.
 * Loading reads a setting and lets SetSettingControlValue convert it for the control's class.
 * Storing reads the setting first as well, because SettingControlValue needs its type to choose
 * between a combo box's text and its index. In both conversions the class tests run in order and
 * the first match decides. Nothing is kept between calls except the connections made by
 * TrackSettingControls.
 */
#include "controls/setting_controls.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "controls/themed_controls.h"

namespace {

bool IsText(const QVariant& v) { return v.typeId() == QMetaType::QString; }

// A flag from a setting: True, or any non-zero number (a check box's True stored as an integer
// is -1), or a string that reads "True" or a non-zero number.
bool AsFlag(const QVariant& v) {
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  if (IsText(v)) {
    const QString s = v.toString().trimmed();
    if (s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) return true;
    bool ok = false;
    const double d = s.toDouble(&ok);
    return ok && d != 0;
  }
  bool ok = false;
  // A value that does not convert, such as an invalid variant, leaves ok false and counts as
  // unchecked.
  const double d = v.toDouble(&ok);
  return ok && d != 0;
}

// Gives nothing for a value that is no finite number. True becomes -1, and a fraction is dropped
// towards zero: 2.9 gives 2, -2.9 gives -2. The clamp has to come before the cast, since
// converting a double outside the range of int is undefined.
std::optional<int> AsInt(const QVariant& v) {
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1 : 0;
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return static_cast<int>(std::clamp(std::trunc(d), double(INT32_MIN), double(INT32_MAX)));
}

QWidget* FindControl(const QWidget* form, const char* name) {
  const QString n = QString::fromLatin1(name);
  // The form itself may be the bound control; findChild looks at descendants only and would miss
  // it.
  if (form->objectName() == n) return const_cast<QWidget*>(form);
  return form->findChild<QWidget*>(n);
}

}  // namespace

// Each return of false comes before the control is touched, so a value that does not convert
// leaves the old one showing.
bool SetSettingControlValue(QWidget* control, const QVariant& value) {
  if (auto* spin = qobject_cast<TmbTBXSpinEdit*>(control)) {
    const std::optional<int> v = AsInt(value);
    if (!v) return false;
    spin->SetValue(*v);  // kept within the spin edit's limits
    return true;
  }
  if (auto* spin = qobject_cast<QSpinBox*>(control)) {
    const std::optional<int> v = AsInt(value);
    if (!v) return false;
    spin->setValue(*v);
    return true;
  }
  if (auto* spin = qobject_cast<QDoubleSpinBox*>(control)) {
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return false;
    spin->setValue(d);
    return true;
  }
  if (auto* group = qobject_cast<TmbTBXRadioGroup*>(control)) {
    const std::optional<int> v = AsInt(value);
    if (!v) return false;
    group->SetItemIndex(*v);  // kept within -1..count-1
    return true;
  }
  // A button that is not checkable falls through the remaining tests and ends in false.
  if (auto* box = qobject_cast<QAbstractButton*>(control); box && box->isCheckable()) {
    box->setChecked(AsFlag(value));
    return true;
  }
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    if (IsText(value)) {
      // A text that is not in the list clears the selection of a fixed box, while an editable box
      // takes it as typed text.
      const int index = combo->findText(value.toString());
      if (index >= 0)
        combo->setCurrentIndex(index);
      else if (combo->isEditable())
        combo->setEditText(value.toString());
      else
        combo->setCurrentIndex(-1);
      return true;
    }
    const std::optional<int> v = AsInt(value);
    if (!v) return false;
    // With 3 items a stored 7 selects index 2. With no items both limits are -1, so the clamp
    // stays valid.
    combo->setCurrentIndex(std::clamp(*v, -1, combo->count() - 1));
    return true;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(value.toString());
    return true;
  }
  return false;
}

// A check box gives a Boolean even where the setting holds -1, so the writer is handed true, not
// -1. The type of like matters for a combo box alone.
std::optional<QVariant> SettingControlValue(const QWidget* control, const QVariant& like) {
  if (auto* spin = qobject_cast<const TmbTBXSpinEdit*>(control)) return QVariant(spin->Value());
  if (auto* spin = qobject_cast<const QSpinBox*>(control)) return QVariant(spin->value());
  if (auto* spin = qobject_cast<const QDoubleSpinBox*>(control)) return QVariant(spin->value());
  if (auto* group = qobject_cast<const TmbTBXRadioGroup*>(control)) return QVariant(group->ItemIndex());
  if (auto* box = qobject_cast<const QAbstractButton*>(control); box && box->isCheckable())
    return QVariant(box->isChecked());
  if (auto* combo = qobject_cast<const QComboBox*>(control)) {
    if (IsText(like)) return QVariant(combo->currentText());
    return QVariant(combo->currentIndex());
  }
  if (auto* edit = qobject_cast<const QLineEdit*>(control)) return QVariant(edit->text());
  return std::nullopt;
}

int LoadSettingControls(QWidget* form, std::span<const TSettingControl> bindings, const TSettingReader& read) {
  int loaded = 0;
  for (const TSettingControl& b : bindings) {
    QWidget* control = FindControl(form, b.Control);
    if (!control) continue;
    const std::optional<QVariant> value = read(QString::fromLatin1(b.Setting));
    if (!value) continue;
    if (SetSettingControlValue(control, *value)) ++loaded;
  }
  return loaded;
}

int StoreSettingControls(const QWidget* form, std::span<const TSettingControl> bindings,
                         const TSettingReader& read, const TSettingWriter& write) {
  int stored = 0;
  for (const TSettingControl& b : bindings) {
    const QWidget* control = FindControl(form, b.Control);
    if (!control) continue;
    const QString setting = QString::fromLatin1(b.Setting);
    const std::optional<QVariant> current = read(setting);
    if (!current) continue;
    const std::optional<QVariant> value = SettingControlValue(control, *current);
    // A value the writer refuses is not counted, and the remaining rows still run.
    if (value && write(setting, *value)) ++stored;
  }
  return stored;
}

// Call this after LoadSettingControls if the filling must not count as a change: toggled,
// currentIndexChanged and valueChanged also fire when code sets the value. Choosing an item in an
// editable combo box can run changed more than once.
void TrackSettingControls(QWidget* form, std::span<const TSettingControl> bindings,
                          const std::function<void()>& changed) {
  for (const TSettingControl& b : bindings) {
    QWidget* w = FindControl(form, b.Control);
    if (!w) continue;
    // Each connection holds its own copy of changed, so the caller's function object may go.
    // Whatever it captures by reference must live as long as the form, which is the context object
    // of the connections.
    const auto notify = [changed] { changed(); };
    if (auto* c = qobject_cast<TmbTBXRadioGroup*>(w)) QObject::connect(c, &TmbTBXRadioGroup::Click, form, notify);
    if (auto* c = qobject_cast<QAbstractButton*>(w)) QObject::connect(c, &QAbstractButton::toggled, form, notify);
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      QObject::connect(c, &QComboBox::currentIndexChanged, form, notify);
      QObject::connect(c, &QComboBox::editTextChanged, form, notify);
    }
    if (auto* c = qobject_cast<QSpinBox*>(w)) QObject::connect(c, &QSpinBox::valueChanged, form, notify);
    if (auto* c = qobject_cast<QDoubleSpinBox*>(w)) QObject::connect(c, &QDoubleSpinBox::valueChanged, form, notify);
    if (auto* c = qobject_cast<QLineEdit*>(w)) QObject::connect(c, &QLineEdit::textEdited, form, notify);
  }
}

QStringList UnresolvedSettingControls(const QWidget* form, std::span<const TSettingControl> bindings,
                                      const TSettingReader& read) {
  QStringList faults;
  for (const TSettingControl& b : bindings) {
    const QString row = QStringLiteral("%1 -> %2: ").arg(QLatin1String(b.Control), QLatin1String(b.Setting));
    const std::optional<QVariant> value = read(QString::fromLatin1(b.Setting));
    const QWidget* control = FindControl(form, b.Control);
    // A setting that does not exist is replaced by 0 here, which is enough to test the control's
    // kind. One row can therefore give two faults, one for the control and one for the setting.
    if (!control)
      faults << row + QStringLiteral("no such control");
    else if (!SettingControlValue(control, value.value_or(QVariant(0))))
      faults << row + QStringLiteral("a control of no known kind");
    if (!value) faults << row + QStringLiteral("no such setting");
  }
  return faults;
}
