#pragma once
// A typed store of keys and values kept in one file: the per-user hive that the program's
// settings live in. Keys form paths separated by '\' ("SOFTWARE\Mirefold Software\Veltrane\Print");
// each key holds named values of three types (a 32-bit DWORD, a string, raw bytes). Key and
// value names match without regard to letter case and keep the case they were created with.
//
// The whole store is read from its file once and written back as a whole, atomically: a crash
// or a full disk during a save leaves the previous file as it was. A damaged file is refused
// (the store reads as empty, with a warning) and copied aside before the next save replaces it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace registry {

// Numbered as the value types of the Windows registry that the store stands in for.
enum class ValueType : uint8_t { String = 1, Binary = 3, DWord = 4 };

struct Value {
  ValueType type = ValueType::String;
  uint32_t dword = 0;     // DWord
  QString string;         // String
  QByteArray binary;      // Binary
};

enum class LoadStatus {
  Loaded,      // the file was read
  Missing,     // no file yet: the store is empty
  Damaged,     // the file is not a store file (or is too large): the store is empty
  Unreadable,  // the file exists but could not be read: the store is empty
};

class Store {
 public:
  // Largest file the store reads; anything larger is treated as damaged.
  static constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;

  // A store for the given file. Nothing is read until Load.
  explicit Store(QString filePath = {});

  // The one store of a file within this process: every caller that opens the same path gets
  // the same object (loaded on first open), so that no two copies overwrite each other's
  // changes. The store lives while somebody holds it.
  static std::shared_ptr<Store> Open(const QString& filePath);

  const QString& FilePath() const { return path_; }

  // Replaces the contents with the file's. A missing, damaged or unreadable file leaves the
  // store empty; the last two are reported with a warning and the file is backed up before
  // the next Save overwrites it.
  LoadStatus Load();
  LoadStatus LastLoadStatus() const { return lastLoad_; }
  // True once after a load found the file damaged or unreadable (and so started empty): the
  // user is told of the reset once, whoever asks first.
  bool TakeResetNotice();

  // Writes the whole store to its file atomically (the parent folder is created when missing).
  // On failure the previous file is left untouched, false is returned and *error (when given)
  // says why. A damaged file found by Load is first copied to BackupPath(); when that copy
  // fails the save is refused.
  bool Save(QString* error = nullptr);
  // Saves only when something changed since the last Load or Save.
  bool Flush(QString* error = nullptr);
  bool IsModified() const { return modified_; }
  // Where a damaged file was copied before it was replaced; empty when none was.
  const QString& BackupPath() const { return backupPath_; }

  // Keys. A key path may begin or end with '\'; empty components are ignored.
  bool KeyExists(const QString& key) const;
  // Creates the key and every missing parent.
  void CreateKey(const QString& key);
  // Removes the key with its values and sub-keys; false when it did not exist.
  bool DeleteKey(const QString& key);
  // Names of the direct sub-keys, and of the values, of a key (sorted, without regard to case).
  QStringList SubKeyNames(const QString& key) const;
  QStringList ValueNames(const QString& key) const;

  // Values.
  bool ValueExists(const QString& key, const QString& name) const;
  std::optional<Value> ReadValue(const QString& key, const QString& name) const;
  // Each typed read answers nothing when the value is missing or has another type.
  std::optional<uint32_t> ReadDWord(const QString& key, const QString& name) const;
  std::optional<QString> ReadString(const QString& key, const QString& name) const;
  // With expectedSize >= 0, a binary value of any other size answers nothing.
  std::optional<QByteArray> ReadBinary(const QString& key, const QString& name,
                                       qsizetype expectedSize = -1) const;
  // Writes create the key when it is missing. Nothing reaches the file before Save.
  void WriteValue(const QString& key, const QString& name, const Value& value);
  void WriteDWord(const QString& key, const QString& name, uint32_t value);
  void WriteString(const QString& key, const QString& name, const QString& value);
  void WriteBinary(const QString& key, const QString& name, const QByteArray& value);
  bool DeleteValue(const QString& key, const QString& name);
  void Clear();

  // The file's contents for the given store state, and the reverse (exposed for tests and
  // fuzzing): Parse answers false, leaving *out untouched, for anything that is not a
  // well-formed store file.
  QByteArray Serialize() const;
  static bool Parse(const QByteArray& bytes, Store* out, QString* why = nullptr);

  // "A\B\\C\" -> "A\B\C".
  static QString NormalizeKey(const QString& key);

 private:
  struct NamedValue {
    QString name;
    Value value;
  };
  struct Key {
    QString path;                              // as created
    std::map<QString, NamedValue> values;      // by folded name
  };
  static QString Fold(const QString& s);
  const Key* FindKey(const QString& key) const;
  Key& EnsureKey(const QString& key);

  QString path_;
  std::map<QString, Key> keys_;  // by folded, normalized path
  LoadStatus lastLoad_ = LoadStatus::Missing;
  bool modified_ = false;
  bool needsBackup_ = false;
  bool resetPending_ = false;  // a reset the user was not told of yet
  QString backupPath_;
};

}  // namespace registry
