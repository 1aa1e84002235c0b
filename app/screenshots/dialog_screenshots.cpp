/*
 * Builds one sample label with three merge fields and three records, then photographs the dialogs
 * that work on it, together with the paste question and the new-label wizard. Everything runs once
 * per language: the language is switched first and each dialog is built after that in a block of
 * its own, so it is gone before the next one opens. The results of the saves are summed into the
 * return value, and the language found at the start is put back last.
 */
#include "app/screenshots/shot_support.h"
#include "app/screenshots/dialog_screenshots.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include "controls/form_texts.h"
#include "core/common/globals.h"
#include "core/document/cd_label.h"
#include "core/document/custom_fields.h"
#include "platform/lang/lang.h"
#include "workspace/dialogs/frm_fields_editor.h"
#include "workspace/dialogs/frm_label_properties.h"
#include "workspace/dialogs/frm_new_wizard.h"

namespace {

int Shot(QWidget& w, const QString& folder, const QString& name) {
  return shots::SaveWidget(w, folder, name);
}

}  // namespace

int WriteDialogScreenshots(const QString& folder) {
  QDir().mkpath(folder);
  int written = 0;
  const int language = lang::CurrentLanguage();
  TCDLabel label;
  // The fields must exist before RenameField() and SetValue() address them by index 0 to 2.
  label.FCustomFields->SetFieldCount(3);
  label.FCustomFields->RenameField(0, QStringLiteral("Artist"));
  label.FCustomFields->RenameField(1, QStringLiteral("Album"));
  label.FCustomFields->RenameField(2, QStringLiteral("Year"));
  const char* rows[][3] = {{"Ana Lind", "Northern Lights", "2019"},
                           {"The Quiet Hours", "Harbour", "2021"},
                           {"Milan Petrović", "Sunčani dani", "2023"}};
  for (int r = 0; r < 3; ++r) {
    TCustomRecord* rec = label.FCustomFields->AddRecord();
    // Only the first record is marked as printed, so the fields editor has both states to show.
    rec->SetPrinted(r == 0);
    // The rows hold letters outside ASCII, so they are decoded as UTF-8; read as Latin-1, "ć"
    // would turn into two wrong characters.
    for (int i = 0; i < 3; ++i) rec->SetValue(i, QString::fromUtf8(rows[r][i]));
  }
  // The presets path lies in a fresh temporary folder, which keeps the user's own presets out of
  // the pictures. It is declared outside the loop so that it serves both languages, and the folder
  // is removed on return.
  QTemporaryDir presets;
  for (const auto& [lang_, suffix] : {std::pair{lang::kEnglish, "en"}, std::pair{lang::kSerbian, "sr"}}) {
    lang::SetCurrentLanguage(lang_);
    const QString s = QString::fromLatin1(suffix);
    {
      TfrmLabelProperties form(label, siDVDBox);
      form.Open(presets.filePath(QStringLiteral("Presets.ini")), QString());
      written += Shot(form, folder, QStringLiteral("label_properties_dvd_") + s);
      // Tabs are chosen by position: 7, 3 and 6 give the card, sleeve and disc pictures. If the
      // tabs of the form are reordered, these numbers must follow, or the file names will no
      // longer match what is shown.
      form.findChild<QTabBar*>(QStringLiteral("TabControl1"))->setCurrentIndex(7);
      written += Shot(form, folder, QStringLiteral("label_properties_card_") + s);
      form.findChild<QTabBar*>(QStringLiteral("TabControl1"))->setCurrentIndex(3);
      written += Shot(form, folder, QStringLiteral("label_properties_sleeve_") + s);
      form.findChild<QTabBar*>(QStringLiteral("TabControl1"))->setCurrentIndex(6);
      written += Shot(form, folder, QStringLiteral("label_properties_disc_") + s);
    }
    {
      TfrmFieldsEditor form;
      form.LoadFields(*label.FCustomFields);
      written += Shot(form, folder, QStringLiteral("fields_editor_") + s);
    }
    {
      TfrmPasteQuestion form;
      written += Shot(form, folder, QStringLiteral("paste_question_") + s);
    }
    {
      // The wizard on the shipped default template, page by page.
      TNewWizardData data;
      DefaultNewWizardData(data);
      TfrmNewWizard form(data);
      for (int page = 1; page <= TfrmNewWizard::kPageCount; ++page) {
        written += Shot(form, folder, QStringLiteral("new_wizard_page%1_").arg(page) + s);
        // The page is saved before moving on, and the last page is not left. When GoNext()
        // refuses, the remaining pages are skipped and the count comes out lower.
        if (page < TfrmNewWizard::kPageCount && !form.GoNext()) break;
      }
    }
  }
  lang::SetCurrentLanguage(language);
  return written;
}
