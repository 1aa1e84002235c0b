#pragma once
// File > New Wizard (Ctrl+W): the new-label wizard on the main window's last answers, then a
// new design from the chosen template with the title, backgrounds and contents list the answers
// ask for, and at the end Save and Print when asked.
#include <QString>

#include "workspace/dialogs/new_wizard_data.h"

class QAction;
class QWidget;
class TRegistryCenter;
class TfrmDoc;

// What the command needs of the window it runs in; the main window implements it.
class TNewWizardHost {
 public:
  // The wizard's answers of the last run; the command leaves this run's answers in it.
  virtual TNewWizardData& WizardAnswers() = 0;
  // The settings store the answers are kept in.
  virtual TRegistryCenter& WizardSettings() = 0;
  // Opens the template as a new untitled design (a missing template gives an empty one) and
  // gives its window; nullptr when nothing was opened.
  virtual TfrmDoc* OpenWizardDesign(const QString& templatePath) = 0;
  // The window's command of this name ("ASave", "APrint"); nullptr when it has none.
  virtual QAction* WizardCommand(const QString& name) const = 0;
  // The window the wizard is shown over; it is not repainted while the design is built.
  virtual QWidget* WizardWindow() = 0;

 protected:
  ~TNewWizardHost() = default;
};

// Runs the wizard in host on its last answers and makes the design they ask for. False when the
// wizard was cancelled (its answers stay in host) or no design could be made.
bool NewWizardCommand(TNewWizardHost& host);
