#pragma once
// The tip of the day: one tip of the program's tips file (one tip a line, in the current
// language) with Next and Previous, and whether tips show at start.
#include <QDialog>
#include <QStringList>

class QLabel;
class TmbTBXButton;
class TmbTBXCheckBox;
class TmbTBXPanel;

// The tip after index in a list of count tips (the first after the last), and the one before
// (the last before the first).
int NextTipIndex(int index, int count);
int PreviousTipIndex(int index, int count);

class TTipOfTheDay : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kForm = "TipOfTheDay";
  enum { IDS_0 = 0 };

  explicit TTipOfTheDay(QWidget* parent = nullptr);

  // Reads the tips file of the current language from the program folder; false when it cannot
  // be read or holds no tip.
  bool LoadTips();
  void SetTips(const QStringList& tips) { FTips = tips; }
  // Shows tip number index (brought into the list's range).
  void ShowTip(int index);
  int Current() const { return FCurrent; }
  int TipCount() const { return static_cast<int>(FTips.size()); }
  bool ShowAtStart() const;
  void SetShowAtStart(bool show);

 private:
  void btnNextClick();
  void Button1Click();

  QStringList FTips;
  int FCurrent = 0;
  TmbTBXPanel* Panel1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Image1 = nullptr;
  TmbTBXCheckBox* CheckBox1 = nullptr;
  TmbTBXButton* btnNext = nullptr;
  TmbTBXButton* Button1 = nullptr;
  TmbTBXButton* btnClose = nullptr;
};

// Shows the tip after the last one shown (index) and returns with show (the "show at start"
// choice) and index (the tip after the last one shown). False, with both unchanged, when the
// tips file cannot be read: then nothing is shown.
bool ExecuteTipOfTheDay(bool& show, int& index, QWidget* parent = nullptr);
