/*
 * Makes thumbnails on a shared thread pool and hands them back to the loader's thread. Thumbnail
 * answers from memory or starts a job; the job tries the disk cache, else reads the file, waits
 * for its turn, decodes and stores a PNG, then queues a call to Finished, which keeps the result
 * and emits ThumbnailReady. Jobs hold the shared state by shared_ptr, so it lasts as long as they
 * do. The memory cache and the pending and failed lists have no lock, so Thumbnail, CancelPending
 * and Finished must run on the loader's own thread.
 */
#include "workspace/pictures/thumbnail_loader.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "platform/base/file_io.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/imaging/reduced_picture.h"

namespace imgbrowse {

// What the loader shares with its jobs, which may outlive it.
struct TLoaderShared {
  // Guards the plain fields below once jobs exist; the two atomics are used without it.
  std::mutex mutex;
  std::condition_variable changed;
  TThumbnailLoader* owner = nullptr;  // null once the loader is gone
  // Raised by each cancel; a job whose own number differs is out of date.
  std::atomic<int> generation{0};
  std::atomic<int> decodes{0};
  int maxRunning = 4;
  int running = 0;      // jobs reading a picture
  int outstanding = 0;  // jobs queued or running
  // Pixels reserved by the decodes now running; peak is the highest value this has reached.
  int64_t inFlight = 0;
  int64_t peak = 0;
};

namespace {

// Picture files larger than this are not read for a thumbnail.
constexpr qint64 kMaxPictureBytes = 256LL * 1024 * 1024;
// A cached thumbnail file is small; anything larger is not ours.
constexpr qint64 kMaxCachedBytes = 1024 * 1024;

// The workers of every loader; a loader that goes does not wait for them.
QThreadPool& DecodePool() {
  static QThreadPool pool;
  // The initializer of a static runs once, so the thread limit is set before the pool takes its
  // first job.
  static const bool ready = [] {
    pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
    return true;
  }();
  (void)ready;
  return pool;
}

QImage FitInto(const QImage& image, int edge) {
  if (image.width() <= edge && image.height() <= edge) return image;
  // A 400 x 200 picture with edge 96 becomes 96 x 48.
  return image.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// A decoding exception ends here as a null image, so it does not leave the pool's worker or skip
// the release of the job's budget.
QImage ThumbnailOfBytes(const QByteArray& bytes, int edge, QString* error, const std::function<bool()>& cancelled) {
  try {
    return FitInto(imaging::LoadReduced(bytes, edge, edge, cancelled), edge);
  } catch (const std::exception& e) {
    if (error) *error = QString::fromUtf8(e.what());
  }
  return {};
}

QPair<qint64, qint64> FileStamp(const QString& fileName) {
  const QFileInfo info(fileName);
  return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

}  // namespace

QImage MakeThumbnail(const QString& fileName, int edge, QString* error, const std::function<bool()>& cancelled) {
  QByteArray bytes;
  QString why;
  if (qfile::ReadRegularFile(fileName, kMaxPictureBytes, &bytes, &why) != qfile::ReadStatus::Ok) {
    if (error) *error = why;
    return {};
  }
  return ThumbnailOfBytes(bytes, edge, error, cancelled);
}

QString ThumbnailCacheName(const QString& fileName, qint64 size, qint64 mtimeMs, int edge) {
  QCryptographicHash hash(QCryptographicHash::Sha1);
  hash.addData(fileName.toUtf8());
  // Size and time are part of the name, so a changed file misses its old thumbnail, which stays on
  // disk until pruned.
  hash.addData(QByteArray::number(size) + '/' + QByteArray::number(mtimeMs) + '/' + QByteArray::number(edge));
  return QString::fromLatin1(hash.result().toHex()) + QStringLiteral(".png");
}

TThumbnailLoader::TThumbnailLoader(const QString& cacheFolder, int edge, QObject* parent)
    : QObject(parent), cacheFolder_(cacheFolder), edge_(edge), shared_(std::make_shared<TLoaderShared>()) {
  shared_->owner = this;
  shared_->maxRunning = std::clamp(QThread::idealThreadCount(), 1, 4);
  // The cost is counted in bytes, matching what Finished passes on insert.
  memory_.setMaxCost(64 * 1024 * 1024);
  if (!cacheFolder_.isEmpty() && QFileInfo(cacheFolder_).isDir()) PruneCache();
}

TThumbnailLoader::~TThumbnailLoader() {
  // CancelPending locks the mutex itself, so it must run before the lock below is taken.
  CancelPending();
  std::lock_guard<std::mutex> lock(shared_->mutex);
  // Cleared under the lock, so a job either has already posted its result or finds no owner.
  shared_->owner = nullptr;
}

void TThumbnailLoader::PruneCache() {
  QDir dir(cacheFolder_);
  // QDir::Time sorts the newest first, so the files past the limit are the oldest.
  const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Time);
  for (qsizetype i = kMaxCacheFiles; i < files.size(); ++i) QFile::remove(files[i].absoluteFilePath());
}

int TThumbnailLoader::DecodeCount() const { return shared_->decodes.load(); }

void TThumbnailLoader::SetMaxThreads(int n) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->maxRunning = std::clamp(n, 1, 4);
  // Jobs waiting for a turn check the new limit at once.
  shared_->changed.notify_all();
}

int64_t TThumbnailLoader::PeakPixelsInFlight() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->peak;
}

