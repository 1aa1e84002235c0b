#pragma once
// A photo-like picture with the detail of a camera's: a graded sky with soft clouds, hills
// covered in fine texture, a house with sharp edges and windows, a sun, a little vignetting and
// sensor grain on every channel. It is made the same way every time from its seed, so that
// benchmarks and other programs meet the same pixels; JPEG files of it are several megabytes,
// and PNG coders face what they face on real photos.
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace benchscenes {

namespace photo_detail {

// A small, fast generator (xorshift) so that the picture depends on nothing but the seed.
struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed * 2654435761u + 0x9E3779B9u) { if (!s) s = 1; }
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  float Unit() { return float(Next() >> 8) * (1.0f / 16777216.0f); }  // 0..1
};

// Value noise: random values on a lattice of `cell` pixels, smoothly interpolated; several
// octaves add texture at finer and finer scales.
class Noise {
 public:
  Noise(int w, int h, int cell, uint32_t seed) : cell_(cell), gw_(w / cell + 2), gh_(h / cell + 2) {
    Rng r(seed);
    lattice_.resize(size_t(gw_) * size_t(gh_));
    for (float& v : lattice_) v = r.Unit() * 2 - 1;
  }
  float At(int x, int y) const {
    const int gx = x / cell_, gy = y / cell_;
    float fx = float(x - gx * cell_) / float(cell_), fy = float(y - gy * cell_) / float(cell_);
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const float* row0 = &lattice_[size_t(gy) * size_t(gw_) + size_t(gx)];
    const float* row1 = row0 + gw_;
    const float top = row0[0] + (row0[1] - row0[0]) * fx;
    const float bottom = row1[0] + (row1[1] - row1[0]) * fx;
    return top + (bottom - top) * fy;
  }

 private:
  int cell_, gw_, gh_;
  std::vector<float> lattice_;
};

inline uint8_t Clamp8(float v) { return uint8_t(std::clamp(int(std::lround(v)), 0, 255)); }

}  // namespace photo_detail

