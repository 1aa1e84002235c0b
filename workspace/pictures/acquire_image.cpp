#include "workspace/pictures/acquire_image.h"

#include <QApplication>
#include <QCursor>

#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"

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
    scanner::TScannedImage page = scanner::Acquire(request);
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
