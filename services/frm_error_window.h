#pragma once
// When something goes wrong: a window that says what happened, lets the user add the steps
// that led to it and an e-mail address (or stay anonymous), attach a screenshot of the program,
// look at the report, and decide whether it is sent.
#include <QDialog>
#include <QStringList>

class QLabel;
class TmbTBXButton;
class TmbTBXCheckBox;
class TmbTBXEdit;
class TmbTBXMemo;
class TmbTBXPanel;

// What a report is made of, and what the window decides for it.
struct TExceptionRecord {
  bool HasException = true;  // false: something that is no exception was thrown
  QString Message;
  QStringList CallStack;     // routine names, innermost first
  QString ReportText;
  int WebSendMode = 0;       // 0 do not send, 6 send
  int DialogType = 0;        // 0 ours; 3 the plain fallback
  unsigned SendOptions = 0;  // kAttachScreenshot
  QString ReproduceText;     // the user's notes
};
inline constexpr unsigned kAttachScreenshot = 0x10;

// At least one character before the first "@", a "." somewhere after it, and not at the end.
bool IsValidEmail(const QString& text);

// The e-mail address and notes of the last report sent in this run (the address empty after
// an anonymous one): they preset the next window and the report's extra field.
QString RememberedEmail();
QString RememberedNotes();
void ForgetRememberedForTesting();
// The extra field sent with a report: name "steps_to_reproduce", value the remembered address,
// a carriage return and the remembered notes.
QPair<QString, QString> StepsToReproduceField();

class TfrmErrorWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kForm = "frmErrorWindow";
  enum { IDS_0 = 0, IDS_1 = 1, IDS_2 = 2, IDS_3 = 3, IDS_4 = 4, IDS_5 = 5, IDS_6 = 6 };
  // Why a report was not sent (completing IDS_3).
  enum { IDS_7 = 7, IDS_8 = 8, IDS_9 = 9, IDS_10 = 10 };
  // A text of the window in the current language.
  static QString FormText(int id);

  explicit TfrmErrorWindow(const TExceptionRecord& record, QWidget* parent = nullptr);

  ~TfrmErrorWindow() override;

  // Shows or hides the report text, keeping the window's centre where it was.
  void ToggleDetails();
  bool DetailsShown() const;
  void Label9Click();
  // Writes the user's choices into record and remembers address and notes (after Send).
  void StoreInto(TExceptionRecord& record) const;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Edit1Change();
  void CheckBox1Click();

  TExceptionRecord FRecord;
  bool FShownOnce = false;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label8 = nullptr;
  QLabel* Label9 = nullptr;
  TmbTBXMemo* Memo1 = nullptr;
  TmbTBXEdit* Edit1 = nullptr;
  TmbTBXCheckBox* CheckBox1 = nullptr;
  TmbTBXCheckBox* CheckBox2 = nullptr;
  TmbTBXButton* Button1 = nullptr;
  TmbTBXButton* Button2 = nullptr;
  TmbTBXButton* Button3 = nullptr;
  TmbTBXPanel* Panel1 = nullptr;
  TmbTBXMemo* Memo2 = nullptr;
};

// Shows the window modally for record; true when the user chose to send (record then holds the
// choices).
bool ShowErrorWindow(TExceptionRecord& record, QWidget* parent = nullptr);

// What happens to one report: routines named in ignored at the top of the stack are passed over
// (no window, no report); otherwise the window decides, and a failure while showing it falls
// back to sending with the plain dialog. A report while a window is open is not stacked (the
// second is passed over). Answers whether the exception was handled without a report.
bool ExceptionNotify(TExceptionRecord& record, const QStringList& ignored = {});
// The program's visible main window (reports are shown over it and its screenshot attached);
// null when there is none.
QWidget* ProgramMainWindow();
// Makes every error window fail before it shows, as one that cannot be created does (tests: no
// user action leads there, and the fallback must still ask before sending).
void FailErrorWindowsForTesting(bool fail);
