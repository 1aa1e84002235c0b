#pragma once
// Where the program's files live on a Linux desktop.
#include <QString>
#include <functional>

namespace shell {

// The per-user data folder: $XDG_DATA_HOME/Veltrane/ (default ~/.local/share/Veltrane/),
// always with a trailing '/'. Created when missing.
QString UserDataFolder();

// The per-user configuration folder: $XDG_CONFIG_HOME/Veltrane/ (default ~/.config/Veltrane/),
// with a trailing '/'. Created when missing.
QString UserConfigFolder();

// The program folder: the folder of the installed resources, or the source tree's
// resources/ when the program runs from a build tree. Trailing '/'. Never written to.
QString ProgramFolder();

// True when the program runs from a build tree rather than an installed location.
bool RunningFromBuildTree();

// Overrides for tests: an empty string restores the default.
void SetUserDataFolderForTesting(const QString& folder);
void SetProgramFolderForTesting(const QString& folder);

// Opens a web address or a file with the desktop's default handler. False when nothing
// could be started.
bool OpenUrl(const QString& address);
// Answers OpenUrl in place of the desktop (tests); returns the previous hook.
std::function<bool(const QString&)> SetOpenUrlHook(std::function<bool(const QString&)> hook);

}  // namespace shell
