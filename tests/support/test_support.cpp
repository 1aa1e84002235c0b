/*
 * Gives the test programs their main, which builds the application object before GoogleTest runs
 * the tests, and the helpers those tests call for fixture paths, file bytes and a small disc
 * image. The two limit classes lower a soft limit of the whole process in the constructor and
 * restore the saved one in the destructor, so two of one kind must be nested. WatchedPipe instead
 * shares a heap-held state with a thread of its own, which its destructor stops and joins before
 * freeing that state.
 */
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <csignal>
#include <memory>

namespace testsupport {

QString SharedFixturesDir() {
  const QByteArray env = qgetenv("QUILLORA_FIXTURES");
  // A folder named in the environment replaces the default even if it does not exist; the answer
  // is then empty, with no second try.
  const QString dir = env.isEmpty() ? QStringLiteral(QUILLORA_SOURCE_DIR "/../shared/fixtures")
                                    : QString::fromLocal8Bit(env);
  return QDir(dir).exists() ? QDir(dir).absolutePath() : QString();
}

QString ProjectFixturesDir() { return QStringLiteral(QUILLORA_TEST_FIXTURES); }

QString WriteThreeTrackCue(const QTemporaryDir& dir) {
  QFile bin(dir.filePath(QStringLiteral("disc.bin")));
  bin.open(QIODevice::WriteOnly);
  // Eight seconds of 75 sectors, 2352 bytes each: 1,411,200 zero bytes, which play as silence. The
  // cue counts from the start of this file, so its 00:02:00 is 0:04 on the disc.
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

QByteArray ReadNativeFileBytes(const QByteArray& path) {
  QByteArray bytes;
  if (FILE* f = std::fopen(path.constData(), "rb")) {
    char buffer[65536];
    // Zero ends the loop at the end of the file and on a read error alike, so an error yields the
    // bytes read so far.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, qsizetype(n));
    std::fclose(f);
  }
  return bytes;
}

FileSizeLimit::FileSizeLimit(long long bytes) {
  struct rlimit old {};
  if (getrlimit(RLIMIT_FSIZE, &old) != 0) return;
  oldCur_ = old.rlim_cur;
  oldMax_ = old.rlim_max;
  // Ignored before the limit drops, because the signal's default action ends the process.
  oldHandler_ = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // The hard limit stays as it was, since an unprivileged process may raise its soft limit again
  // only up to that.
  small.rlim_cur = rlim_t(bytes);
  active_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
}

FileSizeLimit::~FileSizeLimit() {
  struct rlimit old {};
  old.rlim_cur = rlim_t(oldCur_);
  old.rlim_max = rlim_t(oldMax_);
  if (active_) setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler_);
}

int TimeScale() {
  bool ok = false;
  const int scale = qEnvironmentVariableIntValue("QUILLORA_TEST_TIME_SCALE", &ok);
  // Unset, unreadable and negative values give 1, and 50 gives 20.
  return ok && scale > 1 ? std::min(scale, 20) : 1;
}

long long AddressSpaceInUse() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith("VmSize:")) continue;
    // A line "VmSize:   2048 kB" leaves the words "2048" and "kB", and so 2,097,152 bytes.
    const QList<QByteArray> words = line.mid(7).simplified().split(' ');
    return words.value(0).toLongLong() * 1024;
  }
  return 0;
}

AddressSpaceLimit::AddressSpaceLimit(long long extraBytes) {
  const long long inUse = AddressSpaceInUse();
  struct rlimit old {};
  if (inUse <= 0 || getrlimit(RLIMIT_AS, &old) != 0) return;
  oldCur_ = old.rlim_cur;
  oldMax_ = old.rlim_max;
  struct rlimit small = old;
  small.rlim_cur = rlim_t(inUse + extraBytes);
  // The system refuses a soft limit above the hard one, so the limits stay untouched and Active()
  // is false.
  if (old.rlim_max != RLIM_INFINITY && small.rlim_cur > old.rlim_max) return;
  active_ = setrlimit(RLIMIT_AS, &small) == 0;
}

AddressSpaceLimit::~AddressSpaceLimit() {
  struct rlimit old {};
  old.rlim_cur = rlim_t(oldCur_);
  old.rlim_max = rlim_t(oldMax_);
  if (active_) setrlimit(RLIMIT_AS, &old);
}

// Path and grace are set before the thread starts; the two flags cross threads later and are
// therefore atomic.
struct WatchedPipe::State {
  QByteArray path;
  int graceMs = 0;
  std::atomic<bool> stop{false};
  std::atomic<bool> rescued{false};
  std::thread watcher;
};

WatchedPipe::WatchedPipe(const QString& path, int graceMs) : state_(new State) {
  state_->path = QFile::encodeName(path);
  state_->graceMs = graceMs;
  made_ = mkfifo(state_->path.constData(), 0600) == 0;
  if (!made_) return;
  state_->watcher = std::thread([s = state_] {
    const auto start = std::chrono::steady_clock::now();
    // The grace runs from construction, not from a reader's arrival: with 3000 ms, one that blocks
    // at 5000 is released at about the next 20 ms poll. Polling goes on after a rescue, so later
    // readers are released too.
    while (!s->stop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(s->graceMs))
        continue;
      // Opening for writing without waiting succeeds only while somebody has it open for
      // reading; closing again gives that reader an end of file.
      const int fd = ::open(s->path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        ::close(fd);
        s->rescued = true;
      }
    }
  });
}

WatchedPipe::~WatchedPipe() {
  state_->stop = true;
  // No thread exists when the pipe could not be made, hence the check.
  if (state_->watcher.joinable()) state_->watcher.join();
  delete state_;
}

bool WatchedPipe::Rescued() const { return state_->rescued; }

}  // namespace testsupport

// A test program whose windows need Qt Widgets defines its own CreateTestApplication that
// returns a QApplication; this weak one serves every other program.
__attribute__((weak)) QCoreApplication* testsupport::CreateTestApplication(int& argc, char** argv) {
  // Qt keeps a reference to argc, so main's own variable is passed through; main also owns the
  // returned object.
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
