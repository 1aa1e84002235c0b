// Writes pictures of the program's windows into a folder: the main window with a design, the
// splash, and every dialog the main window opens so far (questions, messages, file choosers).
//   quillora_screenshots --out DIR [design file]
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QFileInfo>
#include "app/screenshots/shot_support.h"
#include "core/document/cd_label.h"
#include "controls/theme.h"
#include "controls/themed_controls.h"
#include <QIcon>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <cstdio>
#include <functional>

#include "core/settings/registry_center.h"
#include "core/settings/setting_names.h"
#include "platform/dialogs/message_dlg.h"
#include "app/screenshots/dialog_screenshots.h"
#include "workspace/document/frm_doc.h"
#include "app/screenshots/editor_screenshots.h"
#include "app/screenshots/form_screenshots.h"
#include "app/screenshots/main_window_screenshots.h"
#include "app/screenshots/picture_screenshots.h"
#include "app/screenshots/services_screenshots.h"
#include "platform/help/help.h"
#include "services/frm_tutorial_balloon.h"
#include <QDockWidget>
#include <QToolBar>
#include "workspace/main/frm_splash.h"
#include "workspace/main/frm_veltrane_main.h"
#include "workspace/main/main_actions.h"

namespace names = settings::names;

namespace {

QString g_out;

bool Save(QWidget* w, const QString& name) {
  const QString path = QDir(g_out).filePath(name + QStringLiteral(".png"));
  const bool ok = w->grab().save(path);
  std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
  return ok;
}

// The window with the tutorial balloon (a window of its own) drawn where it stands over it.
void SaveWithBalloon(QWidget& window, const QString& name) {
  QPixmap shot = window.grab();
  if (TfrmTutorialBalloon* balloon = TutorialBalloon(); balloon && balloon->isVisible()) {
    QPainter p(&shot);
    const QPoint at = window.mapFromGlobal(balloon->pos());
    if (!balloon->mask().isEmpty()) p.setClipRegion(balloon->mask().translated(at));
    p.drawPixmap(at, balloon->grab());
  }
  const QString path = QDir(g_out).filePath(name + QStringLiteral(".png"));
  const bool ok = shot.save(path);
  std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
}

// Runs action, which opens a modal window; the window is photographed and closed.
void ShotOfModal(const QString& name, const std::function<void()>& action) {
  QTimer::singleShot(600, [name] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      Save(w, name);
      w->close();
    } else {
      std::fprintf(stderr, "no window for %s\n", qPrintable(name));
    }
  });
  action();
}

