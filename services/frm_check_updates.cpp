/*
 * Runs one update check in a modal dialog, from the question to the web server up to the note that
 * tells where the installer was saved. The constructor builds the widgets, hangs its handlers on a
 * TmxWebUpdate object and starts a half-second timer; StartCheck then gives that object the
 * address and version, and from there the handlers drive the labels, bars and message boxes.
 * FAutomatic decides whether an ending without news is silent, while FErrorReported holds a check
 * to one error message and mutes errors after a cancel. Texts must be registered before they are
 * looked up, so both dialogs do that first.
 */
#include "services/frm_check_updates.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "controls/form_teardown.h"
#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/plain_text.h"
#include "controls/themed_controls.h"
#include "core/common/globals.h"
#include "core/settings/registry_center.h"
#include "core/settings/web_proxy.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"
#include "platform/shell/folders.h"
#include "services/version.h"
#include "services/web_pages.h"

namespace {

const QString kForm = QString::fromLatin1(TfrmCheckUpdates::kForm);
const QString kInfoForm = QStringLiteral("frm_ShowInfoUpdate");

// The static local makes the lambda run on the first call only, so the constructor and
// MakeUpdateInfoWindow can both call this without registering twice. The captions are keyed by the
// object names given to the widgets: renaming a widget means renaming its entry here.
void RegisterTexts() {
  static const bool registered = [] {
    lang::RegisterCaptions(kForm, {{TfrmCheckUpdates::kForm, "Check for updates", "Provera novih verzija"},
                                   {"Label1", "Check for updates", "Provera novih verzija"},
                                   {"Label2", "Checking...", "Provera..."},
                                   {"CloseBtn", "&Cancel", "&Otkaži"}});
    lang::RegisterTexts(
        kForm,
        {{TfrmCheckUpdates::IDS_1, "Downloading...", "Preuzimanje..."},
         {TfrmCheckUpdates::IDS_2, "Error accessing data from the web!",
          "Greška pri pristupu podacima na vebu!"},
         {TfrmCheckUpdates::IDS_3, "Are you sure you want to abort downloading?",
          "Da li sigurno želite da prekinete preuzimanje?"},
         {TfrmCheckUpdates::IDS_4, "New version: %s", "Nova verzija: %s"},
         {TfrmCheckUpdates::IDS_5, "There is new version of software available for ",
          "Dostupna je nova verzija programa za "},
         {TfrmCheckUpdates::IDS_6, "download at the Mirefold Software website.",
          "preuzimanje sa veb sajta Mirefold Software."},
         {TfrmCheckUpdates::IDS_7, "Do you want to see what's new?", "Da li želite da vidite šta je novo?"},
         {TfrmCheckUpdates::IDS_8, "You have the latest version", "Imate najnoviju verziju"},
         {TfrmCheckUpdates::IDS_9, "&Close", "&Zatvori"},
         {TfrmCheckUpdates::IDS_10, "Error executing downloaded file!",
          "Greška pri pokretanju preuzete datoteke!"},
         {TfrmCheckUpdates::IDS_11, "Current version: %s", "Trenutna verzija: %s"},
         {TfrmCheckUpdates::IDS_12,
          "The new version was saved as\n%s\n\nIt was not made executable. Check the file (for example its "
          "source and checksum), make it executable yourself, then close the program and install it.",
          "Nova verzija je sačuvana kao\n%s\n\nDatoteka nije označena kao izvršna. Proverite je (na primer "
          "njen izvor i kontrolni zbir), sami je označite kao izvršnu, pa zatvorite program i instalirajte je."},
         {TfrmCheckUpdates::IDS_13, "The new version could not be saved: %s",
          "Nova verzija nije mogla da se sačuva: %s"}});
    lang::RegisterCaptions(kInfoForm, {{"frm_ShowInfoUpdate", "What's new", "Šta je novo"},
                                       {"btn_OK", "&Download", "&Preuzmi"},
                                       {"btn_Cancel", "&Cancel", "&Otkaži"}});
    return true;
  }();
  (void)registered;
}

QString Text(int id) { return lang::Text(kForm, id); }
// Puts the value where the text has %s: IDS_4 with 2.1 reads "New version: 2.1". The inserted
// value is not searched again, so a %s inside a file name or an error text stays as it is.
QString WithValue(int id, const QString& value) {
  return Text(id).replace(QLatin1String("%s"), value);
}

// A browser that shows the page as it came and fetches nothing it names: every resource is an
// empty one (an answer of none would let the document read the file itself).
// The page comes from the network: it reads nothing, neither from the network nor from a file.
// The answer is never empty: for an empty picture the layout would read the named file itself.
class TPageBrowser : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int type, const QUrl&) override {
    if (type != QTextDocument::ImageResource) return QStringLiteral(" ");
    QImage none(1, 1, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels; without the fill the placeholder could show up as a
    // coloured dot.
    none.fill(Qt::transparent);
    return none;
  }
};

}  // namespace

