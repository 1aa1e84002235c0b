#include "core/objects/cd_image.h"

#include <QBrush>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/stream/document_stream.h"
#include "core/document/label_host.h"
#include "core/drawing/object_compositing.h"
#include "platform/base/delphi_math.h"
#include "platform/imaging/band_buffer.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/imaging/transforms.h"
#include "platform/lang/lang.h"

namespace {

// The main window's text for a picture file that cannot be read.
constexpr int kIdsErrorReadingImage = 13;

// Scaled pictures above this many pixels are not kept: only the visible part is scaled.
constexpr int64_t kMaxKeptScreenPixels = 16'000'000;
constexpr int64_t kMaxKeptOutputPixels = 64'000'000;
constexpr int64_t kMaxKeptTilePixels = 16'000'000;
// Rows of one band when a picture is resampled for output.
constexpr int kOutputBandRows = 256;

QString ErrorReadingImageText(const QString& fileName) {
  static const bool registered = [] {
    // The built-in texts, unless a language table already brought its own.
    if (lang::CommonText(kIdsErrorReadingImage).isEmpty())
      lang::RegisterTexts(lang::kCommonForm,
                          {{kIdsErrorReadingImage, "Error reading image file \"%s\"",
                            "Greška pri čitanju slike \"%s\""}});
    return true;
  }();
  (void)registered;
  QString text = LabelHost().CommonString(kIdsErrorReadingImage);
  if (text.isEmpty()) text = QStringLiteral("Error reading image file \"%s\"");
  return text.replace(QLatin1String("%s"), fileName);
}

// The nearest-pixel stretch of a BGR888 source to a full size of fullW x fullH, of which only
// the part (x0, y0, w, h) is made (Format_RGB32).
QImage NearestPart(const QImage& source, int64_t fullW, int64_t fullH, int64_t x0, int64_t y0,
                   int w, int h) {
  QImage out(w, h, QImage::Format_RGB32);
  if (out.isNull()) throw std::bad_alloc();
  const int sw = source.width(), sh = source.height();
  std::vector<int> columns(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x) {
    const int64_t sx = ((x0 + x) * sw) / fullW;
    columns[static_cast<size_t>(x)] = static_cast<int>(std::clamp<int64_t>(sx, 0, sw - 1));
  }
  for (int y = 0; y < h; ++y) {
    const int64_t sy = std::clamp<int64_t>(((y0 + y) * sh) / fullH, 0, sh - 1);
    const uchar* s = source.constScanLine(static_cast<int>(sy));
    auto* d = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const uchar* p = s + 3 * columns[static_cast<size_t>(x)];
      d[x] = qRgb(p[2], p[1], p[0]);  // blue first
    }
  }
  return out;
}

// The part (x0, y0, w, h) of a BGR888 source stretched to fullW x fullH (Format_RGB32); only
// that part is computed. Smooth interpolates bilinearly (a fallback for pictures too large to
// resample whole), else the nearest pixel is taken.
QImage ScaledPart(const QImage& source, int64_t fullW, int64_t fullH, int64_t x0, int64_t y0, int w,
                  int h, bool smooth) {
  const double fx = static_cast<double>(source.width()) / static_cast<double>(fullW);
  const double fy = static_cast<double>(source.height()) / static_cast<double>(fullH);
  // Enlargements beyond this are drawn with the nearest pixel (painter coordinates stay small).
  constexpr double kMaxSmoothEnlargement = 4096.0;
  if (!smooth || 1.0 / fx > kMaxSmoothEnlargement || 1.0 / fy > kMaxSmoothEnlargement)
    return NearestPart(source, fullW, fullH, x0, y0, w, h);
  // The source pixels under the part, with a margin for the filter.
  const int ix0 = std::max(0, static_cast<int>(std::floor(x0 * fx)) - 2);
  const int iy0 = std::max(0, static_cast<int>(std::floor(y0 * fy)) - 2);
  const int ix1 = std::min(source.width(), static_cast<int>(std::ceil((x0 + w) * fx)) + 2);
  const int iy1 = std::min(source.height(), static_cast<int>(std::ceil((y0 + h) * fy)) + 2);
  const QImage crop =
      source.copy(ix0, iy0, ix1 - ix0, iy1 - iy0).convertToFormat(QImage::Format_RGB32);
  QImage out(w, h, QImage::Format_RGB32);
  if (out.isNull() || crop.isNull()) throw std::bad_alloc();
  out.fill(Qt::white);
  QPainter p(&out);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRectF(ix0 / fx - static_cast<double>(x0), iy0 / fy - static_cast<double>(y0),
                     (ix1 - ix0) / fx, (iy1 - iy0) / fy),
              crop);
  return out;
}

}  // namespace

