#pragma once
// What the picture dialog tests share: a design context that counts what the dialogs tell it,
// a picture object on a part. The dialogs are answered with tests/support/dialog_answers.h.
#include <gtest/gtest.h>

#include <QDialog>
#include <functional>
#include <memory>

#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/objects/cd_image.h"
#include "platform/imaging/dib_graphic.h"
#include "tests/support/fake_doc_context.h"
#include "workspace/document/doc_context.h"

namespace pictest {

// The shared document context of form tests.
using FakeDoc = testsupport::FakeDocContext;

// A w x h picture whose pixel (x, y) is fill(x, y) (an RGB value).
inline std::unique_ptr<imaging::TDibGraphic> MakePicture(int w, int h, const std::function<uint32_t(int, int)>& fill) {
  auto g = std::make_unique<imaging::TBitmapGraphic>();
  g->NewImage(w, h);
  for (int y = 0; y < h; ++y) {
    uint8_t* p = g->ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const uint32_t c = fill(x, y);
      p[3 * x] = uint8_t(c & 0xFF);
      p[3 * x + 1] = uint8_t((c >> 8) & 0xFF);
      p[3 * x + 2] = uint8_t((c >> 16) & 0xFF);
    }
  }
  return g;
}

// A picture object on the part with a picture and a box.
inline std::unique_ptr<TCDImage> MakeImage(TCDSide* side, std::unique_ptr<imaging::TDibGraphic> picture, TRect box) {
  auto image = std::make_unique<TCDImage>(side);
  image->SetGraphic(std::move(picture));
  image->SetBounds(box);
  return image;
}

}  // namespace pictest
