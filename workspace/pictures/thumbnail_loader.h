#pragma once
// Thumbnails of the image browser, made on worker threads: a picture is read with the imaging
// layer (JPEG photos reduced by DCT scaling while they are decoded), fitted into a square and
// kept in a disk cache of small PNG files in the per-user folder, keyed by the file's path,
// size and modification time. The user-interface thread never decodes a picture: it asks, and
// is told when the thumbnail is ready. Asking for the pictures of another folder first cancels
// whatever is still pending.
#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <memory>

namespace imgbrowse {

// Reads one picture file and fits it into edge x edge (never enlarged). Safe on any thread.
// A null image (and *error) when the file is not a readable picture.
QImage MakeThumbnail(const QString& fileName, int edge, QString* error = nullptr);

// The disk cache's file name of a thumbnail (a hash of path, size, time and edge).
QString ThumbnailCacheName(const QString& fileName, qint64 size, qint64 mtimeMs, int edge);

class TThumbnailLoader : public QObject {
  Q_OBJECT
 public:
  // cacheFolder: where the cached PNG files go (empty: no disk cache).
  explicit TThumbnailLoader(const QString& cacheFolder, int edge = 96, QObject* parent = nullptr);
  ~TThumbnailLoader() override;

  int Edge() const { return edge_; }
  // The thumbnail when it is ready; otherwise a null image, and it is made (once) unless the
  // file is known not to be a readable picture.
  QImage Thumbnail(const QString& fileName);
  // Drops every request not yet started; results of started ones are not reported.
  void CancelPending();
  // Waits until no worker runs (tests and shutdown).
  void WaitForIdle();
  int PendingCount() const { return int(pending_.size()); }
  // Pictures decoded since creation (not counting disk-cache hits).
  int DecodeCount() const { return decodes_->load(); }
  void SetMaxThreads(int n) { pool_.setMaxThreadCount(n); }
  // The cache keeps at most this many files; older ones are removed when the loader starts.
  static constexpr int kMaxCacheFiles = 4000;

 signals:
  void ThumbnailReady(const QString& fileName);

 private:
  void Finished(const QString& fileName, int generation, const QImage& image);
  void PruneCache();

  QString cacheFolder_;
  int edge_;
  QThreadPool pool_;
  std::shared_ptr<std::atomic<int>> generation_ = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<int>> decodes_ = std::make_shared<std::atomic<int>>(0);
  QCache<QString, QImage> memory_;
  QSet<QString> pending_;
  QSet<QString> failed_;
};

}  // namespace imgbrowse
