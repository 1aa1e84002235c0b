#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

QString SharedFixturesDir() {
  const QByteArray env = qgetenv("QUILLORA_FIXTURES");
  const QString dir = env.isEmpty() ? QStringLiteral(QUILLORA_SOURCE_DIR "/../shared/fixtures")
                                    : QString::fromLocal8Bit(env);
  return QDir(dir).exists() ? QDir(dir).absolutePath() : QString();
}

QString ProjectFixturesDir() { return QStringLiteral(QUILLORA_TEST_FIXTURES); }

QString WriteThreeTrackCue(const QTemporaryDir& dir) {
  QFile bin(dir.filePath(QStringLiteral("disc.bin")));
  bin.open(QIODevice::WriteOnly);
  bin.resize(qint64(8 * 75) * 2352);
  bin.close();
  QFile cue(dir.filePath(QStringLiteral("disc.cue")));
  cue.open(QIODevice::WriteOnly);
  cue.write("FILE \"disc.bin\" BINARY\n"
            "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
            "  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n"
            "  TRACK 03 AUDIO\n    INDEX 01 00:05:00\n");
  cue.close();
  return cue.fileName();
}

QByteArray ReadFileBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

}  // namespace testsupport

// A test program whose windows need Qt Widgets defines its own CreateTestApplication that
// returns a QApplication; this weak one serves every other program.
__attribute__((weak)) QCoreApplication* testsupport::CreateTestApplication(int& argc, char** argv) {
  return new QGuiApplication(argc, argv);
}

// Every test program gets a QGuiApplication (offscreen platform under CTest), so fonts,
// QImage text drawing and QPainter work as in the program.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::unique_ptr<QCoreApplication> app(testsupport::CreateTestApplication(argc, argv));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