// Whole days come from the local calendar dates and the fraction from the local clock, so a
// daylight-saving change does not shift the count. 18:00 on 1 January 1900 is 2 days after the
// epoch date plus 64800000 / 86400000, which gives 2.75.
double DateTimeToDays(const QDateTime& when) {
  static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
  const QDateTime local = when.toLocalTime();
  return double(epoch.date().daysTo(local.date())) + local.time().msecsSinceStartOfDay() / 86400000.0;
}

// The comparison is strict: with a last check at 45000.25 the next is not yet due at 45001.25, but
// is at 45001.5. The finite test matters for minus infinity, which would otherwise make a check
// due at every start.
bool AutoCheckDue(bool autoCheck, double lastAutoCheck, const QDateTime& now) {
  return autoCheck && std::isfinite(lastAutoCheck) && DateTimeToDays(now) > lastAutoCheck + 1;
}

// Both settings and the handlers below are held by reference or through this, so the settings
// table must outlive the window.
TfrmCheckUpdates::TfrmCheckUpdates(TKeyValues& settings, TStart start, QWidget* parent)
    : QDialog(parent), FSettings(settings), FServer(kUpdateServer),
      wupd(std::make_unique<TmxWebUpdate>()) {
  FAutomatic = start == TStart::Automatic;
  RegisterTexts();
  setObjectName(kForm);
  setProperty(kHelpContextProperty, kHelpContext);

  Panel1 = new TmbTBXPanel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Image1 = new QLabel(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(48, 48));
  Label1 = new QLabel(Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont title = Label1->font();
  title.setBold(true);
  title.setPointSizeF(title.pointSizeF() * 1.4);
  Label1->setFont(title);
  auto* Shape1 = new QFrame(Panel1);
  Shape1->setObjectName(QStringLiteral("Shape1"));
  Shape1->setFixedHeight(3);
  Shape1->setAutoFillBackground(true);
  QPalette navy = Shape1->palette();
  navy.setColor(QPalette::Window, QColor(0, 0, 0x80));
  Shape1->setPalette(navy);

  // Makes the value labels, which get no registered caption apart from Label2; their texts are set
  // in code as the check goes on.
  const auto centred = [this](const char* name) {
    auto* l = new QLabel(Panel1);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    // What the server says (versions, addresses, file names) is shown as it came, never as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
  };
  Label2 = centred("Label2");
  Label4 = centred("Label4");
  Label4->setMinimumWidth(360);
  Label5 = centred("Label5");
  Label3 = centred("Label3");
  Label3->hide();
  JvWaitingGradient1 = new TmbTBXProgressBar(Panel1);
  JvWaitingGradient1->setObjectName(QStringLiteral("JvWaitingGradient1"));
  // A range from 0 to 0 turns the bar into a busy indicator, as nobody knows how long the server
  // takes to answer. The download has its own bar with percentages.
  JvWaitingGradient1->setRange(0, 0);
  JvWaitingGradient1->setTextVisible(false);
  JvWaitingGradient1->hide();
  mbTBXProgressBar1 = new TmbTBXProgressBar(Panel1);
  mbTBXProgressBar1->setObjectName(QStringLiteral("mbTBXProgressBar1"));
  mbTBXProgressBar1->setRange(0, 100);
  mbTBXProgressBar1->hide();
  CloseBtn = new TmbTBXButton(this);
  CloseBtn->setObjectName(QStringLiteral("CloseBtn"));

  auto* head = new QVBoxLayout;
  head->addWidget(Label1);
  head->addWidget(Shape1);
  auto* top = new QHBoxLayout;
  top->addWidget(Image1, 0, Qt::AlignTop);
  top->addLayout(head, 1);
  auto* panel = new QVBoxLayout(Panel1);
  panel->setContentsMargins(16, 16, 16, 16);
  panel->addLayout(top);
  panel->addSpacing(16);
  for (QWidget* w : std::initializer_list<QWidget*>{Label2, Label4, JvWaitingGradient1, Label3,
                                                    mbTBXProgressBar1, Label5})
    panel->addWidget(w);
  panel->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(CloseBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel1, 1);
  layout->addLayout(buttons);
  // As high as what it shows: the progress bars make it taller when they appear.
  setMinimumWidth(465);

  // Comes after the widgets exist and have their names, since the captions are matched to them.
  // Label5 and Label4 are filled afterwards with values known only at run time.
  ApplyFormTexts(this);
  Label5->setText(WithValue(IDS_11, GetVersionString()));
  // The window has not been laid out yet, so the label's width means nothing here; 360 is the
  // minimum width it was given above. Later texts are shortened to its real width.
  Label4->setText(Label4->fontMetrics().elidedText(kUpdateServer, Qt::ElideMiddle, 360));

  wupd->Options = TmxWebUpdate::uoRunUpdate | TmxWebUpdate::uoOverwrite;
  // The settings' proxy where one is set; otherwise the environment's.
  wupd->Proxy = settings::WebProxy(FSettings, settings::TWithoutProxy::EnvironmentProxy);
  wupd->DownloadFolder = shell::UserDataFolder() + QStringLiteral("Update");
  // The time is stamped from this early hook and not from a result handler, so it does not depend
  // on what the check finds. A check the user starts sets it too, and so puts off the next
  // automatic one.
  wupd->OnBeforeGetInfo = [this] {
    settings::Set<settings::LastAutoCheck>(FSettings, DateTimeToDays(QDateTime::currentDateTime()));
  };
  wupd->OnUpdateAvailable = [this](const QString& a, const QString& n, bool& can) {
    wupdUpdateAvailable(a, n, can);
  };
  wupd->ShowInfoWindow = [this](const QString& address, const QByteArray& page) {
    return ShowUpdateInfo(address, page, this);
  };
  // A declined page ends the whole window; after an accepted one there is nothing to do here, as
  // the download handlers take over.
  wupd->OnAfterShowInfo = [this](bool ok) {
    if (!ok) done(QDialog::Rejected);
  };
  wupd->OnBeforeDownload = [this](const QString& file) {
    Label2->setText(Text(IDS_1));
    Label4->setText(Label4->fontMetrics().elidedText(file, Qt::ElideMiddle, Label4->width()));
    // Shortening may drop the middle of the name, so the tool tip carries it whole.
    Label4->setToolTip(PlainToolTip(file));
    Label3->show();
    mbTBXProgressBar1->show();
  };
  wupd->OnDownload = [this](qint64 total, qint64 downloaded) { wupdDownload(total, downloaded); };
  wupd->OnAfterDownload = [this](const QString&) {
    Label3->hide();
    mbTBXProgressBar1->hide();
  };
  wupd->OnNoUpdateFound = [this] { wupdNoUpdateFound(); };
  wupd->OnDownloadError = [this] { wupdDownloadError(); };
  wupd->OnUpdateReady = [this](const QString& file, const QString&) { wupdUpdateReady(file); };

  connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
  // The timer can fire only from a running event loop, so no handler reaches the window while it
  // is still being built. Being single-shot, it asks the server once.
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setSingleShot(true);
  Timer1->setInterval(500);
  connect(Timer1, &QTimer::timeout, this, [this] { StartCheck(); });
  Timer1->start();
}

// The handlers inside wupd use this and its labels. Aborting here ends a transfer while those
// labels still exist: the members go after this body, and the child widgets only in the base class
// destructor.
TfrmCheckUpdates::~TfrmCheckUpdates() {
  DisconnectChildren(this);
  wupd->Abort();
}

// Stopping the timer first keeps a direct call from being followed by a second check when the half
// second is over. FServer is read here, so SetServer has an effect only before this call.
void TfrmCheckUpdates::StartCheck() {
  Timer1->stop();
  wupd->URL = FServer + QStringLiteral("/updates/vtnxfree.html?ed=free&ver=") + GetVersionString();
  wupd->Version = GetVersionString();
  Label4->setText(Label4->fontMetrics().elidedText(wupd->URL, Qt::ElideMiddle, Label4->width()));
  JvWaitingGradient1->show();
  wupd->CheckForUpdate();
}

// Hiding a hidden bar does nothing, so handlers may call this again through ShowOutcome.
void TfrmCheckUpdates::StopWaiting() { JvWaitingGradient1->hide(); }

void TfrmCheckUpdates::ShowOutcome(const QString& text) {
  StopWaiting();
  Label2->setText(text);
}

// Hands the user's answer back through canUpdate. FAutomatic is not looked at, so a check at
// program start asks this question as well. On No the transfer object is aborted before the window
// closes, so that it does not go on working for a closed window.
void TfrmCheckUpdates::wupdUpdateAvailable(const QString&, const QString& newer, bool& canUpdate) {
  // The status line ("Checking...") tells what the check found.
  ShowOutcome(WithValue(IDS_4, newer));
  const QString question = Text(IDS_5) + QStringLiteral("\n") + Text(IDS_6) +
                           QStringLiteral("\n\n") + Text(IDS_7);
  canUpdate = dialogs::MessageDlg(question, dialogs::mtWarning, dialogs::mbYesNo, this) ==
              dialogs::mrYes;
  if (!canUpdate) {
    wupd->Abort();
    done(QDialog::Rejected);
  }
}

// Both sizes are rounded to whole KB: 1536 of 10240 bytes reads "2 / 10 KB" and puts the bar at
// 15. With a total of 0 the division is skipped; the bar keeps its place while the label still
// counts.
void TfrmCheckUpdates::wupdDownload(qint64 total, qint64 downloaded) {
  Label3->setText(QStringLiteral("%1 / %2 KB")
                      .arg(std::llround(downloaded / 1024.0))
                      .arg(std::llround(total / 1024.0)));
  if (total != 0)
    mbTBXProgressBar1->setValue(int(std::llround(double(downloaded) / double(total) * 100)));
}

// An automatic check vanishes here without changing any text. For the user the window stays open
// with the result, and its button now reads Close; CloseBtnClick asks its question only while wupd
// is busy.
void TfrmCheckUpdates::wupdNoUpdateFound() {
  StopWaiting();
  if (FAutomatic) {
    done(QDialog::Rejected);
    return;
  }
  ShowOutcome(Text(IDS_8));
  CloseBtn->setText(Text(IDS_9));
}

// Cases are tried in order of weight: an error already reported or a cancel ends it at once, then
// a file that could not be written is told even in an automatic check, then any other failure
// closes an automatic check silently. Only a check by the user gets to the network message.
void TfrmCheckUpdates::wupdDownloadError() {
  StopWaiting();
  if (FErrorReported) return;
  // Set before any message box opens, because a box runs its own event loop and a second error
  // could arrive while it is up.
  FErrorReported = true;  // one message for one check
  // A download the user asked for that could not be written is always reported, as what it
  // is (a full disk is no network error).
  const QString fileError = wupd->FileError();
  if (!fileError.isEmpty()) {
    const QString message = WithValue(IDS_13, fileError);
    ShowOutcome(message);
    dialogs::MessageDlg(message, dialogs::mtError, dialogs::mbOK, this);
    // An automatic check has no more to show once the message is read; a window the user opened
    // stays, with the message on its status line.
    if (FAutomatic) done(QDialog::Rejected);
    return;
  }
  if (FAutomatic) {
    done(QDialog::Rejected);
    return;
  }
  // The check has ended: the status line says why, and the window closes with Close.
  ShowOutcome(Text(IDS_2));
  CloseBtn->setText(Text(IDS_9));
  dialogs::MessageDlg(Text(IDS_2), dialogs::mtError, dialogs::mbOK, this);
}

// The only ending here that gives Accepted; the other handlers that close the window do so with
// Rejected. The note comes first and blocks, so the window is still behind it as its parent.
void TfrmCheckUpdates::wupdUpdateReady(const QString& fileName) {
  dialogs::MessageDlg(WithValue(IDS_12, QDir::toNativeSeparators(fileName)),
                      dialogs::mtInformation, dialogs::mbOK, this);
  accept();
}

// The question appears only while wupd is busy; otherwise the button closes at once. Any answer
// but Yes leaves the transfer running.
void TfrmCheckUpdates::CloseBtnClick() {
  if (wupd->Busy() &&
      dialogs::MessageDlg(Text(IDS_3), dialogs::mtConfirmation, dialogs::mbYesNo, this) !=
          dialogs::mrYes)
    return;
  StopWaiting();
  // Marks the error as already told, so that an error raised by the abort on the next line opens
  // no message box.
  FErrorReported = true;
  wupd->Abort();
  // Calls done() and not reject(), which would lead back into this method if wupd were still busy.
  done(QDialog::Rejected);
}

void TfrmCheckUpdates::reject() {
  // Esc and the window's close button go through the same question as Cancel.
  if (wupd->Busy()) {
    // If the user answers No, CloseBtnClick returns without done() and the window stays open.
    CloseBtnClick();
    return;
  }
  QDialog::reject();
}

void TfrmCheckUpdates::closeEvent(QCloseEvent* event) {
  wupd->Abort();
  QDialog::closeEvent(event);
}

// The returned pointer owns the window although it may also have a parent, so it must be released
// before that parent is destroyed, or the window would be deleted twice. Texts are registered here
// too, because this window can be made without the check window.
std::unique_ptr<QDialog> MakeUpdateInfoWindow(const QString& address, const QByteArray& page, QWidget* parent) {
  RegisterTexts();
  auto window = std::make_unique<QDialog>(parent);
  QDialog& dlg = *window;
  dlg.setObjectName(kInfoForm);
  auto* WebBrowser = new TPageBrowser(&dlg);
  WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
  // A click on a link leaves the page as it is; the browser does not move on to the address.
  WebBrowser->setOpenLinks(false);
  if (PageRenderable(page))
    WebBrowser->setHtml(QString::fromUtf8(page));
  else
    WebBrowser->setPlainText(PageTextWithoutMarkup(page));
  WebBrowser->setToolTip(PlainToolTip(address));
  auto* btn_OK = new TmbTBXButton(&dlg);
  btn_OK->setObjectName(QStringLiteral("btn_OK"));
  // Enter therefore means Download, while Esc rejects like Cancel.
  btn_OK->setDefault(true);
  auto* btn_Cancel = new TmbTBXButton(&dlg);
  btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));
  QObject::connect(btn_OK, &QPushButton::clicked, &dlg, &QDialog::accept);
  QObject::connect(btn_Cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btn_OK);
  buttons->addWidget(btn_Cancel);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(&dlg);
  layout->addWidget(WebBrowser, 1);
  layout->addLayout(buttons);
  dlg.resize(530, 453);
  dlg.setProperty(kHelpContextProperty, TfrmCheckUpdates::kHelpContext);
  ApplyFormTexts(&dlg);
  return window;
}

// Any way of leaving the window other than Download, closing it included, counts as a refusal.
bool ShowUpdateInfo(const QString& address, const QByteArray& page, QWidget* parent) {
  const std::unique_ptr<QDialog> dlg = MakeUpdateInfoWindow(address, page, parent);
  return RunModal(*dlg) == QDialog::Accepted;
}

// The window lives on the stack, so the updater and its handlers end with this call, whatever
// state the check is in.
int ShowCheckUpdates(bool automatic, TKeyValues& settings, QWidget* parent) {
  TfrmCheckUpdates dlg(settings, automatic ? TfrmCheckUpdates::TStart::Automatic : TfrmCheckUpdates::TStart::ByUser,
                       parent);
  return RunModal(dlg);
}
