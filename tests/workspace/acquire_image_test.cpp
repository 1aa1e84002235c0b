// The scan command's page: from SANE's test backend (sane_support.h) into a picture of the
// design with its resolution, from the scanner the user chooses of several; a failure is shown
// as "Unable to acquire an image" and gives nothing.
#include <gtest/gtest.h>

#include "platform/imaging/dib_graphic.h"
#include "tests/support/dialog_answers.h"
#include "tests/workspace/sane_support.h"
#include "workspace/pictures/acquire_image.h"
#include "workspace/pictures/frm_choose_scanner.h"

// The test backend offers two devices: the user chooses one of them.
TEST(AcquireImage, PageBecomesAPicture) {
  sanetest::UseSaneTestBackend();
  int asked = 0;
  QString offered;
  testsupport::ScopedModalAnswer<TfrmChooseScanner> choose([&](TfrmChooseScanner& form) {
    ++asked;
    form.Choose(1);
    offered = form.Chosen();
    return int(QDialog::Accepted);
  });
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
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(offered, QStringLiteral("test:1"));
}

// Choosing no scanner gives nothing, and no message.
TEST(AcquireImage, NoScannerChosen) {
  sanetest::UseSaneTestBackend();
  testsupport::ScopedModalAnswer<TfrmChooseScanner> choose([](TfrmChooseScanner&) { return int(QDialog::Rejected); });
  testsupport::ScopedMessageAnswers none({});
  EXPECT_FALSE(AcquireImage(nullptr).has_value());
  for (const QString& t : none.texts) ADD_FAILURE() << t.toStdString();
}

TEST(AcquireImage, FailureIsShown) {
  sanetest::UseSaneTestBackend();
  testsupport::ScopedMessageAnswers error({dialogs::mrOk});
  scanner::TScanRequest request;
  request.Device = QStringLiteral("nonexistent:0");
  EXPECT_FALSE(AcquireImage(nullptr, request).has_value());
  ASSERT_EQ(error.texts.size(), 1u);
  EXPECT_TRUE(error.texts[0].startsWith(QStringLiteral("Unable to acquire an image")));
  EXPECT_EQ(error.types[0], dialogs::mtError);
}
