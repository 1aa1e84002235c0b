#pragma once
// "Edit file list": the design's contents list as a tree the user edits (new, rename, delete,
// move, drag and drop, folder or item), the design's list settings and fonts, reading the list
// again from a drive, and "Create Text", which turns the list into a text object. The tree and
// the fonts are the editor's own copies until Apply or OK writes them into the design.
#include "core/common/globals.h"
#include "core/document/doc_edit.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QTreeWidgetItem;
class TCDText;
class TDocContext;
class TFileListTree;
class TNodeDelegate;
class TmbTBXButton;
class TmbTBXCheckBox;
class TmbTBXGroupBox;
class TmbTBXRadioGroup;
class TmbTBXSpinEdit;
class TmbTBXTreeView;
struct CddbSettings;
namespace core {
class TFileList;
}

// How the text editor on the new text object of "Create Text" ended.
using TListTextEdit = TEditorResult;

// What the editor asks of other windows: the text editor on the new text object of "Create
// Text" (none: the object is kept as made).
struct TFileListHooks {
  std::function<TListTextEdit(TCDText& text)> EditText;
};

class TfrmFileList : public QDialog {
  Q_OBJECT
 public:
  static constexpr char kForm[] = "frmFileList";
  static constexpr int kHelpContext = 1630;
  enum { IDS_0 = 0, IDS_1 = 1, IDS_2 = 2, IDS_3 = 3, IDS_10 = 10 };

  // Loads the tree, the settings and the fonts of doc's design.
  TfrmFileList(TDocContext& doc, const TFileListHooks& hooks = {}, QWidget* parent = nullptr);
  ~TfrmFileList() override;

  // Replaces the tree by the list: an entry with a sub-list becomes a folder.
  void LoadTree(const core::TFileList& list);
  // The tree as a contents list: folders with sub-lists (an empty one without children).
  void StoreTree(core::TFileList& list) const;

  // The commands.
  void TreeView1Change();
  void RadioGroup1Click();
  void ANewExecute();
  void ARenameExecute();
  void ADeleteExecute();
  void AMoveUpExecute();
  void AMoveDownExecute();
  void ASelectAllExecute();
  // Reads the list again from a drive the user chooses; true when the tree was replaced.
  bool AReadDriveExecute();
  // Drag and drop of the selected nodes onto target (nullptr: empty space): accepted on a
  // folder or on empty space, refused on a file and on a dragged node or a node below one.
  bool CanDropOn(const QTreeWidgetItem* target) const;
  bool DropOn(QTreeWidgetItem* target);

  // Apply: settings, list and fonts into the design, one undo step.
  void ApplyChanges();
  void Button1Click();  // OK
  void Button2Click();  // Apply, or accepts a running edit
  void Button3Click();  // Cancel, or discards a running edit
  void SpeedButton1Click();
  void SpeedButton2Click();
  // Create Text.
  void mbTBXButton1Click();

  bool Editing() const { return FEditing; }
  bool ReadOptionsChanged() const { return FReadOptionsChanged; }
  const TFont& GroupFont() const { return FGroupFont; }
  const TFont& ItemFont() const { return FItemFont; }
  // The drive the list was last read from (the design's until a read).
  QString Drive() const { return FDrive; }

  void reject() override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  friend class TFileListTree;
  friend class TNodeDelegate;
  void ApplyTexts();
  void BuildActions();
  void LoadSettings();
  QList<QTreeWidgetItem*> TopmostSelected() const;
  QTreeWidgetItem* NewNode(const QString& text, bool folder) const;
  void SetNodeKind(QTreeWidgetItem* node, bool folder, bool loaded) const;
  void MoveNode(QTreeWidgetItem* node, QTreeWidgetItem* newParent, int index);
  void EditNode(QTreeWidgetItem* node);
  // The in-place editor of a node opened: an edit runs, ended by nothing yet.
  void EditStarted();
  // The focus left the in-place editor for newFocus (by a mouse press when byMouse): the edit
  // ends, discarded when the focus went to Cancel. True when the editor was ended here.
  bool TreeView1Exit(QWidget* newFocus, bool byMouse);
  bool ReadInto(core::TFileList& list);
  std::optional<TFont> AskFont(const TFont& start);

  TDocContext& FDoc;
  TFileListHooks FHooks;
  TFont FGroupFont;
  TFont FItemFont;
  QString FDrive;
  bool FReadOptionsChanged = false;
  bool FEditing = false;
  bool FLoading = false;
  // The button whose press ended the running edit (it then only ends the edit).
  QWidget* FEditEndedBy = nullptr;

  TmbTBXTreeView* TreeView1 = nullptr;
  TNodeDelegate* FDelegate = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QToolBar* SpTBXToolbar1 = nullptr;
  TmbTBXRadioGroup* RadioGroup1 = nullptr;
  TmbTBXGroupBox* GroupBox1 = nullptr;
  TmbTBXCheckBox* CheckBox1 = nullptr;
  QLabel* Label1 = nullptr;
  TmbTBXSpinEdit* SpinEdit1 = nullptr;
  QLabel* Label2 = nullptr;
  TmbTBXSpinEdit* SpinEdit2 = nullptr;
  TmbTBXCheckBox* CheckBox2 = nullptr;
  TmbTBXCheckBox* CheckBox3 = nullptr;
  TmbTBXCheckBox* CheckBox5 = nullptr;
  TmbTBXCheckBox* CheckBox4 = nullptr;
  TmbTBXCheckBox* CheckBox6 = nullptr;
  TmbTBXCheckBox* CheckBox7 = nullptr;
  TmbTBXCheckBox* mbTBXCheckBox1 = nullptr;
  TmbTBXButton* SpeedButton1 = nullptr;
  TmbTBXButton* SpeedButton2 = nullptr;
  TmbTBXButton* mbTBXButton1 = nullptr;
  TmbTBXButton* Button1 = nullptr;
  TmbTBXButton* Button2 = nullptr;
  TmbTBXButton* Button3 = nullptr;
  QAction* ANew = nullptr;
  QAction* ARename = nullptr;
  QAction* ADelete = nullptr;
  QAction* AMoveUp = nullptr;
  QAction* AMoveDown = nullptr;
  QAction* ASelectAll = nullptr;
  QAction* AReadDrive = nullptr;
  QList<QAction*> FActions;
};

// Opens the contents-list editor on doc's design; true when it was closed with OK.
bool EditFileList(TDocContext& doc, QWidget* parent = nullptr, const TFileListHooks& hooks = {});
