#include "workspace/document/undo_history.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "core/document/booklet.h"
#include "core/document/cd_label.h"
#include "core/document/label_host.h"
#include "core/objects/cd_group.h"
#include "core/objects/cd_image.h"
#include "core/stream/document_stream.h"
#include "core/stream/stream_io.h"
#include "workspace/document/area_redraw.h"

namespace {

bool SameBytes(const QByteArray& a, qsizetype a0, qsizetype a1, const QByteArray& b, qsizetype b0,
               qsizetype b1) {
  if (a0 < 0 || b0 < 0 || a1 < a0 || b1 < b0 || a1 > a.size() || b1 > b.size()) return false;
  return a1 - a0 == b1 - b0 &&
         std::memcmp(a.constData() + a0, b.constData() + b0, static_cast<size_t>(a1 - a0)) == 0;
}

}  // namespace

int TUndoHistory::MaxUndoLevel() {
  const int value = settings::Get<settings::MaxUndoLevel>(LabelHost());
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
  TStreamWriter writer;
  writer.Lists = &snapshot.Lists;
  FLabel.SaveToStream(writer, true);
  snapshot.Data = writer.TakeData();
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
  if (!Splice(pos)) {
    FLabel.LoadFromStream(Snapshot(pos - 1), true);  // throws and leaves the design as it was
    FLastChange = TStepChange{};
  }
  FPos = pos;
  return true;
}

