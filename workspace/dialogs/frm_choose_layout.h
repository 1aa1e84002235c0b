#pragma once
// The print layout chooser ("Print layouts"): the layouts of a folder by name; the one chosen
// is handed to the caller. Layouts without placed labels are listed too (they make their
// kinds' parts visible only when they place some).
#include <QDialog>
#include <memory>

#include "printing/print_layout.h"

class TmbTBXButton;
class TmbTBXListBox;

class TfrmChooseLayout : public QDialog {
  Q_OBJECT
 public:
  // Reads every layout file of folder (unreadable files are left out).
  explicit TfrmChooseLayout(const QString& folder, QWidget* parent = nullptr);
  ~TfrmChooseLayout() override;

  int Count() const { return static_cast<int>(FLayouts.size()); }
  QString NameAt(int index) const;
  // Selects the layout at index (-1: none).
  void Select(int index);
  // The selected layout, handed over; nullptr when none is selected.
  std::unique_ptr<TPrintLayout> TakeSelected();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  TPrintLayoutArray FLayouts;
  TmbTBXListBox* ListBox1 = nullptr;
  TmbTBXButton* Button1 = nullptr;
  TmbTBXButton* Button3 = nullptr;
};

// Shows the chooser on folder; the chosen layout, or nullptr when the user cancelled.
std::unique_ptr<TPrintLayout> ChoosePrintLayout(const QString& folder, QWidget* parent = nullptr);
