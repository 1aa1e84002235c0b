#include "core/drawing/object_compositing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/base/parallel_rows.h"
#include "platform/canvas/mask.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUILLORA_COMPOSE_X86 1
#endif

namespace core {
namespace {

// Whether the composition may use its vector code (see SetCompositingVectorLevel).
std::atomic<int> gVectorLevel{1};

constexpr uint32_t kRgbMask = 0x00FFFFFFu;
constexpr uint32_t kOpaque = 0xFF000000u;

int SaturateInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}

// A rectangle in 64 bits, so that far-off rectangles and large offsets cannot overflow.
struct Rect64 {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
  Rect64 Moved(int64_t dx, int64_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  Rect64 Intersected(const Rect64& o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom)};
  }
  TRect ToTRect() const {
    return {SaturateInt(left), SaturateInt(top), SaturateInt(right), SaturateInt(bottom)};
  }
};

// The union of r and r moved by (dx, dy): starting from the moved rectangle, its left edge goes
// back by dx when dx >= 0, else its right edge forward by -dx; the same for top and bottom.
Rect64 UnionWithShadow(const Rect64& r, int64_t dx, int64_t dy) {
  Rect64 u = r.Moved(dx, dy);
  if (dx >= 0) u.left -= dx; else u.right -= dx;
  if (dy >= 0) u.top -= dy; else u.bottom -= dy;
  return u;
}

// round(strength x v / 100), half to even, in integers.
int ScaledHalfEven(int strength, int v) {
  const int n = strength * v;
  int q = n / 100;
  const int r = n % 100;
  if (r > 50 || (r == 50 && (q & 1))) ++q;
  return q;
}

uchar Clamp255(int v) { return static_cast<uchar>(std::clamp(v, 0, 255)); }

// Per-channel tables of one blend at a fixed strength: overlay part and target part.
struct BlendTables {
  std::array<uint16_t, 256> over{};
  std::array<uint16_t, 256> target{};
  explicit BlendTables(int strength) {
    for (int v = 0; v < 256; ++v) {
      over[v] = static_cast<uint16_t>(ScaledHalfEven(strength, v));
      target[v] = static_cast<uint16_t>(ScaledHalfEven(100 - strength, v));
    }
  }
};

// The blend of one strength on packed pixels: each channel's two parts are looked up already
// shifted into a 10-bit lane (blue at bit 0, green at 10, red at 20), so one sum adds all three
// channels without carries between them (a lane holds at most 255 + 1).
struct PackedBlend {
  std::array<std::array<uint32_t, 256>, 3> over{}, target{};
  explicit PackedBlend(int strength) {
    const BlendTables t(strength);
    for (int c = 0; c < 3; ++c)
      for (int v = 0; v < 256; ++v) {
        over[c][v] = uint32_t(t.over[v]) << (10 * c);
        target[c][v] = uint32_t(t.target[v]) << (10 * c);
      }
  }
  // The overlay's and the target's parts of the sum, from 0x00RRGGBB values.
  uint32_t Over(uint32_t o) const {
    return over[2][(o >> 16) & 0xFF] + over[1][(o >> 8) & 0xFF] + over[0][o & 0xFF];
  }
  uint32_t Target(uint32_t b) const {
    return target[2][(b >> 16) & 0xFF] + target[1][(b >> 8) & 0xFF] + target[0][b & 0xFF];
  }
  static uint32_t Packed(uint32_t sum) {
    sum -= (sum & 0x10040100u) >> 8;  // a lane of 256 is clamped to 255
    return ((sum >> 4) & 0xFF0000u) | ((sum >> 2) & 0x00FF00u) | (sum & 0xFFu);
  }
  // Overlay o onto target b, both 0x00RRGGBB.
  uint32_t operator()(uint32_t o, uint32_t b) const { return Packed(Over(o) + Target(b)); }
};

// The object blend along a run: an object's pixels come in runs of one colour (a text's
// letters, a plain shape), so the overlay's part of the last colour is kept.
class RunBlend {
 public:
  explicit RunBlend(const PackedBlend& blend) : blend_(blend) {}
  uint32_t operator()(uint32_t o, uint32_t b) {
    if (o != lastO_) {
      lastO_ = o;
      lastOver_ = blend_.Over(o);
    }
    return PackedBlend::Packed(lastOver_ + blend_.Target(b));
  }

 private:
  const PackedBlend& blend_;
  uint32_t lastO_ = 0xFFFFFFFFu;  // no 0x00RRGGBB value
  uint32_t lastOver_ = 0;
};

bool Is32Bit(QImage::Format f) {
  return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
         f == QImage::Format_ARGB32_Premultiplied;
}

