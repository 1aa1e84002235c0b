/*
 * Writes the icons, MIME package and desktop entry that link the design files to the program, and
 * has the desktop's databases refreshed. RegisterFileType builds each file's bytes in memory and
 * passes them to WriteIfChanged, which leaves an identical file alone. Its answer decides whether
 * the matching database tool runs, so a repeated call with nothing new starts no tool. Written
 * files, started tools and the first error gather in one TAssociationResult.
 */
#include "platform/shell/file_association.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/base/file_io.h"
#include "platform/shell/icon_theme_cache.h"

namespace shell {

namespace {

// The read limit for the file already in place, which is loaded only to be compared.
constexpr qint64 kMaxExistingFile = 4 * 1024 * 1024;

QString DataHomeOf(const TFileAssociation& a) {
  if (!a.DataHome.isEmpty()) return a.DataHome;
  const QString v = qEnvironmentVariable("XDG_DATA_HOME");
  // The XDG rules have relative paths ignored, so such a value falls through to the default.
  if (!v.isEmpty() && QDir::isAbsolutePath(v)) return v;
  return QDir::homePath() + QStringLiteral("/.local/share");
}

// Writes bytes to path unless the file already holds exactly them. True when it was written.
bool WriteIfChanged(const QString& path, const QByteArray& bytes, TAssociationResult& result) {
  QByteArray old;
  // A file that cannot be read counts as different and is written anew.
  if (qfile::ReadRegularFile(path, kMaxExistingFile, &old) == qfile::ReadStatus::Ok && old == bytes)
    return false;
  QString error;
  if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !qfile::WriteFileAtomically(path, bytes, &error)) {
    // Only the first error is kept; later steps still run. False is returned here as well, so no
    // tool runs for a file that was not written.
    if (result.Error.isEmpty()) result.Error = error.isEmpty() ? path : path + QStringLiteral(": ") + error;
    return false;
  }
  result.Written << path;
  return true;
}

// With wait set, the call blocks until the tool ends, or kills it after 20 seconds. Otherwise the
// tool is detached and outlives the QProcess object.
void RunTool(const QString& tool, const QString& folder, bool wait, TAssociationResult& result) {
  const QString program = QStandardPaths::findExecutable(tool);
  if (program.isEmpty()) return;  // a desktop without the tool reads the files itself
  result.ToolsRun << tool;
  QProcess p;
  p.setProgram(program);
  p.setArguments({folder});
  if (!wait) {
    // A detached tool would otherwise print into the program's own terminal.
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.startDetached();
    return;
  }
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start();
  if (!p.waitForFinished(20000)) p.kill();
}

QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

// The path /opt/a$b is first quoted as "/opt/a\$b" and then stored as "/opt/a\\$b"; 100% becomes
// "100%%".
QString DesktopExecArgument(const QString& argument) {
  // Inside double quotes the entry format reserves ", `, $ and \ (each takes a backslash);
  // a literal % is written twice. The value as a whole is a string, whose own escape turns
  // every backslash into two.
  QString quoted;
  for (const QChar c : argument) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    if (c == u'%') quoted += u'%';
    quoted += c;
  }
  quoted = u'"' + quoted + u'"';
  // Has to come last, so that the backslashes added by the quoting are doubled too. One backslash
  // in the path ends up as four.
  quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
  return quoted;
}