using shots::Settle;

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillora"));
  if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
    QIcon::setThemeName(QStringLiteral("Adwaita"));
  QStringList args = QApplication::arguments();
  args.removeFirst();
  QString design;
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--out") && i + 1 < args.size()) g_out = args[++i];
    else design = args[i];
  }
  if (g_out.isEmpty()) g_out = QStringLiteral("screenshots");
  QDir().mkpath(g_out);

  {
    TfrmSplash splash;
    splash.show();
    Settle(300);
    Save(&splash, QStringLiteral("splash"));
  }

  TMainWindowOptions options;
  options.startTimer = false;
  TfrmVeltraneMain window(options);
  window.resize(1180, 780);
  if (!design.isEmpty()) window.OpenDocument(design, false);
  // Two more designs in tabs: the templates beside the sample.
  const QString folder = QFileInfo(design).absolutePath();
  for (const char* t : {"Disc Label.vpz", "DVD Cover.vpz"})
    if (QFileInfo::exists(folder + '/' + QLatin1String(t)))
      window.OpenDocument(folder + '/' + QLatin1String(t), true);
  window.TabBar()->setCurrentIndex(0);
  Settle(800);
  Save(&window, QStringLiteral("main_window"));
  // Every part the first design uses.
  if (TfrmDoc* doc = window.GetActiveDocument()) {
    for (int part = 0; part < kSideCount; ++part) {
      if (!doc->Label().GetSide(part)->FVisible || part == doc->Label().FCurrentSide) continue;
      doc->Label().SetCurrentSide(part);
      doc->ResizeCanvas();
      doc->RedrawCurrentPart();
      Settle(300);
      Save(&window, QStringLiteral("main_window_part%1").arg(part));
    }
  }
  for (int tab = 1; tab < window.TabBar()->count(); ++tab) {
    window.TabBar()->setCurrentIndex(tab);
    Settle(400);
    Save(&window, QStringLiteral("main_window_tab%1").arg(tab));
  }
  window.TabBar()->setCurrentIndex(0);
  Settle(300);
  // The toolbox uncut, the tool bars and the hint of "Circled Text" in every theme, the image
  // browser on sample pictures.
  WriteMainWindowScreenshots(window, g_out);

  // Every menu of the menu bar, opened once.
  for (QMenu* m : window.menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
    if (m->objectName().isEmpty()) continue;
    m->popup(window.mapToGlobal(QPoint(10, 30)));
    Settle(250);
    Save(m, QStringLiteral("menu_") + m->objectName());
    m->close();
  }

  ShotOfModal(QStringLiteral("dialog_first_start_question"), [&] {
    settings::Set<settings::FirstStart>(window.RC().Values(), true);
    // The language is chosen already.
    settings::Set<settings::Language>(window.RC().Values(), QStringLiteral("English"));
    window.Timer1Timer();
  });
  ShotOfModal(QStringLiteral("dialog_missing_file"), [&] {
    window.OpenDocument(QStringLiteral("/nonexistent/Design.vrx"), false);
  });
  ShotOfModal(QStringLiteral("dialog_open_design"), [&] { window.AOpenExecute(); });
  ShotOfModal(QStringLiteral("dialog_new_from_template"), [&] { window.ANewFromTemplateExecute(); });
  ShotOfModal(QStringLiteral("dialog_save_as"), [&] { window.ASaveAsExecute(); });
  // The print dialog with the first layout, in two themes.
  for (const char* theme : {"Vista", "Dark"}) {
    ApplyTheme(QString::fromLatin1(theme));
    Settle(200);
    ShotOfModal(QStringLiteral("dialog_print_%1").arg(QString::fromLatin1(theme).toLower()),
                [&] { window.APrintExecute(); });
  }
  ApplyTheme(QStringLiteral("Vista"));
  // Closing a changed design asks first.
  if (TfrmDoc* doc = window.GetActiveDocument()) {
    doc->SetModified(true);
    ShotOfModal(QStringLiteral("dialog_save_question"), [&] { window.FormCloseQuery(); });
    doc->SetModified(false);
  }
  Settle(200);
  // The toolbox, the text editor and the shape editor on a sample design.
  WriteEditorScreenshots(g_out);
  // The label properties dialog, the layout chooser and the merge-fields editor.
  WriteDialogScreenshots(g_out);
  // The picture effects, resize and large-picture dialogs, also in a second theme.
  WritePictureScreenshots(g_out, {QStringLiteral("Dark")});
  // The options, the configuration wizard, the about box, tips, language, printer setup, the
  // update check, the error report.
  WriteServicesScreenshots(g_out, window.RC());
  // Select Drive, the contents-list editor, picture properties, the grid tool and the print
  // preview, in two themes and both languages.
  if (TfrmDoc* doc = window.GetActiveDocument()) WriteFormScreenshots(g_out, doc->Label());

  // The getting-started tutorial over the main window: its first two tips.
  {
    const auto find = [&window](const char* name) { return window.findChild<QWidget*>(QLatin1String(name)); };
    ShowTutorial(GettingStartedTips(find("cmbLayout"), find("tboxLabels"), find("TBObjectToolbar"),
                                    find("TBImageBrowser"), find("TBMainToolbar")),
                 TfrmTutorialBalloon::kGettingStartedTitle, names::kTutStart, window.RC().Values());
    Settle(300);
    SaveWithBalloon(window, QStringLiteral("tutorial_balloon"));
    if (TfrmTutorialBalloon* balloon = TutorialBalloon()) {
      balloon->SpeedButton1Click();
      Settle(300);
      SaveWithBalloon(window, QStringLiteral("tutorial_balloon_tip2"));
    }
    CloseTutorial();
  }
  // The help window at its contents page.
  help::ShowHelp(0);
  Settle(500);
  if (QWidget* helpWindow = help::HelpWindow()) {
    Save(helpWindow, QStringLiteral("help"));
    helpWindow->close();
  }
  return 0;
}
