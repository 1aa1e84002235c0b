// GIF through giflib: the first frame only. A GIF marks see-through pixels by a palette index,
// a picture of this layer by a colour: the see-through pixels get the colour of the
// transparent entry when no visible pixel uses it, else the nearest colour that none does, so
// that the key colour hides exactly the pixels the file marks (a black transparent entry does
// not swallow black text).
#include "platform/imaging/codecs.h"

#include <algorithm>
#include <cstring>

#include <gif_lib.h>

namespace imaging::codec {

namespace {

struct GifSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

int GifRead(GifFileType* gif, GifByteType* buf, int len) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  if (len <= 0) return 0;
  size_t n = size_t(len);
  if (n > src->size - src->pos) n = src->size - src->pos;
  std::memcpy(buf, src->data + src->pos, n);
  src->pos += n;
  return int(n);
}

struct GifHandle {
  GifFileType* gif = nullptr;
  ~GifHandle() {
    int err = 0;
    if (gif) DGifCloseFile(gif, &err);
  }
};

const char* GifMessage(GifFileType* gif) {
  const char* m = GifErrorString(gif ? gif->Error : 0);
  return m ? m : "damaged data";
}

}  // namespace

Decoded DecodeGif(const QByteArray& bytes) {
  GifSource src{reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), 0};
  int err = 0;
  GifHandle h;
  h.gif = DGifOpen(&src, GifRead, &err);
  if (!h.gif) Fail("Damaged GIF file", GifErrorString(err));
  GifFileType* gif = h.gif;
  int transparentIndex = -1;
  for (int records = 0; records < 100000; ++records) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) Fail("Damaged GIF file", GifMessage(gif));
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) Fail("Damaged GIF file", GifMessage(gif));
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK)
          transparentIndex = gcb.TransparentColor;
      }
      int guard = 0;
      while (ext) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) Fail("Damaged GIF file", GifMessage(gif));
        if (++guard > 10000000) Fail("Damaged GIF file");
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) Fail("Damaged GIF file", GifMessage(gif));
    const GifImageDesc& desc = gif->Image;
    // The logical screen is the picture; the frame lies at its position on it.
    int64_t sw = gif->SWidth, sh = gif->SHeight;
    if (sw <= 0 || sh <= 0) {
      sw = desc.Width;
      sh = desc.Height;
    }
    CheckSize(sw, sh);
    if (desc.Width <= 0 || desc.Height <= 0 || desc.Width > kMaxSide || desc.Height > kMaxSide)
      Fail("Damaged GIF file", "the frame has no valid size");
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || !map->Colors || map->ColorCount <= 0) Fail("Damaged GIF file", "no colour table");
    const int ncolors = map->ColorCount;
    auto colour = [&](int idx) -> GifColorType {
      if (idx < 0 || idx >= ncolors) return GifColorType{0, 0, 0};
      return map->Colors[idx];
    };
    Decoded d;
    d.image = NewBgr(sw, sh);
    // Frame pixels that lie on the screen, read first as indices: the key colour depends on
    // which entries are visible.
    const int64_t fx0 = std::max<int64_t>(0, desc.Left), fy0 = std::max<int64_t>(0, desc.Top);
    const int64_t fx1 = std::max(fx0, std::min<int64_t>(sw, int64_t(desc.Left) + desc.Width));
    const int64_t fy1 = std::max(fy0, std::min<int64_t>(sh, int64_t(desc.Top) + desc.Height));
    const size_t onW = size_t(fx1 - fx0);
    std::vector<GifPixelType> indices(onW * size_t(fy1 - fy0));
    std::vector<GifPixelType> line(size_t(desc.Width));
    std::vector<int> order;
    order.reserve(size_t(desc.Height));
    if (desc.Interlace) {
      static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < desc.Height; y += step[pass]) order.push_back(y);
    } else {
      for (int y = 0; y < desc.Height; ++y) order.push_back(y);
    }
    for (int row : order) {
      if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR)
        Fail("Damaged GIF file", GifMessage(gif));
      const int64_t y = int64_t(desc.Top) + row;
      if (y < fy0 || y >= fy1 || onW == 0) continue;
      std::memcpy(indices.data() + size_t(y - fy0) * onW, line.data() + (fx0 - desc.Left), onW);
    }
    auto rgbOf = [](GifColorType c) {
      return uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
    };
    // Colours that visible pixels show: every entry the frame uses but the transparent one.
    std::vector<uint32_t> visible;
    {
      bool used[256] = {};
      for (GifPixelType idx : indices) used[idx] = true;
      for (int i = 0; i < 256; ++i)
        if (used[i] && i != transparentIndex) visible.push_back(rgbOf(colour(i)));
    }
    GifColorType fill;
    if (transparentIndex >= 0) {
      // The same colour as the transparent entry, or the nearest one (the blue channel moved
      // least) that no visible pixel has: at most 255 colours are taken, 256 blues are tried.
      const GifColorType entry = colour(transparentIndex);
      auto taken = [&](uint32_t rgb) {
        return std::find(visible.begin(), visible.end(), rgb) != visible.end();
      };
      uint32_t key = rgbOf(entry);
      for (int step = 1; taken(key) && step < 512; ++step) {
        const int blue = entry.Blue + ((step & 1) ? (step + 1) / 2 : -(step / 2));
        if (blue < 0 || blue > 255) continue;
        key = (rgbOf(entry) & 0xFFFF00u) | uint32_t(blue);
      }
      fill = GifColorType{uint8_t(key >> 16), uint8_t((key >> 8) & 0xFF), uint8_t(key & 0xFF)};
      d.transparent = true;
      d.transparentRgb = key;
    } else {
      // Uncovered screen: the background colour.
      fill = gif->SColorMap ? colour(gif->SBackGroundColor) : GifColorType{255, 255, 255};
    }
    for (int y = 0; y < d.image.height(); ++y) {
      uint8_t* o = d.image.scanLine(y);
      for (int x = 0; x < d.image.width(); ++x) {
        o[3 * x] = fill.Blue;
        o[3 * x + 1] = fill.Green;
        o[3 * x + 2] = fill.Red;
      }
    }
    for (int64_t y = fy0; y < fy1; ++y) {
      const GifPixelType* in = indices.data() + size_t(y - fy0) * onW;
      uint8_t* o = d.image.scanLine(int(y)) + 3 * fx0;
      for (size_t x = 0; x < onW; ++x) {
        const int idx = in[x];
        if (idx == transparentIndex) continue;
        const GifColorType c = colour(idx);
        o[3 * x] = c.Blue;
        o[3 * x + 1] = c.Green;
        o[3 * x + 2] = c.Red;
      }
    }
    return d;
  }
  Fail("Damaged GIF file", "the file holds no picture");
}

}  // namespace imaging::codec