struct TCDImage::TBandRows {
  // The picture (and its pixels) and the size it is resampled to.
  const void* Source = nullptr;
  int64_t SourceKey = 0;
  int Width = 0, Height = 0;
  std::unique_ptr<imaging::TRowResizer> Resizer;
  imaging::TBandBuffer Part;
};

TCDImage::TCDImage(TCDSide* side) : TCDObject(side) {}

TCDImage::~TCDImage() = default;

void TCDImage::DropOutputPicture() {
  FOutput = {};
  FBandRows.reset();
}

bool TCDImage::HasPicture() const { return FGraphic != nullptr && !FGraphic->Empty(); }

bool TCDImage::HasKey() const { return FTransparentColor != kNoTransparentColor; }

TImageFormat TCDImage::ImageFormat() const {
  if (!FGraphic) return ifBitmap;
  return static_cast<TImageFormat>(imaging::GraphicToImageFormat(*FGraphic));
}

QSize TCDImage::TileSize(int zoom) const {
  if (!HasPicture()) return {};
  const int64_t w = int64_t{FGraphic->Width()} * zoom / 100;
  const int64_t h = int64_t{FGraphic->Height()} * zoom / 100;
  return QSize(static_cast<int>(std::clamp<int64_t>(w, 1, INT32_MAX)),
               static_cast<int>(std::clamp<int64_t>(h, 1, INT32_MAX)));
}

void TCDImage::InvalidateScaledCache() {
  FScreen = {};
  FOutput = {};
  FTileCache = {};
  FBandRows.reset();
}

void TCDImage::Assign(const TCDObject& source) {
  TCDObject::Assign(source);
  const auto* picture = dynamic_cast<const TCDImage*>(&source);
  if (picture == nullptr || picture == this) return;
  FTransparentColor = picture->FTransparentColor;
  FTile = picture->FTile;
  std::unique_ptr<imaging::TDibGraphic> copy;
  if (picture->FGraphic) {
    copy = imaging::GraphicClassOfFormat(imaging::GraphicToImageFormat(*picture->FGraphic));
    copy->Assign(*picture->FGraphic);
  }
  FGraphic = std::move(copy);
  FUnreadable = picture->FUnreadable;
  FModified = true;
  InvalidateScaledCache();
}

std::unique_ptr<imaging::TPngGraphic> TCDImage::LoadGifAsPng(const QString& fileName) {
  auto png = std::make_unique<imaging::TPngGraphic>();
  // The imaging layer reads the first image and reports the colour of the see-through index.
  png->LoadFromFile(fileName);
  return png;
}

void TCDImage::LoadFromFile(const QString& fileName) {
  TBusyCursor busy;
  const QString ext = QLatin1Char('.') + QFileInfo(fileName).suffix();
  const TImageFormat format = ExtToImageFormat(ext);
  std::unique_ptr<imaging::TDibGraphic> fresh;
  try {
    if (format == ifGif) {
      fresh = LoadGifAsPng(fileName);
    } else {
      fresh = imaging::GraphicClassOfFormat(format);
      fresh->LoadFromFile(fileName);
    }
    if (fresh->Empty()) throw imaging::EImageError("The picture holds no image");
  } catch (const std::bad_alloc&) {
    throw EPictureLoadError(ErrorReadingImageText(fileName),
                            QStringLiteral("Not enough memory for the picture"));
  } catch (const std::exception& e) {
    throw EPictureLoadError(ErrorReadingImageText(fileName), QString::fromUtf8(e.what()));
  }
  if (dynamic_cast<imaging::TPngGraphic*>(fresh.get()) != nullptr && fresh->Transparent())
    FTransparentColor = RGBValueToColor(fresh->TransparentColor());
  const int w = fresh->Width(), h = fresh->Height();
  FGraphic = std::move(fresh);
  FUnreadable.reset();
  FModified = true;
  InvalidateScaledCache();
  SetBounds({0, 0, w, h});
}

void TCDImage::Rotate(uint8_t kind) {
  if (!HasPicture() || kind > 2) return;
  static constexpr double kAngles[] = {90.0, 180.0, 270.0};
  imaging::TRotateTransform(kAngles[kind]).Apply(*FGraphic);
  if (kind != 1) {
    const TRect b = FBounds;
    SetBounds({b.Left, b.Top, b.Left + b.Height(), b.Top + b.Width()});
  }
  FModified = true;
  InvalidateScaledCache();
  if (FSide != nullptr && FSide->FLabel != nullptr) FSide->FLabel->Changed(TLabelChange::Drawing);
}

