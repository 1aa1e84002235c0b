#pragma once
// The merge-fields editor ("Custom Fields Editor"): a design's merge fields as a table, one
// column per field and one row per record, with a row number and a "Used" box (the record's
// copy has been printed) in front. A field is renamed in its column header, and every
// placeholder of it in the design's texts follows on OK. Rows are added, inserted, deleted and
// moved; values can be pasted from a spreadsheet (tab-separated columns, one line per row).
// Nothing reaches the design before OK.
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QAction;
class QTableWidget;
class QLabel;
class QToolBar;
class TCustomFields;
class TDocContext;
class TmbTBXButton;
class TmbTBXEdit;
class TmbTBXSpinEdit;

// What the paste question answered.
enum TPasteChoice : int {
  pcCancel = 0,
  pcAppend = 100,       // "Append to list"
  pcReplace = 101,      // "Replace selected and beyond"
  pcRemoveAll = 102,    // "Remove all old values"
};

class TfrmFieldsEditor : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmFieldsEditor(QWidget* parent = nullptr);
  ~TfrmFieldsEditor() override;

  // Shows the fields and records (one field "FIELD_1" and one empty row for a design without
  // any); the design is not changed.
  void LoadFields(const TCustomFields& fields);
  // Whether every field name can be stored: not empty, no "%%", no two alike (letter case
  // aside). False after telling the user which.
  bool CheckFieldNames();
  // Replaces the fields and records by the table. The renames are made all at once, so two
  // fields may swap names. The names must have passed CheckFieldNames.
  void StoreFields(TCustomFields& fields) const;

  // ---- the table (records and fields counted from 0) ----
  int RecordCount() const;
  int FieldCount() const;
  QString FieldName(int field) const;
  QString Value(int record, int field) const;
  void SetValue(int record, int field, const QString& value);
  bool IsUsed(int record) const;
  void SetUsed(int record, bool used);
  // Selects exactly these records; the first becomes the current one.
  void SelectRecords(const QList<int>& records);
  QList<int> SelectedRecords() const;
  int CurrentRecord() const;
  // Makes a cell current (field -1: the "Used" column, -2: the row number).
  void SetCurrentCell(int record, int field);
  // Renames a field's column; false (after telling the user) for an empty name, one with "%%"
  // or one that another field bears.
  bool RenameColumn(int field, const QString& name);
  // Starts editing a field's header in place (a click on it does).
  void EditHeader(int field);

  // ---- commands ----
  QAction* Action(const QString& name) const;
  void ANewExecute();
  void AInsertExecute();
  void ADeleteExecute();
  void ADeleteUsedExecute();
  void AMoveUpExecute();
  void AMoveDownExecute();
  void APasteExecute();  // asks, then pastes the clipboard's text
  void AToggleSelectedExecute();
  void ACheckAllExecute();
  void AUncheckAllExecute();
  void SpinEdit1ValueChange(int value);
  // Pastes tab-separated text after the paste question answered choice; false when nothing
  // was pasted (cancelled, no text, or more than a design may hold).
  bool PasteText(const QString& text, TPasteChoice choice);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildControls();
  void ApplyTexts();
  void SetColumnCount(int columns);  // columns: fields + 2
  void AddRowAt(int row);
  void SwapRows(int a, int b);
  void RemoveRows(QList<int> rows);
  bool FieldRowHasText(int row) const;
  // Whether a table of that size can be stored in a design; false after telling the user.
  bool TableFits(qint64 records, qint64 fields);
  void CommitHeaderEdit();
  void SizeNumberColumn();
  void SetSpin(int fields);

  QTableWidget* AdvStringGrid1 = nullptr;
  QToolBar* SpTBXToolbar1 = nullptr;
  QLabel* Label1 = nullptr;
  TmbTBXSpinEdit* SpinEdit1 = nullptr;
  TmbTBXEdit* HeaderEdit = nullptr;
  TmbTBXButton* Button1 = nullptr;
  TmbTBXButton* Button3 = nullptr;
  QList<QAction*> FActions;
  int FHeaderColumn = -1;
  bool FLoading = false;
};

// The paste question ("Paste"): append, replace from the current cell, or remove all old
// values first.
class TfrmPasteQuestion : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmPasteQuestion(QWidget* parent = nullptr);
  TPasteChoice Choice() const { return FChoice; }

 private:
  TPasteChoice FChoice = pcCancel;
};

// Asks the paste question; tests install an answer (an empty function returns to the window).
using TPasteQuestion = std::function<TPasteChoice()>;
TPasteQuestion SetPasteQuestion(TPasteQuestion question);

// Runs the editor on fields; true when closed with OK (the fields then hold the table; fields
// that hold nothing to merge are cleared to none).
bool EditMergeFields(TCustomFields& fields, QWidget* parent = nullptr);
// The Custom Fields command on a design: OK marks the design modified (one undo step) and
// redraws it (renamed placeholders).
bool ExecuteCustomFields(TDocContext& doc, QWidget* parent = nullptr);
