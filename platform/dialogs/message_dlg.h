#pragma once
// The program's one message dialog (errors, warnings, questions) and its choosers of files and
// folders. Every window shows its messages and asks its questions here; tests install hooks
// that answer in place of the user, so no test ever waits on a modal loop.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace dialogs {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons, combined as flags.
enum TMsgDlgBtn : int {
  mbYes = 1 << 0,
  mbNo = 1 << 1,
  mbOK = 1 << 2,
  mbCancel = 1 << 3,
  mbAbort = 1 << 4,
  mbRetry = 1 << 5,
  mbIgnore = 1 << 6,
  mbYesToAll = 1 << 7,
  mbNoToAll = 1 << 8,
};
constexpr int mbYesNo = mbYes | mbNo;
constexpr int mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr int mbOKCancel = mbOK | mbCancel;

// What the user answered.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                    mrYes = 6, mrNo = 7, mrYesToAll = 8, mrNoToAll = 9 };

// Shows text with the type's icon and the given buttons; returns the answer (mrCancel when the
// window was closed without one).
int MessageDlg(const QString& text, TMsgDlgType type, int buttons, QWidget* parent = nullptr);

// Shortcuts: an error with OK; a Yes/No question (True for Yes).
void ShowError(const QString& text, QWidget* parent = nullptr);
bool AskYesNo(const QString& text, QWidget* parent = nullptr);

// Answers MessageDlg in place of the user (tests). Returns the previous hook.
using MessageHook = std::function<int(const QString& text, TMsgDlgType type, int buttons)>;
MessageHook SetMessageHook(MessageHook hook);

// The choosers: files and folders (an empty answer means the user cancelled), a colour, a font
// and a line of text (nothing when the user cancelled).
struct FileChoice {
  QString caption;
  QString folder;       // where the chooser starts
  QString fileName;     // proposed name (save)
  QStringList filters;  // "Designs (*.vrx *.qmx)", ...
  int filterIndex = 0;  // in: proposed filter; out: chosen filter
  QString defaultSuffix;
};

class TChooser {
 public:
  virtual ~TChooser() = default;
  virtual QString OpenFile(QWidget* parent, FileChoice& choice);
  virtual QStringList OpenFiles(QWidget* parent, FileChoice& choice);
  virtual QString SaveFile(QWidget* parent, FileChoice& choice);
  virtual QString Folder(QWidget* parent, const QString& caption, const QString& start);
  virtual std::optional<QColor> Color(QWidget* parent, const QColor& start);
  virtual std::optional<QFont> Font(QWidget* parent, const QFont& start);
  virtual std::optional<QString> Text(QWidget* parent, const QString& title, const QString& prompt,
                                      const QString& value);
};

// The width a window needs to show a title whole on its title bar: the title in the title font
// and the room of the window's icon and buttons beside it.
int TitleBarWidth(const QString& title);

// The installed chooser (the real dialogs unless a test installed another). Never null.
TChooser& Chooser();
// Installs a chooser (not owned); nullptr returns to the real dialogs. Returns the previous.
TChooser* SetChooser(TChooser* chooser);

}  // namespace dialogs
