#pragma once
// The one step that puts a text, picture or shape object onto the label canvas.
//
// Each of those objects renders itself into an off-screen picture P the size of its canvas
// rectangle R and hands it here. The composition, in this order:
//   1. object mask M: every pixel of P that has the key colour K is see-through (white), every
//      other pixel is object (black); with K = none the whole rectangle is object;
//   2. shadow layer S (shadow active): the canvas under R moved by the zoomed shadow offsets
//      (dx, dy), turned black wherever M is black;
//   3. union picture G (shadow active): the canvas under U, the smallest rectangle holding R and
//      R moved by (dx, dy); S is blended onto G with strength 100 - shadow transparency, then
//      P's object pixels are copied over it; P := G and the composition rectangle becomes U;
//   4. transparency (object transparency > 0): P is blended onto the canvas under the
//      composition rectangle with strength 100 - transparency;
//   5. P is copied to the canvas through the side mask, sampled where each pixel lands (black:
//      the pixel lands, white: the canvas stays); a rectangle starting left of or above the
//      canvas is copied from its first visible column and row.
//
// The blend (the imaging library's watermark) works per channel:
//   out = round(strength x overlay / 100) + round((100 - strength) x target / 100),
// each round half to even, clamped to 0..255. Note that blending a pixel onto itself is not
// always the identity (253 at strength 50 gives 252): the shadow rectangle's background takes
// part in the blend just as the shadow layer holds it.
//
// None of the temporary pictures is built: every pixel of the result depends only on the canvas
// pixel under it, on the picture's pixels at that place and at that place less (dx, dy), and
// on the side mask there, so one pass over the canvas rows that can change computes it, with
// the blends as lookup tables. Only pixels that land (inside the canvas and the side mask, and
// black in the side mask) are computed at all. Where the processor has AVX-512 with byte
// permutes, sixteen pixels at a time are looked up in byte tables of the same blends.
#include <QByteArray>
#include <QImage>
#include <array>
#include <cstdint>
#include <optional>

#include "core/objects/cd_object.h"
#include "core/common/globals.h"

