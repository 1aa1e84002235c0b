/*
 * Turns a scan request into one picture or nothing. AcquireImage first settles which device to
 * use, then AcquireWithProgress runs the blocking scan on a worker thread while a local event loop
 * on the calling thread keeps the windows alive. The two threads share two atomics, one for the
 * percentage and one for the cancel wish; the page and a caught exception are read only after the
 * worker has ended.
 */
#include "workspace/pictures/acquire_image.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <exception>
#include <memory>

#include "controls/frm_progress.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"
#include "workspace/pictures/frm_choose_scanner.h"

namespace {

const QString kForm = QStringLiteral("AcquireImage");
constexpr int kIdsUnable = 0;
constexpr int kIdsScanning = 1;
constexpr int kPollMs = 50;

void RegisterAcquireTexts() {
  static const bool registered = [] {
    lang::RegisterTexts(kForm, {{kIdsUnable, "Unable to acquire an image", "Nije moguće preuzeti sliku"},
                                {kIdsScanning, "Scanning...", "Skeniranje..."}});
    return true;
  }();
  (void)registered;
}

// Scans on a worker thread while the progress window shows how far the page is and its Cancel
// stops the scan (EScanCancelled); the windows keep painting meanwhile. Throws what the scan
// throws.
scanner::TScannedImage AcquireWithProgress(scanner::TScanRequest request) {
  std::atomic<bool> cancel{false};
  std::atomic<int> percent{0};
  // The caller's own cancel test is copied into the lambda before the member is replaced, so both
  // it and the progress window can stop the scan.
  request.Cancelled = [&cancel, asked = request.Cancelled] { return cancel.load() || (asked && asked()); };
  request.Progress = [&percent](int p) { percent.store(p); };
  scanner::TScannedImage page;
  std::exception_ptr error;
  std::unique_ptr<QThread> worker(QThread::create([&] {
    try {
      page = scanner::Acquire(request);
    } catch (...) {
      // An exception must not leave the thread function; it is kept here and thrown again on the
      // calling thread.
      error = std::current_exception();
    }
  }));
  QEventLoop loop;
  QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
  constexpr int kSteps = 100;
  ShowProgress(lang::Text(kForm, kIdsScanning), kSteps);
  int shown = 0;
  QTimer poll;
  poll.setInterval(kPollMs);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    // The window only knows single steps, so the difference is stepped through: going from 10 to
    // 30 percent makes 20 steps, and reports above 100 are cut to 100.
    for (const int now = std::min(percent.load(), kSteps); shown < now; ++shown) StepProgress();
    // This only asks the scan to stop; the loop goes on until the worker has really finished.
    if (ProgressCancelled()) cancel = true;
  });
  worker->start();
  poll.start();
  if (!worker->isFinished()) loop.exec();
  poll.stop();
  // After this wait the worker no longer touches page, error or the atomics on this stack.
  worker->wait();
  HideProgress();
  if (error) std::rethrow_exception(error);
  return page;
}

}  // namespace

std::optional<scanner::TScannedImage> AcquireImage(QWidget* parent,
                                                   const scanner::TScanRequest& request) {
  RegisterAcquireTexts();
  const QString unable = lang::Text(kForm, kIdsUnable);
  const bool cursor = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  try {
    scanner::TScanRequest wanted = request;
    if (wanted.Device.isEmpty()) {
      // The only scanner, or the one the user chooses of several.
      if (cursor) QApplication::setOverrideCursor(Qt::WaitCursor);
      QList<scanner::TScanDevice> devices;
      try {
        devices = scanner::ListDevices();
      } catch (...) {
        // Override cursors are stacked, so the wait cursor must come off on the error path too,
        // before the message appears.
        if (cursor) QApplication::restoreOverrideCursor();
        throw;
      }
      if (cursor) QApplication::restoreOverrideCursor();
      if (devices.size() > 1) {
        wanted.Device = ChooseScanner(devices, parent);
        // An empty name from the chooser means the user cancelled, so no scan is started.
        if (wanted.Device.isEmpty()) return std::nullopt;
      } else if (devices.size() == 1) {
        wanted.Device = devices.first().Name;
      }
    }
    return AcquireWithProgress(wanted);
  } catch (const scanner::EScanCancelled&) {
  } catch (const std::exception& e) {
    dialogs::ShowError(unable + QStringLiteral(":\n") + QString::fromStdString(e.what()), parent);
  }
  return std::nullopt;
}