// Gives rows of a 32-bit or RGB888 picture as 0x??RRGGBB words; RGB888 rows are unpacked into a
// buffer of the reader's own.
class RowReader {
 public:
  explicit RowReader(const QImage& im) : im_(im), direct_(Is32Bit(im.format())) {
    if (!direct_) buffer_.resize(static_cast<size_t>(im.width()));
  }
  const uint32_t* Row(int y) {
    if (direct_) return reinterpret_cast<const uint32_t*>(im_.constScanLine(y));
    const uchar* s = im_.constScanLine(y);
    for (int x = 0, n = im_.width(); x < n; ++x, s += 3)
      buffer_[x] = (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
    return buffer_.data();
  }

 private:
  const QImage& im_;
  bool direct_;
  std::vector<uint32_t> buffer_;
};

// A picture that covers only a part of the object's rectangle R (TPlacedPicture): the rows of
// the whole picture are put together one at a time.
struct Placement {
  const QImage* part = nullptr;  // 32-bit or RGB888
  int64_t x = 0, y = 0;          // the part's top-left corner, relative to R
  int width = 0, height = 0;     // R's size
  uint32_t skip = 0;             // 0x00RRGGBB: the part's pixels of this colour show the rest
  bool fillCanvas = false;       // the rest shows the canvas under it (no shadow)...
  uint32_t fill = 0;             // ...or has this colour
  const QImage* canvas = nullptr;
  int64_t left = 0, top = 0;     // R's top-left corner on the canvas
};

// The rows of the object's picture: the picture's own, or those a placement puts together
// (only the columns [lo, hi) of them, those that can land).
class ObjectRows {
 public:
  ObjectRows(const QImage& picture, const Placement* placed, int64_t lo, int64_t hi)
      : placed_(placed), reader_(placed ? *placed->part : picture) {
    if (!placed_) return;
    lo_ = std::clamp<int64_t>(lo, 0, placed_->width);
    hi_ = std::clamp<int64_t>(hi, lo_, placed_->width);
    row_.resize(static_cast<size_t>(hi_ - lo_) + 1);
  }
  // Row y of the object's rectangle, indexed by column within it.
  const uint32_t* Row(int y) {
    if (!placed_) return reader_.Row(y);
    const Placement& p = *placed_;
    uint32_t* const row = row_.data() - lo_;  // indexed by column within R
    if (p.fillCanvas) {
      // The canvas under the row; what lies outside it never lands.
      std::fill(row + lo_, row + hi_, 0u);
      const QImage& cv = *p.canvas;
      const int64_t cy = p.top + y;
      const int64_t a = std::max<int64_t>(p.left + lo_, 0);
      const int64_t b = std::min<int64_t>(p.left + hi_, cv.width());
      if (cy >= 0 && cy < cv.height() && a < b) {
        const uchar* line = cv.constScanLine(static_cast<int>(cy));
        uint32_t* d = row + (a - p.left);
        if (Is32Bit(cv.format())) {
          std::memcpy(d, line + a * 4, static_cast<size_t>(b - a) * 4);
        } else {
          const uchar* s = line + a * 3;
          for (int64_t x = a; x < b; ++x, s += 3)
            *d++ = (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
        }
      }
    } else {
      std::fill(row + lo_, row + hi_, p.fill);
    }
    const int64_t py = y - p.y;
    if (py >= 0 && py < p.part->height()) {
      const uint32_t* s = reader_.Row(static_cast<int>(py));
      // Part columns whose place in R is within [lo, hi).
      const int64_t a = std::max<int64_t>(0, lo_ - p.x);
      const int64_t b = std::min<int64_t>(p.part->width(), hi_ - p.x);
      uint32_t* d = row + p.x;
      const uint32_t skip = p.skip;
      // Without a branch, so that the compiler works several pixels at a time.
      for (int64_t x = a; x < b; ++x) d[x] = (s[x] & kRgbMask) != skip ? s[x] : d[x];
    }
    return row;
  }

 private:
  const Placement* placed_;
  RowReader reader_;
  int64_t lo_ = 0, hi_ = 0;
  std::vector<uint32_t> row_;
};

// The resolved key: its 0x00RRGGBB value, or none.
struct Key {
  bool none = true;
  uint32_t rgb = 0;
  explicit Key(TColor k) : none(k == kNoKeyColor), rgb(none ? 0 : ColorToRGBValue(k)) {}
  bool IsObject(uint32_t px) const { return none || (px & kRgbMask) != rgb; }
};

// A per-channel function of a packed 0x00RRGGBB value, each channel's table holding its result
// already at the channel's place.
struct ChannelMap {
  std::array<uint32_t, 256> red{}, green{}, blue{};
  template <class F>
  void Fill(F f) {
    for (int v = 0; v < 256; ++v) {
      const uint32_t out = f(v);
      red[v] = out << 16;
      green[v] = out << 8;
      blue[v] = out;
    }
  }
  uint32_t operator()(uint32_t c) const {
    return red[(c >> 16) & 0xFF] | green[(c >> 8) & 0xFF] | blue[c & 0xFF];
  }
};

// The lookup tables of one composition (the strengths are fixed per call). A pixel that is not
// the object's takes a value that depends on the canvas pixel under it alone (channel by
// channel), so the shadow's blend and the transparency blend that follows it are one table.
// The per-channel functions of one composition as byte tables, for the vector code: the
// object blend's overlay and target parts, and the union picture's value of a background
// pixel under and beside the shadow.
struct ByteTables {
  alignas(64) uint8_t over[256], target[256], shadowed[256], unshadowed[256];
};

struct Tables {
  int shadowStrength, objectStrength;  // shadowStrength < 0: no shadow
  // The shadow layer blended onto the union picture: inside the silhouette the black shadow
  // pixel, elsewhere the background itself, each blended onto the background.
  ChannelMap shadowed, unshadowed;
  // The transparency blend of those values (and of the background itself) onto the background.
  ChannelMap blendShadowed, blendUnshadowed, blendSelf;
  PackedBlend object;  // the object's transparency blend
  ByteTables bytes{};
  // shadowStrength < 0: no shadow.
  Tables(int shadowS, int objectS)
      : shadowStrength(shadowS), objectStrength(objectS), object(objectS) {
    const BlendTables o(objectStrength);
    const auto blend = [&o](int over, int target) { return Clamp255(o.over[over] + o.target[target]); };
    blendSelf.Fill([&](int v) { return blend(v, v); });
    for (int v = 0; v < 256; ++v) {
      bytes.over[v] = static_cast<uint8_t>(o.over[v]);  // at most 255 each
      bytes.target[v] = static_cast<uint8_t>(o.target[v]);
    }
    if (shadowStrength < 0) return;
    const BlendTables t(shadowStrength);
    const auto dark = [&t](int v) { return Clamp255(t.over[0] + t.target[v]); };
    const auto light = [&t](int v) { return Clamp255(t.over[v] + t.target[v]); };
    shadowed.Fill(dark);
    unshadowed.Fill(light);
    blendShadowed.Fill([&](int v) { return blend(dark(v), v); });
    blendUnshadowed.Fill([&](int v) { return blend(light(v), v); });
    for (int v = 0; v < 256; ++v) {
      bytes.shadowed[v] = dark(v);
      bytes.unshadowed[v] = light(v);
    }
  }
};

// The tables of the strengths of one composition. A redraw composes many objects with the same
// few strengths, so the tables of the last ones are kept (per thread; the bands of a composition
// read those of the thread that cut it).
const Tables& TablesFor(const TObjectShadow& shadow, int objectStrength) {
  const int shadowStrength = shadow.Active ? std::clamp(100 - shadow.Transparency, 0, 100) : -1;
  struct Slot {
    int shadowStrength = -2, objectStrength = -1;
    std::unique_ptr<Tables> tables;
  };
  thread_local std::array<Slot, 4> keptTables;
  thread_local size_t nextSlot = 0;
  for (Slot& slot : keptTables)
    if (slot.tables && slot.shadowStrength == shadowStrength && slot.objectStrength == objectStrength)
      return *slot.tables;
  Slot& slot = keptTables[nextSlot];
  nextSlot = (nextSlot + 1) % keptTables.size();
  slot.tables = std::make_unique<Tables>(shadowStrength, objectStrength);
  slot.shadowStrength = shadowStrength;
  slot.objectStrength = objectStrength;
  return *slot.tables;
}

// A run of landing columns [a, b) of one row in which the object and the shadow layer each
// cover every pixel or none.
struct Run {
  uint32_t* px;           // canvas row, indexed by canvas column
  const uchar* mask;      // side mask row, indexed by canvas column
  int a, b;
  const uint32_t* obj;    // picture row under the run, indexed by column - objX
  int64_t objX;
  const uint32_t* sh;     // picture row casting the shadow here, indexed by column - shX
  int64_t shX;
};

#ifdef QUILLORA_COMPOSE_X86
// Everything up to the matching pop is compiled for AVX-512; it runs only where HasVbmi().
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vbmi"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vbmi")
#endif
// The composition with AVX-512 byte permutes, sixteen pixels at a time: every per-channel
// function of the composition is one of its 256-entry byte tables, and a table of 256 bytes is
// looked up for 64 channels by two permutes of two registers each and a choice by the index's
// top bit. The same tables as the scalar code, so the same pixels to the bit.
namespace vbmi {

using V = __m512i;

struct Lut {
  V q0, q1, q2, q3;
  explicit Lut(const uint8_t* t)
      : q0(_mm512_loadu_si512(t)), q1(_mm512_loadu_si512(t + 64)),
        q2(_mm512_loadu_si512(t + 128)), q3(_mm512_loadu_si512(t + 192)) {}
  V operator()(V idx) const {
    const V low = _mm512_permutex2var_epi8(q0, idx, q1);
    const V high = _mm512_permutex2var_epi8(q2, idx, q3);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(idx), low, high);
  }
};

template <bool Shadow, bool InObject, bool InShadow, bool BlendOn, bool ShowBg, bool KeyNone>
int ComposeRunVector(const Run& run, const ByteTables& bt, uint32_t keyRgb) {
  constexpr int N = 16;
  uint32_t* const px = run.px;
  const uchar* const mask = run.mask;
  const uint32_t* const obj = (!Shadow || InObject) ? run.obj - run.objX : nullptr;
  const uint32_t* const sh = InShadow ? run.sh - run.shX : nullptr;
  const V rgb = _mm512_set1_epi32(static_cast<int>(kRgbMask));
  const V key = _mm512_set1_epi32(static_cast<int>(keyRgb));
  const V opaque = _mm512_set1_epi32(static_cast<int>(kOpaque));
  const Lut over(bt.over), target(bt.target), shadowed(bt.shadowed), unshadowed(bt.unshadowed);
  const auto isKey = [&](V p) { return _mm512_cmpeq_epi32_mask(_mm512_and_si512(p, rgb), key); };
  // The blend of v onto b: the overlay's and the target's parts, the sum clamped to 255.
  const auto blend = [&](V v, V b) { return _mm512_adds_epu8(over(v), target(b)); };
  int x = run.a;
  for (; x + N <= run.b; x += N) {
    // The pixels that land: the side mask's bytes below 128.
    const __mmask16 land = static_cast<__mmask16>(
        ~_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + x))));
    if (land == 0) continue;
    const V base = _mm512_loadu_si512(px + x);
    V v;
    if constexpr (!Shadow) {
      const V o = _mm512_loadu_si512(obj + x);
      v = ShowBg ? _mm512_mask_blend_epi32(isKey(o), o, base) : o;
    } else {
      V g = base;  // what the union picture holds where the object is not
      if constexpr (InShadow) {
        const __mmask16 lit = KeyNone ? 0 : isKey(_mm512_loadu_si512(sh + x));
        g = _mm512_mask_blend_epi32(lit, shadowed(base), unshadowed(base));
        if constexpr (ShowBg) g = _mm512_mask_blend_epi32(isKey(g), g, base);
      }
      v = g;
      if constexpr (InObject) {
        const V o = _mm512_loadu_si512(obj + x);
        v = KeyNone ? o : _mm512_mask_blend_epi32(isKey(o), o, g);
      }
    }
    const V out = _mm512_or_si512(BlendOn ? blend(v, base) : v, opaque);
    _mm512_mask_storeu_epi32(px + x, land, out);
  }
  return x;
}

