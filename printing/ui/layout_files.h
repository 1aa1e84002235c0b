#pragma once
// The print dialog's layouts and their files: reading the layouts folder, a new layout, deleting,
// saving, exporting a copy, importing one from a file or a web address, and asking whether a
// changed layout is saved before it is left. It reaches the dialog only through its host: the
// layout selected there, "the list of layouts changed", "a layout's name changed" and "whether
// a layout waits to be saved changed".
#include <QString>
#include <functional>
#include <memory>

#include "printing/print_layout.h"
#include "printing/ui/selected_layout.h"

class QWidget;

namespace printdlg {

class TLayoutFiles {
 public:
  // Its SelectedLayout is the layout the commands work on.
  class THost : public TSelectedLayoutHost {
   public:
    // Layouts were added or removed: the list is filled again and Select (when given) selected;
    // without one, the list is left without a selection.
    virtual void LayoutsChanged(const TPrintLayout* select) = 0;
    // The layout's name changed: its row shows the new one.
    virtual void LayoutRenamed(const TPrintLayout& layout) = 0;
    // A layout started or stopped waiting to be saved (see Modified).
    virtual void ModifiedChanged() = 0;
  };

  // Items are the label kinds every layout places; Parent (the dialog) owns the questions and
  // messages, and waits while a layout downloads.
  TLayoutFiles(THost& host, TPrintItemArray items, QWidget* parent);
  ~TLayoutFiles();
  TLayoutFiles(const TLayoutFiles&) = delete;
  TLayoutFiles& operator=(const TLayoutFiles&) = delete;

  // Reads every layout of the folder (the layouts folder when empty); unreadable files are
  // skipped with a warning. No layout waits to be saved then.
  void Load(const QString& folder);
  const TPrintLayoutArray& Layouts() const { return FLayouts; }

  // The selected layout was changed and waits to be saved.
  void MarkModified();
  // Whether a layout waits to be saved, and which.
  bool Modified() const { return FModifiedLayout != nullptr; }
  const TPrintLayout* ModifiedLayout() const { return FModifiedLayout; }
  // Asks whether the changed layout is saved: Yes saves it, No drops the changes (they are read
  // again from the file unless the user may still Cancel). False when the user cancelled or the
  // save failed: the layout still waits to be saved.
  bool AskSaveModified(bool canCancel);

  // ---- the commands ----
  void New();
  void Delete();
  void Save();
  void Export();
  void ImportFile();
  void ImportUrl();
  // Ends the download under way, whose result is then not written; nothing when there is none.
  void CancelTransfer();

 private:
  // Adds the layout import makes (a new layout of that name in those units, already written to
  // the layouts folder) and selects it; a failure is shown and adds nothing.
  void AddImported(
      const std::function<std::unique_ptr<TPrintLayout>(const QString& newName, int units)>& import);
  // Adds a layout that is new until the dialog closes (listed without labels) and selects it.
  void AddNew(std::unique_ptr<TPrintLayout> layout);
  void SetModified(TPrintLayout* layout);

  THost& FHost;
  TPrintItemArray FItems;
  QWidget* FParent;
  TPrintLayoutArray FLayouts;
  TPrintLayout* FModifiedLayout = nullptr;
  // Ends the layout download under way; empty when there is none.
  std::function<void()> FCancelTransfer;
};

}  // namespace printdlg
