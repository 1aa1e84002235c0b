#pragma once
// Small copies of pictures for previews, made with little memory: the picture's size is read
// from its header first, JPEG photos are reduced while they are decoded, PNG and BMP pictures
// row by row into the reduced copy; only the other formats are decoded whole before they are
// reduced.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>

namespace imaging {

// The width and height the picture's header declares, read without decoding it; an invalid
// size when the bytes are no picture or the format's header gives no size of its own (TIFF,
// icons, metafiles, PDF).
QSize DeclaredSize(const QByteArray& bytes);

// The whole factor a picture of Size is divided by so that it stays at least
// MinWidth x MinHeight (1 when it is not larger than that).
int ReductionFactor(QSize size, int minWidth, int minHeight);

// How many pixels LoadReduced holds at full or partly reduced size while it works: the
// reduced picture and a row for PNG and BMP, the DCT-scaled one for JPEG, the whole picture
// for the other formats; -1 when the header gives no size (the caller must assume the worst).
int64_t ReducedLoadPixels(const QByteArray& bytes, int minWidth, int minHeight);

// The picture divided by ReductionFactor, each block of pixels averaged (Format_BGR888;
// transparent pixels shown over white). Cancelled, when given, is asked between rows; a true
// answer ends the read with EImageError. Throws EImageError, also before anything is
// allocated for a picture whose declared size is above the picture limits.
QImage LoadReduced(const QByteArray& bytes, int minWidth, int minHeight,
                   const std::function<bool()>& cancelled = {});

// Averages Factor x Factor blocks of a 24-bit picture (Format_BGR888) into a new one, using
// memory only for the result.
QImage ReduceBgr(const QImage& image, int factor);

}  // namespace imaging
