/*
 * Splits the range into n bands, queues bands 1 to n-1 on the global pool and runs band 0 inline,
 * then takes back what has not started. Each Band reports to one Countdown on the caller's stack,
 * and the final wait keeps that counter, the bands and the callback alive until the last run ends.
 */
#include "core/drawing/parallel_rows.h"

#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace core {
namespace {

constexpr int kMaxBands = 8;

// Counts the bands still running.
class Countdown {
 public:
  explicit Countdown(int n) : left_(n) {}
  void Done() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Notified with the mutex held, so Wait cannot return and let its caller destroy this object
    // before the lock is released.
    if (--left_ == 0) done_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return left_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  int left_;
};

class Band : public QRunnable {
 public:
  Band(const std::function<void(int, int)>& work, int y0, int y1, Countdown& countdown)
      : work_(work), y0_(y0), y1_(y1), countdown_(countdown) {
    // The unique_ptr in ParallelRows owns the band, so the pool must not delete it after run.
    setAutoDelete(false);
  }
  void run() override {
    work_(y0_, y1_);
    countdown_.Done();
  }

 private:
  const std::function<void(int, int)>& work_;
  int y0_, y1_;
  Countdown& countdown_;
};

}  // namespace

void ParallelRows(int top, int bottom, long long bands, const std::function<void(int, int)>& work) {
  const int rows = bottom - top;
  if (rows <= 0) return;
  const long long cores = std::max(1, QThread::idealThreadCount());
  const int n = static_cast<int>(std::min<long long>({bands, cores, kMaxBands, rows}));
  if (n <= 1) {
    work(top, bottom);
    return;
  }
  QThreadPool* pool = QThreadPool::globalInstance();
  Countdown countdown(n - 1);
  std::vector<std::unique_ptr<Band>> queued;
  queued.reserve(static_cast<size_t>(n - 1));
  // Ten rows from 0 in four bands give the edges 0, 2, 5, 7, 10; neighbours share an edge, so no
  // row is skipped or worked twice.
  const auto bandTop = [&](int i) { return top + static_cast<int>(int64_t(rows) * i / n); };
  for (int i = 1; i < n; ++i) {
    queued.push_back(std::make_unique<Band>(work, bandTop(i), bandTop(i + 1), countdown));
    pool->start(queued.back().get());
  }
  work(top, bandTop(1));
  // Bands no pool thread has started are worked here.
  for (auto& band : queued)
    if (pool->tryTake(band.get())) band->run();
  countdown.Wait();
}

}  // namespace core
