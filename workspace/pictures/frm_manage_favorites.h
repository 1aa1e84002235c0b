#pragma once
// The favourites manager of the image browser: a list of favourite folders or addresses to add
// to, edit, delete, open and reorder; the list changes only when the user closes it with OK.
#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

class QAction;
class QToolBar;
class TmbTBXButton;
class TmbTBXListBox;

class TfrmManageFavorites : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmManageFavorites(const QStringList& list, QWidget* parent = nullptr);
  ~TfrmManageFavorites() override;

  QStringList Entries() const;
  // Selects exactly these rows (the current one is the first).
  void SelectRows(const QList<int>& rows);
  QList<int> SelectedRows() const;
  // What opens an entry (a folder in the file manager, an address in the browser).
  std::function<bool(const QString& entry)> Opener;

  void ANewExecute();
  void AEditExecute();
  void ADeleteExecute();
  void AOpenExecute();
  void AMoveUpExecute();
  void AMoveDownExecute();
  void ListBox1Click();  // RefreshActions

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void ApplyTexts();
  void Move(int step);
  TmbTBXListBox* ListBox1 = nullptr;
  QToolBar* tbFavorites = nullptr;
  TmbTBXButton* Button1 = nullptr;
  TmbTBXButton* Button2 = nullptr;
  QList<QAction*> FActions;
};

// Edits list in place; true when the user closed the manager with OK.
bool ManageFavorites(QStringList& list, QWidget* parent = nullptr);
