#pragma once
// The settings store: one table of named values with typed defaults and sub-keys, read from
// the per-user hive once at start and written back once at exit, plus the main window's
// position. Everything else reaches a setting by its exact name (letter case significant)
// through TKeyValues::GetValue / SetValue or the typed readers beside them.
//
// Integer settings that check boxes write may hold -1 (a Boolean True converted to an
// integer): read them as flags with TKeyValues::GetFlag, which tests for non-zero.
#include "core/settings/setting_table.h"
#include "platform/registry/registry_store.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class TRegistryCenter;
class TKeyValues;

// Registry roots, in the order of their handles $80000000 .. $80000006.
enum TRootKey {
  RC_HKEY_CLASSES_ROOT,
  RC_HKEY_CURRENT_USER,
  RC_HKEY_LOCAL_MACHINE,
  RC_HKEY_USERS,
  RC_HKEY_PERFORMANCE_DATA,
  RC_HKEY_CURRENT_CONFIG,
  RC_HKEY_DYN_DATA,
};
uint32_t RootKeyHandle(TRootKey root);

// A write to the store's file failed (the previous file is intact).
class TRegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How a setting is stored, decided by the type of its default.
enum class TValueKind {
  None,     // not storable: nothing is read or written
  Integer,  // DWORD; a Boolean True written here becomes -1
  Float,    // 8-byte binary value holding an IEEE double
  Boolean,  // DWORD 0 or 1; any non-zero reads as True
  String,   // string; an empty stored string reads as the default
};
TValueKind KindOfVariant(const QVariant& v);

// Conversions of a current value to the type a setting is stored as. Numbers, Booleans and
// numeric strings convert (True is -1 as an integer); anything else answers nothing.
std::optional<int32_t> VariantToInt32(const QVariant& v);
std::optional<double> VariantToDouble(const QVariant& v);
std::optional<bool> VariantToBool(const QVariant& v);

// One setting.
class TKeyValue {
 public:
  explicit TKeyValue(TKeyValues* collection = nullptr);

  TKeyValues* Collection() const { return collection_; }
  int Index() const;

  const QString& Name() const { return name_; }
  void SetName(const QString& name) { name_ = name; }
  // Setting the default to a value of no storable type makes it an empty string; when the
  // current value's type differs from the new default's, the current value becomes the default.
  const QVariant& DefaultValue() const { return default_; }
  void SetDefaultValue(const QVariant& value);
  // A leading '\' is added when missing, one trailing '\' removed; empty = the key itself.
  const QString& SubKey() const { return subKey_; }
  void SetSubKey(const QString& subKey);
  // The value in use.
  const QVariant& Value() const { return value_; }
  void SetValue(const QVariant& value) { value_ = value; }

  TValueKind Kind() const { return KindOfVariant(default_); }
  // SubKey + "\" + Name, or Name alone when there is no sub-key.
  QString GetDisplayName() const;
  // Copies the name alone.
  void Assign(const TKeyValue& other) { name_ = other.name_; }

  // Reads the stored value of the owning store's Key + SubKey (creating the key when it is
  // missing). A missing value, a value of another type or size, an empty string or a value
  // that is not finite gives the default.
  void ReadValue();
  // Writes the current value converted to the default's type. Nothing reaches the file
  // before the store is saved.
  void WriteValue() const;

 private:
  TKeyValues* collection_;
  QString name_;
  QVariant default_ = QString();
  QString subKey_;
  QVariant value_;
};

// The table of settings, in load and save order.
class TKeyValues {
 public:
  explicit TKeyValues(TRegistryCenter* owner = nullptr);
  TKeyValues(const TKeyValues&) = delete;
  TKeyValues& operator=(const TKeyValues&) = delete;

