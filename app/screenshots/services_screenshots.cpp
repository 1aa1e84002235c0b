/*
 * Renders the service dialogs to PNG files, running through the whole set once per language. Each
 * dialog lives in its own block, so it is built after the language switch and destroyed before the
 * next one is made. Save hands a window to shots::SaveWidget, which shows it if hidden, runs the
 * event loop and answers 1 or 0; the sum of those answers is returned. The current language is
 * shared state, read before the loop and put back after it.
 */
#include "app/screenshots/shot_support.h"
#include "app/screenshots/services_screenshots.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

#include "core/common/globals.h"
#include "core/settings/registry_center.h"
#include "platform/lang/lang.h"
#include "printing/ui/frm_printer_setup.h"
#include "services/frm_about.h"
#include "services/frm_check_updates.h"
#include "services/frm_config_wizard.h"
#include "services/frm_error_window.h"
#include "services/frm_language.h"
#include "services/frm_options.h"
#include "services/tip_of_the_day.h"

namespace {

int Save(QWidget& w, const QString& folder, const QString& name) {
  return shots::SaveWidget(w, folder, name);
}

// Fixed text, so the error window's picture is the same on each run and no exception has to be
// raised.
TExceptionRecord SampleReport() {
  TExceptionRecord record;
  record.Message = QStringLiteral("Access violation at address 004A2F10 in module 'quillora'. "
                                  "Read of address 00000010.");
  record.CallStack = {QStringLiteral("TCDLabel::Redraw"), QStringLiteral("TfrmDoc::RedrawCurrentPart"),
                      QStringLiteral("TfrmVeltraneMain::AZoomInExecute")};
  record.ReportText = QStringLiteral(
      "date/time         : 2026-12-12, 22:41:07\n"
      "operating system  : Linux x86_64\n"
      "executable        : quillora\n"
      "exception class   : EAccessViolation\n"
      "exception message : Access violation at address 004A2F10.\n\n"
      "main thread:\n"
      "  TCDLabel::Redraw\n"
      "  TfrmDoc::RedrawCurrentPart\n"
      "  TfrmVeltraneMain::AZoomInExecute\n");
  return record;
}

}  // namespace

int WriteServicesScreenshots(const QString& folder, TRegistryCenter& settings) {
  // Creates missing parent folders too; saving a pixmap does not create them.
  QDir().mkpath(folder);
  int written = 0;
  const int language = lang::CurrentLanguage();
  for (const auto& [lang_, suffix] : {std::pair{lang::kEnglish, "_en"}, std::pair{lang::kSerbian, "_sr"}}) {
    lang::SetCurrentLanguage(lang_);
    const QString s = QString::fromLatin1(suffix);
    {
      TfrmOptions form(settings);
      form.show();
      for (int page = 0; page < 5; ++page) {
        form.ShowPage(page);
        // Page 0 in English becomes options_page0_en.png.
        written += Save(form, folder, QStringLiteral("options_page%1").arg(page) + s);
      }
    }
    {
      TfrmConfigWizard form(settings);
      // Two fixed device names stand in for the machine's drives, set before show() so that they
      // are in place when the form appears.
      form.ListDrives = [] { return QStringList{QStringLiteral("/dev/sr0"), QStringLiteral("/dev/sr1")}; };
      form.show();
      for (int page = 0; page < TfrmConfigWizard::kPageCount; ++page) {
        form.ShowPage(page);
        written += Save(form, folder, QStringLiteral("config_wizard_page%1").arg(page) + s);
      }
      form.reject();
    }
    {
      TfrmConfigWizard form(settings);
      // Done on a fresh wizard, so the page pictures above keep the unadapted introduction.
      form.AdaptIntroduction();
      written += Save(form, folder, QStringLiteral("config_wizard_command") + s);
    }
    {
      TfrmAbout form;
      written += Save(form, folder, QStringLiteral("about") + s);
    }
    {
      TTipOfTheDay form;
      // Without loadable tips one fixed tip is set, so that ShowTip(0) has an entry to show.
      if (!form.LoadTips()) form.SetTips({QStringLiteral("Double-click an object to edit it.")});
      form.ShowTip(0);
      written += Save(form, folder, QStringLiteral("tip_of_the_day") + s);
    }
    {
      TfrmLanguage form;
      form.SetLanguages(AvailableLanguages(GetExeFolder()), QStringLiteral("English"));
      written += Save(form, folder, QStringLiteral("language") + s);
    }
    {
      TfrmPrinterSetup form;
      written += Save(form, folder, QStringLiteral("printer_setup") + s);
    }
    {
      // The window as it opens; its check is never started (no network here).
      TfrmCheckUpdates form(settings.Values(), TfrmCheckUpdates::TStart::ByUser);
      form.SetServer(QStringLiteral("http://127.0.0.1:9"));
      if (auto* timer = form.findChild<QTimer*>(QStringLiteral("Timer1"))) timer->stop();
      form.show();
      // Stopped again because showing the form may restart the timer, and Save then runs the event
      // loop, where it could fire.
      if (auto* timer = form.findChild<QTimer*>(QStringLiteral("Timer1"))) timer->stop();
      written += Save(form, folder, QStringLiteral("check_updates") + s);
    }
    {
      TfrmErrorWindow form(SampleReport());
      written += Save(form, folder, QStringLiteral("error_window") + s);
      // Toggling would hide details that are already open, hence the test.
      if (!form.DetailsShown()) form.ToggleDetails();
      written += Save(form, folder, QStringLiteral("error_window_details") + s);
    }
  }
  lang::SetCurrentLanguage(language);
  // With no failed save this is 2 * (13 + kPageCount): 13 pictures per language besides the
  // wizard's pages.
  return written;
}
