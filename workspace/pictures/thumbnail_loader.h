#pragma once
// Thumbnails of the image browser, made on worker threads: a picture's size is read from its
// header first, and it is decoded reduced where its format allows (JPEG photos by DCT scaling,
// PNG pictures row by row), so that a large picture never sits whole in memory; the other
// formats are decoded whole, but never more pixels at once than the loader's budget. A
// thumbnail is fitted into a square and kept in a disk cache of small PNG files in the per-user
// folder, keyed by the file's path, size and modification time. The user-interface thread
// never decodes a picture and never waits for one: it asks, and is told when the thumbnail is
// ready. Asking for the pictures of another folder first cancels whatever is still pending;
// a decode under way stops at its next row.
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace imgbrowse {

// Reads one picture file and fits it into edge x edge (never enlarged). Safe on any thread.
// A null image (and *error) when the file is not a readable picture. Cancelled, when given, is
// asked while the picture is read.
QImage MakeThumbnail(const QString& fileName, int edge, QString* error = nullptr,
                     const std::function<bool()>& cancelled = {});

// The disk cache's file name of a thumbnail (a hash of path, size, time and edge).
QString ThumbnailCacheName(const QString& fileName, qint64 size, qint64 mtimeMs, int edge);

struct TLoaderShared;

class TThumbnailLoader : public QObject {
  Q_OBJECT
 public:
  // cacheFolder: where the cached PNG files go (empty: no disk cache).
  explicit TThumbnailLoader(const QString& cacheFolder, int edge = 96, QObject* parent = nullptr);
  // Cancels what is pending and returns at once; decodes under way end on their own.
  ~TThumbnailLoader() override;

  int Edge() const { return edge_; }
  // The thumbnail when it is ready; otherwise a null image, and it is made (once) unless the
  // file is known not to be a readable picture (tried again once the file changes).
  QImage Thumbnail(const QString& fileName);
  // Drops every request not yet started; results of started ones are not reported.
  void CancelPending();
  // Waits until none of this loader's requests is queued or running (tests and tools).
  void WaitForIdle();
  int PendingCount() const { return int(pending_.size()); }
  // Pictures decoded since creation (not counting disk-cache hits).
  int DecodeCount() const;
  // At most this many of the loader's pictures are read at once (1..4).
  void SetMaxThreads(int n);
  // Pixels that decodes may hold at once; a larger picture waits until it can run alone.
  static constexpr int64_t kPixelBudget = 48'000'000;
  // The most pixels the loader's decodes held at once since creation.
  int64_t PeakPixelsInFlight() const;
  // The cache keeps at most this many files; older ones are removed when the loader starts.
  static constexpr int kMaxCacheFiles = 4000;

 signals:
  void ThumbnailReady(const QString& fileName);

 private:
  void Finished(const QString& fileName, int generation, const QImage& image);
  void PruneCache();

  QString cacheFolder_;
  int edge_;
  std::shared_ptr<TLoaderShared> shared_;
  QCache<QString, QImage> memory_;
  QSet<QString> pending_;
  // Files that are no readable picture, with the size and time they had then.
  QHash<QString, QPair<qint64, qint64>> failed_;
};

}  // namespace imgbrowse
