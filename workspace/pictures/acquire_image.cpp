#include "workspace/pictures/acquire_image.h"

#include <QApplication>
#include <QCursor>

#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"
#include "workspace/pictures/frm_choose_scanner.h"

namespace {

const QString kForm = QStringLiteral("AcquireImage");
constexpr int kIdsUnable = 0;

QString UnableText() {
  static const bool registered = [] {
    lang::RegisterTexts(kForm, {{kIdsUnable, "Unable to acquire an image",
                                 "Nije moguće preuzeti sliku"}});
    return true;
  }();
  (void)registered;
  return lang::Text(kForm, kIdsUnable);
}

}  // namespace

std::optional<scanner::TScannedImage> AcquireImage(QWidget* parent,
                                                   const scanner::TScanRequest& request) {
  const QString unable = UnableText();
  const bool cursor = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  if (cursor) QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    scanner::TScanRequest wanted = request;
    if (wanted.Device.isEmpty()) {
      // The only scanner, or the one the user chooses of several.
      const QList<scanner::TScanDevice> devices = scanner::ListDevices();
      if (devices.size() > 1) {
        if (cursor) QApplication::restoreOverrideCursor();
        wanted.Device = ChooseScanner(devices, parent);
        if (wanted.Device.isEmpty()) return std::nullopt;
        if (cursor) QApplication::setOverrideCursor(Qt::WaitCursor);
      } else if (devices.size() == 1) {
        wanted.Device = devices.first().Name;
      }
    }
    scanner::TScannedImage page = scanner::Acquire(wanted);
    if (cursor) QApplication::restoreOverrideCursor();
    return page;
  } catch (const scanner::EScanCancelled&) {
    if (cursor) QApplication::restoreOverrideCursor();
  } catch (const std::exception& e) {
    if (cursor) QApplication::restoreOverrideCursor();
    dialogs::ShowError(unable + QStringLiteral(":\n") + QString::fromStdString(e.what()), parent);
  }
  return std::nullopt;
}
