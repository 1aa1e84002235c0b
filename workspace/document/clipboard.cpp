/*
 * Translates between label objects and the formats in a QMimeData, leaving the system clipboard
 * itself to the caller. BuildMimeData fills the data for a copy; for a paste, KindOf picks the
 * kind and the matching reader fetches the content within its size cap. The readers answer null
 * data with an empty result. KindOf recognises a picture by the formats offered without decoding
 * it, so PictureOf may still return a null image.
 */
#include "workspace/document/clipboard.h"

#include <QBuffer>
#include <QImageReader>
#include <QMimeData>

#include "core/objects/cd_image.h"
#include "core/objects/cd_text.h"
#include "platform/imaging/dib_graphic.h"
#include "workspace/document/clipboard_block.h"

namespace clipboard {

namespace {

// The area is computed in 64 bits and capped separately: 25000 x 10000 just passes, while 30000 x
// 30000 is refused although each side is allowed.
bool PictureWithinCaps(const QSize& size) {
  return size.width() > 0 && size.height() > 0 && size.width() <= kMaxPictureSide &&
         size.height() <= kMaxPictureSide &&
         qint64{size.width()} * size.height() <= kMaxPicturePixels;
}

// Decodes picture bytes of a foreign program after checking the size the header announces.
QImage DecodePicture(const QByteArray& bytes, const char* format) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  // A header that yields no size gives an invalid QSize with negative sides, so such a picture is
  // refused as well.
  if (!PictureWithinCaps(reader.size())) return {};
  QImage image;
  if (!reader.read(&image)) return {};
  return image;
}

}  // namespace

// The result has no parent; it belongs to the caller until handed on.
QMimeData* BuildMimeData(const std::vector<TCDObject*>& objects) {
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kLabelObjectsMime), EncodeLabelObjects(objects));
  if (objects.size() == 1) {
    TCDObject* o = objects.front();
    if (auto* picture = dynamic_cast<TCDImage*>(o)) {
      if (picture->HasPicture()) data->setImageData(picture->Graphic()->Image());
    } else if (auto* text = dynamic_cast<TCDText*>(o)) {
      data->setData(QString::fromLatin1(kRtfMime), text->GetRichEdit().SaveRtf());
      data->setText(text->GetRichEdit().Text());
    }
  }
  return data;
}

QByteArray LabelObjectsOf(const QMimeData* data) {
  if (data == nullptr) return {};
  return data->data(QString::fromLatin1(kLabelObjectsMime));
}

QImage PictureOf(const QMimeData* data) {
  if (data == nullptr) return {};
  // Encoded bytes first: their size is checked before anything is decoded.
  for (const char* type : {"image/png", "image/bmp", "image/jpeg"}) {
    const QString mime = QString::fromLatin1(type);
    if (!data->hasFormat(mime)) continue;
    // Skipping the six characters of "image/" leaves the reader's format name, such as "png".
    const QImage image = DecodePicture(data->data(mime), type + 6);
    if (!image.isNull()) return image;
  }
  if (data->hasImage()) {
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (!image.isNull() && PictureWithinCaps(image.size())) return image;
  }
  return {};
}

QByteArray RichTextOf(const QMimeData* data) {
  if (data == nullptr) return {};
  for (const char* type : {kRtfMime, kRtfMimeAlt, kRichTextMime}) {
    const QString mime = QString::fromLatin1(type);
    if (!data->hasFormat(mime)) continue;
    QByteArray bytes = data->data(mime);
    if (bytes.isEmpty() || bytes.size() > kMaxTextBytes) continue;
    const qsizetype zero = bytes.indexOf('\0');
    // The text ends at its first zero byte. If nothing stands before that byte, the next MIME type
    // is tried.
    if (zero >= 0) bytes.truncate(zero);
    if (!bytes.isEmpty()) return bytes;
  }
  return {};
}

QString PlainTextOf(const QMimeData* data) {
  if (data == nullptr || !data->hasText()) return {};
  QString text = data->text();
  // The cap counts UTF-16 units here, but bytes in RichTextOf.
  if (text.size() > kMaxTextBytes) text.truncate(kMaxTextBytes);
  return text;
}

TPasteKind KindOf(const QMimeData* data) {
  if (data == nullptr) return TPasteKind::None;
  // The presence of our format decides, even when the block turns out to be unreadable.
  if (data->hasFormat(QString::fromLatin1(kLabelObjectsMime))) return TPasteKind::Objects;
  if (data->hasImage() || data->hasFormat(QStringLiteral("image/png")) ||
      data->hasFormat(QStringLiteral("image/bmp")) || data->hasFormat(QStringLiteral("image/jpeg")))
    return TPasteKind::Picture;
  // Rich text that is empty or too large does not count, so the paste falls back to plain text.
  if (!RichTextOf(data).isEmpty()) return TPasteKind::RichText;
  if (data->hasText() && !data->text().isEmpty()) return TPasteKind::PlainText;
  return TPasteKind::None;
}

}  // namespace clipboard