  TRegistryCenter* Owner() const { return owner_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // nullptr for an index outside the table.
  TKeyValue* Items(int index) const;
  int IndexOf(const TKeyValue* item) const;

  // A new item named "KeyValue" + the smallest number from 1 that no item has yet.
  TKeyValue* Add();
  // A new item with the given name, default (also its current value) and sub-key.
  TKeyValue* Add(const QString& name, const QVariant& defaultValue, const QString& subKey = {});
  void Delete(int index);
  void Clear();
  // As many items as the other table, with its names only.
  void Assign(const TKeyValues& other);

  // The first item of exactly that name, or nullptr.
  TKeyValue* FindValue(const QString& name) const;

  // A copy of the named setting's current value. A name that is not in the table is a
  // programming error: it is reported with a warning, Value becomes an invalid QVariant and
  // the answer is false.
  bool GetValue(const QString& name, QVariant& value) const;
  QVariant GetValue(const QString& name) const;
  // Sets the named setting's current value (false and a warning for an unknown name).
  bool SetValue(const QString& name, const QVariant& value);

  // Typed readers of the current value. An unknown name is reported as above and gives
  // 0, False, 0.0 or an empty string.
  int32_t GetInt(const QString& name) const;
  // True when the value is non-zero: an integer setting that a check box set holds -1, so a
  // flag is never compared with 1. Strings count when they read "True" or a non-zero number.
  bool GetFlag(const QString& name) const;
  double GetDouble(const QString& name) const;
  QString GetString(const QString& name) const;

  // For controls bound to settings by name: the current value in the setting's own type (that
  // of its default: qint32, double, bool or QString), or nothing for a name that is not in the
  // table or a value that does not convert (no warning: a form may name settings it lacks).
  std::optional<QVariant> TypedValue(const QString& name) const;
  // Sets the current value converted to the setting's own type; false (nothing changed) for a
  // name that is not in the table or a value that does not convert.
  bool SetTypedValue(const QString& name, const QVariant& value);

 private:
  const TKeyValue* Lookup(const QString& name) const;

  TRegistryCenter* owner_;
  std::vector<std::unique_ptr<TKeyValue>> items_;
};

// The position of a window, as LoadFormPosition and SaveFormPosition keep it.
struct TFormPosition {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool Maximized = false;

  QRect Rect() const { return QRect(Left, Top, Width, Height); }
  bool operator==(const TFormPosition&) const = default;
};

// Moves and shrinks a normal window position so that it lies on one of the available screen
// rectangles. A position whose top edge is visible on a screen (with at least a hand's width
// of its title showing) stays where it is, only shrunk to that screen's size; any other goes
// to the first screen. Without screens it is left as it is.
TFormPosition KeepOnScreen(const TFormPosition& position, const QList<QRect>& screens);

// The notice that stored settings changed and take effect at once (Options' OK and Apply send
// it): the main window and every open design subscribe to Changed.
class TSettingsNotice : public QObject {
  Q_OBJECT
 signals:
  void Changed();
};

class TRegistryCenter {
 public:
  static constexpr char kGenericKey[] = "\\SOFTWARE\\MyCompanyName\\MyProductName";

  // A store with the generic key and an empty table, on the given store file; an empty path
  // means the per-user file (DefaultStoreFile). The file is read when the store is first used.
  explicit TRegistryCenter(const QString& storeFile = {});
  virtual ~TRegistryCenter();
  TRegistryCenter(const TRegistryCenter&) = delete;
  TRegistryCenter& operator=(const TRegistryCenter&) = delete;

  // The per-user store file under the user's configuration folder.
  static QString DefaultStoreFile();

  TRootKey RootKey() const { return rootKey_; }
  void SetRootKey(TRootKey root) { rootKey_ = root; }
  uint32_t RootHandle() const { return RootKeyHandle(rootKey_); }
  // A leading '\' is added when missing and one trailing '\' removed.
  const QString& Key() const { return key_; }
  void SetKey(const QString& key);
  TKeyValues& Values() { return values_; }
  const TKeyValues& Values() const { return values_; }
  void SetValues(const TKeyValues& other) { values_.Assign(other); }

  // Reads every setting, in table order. Never fails: missing or unreadable values keep their
  // defaults (only the per-user root is backed by a store; other roots read nothing).
  void LoadValues();
  // Writes every setting, in table order, and saves the store file. Throws TRegistryError
  // when the file cannot be written (the previous file stays intact).
  void SaveValues();
  // The table has an item of exactly that name.
  bool ValueExists(const QString& name) const { return values_.FindValue(name) != nullptr; }

  // Reads "Left", "Top", "Width", "Height" and "Maximized" of the sub-key "\WindowPos" into
  // Position, each on its own (a missing or unreadable value keeps Position's own), then keeps
  // the result on a visible screen (the given available screen rectangles, or those of the
  // running application when none are given). When any value was missing, the position is
  // written back at once (a failure to write is only reported as a warning).
  void LoadFormPosition(TFormPosition& position, const QList<QRect>& screens = {});
  // Writes "Maximized", and when the window is not maximized also "Left", "Top", "Width" and
  // "Height", then saves the store file. Throws TRegistryError when the file cannot be written.
  void SaveFormPosition(const TFormPosition& position);