std::unique_ptr<imaging::TDibGraphic> TCDImage::SetGraphic(
    std::unique_ptr<imaging::TDibGraphic> graphic) {
  std::unique_ptr<imaging::TDibGraphic> previous = std::move(FGraphic);
  FGraphic = std::move(graphic);
  FUnreadable.reset();
  FModified = true;
  InvalidateScaledCache();
  return previous;
}

void TCDImage::SetTransparentColor(TColor color) {
  if (color == FTransparentColor) return;
  FTransparentColor = color;
  // Whether pictures are interpolated depends on it.
  InvalidateScaledCache();
  NotifyDrawing();
}

void TCDImage::SetTile(bool value) { SetNotifying(FTile, value); }

void TCDImage::ResetSize(int kind) {
  if (!HasPicture()) return;
  const double pw = FGraphic->Width(), ph = FGraphic->Height();
  if (!(pw > 0) || !(ph > 0)) return;
  TRect b = FBounds;
  switch (kind) {
    case 0:
      b.Right = static_cast<int>(std::min<int64_t>(int64_t{b.Left} + FGraphic->Width(), INT32_MAX));
      b.Bottom =
          static_cast<int>(std::min<int64_t>(int64_t{b.Top} + FGraphic->Height(), INT32_MAX));
      break;
    case 1:
      b.Bottom =
          qmath::RoundHalfEven(static_cast<double>(b.Right - int64_t{b.Left}) / (pw / ph) + b.Top);
      break;
    case 2:
      b.Right =
          qmath::RoundHalfEven(pw / ph * static_cast<double>(b.Bottom - int64_t{b.Top}) + b.Left);
      break;
    default:
      return;
  }
  SetBounds(b);
}

bool TCDImage::SetAsBackground(bool notOnSpines) {
  TCDSide* side = FSide;
  if (side == nullptr) return false;
  if (side->FBackground.get() == this) {
    side->FFlags.BackgroundSkipsSpines = notOnSpines;
    side->PlaceBackground();
    return true;
  }
  if (side->FObjects == nullptr) return false;
  std::unique_ptr<TCDObject> owned = side->FObjects->Extract(this);
  if (owned == nullptr) return false;
  FSelected = false;
  FDragging = false;
  // The list held this object as a TCDObject; the side holds it as the picture it is.
  owned.release();
  side->SetBackground(std::unique_ptr<TCDImage>(this));  // the previous one is freed here
  side->FFlags.BackgroundSkipsSpines = notOnSpines;
  // Placed at once as drawing places it, so the design saves the same before and after a redraw.
  side->PlaceBackground();
  return true;
}

// ---- drawing
// -------------------------------------------------------------------------------------

const QImage& TCDImage::Scaled(TScaled& slot, int w, int h, bool interpolate) {
  const QImage& source = FGraphic->Image();
  const int64_t key = source.cacheKey();
  if (!slot.Image.isNull() && slot.Width == w && slot.Height == h &&
      slot.Interpolated == interpolate && slot.SourceKey == key && slot.Source == FGraphic.get())
    return slot.Image;
  slot = {};
  QImage scaled;
  if (!interpolate) {
    scaled = NearestPart(source, w, h, 0, 0, w, h);
  } else if (w == source.width() && h == source.height()) {
    scaled = source.convertToFormat(QImage::Format_RGB32);
  } else {
    // Resampled in bands of rows straight into the result, so that no second copy of the whole
    // picture (the resampler's own format) is held beside it.
    scaled = QImage(w, h, QImage::Format_RGB32);
    if (scaled.isNull()) throw std::bad_alloc();
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    int row = 0;
    imaging::TResizeTransform resize(w, h, true, imaging::kFilterLanczos3);
    resize.WholeOrder = true;
    resize.ResizeBands(
            source,
            [&](const QImage& band) {
              const QImage converted = band.convertToFormat(QImage::Format_RGB32);
              if (converted.isNull()) throw std::bad_alloc();
              for (int y = 0; y < converted.height() && row < h; ++y, ++row)
                std::memcpy(scaled.scanLine(row), converted.constScanLine(y), rowBytes);
            },
            kOutputBandRows);
  }
  if (scaled.isNull()) throw std::bad_alloc();
  slot.Image = std::move(scaled);
  slot.Width = w;
  slot.Height = h;
  slot.Interpolated = interpolate;
  slot.SourceKey = key;
  slot.Source = FGraphic.get();
  return slot.Image;
}

