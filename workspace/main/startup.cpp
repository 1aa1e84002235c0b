/*
 * Answers the start-up questions that need no window and fills the user's folders from the
 * program's folder. The parameter helpers work on plain strings and keep no state, so they can be
 * called in any order. CopyShippedFiles runs CopyFolder once per kind of file and gathers both
 * runs in one set of counts.
 */
#include "workspace/main/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/common/globals.h"

namespace startup {

bool IsUninstallSwitch(const QStringList& parameters) {
  return !parameters.isEmpty() && parameters.first().toUpper() == QLatin1String("/U");
}

QString TrimControl(const QString& text) {
  // The two ends close in on each other and stop when they meet, so a text of blanks alone gives
  // an empty string.
  qsizetype begin = 0, end = text.size();
  while (begin < end && text.at(begin).unicode() <= 0x20) ++begin;
  while (end > begin && text.at(end - 1).unicode() <= 0x20) --end;
  return text.mid(begin, end - begin);
}

QString JoinCommandLine(const QStringList& parameters) {
  QString joined;
  for (const QString& p : parameters) joined += p + QLatin1Char(' ');
  return TrimControl(joined);
}

bool IsStartupPath(const QString& entry) {
  return !entry.isEmpty() && !entry.startsWith(QLatin1Char('-'));
}

namespace {

void CopyFolder(const QString& source, const QString& dest, const QStringList& masks,
                TShippedCopy& result) {
  const QDir from(source);
  // A missing shipped folder counts as nothing to copy, not as a failure.
  if (!from.exists()) return;
  // Only readable files directly in the folder are taken; sub-folders are not entered.
  const QFileInfoList files = from.entryInfoList(masks, QDir::Files | QDir::Readable, QDir::Name);
  if (files.isEmpty()) return;
  if (!QDir().mkpath(dest)) {
    // Without the target folder no copy can succeed, so all files found are counted as failed at
    // once.
    result.failed += static_cast<int>(files.size());
    return;
  }
  for (const QFileInfo& f : files) {
    const QString target = QDir(dest).filePath(f.fileName());
    // The user's file of that name (or anything else standing there) is kept as it is.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
      ++result.kept;
      continue;
    }
    if (QFile::copy(f.absoluteFilePath(), target)) {
      // A copy of a read-only shipped file stays writable for its user.
      QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner |
                                        QFileDevice::ReadOwner);
      ++result.copied;
    } else {
      ++result.failed;
    }
  }
}

}  // namespace

TShippedCopy CopyShippedFiles(const QString& programFolder, const QString& layoutsFolder,
                              const QString& templatesFolder) {
  TShippedCopy result;
  const QString program = QDir(programFolder).absolutePath();
  // An empty mask list matches every file name, while the templates below are limited to one
  // extension.
  CopyFolder(program + QStringLiteral("/Layouts"), layoutsFolder, {}, result);
  CopyFolder(program + QStringLiteral("/Templates"), templatesFolder,
             {QStringLiteral("*.vpz")}, result);
  return result;
}

QString UserLayoutsFolder() { return GetUserDataFolder() + QStringLiteral("Layouts/"); }
QString UserTemplatesFolder() { return GetUserDataFolder() + QStringLiteral("Templates/"); }

}  // namespace startup
