/*
 * Gives the layout tests a fixed set of label kinds, a plain file writer and a scope in which the
 * decimal separator is a comma. CommaLocale tries the installed German locales first; only if none
 * yields a comma does it have one compiled and point LOCPATH at it. Its destructor puts the
 * numeric locale and LOCPATH back and sets Qt's default to the C locale. These settings belong to
 * the whole process, so such objects should not overlap.
 */
#include "layout_test_util.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <memory>

namespace layouttest {

TPrintItemArray DefaultKinds() {
  struct Kind {
    int kind;
    double w, h;
  };
  // Front, inside, back, disc (diameter both ways), DVD box, booklet page, card, sleeve sheet.
  const Kind kinds[] = {{1, 4.75, 4.7},  {2, 4.75, 4.7},    {3, 5.95, 4.625}, {4, 4.6, 4.6},
                        {5, 10.433, 7.205}, {6, 9.5, 4.7}, {7, 3.4, 2.65},   {8, 9.84, 10.64}};
  TPrintItemArray items;
  for (const Kind& k : kinds)
    items.push_back(std::make_shared<TPrintItem>(k.kind, k.w, k.h, 0, PrintKindName(k.kind)));
  return items;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

namespace {

bool CommaInC() {
  const std::lconv* lc = std::localeconv();
  return lc && lc->decimal_point && lc->decimal_point[0] == ',';
}

// A German locale compiled on demand into a folder of its own, for machines that have the
// locale sources but no compiled German locale.
const QString& CompiledLocaleFolder() {
  // Static, so localedef runs at most once per process and the folder lasts until exit. A failure
  // is remembered too, as an empty path.
  static std::unique_ptr<QTemporaryDir> dir;
  static QString folder;
  if (!dir) {
    dir = std::make_unique<QTemporaryDir>();
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (dir->isValid() && !localedef.isEmpty()) {
      QProcess p;
      p.start(localedef, {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                          QStringLiteral("UTF-8"), dir->filePath(QStringLiteral("de_DE.UTF-8"))});
      if (p.waitForFinished(60000) && QDir(dir->filePath(QStringLiteral("de_DE.UTF-8"))).exists())
        folder = dir->path();
    }
  }
  return folder;
}

}  // namespace

CommaLocale::CommaLocale() {
  // A null name only queries. The answer is copied because later setlocale calls may overwrite it.
  oldNumeric_ = std::setlocale(LC_NUMERIC, nullptr);
  hadLocPath_ = qEnvironmentVariableIsSet("LOCPATH");
  oldLocPath_ = qgetenv("LOCPATH");
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German"}) {
    if (std::setlocale(LC_NUMERIC, name) && CommaInC()) {
      active_ = true;
      break;
    }
  }
  if (!active_ && !CompiledLocaleFolder().isEmpty()) {
    // Must come before setlocale, which looks in LOCPATH for the locale.
    qputenv("LOCPATH", CompiledLocaleFolder().toLocal8Bit());
    active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && CommaInC();
  }
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

CommaLocale::~CommaLocale() {
  std::setlocale(LC_NUMERIC, oldNumeric_.constData());
  if (hadLocPath_)
    qputenv("LOCPATH", oldLocPath_);
  else
    qunsetenv("LOCPATH");
  QLocale::setDefault(QLocale::c());
}

}  // namespace layouttest
