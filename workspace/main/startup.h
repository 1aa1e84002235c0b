#pragma once
// What the program decides at start without a window: whether it runs at all, the path the
// command line names, and the first-start copy of the shipped layouts and templates into the
// user's folders.
#include <QString>
#include <QStringList>

namespace startup {

// The first parameter is the uninstaller's switch "/U" (any letter case): the process ends at
// once, before anything is created or read.
bool IsUninstallSwitch(const QStringList& parameters);

// Every parameter (without the program name) followed by one blank, then trimmed of leading
// and trailing blanks and control characters: a path with blanks arrives whole whether or not
// the shell kept it in one piece.
QString JoinCommandLine(const QStringList& parameters);

// Blanks and control characters (every character up to U+0020) cut from both ends.
QString TrimControl(const QString& text);

// An entry of the start-up list is opened when it is not empty and is no switch: it does not
// start with "-". (An absolute path starts with "/", so a leading "/" is a path, not a switch.)
bool IsStartupPath(const QString& entry);

// The result of the first-start copy.
struct TShippedCopy {
  int copied = 0;   // files written into the user's folders
  int kept = 0;     // files the user already had (left as they are)
  int failed = 0;   // files that could not be copied
};

// Copies every file of programFolder + "Layouts/" into layoutsFolder and every "*.vpz" of
// programFolder + "Templates/" into templatesFolder. A file of the same name that the user
// already has is never replaced; the program folder is only read. Folders are created when
// missing.
TShippedCopy CopyShippedFiles(const QString& programFolder, const QString& layoutsFolder,
                              const QString& templatesFolder);

// The user's own folders of layouts and templates ($XDG_DATA_HOME/Veltrane/Layouts/ and
// .../Templates/), whatever folder the program reads them from.
QString UserLayoutsFolder();
QString UserTemplatesFolder();

}  // namespace startup
