#pragma once
// Small pictures and byte builders shared by the imaging tests.
#include "platform/imaging/dib_graphic.h"

#include <QByteArray>
#include <QImage>
#include <gif_lib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace imgtest {

// Runs Work in a child process whose address space may grow by at most ExtraBytes beyond what
// this process holds, and gives Work's answer (its exit status; 99 when the child died). The
// address sanitizer reserves vast address space up front: built with it, Work runs here,
// without a cap.
inline int WithAddressSpaceCap(int64_t extraBytes, const std::function<int()>& work) {
#if defined(__SANITIZE_ADDRESS__)
  (void)extraBytes;
  return work();
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  (void)extraBytes;
  return work();
#endif
#endif
  const pid_t child = fork();
  if (child == 0) {
    int64_t kb = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
      for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:")) kb = line.mid(7).trimmed().split(' ').value(0).toLongLong();
    const rlimit cap{rlim_t(kb * 1024 + extraBytes), rlim_t(kb * 1024 + extraBytes)};
    if (kb <= 0 || setrlimit(RLIMIT_AS, &cap) != 0) _exit(98);
    _exit(work());
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 99;
  return WEXITSTATUS(status);
}

// A picture with gradients in each channel and a few hard edges: every row and column differ.
inline QImage Pattern(int w, int h) {
  QImage img(w, h, QImage::Format_BGR888);
  for (int y = 0; y < h; ++y) {
    uint8_t* p = img.scanLine(y);
    for (int x = 0; x < w; ++x) {
      p[3 * x] = uint8_t((x * 255) / (w > 1 ? w - 1 : 1));       // blue
      p[3 * x + 1] = uint8_t((y * 255) / (h > 1 ? h - 1 : 1));   // green
      p[3 * x + 2] = uint8_t(((x / 4 + y / 4) & 1) ? 230 : 20);  // red checks
    }
  }
  return img;
}

// A smooth picture (no hard edges) for lossy codecs.
inline QImage Smooth(int w, int h) {
  QImage img(w, h, QImage::Format_BGR888);
  for (int y = 0; y < h; ++y) {
    uint8_t* p = img.scanLine(y);
    for (int x = 0; x < w; ++x) {
      p[3 * x] = uint8_t(40 + (x * 150) / w);
      p[3 * x + 1] = uint8_t(60 + (y * 120) / h);
      p[3 * x + 2] = uint8_t(100 + ((x + y) * 100) / (w + h));
    }
  }
  return img;
}

inline QImage Solid(int w, int h, uint32_t rgb) {
  QImage img(w, h, QImage::Format_BGR888);
  for (int y = 0; y < h; ++y) {
    uint8_t* p = img.scanLine(y);
    for (int x = 0; x < w; ++x) {
      p[3 * x] = rgb & 0xFF;
      p[3 * x + 1] = (rgb >> 8) & 0xFF;
      p[3 * x + 2] = (rgb >> 16) & 0xFF;
    }
  }
  return img;
}

// Largest difference of any channel; -1 when the sizes differ.
inline int MaxDiff(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    const uint8_t* p = a.constScanLine(y);
    const uint8_t* q = b.constScanLine(y);
    for (int i = 0; i < a.width() * 3; ++i) worst = std::max(worst, std::abs(p[i] - q[i]));
  }
  return worst;
}

inline double MeanDiff(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    const uint8_t* p = a.constScanLine(y);
    const uint8_t* q = b.constScanLine(y);
    for (int i = 0; i < a.width() * 3; ++i) sum += std::abs(p[i] - q[i]);
  }
  return sum / (double(a.width()) * a.height() * 3);
}

inline uint32_t Rgb(const QImage& img, int x, int y) {
  const uint8_t* p = img.constScanLine(y) + 3 * x;
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

inline uint32_t Le32At(const QByteArray& b, qsizetype at) {
  if (at < 0 || at + 4 > b.size()) return 0xFFFFFFFFu;
  const auto* p = reinterpret_cast<const uint8_t*>(b.constData() + at);
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Little-endian byte builder.
struct Bytes {
  QByteArray b;
  Bytes& u8(unsigned v) { b.append(char(v & 0xFF)); return *this; }
  Bytes& u16(unsigned v) { return u8(v).u8(v >> 8); }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& i32(int32_t v) { return u32(uint32_t(v)); }
  Bytes& raw(const char* s, int n) { b.append(s, n); return *this; }
  Bytes& raw(const QByteArray& s) { b.append(s); return *this; }
  Bytes& fill(int n, unsigned v = 0) { b.append(QByteArray(n, char(v))); return *this; }
};

// A GIF written by giflib: 4 x 3 pixels, background index 2, transparent index 1.
inline QByteArray WriteGif(const QString& path, int transparentIndex, int backgroundIndex) {
  GifColorType colours[4] = {{0, 0, 0}, {200, 10, 20}, {30, 40, 250}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  int err = 0;
  GifFileType* gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &err);
  if (!gif) return {};
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, 4, 3, 2, backgroundIndex, map);
  if (transparentIndex >= 0) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.DelayTime = 0;
    gcb.TransparentColor = transparentIndex;
    GifByteType ext[4];
    const size_t len = EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(len), ext);
  }
  EGifPutImageDesc(gif, 0, 0, 4, 3, false, nullptr);
  GifPixelType rows[3][4] = {{0, 1, 1, 3}, {1, 0, 3, 3}, {2, 2, 1, 0}};
  for (auto& row : rows) EGifPutLine(gif, row, 4);
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return imaging::ReadFileCapped(path);
}

// A GIF written by giflib with the given palette (a power of two entries), one frame of
// indices covering the screen and an optional transparent index.
inline QByteArray WriteGifIndexed(const QString& path, const std::vector<GifColorType>& palette,
                                  int w, int h, const std::vector<GifPixelType>& pixels,
                                  int transparentIndex) {
  ColorMapObject* map = GifMakeMapObject(int(palette.size()), palette.data());
  if (!map) return {};
  int err = 0;
  GifFileType* gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &err);
  if (!gif) {
    GifFreeMapObject(map);
    return {};
  }
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, w, h, 8, 0, map);
  if (transparentIndex >= 0) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.TransparentColor = transparentIndex;
    GifByteType ext[4];
    const size_t len = EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(len), ext);
  }
  EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
  std::vector<GifPixelType> row(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) row[size_t(x)] = pixels[size_t(y * w + x)];
    EGifPutLine(gif, row.data(), w);
  }
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return imaging::ReadFileCapped(path);
}

}  // namespace imgtest