// The picture in Format_BGR888 (the imaging layer's own).
inline QImage DetailedPhoto(int width, int height, uint32_t seed = 1) {
  using namespace photo_detail;
  QImage img(width, height, QImage::Format_BGR888);
  if (img.isNull()) return img;
  const int minSide = std::max(1, std::min(width, height));
  auto cell = [&](int divisor) { return std::max(2, minSide / divisor); };
  const Noise clouds(width, height, cell(6), seed * 11 + 1);
  const Noise cloudsFine(width, height, cell(24), seed * 11 + 2);
  const Noise terrain(width, height, cell(12), seed * 11 + 3);
  const Noise leaves(width, height, cell(180), seed * 11 + 4);
  const Noise twigs(width, height, cell(600), seed * 11 + 5);
  const Noise tint(width, height, cell(40), seed * 11 + 6);
  const Noise bricks(width, height, cell(400), seed * 11 + 7);

  // The horizon of the hills: a few waves and some fractal roughness per column.
  Rng r(seed * 7 + 3);
  const float phase1 = r.Unit() * 6.3f, phase2 = r.Unit() * 6.3f, phase3 = r.Unit() * 6.3f;
  std::vector<float> horizon(static_cast<size_t>(width)), nearHill(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) {
    const float fx = float(x) / float(width);
    horizon[size_t(x)] = height * (0.45f + 0.06f * std::sin(fx * 5.1f + phase1) +
                                   0.03f * std::sin(fx * 13.7f + phase2)) +
                         0.02f * height * terrain.At(x, 0);
    nearHill[size_t(x)] = height * (0.68f + 0.05f * std::sin(fx * 3.3f + phase3)) +
                          0.015f * height * terrain.At(x, height / 2);
  }
  // A house: walls, a roof line, windows; a sun.
  const int houseX0 = int(width * (0.55 + 0.1 * r.Unit())), houseX1 = houseX0 + width / 7;
  const int houseY1 = int(height * 0.74), houseY0 = houseY1 - height / 6;
  const int roofTop = houseY0 - height / 12;
  const float sunX = width * (0.15f + 0.2f * r.Unit()), sunY = height * 0.18f,
              sunR = minSide * 0.05f;

  Rng grain(seed * 13 + 5);
  for (int y = 0; y < height; ++y) {
    uint8_t* p = img.scanLine(y);
    const float fy = float(y) / float(height);
    for (int x = 0; x < width; ++x) {
      const float fx = float(x) / float(width);
      float cr, cg, cb;
      if (y < horizon[size_t(x)]) {
        // Sky: deep blue at the top to a pale haze at the horizon, with clouds.
        const float t = fy / 0.5f;
        cr = 60 + 120 * t;
        cg = 110 + 100 * t;
        cb = 200 + 40 * t;
        const float c = std::clamp((clouds.At(x, y) + 0.5f * cloudsFine.At(x, y)) * 1.4f - 0.2f,
                                   0.0f, 1.0f);
        cr += (245 - cr) * c;
        cg += (245 - cg) * c;
        cb += (250 - cb) * c;
        const float d = std::hypot(x - sunX, y - sunY);
        if (d < sunR) {
          cr = 255;
          cg = 250;
          cb = 225;
        } else if (d < sunR * 3) {
          const float glow = 1 - (d - sunR) / (sunR * 2);
          cr += (255 - cr) * glow * 0.5f;
          cg += (245 - cg) * glow * 0.5f;
          cb += (220 - cb) * glow * 0.4f;
        }
      } else {
        // Hills: greens and browns with foliage texture at three scales; the near hill is
        // darker and coarser.
        const bool nearer = y >= nearHill[size_t(x)];
        const float tex = 0.55f * leaves.At(x, y) + 0.3f * twigs.At(x, y) +
                          0.15f * terrain.At(x, y);
        const float k = tint.At(x, y);
        const float shade = nearer ? 0.75f : 1.0f;
        cr = (90 + 40 * k + 70 * tex) * shade;
        cg = (120 + 25 * k + 80 * tex) * shade;
        cb = (50 + 15 * k + 40 * tex) * shade;
        // A path across the near hill: lighter, with stones.
        if (nearer && std::abs(fx - 0.35f - 0.25f * fy) < 0.02f + 0.03f * fy) {
          cr = 170 + 50 * tex;
          cg = 150 + 45 * tex;
          cb = 120 + 40 * tex;
        }
      }
      // The house over the hills: lit wall, shaded gable, dark windows with frames.
      if (x >= houseX0 && x < houseX1 && y < houseY1 && y >= roofTop) {
        const int roofEdge = roofTop + std::abs(x - (houseX0 + houseX1) / 2) * (houseY0 - roofTop) /
                                           std::max(1, (houseX1 - houseX0) / 2);
        if (y >= houseY0) {
          const float b = bricks.At(x, y);
          cr = 200 + 20 * b;
          cg = 185 + 18 * b;
          cb = 160 + 15 * b;
          const int wx = (x - houseX0) % std::max(1, (houseX1 - houseX0) / 4);
          const int wy = (y - houseY0) % std::max(1, (houseY1 - houseY0) / 3);
          const int ww = (houseX1 - houseX0) / 8, wh = (houseY1 - houseY0) / 6;
          if (wx > ww / 2 && wx < ww / 2 + ww && wy > wh / 2 && wy < wh / 2 + wh) {
            const bool frame = wx < ww / 2 + 6 || wx > ww / 2 + ww - 6 || wy < wh / 2 + 6 ||
                               wy > wh / 2 + wh - 6;
            cr = frame ? 240 : 40 + 20 * b;
            cg = frame ? 240 : 50 + 20 * b;
            cb = frame ? 235 : 70 + 25 * b;
          }
        } else if (y >= roofEdge) {
          const float b = bricks.At(x, y);
          cr = 150 + 25 * b;
          cg = 60 + 15 * b;
          cb = 45 + 10 * b;
        }
      }
      // Vignetting, then grain: mostly shared by the channels, partly per channel.
      const float dx = fx - 0.5f, dy = fy - 0.5f;
      const float vig = 1 - 0.35f * (dx * dx + dy * dy);
      const uint32_t g = grain.Next();
      const float common = (float(g & 255) + float((g >> 8) & 255)) / 32.0f - 8.0f;
      const float nr = float(int((g >> 16) & 7) - 4), nb = float(int((g >> 19) & 7) - 4);
      const float ng = float(int((g >> 22) & 3) - 2);
      p[3 * x + 2] = Clamp8(cr * vig + common + nr);
      p[3 * x + 1] = Clamp8(cg * vig + common + ng);
      p[3 * x + 0] = Clamp8(cb * vig + common + nb);
    }
  }
  return img;
}

}  // namespace benchscenes
