// Scanning through SANE's test backend, configured in a folder of the test's own whose dll.conf
// names only that backend: no hardware and no network scanner is ever asked.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/scanner/scanner.h"

namespace {

// The private SANE configuration, made before SANE first starts and kept for the program.
class SaneTestBackend : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QFile dll(dir_.filePath(QStringLiteral("dll.conf")));
    ASSERT_TRUE(dll.open(QIODevice::WriteOnly));
    dll.write("test\n");
    dll.close();
    // No trailing colon: the system's configuration folders are not read.
    setenv("SANE_CONFIG_DIR", QDir::toNativeSeparators(dir_.path()).toLocal8Bit().constData(), 1);
    scanner::Shutdown();
  }
  // SANE stays loaded to the end, as in the program: a leak report made at exit names the
  // backend a leak is in.

 private:
  QTemporaryDir dir_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SaneTestBackend);

}  // namespace

TEST(Scanner, ListsOnlyTheTestBackend) {
  const QList<scanner::TScanDevice> devices = scanner::ListDevices();
  ASSERT_FALSE(devices.isEmpty());
  for (const scanner::TScanDevice& d : devices) {
    EXPECT_TRUE(d.Name.startsWith(QStringLiteral("test:"))) << d.Name.toStdString();
    EXPECT_FALSE(d.Title().isEmpty());
  }
}

// One page at a resolution, in each colour mode the test device has, over an area: its size
// follows the area at the resolution (the device places the area's edges on whole millimetres
// and rounds rows its own way), and the picture carries the resolution. A mode the device does
// not offer is refused by name.
TEST(Scanner, AcquiresAPage) {
  struct Case {
    scanner::TScanMode mode;
    int dpi;
    QRectF area;
  };
  const Case cases[] = {
      {scanner::TScanMode::Color, 100, QRectF(0, 0, 50.8, 25.4)},
      {scanner::TScanMode::Gray, 200, QRectF(10, 5, 25.4, 12.7)},
      {scanner::TScanMode::Color, 300, QRectF(0, 0, 20, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    scanner::TScanRequest r;
    r.Mode = c.mode;
    r.Resolution = c.dpi;
    r.AreaMm = c.area;
    const scanner::TScannedImage page = scanner::Acquire(r);
    const double perMm = c.dpi / 25.4;
    const double slack = perMm + 5;  // half a millimetre at each edge, and the device's rounding
    EXPECT_NEAR(page.Image.width(), c.area.width() * perMm, slack);
    EXPECT_NEAR(page.Image.height(), c.area.height() * perMm, slack);
    EXPECT_EQ(page.Image.format(), QImage::Format_BGR888);
    EXPECT_DOUBLE_EQ(page.XDpi, c.dpi);
    EXPECT_DOUBLE_EQ(page.YDpi, c.dpi);
    EXPECT_EQ(page.Image.dotsPerMeterX(), qRound(c.dpi / 0.0254));
    // The test device's page is solid black.
    const uint8_t* middle = page.Image.constScanLine(page.Image.height() / 2);
    EXPECT_EQ(middle[0] | middle[1] | middle[2], 0);
  }
  scanner::TScanRequest lineArt;
  lineArt.Mode = scanner::TScanMode::LineArt;
  try {
    scanner::Acquire(lineArt);
    ADD_FAILURE() << "a mode the device lacks was accepted";
  } catch (const scanner::EScanError& e) {
    EXPECT_NE(std::string(e.what()).find("Lineart"), std::string::npos) << e.what();
  }
}

TEST(Scanner, CancelAndUnknownDevice) {
  scanner::TScanRequest r;
  r.Resolution = 100;
  r.Cancelled = [] { return true; };
  EXPECT_THROW(scanner::Acquire(r), scanner::EScanCancelled);
  scanner::TScanRequest missing;
  missing.Device = QStringLiteral("nosuchbackend:none");  // no backend is loaded or asked
  EXPECT_THROW(scanner::Acquire(missing), scanner::EScanError);
  // The device is usable again after a cancel.
  r.Cancelled = nullptr;
  r.AreaMm = QRectF(0, 0, 25.4, 25.4);
  EXPECT_NEAR(scanner::Acquire(r).Image.width(), 100, 10);
}
