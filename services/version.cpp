/*
 * Supplies the program's version from build-time constants and formats it, in full or in a shorter
 * captioned line. GetFileVersion knows the version of the running program's own file alone and
 * throws for other names.
 */
#include "services/version.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <stdexcept>

#include "platform/lang/lang.h"
#include "services/about_texts.h"
#include "services/version_info.h"

TFileVersion ProgramVersion() {
  TFileVersion v;
  v.Major = QUILLORA_VERSION_MAJOR;
  v.Minor = QUILLORA_VERSION_MINOR;
  v.Release = QUILLORA_VERSION_RELEASE;
  v.Build = QUILLORA_VERSION_BUILD;
  v.Prerelease = QUILLORA_VERSION_PRERELEASE != 0;
  return v;
}

TFileVersion GetFileVersion(const QString& fileName) {
  const QString running = QCoreApplication::applicationFilePath();
  const QFileInfo file(fileName);
  // Canonical paths resolve links, so a link to the program counts as the program. A missing file
  // has an empty canonical path, hence the test that it exists.
  if (!running.isEmpty() && file.exists() &&
      file.canonicalFilePath() == QFileInfo(running).canonicalFilePath())
    return ProgramVersion();
  RegisterAboutTexts();
  throw std::runtime_error(
      (lang::Text(QString::fromLatin1(abouttext::kForm), abouttext::IDS_0) + fileName)
          .toStdString());
}

QString VersionString(const TFileVersion& v) {
  return QStringLiteral("%1.%2.%3.%4").arg(v.Major).arg(v.Minor).arg(v.Release).arg(v.Build);
}

QString GetVersionString() { return VersionString(ProgramVersion()); }

QString AboutVersionLine(const TFileVersion& v) {
  RegisterAboutTexts();
  const QString form = QString::fromLatin1(abouttext::kForm);
  QString line = lang::Caption(form, QStringLiteral("Label2")) +
                 QStringLiteral(" %1.%2").arg(v.Major).arg(v.Minor);
  if (v.Release != 0) line += QStringLiteral(".%1").arg(v.Release);
  if (v.Build != 0)
    line += QLatin1Char(' ') +
            lang::Text(form, abouttext::IDS_2).replace(QLatin1String("%d"), QString::number(v.Build));
  return line;
}