namespace core {

// The key colour of texts and shapes: the colour their pictures are filled with before they
// draw, standing for "no object here".
inline constexpr TColor kObjectKeyColor = 0x00FEFEFE;
// No key colour: every pixel of the picture is object (a picture without a transparent colour,
// an opaque text).
inline constexpr TColor kNoKeyColor = canvas::clNone;  // $1FFFFFFF

// What the transparency blend does with pixels of the key colour that remain in the picture.
enum class KeyPixels : uint8_t {
  // Texts and pictures: they are blended as they are (a text fills its background first; a
  // picture has made the side mask white under them).
  Blended,
  // Shapes: the shape is first put over the background, so that before the blend every pixel
  // of the key colour is replaced by the canvas pixel under it.
  ShowBackground,
};

// Composes `picture` (P, the object's rendering) onto `canvas` at `rect` (R, the object's
// canvas rectangle as GetCanvasRect gives it, side origin included) through `sideMask` (the
// side's clip mask in canvas coordinates, canvas::NewMask format). `zoom` is the zoom in
// percent the object is drawn at; the shadow's offsets are design pixels and are zoomed as
// offset x zoom / 100 truncated towards zero. `key` is the key colour (kObjectKeyColor for
// texts and shapes, the picture's transparent colour for pictures, kNoKeyColor for none); it
// matters only when the shadow is active or with KeyPixels::ShowBackground. `transparency` is
// the object's transparency in percent (0 skips the blend, 100 makes the object vanish).
// Strengths outside 0..100 (shadow or object transparency read from a damaged design) are
// clamped to that range.
//
// The canvas may be Format_RGB32, ARGB32 (written opaque) or RGB888; other formats are
// converted and back. The picture may be 32-bit (its alpha is ignored) or RGB888, read row by
// row whatever the canvas's format; other formats are converted first. The picture should have
// R's size; whatever its size, the object occupies the picture's size at R's top-left corner.
// Pixels outside the canvas or outside the side mask never land, so the composition never
// reads the canvas outside itself and allocates nothing of the rectangles' size.
//
// Returns the composition rectangle: R, or with an active shadow the union of R and its
// shadow (a text's frame follows it).
TRect ComposeObject(QImage& canvas, const QImage& sideMask, const QImage& picture,
                    const TRect& rect, int zoom, TColor key, const TObjectShadow& shadow,
                    int transparency, KeyPixels keyPixels = KeyPixels::Blended);

// An object's picture that covers only a part of the object's rectangle (a text's lines in its
// box): `picture` lies with its top-left corner at `at` (canvas coordinates), its pixels of the
// colour `skip` (0x??RRGGBB) show what is under them; the rest of the rectangle has the colour
// `fill` (0x??RRGGBB), or without it shows the canvas under it.
struct TPlacedPicture {
  QImage picture;
  TPoint at;
  QRgb skip = 0;
  std::optional<QRgb> fill;
};

// ComposeObject of the picture of rect's size that `placed` describes: the same pixels as
// filling such a picture (or copying the canvas under rect into it), drawing the part into it
// without its `skip` pixels and composing that, without building the picture (only with a
// shadow over the canvas is it built).
TRect ComposePlacedObject(QImage& canvas, const QImage& sideMask, const TPlacedPicture& placed,
                          const TRect& rect, int zoom, TColor key, const TObjectShadow& shadow,
                          int transparency, KeyPixels keyPixels = KeyPixels::Blended);

// Puts the pixels of `figure` (ARGB32) that are its own (alpha not 0) onto the canvas with the
// figure's top-left corner at (x, y), where the side mask lets them land: the pixels
// ComposeObject gives for a copy of the canvas under the figure with those pixels laid over
// it, without shadow or transparency. Pixels that land are written opaque. Returns false, and
// changes nothing, for a canvas other than RGB32 or RGB888, a side mask other than
// canvas::NewMask's or a figure other than ARGB32 (the caller composes the usual way).
bool OverlayOwnPixels(QImage& canvas, const QImage& sideMask, const QImage& figure, int x, int y);

// The rectangle the composition covers: `rect` itself, or with an active shadow the union of
// `rect` and `rect` moved by the zoomed offsets (saturated to the int range).
TRect CompositionRect(const TRect& rect, int zoom, const TObjectShadow& shadow);

// The shadow offset `offset` (design pixels) at `zoom` percent: offset x zoom / 100, truncated
// towards zero, so that -5 at 150 % gives -7 as 5 gives 7.
int ZoomedShadowOffset(int offset, int zoom);

// Tests and benchmarks: whether the composition may use its vector code where the processor has
// it (0: the scalar code alone, 1 and above: AVX-512 with byte permutes as well, the default).
// Every level gives the same pixels to the bit.
void SetCompositingVectorLevel(int level);

// Makes the side mask white (the canvas stays) wherever `picture`, placed with its top-left
// corner at (x, y) in canvas coordinates, has the colour `key`: a picture with a transparent
// colour lets the canvas show through those pixels when it is composed without a shadow. The
// side mask's own white stays white (an OR). Parts outside the mask are skipped; kNoKeyColor
// changes nothing.
void OrKeyMaskIntoSideMask(QImage& sideMask, int x, int y, const QImage& picture, TColor key);

// Rendered pictures of objects (before composition) kept between redraws of the design view,
// found by a key that holds everything the rendering depends on: the object's record as the
// document stream writes it (less where the object lies), the zoom, the size of the box and
// the part of it rendered, and what else the kind reads. Any change of those makes another
// key, so a kept picture is never used for another state or another resolution; an object
// loaded back by undo, or moved, finds its picture again. The least recently used pictures
// are dropped beyond kMaxTotalBytes; a picture above kMaxPictureBytes is never kept.
// Thread-safe; output (printing, export) neither finds nor keeps pictures.
class TObjectPictureCache {
 public:
  static constexpr int64_t kMaxPictureBytes = int64_t{16} << 20;
  static constexpr int64_t kMaxTotalBytes = int64_t{128} << 20;

  struct TKept {
    QImage picture;
    std::array<int32_t, 4> extra{};  // whole-number values kept with it (a box's size)
  };
  // The picture kept for key (a shared copy), or nothing.
  static std::optional<TKept> Find(const QByteArray& key);
  // Keeps the picture for key, dropping the least recently used beyond the budget.
  static void Store(const QByteArray& key, const QImage& picture,
                    const std::array<int32_t, 4>& extra = {});
  static void Clear();
  // The bytes all kept pictures hold.
  static int64_t TotalBytes();
  // Off, nothing is found or kept (tests and benchmarks compare the drawing without it).
  static void SetEnabled(bool on);
  static bool Enabled();
  // How many times a kept picture was found (tests).
  static int64_t Hits();
};

}  // namespace core
