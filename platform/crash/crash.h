#pragma once
// Error reports. A fatal signal (a memory fault, an abort) cannot show a window in the process
// it hits: the handler writes a report with the signal and a backtrace into the reports folder
// and lets the process end; the next start finds the report and offers to send it. A report is
// sent as a ZIP file (the report text and, when chosen, a screenshot) in a multipart POST.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "platform/http/http_client.h"

namespace crash {

// Installs the handler of SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT; reports go to folder
// (created now). The handler runs on a stack of its own, so a stack overflow leaves a report
// too; the report names the program, the crash time (UTC), the signal and the backtrace. Call
// once at start, on the main thread; later calls change the folder.
void InstallFatalSignalHandler(const QString& folder);

// Reports left behind by fatal signals in folder, oldest first.
QStringList PendingReports(const QString& folder);

// A report ready to send.
struct TReport {
  QString Text;                // the report text
  QByteArray ScreenshotPng;    // empty: no screenshot
};

// The ZIP file of a report: "report.txt" and, with a screenshot, "screenshot.png".
QByteArray PackReport(const TReport& report);
// The entries of a ZIP file by name (for tests and for reading a pack back); empty on damage.
QList<QPair<QString, QByteArray>> UnpackReport(const QByteArray& zip);

// Why a report was not sent.
enum class TSendFailure {
  None,          // sent
  NoConnection,  // the server (or the proxy) could not be found or reached
  Timeout,       // no answer in time
  HttpStatus,    // the server answered with a status other than 2xx (HttpStatus)
  Other,         // the network library failed otherwise
};

struct TSendResult {
  bool Ok = false;
  TSendFailure Failure = TSendFailure::Other;
  int HttpStatus = 0;
};

// Posts the report to url as multipart/form-data: every field as a part of its own (so no text
// of the user's can forge another field) and the ZIP as the file part "report", through proxy
// (see http::Proxy). The window stays responsive while it waits.
TSendResult SendReport(const QString& url, const QList<QPair<QString, QString>>& fields,
                       const QByteArray& zip, const http::Proxy& proxy, int timeoutMs = 30000);

}  // namespace crash
