#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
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