// OverlayOwnPixels along a row from column a on, sixteen pixels at a time: the figure's pixels
// with alpha, else the canvas's, made opaque where the side mask lets them land. Returns the
// first column left for the scalar code.
int OverlayRow(uint32_t* d, const uint32_t* src, const uchar* m, int a, int b) {
  const V opaque = _mm512_set1_epi32(static_cast<int>(kOpaque));
  int x = a;
  for (; x + 16 <= b; x += 16) {
    const __mmask16 land = static_cast<__mmask16>(
        ~_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x))));
    if (land == 0) continue;
    const V f = _mm512_loadu_si512(src + x);
    const __mmask16 own = _mm512_test_epi32_mask(f, opaque);  // alpha not 0
    const V out = _mm512_or_si512(_mm512_mask_blend_epi32(own, _mm512_loadu_si512(d + x), f), opaque);
    _mm512_mask_storeu_epi32(d + x, land, out);
  }
  return x;
}

}  // namespace vbmi
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

bool HasVbmi() {
  static const bool has = __builtin_cpu_supports("avx512f") &&
                          __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi");
  return has;
}
#endif

// Shadow: the composition uses the union picture; InObject / InShadow: the run lies under the
// object / the shadow layer; BlendOn: the object transparency blend; ShowBg: key pixels are put
// over the background before that blend; KeyNone: every picture pixel is object.
template <bool Shadow, bool InObject, bool InShadow, bool BlendOn, bool ShowBg, bool KeyNone>
void ComposeRun(const Run& run, const Tables& t, uint32_t keyRgb) {
  const auto isObject = [keyRgb](uint32_t p) { return KeyNone || (p & kRgbMask) != keyRgb; };
  uint32_t* const px = run.px;
  const uchar* const mask = run.mask;
  // The picture rows are indexed by canvas column less their own offset: a pointer moved back
  // by that offset could lie before the row (or be made from a null row where there is none).
  const uint32_t* const objRow = run.obj;
  const uint32_t* const shRow = run.sh;
  const int64_t objX = run.objX, shX = run.shX;
  RunBlend objectBlend(t.object);
  for (int x = run.a; x < run.b; ++x) {
    if (mask[x] >= 128) continue;  // the canvas stays here
    const uint32_t base = px[x] & kRgbMask;
    uint32_t out;
    if constexpr (!Shadow) {
      const uint32_t o = objRow[x - objX] & kRgbMask;
      if constexpr (!BlendOn)
        out = o;
      else if constexpr (ShowBg)
        out = o == keyRgb ? t.blendSelf(base) : objectBlend(o, base);
      else
        out = objectBlend(o, base);
    } else {
      uint32_t o = 0;
      bool objectPixel = false;
      if constexpr (InObject) {
        o = objRow[x - objX];
        objectPixel = isObject(o);
      }
      if (objectPixel) {
        // An object pixel is never the key colour, so it is blended as it is.
        out = BlendOn ? objectBlend(o & kRgbMask, base) : (o & kRgbMask);
      } else if constexpr (InShadow) {
        const bool dark = isObject(shRow[x - shX]);
        if constexpr (!BlendOn) {
          out = (dark ? t.shadowed : t.unshadowed)(base);
        } else if constexpr (ShowBg) {
          const uint32_t g = (dark ? t.shadowed : t.unshadowed)(base);
          out = g == keyRgb ? t.blendSelf(base) : (dark ? t.blendShadowed : t.blendUnshadowed)(base);
        } else {
          out = (dark ? t.blendShadowed : t.blendUnshadowed)(base);
        }
      } else {
        // The union picture holds the canvas itself here (a key pixel shows the background,
        // which is the same value).
        out = BlendOn ? t.blendSelf(base) : base;
      }
    }
    px[x] = kOpaque | out;
  }
}

