// The file association: the desktop entry and its Exec quoting, the MIME package, the icon and
// the index of its folder, writing only what changed, and what the desktop's own tools make of
// the files.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/shell/file_association.h"

namespace {

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QImage Icon(int size, QRgb colour) {
  QImage i(size, size, QImage::Format_ARGB32);
  i.fill(colour);
  return i;
}

// Runs a tool with the association's folders as the only desktop data; its output.
QString RunTool(const QString& tool, const QStringList& args, const QTemporaryDir& dir, int* exitCode = nullptr) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_DATA_HOME", dir.filePath("data"));
  env.insert("XDG_DATA_DIRS", dir.filePath("system"));
  env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
  env.insert("XDG_CONFIG_DIRS", dir.filePath("system-config"));
  env.insert("HOME", dir.path());
  env.remove("XDG_CURRENT_DESKTOP");
  env.remove("DESKTOP_SESSION");
  env.remove("KDE_FULL_SESSION");
  env.remove("GNOME_DESKTOP_SESSION_ID");
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(tool, args);
  EXPECT_TRUE(p.waitForFinished(30000)) << tool.toStdString();
  if (exitCode) *exitCode = p.exitCode();
  return QString::fromUtf8(p.readAll()).trimmed();
}

// Gives a folder a modification time (a file's time is set through QFile).
bool SetFolderTime(const QString& path, const QDateTime& time) {
  const qint64 ms = time.toMSecsSinceEpoch();
  const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000}};
  return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

shell::TFileAssociation At(const QTemporaryDir& dir, const QString& exe) {
  shell::TFileAssociation a;
  a.Executable = exe;
  a.DataHome = dir.filePath("data");
  a.Icons = {Icon(48, 0xff2050a0), Icon(128, 0xff2050a0)};
  a.WaitForTools = true;
  return a;
}

TEST(FileAssociation, ExecArgumentsAreQuotedAndEscaped) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"/usr/bin/quillora", "\"/usr/bin/quillora\""},
      {"/opt/my apps/quillora", "\"/opt/my apps/quillora\""},
      {"/opt/a\"b/q", "\"/opt/a\\\\\"b/q\""},
      {"/opt/$HOME/q", "\"/opt/\\\\$HOME/q\""},
      {"/opt/back\\slash/q", "\"/opt/back\\\\\\\\slash/q\""},
      {"/opt/100%/q", "\"/opt/100%%/q\""},
      {"/opt/`x`/q", "\"/opt/\\\\`x\\\\`/q\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shell::DesktopExecArgument(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
  EXPECT_TRUE(shell::DesktopEntryText("/opt/a\nb/q").isEmpty());
}

TEST(FileAssociation, FilesAreWrittenOnceAndAgainOnlyWhenTheyChange) {
  QTemporaryDir dir;
  const QString data = dir.filePath("data");
  shell::TFileAssociation a = At(dir, "/opt/Quillora/quillora");
  const shell::TAssociationResult first = shell::RegisterFileType(a);
  EXPECT_TRUE(first.Error.isEmpty()) << first.Error.toStdString();
  const QString entry = data + "/applications/quillora.desktop";
  const QString package = data + "/mime/packages/quillora.xml";
  const QString icon = data + "/icons/hicolor/48x48/apps/quillora.png";
  for (const QString& f : {entry, package, icon, data + "/icons/hicolor/128x128/apps/quillora.png",
                           data + "/icons/hicolor/48x48/mimetypes/application-x-quillora-document.png",
                           data + "/icons/hicolor/icon-theme.cache"})
    EXPECT_TRUE(first.Written.contains(f)) << f.toStdString();
  const QString text = QString::fromUtf8(Read(entry));
  EXPECT_TRUE(text.contains("Exec=\"/opt/Quillora/quillora\" %f\n"));
  EXPECT_TRUE(text.contains("MimeType=application/x-quillora-document;\n"));
  EXPECT_TRUE(text.contains("Icon=quillora\n"));
  const QByteArray xml = Read(package);
  // The design type is ".qmx" alone.
  EXPECT_TRUE(xml.contains("<glob pattern=\"*.qmx\"/>"));
  EXPECT_FALSE(xml.contains("*.vrx"));
  EXPECT_FALSE(xml.contains("*.vpz"));
  EXPECT_EQ(QImage(icon).size(), QSize(48, 48));

  // The same association again writes nothing and runs nothing.
  const shell::TAssociationResult again = shell::RegisterFileType(a);
  EXPECT_TRUE(again.Written.isEmpty()) << again.Written.join(' ').toStdString();
  EXPECT_TRUE(again.ToolsRun.isEmpty());

  // A moved program rewrites its entry only.
  a.Executable = "/home/me/bin/quillora";
  const shell::TAssociationResult moved = shell::RegisterFileType(a);
  EXPECT_EQ(moved.Written, QStringList{entry});
  EXPECT_TRUE(QString::fromUtf8(Read(entry)).contains("Exec=\"/home/me/bin/quillora\" %f\n"));
}

