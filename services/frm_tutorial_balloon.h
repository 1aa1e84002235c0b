#pragma once
// Tutorials: a short sequence of tips, each in a balloon that points at one control. The
// balloon is a frameless tool window of the control's window, above that window only, placed in
// screen coordinates beside its control (so no window clips it, a floating toolbox's neither)
// and inside the screen, following the control when it or any window around it moves or
// resizes; while a modal window is open over its window it is hidden. It takes the colours of
// the current theme and speaks the current language, also after a switch while it is open. At
// most one balloon exists at a time.
// Each tutorial has a setting that says whether it still starts by itself, written by "Don't
// show again".
#include <QPainterPath>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class QLabel;
class QTimer;
class TKeyValues;
class TmbTBXButton;
class TmbTBXCheckBox;

// One tip: its text (HTML, bold with <b>), the control it points at, offsets added to the anchor
// point, and where the balloon hangs: 0 left of the anchor, 1 right of the control, 2 above the
// anchor, 3 below the control.
struct TTip {
  QString Text;
  QPointer<QWidget> Control;
  int X = 0;
  int Y = 0;
  int Side = 0;
  int TextId = 0;  // the text's number in the balloon's table (0: Text as given), for a language switch
};
using TTipArr = std::vector<TTip>;

class TfrmTutorialBalloon : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kForm = "frmTutorialBalloon";
  static constexpr int kTailIndent = 15;

  // The titles of the program's tutorials, by text number.
  enum { kGettingStartedTitle = 1, kPrintLayoutsTitle = 2 };

  // titleId: the title's text number (0: title as given).
  TfrmTutorialBalloon(TTipArr tips, const QString& title, const QString& setting,
                      TKeyValues& settings, int titleId = 0);
  ~TfrmTutorialBalloon() override;

  // Places and fills the balloon for the current tip; a tip whose control is gone or hidden
  // leaves it as it is. False for such a tip.
  bool ShowTip();
  // Shows the first tip from index on whose control can be seen; false when there is none.
  bool ShowFrom(int index);
  int Current() const { return FCurrent; }
  // Milliseconds a tip stays without a click (20 s).
  void SetTimeout(int ms);
  void SpeedButton1Click();  // Next / Close
  void SpeedButton2Click();  // X
  // Closes the balloon: writes the setting and frees it.
  void CloseBalloon();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPainterPath Outline() const;
  // Puts the balloon at the current tip's control.
  void PlaceAtControl();
  // The colours of the current theme.
  void ApplyColours();
  // The texts in the current language.
  void ApplyTexts();
  // Follows control and every widget around it up to its window.
  void Watch(QWidget* control);

  TTipArr FTips;
  QString FTitle;
  int FTitleId = 0;
  QString FSetting;
  TKeyValues& FSettings;
  int FCurrent = 0;
  int FSide = 0;
  bool FClosed = false;
  bool FBlocked = false;  // hidden while a modal window is open over its window
  std::vector<QPointer<QWidget>> FWatched;  // the control the balloon points at and its ancestors
  QWidget* spcTop = nullptr;
  QWidget* Panel1 = nullptr;
  QLabel* Title = nullptr;
  TmbTBXButton* SpeedButton2 = nullptr;
  QLabel* HTMLabel1 = nullptr;
  QWidget* Panel2 = nullptr;
  TmbTBXCheckBox* CheckBox1 = nullptr;
  TmbTBXButton* SpeedButton1 = nullptr;
  QTimer* Timer1 = nullptr;
};

// The open balloon, or nullptr.
TfrmTutorialBalloon* TutorialBalloon();

// Closes an open balloon, then shows the first tip whose control is visible (none: nothing is
// shown). "Don't show again" starts as the opposite of the setting.
void ShowTutorial(TTipArr tips, const QString& title, const QString& setting, TKeyValues& settings);
// The same with the title by its text number (TfrmTutorialBalloon::kGettingStartedTitle, ...).
void ShowTutorial(TTipArr tips, int titleId, const QString& setting, TKeyValues& settings);
// A title of the balloon's table in the current language.
QString TutorialTitle(int titleId);
// Closes the open balloon, if any.
void CloseTutorial();

// The program's two tutorials, for the controls they point at (any may be null); the last tip of
// "Getting Started" points at the Print command's own button.
TTipArr GettingStartedTips(QWidget* layoutList, QWidget* labelsPanel, QWidget* editToolbar,
                           QWidget* imageBrowser, QWidget* printButton);
TTipArr PrintLayoutsTips(QWidget* layoutsList, QWidget* labelList, QWidget* positionGroup,
                         QWidget* mainPanel, QWidget* toolbar);
// Reset All Tutorials: every tutorial starts by itself again.
void ResetAllTutorials(TKeyValues& settings);
