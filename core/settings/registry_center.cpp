/*
 * Keeps named, typed settings in memory and moves them to and from a registry-like store under the
 * per-user root. A TRegistryCenter owns the table of items, and each item reaches the store and
 * its key path through its table's owner. An item's kind decides how it is read, converted and
 * written; conversions that fail give an empty optional, and the callers then turn to a default or
 * zero. SetupProgramSettings has to fill the table before LoadValues and SaveValues run over it,
 * and the functions in the settings namespace then look items up by row id.
 */
#include "core/settings/registry_center.h"

#include "platform/base/delphi_math.h"
#include "platform/shell/folders.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtDebug>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Bool is not in this list, so the conversions below test for it on their own.
bool IsIntegerType(int id) {
  switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
      return true;
    default:
      return false;
  }
}

// A whole number as the 32 bits of a DWORD: anything from INT32_MIN to UINT32_MAX fits
// (4294967295 and -1 are the same DWORD).
std::optional<int32_t> FitDWord(long double x) {
  // Written as a negated range test so that NaN, for which both comparisons are false, is refused
  // as well.
  if (!(x >= static_cast<long double>(std::numeric_limits<int32_t>::min()) &&
        x <= static_cast<long double>(std::numeric_limits<uint32_t>::max())))
    return std::nullopt;
  // The upper half of the unsigned range wraps to negative numbers: 3000000000 comes back as
  // -1294967296, which has the same 32 bits.
  const int64_t whole = static_cast<int64_t>(x);
  return static_cast<int32_t>(static_cast<uint32_t>(whole & 0xFFFFFFFF));
}

// Fifteen significant digits keep 0.1 as "0.1" instead of showing its binary rounding error. The
// words for booleans are ones VariantToBool reads back.
QString VariantToString(const QVariant& v) {
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
    return QString::number(v.toDouble(), 'g', 15);
  return v.toString();
}

void ReportUnknown(const QString& name) {
  qWarning("Settings: no setting is named \"%s\" (names match with letter case)",
           qPrintable(name));
}

}  // namespace

// The predefined Windows root keys count up from 0x80000000, with HKEY_CURRENT_USER at 0x80000001,
// so the enum's values have to follow that order.
uint32_t RootKeyHandle(TRootKey root) { return 0x80000000u + static_cast<uint32_t>(root); }

TValueKind KindOfVariant(const QVariant& v) {
  const int id = v.typeId();
  if (IsIntegerType(id)) return TValueKind::Integer;
  if (id == QMetaType::Double || id == QMetaType::Float) return TValueKind::Float;
  if (id == QMetaType::Bool) return TValueKind::Boolean;
  if (id == QMetaType::QString) return TValueKind::String;
  return TValueKind::None;
}

// Gives nothing when the value is out of the DWORD's range, not finite or not a number; the caller
// chooses the fallback. True becomes -1, as in Windows variants, whereas a setting of Boolean kind
// is stored as 1.
std::optional<int32_t> VariantToInt32(const QVariant& v) {
  const int id = v.typeId();
  if (id == QMetaType::Bool) return v.toBool() ? -1 : 0;
  // Unsigned types take their own path: read as signed, 18446744073709551615 would turn into -1
  // and pass the range test.
  if (id == QMetaType::ULongLong || id == QMetaType::ULong || id == QMetaType::UInt)
    return FitDWord(static_cast<long double>(v.toULongLong()));
  if (IsIntegerType(id)) return FitDWord(static_cast<long double>(v.toLongLong()));
  if (id == QMetaType::Double || id == QMetaType::Float) {
    const double d = v.toDouble();
    if (!std::isfinite(d)) return std::nullopt;
    return FitDWord(qmath::RoundHalfEven(d));
  }
  // A whole number is tried first, and one that parses but does not fit is refused at once. Other
  // text goes through a double rounded half to even, so "2.5" gives 2 and "3.5" gives 4.
  if (id == QMetaType::QString) {
    const QString s = v.toString().trimmed();
    bool ok = false;
    const qlonglong n = s.toLongLong(&ok);
    if (ok) return FitDWord(static_cast<long double>(n));
    const double d = s.toDouble(&ok);
    if (ok && std::isfinite(d)) return FitDWord(qmath::RoundHalfEven(d));
  }
  return std::nullopt;
}

