#pragma once
// SANE's test backend for the scanning tests of this program: a configuration folder of the
// tests' own whose dll.conf names only "test" (no hardware, no network scanner) and whose
// test.conf makes its pages come in at a scanner's pace, set before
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
    // Pages come in as from a real scanner, 16 KB every 12 ms: the backend's whole glass at
    // 300 dots per inch takes a few seconds, so that progress and Cancel can be seen; small
    // areas come at once.
    QFile test(d->filePath(QStringLiteral("test.conf")));
    if (test.open(QIODevice::WriteOnly))
      test.write("number_of_devices 2\nread-limit true\nread-limit-size 16384\n"
                 "read-delay true\nread-delay-duration 12000\n");
    test.close();
    setenv("SANE_CONFIG_DIR", d->path().toLocal8Bit().constData(), 1);
    return d;
  }();
  (void)dir;
}

}  // namespace sanetest