QImage TCDImage::Render(const TRect64& rect, const TRect& visible, int zoom, bool printing) {
  const int w = visible.Width(), h = visible.Height();
  const int64_t ox = visible.Left - rect.Left, oy = visible.Top - rect.Top;
  const int64_t fullW = rect.Right - rect.Left, fullH = rect.Bottom - rect.Top;
  const bool interpolate = !HasKey();
  const QImage& source = FGraphic->Image();

  if (FTile) {
    const QSize tile = TileSize(zoom);
    const int64_t tw = tile.width(), th = tile.height();
    QImage picture(w, h, QImage::Format_RGB32);
    if (picture.isNull()) throw std::bad_alloc();
    QPainter p(&picture);
    if (tw * th <= kMaxKeptTilePixels) {
      const QImage& texture = Scaled(FTileCache, tile.width(), tile.height(), interpolate);
      // The tiles start at the box's top-left corner.
      p.setBrushOrigin(-static_cast<int>(ox % tw), -static_cast<int>(oy % th));
      p.fillRect(picture.rect(), QBrush(texture));
      return picture;
    }
    // Tiles larger than anything kept (a big picture tiled at an output zoom): each visible
    // part of a tile is scaled on its own.
    FTileCache = {};
    for (int64_t ty = oy / th; ty * th < oy + h; ++ty) {
      const int64_t b0 = std::max(ty * th, oy), b1 = std::min((ty + 1) * th, oy + h);
      for (int64_t tx = ox / tw; tx * tw < ox + w; ++tx) {
        const int64_t a0 = std::max(tx * tw, ox), a1 = std::min((tx + 1) * tw, ox + w);
        const QImage part =
            ScaledPart(source, tw, th, a0 - tx * tw, b0 - ty * th, static_cast<int>(a1 - a0),
                       static_cast<int>(b1 - b0), interpolate);
        p.drawImage(QPoint(static_cast<int>(a0 - ox), static_cast<int>(b0 - oy)), part);
      }
    }
    return picture;
  }

  TScaled& slot = printing ? FOutput : FScreen;
  if (printing && FSide->FLabel->FOutputInBands && fullW <= imaging::kMaxSide &&
      fullH <= imaging::kMaxSide) {
    // Output in bands: only the rows the band shows, the same pixels the whole picture has.
    slot = {};
    if (!interpolate) return NearestPart(source, fullW, fullH, ox, oy, w, h);
    return BandPart(static_cast<int>(fullW), static_cast<int>(fullH), static_cast<int>(ox),
                    static_cast<int>(oy), w, h);
  }
  const int64_t cap = printing ? kMaxKeptOutputPixels : kMaxKeptScreenPixels;
  if (fullW > imaging::kMaxSide || fullH > imaging::kMaxSide || fullW * fullH > cap) {
    // Far larger than what can be seen: only the visible part is scaled.
    slot = {};
    return ScaledPart(source, fullW, fullH, ox, oy, w, h, printing && interpolate);
  }
  // Output resamples with Lanczos 3 (a transparent colour forbids interpolation); the design
  // view stretches with the nearest pixel.
  const QImage& scaled =
      Scaled(slot, static_cast<int>(fullW), static_cast<int>(fullH), printing && interpolate);
  if (ox == 0 && oy == 0 && w == fullW && h == fullH) return scaled;
  const QImage::Format f = scaled.format();
  if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_RGB888)
    return scaled.copy(static_cast<int>(ox), static_cast<int>(oy), w, h);
  // A window onto the kept picture rather than a copy of its pixels (the view is read-only:
  // writing to it would detach it). The window holds a share of the kept picture, so its
  // pixels stay whatever becomes of the slot.
  auto* share = new QImage(scaled);
  const uchar* first = share->constBits() + oy * share->bytesPerLine() + ox * (share->depth() / 8);
  return QImage(first, w, h, share->bytesPerLine(), share->format(),
                [](void* kept) { delete static_cast<QImage*>(kept); }, share);
}

