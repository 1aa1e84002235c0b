#pragma once
#include <QByteArray>
#include <QString>

class QCoreApplication;
class QTemporaryDir;

namespace testsupport {

// Folder of the real-world sample files laid beside the checkout (shared/fixtures), or an
// empty string when it is absent; tests that need it skip then.
QString SharedFixturesDir();

// Folder of the project's own small fixture files (tests/fixtures).
QString ProjectFixturesDir();

// Whole contents of a file; an empty array when it cannot be read.
QByteArray ReadFileBytes(const QString& path);

// Writes disc.cue and disc.bin into dir: a disc image of three audio tracks at 0:02, 0:04 and
// 0:07, lead-out at 0:10 (disc id 0d000803), read by libcdio like a drive. Answers the cue.
QString WriteThreeTrackCue(const QTemporaryDir& dir);

// The application object of the test program: a QGuiApplication unless the program defines
// this function itself (a widgets test returns a QApplication).
QCoreApplication* CreateTestApplication(int& argc, char** argv);

}  // namespace testsupport

// Skips the current test when the shared fixtures are not laid out beside the checkout.
#define QUILLORA_REQUIRE_SHARED_FIXTURES()                                      \
  do {                                                                          \
    if (testsupport::SharedFixturesDir().isEmpty())                             \
      GTEST_SKIP() << "shared fixtures folder not present";                     \
  } while (0)