// The run with the widest vector code allowed and present, the pixels it leaves by the scalar
// code.
template <bool Shadow, bool InObject, bool InShadow, bool BlendOn, bool ShowBg, bool KeyNone>
void ComposeRunFast(const Run& run, const Tables& t, uint32_t keyRgb) {
  Run rest = run;
#ifdef QUILLORA_COMPOSE_X86
  if (gVectorLevel.load(std::memory_order_relaxed) >= 1 && HasVbmi())
    rest.a = vbmi::ComposeRunVector<Shadow, InObject, InShadow, BlendOn, ShowBg, KeyNone>(run, t.bytes, keyRgb);
#endif
  if (rest.a < rest.b) ComposeRun<Shadow, InObject, InShadow, BlendOn, ShowBg, KeyNone>(rest, t, keyRgb);
}

template <bool Shadow, bool InObject, bool InShadow, bool BlendOn, bool ShowBg>
void ComposeRunKey(const Run& run, const Tables& t, const Key& key) {
  if (key.none)
    ComposeRunFast<Shadow, InObject, InShadow, BlendOn, ShowBg, true>(run, t, key.rgb);
  else
    ComposeRunFast<Shadow, InObject, InShadow, BlendOn, ShowBg, false>(run, t, key.rgb);
}

template <bool Shadow, bool InObject, bool InShadow>
void ComposeRunBlend(const Run& run, const Tables& t, const Key& key, bool blendOn,
                     bool showBackground) {
  if (!blendOn)
    ComposeRunKey<Shadow, InObject, InShadow, false, false>(run, t, key);
  else if (showBackground)
    ComposeRunKey<Shadow, InObject, InShadow, true, true>(run, t, key);
  else
    ComposeRunKey<Shadow, InObject, InShadow, true, false>(run, t, key);
}

