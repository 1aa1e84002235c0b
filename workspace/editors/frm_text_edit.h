#pragma once
// The text editor ("Edit Text") for texts, circled texts and the spine texts: the text is
// edited as rich text on a copy (fonts, sizes, colours, styles, paragraph alignment, merge
// field placeholders, the editor's own undo), with the object's properties around it
// (background, angle, frame, vertical alignment, automatic size, stretch, inside out). OK and
// Apply write the copy and the properties back through the object's setters and take one undo
// step each; Cancel writes nothing.
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

#include "core/common/globals.h"

class QAction;
class QMenu;
class QTextEdit;
class QToolBar;
class TCDText;
class TDocContext;
class TmbTBXButton;
class TmbTBXComboBox;
class TmbTBXFontCombo;
class TmbTBXSpinEdit;
namespace core { class TFileList; }
namespace richtext { class TRichText; struct TextAttributes; }
namespace editors { class TColorButton; }

// The contents list as text: each entry indented by two blanks per level (none when indent is
// false), followed by the separator, a folder's entries right after it one level deeper; the
// last separator removed. Levels deeper than maxDepth are left out.
QString AppendListEntries(const core::TFileList& list, const QString& separator, bool indent,
                          int maxDepth = 64);

// What the angle field takes: the text without "°" as a whole number >= 0, snapped to the
// nearest multiple of 90 (ties to the even multiple); nothing when refused.
std::optional<int> AcceptAngleText(const QString& text);

class TfrmTextEdit : public QDialog {
  Q_OBJECT
 public:
  enum TKind { tkText, tkCircled, tkSpine };

  // text and doc must outlive the dialog; doc may be nullptr.
  TfrmTextEdit(TCDText& text, TDocContext* doc, QWidget* parent = nullptr);
  ~TfrmTextEdit() override;

  // The merge-field editor on the design (the caller's); the field menu is rebuilt after it.
  std::function<void()> OnEditCustomFields;

  TKind Kind() const { return FKind; }
  // Writes the text and the properties into the object (OK and Apply), redraws and takes one
  // undo step.
  void WriteBack();
  void Button2Click();  // Apply

  // ---- commands ----
  QAction* Action(const QString& name) const;
  void cmbFontNameAcceptText();
  void cmbFontSizeAcceptText();
  void ABoldExecute(int tag);
  void AChooseFontExecute();
  void AFontIncExecute(int delta);
  void SetFontColor(TColor color);
  void ALeftExecute(int tag);
  void ATransparentExecute(QAction* action);
  void AVTopExecute(int tag);
  void SetBackgroundColor(TColor color);
  void AInsideOutExecute();
  void AReadDriveExecute();
  void BuildFieldsMenu();
  void FieldItemClick(const QString& caption);
  void ACustomFieldsExecute();
  void AUndoExecute();
  void ARedoExecute();
  void cmbAngleAcceptText();
  void cmbAngleChange();
  int GetAngle() const;
  void LoadSelectionAttributes();
  // The attributes of the editor's selection (the typing format when nothing is selected).
  richtext::TextAttributes SelAttributes() const;

  QTextEdit* Memo() const { return Memo1; }
  richtext::TRichText& EditedText() { return *FEdit; }
  QMenu* FieldsMenu() const { return CustomFieldsPopup; }
  TColor MemoColor() const { return FMemoColor; }

  uint8_t FVertAlign = 1;
  bool FLoading = false;
  bool FApplied = false;  // Apply wrote the text while the editor was open
  TCDText* FText;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  int HelpContextOfKind() const;
  void BuildActions();
  void BuildToolbars();
  void FormCreate();
  void Fill();
  void StoreGeometry();
  // The edit area's colour from the background colour of the text.
  void MemoColorFromText();
  // Runs f on the editor's selection through the rich-text layer; with no selection merges
  // typing into the typing format instead.
  void ApplyToSelection(const std::function<void(richtext::TRichText&)>& f,
                        const std::function<void(class QTextCharFormat&)>& typing);

  TKind FKind = tkText;
  TDocContext* FDoc;
  std::unique_ptr<richtext::TRichText> FEdit;  // the copy the editor shows
  TColor FMemoColor = 0xFFFFFF;
  bool FInsideOut = false;
  int FAcceptedAngle = 0;  // the angle field's last accepted value

  QTextEdit* Memo1 = nullptr;
  QToolBar* SpTBXToolbar1 = nullptr;
  QToolBar* SpTBXToolbar2 = nullptr;
  TmbTBXFontCombo* cmbFontName = nullptr;
  TmbTBXComboBox* cmbFontSize = nullptr;
  TmbTBXComboBox* cmbAngle = nullptr;
  TmbTBXSpinEdit* seFrameWidth = nullptr;
  editors::TColorButton* btnBackColor = nullptr;
  editors::TColorButton* btnColorButton = nullptr;
  editors::TColorButton* btnFrameColor = nullptr;
  QMenu* CustomFieldsPopup = nullptr;
  QList<QAction*> FActions;
  QList<QAction*> FAngleItems;   // the label and field in the toolbar
  QList<QAction*> FFrameItems;   // label, width and colour
  QList<QAction*> FPlainSeparators;  // around what only plain texts show
  QList<QAction*> FAlignSeparators;  // before the paragraph alignment
  QAction* FBackColorItem = nullptr;
  TmbTBXButton* Button1 = nullptr;
  TmbTBXButton* Button2 = nullptr;
  TmbTBXButton* Button3 = nullptr;
};

// Opens the text editor on text; true when it was closed with OK. editCustomFields runs the
// merge-field editor on the design (empty: the menu item does nothing but rebuild the menu).
// applied (when given) tells whether Apply wrote the text while the editor was open.
bool EditTextObject(TCDText& text, TDocContext& doc, QWidget* parent = nullptr,
                    std::function<void()> editCustomFields = {}, bool* applied = nullptr);
