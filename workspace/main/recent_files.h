#pragma once
// The list of designs recently left: at most nine paths, newest first, kept in the settings
// store under the sub-key "\MRU" as the string values "MRU1" (newest) to "MRU9".
#include <QString>
#include <QStringList>

class TRegistryCenter;

class TRecentFiles {
 public:
  static constexpr int kMaxItems = 9;

  const QStringList& Items() const { return FItems; }
  int Count() const { return static_cast<int>(FItems.size()); }

  // Puts the path at the top (an entry already in the list moves there); the oldest falls off
  // beyond nine. An empty path is ignored.
  void Add(const QString& path);
  // Removes the path when present; false when it was not.
  bool Remove(const QString& path);
  void Clear() { FItems.clear(); }

  // Reads "MRU1" to "MRU9" in that order, skipping empty and missing values.
  void Load(const TRegistryCenter& rc);
  // Writes entry n as "MRU" + n and deletes the values beyond the list's length. The values
  // reach the file with the store's next save.
  void Save(TRegistryCenter& rc) const;

 private:
  QStringList FItems;
};
