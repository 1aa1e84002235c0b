// The scan command's page: from SANE's test backend (configured in a folder of the test's own
// whose dll.conf names only that backend) into a picture of the design with its resolution; a
// failure is shown as "Unable to acquire an image" and gives nothing.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/imaging/dib_graphic.h"
#include "tests/support/dialog_answers.h"
#include "workspace/pictures/acquire_image.h"

namespace {

// SANE started on the private configuration for the test's lifetime.
class ScopedSaneTestBackend {
 public:
  ScopedSaneTestBackend() {
    QFile dll(dir_.filePath(QStringLiteral("dll.conf")));
    if (dll.open(QIODevice::WriteOnly)) dll.write("test\n");
    dll.close();
    const char* old = std::getenv("SANE_CONFIG_DIR");
    if (old != nullptr) previous_ = old;
    hadPrevious_ = old != nullptr;
    scanner::Shutdown();
    setenv("SANE_CONFIG_DIR", dir_.path().toLocal8Bit().constData(), 1);
  }
  ~ScopedSaneTestBackend() {
    scanner::Shutdown();
    if (hadPrevious_)
      setenv("SANE_CONFIG_DIR", previous_.c_str(), 1);
    else
      unsetenv("SANE_CONFIG_DIR");
  }

 private:
  QTemporaryDir dir_;
  std::string previous_;
  bool hadPrevious_ = false;
};

}  // namespace

TEST(AcquireImage, PageBecomesAPicture) {
  ScopedSaneTestBackend sane;
  scanner::TScanRequest request;
  request.Resolution = 150;
  request.AreaMm = QRectF(0, 0, 40, 20);
  const std::optional<scanner::TScannedImage> page = AcquireImage(nullptr, request);
  ASSERT_TRUE(page.has_value());
  imaging::TDibGraphic picture;
  picture.SetImage(page->Image);
  picture.SetDotsPerInch(page->XDpi, page->YDpi);
  EXPECT_NEAR(picture.Width(), 40 / 25.4 * 150, 150 / 25.4 + 5);
  EXPECT_NEAR(picture.Height(), 20 / 25.4 * 150, 150 / 25.4 + 5);
  EXPECT_DOUBLE_EQ(picture.XDotsPerInch(), 150);
  EXPECT_DOUBLE_EQ(picture.YDotsPerInch(), 150);
}

TEST(AcquireImage, FailureIsShown) {
  ScopedSaneTestBackend sane;
  testsupport::ScopedMessageAnswers error({dialogs::mrOk});
  scanner::TScanRequest request;
  request.Device = QStringLiteral("nonexistent:0");
  EXPECT_FALSE(AcquireImage(nullptr, request).has_value());
  ASSERT_EQ(error.texts.size(), 1u);
  EXPECT_TRUE(error.texts[0].startsWith(QStringLiteral("Unable to acquire an image")));
  EXPECT_EQ(error.types[0], dialogs::mtError);
}
