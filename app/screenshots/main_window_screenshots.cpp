/*
 * Drives the caller's live main window and saves what it shows. The selection is cleared first,
 * then the window is stretched for the toolbox and set back to its size, then each theme gives a
 * picture of the tool bars and one of a hint, and last the image browser is shown on a temporary
 * folder. Every change is followed by Settle(), since a grab straight after it could catch the
 * window before it is laid out and painted. The original theme is back before the browser is
 * photographed.
 */
#include "app/screenshots/shot_support.h"
#include "app/screenshots/main_window_screenshots.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QImage>
#include <QTimer>
#include <QToolBar>
#include <cstdio>

#include "controls/hint_window.h"
#include "controls/theme.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "workspace/document/frm_doc.h"
#include "workspace/main/frm_veltrane_main.h"
#include "workspace/pictures/frm_image_browser.h"

namespace {

using shots::SavePixmap;
using shots::Settle;

// replace() changes the string in place, so it works on a copy: "High Contrast" becomes
// "High_Contrast".
QString FileSuffix(const QString& theme) { return QString(theme).replace(u' ', u'_'); }

// The area of the window the visible tool bars take, as one band across the window.
QRect ToolbarBand(const QMainWindow& window) {
  // Unites the bars that sit directly in the window. A bar inside another widget has its geometry
  // in that widget's coordinates and would spoil the union.
  QRect band;
  for (QToolBar* bar : window.findChildren<QToolBar*>())
    if (bar->isVisible() && bar->parentWidget() == &window) band |= bar->geometry();
  if (band.isEmpty()) return {};
  // Takes the full width and two more pixels above and below, cut to the window: bars from y = 24
  // with height 60 give a band from y = 22 with height 64.
  return QRect(0, band.top(), window.width(), band.height()).adjusted(0, -2, 0, 2) & window.rect();
}

// Makes the window taller until the toolbox's scroll box needs no scroll bar (at most 2400
// pixels high).
void FitToolbox(QMainWindow& window) {
  auto* dock = window.findChild<QDockWidget*>(QStringLiteral("TBToolbox"));
  if (!dock) return;
  // The first pass keeps the present height, so a window that is already tall enough does not
  // grow. From 780 the heights run 820, 860 and so on up to 2380. The window stays tall
  // afterwards, and the caller has to set its size back.
  for (int height = window.height(); height <= 2400; height += 40) {
    window.resize(window.width(), height);
    Settle(120);
    bool scrolled = false;
    for (QScrollArea* area : dock->findChildren<QScrollArea*>())
      if (area->isVisible() && area->verticalScrollBar()->maximum() > 0) scrolled = true;
    if (!scrolled) return;
  }
}

// Hovers the tool bar button of name and waits for the themed hint; the window's picture with
// the hint painted where it shows.
QPixmap HoverHint(QMainWindow& window, const QString& name) {
  // An action can sit on several bars, so the button is looked for only on visible ones, by the
  // action's object name.
  QWidget* button = nullptr;
  for (QToolBar* bar : window.findChildren<QToolBar*>()) {
    if (!bar->isVisible()) continue;
    for (QAction* a : bar->actions())
      if (a->objectName() == name)
        if (QWidget* w = bar->widgetForAction(a); w && w->isVisible()) button = w;
    if (button) break;
  }
  TmbTBXHint* hint = TmbTBXHint::Active();
  // A null picture tells the caller that there is nothing to save.
  if (!button || !hint) return {};
  hint->CancelHint();
  // The pointer first leaves the button, so that coming back starts a new hint.
  {
    QWidget* away = window.centralWidget() ? window.centralWidget() : &window;
    // The events are made up and sent straight to the widgets, so the real pointer does not move
    // and its place on the screen does not matter.
    QMouseEvent leave(QEvent::MouseMove, QPointF(1, 1), QPointF(away->mapToGlobal(QPoint(1, 1))), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(away, &leave);
  }
  const QPoint local = button->rect().center() + QPoint(2, 4);
  const QPoint global = button->mapToGlobal(local);
  QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(global), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(button, &move);
  // Waits for the hint's own pause and 400 more, so that the hint has come up before the window is
  // grabbed.
  Settle(TmbTBXHint::HintPause + 400);
  TmbTBXHintWindow* tip = hint->Window();
  QPixmap shot = window.grab();
  if (tip && tip->isVisible()) {
    QPainter p(&shot);
    // The hint is a window of its own and missing from the window's grab, so it is painted in at
    // the difference of the two screen positions: a hint at (340, 190) over a window at (100, 50)
    // goes to (240, 140).
    p.drawPixmap(tip->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0)), tip->grab());
  } else {
    // Only reported: the picture is still returned, without a hint.
    std::fprintf(stderr, "no hint for %s\n", qPrintable(name));
  }
  hint->CancelHint();
  return shot;
}

