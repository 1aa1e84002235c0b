#pragma once
// What Cut, Copy and Paste put on and take from the system clipboard. A copy replaces the
// clipboard as a whole with one set of formats: the block of label objects under our own MIME
// type and, for a single object, a public format other programs read (a picture as an image,
// a text as rich text and plain text). A paste takes, in this order, our block, an image, rich
// text, plain text.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

class QMimeData;
class TCDObject;

namespace clipboard {

// Rich text under the MIME types other programs use; the first is the one we offer.
inline constexpr char kRtfMime[] = "text/rtf";
inline constexpr char kRtfMimeAlt[] = "application/rtf";
inline constexpr char kRichTextMime[] = "text/richtext";
// The largest foreign picture a paste takes (pixels a side, pixels in all).
constexpr int kMaxPictureSide = 30000;
constexpr qint64 kMaxPicturePixels = 250'000'000;
// The largest foreign text a paste takes.
constexpr qsizetype kMaxTextBytes = 64 * 1024 * 1024;

// The formats a copy of the objects offers (the caller hands it to the clipboard).
QMimeData* BuildMimeData(const std::vector<TCDObject*>& objects);

enum class TPasteKind { None, Objects, Picture, RichText, PlainText };
// What a paste of the data would make.
TPasteKind KindOf(const QMimeData* data);
// The block of label objects; empty when there is none.
QByteArray LabelObjectsOf(const QMimeData* data);
// The picture offered (an image, or PNG / BMP / JPEG bytes); a null image when there is none
// or it is larger than the caps.
QImage PictureOf(const QMimeData* data);
// The rich text offered; empty when there is none or it is too large.
QByteArray RichTextOf(const QMimeData* data);
// The plain text offered (cut at the cap).
QString PlainTextOf(const QMimeData* data);

}  // namespace clipboard