  // Values outside the table, under Key + SubKey ("DefaultTextFont", "NewWizardData", the
  // recent files under "\MRU", the toolbar positions under "\Toolbars\Free"). A binary value
  // of another size than expectedSize (when >= 0) reads as nothing.
  std::optional<QByteArray> ReadBinary(const QString& subKey, const QString& name,
                                       qsizetype expectedSize = -1) const;
  std::optional<QString> ReadString(const QString& subKey, const QString& name) const;
  std::optional<int32_t> ReadInteger(const QString& subKey, const QString& name) const;
  // Writes reach the file with the next Flush, SaveValues or SaveFormPosition.
  void WriteBinary(const QString& subKey, const QString& name, const QByteArray& data);
  void WriteString(const QString& subKey, const QString& name, const QString& value);
  void WriteInteger(const QString& subKey, const QString& name, int32_t value);
  bool DeleteValue(const QString& subKey, const QString& name);
  // Saves the store file when anything changed. Throws TRegistryError when it cannot.
  void Flush();

  // The store behind the per-user root (shared with every other user of the same file).
  registry::Store& Store() const;
  // True once when the settings file was found damaged or unreadable and the settings started
  // from their defaults (see registry::Store::TakeResetNotice).
  bool TakeResetNotice() const { return HasStore() && Store().TakeResetNotice(); }
  // Key + SubKey as a store key path.
  QString KeyPath(const QString& subKey = {}) const;

  // Subscribers of the "settings changed" notice.
  TSettingsNotice& Notice() { return notice_; }
  // Tells the subscribers that stored settings changed.
  void NotifyChanged() { emit notice_.Changed(); }

 private:
  bool HasStore() const { return rootKey_ == RC_HKEY_CURRENT_USER; }
  void SaveStore();

  TRootKey rootKey_ = RC_HKEY_CURRENT_USER;
  QString key_;
  TKeyValues values_;
  QString storeFile_;
  mutable std::shared_ptr<registry::Store> store_;
  TSettingsNotice notice_;
};

// The program's settings: the table of setting_table.h in the store, and typed access to it.
namespace settings {
// The key of the program's settings under the per-user root.
inline constexpr char kKey[] = "\\SOFTWARE\\Mirefold Software\\Veltrane";
// Sets the key and fills the table with the program's settings (setting_table.h), in their order.
void SetupProgramSettings(TRegistryCenter& center);

// A setting's current value in its type (Flag and Bool settings as on or off: any non-zero
// value is on); the table's default when the store has no such setting.
int32_t ReadInt(const TKeyValues& values, TSettingId id);
bool ReadFlag(const TKeyValues& values, TSettingId id);
double ReadFloat(const TKeyValues& values, TSettingId id);
QString ReadString(const TKeyValues& values, TSettingId id);
// Sets a setting's current value; nothing when the store has no such setting.
void Write(TKeyValues& values, TSettingId id, const QVariant& value);

// The typed accessors: settings::Get<settings::GridSize>(store), where the store is the
// table (TKeyValues) or the program's store (a TRegistryCenter*, which answers the table's
// defaults while there is none).
template <class S>
typename S::Value Get(const TKeyValues& values) {
  if constexpr (S::kType == TSettingType::Int)
    return ReadInt(values, S::kId);
  else if constexpr (S::kType == TSettingType::Float)
    return ReadFloat(values, S::kId);
  else if constexpr (S::kType == TSettingType::String)
    return ReadString(values, S::kId);
  else
    return ReadFlag(values, S::kId);
}
template <class S>
typename S::Value Get(const TRegistryCenter* store) {
  return store ? Get<S>(store->Values()) : S::Default();
}
template <class S>
void Set(TKeyValues& values, const typename S::Value& value) {
  Write(values, S::kId, QVariant::fromValue(value));
}
// Nothing while there is no store.
template <class S>
void Set(TRegistryCenter* store, const typename S::Value& value) {
  if (store) Set<S>(store->Values(), value);
}
}  // namespace settings