// Infinity and NaN pass through here; callers that need a finite number, such as AsKind, test for
// it themselves.
std::optional<double> VariantToDouble(const QVariant& v) {
  const int id = v.typeId();
  if (id == QMetaType::Bool) return v.toBool() ? -1.0 : 0.0;
  if (IsIntegerType(id) || id == QMetaType::Double || id == QMetaType::Float) return v.toDouble();
  if (id == QMetaType::QString) {
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (ok) return d;
  }
  return std::nullopt;
}

std::optional<bool> VariantToBool(const QVariant& v) {
  const int id = v.typeId();
  if (id == QMetaType::Bool) return v.toBool();
  if (IsIntegerType(id)) return v.toLongLong() != 0;
  if (id == QMetaType::Double || id == QMetaType::Float) return v.toDouble() != 0.0;
  // The words true and false match in any letter case, then numbers count by being non-zero: "0.0"
  // is false and "-1" is true. Text such as "yes" converts to nothing.
  if (id == QMetaType::QString) {
    const QString s = v.toString().trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (ok) return d != 0.0;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// TKeyValue

TKeyValue::TKeyValue(TKeyValues* collection) : collection_(collection), value_() {}

int TKeyValue::Index() const { return collection_ ? collection_->IndexOf(this) : -1; }

// A default of an unsupported type is replaced by an empty string, so the default always has a
// usable type. The current value survives only if its type equals the new default's; a new item's
// value is still invalid and therefore takes the default.
void TKeyValue::SetDefaultValue(const QVariant& value) {
  default_ = KindOfVariant(value) == TValueKind::None ? QVariant(QString()) : value;
  if (value_.typeId() != default_.typeId()) value_ = default_;
}

// Gives a sub key one form for joining: "Fonts\" becomes "\Fonts". Empty text stays empty, and a
// lone backslash becomes empty too.
static QString WithLeadingBackslash(const QString& s) {
  QString r = s;
  if (r.isEmpty()) return r;
  if (!r.startsWith(QLatin1Char('\\'))) r.prepend(QLatin1Char('\\'));
  if (r.endsWith(QLatin1Char('\\'))) r.chop(1);
  return r;
}

void TKeyValue::SetSubKey(const QString& subKey) { subKey_ = WithLeadingBackslash(subKey); }

QString TKeyValue::GetDisplayName() const {
  return subKey_.isEmpty() ? name_ : subKey_ + QLatin1Char('\\') + name_;
}

// Never reports a failure: a value that is missing or unusable in the store ends up as the
// default. An item without an owner or kind keeps the value it has.
void TKeyValue::ReadValue() {
  TRegistryCenter* center = collection_ ? collection_->Owner() : nullptr;
  const TValueKind kind = Kind();
  if (!center || kind == TValueKind::None) return;
  // Other roots have no store behind them, so their settings simply show their defaults.
  if (center->RootKey() != RC_HKEY_CURRENT_USER) {
    value_ = default_;
    return;
  }
  registry::Store& store = center->Store();
  const QString key = center->KeyPath(subKey_);
  store.CreateKey(key);
  switch (kind) {
    case TValueKind::Integer:
      if (const auto d = store.ReadDWord(key, name_)) {
        // The DWORD is taken as signed, so 0xFFFFFFFF reads as -1.
        value_ = static_cast<int>(static_cast<int32_t>(*d));
        return;
      }
      break;
    case TValueKind::Boolean:
      if (const auto d = store.ReadDWord(key, name_)) {
        value_ = *d != 0;
        return;
      }
      break;
    case TValueKind::Float:
      // A float is held as the eight bytes of a little-endian double, the layout WriteValue
      // produces on any machine. Infinity and NaN count as unusable.
      if (const auto bytes = store.ReadBinary(key, name_, 8)) {
        const double d = qFromLittleEndian<double>(bytes->constData());
        if (std::isfinite(d)) {
          value_ = d;
          return;
        }
      }
      break;
    case TValueKind::String:
      // An empty stored string counts as absent and gives the default.
      if (const auto s = store.ReadString(key, name_); s && !s->isEmpty()) {
        value_ = *s;
        return;
      }
      break;
    case TValueKind::None:
      return;
  }
  // Reached by each case that broke out without a usable stored value.
  value_ = default_;
}

// Changes the store's content but does not save it; SaveValues does that once for the whole table.
// The value in memory is not touched even when the default is written in its place.
void TKeyValue::WriteValue() const {
  TRegistryCenter* center = collection_ ? collection_->Owner() : nullptr;
  const TValueKind kind = Kind();
  if (!center || kind == TValueKind::None) return;
  // Reading under another root falls back to defaults, but writing throws, so that the caller
  // learns the value was not kept.
  if (center->RootKey() != RC_HKEY_CURRENT_USER)
    throw TRegistryError("Settings: only the per-user root can be written");
  registry::Store& store = center->Store();
  const QString key = center->KeyPath(subKey_);
  auto unconvertible = [this]() {
    qWarning("Settings: the value of \"%s\" does not convert to its type; the default is written",
             qPrintable(name_));
  };
  switch (kind) {
    case TValueKind::Integer: {
      // Three steps decide what is written: the value converted, else the default converted, else
      // 0. The Boolean and Float cases below follow the same order.
      auto n = VariantToInt32(value_);
      if (!n) {
        unconvertible();
        n = VariantToInt32(default_);
      }
      store.WriteDWord(key, name_, static_cast<uint32_t>(n.value_or(0)));
      break;
    }
    case TValueKind::Boolean: {
      auto b = VariantToBool(value_);
      if (!b) {
        unconvertible();
        b = VariantToBool(default_);
      }
      store.WriteDWord(key, name_, b.value_or(false) ? 1u : 0u);
      break;
    }
    case TValueKind::Float: {
      auto d = VariantToDouble(value_);
      if (!d) {
        unconvertible();
        d = VariantToDouble(default_);
      }
      QByteArray bytes(8, '\0');
      qToLittleEndian<double>(d.value_or(0.0), bytes.data());
      store.WriteBinary(key, name_, bytes);
      break;
    }
    case TValueKind::String:
      store.WriteString(key, name_, VariantToString(value_));
      break;
    case TValueKind::None:
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// TKeyValues

TKeyValues::TKeyValues(TRegistryCenter* owner) : owner_(owner) {}

// An index out of range gives null instead of failing; ItemOf relies on this when a table is
// shorter than the settings' rows.
TKeyValue* TKeyValues::Items(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

// Compares addresses, not names, so items with equal names keep their own positions.
int TKeyValues::IndexOf(const TKeyValue* item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return static_cast<int>(i);
  return -1;
}

TKeyValue* TKeyValues::Add() {
  // Takes the lowest free number: with KeyValue1 and KeyValue3 present, the new item is KeyValue2.
  int n = 1;
  while (FindValue(QStringLiteral("KeyValue") + QString::number(n))) ++n;
  // Each item is allocated on its own, so pointers handed out earlier stay valid when the vector
  // grows.
  items_.push_back(std::make_unique<TKeyValue>(this));
  TKeyValue* item = items_.back().get();
  item->SetName(QStringLiteral("KeyValue") + QString::number(n));
  item->SetDefaultValue(QString());
  return item;
}

TKeyValue* TKeyValues::Add(const QString& name, const QVariant& defaultValue,
                           const QString& subKey) {
  // The name is not checked against the table. With duplicates, the lookups by name reach the
  // earliest item.
  items_.push_back(std::make_unique<TKeyValue>(this));
  TKeyValue* item = items_.back().get();
  item->SetName(name);
  item->SetDefaultValue(defaultValue);
  item->SetValue(item->DefaultValue());
  item->SetSubKey(subKey);
  return item;
}

// Destroys the item, so pointers to it must not be used afterwards, and the items behind it move
// down by one index.
void TKeyValues::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
}

void TKeyValues::Clear() { items_.clear(); }

void TKeyValues::Assign(const TKeyValues& other) {
  // Without this test, assigning a table to itself would empty it before the copy.
  if (&other == this) return;
  items_.clear();
  for (const auto& item : other.items_) {
    // The copies are created with this table as their collection, so they read and write through
    // this table's owner and not through the source's.
    items_.push_back(std::make_unique<TKeyValue>(this));
    items_.back()->Assign(*item);
  }
}

// The silent search, with letter case; Lookup is the variant that also logs an unknown name.
TKeyValue* TKeyValues::FindValue(const QString& name) const {
  for (const auto& item : items_)
    if (item->Name() == name) return item.get();
  return nullptr;
}

const TKeyValue* TKeyValues::Lookup(const QString& name) const {
  const TKeyValue* item = FindValue(name);
  if (!item) ReportUnknown(name);
  return item;
}

bool TKeyValues::GetValue(const QString& name, QVariant& value) const {
  const TKeyValue* item = Lookup(name);
  // The output is overwritten even for an unknown name, with an invalid variant, so no earlier
  // content remains in it.
  value = item ? item->Value() : QVariant();
  return item != nullptr;
}

QVariant TKeyValues::GetValue(const QString& name) const {
  QVariant v;
  GetValue(name, v);
  return v;
}

// Hands the value over without converting it to the item's kind; SetTypedValue is the variant that
// converts and refuses.
bool TKeyValues::SetValue(const QString& name, const QVariant& value) {
  TKeyValue* item = FindValue(name);
  if (!item) {
    ReportUnknown(name);
    return false;
  }
  item->SetValue(value);
  return true;
}

namespace {

// Brings a value to exactly the type its kind stands for, or gives nothing. Unlike VariantToDouble
// alone, the Float case refuses infinity and NaN.
std::optional<QVariant> AsKind(TValueKind kind, const QVariant& v) {
  switch (kind) {
    case TValueKind::Integer:
      if (const auto n = VariantToInt32(v)) return QVariant(static_cast<qint32>(*n));
      return std::nullopt;
    case TValueKind::Float:
      if (const auto d = VariantToDouble(v); d && std::isfinite(*d)) return QVariant(*d);
      return std::nullopt;
    case TValueKind::Boolean:
      if (const auto b = VariantToBool(v)) return QVariant(*b);
      return std::nullopt;
    case TValueKind::String:
      if (v.typeId() == QMetaType::QString) return v;
      // This is Qt's own text conversion, so a true boolean becomes "true" here but "True" in
      // VariantToString.
      if (v.canConvert<QString>() && v.isValid()) return QVariant(v.toString());
      return std::nullopt;
    case TValueKind::None:
      break;
  }
  return std::nullopt;
}

}  // namespace

// An empty result means either an unknown name or a value that does not fit its kind; neither is
// logged.
std::optional<QVariant> TKeyValues::TypedValue(const QString& name) const {
  const TKeyValue* item = FindValue(name);
  if (!item) return std::nullopt;
  return AsKind(item->Kind(), item->Value());
}

bool TKeyValues::SetTypedValue(const QString& name, const QVariant& value) {
  TKeyValue* item = FindValue(name);
  if (!item) return false;
  // Converted before the item is touched, so a refused value leaves the old one in place.
  const std::optional<QVariant> v = AsKind(item->Kind(), value);
  if (!v) return false;
  item->SetValue(*v);
  return true;
}

// An unknown name, which is logged, and a value that does not convert both give 0. ReadInt in the
// settings namespace falls back to the setting's default instead.
int32_t TKeyValues::GetInt(const QString& name) const {
  const TKeyValue* item = Lookup(name);
  return item ? VariantToInt32(item->Value()).value_or(0) : 0;
}

bool TKeyValues::GetFlag(const QString& name) const {
  const TKeyValue* item = Lookup(name);
  return item ? VariantToBool(item->Value()).value_or(false) : false;
}

double TKeyValues::GetDouble(const QString& name) const {
  const TKeyValue* item = Lookup(name);
  return item ? VariantToDouble(item->Value()).value_or(0.0) : 0.0;
}

QString TKeyValues::GetString(const QString& name) const {
  const TKeyValue* item = Lookup(name);
  return item ? VariantToString(item->Value()) : QString();
}

// ---------------------------------------------------------------------------------------------
// Window position

TFormPosition KeepOnScreen(const TFormPosition& position, const QList<QRect>& screens) {
  // A window is left where it is if some screen holds its title rows in full height and enough of
  // their width to grab. Otherwise it moves into the first non-empty screen. In both cases its
  // size is limited to the chosen screen. With no screens to judge by, the position is returned
  // unchanged.
  if (screens.isEmpty()) return position;
  constexpr int kGrip = 100;       // width of the title that must show
  constexpr int kTitleHeight = 30;
  const QRect r = position.Rect();
  // A stored size of zero or less is treated as one pixel, which keeps the arithmetic below valid.
  const int width = std::max(1, r.width());
  const int height = std::max(1, r.height());
  const QRect* target = nullptr;
  for (const QRect& s : screens) {
    if (s.isEmpty()) continue;
    // QRect's right edge is inclusive, hence the -1 and +1. On a screen from 0 to 1919, a window
    // 400 wide at 1850 shows min(2249, 1919) - 1850 + 1 = 70 columns, too few; at 1800 it shows
    // 120.
    const int overlap = std::min(r.left() + width - 1, s.right()) - std::max(r.left(), s.left()) + 1;
    const int titleBottom = r.top() + std::min(kTitleHeight, height) - 1;
    // A window smaller than the grip or the title needs to show only its own width and height,
    // otherwise it could never pass.
    if (r.top() >= s.top() && titleBottom <= s.bottom() && overlap >= std::min(kGrip, width)) {
      target = &s;
      break;
    }
  }
  // Starts as a copy so that the fields not adjusted here, such as Maximized, carry over.
  TFormPosition result = position;
  const bool visible = target != nullptr;
  if (!target) {
    for (const QRect& s : screens)
      if (!s.isEmpty()) {
        target = &s;
        break;
      }
    if (!target) return position;
  }
  // The size has to be limited before the position: the upper bounds below use it, and std::clamp
  // requires that they are not below the lower ones.
  result.Width = std::clamp(width, 1, target->width());
  result.Height = std::clamp(height, 1, target->height());
  if (!visible) {
    // The window 400 wide at 1850 from a screen 0 to 1919 moves to 1919 - 400 + 1 = 1520, flush
    // with the right edge.
    result.Left = std::clamp(r.left(), target->left(), target->right() - result.Width + 1);
    result.Top = std::clamp(r.top(), target->top(), target->bottom() - result.Height + 1);
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// TRegistryCenter

TRegistryCenter::TRegistryCenter(const QString& storeFile)
    : key_(QLatin1String(kGenericKey)), values_(this), storeFile_(storeFile) {}

TRegistryCenter::~TRegistryCenter() = default;

QString TRegistryCenter::DefaultStoreFile() {
  return shell::UserConfigFolder() + QStringLiteral("registry.json");
}

// Unlike a sub key, the key never ends up empty: an empty text or a lone backslash gives "\".
void TRegistryCenter::SetKey(const QString& key) {
  key_ = key;
  if (!key_.startsWith(QLatin1Char('\\'))) key_.prepend(QLatin1Char('\\'));
  if (key_.size() > 1 && key_.endsWith(QLatin1Char('\\'))) key_.chop(1);
}

// Opened on first use and then kept, so the file name matters only until the first call that needs
// the store.
registry::Store& TRegistryCenter::Store() const {
  if (!store_) store_ = registry::Store::Open(storeFile_.isEmpty() ? DefaultStoreFile() : storeFile_);
  return *store_;
}

QString TRegistryCenter::KeyPath(const QString& subKey) const {
  // A sub key set through SetSubKey already begins with a backslash, so the joined text can hold
  // two in a row before it is normalized.
  return registry::Store::NormalizeKey(key_ + QLatin1Char('\\') + subKey);
}

// Turns the store's error text into an exception, which the callers of SaveValues and
// SaveFormPosition have to expect.
void TRegistryCenter::SaveStore() {
  QString error;
  if (!Store().Save(&error)) throw TRegistryError(error.toStdString());
}

void TRegistryCenter::LoadValues() {
  for (int i = 0; i < values_.Count(); ++i) values_.Items(i)->ReadValue();
}

void TRegistryCenter::SaveValues() {
  // Tested before the loop, so that the exception comes before anything is written.
  if (!HasStore()) throw TRegistryError("Settings: only the per-user root can be written");
  for (int i = 0; i < values_.Count(); ++i) values_.Items(i)->WriteValue();
  // One save for the whole table; an exception from WriteValue leaves the loop before this point
  // is reached.
  SaveStore();
}

// Values missing from the store keep what the caller passed in, so position must hold sensible
// defaults on entry. The result is then fitted to the screens, and if something was missing it is
// written back.
void TRegistryCenter::LoadFormPosition(TFormPosition& position, const QList<QRect>& screens) {
  if (!HasStore()) return;
  registry::Store& store = Store();
  const QString key = KeyPath(QStringLiteral("WindowPos"));
  store.CreateKey(key);
  bool skipped = false;
  // Records a missing value instead of stopping, so that the remaining ones are still read. The
  // signed cast brings back negative coordinates on screens left of or above the main one.
  auto read = [&](const char* name, int& field) {
    if (const auto d = store.ReadDWord(key, QLatin1String(name)))
      field = static_cast<int32_t>(*d);
    else
      skipped = true;
  };
  read("Left", position.Left);
  read("Top", position.Top);
  read("Width", position.Width);
  read("Height", position.Height);
  if (const auto d = store.ReadDWord(key, QStringLiteral("Maximized")))
    position.Maximized = *d != 0;
  else
    skipped = true;

  // The caller's screens come first. Qt's are asked only when a QGuiApplication exists, as QScreen
  // needs one; without it the list stays empty and KeepOnScreen changes nothing.
  QList<QRect> available = screens;
  if (available.isEmpty() && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    for (const QScreen* screen : QGuiApplication::screens()) available << screen->availableGeometry();
  position = KeepOnScreen(position, available);

  if (skipped) {
    // The position in memory is usable even if the store cannot be saved, so a failure is logged
    // and not passed on.
    try {
      SaveFormPosition(position);
    } catch (const TRegistryError& e) {
      qWarning("Settings: the window position could not be written: %s", e.what());
    }
  }
}

void TRegistryCenter::SaveFormPosition(const TFormPosition& position) {
  if (!HasStore()) throw TRegistryError("Settings: only the per-user root can be written");
  registry::Store& store = Store();
  const QString key = KeyPath(QStringLiteral("WindowPos"));
  store.WriteDWord(key, QStringLiteral("Maximized"), position.Maximized ? 1u : 0u);
  // For a maximized window the four bounds in the store are left alone, so the last normal ones
  // remain available for when it is restored.
  if (!position.Maximized) {
    // Negative coordinates go through the unsigned cast unchanged in their bits: -8 is stored as
    // 4294967288 and LoadFormPosition reads -8 again.
    store.WriteDWord(key, QStringLiteral("Left"), static_cast<uint32_t>(position.Left));
    store.WriteDWord(key, QStringLiteral("Top"), static_cast<uint32_t>(position.Top));
    store.WriteDWord(key, QStringLiteral("Width"), static_cast<uint32_t>(position.Width));
    store.WriteDWord(key, QStringLiteral("Height"), static_cast<uint32_t>(position.Height));
  }
  SaveStore();
}

// No result can mean that there is no store as well as that the store gave none. The two reads
// below behave the same way.
std::optional<QByteArray> TRegistryCenter::ReadBinary(const QString& subKey, const QString& name,
                                                      qsizetype expectedSize) const {
  if (!HasStore()) return std::nullopt;
  return Store().ReadBinary(KeyPath(subKey), name, expectedSize);
}

std::optional<QString> TRegistryCenter::ReadString(const QString& subKey,
                                                   const QString& name) const {
  if (!HasStore()) return std::nullopt;
  return Store().ReadString(KeyPath(subKey), name);
}

std::optional<int32_t> TRegistryCenter::ReadInteger(const QString& subKey,
                                                    const QString& name) const {
  if (!HasStore()) return std::nullopt;
  const auto d = Store().ReadDWord(KeyPath(subKey), name);
  if (!d) return std::nullopt;
  // The counterpart of the cast in WriteInteger, so negative numbers survive the round trip.
  return static_cast<int32_t>(*d);
}

// Does not call SaveStore, in contrast to SaveFormPosition. The two writes below do the same, and
// all three throw without a store.
void TRegistryCenter::WriteBinary(const QString& subKey, const QString& name,
                                  const QByteArray& data) {
  if (!HasStore()) throw TRegistryError("Settings: only the per-user root can be written");
  Store().WriteBinary(KeyPath(subKey), name, data);
}

void TRegistryCenter::WriteString(const QString& subKey, const QString& name,
                                  const QString& value) {
  if (!HasStore()) throw TRegistryError("Settings: only the per-user root can be written");
  Store().WriteString(KeyPath(subKey), name, value);
}

void TRegistryCenter::WriteInteger(const QString& subKey, const QString& name, int32_t value) {
  if (!HasStore()) throw TRegistryError("Settings: only the per-user root can be written");
  Store().WriteDWord(KeyPath(subKey), name, static_cast<uint32_t>(value));
}

bool TRegistryCenter::DeleteValue(const QString& subKey, const QString& name) {
  if (!HasStore()) return false;
  return Store().DeleteValue(KeyPath(subKey), name);
}

// Without a store there is nothing to flush and the call is a quiet no-op, whereas the writes
// above throw.
void TRegistryCenter::Flush() {
  if (!HasStore()) return;
  QString error;
  if (!Store().Flush(&error)) throw TRegistryError(error.toStdString());
}

// ---------------------------------------------------------------------------------------------
// The program's settings

namespace settings {

void SetupProgramSettings(TRegistryCenter& center) {
  center.SetKey(QLatin1String(kKey));
  TKeyValues& v = center.Values();
  // Emptying the table first makes each row's index equal its row number, which the quick path in
  // ItemOf depends on. Item pointers taken earlier become invalid.
  v.Clear();
  for (const TSettingRow& row : SettingRows())
    v.Add(QLatin1String(row.name), row.storedDefault, row.folder);
}

namespace {

// The setting's item: the table set up by SetupProgramSettings holds it at its row number;
// any other table is searched by name.
TKeyValue* ItemOf(const TKeyValues& values, TSettingId id) {
  const TSettingRow& row = Row(id);
  // The name is compared because an index alone proves nothing: after an item was deleted, the one
  // behind it sits at its place, and the search by name then finds the right one.
  if (TKeyValue* item = values.Items(static_cast<int>(id));
      item && item->Name() == QLatin1String(row.name))
    return item;
  return values.FindValue(QLatin1String(row.name));
}

// The current value converted, else the default converted.
template <class T>
T ReadAs(const TKeyValues& values, TSettingId id, std::optional<T> (*convert)(const QVariant&)) {
  // A whole-number setting holding "abc" gives its default; if the item is missing, the default is
  // used as well. T{} is the last resort for a default that does not convert.
  const QVariant& fallback = Row(id).storedDefault;
  const TKeyValue* item = ItemOf(values, id);
  return convert(item ? item->Value() : fallback).value_or(convert(fallback).value_or(T{}));
}

}  // namespace

int32_t ReadInt(const TKeyValues& values, TSettingId id) {
  return ReadAs<int32_t>(values, id, VariantToInt32);
}

bool ReadFlag(const TKeyValues& values, TSettingId id) {
  return ReadAs<bool>(values, id, VariantToBool);
}

double ReadFloat(const TKeyValues& values, TSettingId id) {
  return ReadAs<double>(values, id, VariantToDouble);
}

// Text conversion has no failure case, so the default is used only when the item is missing; an
// empty value is returned as it is.
QString ReadString(const TKeyValues& values, TSettingId id) {
  const TKeyValue* item = ItemOf(values, id);
  return VariantToString(item ? item->Value() : Row(id).storedDefault);
}

// Changes the value in memory only, and does nothing when the table has no such item. SaveValues
// brings it to the store.
void Write(TKeyValues& values, TSettingId id, const QVariant& value) {
  if (TKeyValue* item = ItemOf(values, id)) item->SetValue(value);
}

}  // namespace settings
