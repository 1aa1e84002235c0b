#include "platform/base/parallel_rows.h"

#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace qpool {
namespace {

constexpr int kMaxBands = 8;
// Pieces handed out for each thread, and the fewest rows a piece has.
constexpr int kPiecesPerThread = 4;
constexpr int kMinPieceRows = 16;

// Counts the bands still running.
class Countdown {
 public:
  explicit Countdown(int n) : left_(n) {}
  void Done() {
    std::lock_guard<std::mutex> lock(mutex_);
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

// Hands out the pieces of the rows in turn to whoever asks next.
class Pieces {
 public:
  Pieces(int top, int rows, int count, const std::function<void(int, int)>& work)
      : top_(top), rows_(rows), count_(count), work_(work) {}
  void WorkUntilNoneLeft() {
    for (int i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1))
      work_(PieceTop(i), PieceTop(i + 1));
  }

 private:
  int PieceTop(int i) const { return top_ + static_cast<int>(int64_t(rows_) * i / count_); }
  const int top_, rows_, count_;
  const std::function<void(int, int)>& work_;
  std::atomic<int> next_{0};
};

class Band : public QRunnable {
 public:
  Band(Pieces& pieces, Countdown& countdown) : pieces_(pieces), countdown_(countdown) {
    setAutoDelete(false);
  }
  void run() override {
    pieces_.WorkUntilNoneLeft();
    countdown_.Done();
  }

 private:
  Pieces& pieces_;
  Countdown& countdown_;
};

}  // namespace

void ParallelRows(int top, int bottom, long long bands, const std::function<void(int, int)>& work,
                  int pieceRows) {
  const int rows = bottom - top;
  if (rows <= 0) return;
  const long long cores = std::max(1, QThread::idealThreadCount());
  const int n = static_cast<int>(std::min<long long>({bands, cores, kMaxBands, rows}));
  if (n <= 1) {
    work(top, bottom);
    return;
  }
  // The rows go out in pieces, several for each thread: a thread the system keeps waiting (a
  // busy machine) holds back no more than the piece it has, and the others work the rest.
  const int count =
      pieceRows > 0
          ? std::max(n, (rows + pieceRows - 1) / pieceRows)
          : std::min(rows, std::max(n, std::min(n * kPiecesPerThread, rows / kMinPieceRows)));
  Pieces pieces(top, rows, count, work);
  QThreadPool* pool = QThreadPool::globalInstance();
  Countdown countdown(n - 1);
  std::vector<std::unique_ptr<Band>> queued;
  queued.reserve(static_cast<size_t>(n - 1));
  for (int i = 1; i < n; ++i) {
    queued.push_back(std::make_unique<Band>(pieces, countdown));
    pool->start(queued.back().get());
  }
  pieces.WorkUntilNoneLeft();
  // Threads the pool has not started have nothing left to do.
  for (auto& band : queued)
    if (pool->tryTake(band.get())) countdown.Done();
  countdown.Wait();
}

}  // namespace qpool
