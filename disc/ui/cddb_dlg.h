#pragma once
// "Read CD database data": runs the CDDB lookup of the disc in the drive, showing each step
// in a status line and every server reply in a memo, with a Cancel button that stops at once.
#include "disc/cddb.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class TmbTBXButton;
class TmbTBXMemo;

class TfrmCDDBDlg : public QDialog {
  Q_OBJECT
 public:
  // The form's name in the language layer, and its numbered texts.
  static constexpr char kForm[] = "frmCDDBDlg";
  enum { IDS_0 = 0, IDS_1 = 1, IDS_2 = 2, IDS_5 = 5, IDS_6 = 6, IDS_7 = 7, IDS_8 = 8, IDS_9 = 9, IDS_10 = 10 };

  explicit TfrmCDDBDlg(const CddbSettings& settings, QWidget* parent = nullptr);
  ~TfrmCDDBDlg() override;

  // Replaces parts of the lookup (the chooser, the HTTP getter, the drive); empty members keep
  // the defaults: the "Choose Album" dialog, HTTP with a responsive window, the libcdio drive.
  void SetHooks(const CddbSession::Hooks& hooks);

  // The lookup itself; runs once, when the dialog is first shown. True when an entry was read.
  bool Lookup();
  bool Running() const { return FRunning; }

  bool FCancelled = false;
  QString FArtist, FAlbum;
  QStringList FTracks;
  CddbSettings FSettings;

 public slots:
  void Button3Click();
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormActivate();

  QLabel* Label1 = nullptr;         // status line
  TmbTBXMemo* Memo1 = nullptr;      // the server's replies
  TmbTBXButton* Button3 = nullptr;  // "&Cancel", then "Close"

  CddbSession::Hooks FHooks;
  http::CancelToken FCancel;
  bool FStarted = false;
  bool FRunning = false;
  bool FCloseWhenDone = false;
};

// Looks up the disc of settings.drive in the window above; on success appends artist " / "
// album and then one line per track title to list and returns True. Otherwise (failure,
// cancel) list stays as it was. Hooks given replace parts of the lookup (see SetHooks): a
// chooser answers in place of the "Choose Album" dialog.
bool CDDBLookup(QStringList& list, const CddbSettings& settings, QWidget* parent = nullptr,
                const CddbSession::Hooks& hooks = {});
// The lookup of the disc in drive as the program's settings ask for it: the server (the default
// one when none is stored or the stored one is empty) and the proxy.
CddbSettings StoredCddbSettings(const QString& drive);