QImage TThumbnailLoader::Thumbnail(const QString& fileName) {
  if (const QImage* hit = memory_.object(fileName)) return *hit;
  if (pending_.contains(fileName)) return {};
  if (const auto failed = failed_.constFind(fileName); failed != failed_.constEnd()) {
    if (*failed == FileStamp(fileName)) return {};
    failed_.remove(fileName);  // the file changed since: try again
  }
  pending_.insert(fileName);
  // Taken when the picture is asked for, so a cancel before the job starts already makes it out of
  // date.
  const int generation = shared_->generation.load();
  const std::shared_ptr<TLoaderShared> shared = shared_;
  const QString cache = cacheFolder_;
  const int edge = edge_;
  {
    // Counted before the job is started, so WaitForIdle cannot miss a queued one.
    std::lock_guard<std::mutex> lock(shared->mutex);
    ++shared->outstanding;
  }
  QRunnable* job = QRunnable::create([shared, fileName, generation, cache, edge] {
    // Counts the job down on every way out. It is declared first and so destroyed last, after the
    // lock at the job's end is released; the mutex is not recursive.
    struct Done {
      TLoaderShared& s;
      ~Done() {
        std::lock_guard<std::mutex> lock(s.mutex);
        --s.outstanding;
        s.changed.notify_all();
      }
    } done{*shared};
    const auto cancelled = [&shared, generation] { return shared->generation.load() != generation; };
    if (cancelled()) return;
    const QFileInfo info(fileName);
    QString cached;
    if (!cache.isEmpty())
      cached = QDir(cache).filePath(ThumbnailCacheName(info.absoluteFilePath(), info.size(),
                                                       info.lastModified().toMSecsSinceEpoch(), edge));
    QImage image;
    if (!cached.isEmpty()) {
      QByteArray bytes;
      if (qfile::ReadRegularFile(cached, kMaxCachedBytes, &bytes) == qfile::ReadStatus::Ok)
        image.loadFromData(bytes, "PNG");
    }
    // Also reached when the cached file is absent or does not load as PNG; the picture is then
    // decoded again.
    if (image.isNull()) {
      QByteArray bytes;
      if (qfile::ReadRegularFile(fileName, kMaxPictureBytes, &bytes) == qfile::ReadStatus::Ok) {
        // Wait for a turn and for room in the budget; a picture larger than the budget runs
        // alone.
        int64_t cost = imaging::ReducedLoadPixels(bytes, edge, edge);
        // An unknown cost counts as the whole budget, so -1 and 60,000,000 both become 48,000,000.
        if (cost < 0 || cost > TThumbnailLoader::kPixelBudget) cost = TThumbnailLoader::kPixelBudget;
        {
          std::unique_lock<std::mutex> lock(shared->mutex);
          // With 30,000,000 pixels in flight a cost of 20,000,000 waits; with none in flight any
          // cost may start.
          while (!cancelled() && (shared->running >= shared->maxRunning ||
                                  (shared->inFlight > 0 && shared->inFlight + cost > TThumbnailLoader::kPixelBudget)))
            shared->changed.wait_for(lock, std::chrono::milliseconds(50));
          if (cancelled()) return;
          // Reserved under the same lock as the check, so two jobs cannot claim the same room.
          ++shared->running;
          shared->inFlight += cost;
          shared->peak = std::max(shared->peak, shared->inFlight);
        }
        shared->decodes.fetch_add(1);
        image = ThumbnailOfBytes(bytes, edge, nullptr, cancelled);
        {
          std::lock_guard<std::mutex> lock(shared->mutex);
          // Gives back exactly what was reserved, also after a failed or cancelled decode, and
          // wakes the waiting jobs.
          --shared->running;
          shared->inFlight -= cost;
          shared->changed.notify_all();
        }
      }
      if (!image.isNull() && !cached.isEmpty()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (image.save(&buffer, "PNG") && QDir().mkpath(cache)) qfile::WriteFileAtomically(cached, png);
      }
    }
    if (cancelled()) return;
    std::lock_guard<std::mutex> lock(shared->mutex);
    // Posted while the loader is known to be there; Qt drops it if the loader goes first.
    if (TThumbnailLoader* owner = shared->owner)
      QMetaObject::invokeMethod(owner, [owner, fileName, generation, image] { owner->Finished(fileName, generation, image); },
                                Qt::QueuedConnection);
  });
  DecodePool().start(job);
  return {};
}

void TThumbnailLoader::Finished(const QString& fileName, int generation, const QImage& image) {
  // A result queued before a cancel can arrive after it. Dropping it leaves alone a newer request
  // for the same file.
  if (generation != shared_->generation.load()) return;
  pending_.remove(fileName);
  if (image.isNull()) {
    // Thumbnail compares this stamp later, so an unreadable file is not tried again until its size
    // or time changes.
    failed_.insert(fileName, FileStamp(fileName));
  } else {
    memory_.insert(fileName, new QImage(image), int(image.sizeInBytes()));
  }
  // Sent for failures too, and after the lists are updated, so a handler may call Thumbnail
  // straight away.
  emit ThumbnailReady(fileName);
}

void TThumbnailLoader::CancelPending() {
  // Raised before the wake-up, so that the woken jobs see they are cancelled.
  shared_->generation.fetch_add(1);
  pending_.clear();
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->changed.notify_all();
}

void TThumbnailLoader::WaitForIdle() {
  std::unique_lock<std::mutex> lock(shared_->mutex);
  // Waits for the jobs only; their queued calls to Finished still need the event loop to run.
  shared_->changed.wait(lock, [this] { return shared_->outstanding == 0; });
}

}  // namespace imgbrowse
