#pragma once
// Controls bound to settings by object name: a form lists which of its controls shows which
// setting (both names as constants) and fills them from the settings, or writes them back,
// with one call. The settings are reached through a reader and a writer by setting name, so
// that this family needs no settings store of its own (the settings store gives both).
//
// What each control kind shows, by the type of the setting's current value:
//   spin edit (whole or fractional)  a number; the control keeps it within its own range
//   check box, radio button          a flag (any non-zero number or True is checked)
//   radio group                      the index of the checked item, -1 none (kept within
//                                    -1..count-1 by the group)
//   combo box                        a string setting: the item of that text (or the typed
//                                    text of an editable box); a number: the item's index,
//                                    kept within -1..count-1
//   edit                             a string
// Storing writes the value back in the same form: a flag as a Boolean, an index or number as
// an integer (a fractional spin edit as a double), a text as a string.
//
// A form over the program's settings:
//   constexpr TSettingControl kSettingControls[] = {{"seCopies", "PrintCopies"}, ...};
//   TKeyValues& values = GetSettings()->Values();
//   LoadSettingControls(this, kSettingControls,
//                       [&values](const QString& n) { return values.TypedValue(n); });
//   StoreSettingControls(this, kSettingControls,
//                        [&values](const QString& n) { return values.TypedValue(n); },
//                        [&values](const QString& n, const QVariant& v) { return values.SetTypedValue(n, v); });
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <span>

class QWidget;

// One control bound to one setting.
struct TSettingControl {
  const char* Control;  // object name of the control on the form
  const char* Setting;  // name of the setting
};

// The setting's current value, or nothing for a setting that does not exist.
using TSettingReader = std::function<std::optional<QVariant>(const QString& setting)>;
// Writes the setting's value; false when the setting does not exist or takes no such value.
using TSettingWriter = std::function<bool(const QString& setting, const QVariant& value)>;

// Shows each bound setting on its control, found by object name below form. Bindings whose
// control is missing, is of no known kind, or whose setting does not exist are passed over.
// Returns how many controls were set.
int LoadSettingControls(QWidget* form, std::span<const TSettingControl> bindings, const TSettingReader& read);
// Writes each bound control's value into its setting; the reader tells the setting's type (and
// whether it exists). Returns how many settings were written.
int StoreSettingControls(const QWidget* form, std::span<const TSettingControl> bindings,
                         const TSettingReader& read, const TSettingWriter& write);

// Calls changed whenever the user changes a bound control below form (a box checked, an item
// chosen, a number or a text changed). Bindings whose control is missing are passed over.
void TrackSettingControls(QWidget* form, std::span<const TSettingControl> bindings,
                          const std::function<void()>& changed);

// The rows of a binding table that do not resolve: the control is missing below form or of no
// known kind, or the setting does not exist. Each as "control -> setting: what is wrong";
// empty when every row holds. A form's table is checked against the form and the settings.
QStringList UnresolvedSettingControls(const QWidget* form, std::span<const TSettingControl> bindings,
                                      const TSettingReader& read);

// The two halves for one control: shows value on control (false when the control is of no
// known kind), and the control's value in the form of a setting whose value is like (nothing
// for a control of no known kind).
bool SetSettingControlValue(QWidget* control, const QVariant& value);
std::optional<QVariant> SettingControlValue(const QWidget* control, const QVariant& like);
