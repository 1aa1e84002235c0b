#pragma once
// What every part of the screenshot program shares: letting windows settle and writing their
// pictures.
#include <QPixmap>
#include <QString>

class QWidget;

namespace shots {

// Runs the event loop for ms milliseconds, so that layouts, paints and timers settle.
void Settle(int ms);
// Writes the picture as folder/name.png and says on standard error whether it was written.
// 1 when it was, else 0 (so that callers can count the pictures written).
int SavePixmap(const QPixmap& pixmap, const QString& folder, const QString& name);
// Shows the window when it is hidden, lets it settle for settleMs and writes its picture.
int SaveWidget(QWidget& w, const QString& folder, const QString& name, int settleMs = 150);

}  // namespace shots
