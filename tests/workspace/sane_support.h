#pragma once
// SANE's test backend for the scanning tests of this program: a configuration folder of the
// tests' own whose dll.conf names only "test" (no hardware, no network scanner), set before
// SANE first starts in the process and kept to its end (SANE reads it once).
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace sanetest {

inline void UseSaneTestBackend() {
  static QTemporaryDir* dir = [] {
    auto* d = new QTemporaryDir;
    QFile dll(d->filePath(QStringLiteral("dll.conf")));
    if (dll.open(QIODevice::WriteOnly)) dll.write("test\n");
    dll.close();
    setenv("SANE_CONFIG_DIR", d->path().toLocal8Bit().constData(), 1);
    return d;
  }();
  (void)dir;
}

}  // namespace sanetest
