#pragma once
// The undo history of one design: whole-design snapshots in the document stream's snapshot
// form (pictures as indexes into the label's picture cache), oldest first, with the position
// of the present state. Picture-cache entries that no snapshot left in the history refers to
// are released, so a long run of picture edits keeps only what the history can still reach.
#include <QByteArray>
#include <QRect>
#include <vector>

#include "core/stream/stream_io.h"

class TCDLabel;

class TUndoHistory {
 public:
  explicit TUndoHistory(TCDLabel& label) : FLabel(label) {}

  // The setting "MaxUndoLevel" kept to 0..kMaxUndoLevelCap (default 30).
  static int MaxUndoLevel();
  static constexpr int kMaxUndoLevelCap = 1000;

  // Takes a snapshot of the design as it is now as the present state: redo states are
  // dropped, and the oldest snapshots beyond "MaxUndoLevel" + 1 are dropped.
  void Push();
  // Drops every snapshot (position 0) and empties the picture cache.
  void Clear();
  // Clear, then one snapshot of the design as it is: position 1.
  void Start();
  // Loads the previous / next snapshot into the design; false (nothing changes) at the ends
  // or when the snapshot cannot be read.
  bool Undo();
  bool Redo();

  // What the last Undo or Redo changed. Whole: the design was read again from its snapshot.
  // Otherwise only objects were replaced where the two states differ, and Area is the canvas
  // area they covered on the part shown, before and after the step (empty: nothing there).
  struct TStepChange {
    bool Whole = true;
    QRect Area;
  };
  const TStepChange& LastChange() const { return FLastChange; }

  bool CanUndo() const { return FPos > 1; }
  bool CanRedo() const { return FPos >= 1 && FPos < Count(); }
  int Pos() const { return FPos; }
  int Count() const { return static_cast<int>(FSnapshots.size()); }
  const QByteArray& Snapshot(int index) const { return FSnapshots[static_cast<size_t>(index)].Data; }
  // Snapshots taken since the history was made (Push and Start), kept or not.
  int Taken() const { return FTaken; }
  // Picture-cache entries still held (not released).
  int HeldCacheEntries() const;

 private:
  struct TSnapshot {
    QByteArray Data;
    std::vector<int> CacheRefs;  // picture-cache indexes the snapshot refers to
    std::vector<TStreamedList> Lists;  // where its object lists lie in Data
  };
  // The cache indexes the design's pictures refer to right after a snapshot.
  std::vector<int> CollectCacheRefs() const;
  // Releases every cache entry that no snapshot refers to.
  void ReleaseUnreferenced();
  bool LoadAt(int pos);
  // Brings the design from what it is now to the snapshot at pos by replacing only the objects
  // whose records differ (an object whose record differs only in its bounds, lock,
  // transparency or shadow keeps its place and takes them); false, with nothing changed, when
  // the two differ elsewhere (the caller then reads the whole snapshot).
  bool Splice(int pos);

  TCDLabel& FLabel;
  std::vector<TSnapshot> FSnapshots;
  int FPos = 0;
  int FTaken = 0;
  TStepChange FLastChange;
};
