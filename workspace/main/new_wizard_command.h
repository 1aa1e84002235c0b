#pragma once
// File > New Wizard (Ctrl+W): the new-label wizard on the main window's last answers, then a
// new design from the chosen template with the title, backgrounds and contents list the answers
// ask for, and at the end Save and Print when asked.
#include <QString>
#include <functional>

#include "workspace/dialogs/new_wizard_data.h"

class QWidget;
class TfrmVeltraneMain;

struct TNewWizardCommandHooks {
  // The wizard itself; true on Finish (the answers are in data also after Cancel).
  std::function<bool(TNewWizardData& data, QWidget* parent)> Run;
  // Whether a drive holds an audio CD.
  std::function<bool(const QString& drive)> IsAudioCD;
};

// The wizard and the audio-CD test of the program.
TNewWizardCommandHooks DefaultNewWizardCommandHooks();

// Runs the command on window (its FNewWizardData, settings and documents). False when the
// wizard was cancelled or no design could be made.
bool NewWizardCommand(TfrmVeltraneMain& window,
                      const TNewWizardCommandHooks& hooks = DefaultNewWizardCommandHooks());
