// GIF through giflib: the first frame only. A transparent GIF reports the colour of the
// Graphic Control Extension's transparent index, the colour the file marks as see-through.
#include "platform/imaging/codecs.h"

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
    // Uncovered screen: the background colour, or the see-through colour when there is one.
    GifColorType fill = transparentIndex >= 0 ? colour(transparentIndex)
                        : (gif->SColorMap ? colour(gif->SBackGroundColor) : GifColorType{255, 255, 255});
    for (int y = 0; y < d.image.height(); ++y) {
      uint8_t* o = d.image.scanLine(y);
      for (int x = 0; x < d.image.width(); ++x) {
        o[3 * x] = fill.Blue;
        o[3 * x + 1] = fill.Green;
        o[3 * x + 2] = fill.Red;
      }
    }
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
      if (y < 0 || y >= sh) continue;
      uint8_t* o = d.image.scanLine(int(y));
      for (int x = 0; x < desc.Width; ++x) {
        const int64_t px = int64_t(desc.Left) + x;
        if (px < 0 || px >= sw) continue;
        const int idx = line[size_t(x)];
        if (idx == transparentIndex) continue;
        const GifColorType c = colour(idx);
        o[3 * px] = c.Blue;
        o[3 * px + 1] = c.Green;
        o[3 * px + 2] = c.Red;
      }
    }
    if (transparentIndex >= 0) {
      const GifColorType c = colour(transparentIndex);
      d.transparent = true;
      d.transparentRgb = uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
    }
    return d;
  }
  Fail("Damaged GIF file", "the file holds no picture");
}

}  // namespace imaging::codec
