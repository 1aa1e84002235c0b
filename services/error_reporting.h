#pragma once
// The program's error reporting: an exception that escapes an event handler is caught by the
// application object and shown in the error-report window instead of ending the program; a
// report left behind by a fatal signal is offered at the next start. A report the user chooses
// to send is packed with the program's details (and a screenshot when asked) and posted.
#include <QApplication>
#include <QString>

#include "services/frm_error_window.h"

class TReportingApplication : public QApplication {
 public:
  TReportingApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Where reports go, and where fatal-signal reports are left (the per-user "Reports" folder).
void SetErrorReportAddress(const QString& address);
QString ErrorReportAddress();
QString CrashReportFolder();

// The report text of a message: program, version, time, system, and the message.
QString ReportText(const QString& message, const QString& details = {});

// Handles one exception (message; hasException false for something that is no exception):
// the window, then, when chosen, the report is sent (when the window itself failed, only after
// the user's Yes to a plain question). Answers whether it was sent.
bool ReportException(const QString& message, bool hasException = true);

// Posts a record (with the screenshot of the program's main window when asked); false with the
// reason in *error when it could not be sent.
bool SendErrorReport(const TExceptionRecord& record, QString* error = nullptr);

// Offers every report that a fatal signal left in folder, one window each, then removes it
// (a report whose sending failed is kept for the next start). Answers how many were sent.
int OfferPendingReports(const QString& folder);