void DispatchRun(const Run& run, const Tables& t, const Key& key, bool shadowOn, bool inObj,
                 bool inSh, bool blendOn, bool showBackground) {
  if (!shadowOn) return ComposeRunBlend<false, true, false>(run, t, key, blendOn, showBackground);
  if (inObj && inSh) return ComposeRunBlend<true, true, true>(run, t, key, blendOn, showBackground);
  if (inObj) return ComposeRunBlend<true, true, false>(run, t, key, blendOn, showBackground);
  if (inSh) return ComposeRunBlend<true, false, true>(run, t, key, blendOn, showBackground);
  // Neither object nor shadow: the union picture holds the canvas itself, which only the
  // transparency blend can change.
  if (blendOn) ComposeRunBlend<true, false, false>(run, t, key, true, showBackground);
}

// Everything one composition needs, shared by the bands of rows it is cut into.
struct Composition {
  QImage& canvas;
  const QImage& mask;
  const QImage& picture;
  Rect64 r, sh, land;
  const Key& key;
  const Tables& tables;
  bool shadowOn, blendOn, showBackground;
  const Placement* placed;  // the picture covers a part of R, or nullptr
};

// Composes the rows [y0, y1) of the landing rectangle. Rows are independent of each other: a
// canvas pixel's result reads only that pixel and picture rows.
void ComposeRows(const Composition& c, int y0, int y1) {
  const Rect64& r = c.r;
  const Rect64& sh = c.sh;
  const Rect64& land = c.land;
  const int x0 = static_cast<int>(land.left), x1 = static_cast<int>(land.right);
  // Column ranges (within the landing columns) of the object and of the shadow layer.
  const int ox0 = static_cast<int>(std::clamp(r.left, land.left, land.right));
  const int ox1 = static_cast<int>(std::clamp(r.right, land.left, land.right));
  const int sx0 = static_cast<int>(std::clamp(sh.left, land.left, land.right));
  const int sx1 = static_cast<int>(std::clamp(sh.right, land.left, land.right));

  ObjectRows objReader(c.picture, c.placed, ox0 - r.left, ox1 - r.left);
  ObjectRows shadowReader(c.picture, c.placed, sx0 - sh.left, sx1 - sh.left);
  const bool canvas32 = Is32Bit(c.canvas.format());
  // A 24-bit canvas row is worked on as 32-bit words, indexed by canvas column.
  std::vector<uint32_t> rowBuffer(canvas32 ? 0 : static_cast<size_t>(x1));

  for (int y = y0; y < y1; ++y) {
    const uchar* m = c.mask.constScanLine(y);
    // Rows whose landing columns are all white in the side mask change nothing.
    {
      int x = x0;
      while (x < x1 && m[x] >= 128) ++x;
      if (x == x1) continue;
    }
    const uint32_t* objRow =
        (y >= r.top && y < r.bottom) ? objReader.Row(static_cast<int>(y - r.top)) : nullptr;
    const uint32_t* shRow = (c.shadowOn && y >= sh.top && y < sh.bottom)
                                ? shadowReader.Row(static_cast<int>(y - sh.top))
                                : nullptr;
    // scanLine of a shared canvas would detach it on every band's thread: the caller detached
    // it once, so the rows are reached through bits().
    uchar* line = const_cast<uchar*>(c.canvas.constScanLine(y));
    uint32_t* px;
    if (canvas32) {
      px = reinterpret_cast<uint32_t*>(line);
    } else {
      const uchar* s = line + x0 * 3;
      for (int x = x0; x < x1; ++x, s += 3)
        rowBuffer[x] = (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
      px = rowBuffer.data();
    }

    // The row falls into at most five runs, cut where the object and the shadow layer begin
    // and end.
    int cuts[6] = {x0, x1, x1, x1, x1, x1};
    int n = 1;
    if (c.shadowOn) {
      if (objRow) { cuts[n++] = ox0; cuts[n++] = ox1; }
      if (shRow) { cuts[n++] = sx0; cuts[n++] = sx1; }
    }
    cuts[n++] = x1;
    for (int i = 1; i < n; ++i)  // insertion sort of at most six cuts
      for (int j = i; j > 0 && cuts[j - 1] > cuts[j]; --j) std::swap(cuts[j - 1], cuts[j]);
    for (int i = 0; i + 1 < n; ++i) {
      const int a = cuts[i], b = cuts[i + 1];
      if (a >= b) continue;
      const bool inObj = !c.shadowOn || (objRow && a >= ox0 && a < ox1);
      const bool inSh = shRow && a >= sx0 && a < sx1;
      const Run run{px, m, a, b, objRow, r.left, shRow, sh.left};
      DispatchRun(run, c.tables, c.key, c.shadowOn, inObj, inSh, c.blendOn, c.showBackground);
    }

    if (!canvas32) {
      uchar* d = line + x0 * 3;
      for (int x = x0; x < x1; ++x, d += 3) {
        const uint32_t v = rowBuffer[x];
        d[0] = uchar(v >> 16);
        d[1] = uchar(v >> 8);
        d[2] = uchar(v);
      }
    }
  }
}

// Pixels below which a composition runs on the calling thread alone.
constexpr int64_t kPixelsPerBand = 256 * 1024;

void ComposeSupported(QImage& canvas, const QImage& mask, const QImage& picture, const Rect64& r,
                      int64_t dx, int64_t dy, const Rect64& land, const Key& key,
                      const TObjectShadow& shadow, int transparency, KeyPixels keyPixels,
                      const Placement* placed = nullptr) {
  const bool blendOn = transparency > 0;
  const Tables& tables = TablesFor(shadow, blendOn ? std::clamp(100 - transparency, 0, 100) : 100);
  canvas.bits();  // detach once, before any band writes
  const Composition c{canvas, mask, picture, r, r.Moved(dx, dy), land, key, tables,
                      shadow.Active, blendOn,
                      blendOn && keyPixels == KeyPixels::ShowBackground && !key.none, placed};
  const int top = static_cast<int>(land.top), bottom = static_cast<int>(land.bottom);
  const int64_t pixels = (land.right - land.left) * (land.bottom - land.top);
  qpool::ParallelRows(top, bottom, pixels / kPixelsPerBand,
               [&c](int y0, int y1) { ComposeRows(c, y0, y1); });
}

}  // namespace

