#pragma once
// Ties the design files to the program on a freedesktop.org desktop: a desktop entry that opens
// them, a shared-mime-info package that names their types by extension, and the program's icon
// in the hicolor theme with the index of that theme folder, all under the user's data folder.
// Files are written only when their content changed; the desktop and MIME databases are then
// refreshed when their tools exist.
// Nothing here ever fails loudly: a desktop without these folders or tools simply has no
// association.
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace shell {

// The desktop id of the program's entry, and the types of its files.
inline constexpr const char* kDesktopId = "quillora.desktop";
// The one type the program is associated with: designs named ".qmx" (".vrx" designs and ".vpz"
// templates are opened by the program and dropped on it, but the desktop does not hand them to it).
inline constexpr const char* kDesignMimeType = "application/x-quillora-document";  // .qmx
inline constexpr const char* kIconName = "quillora";

struct TFileAssociation {
  QString Executable;     // the program's full path
  QString DataHome;       // empty: $XDG_DATA_HOME, else ~/.local/share
  QList<QImage> Icons;    // the program's icon in its sizes (square); none: no icon written
  bool WaitForTools = false;  // wait for the database tools (tests); else they run on their own
};

struct TAssociationResult {
  QStringList Written;  // files written because they were missing or different
  QStringList ToolsRun;  // database tools started
  QString Error;        // why the association could not be (fully) written; empty when it was
};

// The desktop entry's text for an executable; empty when the path cannot be written in an
// entry (a line break in it).
QString DesktopEntryText(const QString& executable);
// An argument of a desktop entry's Exec line, quoted and escaped as the entry format asks.
QString DesktopExecArgument(const QString& argument);
// The shared-mime-info package.
QByteArray MimePackageText();

// Writes the association under the data folder (see above).
TAssociationResult RegisterFileType(const TFileAssociation& association);

}  // namespace shell
