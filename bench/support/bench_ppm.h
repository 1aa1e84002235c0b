#pragma once
// Binary PPM files, the common ground of the peer tools of bench/*_peers.sh with the peers'
// command-line tools.
#include <QImage>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

namespace benchppm {

// A BGR picture as a binary PPM (P6, RGB, maxval 255).
inline bool WritePpm(const QImage& bgr, const char* path) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", bgr.width(), bgr.height());
  std::string row(size_t(bgr.width()) * 3, '\0');
  for (int y = 0; y < bgr.height(); ++y) {
    const uchar* s = bgr.constScanLine(y);
    for (int x = 0; x < bgr.width(); ++x) {
      row[3 * x] = char(s[3 * x + 2]);
      row[3 * x + 1] = char(s[3 * x + 1]);
      row[3 * x + 2] = char(s[3 * x]);
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  return std::fclose(f) == 0;
}

// A binary PPM (maxval 255, no comments) straight into a BGR picture, row by row; a null picture
// for anything else.
inline QImage ReadPpm(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return {};
  int w = 0, h = 0, maxval = 0;
  QImage img;
  if (std::fscanf(f, "P6 %d %d %d", &w, &h, &maxval) == 3 && maxval == 255 && w > 0 && h > 0 &&
      w <= 30000 && h <= 30000 && std::fgetc(f) != EOF) {
    img = QImage(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h && !img.isNull(); ++y) {
      uchar* p = img.scanLine(y);
      if (std::fread(p, 1, size_t(w) * 3, f) != size_t(w) * 3) {
        img = QImage();
        break;
      }
      for (int x = 0; x < w; ++x) std::swap(p[3 * x], p[3 * x + 2]);
    }
  }
  std::fclose(f);
  return img;
}

}  // namespace benchppm
