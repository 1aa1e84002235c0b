/*
 * Paints the start picture and the program icon with QPainter, and shows the picture in a
 * borderless dialog that ends by itself. Showing the dialog starts a single-shot timer; its
 * timeout and a mouse press both lead to close(), which ends the modal run in ShowSplash. The
 * interval therefore has to be set before the dialog is shown, as ShowSplash does between
 * constructing the dialog and running it.
 */
#include "controls/modal_run.h"
#include "workspace/main/frm_splash.h"

#include <QGuiApplication>
#include <QIcon>
#include <algorithm>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>
#include <QTimer>

#include "workspace/main/main_texts.h"

TfrmSplash::TfrmSplash(QWidget* parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("frmSplash"));
  // ShowSplash keeps the dialog on the stack and still uses it after the modal run, so closing
  // must not delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFixedSize(420, 240);
  setStyleSheet(QStringLiteral("background: white;"));
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(0, 0, 420, 240);
  Image1->setPixmap(SplashPicture());
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(4, 216, 412, 20);
  QFont f(QStringLiteral("Tahoma"), 8);
  f.setBold(true);
  Label1->setFont(f);
  Label1->setAttribute(Qt::WA_TranslucentBackground);
  Label1->setStyleSheet(QStringLiteral("background: transparent; color: #20304a;"));
  Label1->setText(MainText(maintext::kSplashNotice));
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setSingleShot(true);
  Timer1->setInterval(3000);
  Timer1->setTimerType(Qt::PreciseTimer);
  connect(Timer1, &QTimer::timeout, this, &TfrmSplash::Timer1Timer);
  // move() takes the top left corner, so half the size, 210 x 120, is taken off the centre of the
  // free area. Without a screen the window stays where the system puts it.
  if (QScreen* s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - QPoint(210, 120));
}

QPixmap TfrmSplash::SplashPicture() {
  QPixmap pm(420, 240);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 420, 240);
  sky.setColorAt(0, QColor(0x1d, 0x3b, 0x6e));
  sky.setColorAt(1, QColor(0x4f, 0x8f, 0xd0));
  p.fillRect(pm.rect(), sky);
  // A disc with its hole and a reflection.
  const QPointF c(320, 110);
  QRadialGradient shine(c, 95, QPointF(290, 80));
  shine.setColorAt(0, QColor(250, 252, 255));
  shine.setColorAt(0.6, QColor(200, 215, 235));
  shine.setColorAt(1, QColor(150, 170, 200));
  QPainterPath disc;
  disc.addEllipse(c, 90, 90);
  QPainterPath hole;
  hole.addEllipse(c, 16, 16);
  p.setPen(QPen(QColor(255, 255, 255, 160), 2));
  p.setBrush(shine);
  // The hole is cut out of the path rather than painted over it, so the blue gradient shows
  // through the middle.
  p.drawPath(disc.subtracted(hole));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(120, 140, 170), 1));
  p.drawEllipse(c, 34, 34);
  // The name.
  QFont title(QStringLiteral("DejaVu Sans"), 30, QFont::Bold);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRect(24, 60, 260, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quillora"));
  QFont sub(QStringLiteral("DejaVu Sans"), 10);
  p.setFont(sub);
  p.setPen(QColor(220, 232, 250));
  p.drawText(QRect(26, 110, 260, 24), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Version %1").arg(QStringLiteral("5.2")));
  p.fillRect(QRect(0, 210, 420, 30), QColor(255, 255, 255, 215));
  return pm;
}

QIcon TfrmSplash::ProgramIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(size / 2.0, size / 2.0);
    // The half pixel leaves room for the outline: at size 16 the radius is 7.5 and the pen 1 wide,
    // so the stroke ends 8 from the centre, exactly at the edge.
    const double r = size / 2.0 - 0.5;
    QRadialGradient shine(c, r, QPointF(size * 0.35, size * 0.3));
    shine.setColorAt(0, QColor(250, 252, 255));
    shine.setColorAt(0.7, QColor(120, 160, 220));
    shine.setColorAt(1, QColor(40, 80, 150));
    QPainterPath disc;
    disc.addEllipse(c, r, r);
    QPainterPath hole;
    hole.addEllipse(c, r * 0.18, r * 0.18);
    p.setPen(QPen(QColor(30, 60, 120), std::max(1.0, size / 32.0)));
    p.setBrush(shine);
    p.drawPath(disc.subtracted(hole));
    icon.addPixmap(pm);
  }
  return icon;
}

void TfrmSplash::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TfrmSplash::mousePressEvent(QMouseEvent* event) {
  // A press on the picture label also arrives here, because a QLabel showing a pixmap leaves it to
  // its parent.
  Image1Click();
  event->accept();
}

void TfrmSplash::FormShow() { Timer1->start(); }
void TfrmSplash::Timer1Timer() { close(); }
void TfrmSplash::Image1Click() { close(); }

void ShowSplash(int intervalMs) {
  // Zero and negative intervals return before a window is built.
  if (intervalMs <= 0) return;
  TfrmSplash splash;
  splash.Timer()->setInterval(intervalMs);
  RunModal(splash);
  splash.update();
}
