/*
 * Turns widgets into PNG files, running a nested event loop first so that pending layout and paint
 * events are handled before the grab.
 */
#include "app/screenshots/shot_support.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace shots {

void Settle(int ms) {
  QEventLoop loop;
  // Queued before exec(), which blocks until this quit arrives.
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

int SavePixmap(const QPixmap& pixmap, const QString& folder, const QString& name) {
  const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
  const bool ok = pixmap.save(path);
  std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
  return ok ? 1 : 0;
}

int SaveWidget(QWidget& w, const QString& folder, const QString& name, int settleMs) {
  if (!w.isVisible()) w.show();
  Settle(settleMs);
  return SavePixmap(w.grab(), folder, name);
}

}  // namespace shots
