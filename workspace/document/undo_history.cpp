#include "workspace/document/undo_history.h"

#include <algorithm>
#include <functional>

#include "core/document/booklet.h"
#include "core/document/cd_label.h"
#include "core/document/label_host.h"
#include "core/objects/cd_group.h"
#include "core/objects/cd_image.h"
#include "core/stream/stream_io.h"

int TUndoHistory::MaxUndoLevel() {
  const int value = LabelHost().IntSetting(QStringLiteral("MaxUndoLevel"), 30);
  return std::clamp(value, 0, kMaxUndoLevelCap);
}

std::vector<int> TUndoHistory::CollectCacheRefs() const {
  std::vector<int> refs;
  const auto visitImage = [&refs](const TCDImage* image) {
    if (image && !image->FModified && image->FCacheIndex >= 0) refs.push_back(image->FCacheIndex);
  };
  std::function<void(const TCDObjectList&)> visitList = [&](const TCDObjectList& list) {
    for (const TCDObject* obj : list.FList) {
      if (const auto* image = dynamic_cast<const TCDImage*>(obj))
        visitImage(image);
      else if (const auto* group = dynamic_cast<const TCDObjectGroup*>(obj))
        visitList(group->FObjects);
    }
  };
  for (int i = 0; i < kSideCount; ++i) {
    const TCDSide* side = FLabel.GetSide(i);
    if (!side) continue;
    visitImage(side->FBackground.get());
    if (const auto* booklet = dynamic_cast<const TBooklet*>(side)) {
      for (const auto& page : booklet->FPages)
        if (page) visitList(*page);
    } else if (side->FObjects) {
      visitList(*side->FObjects);
    }
  }
  std::sort(refs.begin(), refs.end());
  refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
  return refs;
}

void TUndoHistory::ReleaseUnreferenced() {
  TImageCache& cache = FLabel.FImageCache;
  std::vector<bool> live(cache.size(), false);
  for (const TSnapshot& s : FSnapshots)
    for (int index : s.CacheRefs)
      if (index >= 0 && static_cast<size_t>(index) < live.size()) live[static_cast<size_t>(index)] = true;
  for (size_t i = 0; i < cache.size(); ++i)
    if (!live[i]) cache[i].reset();
  // Free slots at the end are given back, so the cache's length follows what is held.
  while (!cache.empty() && !cache.back()) cache.pop_back();
}

void TUndoHistory::Push() {
  ++FTaken;
  TSnapshot snapshot;
  snapshot.Data = FLabel.SaveToBytes(true);
  snapshot.CacheRefs = CollectCacheRefs();
  const int p = std::clamp(FPos, 0, Count());
  FSnapshots.erase(FSnapshots.begin() + p, FSnapshots.end());
  FSnapshots.push_back(std::move(snapshot));
  FPos = p + 1;
  const size_t limit = static_cast<size_t>(MaxUndoLevel()) + 1;
  if (FSnapshots.size() > limit) {
    const size_t drop = FSnapshots.size() - limit;
    FSnapshots.erase(FSnapshots.begin(), FSnapshots.begin() + static_cast<std::ptrdiff_t>(drop));
    FPos -= static_cast<int>(drop);
  }
  ReleaseUnreferenced();
}

void TUndoHistory::Clear() {
  FSnapshots.clear();
  FPos = 0;
  FLabel.ResetImageCache();
}

void TUndoHistory::Start() {
  Clear();
  Push();
}

bool TUndoHistory::LoadAt(int pos) {
  if (pos < 1 || pos > Count()) return false;
  FLabel.LoadFromStream(Snapshot(pos - 1), true);  // throws and leaves the design as it was
  FPos = pos;
  return true;
}

bool TUndoHistory::Undo() { return CanUndo() && LoadAt(FPos - 1); }

bool TUndoHistory::Redo() { return CanRedo() && LoadAt(FPos + 1); }

int TUndoHistory::HeldCacheEntries() const {
  return static_cast<int>(std::count_if(FLabel.FImageCache.begin(), FLabel.FImageCache.end(),
                                        [](const TStoredPicturePtr& p) { return p != nullptr; }));
}