// The icon folder the association writes into is indexed, so that a toolkit looking up an icon
// that is not there reads the index instead of trying a file in every folder the theme declares
// (hundreds for each name). The index names every icon of the folder, another program's too,
// and a toolkit takes it as valid: Qt's own reader trusts it so far that it no longer finds an
// icon the index does not name.
TEST(FileAssociation, TheIconFolderIsIndexedAsToolkitsReadIt) {
  QTemporaryDir dir;
  const QString theme = dir.filePath("data/icons/hicolor");
  ASSERT_TRUE(QDir().mkpath(theme + "/48x48/apps"));
  ASSERT_TRUE(Icon(48, 0xff00a000).save(theme + "/48x48/apps/other.png"));  // another program's
  // The theme's description lies in the system's folder, as on a desktop.
  const QString system = dir.filePath("system/icons/hicolor");
  ASSERT_TRUE(QDir().mkpath(system));
  {
    QFile index(system + "/index.theme");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps,48x48/mimetypes,128x128/apps\n\n"
                "[48x48/apps]\nSize=48\nType=Threshold\n\n[48x48/mimetypes]\nSize=48\nType=Threshold\n\n"
                "[128x128/apps]\nSize=128\nType=Threshold\n");
  }
  const QStringList searchPaths = QIcon::themeSearchPaths();
  const QString themeName = QIcon::themeName();
  const auto found = [&](const char* name) {
    QIcon::setThemeSearchPaths({dir.filePath("data/icons"), dir.filePath("system/icons")});  // read afresh
    QIcon::setThemeName("hicolor");
    return !QIcon::fromTheme(QLatin1String(name)).availableSizes().isEmpty();
  };

  const shell::TAssociationResult first = shell::RegisterFileType(At(dir, "/usr/bin/quillora"));
  EXPECT_TRUE(first.Error.isEmpty()) << first.Error.toStdString();
  const QString cache = theme + "/icon-theme.cache";
  ASSERT_TRUE(first.Written.contains(cache));
  const QString validate = QStandardPaths::findExecutable("gtk-update-icon-cache");
  if (!validate.isEmpty()) {
    int code = -1;
    const QString out = RunTool(validate, {"--validate", theme}, dir, &code);
    EXPECT_EQ(code, 0) << out.toStdString();
  }
  EXPECT_TRUE(found("quillora"));
  EXPECT_TRUE(found("application-x-quillora-document"));
  EXPECT_TRUE(found("other"));
  EXPECT_FALSE(found("missing"));

  // An icon put into a folder whose time stays as it was is unknown to the index, and a toolkit
  // that trusts it does not find the icon; the next start indexes it.
  const QDateTime before = QFileInfo(theme + "/48x48/apps").lastModified();
  ASSERT_TRUE(Icon(48, 0xff0000a0).save(theme + "/48x48/apps/late.png"));
  ASSERT_TRUE(SetFolderTime(theme + "/48x48/apps", before));
  EXPECT_FALSE(found("late"));
  const shell::TAssociationResult again = shell::RegisterFileType(At(dir, "/usr/bin/quillora"));
  EXPECT_EQ(again.Written, QStringList{cache});
  EXPECT_TRUE(found("late"));
  EXPECT_TRUE(found("quillora"));

  // A folder touched without a change of content makes the index older than it: the index is
  // not written again but takes a newer time, so that toolkits keep trusting it.
  ASSERT_TRUE(QFile::remove(theme + "/48x48/apps/late.png"));
  ASSERT_TRUE(Icon(48, 0xff0000a0).save(theme + "/48x48/apps/late.png"));
  ASSERT_TRUE(SetFolderTime(theme + "/48x48/apps", QDateTime::currentDateTime().addSecs(5)));
  const shell::TAssociationResult touched = shell::RegisterFileType(At(dir, "/usr/bin/quillora"));
  EXPECT_TRUE(touched.Written.isEmpty()) << touched.Written.join(' ').toStdString();
  EXPECT_GE(QFileInfo(cache).lastModified(), QFileInfo(theme + "/48x48/apps").lastModified());
  ASSERT_TRUE(Icon(48, 0xff0000a0).save(theme + "/48x48/apps/unindexed.png"));
  EXPECT_FALSE(found("unindexed"));
  EXPECT_TRUE(found("late"));
  QIcon::setThemeSearchPaths(searchPaths);
  QIcon::setThemeName(themeName);
}

