#include "workspace/main/new_wizard_command.h"

#include <QAction>
#include <exception>
#include <memory>

#include "core/document/cd_label.h"
#include "core/document/doc_edit.h"
#include "core/objects/cd_image.h"
#include "core/settings/registry_center.h"
#include "core/settings/setting_names.h"
#include "disc/cd_audio.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"
#include "workspace/dialogs/frm_new_wizard.h"
#include "workspace/dialogs/new_wizard_build.h"
#include "workspace/document/frm_doc.h"
#include "workspace/main/main_texts.h"

namespace names = settings::names;

namespace {

// Repainting of the window held off while the design is built; released on every path.
class TRepaintFreeze {
 public:
  explicit TRepaintFreeze(QWidget* w) : FWidget(w), FWas(w->updatesEnabled()) { FWidget->setUpdatesEnabled(false); }
  ~TRepaintFreeze() { FWidget->setUpdatesEnabled(FWas); }
  TRepaintFreeze(const TRepaintFreeze&) = delete;
  TRepaintFreeze& operator=(const TRepaintFreeze&) = delete;

 private:
  QWidget* FWidget;
  bool FWas;
};

// The wizard's default title in the language in use; a title left at the default of any
// language ("Title" from a first start in English) is replaced by it.
QString OfferedTitle(const QString& current) {
  const QString title = MainText(maintext::kTitle).left(TNewWizardData::kMaxTitle);
  for (int language = 0; language < lang::Languages().size(); ++language)
    if (current == lang::TextIn(lang::kCommonForm, maintext::kTitle, language).left(TNewWizardData::kMaxTitle))
      return title;
  return current;
}

void RunIfEnabled(QAction* a) {
  if (a && a->isEnabled()) a->trigger();
}

}  // namespace

bool NewWizardCommand(TNewWizardHost& host) {
  TNewWizardData& data = host.WizardAnswers();
  QWidget* window = host.WizardWindow();
  data.Title = OfferedTitle(data.Title);
  if (!RunNewWizard(data, window)) return false;

  // The next run starts with the default title and every other answer of this one.
  QString title = data.Title;
  data.Title = MainText(maintext::kTitle).left(TNewWizardData::kMaxTitle);
  host.WizardSettings().WriteBinary(QString(), names::kNewWizardData, data.ToBytes());

  // A new untitled design from the template (a template that is missing gives an empty one).
  TfrmDoc* doc = host.OpenWizardDesign(data.Template);
  if (!doc) return false;

  {
    // What the wizard adds (the contents read from the drive too) is one step of the design's
    // history: closing asks to save it, and Undo goes back to the template.
    TDocEdit edit(*doc, TDocChange::Sizes | TDocChange::Objects);
    std::unique_ptr<TRepaintFreeze> freeze;
    try {
      // The drive dialog opens before repainting is held off, so that the window repaints
      // behind it (no picture of the closed wizard is left on the screen).
      if (data.ReadDrive) RunIfEnabled(doc->FindAction(QStringLiteral("AReadDrive")));
      freeze = std::make_unique<TRepaintFreeze>(window);
      title = wizard::TitleForDesign(doc->Label(), data, title, IsAudioCD);
      wizard::ApplyWizardAnswers(doc->Label(), data, title);
    } catch (const EPictureLoadError& e) {
      freeze.reset();  // the window repaints behind the message
      dialogs::ShowError(e.Message(), window);
    } catch (const std::exception& e) {
      freeze.reset();
      dialogs::ShowError(QString::fromUtf8(e.what()), window);
    }
    edit.Changed();
    freeze.reset();  // the view draws the design once the edit ends
  }

  if (data.SaveNow) RunIfEnabled(host.WizardCommand(QStringLiteral("ASave")));
  if (data.PrintNow) RunIfEnabled(host.WizardCommand(QStringLiteral("APrint")));
  return true;
}