// A few pictures in folder: skies of different colours with a sun, and a design file.
void WriteSamplePictures(const QString& folder) {
  const struct { const char* name; QColor top, bottom; } rows[] = {
      {"Sunset.jpg", QColor(250, 120, 60), QColor(60, 30, 90)},
      {"Harbour.png", QColor(90, 160, 230), QColor(20, 60, 120)},
      {"Meadow.jpg", QColor(160, 220, 250), QColor(60, 140, 50)},
      {"Night sky.bmp", QColor(10, 10, 40), QColor(40, 40, 90)},
      {"Snow.jpg", QColor(230, 235, 245), QColor(170, 180, 200)}};
  int i = 0;
  for (const auto& r : rows) {
    QImage image(480, 320, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
      // RGB32 keeps one 32-bit QRgb for each pixel, which is what makes this cast fit.
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      // The share of the bottom colour, from 0 in the first row to just under 1 in the last. Half
      // way down the sunset, red is 250 * 0.5 + 60 * 0.5 = 155.
      const double f = double(y) / image.height();
      const QRgb c = qRgb(int(r.top.red() * (1 - f) + r.bottom.red() * f), int(r.top.green() * (1 - f) + r.bottom.green() * f),
                          int(r.top.blue() * (1 - f) + r.bottom.blue() * f));
      for (int x = 0; x < image.width(); ++x) line[x] = c;
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 220, 90));
    // The sun moves 60 pixels to the right with each picture, from x = 120 to 360, so the
    // thumbnails are easy to tell apart.
    p.drawEllipse(QPoint(120 + 60 * i, 110), 50, 50);
    // Painting is finished before the image is saved; save() then picks the file format from the
    // name's extension.
    p.end();
    image.save(QDir(folder).filePath(QLatin1String(r.name)));
    ++i;
  }
  // An empty subfolder, so that the browser has a folder to show beside the five pictures.
  QDir(folder).mkdir(QStringLiteral("Holidays"));
}

}  // namespace

int WriteMainWindowScreenshots(TfrmVeltraneMain& window, const QString& folder) {
  QDir().mkpath(folder);
  int written = 0;
  const QString original = CurrentTheme().Name();
  const QSize size = window.size();
  // Nothing selected: the commands on a selection are disabled.
  if (TfrmDoc* doc = window.GetActiveDocument()) {
    doc->Label().CurrentSide()->DeselectAll();
    doc->RefreshToolbox();
    doc->RefreshCommands();
  }
  Settle(200);

  FitToolbox(window);
  written += SavePixmap(window.grab(), folder, QStringLiteral("main_window_toolbox"));
  // FitToolbox() left the window tall, and the pictures from here on are meant to have the usual
  // size.
  window.resize(size);
  Settle(200);

  for (const QString& theme : {QStringLiteral("Vista"), QStringLiteral("Default"), QStringLiteral("Flat"),
                               QStringLiteral("Dark"), QStringLiteral("High Contrast")}) {
    // A theme that is not available is reported and passed over, which lowers the count by its two
    // pictures.
    if (!ThemeNames().contains(theme)) {
      std::fprintf(stderr, "no theme %s\n", qPrintable(theme));
      continue;
    }
    ApplyTheme(theme);
    Settle(300);
    // Measured again for each theme, as the bars may change height with it.
    const QRect band = ToolbarBand(window);
    if (!band.isEmpty()) written += SavePixmap(window.grab(band), folder, QStringLiteral("toolbars_") + FileSuffix(theme));
    const QPixmap hinted = HoverHint(window, QStringLiteral("AInsertCircledText"));
    if (!hinted.isNull())
      written += SavePixmap(hinted, folder, QStringLiteral("hint_circled_text_") + FileSuffix(theme));
  }
  ApplyTheme(original);
  Settle(200);

  // The image browser on a folder of sample pictures, in its dock and alone at a larger size.
  QTemporaryDir pictures;
  auto* browser = window.findChild<TfrmImageBrowser*>();
  if (browser && pictures.isValid()) {
    WriteSamplePictures(pictures.path());
    // Noted so that a former folder can be set again before the temporary one is deleted on
    // return.
    const QString before = browser->RootFolder();
    browser->SetRootFolder(pictures.path());
    // Much longer than the other waits, to let the browser fill from the new folder.
    Settle(1500);
    written += SavePixmap(window.grab(), folder, QStringLiteral("image_browser_in_dock"));
    if (auto* dock = window.findChild<QDockWidget*>(QStringLiteral("TBImageBrowser")))
      written += SavePixmap(dock->grab(), folder, QStringLiteral("image_browser_dock"));
    if (!before.isEmpty()) browser->SetRootFolder(before);
  }
  return written;
}
