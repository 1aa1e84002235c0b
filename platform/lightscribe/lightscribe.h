#pragma once
// The disc-labelling drive: the program does not drive the burner itself. It hands a picture
// of the disc label to the drive maker's print launcher, a shared library installed with the
// drive's software, which shows its own dialog, burns the label and deletes the picture.
//
// The launcher is named by the machine-wide settings store (key "SOFTWARE\LightScribe", value
// "LsPrintLauncher": the library's path), read once per run. Without that software both entry
// points stay unresolved and no drive is reported.
#include <QString>

namespace lightscribe {

// The machine-wide settings store: "Veltrane/registry.json" in the first folder of
// $XDG_CONFIG_DIRS (default /etc/xdg).
QString MachineStoreFile();

// Reads the launcher's path from the machine-wide store at storeFile (empty: MachineStoreFile())
// and resolves `launchPrintOptions` and then `haveLSDrive` from it. Only the first call of a run
// does anything; always true (a missing launcher leaves both entry points unresolved).
bool LoadLightScribe(const QString& storeFile = {});

// True when both entry points are resolved and the launcher reports an attached drive.
bool HaveLightScribeDrive();

// The launcher's command line for a picture file:
//   --filename "<fileName>" --deleteImageFile 1
std::wstring LaunchCommandLine(const QString& fileName);

// Hands the picture to the launcher; true when it took the job (it then deletes the file).
// False also when the launcher is not resolved.
bool LaunchLightScribe(const QString& fileName);

// Forgets what the first LoadLightScribe resolved (the libraries stay loaded), so that tests
// can load another launcher.
void ResetForTesting();

}  // namespace lightscribe
