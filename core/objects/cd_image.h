#pragma once
// Picture objects: one raster or vector picture placed on a part, stretched over its box or
// tiled at its natural size (one picture pixel is one design pixel), optionally with a colour
// that is see-through. The same class is a part's background picture.
//
// Drawing: the design view stretches the picture with the nearest pixel; output (printing,
// export) resamples it with Lanczos 3; tiles are resampled with Lanczos 3 to their zoomed size
// and filled with a texture brush. A picture with a transparent colour is never interpolated,
// so that its see-through pixels keep their exact colour. Every scaled picture is kept between
// redraws, keyed by its size, and made again only when the size or the picture changes (the
// picture's pixels are watched, so effects applied to the picture directly are noticed too).
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "core/objects/cd_object.h"
#include "core/common/globals.h"
#include "core/stream/stream_io.h"

struct TPictureRecord;

namespace imaging {
class TDibGraphic;
class TPngGraphic;
}  // namespace imaging

// A picture file that could not be read. what() is the user's message (the main window's
// "Error reading image file "%s"" with the file name); Detail() says why.
class EPictureLoadError : public std::runtime_error {
 public:
  EPictureLoadError(const QString& message, const QString& detail)
      : std::runtime_error(message.toStdString()), message_(message), detail_(detail) {}
  const QString& Message() const { return message_; }
  const QString& Detail() const { return detail_; }

 private:
  QString message_;
  QString detail_;
};

class TCDImage : public TCDObject {
 public:
  // No transparent colour.
  static constexpr TColor kNoTransparentColor = 0x1FFFFFFF;

  // An object of the side without a picture, no transparent colour, stretched.
  explicit TCDImage(TCDSide* side);
  ~TCDImage() override;

  // Bounds, and from a picture object its transparent colour, tile flag and a copy of its
  // picture (of the class its format code gives); a source without a picture leaves none.
  void Assign(const TCDObject& source) override;
  // Renders the picture into its box and composes it onto the canvas through the side's mask;
  // nothing without a picture.
  void Draw(canvas::Canvas& canvas, int zoom) override;
  TObjectTypeTag TypeTag() const override { return otImage; }

  // The picture record of the document stream after the common part: transparent colour,
  // tile flag, format code, then the picture's bytes in its own file format (the bytes it was
  // loaded from while it is unchanged), or in an undo snapshot its index in the label's
  // picture cache (a changed picture is added to the cache first, not encoded). Reading a
  // picture whose bytes cannot be decoded leaves the object without a picture but keeps the
  // bytes, which are written back unchanged.
  void SaveToStream(TStreamWriter& writer) override;
  void LoadFromStream(TStreamReader& reader) override;
  void LoadFromOldStream(TStreamReader& reader) override;
  // The picture counts as changed since the last snapshot.
  void InvalidateImageCache() override;

  // Loads a picture file into a new picture and takes it only when that succeeded: the
  // bounds become (0, 0, width, height) and a PNG marked transparent gives its transparent
  // colour. A GIF file becomes a PNG picture. The extension chooses the picture's class (an
  // unknown one the bitmap class); the content decides how it is read. Throws
  // EPictureLoadError on failure, and then the object keeps its picture and bounds. The busy
  // cursor shows while the file is read.
  void LoadFromFile(const QString& fileName);
  // Turns the picture clockwise: 0 by 90 degrees, 1 by 180, 2 by 270; for 0 and 2 the bounds'
  // width and height are exchanged, the top-left corner kept. The label redraws. Other kinds,
  // and an object without a picture, change nothing.
  void Rotate(uint8_t kind);
  // Takes the picture (nullptr: none) and returns the previous one to the caller.
  std::unique_ptr<imaging::TDibGraphic> SetGraphic(std::unique_ptr<imaging::TDibGraphic> graphic);
  // The colour drawn as see-through, and whether the picture fills its bounds in tiles; each
  // tells the label (Drawing) when the value changes.
  void SetTransparentColor(TColor color);
  void SetTile(bool value);
  // 0: the natural size; 1: keeps the width, the height follows the picture's proportions;
  // 2: keeps the height, the width follows. Rounded half to even; the top-left corner stays.
  // Nothing without a picture (or with a picture of no pixels), or for another kind.
  void ResetSize(int kind);
  // Makes this object its side's background picture: the previous background is freed, the
  // object leaves the side's current object list (not freed) and is deselected, and
  // notOnSpines is kept as the side's FBackgroundSkipsSpines. False (nothing changes) when the
  // object has no side or is neither in the side's current list nor its background.
  bool SetAsBackground(bool notOnSpines);
  // Reads a GIF file (first image) into a new PNG picture; a transparent GIF gives a PNG
  // picture marked transparent with the colour of the GIF's see-through index. Throws
  // imaging::EImageError.
  static std::unique_ptr<imaging::TPngGraphic> LoadGifAsPng(const QString& fileName);

  imaging::TDibGraphic* Graphic() const { return FGraphic.get(); }
  bool HasPicture() const;
  // The picture's format code (0 without a picture).
  TImageFormat ImageFormat() const;
  // The size of the tiles at a zoom: the picture's size x zoom div 100, each at least 1.
  QSize TileSize(int zoom) const;
  // Drops the scaled pictures kept for drawing (they are made again when needed).
  void InvalidateScaledCache();
  // The picture counts as changed: the next undo snapshot stores a fresh copy of it.
  void MarkPictureChanged() { FModified = true; }
  // Drops only the picture resampled for output (kept while output lasts, so that later passes
  // over the same label reuse it), and the resampling of output drawn in bands; they are made
  // again when needed.
  void DropOutputPicture();

  std::unique_ptr<imaging::TDibGraphic> FGraphic;  // owned; nullptr: no picture
  TColor FTransparentColor = kNoTransparentColor;
  bool FTile = false;
  bool FModified = true;    // changed since last copied into the label's picture cache
  int32_t FCacheIndex = 0;  // index of that copy
  // A stored picture that could not be decoded, kept to be written back; nullptr otherwise.
  TStoredPicturePtr FUnreadable;

 private:
  // A scaled picture kept between redraws (Format_RGB32).
  struct TScaled {
    QImage Image;
    int Width = 0, Height = 0;
    bool Interpolated = false;
    int64_t SourceKey = 0;
    const void* Source = nullptr;
  };
  bool HasKey() const;
  // Takes the picture fields of a record read from a stream.
  void TakeRecord(const TPictureRecord& record);
  // The picture scaled to w x h (Lanczos 3 when interpolating, else the nearest pixel).
  const QImage& Scaled(TScaled& slot, int w, int h, bool interpolate);
  struct TRect64 {
    int64_t Left, Top, Right, Bottom;
  };
  // The object's picture P for the canvas rectangle `visible` (part of rect).
  QImage Render(const TRect64& rect, const TRect& visible, int zoom, bool printing);

  TScaled FScreen, FOutput, FTileCache;
  // Output drawn in bands: the resampling that goes on from band to band, and the memory of
  // the band's part of the picture (kept while output lasts).
  struct TBandRows;
  std::unique_ptr<TBandRows> FBandRows;
  // The rows of the band (at the top of the box's rows `top`, h of them, columns x0..x0+w-1) of
  // the picture resampled to fullW x fullH, as a 32-bit picture.
  QImage BandPart(int fullW, int fullH, int x0, int top, int w, int h);
};
