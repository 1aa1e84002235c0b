#pragma once
// The splash window shown before the main window: a borderless 420 x 240 picture with one line
// of product notice, which closes itself after three seconds or on a click.
#include <QDialog>

class QLabel;
class QTimer;

class TfrmSplash : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSplash(QWidget* parent = nullptr);

  // The splash picture, drawn by the program (420 x 240).
  static QPixmap SplashPicture();
  // The program's icon: the disc of the splash picture.
  static QIcon ProgramIcon();

  QTimer* Timer() const { return Timer1; }

  void FormShow();
  void Timer1Timer();
  void Image1Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QLabel* Image1 = nullptr;
  QLabel* Label1 = nullptr;
  QTimer* Timer1 = nullptr;
};

// Shows the splash modally until it closes (interval in milliseconds; 0 shows nothing).
void ShowSplash(int intervalMs = 3000);