QString DesktopEntryText(const QString& executable) {
  // Entries are read line by line, so a line break in the path would end the Exec value and start
  // a new line of the entry.
  if (executable.contains(u'\n') || executable.contains(u'\r') || executable.isEmpty()) return {};
  QString s;
  s += QStringLiteral("[Desktop Entry]\n");
  s += QStringLiteral("Type=Application\n");
  s += QStringLiteral("Version=1.0\n");
  s += QStringLiteral("Name=Quillora\n");
  s += QStringLiteral("GenericName=CD and DVD Label Designer\n");
  s += QStringLiteral("GenericName[sr]=Dizajner nalepnica za CD i DVD\n");
  s += QStringLiteral("Comment=Design labels, covers and booklets for CDs and DVDs\n");
  s += QStringLiteral("Comment[sr]=Dizajnirajte nalepnice, omote i knji\u017eice za CD i DVD\n");
  // The field code %f stands for one file. It is added after the escaping, which would have
  // doubled its percent sign.
  s += QStringLiteral("Exec=") + DesktopExecArgument(executable) + QStringLiteral(" %f\n");
  s += QStringLiteral("Icon=") + QLatin1String(kIconName) + u'\n';
  s += QStringLiteral("Terminal=false\n");
  s += QStringLiteral("Categories=Graphics;Publishing;\n");
  s += QStringLiteral("MimeType=") + QLatin1String(kDesignMimeType) + QStringLiteral(";\n");
  return s;
}

// The type is spelled out in the text and has to stay equal to kDesignMimeType, which the desktop
// entry and the icon name use.
QByteArray MimePackageText() {
  return QByteArrayLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"application/x-quillora-document\">\n"
      "    <comment>Quillora design</comment>\n"
      "    <comment xml:lang=\"sr\">Quillora dizajn</comment>\n"
      "    <glob pattern=\"*.qmx\"/>\n"
      "  </mime-type>\n"
      "</mime-info>\n");
}

// Icons come first, then their index, the package and the entry, and last the tools, which read
// what was written. An unusable path returns before anything is touched.
TAssociationResult RegisterFileType(const TFileAssociation& a) {
  TAssociationResult result;
  const QString entry = DesktopEntryText(a.Executable);
  if (entry.isEmpty()) {
    result.Error = QStringLiteral("the program's path cannot be written in a desktop entry");
    return result;
  }
  const QString home = DataHomeOf(a);
  const QString applications = home + QStringLiteral("/applications");
  const QString mime = home + QStringLiteral("/mime");

  for (const QImage& icon : a.Icons) {
    // The folder name is built from the width alone, so an icon that is not square has no matching
    // folder and is skipped.
    if (icon.isNull() || icon.width() != icon.height()) continue;
    const QByteArray png = Png(icon);
    const QString size = QStringLiteral("%1x%1").arg(icon.width());
    const QString base = home + QStringLiteral("/icons/hicolor/") + size;
    WriteIfChanged(base + QStringLiteral("/apps/") + QLatin1String(kIconName) + QStringLiteral(".png"), png, result);
    // Desktops look up a type's icon by its name with a hyphen for the slash:
    // application-x-quillora-document.
    QString name = QLatin1String(kDesignMimeType);
    name.replace(u'/', u'-');
    WriteIfChanged(base + QStringLiteral("/mimetypes/") + name + QStringLiteral(".png"), png, result);
  }
  // The index of the icon folder, so that looking up an icon that is not there costs desktops
  // (and this program) one look-up instead of one per folder the theme declares.
  const QString theme = home + QStringLiteral("/icons/hicolor");
  // Runs after the icons so that the index includes them, and also when none were written, as the
  // folder may have changed since.
  if (QFileInfo(theme).isDir()) {
    bool written = false;
    QString error;
    if (!UpdateIconThemeCache(theme, &written, &error) && result.Error.isEmpty()) result.Error = error;
    if (written) result.Written << theme + u'/' + QLatin1String(kIconCacheName);
  }
  const bool mimeChanged =
      WriteIfChanged(mime + QStringLiteral("/packages/quillora.xml"), MimePackageText(), result);
  const bool entryChanged =
      WriteIfChanged(applications + u'/' + QLatin1String(kDesktopId), entry.toUtf8(), result);
  // The tool is given the mime folder itself, not its packages sub-folder, and writes its database
  // there.
  if (mimeChanged) RunTool(QStringLiteral("update-mime-database"), mime, a.WaitForTools, result);
  if (entryChanged) RunTool(QStringLiteral("update-desktop-database"), applications, a.WaitForTools, result);
  return result;
}

}  // namespace shell
