#include "workspace/pictures/thumbnail_loader.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRunnable>
#include <algorithm>
#include <exception>

#include "platform/base/file_io.h"
#include "platform/imaging/dib_graphic.h"

namespace imgbrowse {

namespace {

// Picture files larger than this are not read for a thumbnail.
constexpr qint64 kMaxPictureBytes = 256LL * 1024 * 1024;
// A cached thumbnail file is small; anything larger is not ours.
constexpr qint64 kMaxCachedBytes = 1024 * 1024;

QImage FitInto(const QImage& image, int edge) {
  if (image.width() <= edge && image.height() <= edge) return image;
  return image.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

QImage MakeThumbnail(const QString& fileName, int edge, QString* error) {
  QByteArray bytes;
  QString why;
  if (qfile::ReadRegularFile(fileName, kMaxPictureBytes, &bytes, &why) != qfile::ReadStatus::Ok) {
    if (error) *error = why;
    return {};
  }
  try {
    if (imaging::DetectFileKind(bytes) == imaging::FileKind::Jpeg) {
      imaging::TJpegGraphic jpeg;
      jpeg.LoadScaledFromBytes(bytes, edge, edge);
      return FitInto(jpeg.Image(), edge);
    }
    imaging::TDibGraphic picture;
    picture.LoadFromBytes(bytes);
    return FitInto(picture.Image(), edge);
  } catch (const std::exception& e) {
    if (error) *error = QString::fromUtf8(e.what());
  }
  return {};
}

QString ThumbnailCacheName(const QString& fileName, qint64 size, qint64 mtimeMs, int edge) {
  QCryptographicHash hash(QCryptographicHash::Sha1);
  hash.addData(fileName.toUtf8());
  hash.addData(QByteArray::number(size) + '/' + QByteArray::number(mtimeMs) + '/' + QByteArray::number(edge));
  return QString::fromLatin1(hash.result().toHex()) + QStringLiteral(".png");
}

TThumbnailLoader::TThumbnailLoader(const QString& cacheFolder, int edge, QObject* parent)
    : QObject(parent), cacheFolder_(cacheFolder), edge_(edge) {
  pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
  memory_.setMaxCost(64 * 1024 * 1024);
  if (!cacheFolder_.isEmpty() && QFileInfo(cacheFolder_).isDir()) PruneCache();
}

TThumbnailLoader::~TThumbnailLoader() {
  CancelPending();
  pool_.waitForDone();
}

void TThumbnailLoader::PruneCache() {
  QDir dir(cacheFolder_);
  const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Time);
  for (qsizetype i = kMaxCacheFiles; i < files.size(); ++i) QFile::remove(files[i].absoluteFilePath());
}

QImage TThumbnailLoader::Thumbnail(const QString& fileName) {
  if (const QImage* hit = memory_.object(fileName)) return *hit;
  if (pending_.contains(fileName) || failed_.contains(fileName)) return {};
  pending_.insert(fileName);
  const int generation = generation_->load();
  auto current = generation_;
  auto decodes = decodes_;
  const QString cache = cacheFolder_;
  const int edge = edge_;
  QRunnable* job = QRunnable::create([this, fileName, generation, current, decodes, cache, edge] {
    if (current->load() != generation) return;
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
    if (image.isNull()) {
      if (current->load() != generation) return;
      decodes->fetch_add(1);
      image = MakeThumbnail(fileName, edge);
      if (!image.isNull() && !cached.isEmpty()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (image.save(&buffer, "PNG") && QDir().mkpath(cache)) qfile::WriteFileAtomically(cached, png);
      }
    }
    if (current->load() != generation) return;
    // Back on the loader's thread; the loader waits for its workers before it goes.
    QMetaObject::invokeMethod(this, [this, fileName, generation, image] { Finished(fileName, generation, image); },
                              Qt::QueuedConnection);
  });
  pool_.start(job);
  return {};
}

void TThumbnailLoader::Finished(const QString& fileName, int generation, const QImage& image) {
  if (generation != generation_->load()) return;
  pending_.remove(fileName);
  if (image.isNull()) {
    failed_.insert(fileName);
  } else {
    memory_.insert(fileName, new QImage(image), int(image.sizeInBytes()));
  }
  emit ThumbnailReady(fileName);
}

void TThumbnailLoader::CancelPending() {
  generation_->fetch_add(1);
  pool_.clear();
  pending_.clear();
}

void TThumbnailLoader::WaitForIdle() { pool_.waitForDone(); }

}  // namespace imgbrowse
