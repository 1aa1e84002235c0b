#pragma once
// Pictures of the services windows for the screenshot program, in English and in Serbian
// (suffix "_en", "_sr"): every page of the options dialog and of the configuration wizard, the
// about box, the tip of the day, the language chooser, the printer setup, the update check
// (its check never started) and the error-report window with its details shown. Needs a running
// QApplication; settings are the program's (a private home, as the screenshot script sets up).
// Answers the number of pictures written.
#include <QString>

class TRegistryCenter;

int WriteServicesScreenshots(const QString& folder, TRegistryCenter& settings);