TEST(FileAssociation, AFolderThatCannotBeWrittenIsReportedNotThrown) {
  QTemporaryDir dir;
  QFile blocker(dir.filePath("data"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the data folder should be
  blocker.close();
  const shell::TAssociationResult r = shell::RegisterFileType(At(dir, "/usr/bin/quillora"));
  EXPECT_FALSE(r.Error.isEmpty());
  EXPECT_TRUE(r.Written.isEmpty());
  EXPECT_TRUE(r.ToolsRun.isEmpty());
}

TEST(FileAssociation, TheDesktopEntryIsValidEvenForAnAwkwardPath) {
  const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
  if (validate.isEmpty()) GTEST_SKIP() << "desktop-file-validate is not installed (scripts/install-deps.sh)";
  for (const char* exe : {"/usr/bin/quillora", "/opt/My Apps/100% \"new\" $HOME `x`/back\\slash/quillora"}) {
    QTemporaryDir dir;
    shell::TFileAssociation a = At(dir, QString::fromUtf8(exe));
      shell::RegisterFileType(a);
    int code = -1;
    const QString out = RunTool(validate, {dir.filePath("data/applications/quillora.desktop")}, dir, &code);
    EXPECT_EQ(code, 0) << exe << ": " << out.toStdString();
    EXPECT_TRUE(out.isEmpty()) << exe << ": " << out.toStdString();
  }
}

TEST(FileAssociation, TheDesktopNamesQuilloraForADesignFile) {
  const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
  if (xdgMime.isEmpty() || QStandardPaths::findExecutable("update-mime-database").isEmpty() ||
      QStandardPaths::findExecutable("update-desktop-database").isEmpty())
    GTEST_SKIP() << "xdg-utils, shared-mime-info or desktop-file-utils missing (scripts/install-deps.sh)";
  QTemporaryDir dir;
  QDir().mkpath(dir.filePath("system"));
  const shell::TAssociationResult r = shell::RegisterFileType(At(dir, "/usr/bin/quillora"));
  EXPECT_TRUE(r.ToolsRun.contains("update-mime-database"));
  EXPECT_TRUE(r.ToolsRun.contains("update-desktop-database"));
  // The MIME database built from the package gives a .qmx file our type...
  const QString globs = QString::fromUtf8(Read(dir.filePath("data/mime/globs2")));
  QString type;
  for (const QString& line : globs.split('\n')) {
    const QStringList f = line.split(':');
    if (f.size() >= 3 && f[2] == QLatin1String("*.qmx")) type = f[1];
  }
  EXPECT_EQ(type, QLatin1String(shell::kDesignMimeType));
  // ...and the desktop names our entry as the program that opens that type.
  EXPECT_EQ(RunTool(xdgMime, {"query", "default", type}, dir), QLatin1String(shell::kDesktopId));
  // A ".vrx" design or a ".vpz" template is no type of ours: the desktop does not hand it to us.
  for (const QString& line : globs.split('\n'))
    for (const char* other : {"*.vrx", "*.vpz"}) EXPECT_FALSE(line.endsWith(QLatin1String(other))) << line.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
