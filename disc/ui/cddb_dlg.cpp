/*
 * Runs one CDDB lookup inside a modal dialog and hands the artist, album and track titles to the
 * caller. The first showEvent posts FormActivate to the event loop; that calls Lookup, which waits
 * in CddbSession::Run while its hooks write the status line and the memo. The button and closing
 * the window both end in Button3Click, which during a lookup only sets flags and cancels the
 * token; FormActivate then closes the dialog once Run has returned. Because the dialog may be
 * destroyed while Run is on the stack, a QPointer is tested before members are touched again.
 */
#include "disc/ui/cddb_dlg.h"

#include "controls/form_teardown.h"
#include "controls/modal_run.h"
#include "disc/ui/choose_album.h"

#include "controls/form_texts.h"
#include "controls/themed_controls.h"
#include "core/common/globals.h"
#include "core/document/label_host.h"
#include "core/settings/registry_center.h"
#include "core/settings/web_proxy.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <QPointer>
#include <QTimer>

namespace {

// The window's texts in English and Serbian.
void RegisterFormTexts() {
  // The static initialiser runs once per process, so opening the dialog again does not register
  // the texts a second time.
  static const bool registered = [] {
    const QString form = QString::fromLatin1(TfrmCDDBDlg::kForm);
    lang::RegisterCaptions(form, {{TfrmCDDBDlg::kForm, "Read CD database data",
                                   "Čitanje podataka iz CD baze"},
                                  {"Button3", "&Cancel", "&Otkaži"}});
    lang::RegisterTexts(
        form,
        {{TfrmCDDBDlg::IDS_0, "Close", "Zatvori"},
         {TfrmCDDBDlg::IDS_1, "Error occured while attempting to connect server!",
          "Greška pri povezivanju sa serverom!"},
         {TfrmCDDBDlg::IDS_2, "The CD database server sent a reply that could not be understood.",
          "Server CD baze je poslao odgovor koji nije razumljiv."},
         {TfrmCDDBDlg::IDS_5, "Finding album...", "Traženje albuma..."},
         {TfrmCDDBDlg::IDS_6, "More then one album found!", "Pronađeno je više albuma!"},
         {TfrmCDDBDlg::IDS_7, "Error while trying to find album!", "Greška pri traženju albuma!"},
         {TfrmCDDBDlg::IDS_8, "Reading data...", "Čitanje podataka..."},
         {TfrmCDDBDlg::IDS_9, "Canceled.", "Otkazano."},
         {TfrmCDDBDlg::IDS_10, "Done.", "Gotovo."}});
    return true;
  }();
  (void)registered;
}

QString Tr(int id) { return lang::Text(QString::fromLatin1(TfrmCDDBDlg::kForm), id); }

// The message box text of a failed lookup; empty when nothing is to be shown.
QString MessageOf(const CddbSession::Result& r) {
  auto withDetail = [&r](int text) {
    return r.detail.isEmpty() ? Tr(text) : Tr(text) + QStringLiteral("\n\n") + r.detail;
  };
  switch (r.outcome) {
    case CddbSession::Outcome::Found:
    case CddbSession::Outcome::Cancelled: return {};
    // This outcome has no translated text of its own, so an empty detail means no message box.
    case CddbSession::Outcome::DiscUnreadable: return r.detail;
    case CddbSession::Outcome::NetworkError: return withDetail(TfrmCDDBDlg::IDS_1);
    case CddbSession::Outcome::BadReply: return withDetail(TfrmCDDBDlg::IDS_2);
    case CddbSession::Outcome::ChoiceCancelled: return Tr(TfrmCDDBDlg::IDS_6);
    case CddbSession::Outcome::NoMatch:
    case CddbSession::Outcome::ReadFailed: return withDetail(TfrmCDDBDlg::IDS_7);
  }
  return {};
}

}  // namespace

