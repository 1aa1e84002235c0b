/*
 * Holds a tree of keys as one flat sorted map from folded path to key, and turns that map into
 * JSON and back. Reads look a key up by its folded path; writes go through EnsureKey, which
 * creates missing parents, and set modified_. Load fills the map through Parse, and when the file
 * cannot be used it leaves the map empty and sets needsBackup_, which makes Save put the old file
 * aside before writing. The mutex in Open covers the table of open stores, not later access to a
 * store's contents.
 */
#include "platform/registry/registry_store.h"

#include <utility>

#include "platform/base/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QtDebug>
#include <cmath>
#include <mutex>

namespace registry {
namespace {

// The file is JSON: a header naming the format and its version, then every key with its
// values in order. DWORDs are JSON numbers, strings JSON strings, binary values base64.
constexpr char kFormatName[] = "Quillora registry";
// Parse accepts exactly this number, so after a change here, files written before it load as
// damaged and the store starts empty.
constexpr int kFormatVersion = 1;

// These words are part of the file format: Parse compares against the same literals, so a new type
// needs a case here, in Serialize and in Parse.
QString TypeName(ValueType t) {
  switch (t) {
    case ValueType::DWord: return QStringLiteral("dword");
    case ValueType::Binary: return QStringLiteral("binary");
    case ValueType::String: break;
  }
  return QStringLiteral("sz");
}

}  // namespace

Store::Store(QString filePath) : path_(std::move(filePath)) {}

// The table holds weak pointers, so it does not keep a store alive: once the last holder lets go,
// the next Open reads the file again. The absolute path is the table's key, so a relative and an
// absolute spelling of one path meet in the same store.
std::shared_ptr<Store> Store::Open(const QString& filePath) {
  static std::mutex mutex;
  static std::map<QString, std::weak_ptr<Store>> open;
  const QString canonical = QFileInfo(filePath).absoluteFilePath();
  std::lock_guard<std::mutex> lock(mutex);
  if (auto existing = open[canonical].lock()) return existing;
  auto store = std::make_shared<Store>(canonical);
  // Loading happens under the lock, so a second caller cannot receive the store before its
  // contents are there. The result is not returned; callers find it in LastLoadStatus.
  store->Load();
  open[canonical] = store;
  return store;
}

QString Store::Fold(const QString& s) { return s.toCaseFolded(); }

// A path that is empty or made of separators alone becomes the empty string, which stands for the
// root.
QString Store::NormalizeKey(const QString& key) {
  const QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  return parts.join(QLatin1Char('\\'));
}

// The pointer leads into the map and stays valid while other keys are added, until this key is
// erased or the map is cleared or replaced.
const Store::Key* Store::FindKey(const QString& key) const {
  const auto it = keys_.find(Fold(NormalizeKey(key)));
  return it == keys_.end() ? nullptr : &it->second;
}

// Walks the path from the top: for "A\B\C" it tries "a", then "a\b", then "a\b\c", creating
// whichever is missing. This keeps the rule that every key has its parents in the map. The root is
// not among them; it gets an entry only when it is asked for itself.
Store::Key& Store::EnsureKey(const QString& key) {
  const QStringList parts = NormalizeKey(key).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  QString path;
  Key* last = nullptr;
  for (const QString& part : parts) {
    path = path.isEmpty() ? part : path + QLatin1Char('\\') + part;
    // An existing key is left as it is, so it keeps its values and the letter case it was first
    // created with.
    auto [it, inserted] = keys_.try_emplace(Fold(path));
    if (inserted) {
      it->second.path = path;
      modified_ = true;
    }
    last = &it->second;
  }
  if (!last) {  // the root itself
    auto [it, inserted] = keys_.try_emplace(QString());
    if (inserted) modified_ = true;
    last = &it->second;
  }
  return *last;
}

bool Store::KeyExists(const QString& key) const { return FindKey(key) != nullptr; }

void Store::CreateKey(const QString& key) { EnsureKey(key); }

bool Store::DeleteKey(const QString& key) {
  const QString folded = Fold(NormalizeKey(key));
  bool removed = false;
  // The scan covers the whole map because sub-keys need not directly follow their parent: "a\b-c"
  // sorts between "a\b" and "a\b\c", since '-' comes before '\'.
  for (auto it = keys_.begin(); it != keys_.end();) {
    // The separator is part of the prefix so that deleting "a\b" removes "a\b\c" but leaves
    // "a\bc". An empty path means the root and removes everything.
    if (it->first == folded || (!folded.isEmpty() && it->first.startsWith(folded + QLatin1Char('\\'))) ||
        folded.isEmpty()) {
      it = keys_.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  if (removed) modified_ = true;
  return removed;
}

// With keys "a", "a\b" and "a\b\c", asking for "A" gives the prefix "a\": the first does not match
// it, the last has a further separator in its rest, and "b" remains. A key that does not exist
// gives an empty list, as does one without sub-keys.
QStringList Store::SubKeyNames(const QString& key) const {
  const QString folded = Fold(NormalizeKey(key));
  const QString prefix = folded.isEmpty() ? QString() : folded + QLatin1Char('\\');
  QStringList names;
  for (const auto& [f, k] : keys_) {
    if (f.isEmpty() || !f.startsWith(prefix) || f.size() == prefix.size()) continue;
    const QString rest = f.mid(prefix.size());
    if (rest.contains(QLatin1Char('\\'))) continue;
    // Taken from the stored path, not from the folded map key, to give the name in its original
    // case.
    names << k.path.section(QLatin1Char('\\'), -1);
  }
  return names;
}

QStringList Store::ValueNames(const QString& key) const {
  QStringList names;
  if (const Key* k = FindKey(key))
    for (const auto& [f, v] : k->values) names << v.name;
  return names;
}

bool Store::ValueExists(const QString& key, const QString& name) const {
  return ReadValue(key, name).has_value();
}

// The value is returned as a copy, so it stays usable after a later write or delete.
std::optional<Value> Store::ReadValue(const QString& key, const QString& name) const {
  const Key* k = FindKey(key);
  if (!k) return std::nullopt;
  const auto it = k->values.find(Fold(name));
  if (it == k->values.end()) return std::nullopt;
  return it->second.value;
}

std::optional<uint32_t> Store::ReadDWord(const QString& key, const QString& name) const {
  const auto v = ReadValue(key, name);
  if (!v || v->type != ValueType::DWord) return std::nullopt;
  return v->dword;
}

// A stored empty string is returned as a present, empty value, which differs from the nothing
// returned for a missing one.
std::optional<QString> Store::ReadString(const QString& key, const QString& name) const {
  const auto v = ReadValue(key, name);
  if (!v || v->type != ValueType::String) return std::nullopt;
  return v->string;
}

std::optional<QByteArray> Store::ReadBinary(const QString& key, const QString& name,
                                            qsizetype expectedSize) const {
  const auto v = ReadValue(key, name);
  if (!v || v->type != ValueType::Binary) return std::nullopt;
  if (expectedSize >= 0 && v->binary.size() != expectedSize) return std::nullopt;
  return v->binary;
}

void Store::WriteValue(const QString& key, const QString& name, const Value& value) {
  Key& k = EnsureKey(key);
  NamedValue& slot = k.values[Fold(name)];
  // A slot just made by the lookup has no name yet; an existing one keeps its first spelling, so
  // writing "WIDTH" over "Width" changes only the value.
  if (slot.name.isEmpty()) slot.name = name;
  slot.value = value;
  // Only the payload of the value's own type is kept.
  if (value.type != ValueType::DWord) slot.value.dword = 0;
  if (value.type != ValueType::String) slot.value.string.clear();
  if (value.type != ValueType::Binary) slot.value.binary.clear();
  // Set even when the new value equals the old one, so the next Flush writes the file.
  modified_ = true;
}

void Store::WriteDWord(const QString& key, const QString& name, uint32_t value) {
  Value v;
  v.type = ValueType::DWord;
  v.dword = value;
  WriteValue(key, name, v);
}

void Store::WriteString(const QString& key, const QString& name, const QString& value) {
  Value v;
  v.type = ValueType::String;
  v.string = value;
  WriteValue(key, name, v);
}

void Store::WriteBinary(const QString& key, const QString& name, const QByteArray& value) {
  Value v;
  v.type = ValueType::Binary;
  v.binary = value;
  WriteValue(key, name, v);
}

// Looks the key up without EnsureKey, so deleting from a missing key creates nothing. The key
// itself remains when its last value goes.
bool Store::DeleteValue(const QString& key, const QString& name) {
  const auto kit = keys_.find(Fold(NormalizeKey(key)));
  if (kit == keys_.end()) return false;
  if (kit->second.values.erase(Fold(name)) == 0) return false;
  modified_ = true;
  return true;
}

void Store::Clear() {
  if (!keys_.empty()) modified_ = true;
  keys_.clear();
}

// The maps are sorted, so equal contents give the same order in the file. Folded names are not
// written; Parse derives them again.
QByteArray Store::Serialize() const {
  QJsonArray keys;
  for (const auto& [f, k] : keys_) {
    QJsonArray values;
    for (const auto& [vf, nv] : k.values) {
      QJsonObject o;
      o.insert(QStringLiteral("name"), nv.name);
      o.insert(QStringLiteral("type"), TypeName(nv.value.type));
      switch (nv.value.type) {
        case ValueType::DWord:
          // Widened to 64 bits so that values above 2147483647 stay positive in the JSON.
          o.insert(QStringLiteral("data"), static_cast<qint64>(nv.value.dword));
          break;
        case ValueType::String:
          o.insert(QStringLiteral("data"), nv.value.string);
          break;
        case ValueType::Binary:
          o.insert(QStringLiteral("data"), QString::fromLatin1(nv.value.binary.toBase64()));
          break;
      }
      values.append(o);
    }
    QJsonObject key;
    key.insert(QStringLiteral("path"), k.path);
    key.insert(QStringLiteral("values"), values);
    keys.append(key);
  }
  QJsonObject root;
  root.insert(QStringLiteral("format"), QLatin1String(kFormatName));
  root.insert(QStringLiteral("version"), kFormatVersion);
  root.insert(QStringLiteral("keys"), keys);
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Everything is built in local maps and handed to out only at the end, so a failure at any point
// leaves out as it was. Success replaces the keys alone, not the path or the modified and backup
// flags. With a null out the bytes are merely checked.
bool Store::Parse(const QByteArray& bytes, Store* out, QString* why) {
  auto fail = [why](const QString& reason) {
    if (why) *why = reason;
    return false;
  };
  if (bytes.size() > kMaxFileSize) return fail(QStringLiteral("file too large"));
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
  if (err.error != QJsonParseError::NoError) return fail(err.errorString());
  if (!doc.isObject()) return fail(QStringLiteral("not a store file"));
  const QJsonObject root = doc.object();
  if (root.value(QStringLiteral("format")).toString() != QLatin1String(kFormatName))
    return fail(QStringLiteral("not a store file"));
  const QJsonValue version = root.value(QStringLiteral("version"));
  // The type is tested as well, so a version given as the string "1" is refused.
  if (!version.isDouble() || version.toDouble() != kFormatVersion)
    return fail(QStringLiteral("unsupported store version"));
  const QJsonValue keysValue = root.value(QStringLiteral("keys"));
  if (!keysValue.isArray()) return fail(QStringLiteral("no key list"));

  std::map<QString, Key> keys;
  for (const QJsonValue& kv : keysValue.toArray()) {
    if (!kv.isObject()) return fail(QStringLiteral("malformed key"));
    const QJsonObject ko = kv.toObject();
    const QJsonValue pathValue = ko.value(QStringLiteral("path"));
    const QJsonValue valuesValue = ko.value(QStringLiteral("values"));
    if (!pathValue.isString() || !valuesValue.isArray()) return fail(QStringLiteral("malformed key"));
    const QString path = NormalizeKey(pathValue.toString());
    auto [kit, inserted] = keys.try_emplace(Fold(path));
    // Paths count as duplicates after normalizing and folding: "A\B" and "a\\b\" in one file are
    // refused rather than merged.
    if (!inserted) return fail(QStringLiteral("duplicate key ") + path);
    kit->second.path = path;
    for (const QJsonValue& vv : valuesValue.toArray()) {
      if (!vv.isObject()) return fail(QStringLiteral("malformed value"));
      const QJsonObject vo = vv.toObject();
      const QJsonValue nameValue = vo.value(QStringLiteral("name"));
      const QString type = vo.value(QStringLiteral("type")).toString();
      const QJsonValue data = vo.value(QStringLiteral("data"));
      if (!nameValue.isString()) return fail(QStringLiteral("malformed value"));
      NamedValue nv;
      nv.name = nameValue.toString();
      if (type == QLatin1String("dword")) {
        const double d = data.toDouble(-1);
        // The range is checked before the cast because converting an out-of-range double to
        // uint32_t is undefined. 4294967295 passes; -1, 4294967296 and 1.5 are refused.
        if (!data.isDouble() || !(d >= 0 && d <= 4294967295.0) || std::floor(d) != d)
          return fail(QStringLiteral("bad DWORD in ") + nv.name);
        nv.value.type = ValueType::DWord;
        nv.value.dword = static_cast<uint32_t>(d);
      } else if (type == QLatin1String("sz")) {
        if (!data.isString()) return fail(QStringLiteral("bad string in ") + nv.name);
        nv.value.type = ValueType::String;
        nv.value.string = data.toString();
      } else if (type == QLatin1String("binary")) {
        if (!data.isString()) return fail(QStringLiteral("bad binary in ") + nv.name);
        // With this option a character outside the base64 alphabet fails the decoding; by default
        // it would be skipped and the bytes silently altered.
        const auto decoded = QByteArray::fromBase64Encoding(
            data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return fail(QStringLiteral("bad binary in ") + nv.name);
        nv.value.type = ValueType::Binary;
        nv.value.binary = *decoded;
      } else {
        return fail(QStringLiteral("unknown value type in ") + nv.name);
      }
      if (!kit->second.values.try_emplace(Fold(nv.name), nv).second)
        return fail(QStringLiteral("duplicate value ") + nv.name);
    }
  }
  // Parents of every key exist, as in the hive the store stands in for.
  std::map<QString, Key> withParents = keys;
  // A file that lists only "A\B\C" also gets "A\B" and "A", both without values. Parents that the
  // file does list keep theirs, since try_emplace does not replace an entry.
  for (const auto& [f, k] : keys) {
    QString p = k.path;
    while (p.contains(QLatin1Char('\\'))) {
      p = p.section(QLatin1Char('\\'), 0, -2);
      auto [it, inserted] = withParents.try_emplace(Fold(p));
      if (inserted) it->second.path = p;
    }
  }
  if (out) out->keys_ = std::move(withParents);
  return true;
}

// Unsaved changes are dropped, whatever the outcome. BackupPath keeps its earlier value.
LoadStatus Store::Load() {
  keys_.clear();
  modified_ = false;
  needsBackup_ = resetPending_ = false;
  // A store without a path works in memory only: it loads as empty, and Save refuses it.
  if (path_.isEmpty()) return lastLoad_ = LoadStatus::Missing;
  QByteArray bytes;
  QString why;
  switch (qfile::ReadRegularFile(path_, kMaxFileSize, &bytes, &why)) {
    case qfile::ReadStatus::Ok: break;
    case qfile::ReadStatus::Missing: return lastLoad_ = LoadStatus::Missing;
    case qfile::ReadStatus::Failed:
      qWarning("Settings file %s could not be read (%s); starting with defaults",
               qPrintable(path_), qPrintable(why));
      // Treated like damage, because the next Save would otherwise replace settings that were
      // merely unreadable this time. If the backup fails too, Save refuses and the file stays.
      needsBackup_ = resetPending_ = true;
      return lastLoad_ = LoadStatus::Unreadable;
    case qfile::ReadStatus::TooLarge:
    case qfile::ReadStatus::NotAFile:
      // A folder, a pipe or a device in the file's place is never read (a pipe would block
      // the start): it is put aside like a damaged file.
      qWarning("Settings file %s is damaged (%s); it is ignored and will be backed up",
               qPrintable(path_), qPrintable(why));
      needsBackup_ = resetPending_ = true;
      return lastLoad_ = LoadStatus::Damaged;
  }
  if (!Parse(bytes, this, &why)) {
    qWarning("Settings file %s is damaged (%s); it is ignored and will be backed up",
             qPrintable(path_), qPrintable(why));
    keys_.clear();
    needsBackup_ = resetPending_ = true;
    return lastLoad_ = LoadStatus::Damaged;
  }
  return lastLoad_ = LoadStatus::Loaded;
}

// Reading and clearing are one step. needsBackup_ is separate, so telling the user does not cancel
// the backup.
bool Store::TakeResetNotice() { return std::exchange(resetPending_, false); }

bool Store::Save(QString* error) {
  auto fail = [error](const QString& reason) {
    if (error) *error = reason;
    return false;
  };
  if (path_.isEmpty()) return fail(QStringLiteral("the settings store has no file"));
  const QByteArray bytes = Serialize();
  // Load refuses files above this limit, so a larger one would be written now and rejected as
  // damaged at the next start. Checked before anything on disk is touched.
  if (bytes.size() > kMaxFileSize)
    return fail(QStringLiteral("the settings are too large to be saved"));

  const QFileInfo info(path_);
  if (!QDir().mkpath(info.absolutePath()))
    return fail(QStringLiteral("cannot create the folder ") + info.absolutePath());

  if (needsBackup_) {
    // The file may have been removed since Load; then there is nothing to put aside.
    if (QFileInfo::exists(path_)) {
      QString target = path_ + QStringLiteral(".damaged");
      // Tries ".damaged", then ".damaged-2" up to ".damaged-100", so earlier backups are not
      // overwritten. When all are taken, the loop ends on an existing name and the test below
      // refuses the save.
      for (int n = 2; QFileInfo::exists(target) && n <= 100; ++n)
        target = path_ + QStringLiteral(".damaged-") + QString::number(n);
      // A regular file is copied; anything else in its place (a pipe, a folder) is moved
      // aside, since copying would read it.
      const bool regular = QFileInfo(path_).isFile();
      if (QFileInfo::exists(target) ||
          !(regular ? QFile::copy(path_, target) : QDir().rename(path_, target)))
        return fail(QStringLiteral("the damaged settings file could not be backed up"));
      backupPath_ = target;
    }
    // Cleared before the write: if the write fails, the backup already exists and a retry makes no
    // second one.
    needsBackup_ = false;
  }

  QString why;
  if (!qfile::WriteFileAtomically(path_, bytes, &why))
    return fail(QStringLiteral("cannot write ") + path_ + QStringLiteral(": ") + why);
  // Reached only after a successful write, so after a failure the store still counts as modified
  // and Flush tries again.
  modified_ = false;
  lastLoad_ = LoadStatus::Loaded;
  return true;
}

// A load that found damage leaves modified_ false, so Flush does not touch the damaged file until
// something is changed.
bool Store::Flush(QString* error) {
  if (!modified_) return true;
  return Save(error);
}

}  // namespace registry