void SetCompositingVectorLevel(int level) { gVectorLevel.store(level); }

int ZoomedShadowOffset(int offset, int zoom) {
  return SaturateInt(int64_t(offset) * zoom / 100);
}

TRect CompositionRect(const TRect& rect, int zoom, const TObjectShadow& shadow) {
  const Rect64 r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  if (!shadow.Active) return rect;
  return UnionWithShadow(r, ZoomedShadowOffset(shadow.OffsetX, zoom),
                         ZoomedShadowOffset(shadow.OffsetY, zoom))
      .ToTRect();
}

namespace {

// The composition of an object of size w x h at rect's top-left corner whose picture is
// `picture`, or with a placement the part it puts together with the rest.
TRect Compose(QImage& canvas, const QImage& sideMask, const QImage& picture, int64_t w, int64_t h,
              const TRect& rect, int zoom, TColor key, const TObjectShadow& shadow,
              int transparency, KeyPixels keyPixels, Placement* placed) {
  const Rect64 r{rect.Left, rect.Top, int64_t(rect.Left) + w, int64_t(rect.Top) + h};
  const int64_t dx = shadow.Active ? ZoomedShadowOffset(shadow.OffsetX, zoom) : 0;
  const int64_t dy = shadow.Active ? ZoomedShadowOffset(shadow.OffsetY, zoom) : 0;
  const Rect64 c = shadow.Active ? UnionWithShadow(r, dx, dy) : r;
  if (canvas.isNull() || sideMask.isNull() || picture.isNull()) return c.ToTRect();

  // Only pixels inside the canvas and the side mask can land.
  const Rect64 land = c.Intersected({0, 0, std::min(canvas.width(), sideMask.width()),
                                     std::min(canvas.height(), sideMask.height())});
  if (land.Empty()) return c.ToTRect();

  QImage grayMask;
  const QImage* mask = &sideMask;
  if (sideMask.format() != QImage::Format_Grayscale8) {
    grayMask = sideMask.convertToFormat(QImage::Format_Grayscale8);
    mask = &grayMask;
  }
  QImage convertedPicture;
  const QImage* pic = &picture;
  if (!Is32Bit(picture.format()) && picture.format() != QImage::Format_RGB888) {
    convertedPicture = picture.convertToFormat(QImage::Format_RGB32);
    pic = &convertedPicture;
  }
  if (placed) placed->part = pic;
  const Key k(key);
  if (Is32Bit(canvas.format()) || canvas.format() == QImage::Format_RGB888) {
    if (placed) placed->canvas = &canvas;
    ComposeSupported(canvas, *mask, *pic, r, dx, dy, land, k, shadow, transparency, keyPixels,
                     placed);
  } else {
    const QImage::Format original = canvas.format();
    QImage work = canvas.convertToFormat(QImage::Format_RGB32);
    if (placed) placed->canvas = &work;
    ComposeSupported(work, *mask, *pic, r, dx, dy, land, k, shadow, transparency, keyPixels,
                     placed);
    canvas = work.convertToFormat(original);
  }
  return c.ToTRect();
}

// The part of a placed picture as a 32-bit picture, as drawing it into a whole picture reads it.
QImage Part32(const QImage& part) {
  return part.format() == QImage::Format_RGB32 || part.format() == QImage::Format_ARGB32
             ? part
             : part.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TRect ComposeObject(QImage& canvas, const QImage& sideMask, const QImage& picture,
                    const TRect& rect, int zoom, TColor key, const TObjectShadow& shadow,
                    int transparency, KeyPixels keyPixels) {
  // The object takes the picture's size at R's top-left corner.
  return Compose(canvas, sideMask, picture, picture.width(), picture.height(), rect, zoom, key,
                 shadow, transparency, keyPixels, nullptr);
}

TRect ComposePlacedObject(QImage& canvas, const QImage& sideMask, const TPlacedPicture& placed,
                          const TRect& rect, int zoom, TColor key, const TObjectShadow& shadow,
                          int transparency, KeyPixels keyPixels) {
  constexpr int64_t kMaxInt = std::numeric_limits<int>::max();
  const int64_t w = int64_t{rect.Right} - rect.Left, h = int64_t{rect.Bottom} - rect.Top;
  const bool sane = w > 0 && h > 0 && w <= kMaxInt && h <= kMaxInt;
  const int64_t ox = int64_t{placed.at.X} - rect.Left, oy = int64_t{placed.at.Y} - rect.Top;
  const uint32_t skip = placed.skip & kRgbMask;
  const QImage part = Part32(placed.picture);
  if (!sane || part.isNull() || (!placed.fill && shadow.Active)) {
    // Put together as a whole picture: an empty or absurd rectangle, a part without pixels,
    // or a shadow that would read the canvas where another row is being composed.
    QImage whole;
    if (sane) {
      if (placed.fill) {
        whole = QImage(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
        if (!whole.isNull()) whole.fill(*placed.fill | 0xFF000000u);
      } else {
        whole = canvas.copy(rect.ToQRect()).convertToFormat(QImage::Format_RGB32);
      }
    }
    if (!whole.isNull() && !part.isNull()) {
      const int64_t y0 = std::max<int64_t>(0, oy), y1 = std::min<int64_t>(h, oy + part.height());
      const int64_t x0 = std::max<int64_t>(0, ox), x1 = std::min<int64_t>(w, ox + part.width());
      for (int64_t y = y0; y < y1; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(part.constScanLine(static_cast<int>(y - oy)));
        QRgb* d = reinterpret_cast<QRgb*>(whole.scanLine(static_cast<int>(y)));
        for (int64_t x = x0; x < x1; ++x)
          if ((src[x - ox] & kRgbMask) != skip) d[x] = src[x - ox] | 0xFF000000u;
      }
    }
    return ComposeObject(canvas, sideMask, whole, rect, zoom, key, shadow, transparency, keyPixels);
  }
  Placement p;
  p.x = ox;
  p.y = oy;
  p.width = static_cast<int>(w);
  p.height = static_cast<int>(h);
  p.skip = skip;
  p.fillCanvas = !placed.fill;
  p.fill = placed.fill ? (*placed.fill & kRgbMask) : 0;
  p.left = rect.Left;
  p.top = rect.Top;
  return Compose(canvas, sideMask, part, w, h, rect, zoom, key, shadow, transparency, keyPixels,
                 &p);
}

bool OverlayOwnPixels(QImage& canvas, const QImage& sideMask, const QImage& figure, int x, int y) {
  const QImage::Format f = canvas.format();
  if (canvas.isNull() || sideMask.isNull() || figure.isNull()) return true;
  if ((f != QImage::Format_RGB32 && f != QImage::Format_RGB888) ||
      sideMask.format() != QImage::Format_Grayscale8 || figure.format() != QImage::Format_ARGB32)
    return false;
  const Rect64 place{x, y, int64_t(x) + figure.width(), int64_t(y) + figure.height()};
  const Rect64 land = place.Intersected({0, 0, std::min(canvas.width(), sideMask.width()),
                                         std::min(canvas.height(), sideMask.height())});
  if (land.Empty()) return true;
  const bool canvas32 = f != QImage::Format_RGB888;
  const int a = static_cast<int>(land.left), b = static_cast<int>(land.right);
  for (int64_t cy = land.top; cy < land.bottom; ++cy) {
    const uchar* m = sideMask.constScanLine(static_cast<int>(cy));
    const uint32_t* src =
        reinterpret_cast<const uint32_t*>(figure.constScanLine(static_cast<int>(cy - place.top))) -
        place.left;  // indexed by canvas column
    uchar* line = canvas.scanLine(static_cast<int>(cy));
    if (canvas32) {
      uint32_t* d = reinterpret_cast<uint32_t*>(line);
      int cx = a;
#ifdef QUILLORA_COMPOSE_X86
      if (gVectorLevel.load(std::memory_order_relaxed) >= 1 && HasVbmi())
        cx = vbmi::OverlayRow(d, src, m, a, b);
#endif
      // Where the pixel lands: the figure's own pixel, or the canvas's made opaque.
      for (; cx < b; ++cx)
        if (m[cx] < 128) d[cx] = kOpaque | ((src[cx] >> 24) ? src[cx] : d[cx]);
    } else {
      for (int cx = a; cx < b; ++cx)
        if (m[cx] < 128 && (src[cx] >> 24)) {
          uchar* d = line + cx * 3;
          d[0] = uchar(src[cx] >> 16);
          d[1] = uchar(src[cx] >> 8);
          d[2] = uchar(src[cx]);
        }
    }
  }
  return true;
}

void OrKeyMaskIntoSideMask(QImage& sideMask, int x, int y, const QImage& picture, TColor key) {
  const Key k(key);
  if (k.none || sideMask.isNull() || picture.isNull()) return;
  if (sideMask.format() != QImage::Format_Grayscale8) return;
  QImage converted;
  const QImage* pic = &picture;
  if (!Is32Bit(picture.format()) && picture.format() != QImage::Format_RGB888) {
    converted = picture.convertToFormat(QImage::Format_RGB32);
    pic = &converted;
  }
  const Rect64 place{x, y, int64_t(x) + pic->width(), int64_t(y) + pic->height()};
  const Rect64 area = place.Intersected({0, 0, sideMask.width(), sideMask.height()});
  if (area.Empty()) return;
  RowReader reader(*pic);
  for (int64_t my = area.top; my < area.bottom; ++my) {
    const uint32_t* s = reader.Row(static_cast<int>(my - place.top));
    uchar* d = sideMask.scanLine(static_cast<int>(my));
    for (int64_t mx = area.left; mx < area.right; ++mx)
      if ((s[mx - place.left] & kRgbMask) == k.rgb) d[mx] = canvas::kMaskKeep;
  }
}

namespace {

struct KeyHash {
  size_t operator()(const QByteArray& b) const noexcept { return qHash(b); }
};

class PictureStore {
 public:
  std::optional<TObjectPictureCache::TKept> Find(const QByteArray& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = map_.find(key);
    if (it == map_.end()) return std::nullopt;
    lru_.splice(lru_.begin(), lru_, it->second.pos);
    ++hits_;
    return it->second.kept;
  }
  void Store(const QByteArray& key, TObjectPictureCache::TKept kept) {
    const int64_t bytes = kept.picture.sizeInBytes() + key.size();
    if (key.isEmpty() || kept.picture.isNull() || bytes > TObjectPictureCache::kMaxPictureBytes)
      return;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = map_.find(key);
    if (it != map_.end()) Erase(it);
    lru_.push_front(key);
    map_.emplace(key, Entry{std::move(kept), lru_.begin(), bytes});
    bytes_ += bytes;
    while (!lru_.empty() && bytes_ > TObjectPictureCache::kMaxTotalBytes) Erase(map_.find(lru_.back()));
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    map_.clear();
    lru_.clear();
    bytes_ = 0;
  }
  int64_t Bytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
  }
  int64_t Hits() {
    std::lock_guard<std::mutex> lock(mutex_);
    return hits_;
  }

 private:
  struct Entry {
    TObjectPictureCache::TKept kept;
    std::list<QByteArray>::iterator pos;
    int64_t bytes = 0;
  };
  void Erase(std::unordered_map<QByteArray, Entry, KeyHash>::iterator it) {
    bytes_ -= it->second.bytes;
    lru_.erase(it->second.pos);
    map_.erase(it);
  }
  std::mutex mutex_;
  std::unordered_map<QByteArray, Entry, KeyHash> map_;
  std::list<QByteArray> lru_;
  int64_t bytes_ = 0;
  int64_t hits_ = 0;
};

// Never destroyed: pictures may be dropped after the application object is gone.
PictureStore& ThePictureStore() {
  static PictureStore* store = new PictureStore;
  return *store;
}

std::atomic<bool> gPictureCacheEnabled{true};

}  // namespace

std::optional<TObjectPictureCache::TKept> TObjectPictureCache::Find(const QByteArray& key) {
  if (!Enabled() || key.isEmpty()) return std::nullopt;
  return ThePictureStore().Find(key);
}

void TObjectPictureCache::Store(const QByteArray& key, const QImage& picture,
                                const std::array<int32_t, 4>& extra) {
  if (!Enabled()) return;
  ThePictureStore().Store(key, TKept{picture, extra});
}

void TObjectPictureCache::Clear() { ThePictureStore().Clear(); }

int64_t TObjectPictureCache::TotalBytes() { return ThePictureStore().Bytes(); }

void TObjectPictureCache::SetEnabled(bool on) { gPictureCacheEnabled = on; }

bool TObjectPictureCache::Enabled() { return gPictureCacheEnabled.load(); }

int64_t TObjectPictureCache::Hits() { return ThePictureStore().Hits(); }

}  // namespace core
