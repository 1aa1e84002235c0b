#pragma once
// Help > Check for Updates, and the automatic check once a day at start: shows the running
// version, asks the maker's web server half a second after it opens, reports a newer version and
// asks whether to see what is new, shows the information page and downloads the installer into
// the per-user "Update" folder with progress and Cancel. The installer is kept there, never
// started by the program: the user is told where it is. An automatic check that finds nothing,
// or fails, closes without a word.
#include <QDateTime>
#include <QDialog>
#include <memory>

#include "services/web_update.h"

class QLabel;
class QTimer;
class TKeyValues;
class TmbTBXButton;
class TmbTBXPanel;
class TmbTBXProgressBar;

// Whether the automatic check runs now: "AutoCheck" is on and more than a day has passed since
// "LastAutoCheck" (days since 30 December 1899, as stored).
bool AutoCheckDue(bool autoCheck, double lastAutoCheck, const QDateTime& now);
// A date-time as days since 30 December 1899 (the stored form of "LastAutoCheck").
double DateTimeToDays(const QDateTime& when);

class TfrmCheckUpdates : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kForm = "frmCheckUpdates";
  enum { IDS_1 = 1, IDS_2, IDS_3, IDS_4, IDS_5, IDS_6, IDS_7, IDS_8, IDS_9, IDS_10, IDS_11,
         IDS_12, IDS_13 };
  // The help of the window and of its information page's ("What's new").
  static constexpr int kHelpContext = 1034;

  // Who started the check: the user (Help > Check for Updates) or the program at start, whose
  // check closes without a word when it finds nothing or fails.
  enum class TStart { ByUser, Automatic };
  // settings: the table "LastAutoCheck" is stamped in (not owned).
  TfrmCheckUpdates(TKeyValues& settings, TStart start, QWidget* parent = nullptr);
  ~TfrmCheckUpdates() override;

  // The server asked ("http://host[:port]"); the maker's by default.
  void SetServer(const QString& server) { FServer = server; }
  // Starts the check now (the window's timer does it half a second after it opens).
  void StartCheck();
  TmxWebUpdate& Update() { return *wupd; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void wupdUpdateAvailable(const QString& actual, const QString& newer, bool& canUpdate);
  void wupdDownload(qint64 total, qint64 downloaded);
  void wupdNoUpdateFound();
  void wupdDownloadError();
  void wupdUpdateReady(const QString& fileName);
  void CloseBtnClick();
  void StopWaiting();
  // Ends the waiting and puts what the check found (or why it failed) on the status line.
  void ShowOutcome(const QString& text);

  bool FAutomatic = false;

  TKeyValues& FSettings;
  QString FServer;
  bool FErrorReported = false;
  std::unique_ptr<TmxWebUpdate> wupd;
  TmbTBXPanel* Panel1 = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  TmbTBXProgressBar* JvWaitingGradient1 = nullptr;
  TmbTBXProgressBar* mbTBXProgressBar1 = nullptr;
  TmbTBXButton* CloseBtn = nullptr;
  QTimer* Timer1 = nullptr;
};

// The information page in a window of ours (no scripts, nothing fetched; a page too large or
// nested too deep for the layout is shown as its plain text): true for Download.
bool ShowUpdateInfo(const QString& address, const QByteArray& page, QWidget* parent = nullptr);
// The "What's new" window ShowUpdateInfo runs, made and not yet shown.
std::unique_ptr<QDialog> MakeUpdateInfoWindow(const QString& address, const QByteArray& page,
                                              QWidget* parent = nullptr);

// Runs the window modally; returns its result.
int ShowCheckUpdates(bool automatic, TKeyValues& settings, QWidget* parent = nullptr);
