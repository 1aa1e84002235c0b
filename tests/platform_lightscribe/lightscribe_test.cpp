/*
 * Runs the LightScribe calls against small launcher libraries built for the tests, whose paths
 * come in as macros. A test writes a store that names a library, loads it, then asks for a drive
 * or starts a print. The library reads its answers from environment variables and writes the
 * command line it receives to a file, which the test reads back. The loaded state lasts for the
 * whole process, so the fixture resets it around each test.
 */
#include "platform/lightscribe/lightscribe.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/registry/registry_store.h"

namespace {

class LightScribe : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    lightscribe::ResetForTesting();
    qputenv("FAKE_LS_RECORD", RecordFile().toLocal8Bit());
    // Without these variables the launcher falls back to its defaults: a drive is present and
    // printing succeeds.
    qunsetenv("FAKE_LS_RESULT");
    qunsetenv("FAKE_LS_DRIVE");
  }
  void TearDown() override { lightscribe::ResetForTesting(); }

  QString StoreFile() const { return dir.filePath("machine.json"); }
  QString RecordFile() const { return dir.filePath("record.txt"); }
  // A machine-wide store naming launcher (no value at all when launcher is null).
  void WriteStore(const char* launcher) {
    registry::Store store(StoreFile());
    store.CreateKey("SOFTWARE\\LightScribe");
    if (launcher) store.WriteString("SOFTWARE\\LightScribe", "LsPrintLauncher", QString::fromUtf8(launcher));
    ASSERT_TRUE(store.Save());
  }
  // What the fake launcher was handed.
  std::wstring Recorded() const {
    QFile f(RecordFile());
    // The marker separates a launcher that was never called from one that received an empty
    // command line.
    if (!f.open(QIODevice::ReadOnly)) return L"<not called>";
    std::wstring s;
    // Each line holds one character as a decimal code; the last line break leaves an empty piece,
    // which is skipped.
    for (const QByteArray& line : f.readAll().split('\n'))
      if (!line.isEmpty()) s.push_back(static_cast<wchar_t>(line.toULong()));
    return s;
  }

  QTemporaryDir dir;
};

TEST_F(LightScribe, NoLauncherMeansNoDrive) {
  struct Case {
    const char* what;
    const char* launcher;  // nullptr: the key without the value
    bool writeStore;
  } cases[] = {
      {"no machine store", nullptr, false},
      {"no value", nullptr, true},
      {"empty path", "", true},
      {"library missing", "/nonexistent/liblauncher.so", true},
      {"drive query missing", FAKE_LAUNCHER_NODRIVE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lightscribe::ResetForTesting();
    // Each case starts without a store, so no value carries over from the previous one.
    QFile::remove(StoreFile());
    if (c.writeStore) WriteStore(c.launcher);
    // Loading reports success even without a usable launcher; the absence shows only in the drive
    // query.
    EXPECT_TRUE(lightscribe::LoadLightScribe(StoreFile()));
    EXPECT_FALSE(lightscribe::HaveLightScribeDrive());
  }
}

TEST_F(LightScribe, HandsThePictureToTheLauncherQuoted) {
  WriteStore(FAKE_LAUNCHER);
  lightscribe::LoadLightScribe(StoreFile());
  ASSERT_TRUE(lightscribe::HaveLightScribeDrive());
  const QString picture = QStringLiteral("/tmp/disc label ü/Квилора 1.bmp");
  EXPECT_TRUE(lightscribe::LaunchLightScribe(picture));
  // The quotes keep a path with spaces together as one argument.
  EXPECT_EQ(Recorded(), L"--filename \"/tmp/disc label ü/Квилора 1.bmp\" --deleteImageFile 1");
}

TEST_F(LightScribe, ARefusedJobAndAnAbsentDriveAreReported) {
  WriteStore(FAKE_LAUNCHER);
  lightscribe::LoadLightScribe(StoreFile());
  // The launcher reads the variable on each call, so setting it after loading still takes effect.
  qputenv("FAKE_LS_DRIVE", "0");
  EXPECT_FALSE(lightscribe::HaveLightScribeDrive());
  // Any result other than 0 would mean refusal to the caller; 5 serves as the example.
  qputenv("FAKE_LS_RESULT", "5");
  EXPECT_FALSE(lightscribe::LaunchLightScribe(QStringLiteral("/tmp/a.bmp")));
}

TEST_F(LightScribe, OnlyTheFirstLoadOfARunReadsTheStore) {
  WriteStore("/nonexistent/liblauncher.so");
  lightscribe::LoadLightScribe(StoreFile());
  WriteStore(FAKE_LAUNCHER);  // installed while the program runs: seen only at the next start
  lightscribe::LoadLightScribe(StoreFile());
  EXPECT_FALSE(lightscribe::HaveLightScribeDrive());
  EXPECT_FALSE(lightscribe::LaunchLightScribe(QStringLiteral("/tmp/a.bmp")));
  EXPECT_EQ(Recorded(), L"<not called>");
}

}  // namespace
