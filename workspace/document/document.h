#pragma once
// One open design without its window: the label, its file name, the modified flag, the undo
// history, and reading and writing the design's file bytes. The document window is its view;
// everything here works, and is tested, without a widget.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "core/document/cd_label.h"

class TUndoHistory;
namespace canvas { class Canvas; }

class TDocument {
 public:
  // canvas: what the label draws on (not owned); nullptr for none.
  explicit TDocument(canvas::Canvas* canvas = nullptr);
  ~TDocument();
  TDocument(const TDocument&) = delete;
  TDocument& operator=(const TDocument&) = delete;

  TCDLabel& Label() { return *FLabel; }
  const TCDLabel& Label() const { return *FLabel; }
  TUndoHistory& History() { return *FUndo; }
  const TUndoHistory& History() const { return *FUndo; }
  // The view told after every change of the design, with its kind (the label's observer);
  // nullptr: none, the label redraws itself.
  void SetView(std::function<void(TLabelChange)> onChange) { FLabel->SetOnChange(std::move(onChange)); }

  // ---- name ----
  // The design's path; empty while untitled. The label's name is the one copy of it: while
  // untitled the label holds the name the design shows ("Untitled1").
  QString FileName() const;
  bool Untitled() const { return FUntitled; }
  // The design's path (empty: untitled, and the label's name is cleared).
  void SetFileName(const QString& path);
  // The name an untitled design shows; ignored once the design has a path.
  void SetUntitledName(const QString& name);
  // The name shown on the tab and the window: the file's name without its folder.
  QString Caption() const;

  // ---- modified state and history ----
  bool Modified() const { return FModified; }
  // True: modified, and one undo snapshot of the design as it is now. False: saved; the
  // history is cleared when "ClearUndoAfterSave" is on.
  void SetModified(bool value);
  // Sets the flag alone (no snapshot, the history unchanged).
  void SetModifiedFlag(bool value) { FModified = value; }
  // The history holds exactly one snapshot, of the design as it is; position 1.
  void StartHistory();
  // One step back or forward; false (nothing changes) at the ends. The design is then
  // modified and the view is told (TLabelChange::Loaded, or Stepped when only objects were
  // replaced: History().LastChange() says where). Throws when a snapshot cannot be
  // read (the design is then as it was).
  bool Step(bool forward);
  bool CanUndo() const;
  bool CanRedo() const;

  // ---- file bytes ----
  // Reads a design file's bytes into the label (throws on a bad file and then leaves the
  // design, its name and history as they were). On success: the path (none for a template),
  // not modified, the history holds the opened design, the view is told (Loaded).
  void LoadFileBytes(const QByteArray& bytes, const QString& fileName, bool asTemplate);
  // The design's file bytes (the stream of a saved file).
  QByteArray FileBytes();
  // After the bytes were written to fileName: the path, not modified, and the history
  // restarts at the saved state when "ClearUndoAfterSave" is on.
  void Saved(const QString& fileName);

  // True when the design holds nothing at all.
  bool IsEmpty() const;

 private:
  std::unique_ptr<TCDLabel> FLabel;
  std::unique_ptr<TUndoHistory> FUndo;
  bool FUntitled = true;
  bool FModified = false;
};
