/*
 * Turns exceptions and left-over crash files into reports the user may send. Both routes fill a
 * record, let ExceptionNotify show it, and then read the user's choice from that same record.
 * Sending packs the text and an optional screenshot into a zip and posts it to the current address
 * through the configured proxy. Failures come back as a readable reason and are shown in a message
 * box.
 */
#include "services/error_reporting.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QSysInfo>
#include <exception>

#include "core/settings/web_proxy.h"
#include "platform/crash/crash.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/shell/folders.h"
#include "services/version.h"
#include "services/web_pages.h"

namespace {

QString gAddress = kErrorReportAddress;
// 1 << 20 is 1,048,576 bytes; a longer crash file is cut off there.
constexpr qint64 kMaxPendingReport = 1 << 20;

QByteArray MainWindowScreenshot() {
  QWidget* w = ProgramMainWindow();
  // Without a main window the bytes stay empty and the report goes out with no screenshot.
  if (!w) return {};
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  w->grab().save(&buffer, "PNG");
  return png;
}

void NotSent(const QString& why) {
  // The texts carry a %s placeholder, which QString::arg would not fill, hence the replace.
  dialogs::MessageDlg(TfrmErrorWindow::FormText(TfrmErrorWindow::IDS_3).replace(QLatin1String("%s"), why),
                      dialogs::mtError, dialogs::mbOK);
}

// Why a report was not sent, in the program's language.
QString SendFailureText(const crash::TSendResult& sent) {
  switch (sent.Failure) {
    case crash::TSendFailure::HttpStatus:
      return TfrmErrorWindow::FormText(TfrmErrorWindow::IDS_7)
          .replace(QLatin1String("%s"), QString::number(sent.HttpStatus));
    case crash::TSendFailure::NoConnection:
      return TfrmErrorWindow::FormText(TfrmErrorWindow::IDS_8);
    case crash::TSendFailure::Timeout:
      return TfrmErrorWindow::FormText(TfrmErrorWindow::IDS_9);
    // No text of their own: these share the general one after the switch.
    case crash::TSendFailure::None:
    case crash::TSendFailure::Other:
      break;
  }
  return TfrmErrorWindow::FormText(TfrmErrorWindow::IDS_10);
}

// Whether the record is to be sent: the window's Send, or, when the window itself failed, the
// user's Yes to the plain question.
bool SendingChosen(const TExceptionRecord& record) {
  // Any other mode ends it here without a question; with DialogType 3 a Yes is needed as well.
  if (record.WebSendMode != 6) return false;
  if (record.DialogType != 3) return true;
  return dialogs::MessageDlg(TfrmErrorWindow::FormText(TfrmErrorWindow::IDS_5), dialogs::mtConfirmation,
                             dialogs::mbYesNo) == dialogs::mrYes;
}

// Sends a record the user chose to send; says why when it could not be sent.
bool SendChosen(const TExceptionRecord& record) {
  QString why;
  if (SendErrorReport(record, &why)) return true;
  NotSent(why);
  return false;
}

}  // namespace

TReportingApplication::TReportingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TReportingApplication::notify(QObject* receiver, QEvent* event) {
  // Exceptions must not travel through Qt's event loop, so they stop here and the event counts as
  // not handled.
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ReportException(QString::fromUtf8(e.what()));
  } catch (...) {
    // Something that is not a std::exception has no message to read, so the report is marked as
    // having none.
    ReportException(QString(), false);
  }
  return false;
}

void SetErrorReportAddress(const QString& address) { gAddress = address; }
QString ErrorReportAddress() { return gAddress; }
QString CrashReportFolder() { return shell::UserDataFolder() + QStringLiteral("Reports"); }

QString ReportText(const QString& message, const QString& details) {
  QString text;
  text += QStringLiteral("Program: Quillora %1\n").arg(GetVersionString());
  // UTC, so the time reads the same whatever the sender's time zone.
  text += QStringLiteral("Time: %1\n").arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
  text += QStringLiteral("System: %1 (%2), Qt %3\n")
              .arg(QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture(),
                   QString::fromLatin1(qVersion()));
  text += QStringLiteral("Message: %1\n").arg(message);
  if (!details.isEmpty()) text += QLatin1Char('\n') + details;
  return text;
}

bool SendErrorReport(const TExceptionRecord& record, QString* error) {
  crash::TReport report;
  report.Text = record.ReportText;
  if (!record.ReproduceText.isEmpty())
    report.Text += QStringLiteral("\nSteps to reproduce:\n") + record.ReproduceText + QLatin1Char('\n');
  // Grabbed now, at sending, so it shows the window as it looks at this moment and not when the
  // exception was thrown.
  if (record.SendOptions & kAttachScreenshot) report.ScreenshotPng = MainWindowScreenshot();
  const QByteArray zip = crash::PackReport(report);
  if (zip.isEmpty()) {
    // Nothing to post: an empty report is never sent (nor counted as sent).
    if (error) *error = TfrmErrorWindow::FormText(TfrmErrorWindow::IDS_6);
    return false;
  }
  // The proxy of the settings, as the update check uses it.
  const crash::TSendResult sent =
      crash::SendReport(gAddress, {StepsToReproduceField()}, zip,
                        settings::WebProxy(settings::TWithoutProxy::EnvironmentProxy));
  // On success *error is left untouched.
  if (!sent.Ok && error) *error = SendFailureText(sent);
  return sent.Ok;
}

bool ReportException(const QString& message, bool hasException) {
  TExceptionRecord record;
  record.HasException = hasException;
  record.Message = message;
  // Without an exception object the placeholder stands in the text, and message goes into the
  // record alone.
  record.ReportText = ReportText(hasException ? message : QStringLiteral("(no exception object)"));
  ExceptionNotify(record);
  // Nothing is posted unless SendingChosen agrees; false therefore means either declined or
  // failed.
  return SendingChosen(record) && SendChosen(record);
}

int OfferPendingReports(const QString& folder) {
  int sent = 0;
  for (const QString& path : crash::PendingReports(folder)) {
    QFile file(path);
    QByteArray bytes;
    // A file that cannot be opened leaves bytes empty and is still offered, with the general
    // message alone.
    if (file.open(QIODevice::ReadOnly)) bytes = file.read(kMaxPendingReport);
    file.close();
    TExceptionRecord record;
    record.Message = TfrmErrorWindow::FormText(TfrmErrorWindow::IDS_4);
    // Invalid UTF-8 turns into replacement characters, so a damaged report can still be shown.
    record.ReportText = ReportText(record.Message, QString::fromUtf8(bytes));
    ExceptionNotify(record);
    if (SendingChosen(record)) {
      // A report that could not be sent stays for the next start.
      if (!SendChosen(record)) continue;
      ++sent;
    }
    // Reached after a successful sending and after a refusal alike. Of three reports, one sent,
    // one declined and one failed, the answer is 1 and only the failed file remains.
    QFile::remove(path);
  }
  return sent;
}
