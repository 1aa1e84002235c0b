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
// The same for a file named by the bytes the system knows it by (a name that is no UTF-8).
QByteArray ReadNativeFileBytes(const QByteArray& path);

// Writes disc.cue and disc.bin into dir: a disc image of three audio tracks at 0:02, 0:04 and
// 0:07, lead-out at 0:10 (disc id 0d000803), read by libcdio like a drive. Answers the cue.
QString WriteThreeTrackCue(const QTemporaryDir& dir);

// The application object of the test program: a QGuiApplication unless the program defines
// this function itself (a widgets test returns a QApplication).
QCoreApplication* CreateTestApplication(int& argc, char** argv);

// While alive, no file of this process may grow beyond `bytes`: a write past it fails with
// "File too large" (EFBIG) as a write to a full disc fails with ENOSPC, and SIGXFSZ is ignored
// meanwhile so that the failure reaches the writer. Needs no privileges.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(long long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool Active() const { return active_; }

 private:
  unsigned long long oldCur_ = 0;
  unsigned long long oldMax_ = 0;
  void (*oldHandler_)(int) = nullptr;
  bool active_ = false;
};

// While alive, the process's address space may grow by at most `extraBytes` beyond what it
// spans now: an allocation past that fails (std::bad_alloc) instead of being served.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(long long extraBytes);
  ~AddressSpaceLimit();
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
  bool Active() const { return active_; }

 private:
  unsigned long long oldCur_ = 0;
  unsigned long long oldMax_ = 0;
  bool active_ = false;
};

// How many times longer than usual a test that starts the program waits for it: 1, or the
// whole number in QUILLORA_TEST_TIME_SCALE (scripts/sanitize.sh sets it: the program built
// with the sanitizers runs several times slower).
int TimeScale();

// The address space the process spans now (VmSize), in bytes; 0 when unknown.
long long AddressSpaceInUse();

// Makes a pipe at `path` and, while alive, watches it: a reader that has opened it and is
// blocked waiting gets an end of file after `graceMs`, so that a test of code that must never
// read a pipe fails (Rescued()) instead of hanging.
class WatchedPipe {
 public:
  explicit WatchedPipe(const QString& path, int graceMs = 3000);
  ~WatchedPipe();
  WatchedPipe(const WatchedPipe&) = delete;
  WatchedPipe& operator=(const WatchedPipe&) = delete;
  bool Made() const { return made_; }
  bool Rescued() const;

 private:
  struct State;
  State* state_;
  bool made_ = false;
};

}  // namespace testsupport

// Skips the current test when the shared fixtures are not laid out beside the checkout.
#define QUILLORA_REQUIRE_SHARED_FIXTURES()                                      \
  do {                                                                          \
    if (testsupport::SharedFixturesDir().isEmpty())                             \
      GTEST_SKIP() << "shared fixtures folder not present";                     \
  } while (0)