TfrmCDDBDlg::TfrmCDDBDlg(const CddbSettings& settings, QWidget* parent)
    : QDialog(parent), FSettings(settings) {
  RegisterFormTexts();
  setObjectName(QString::fromLatin1(kForm));

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));

  Memo1 = new TmbTBXMemo(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { background: silver; }"));
  // Room for a server's reply lines: about 56 characters by 10 lines of the window's font.
  const QFontMetrics fm(font());
  Memo1->setMinimumSize(fm.averageCharWidth() * 56, fm.lineSpacing() * 10);

  Button3 = new TmbTBXButton(this);
  Button3->setObjectName(QStringLiteral("Button3"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(Memo1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button3);
  layout->addLayout(buttons);
  connect(Button3, &QPushButton::clicked, this, &TfrmCDDBDlg::Button3Click);
  // The caption keys registered above match the object names, so the widgets must exist and be
  // named before this call.
  ApplyFormTexts(this);
}


TfrmCDDBDlg::~TfrmCDDBDlg() {
  // Qt deletes the child widgets after this class's members are gone, so their signals are cut
  // first; the token then stops a lookup still in progress.
  DisconnectChildren(this);
  FCancel.Cancel();
}

void TfrmCDDBDlg::SetHooks(const CddbSession::Hooks& hooks) { FHooks = hooks; }

void TfrmCDDBDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The lookup starts once per dialog, after the window has appeared, however often the
  // dialog is activated again (by its own message boxes, for one).
  if (!FStarted) {
    FStarted = true;
    // The zero timer lets showEvent return before the blocking lookup begins, and it does not fire
    // if the dialog is destroyed first.
    QTimer::singleShot(0, this, &TfrmCDDBDlg::FormActivate);
  }
}

// Button3 becomes Close only after Lookup returns. Success closes with Accepted, a cancelled
// lookup closes with Rejected, and a plain failure leaves the window open with the replies still
// readable.
void TfrmCDDBDlg::FormActivate() {
  QPointer<TfrmCDDBDlg> self(this);
  const bool ok = Lookup();
  if (!self) return;
  Button3->setText(Tr(TfrmCDDBDlg::IDS_0));
  if (ok && !FCancelled) {
    QApplication::beep();
    accept();
  } else if (FCloseWhenDone) {
    QDialog::reject();
  }
}

// A nested call while a lookup runs returns false at once and leaves that one alone. The artist,
// album and tracks are written only on success.
bool TfrmCDDBDlg::Lookup() {
  if (FRunning) return false;
  FRunning = true;
  QPointer<TfrmCDDBDlg> self(this);
  repaint();

  // The hooks are copied, so FHooks keeps what the caller gave. The stage and reply hooks are
  // replaced by the dialog's own, the chooser only when the caller gave none.
  CddbSession::Hooks hooks = FHooks;
  hooks.stage = [this](CddbSession::Stage stage) {
    Label1->setText(Tr(stage == CddbSession::Stage::FindingAlbum ? TfrmCDDBDlg::IDS_5 : TfrmCDDBDlg::IDS_8));
    Label1->repaint();
  };
  hooks.reply = [this](const QString& reply) {
    Memo1->appendPlainText(QString(reply).replace(QLatin1String("\r\n"), QLatin1String("\n")));
  };
  if (!hooks.choose) hooks.choose = [this](const QString& reply) { return ChooseAlbum(reply, this); };

  const CddbSession::Result result = CddbSession::Run(FSettings, hooks, FCancel);
  if (!self) return false;

  // A cancel that arrives just as the entry is found wins: the result is then dropped and no
  // message is shown.
  const bool success = result.outcome == CddbSession::Outcome::Found && !FCancelled;
  if (success) {
    FArtist = result.artist;
    FAlbum = result.album;
    FTracks = result.tracks;
  } else if (!FCancelled) {
    const QString message = MessageOf(result);
    if (!message.isEmpty()) dialogs::ShowError(message, this);
    if (!self) return false;
  }
  Label1->setText(Tr(success ? TfrmCDDBDlg::IDS_10 : TfrmCDDBDlg::IDS_9));
  FRunning = false;
  return success;
}

void TfrmCDDBDlg::Button3Click() {
  if (FRunning) {
    // Stops the transfer at once; the dialog closes when the lookup has wound down.
    FCancelled = true;
    FCloseWhenDone = true;
    FCancel.Cancel();
    return;
  }
  QDialog::reject();
}

// Escape and the window's close box arrive here, so they cancel a running lookup as the button
// does instead of closing the window under it.
void TfrmCDDBDlg::reject() { Button3Click(); }

bool CDDBLookup(QStringList& list, const CddbSettings& settings, QWidget* parent,
                const CddbSession::Hooks& hooks) {
  TfrmCDDBDlg dlg(settings, parent);
  dlg.SetHooks(hooks);
  if (RunModal(dlg) != QDialog::Accepted) return false;
  list.append(dlg.FArtist + QStringLiteral(" / ") + dlg.FAlbum);
  list.append(dlg.FTracks);
  return true;
}

CddbSettings StoredCddbSettings(const QString& drive) {
  CddbSettings s;
  s.drive = drive;
  const TRegistryCenter* store = GetSettings();
  // A server field left empty means the default server.
  const QString server = settings::Get<settings::Server>(store);
  s.server = server.isEmpty() ? settings::Server::Default() : server;
  s.proxy = settings::WebProxy(settings::TWithoutProxy::Direct);
  return s;
}