bool TUndoHistory::Splice(int pos) {
  if (pos < 1 || pos > Count()) return false;
  // The design as it is now, not the present snapshot: whatever changed since that snapshot
  // was taken is undone as a whole read would undo it.
  TSnapshot from;
  {
    TStreamWriter writer;
    writer.Lists = &from.Lists;
    FLabel.SaveToStream(writer, true);
    from.Data = writer.TakeData();
  }
  const TSnapshot& to = FSnapshots[static_cast<size_t>(pos - 1)];
  const auto lists = FLabel.StreamedObjectLists();
  const size_t n = lists.size();
  if (n == 0 || from.Lists.size() != n || to.Lists.size() != n) return false;
  // Everything around the object records (sizes, backgrounds, spine texts, the contents list,
  // the merge fields, the count of booklet pages) reads the same.
  qsizetype a = 0, b = 0;
  for (size_t k = 0; k < n; ++k) {
    if (!SameBytes(from.Data, a, from.Lists[k].Begin, to.Data, b, to.Lists[k].Begin)) return false;
    a = from.Lists[k].End();
    b = to.Lists[k].End();
  }
  if (!SameBytes(from.Data, a, from.Data.size(), to.Data, b, to.Data.size())) return false;

  // Per list, the records between the common front and the common back are replaced. All new
  // objects are read before the design is touched. An object whose record differs from the one
  // stepped to only in the common part (bounds, lock, transparency, shadow: a move, a resize)
  // stays and takes that part from the snapshot, as a read of the record would set it.
  struct TRun {
    size_t List;
    int First, Removed;
    // The run's objects as the step leaves them, from First on; null where the object at that
    // place stays, and Common holds where the common part it takes begins in the snapshot.
    std::vector<std::unique_ptr<TCDObject>> Made;
    std::vector<qsizetype> Common;
  };
  std::vector<TRun> runs;
  const auto snapshotReader = [this](const QByteArray& data) {
    TStreamReader reader(data);
    reader.Undo = true;
    reader.Cache = &FLabel.FImageCache;
    reader.CodePage = codepage::kUtf8CodePage;
    return reader;
  };
  TStreamReader r = snapshotReader(to.Data), rf = snapshotReader(from.Data);
  TCDObject common(nullptr);
  // Where the common part of the record at begin ends; -1 for a kind without one.
  const auto commonEnd = [&common](TStreamReader& reader, qsizetype begin) -> qsizetype {
    reader.Seek(begin);
    if (ObjectTypeFromTag(reader.ReadInt32("object type")) == otGroup) return -1;
    common.LoadFromStream(reader);
    return reader.Position();
  };
  try {
    for (size_t k = 0; k < n; ++k) {
      const TStreamedList& f = from.Lists[k];
      const TStreamedList& t = to.Lists[k];
      const int oc = static_cast<int>(f.Ends.size()), nc = static_cast<int>(t.Ends.size());
      if (lists[k].second == nullptr || lists[k].second->GetCount() != oc) return false;
      const auto same = [&](int i, int j) {
        const auto u = static_cast<size_t>(i), v = static_cast<size_t>(j);
        return SameBytes(from.Data, f.RecordBegin(u), f.Ends[u], to.Data, t.RecordBegin(v), t.Ends[v]);
      };
      int p = 0;
      while (p < oc && p < nc && same(p, p)) ++p;
      int q = 0;
      while (q < oc - p && q < nc - p && same(oc - 1 - q, nc - 1 - q)) ++q;
      if (p == oc && p == nc) continue;
      TRun run{k, p, oc - p - q, {}, {}};
      run.Made.reserve(static_cast<size_t>(nc - p - q));
      run.Common.reserve(static_cast<size_t>(nc - p - q));
      for (int j = p; j < nc - q; ++j) {
        const auto v = static_cast<size_t>(j);
        // The object at the same place, when it is of the same kind and its record differs
        // at most in the common part.
        if (j < oc - q) {
          const auto u = static_cast<size_t>(j);
          const qsizetype a0 = f.RecordBegin(u), b0 = t.RecordBegin(v);
          if (SameBytes(from.Data, a0, a0 + 4, to.Data, b0, b0 + 4)) {
            const qsizetype a1 = commonEnd(rf, a0), b1 = commonEnd(r, b0);
            if (a1 >= 0 && b1 >= 0 && SameBytes(from.Data, a1, f.Ends[u], to.Data, b1, t.Ends[v])) {
              run.Made.push_back(nullptr);
              run.Common.push_back(b0 + 4);
              continue;
            }
          }
        }
        r.Seek(t.RecordBegin(v));
        run.Made.push_back(ReadTaggedObject(r, lists[k].first));
        run.Common.push_back(-1);
        if (r.Position() != t.Ends[v]) return false;
      }
      runs.push_back(std::move(run));
    }
  } catch (const std::exception&) {
    return false;  // the whole read tells what is wrong
  }

  // Room for every list as the step leaves it, made before the design is touched.
  std::vector<TOwnedObjects::TStorage> rooms(runs.size());
  for (size_t i = 0; i < runs.size(); ++i)
    rooms[i].reserve(static_cast<size_t>(lists[runs[i].List].second->GetCount() - runs[i].Removed) +
                     runs[i].Made.size());

  const TCDSide* shown = FLabel.CurrentSide();
  const TCDObjectList* shownList = shown != nullptr ? shown->FObjects : nullptr;
  const int zoom = FLabel.FZoom;
  const TListReflow reflow(FLabel);
  TStepChange change{false, {}};
  // A step leaves nothing selected, as a whole read does.
  for (const auto& [side, list] : lists)
    for (TCDObject* obj : list->FList) {
      if (!obj->FSelected) continue;
      if (list == shownList) change.Area |= ObjectRedrawArea(*obj, zoom);
      obj->SetSelected(false);
    }
  for (size_t at = 0; at < runs.size(); ++at) {
    TRun& run = runs[at];
    TCDObjectList* list = lists[run.List].second;
    const bool onShown = list == shownList;
    // Only the part shown is redrawn by area; a change elsewhere redraws everything.
    if (!onShown) change.Whole = true;
    // The list is put together again in one pass, in its room (a long run inserted and
    // deleted object by object would move the rest of the list each time). The objects it no
    // longer holds are freed once it is whole again.
    TOwnedObjects::TStorage& old = rooms[at];
    list->SwapAll(old);
    const auto first = static_cast<size_t>(run.First);
    for (size_t i = 0; i < first; ++i) list->Add(std::move(old[i]));
    for (size_t m = 0; m < run.Made.size(); ++m) {
      std::unique_ptr<TCDObject> obj = std::move(run.Made[m]);
      if (obj == nullptr) {
        obj = std::move(old[first + m]);
        if (onShown) change.Area |= ObjectRedrawArea(*obj, zoom);
        r.Seek(run.Common[m]);
        obj->TCDObject::LoadFromStream(r);  // read once above: cannot fail
      }
      if (onShown) change.Area |= ObjectRedrawArea(*obj, zoom);
      list->Add(std::move(obj));
    }
    for (size_t i = first; i < first + static_cast<size_t>(run.Removed); ++i)
      if (old[i] != nullptr && onShown) change.Area |= ObjectRedrawArea(*old[i], zoom);
    for (size_t i = first + static_cast<size_t>(run.Removed); i < old.size(); ++i)
      list->Add(std::move(old[i]));
  }
  if (!change.Whole) change.Area = reflow.Widen(change.Area);
  FLastChange = change;
  return true;
}

bool TUndoHistory::Undo() { return CanUndo() && LoadAt(FPos - 1); }

bool TUndoHistory::Redo() { return CanRedo() && LoadAt(FPos + 1); }

int TUndoHistory::HeldCacheEntries() const {
  return static_cast<int>(std::count_if(FLabel.FImageCache.begin(), FLabel.FImageCache.end(),
                                        [](const TStoredPicturePtr& p) { return p != nullptr; }));
}
