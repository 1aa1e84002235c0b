#pragma once
// What the picture dialog tests share: a design context that counts what the dialogs tell it,
// a picture object on a part, and an answer for the dialogs in place of the user that fails
// the test when the dialog never came.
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
#include "workspace/pictures/picture_modal.h"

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

// Answers the picture dialogs run through pictures::RunModal, in order; each answer drives the
// dialog and returns its result. Fails the test when fewer dialogs came than answers given.
class ScopedDialogAnswers {
 public:
  explicit ScopedDialogAnswers(std::vector<std::function<int(QDialog&)>> answers)
      : answers_(std::move(answers)), expected_(answers_.size()) {
    previous_ = pictures::SetModalHook([this](QDialog& dialog) {
      ++shown;
      if (answers_.empty()) {
        ADD_FAILURE() << "unexpected dialog: " << dialog.objectName().toStdString();
        return int(QDialog::Rejected);
      }
      auto answer = std::move(answers_.front());
      answers_.erase(answers_.begin());
      return answer(dialog);
    });
  }
  ~ScopedDialogAnswers() {
    pictures::SetModalHook(std::move(previous_));
    EXPECT_EQ(shown, expected_) << "a dialog the test answers never came";
  }
  ScopedDialogAnswers(const ScopedDialogAnswers&) = delete;
  ScopedDialogAnswers& operator=(const ScopedDialogAnswers&) = delete;
  size_t shown = 0;

 private:
  std::vector<std::function<int(QDialog&)>> answers_;
  size_t expected_;
  pictures::TModalHook previous_;
};

}  // namespace pictest