QImage TCDImage::BandPart(int fullW, int fullH, int x0, int top, int w, int h) {
  const QImage& source = FGraphic->Image();
  if (!FBandRows || FBandRows->Source != FGraphic.get() ||
      FBandRows->SourceKey != source.cacheKey() || FBandRows->Width != fullW ||
      FBandRows->Height != fullH) {
    FBandRows = std::make_unique<TBandRows>();
    FBandRows->Source = FGraphic.get();
    FBandRows->SourceKey = source.cacheKey();
    FBandRows->Width = fullW;
    FBandRows->Height = fullH;
  }
  // The band's rows of the picture at its own size are its rows; other sizes are resampled as
  // the bands come, once for the whole job.
  QImage rows;
  if (fullW == source.width() && fullH == source.height()) {
    rows = QImage(source.constScanLine(top), source.width(), h, source.bytesPerLine(),
                  source.format());
  } else {
    if (!FBandRows->Resizer) {
      imaging::TResizeTransform resize(fullW, fullH, true, imaging::kFilterLanczos3);
      resize.WholeOrder = true;
      FBandRows->Resizer = std::make_unique<imaging::TRowResizer>(resize, source);
    }
    rows = FBandRows->Resizer->Rows(top, top + h);
  }
  if (rows.format() != QImage::Format_BGR888) rows = rows.convertToFormat(QImage::Format_BGR888);
  QImage part = FBandRows->Part.Take(w, h, QImage::Format_RGB32);
  uchar* const bits = part.bits();
  for (int y = 0; y < h; ++y) {
    const uchar* s = rows.constScanLine(y) + size_t(x0) * 3;
    auto* d = reinterpret_cast<uint32_t*>(bits + y * part.bytesPerLine());
    for (int x = 0; x < w; ++x, s += 3)
      d[x] = 0xFF000000u | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
  }
  return part;
}

void TCDImage::Draw(canvas::Canvas& canvas, int zoom) {
  if (!HasPicture() || FSide == nullptr) return;
  QImage* target = canvas.Target();
  if (target == nullptr || target->isNull()) return;
  // The canvas rectangle in 64 bits: absurd bounds of a damaged design saturate at the zoom and
  // would overflow when the origin is added.
  const int z = Zoom();
  const TPoint origin = FSide->GetZoomedOrigin();
  const TRect64 rect{Zoomed64(FBounds.Left, z) + origin.X, Zoomed64(FBounds.Top, z) + origin.Y,
                     Zoomed64(FBounds.Right, z) + origin.X, Zoomed64(FBounds.Bottom, z) + origin.Y};
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
  // Only what can land is rendered: the canvas, and with a shadow the area whose shadow
  // falls on it.
  TRect area{0, 0, target->width(), target->height()};
  if (FShadow.Active) {
    const auto reach = [](int offset) { return std::clamp(std::abs(offset), 0, kMaxCanvasSide); };
    area = area.Inflate(reach(core::ZoomedShadowOffset(FShadow.OffsetX, zoom)),
                        reach(core::ZoomedShadowOffset(FShadow.OffsetY, zoom)));
  }
  const TRect visible{static_cast<int>(std::max<int64_t>(rect.Left, area.Left)),
                      static_cast<int>(std::max<int64_t>(rect.Top, area.Top)),
                      static_cast<int>(std::min<int64_t>(rect.Right, area.Right)),
                      static_cast<int>(std::min<int64_t>(rect.Bottom, area.Bottom))};
  if (visible.IsEmpty()) return;
  const bool printing = FSide->FLabel != nullptr && FSide->FLabel->FPrinting;
  // The picture resampled for output is kept while output lasts (pages, copies), not after.
  if (!printing) DropOutputPicture();
  const QImage picture = Render(rect, visible, zoom, printing);

  QImage& mask = FSide->FMask;
  const TColor key = HasKey() ? FTransparentColor : core::kNoKeyColor;
  // Without a shadow the see-through pixels are opened in the side's mask for this one copy;
  // the mask is put back afterwards.
  const bool openMask = HasKey() && !FShadow.Active && !mask.isNull();
  const QRect maskPart = openMask ? (visible.ToQRect() & mask.rect()) : QRect();
  QImage saved;
  if (!maskPart.isEmpty()) {
    saved = mask.copy(maskPart);
    core::OrKeyMaskIntoSideMask(mask, visible.Left, visible.Top, picture, key);
  }
  core::ComposeObject(*target, mask, picture, visible, zoom, key, FShadow, FTransparency);
  if (!saved.isNull()) {
    for (int y = 0; y < saved.height(); ++y)
      std::memcpy(mask.scanLine(maskPart.top() + y) + maskPart.left(), saved.constScanLine(y),
                  static_cast<size_t>(saved.width()));
  }
}
