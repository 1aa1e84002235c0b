#pragma once
// Help > About: the program's title and version in a borderless white box; Esc, OK or a click
// anywhere on it closes it, the maker's notice opens the product's web page.
#include <QDialog>

#include "services/about_texts.h"
#include "services/version.h"

class QLabel;
class TmbTBXButton;
class TmbTBXPanel;

class TfrmAbout : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kForm = abouttext::kForm;

  explicit TfrmAbout(QWidget* parent = nullptr);
  ~TfrmAbout() override;

  // Shows the version lines for v (the running program's when the box opens).
  void ShowVersion(const TFileVersion& v);
  // Hides them (the version cannot be read).
  void HideVersion();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Label3Click();

  TmbTBXPanel* Panel1 = nullptr;
  QWidget* Panel2 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Image1 = nullptr;
  TmbTBXButton* Button1 = nullptr;
};

// The one open about box; nullptr when none.
extern TfrmAbout* frmAbout;

// Help > About: shows the box modally and frees it.
void AAboutExecute(QWidget* parent = nullptr);
