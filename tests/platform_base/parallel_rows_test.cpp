#include "platform/base/parallel_rows.h"

#include <gtest/gtest.h>

#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Every row of the range is worked exactly once, in bands that do not overlap, whatever the
// number of bands asked for (more than rows, than cores, none).
TEST(ParallelRows, WorksEveryRowOnce) {
  struct Case {
    int top, bottom;
    long long bands;
  };
  const Case cases[] = {{0, 1000, 4}, {-7, 13, 64}, {5, 6, 8}, {0, 0, 4}, {3, 40, 0}, {0, 97, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.top << ".." << c.bottom << " in " << c.bands);
    const int rows = std::max(0, c.bottom - c.top);
    std::vector<std::atomic<int>> seen(static_cast<size_t>(rows));
    qpool::ParallelRows(c.top, c.bottom, c.bands, [&](int y0, int y1) {
      EXPECT_LE(c.top, y0);
      EXPECT_LT(y0, y1);
      EXPECT_LE(y1, c.bottom);
      for (int y = y0; y < y1; ++y) ++seen[static_cast<size_t>(y - c.top)];
    });
    for (int i = 0; i < rows; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)].load(), 1) << "row " << i;
  }
}

// A caller that is itself one of the pool's threads, with every other pool thread busy, still
// finishes: the bands no thread took are worked by the caller.
TEST(ParallelRows, FinishesWhenThePoolIsBusy) {
  QThreadPool* pool = QThreadPool::globalInstance();
  const int threads = pool->maxThreadCount();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> worked{0};
  std::promise<void> finished;
  // The pool's threads but one wait for the release; the last runs the banded work.
  for (int i = 0; i + 1 < threads; ++i) pool->start([released] { released.wait(); });
  pool->start([&] {
    qpool::ParallelRows(0, 800, 8, [&](int y0, int y1) { worked += y1 - y0; });
    finished.set_value();
  });
  const bool done = finished.get_future().wait_for(std::chrono::seconds(20)) ==
                    std::future_status::ready;
  release.set_value();
  pool->waitForDone();
  ASSERT_TRUE(done) << "the banded work never finished";
  EXPECT_EQ(worked.load(), 800);
}

// A pool thread that the system keeps waiting in the middle of its rows holds back only a small
// part of them: the caller works on through the rest instead of waiting for the whole of that
// thread's share.
TEST(ParallelRows, AThreadKeptWaitingHoldsBackLittle) {
  if (QThread::idealThreadCount() < 2) GTEST_SKIP() << "one core";
  constexpr int kRows = 800;
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> worked{0};
  std::atomic<bool> poolStarted{false}, callerWaited{false}, heldBack{false};
  std::atomic<bool> releasedByProgress{false};
  const auto waitFor = [](const auto& condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  };
  qpool::ParallelRows(0, kRows, 2, [&](int y0, int y1) {
    if (std::this_thread::get_id() == caller) {
      // The caller starts once the pool thread has its first rows.
      if (!callerWaited.exchange(true)) waitFor([&] { return poolStarted.load(); });
    } else if (!heldBack.exchange(true)) {
      poolStarted = true;
      // Kept waiting until the others have worked all but a quarter of its even share.
      releasedByProgress = waitFor([&] { return worked.load() >= kRows - kRows / 4; });
    }
    worked += y1 - y0;
  });
  EXPECT_EQ(worked.load(), kRows);
  EXPECT_TRUE(releasedByProgress.load()) << "the caller waited for the held-back thread's rows";
}

}  // namespace
