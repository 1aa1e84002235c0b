/*
 * Keeps the recent paths as one duplicate-free list in memory; only Load and Save touch the
 * settings store, so a change to the list lasts only once Save has run.
 */
#include "workspace/main/recent_files.h"

#include "core/settings/registry_center.h"

namespace {
const QString kSubKey = QStringLiteral("\\MRU");
QString ValueName(int n) { return QStringLiteral("MRU") + QString::number(n); }
}  // namespace

void TRecentFiles::Add(const QString& path) {
  if (path.isEmpty()) return;
  // Removing first keeps one copy: adding B to A, B, C gives B, A, C.
  FItems.removeAll(path);
  FItems.prepend(path);
  while (FItems.size() > kMaxItems) FItems.removeLast();
}

bool TRecentFiles::Remove(const QString& path) { return FItems.removeAll(path) > 0; }

void TRecentFiles::Load(const TRegistryCenter& rc) {
  FItems.clear();
  for (int n = 1; n <= kMaxItems; ++n) {
    const std::optional<QString> v = rc.ReadString(kSubKey, ValueName(n));
    // A gap closes up: with only values 1 and 3 present, the third becomes entry 2 and the next
    // Save renumbers it.
    if (v && !v->isEmpty() && !FItems.contains(*v)) FItems.append(*v);
  }
}

void TRecentFiles::Save(TRegistryCenter& rc) const {
  for (int n = 1; n <= kMaxItems; ++n) {
    if (n <= FItems.size())
      rc.WriteString(kSubKey, ValueName(n), FItems[n - 1]);
    else
      rc.DeleteValue(kSubKey, ValueName(n));
  }
}
