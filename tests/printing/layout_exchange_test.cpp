// Export, import and download of print layouts: what arrives becomes a layout of the per-user
// folder; what cannot be read adds nothing and writes nothing.
#include "printing/layout_exchange.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "layout_test_util.h"
#include "platform/shell/folders.h"
#include "tests/loopback/loopback_http_server.h"

using layouttest::DefaultKinds;

namespace {

// Each test gets a temporary folder of its own, with the per-user data folder placed below it.
// Source files are written straight into dir, outside user/Layouts, so LayoutFiles() counts only
// what an import or a download has added.
class LayoutExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    shell::SetUserDataFolderForTesting(dir.filePath("user"));
  }
  // Undoes the redirection while dir still exists: the fixture's members are destroyed after
  // TearDown(), and the folder goes with them.
  void TearDown() override { shell::SetUserDataFolderForTesting(QString()); }

  QString LayoutsFolder() const { return dir.filePath("user/Layouts"); }
  // QDir lists a folder that does not exist as empty, so a test for "nothing written" holds
  // whether or not the folder was ever made.
  QStringList LayoutFiles() const { return QDir(LayoutsFolder()).entryList(QDir::Files); }
  // A layout of two discs named name, as file bytes.
  QByteArray LayoutBytes(const QString& name) const {
    auto l = TPrintLayout::CreateNew(name, 1, 2, DefaultKinds());
    // 46.5 + 117 + 46.5 is 210, the width of an A4 sheet in millimetres, and 21.5 + 117 + 20 + 117
    // + 21.5 is its height, 297.
    l->AddItem(4, 0, 46.5, 21.5, 117, 117, 0, 0);
    l->AddItem(4, 0, 46.5, 158.5, 117, 117, 0, 0);
    return l->SaveToBytes();
  }

  QTemporaryDir dir;
};

TEST_F(LayoutExchange, ExportProposesTheNameFileNamesAccept) {
  auto l = TPrintLayout::CreateNew("A4/2 discs: glossy", 1, 2, DefaultKinds());
  // The slash and the colon are dropped without a replacement while the blanks stay, so "A4/2"
  // becomes "A42".
  EXPECT_EQ(ExportLayoutFileName(*l), "A42 discs glossy.xml");
  // A path different from the export's target, so that an export which took over the new path
  // would show below.
  l->FFileName = dir.filePath("own.xml");
  ExportLayout(*l, dir.filePath("copy.xml"));
  EXPECT_TRUE(QFile::exists(dir.filePath("copy.xml")));
  EXPECT_EQ(l->FFileName, dir.filePath("own.xml"));  // the layout keeps its own file
}

TEST_F(LayoutExchange, ImportingAFileTwiceGivesTwoFilesOfTheSameName) {
  const QString source = dir.filePath("shared.xml");
  ASSERT_TRUE(layouttest::WriteFile(source, LayoutBytes("Two discs")));
  // "New Layout" is passed in, yet the name stored in the file wins, as the check of FName shows.
  auto first = ImportLayoutFile(source, "New Layout", 0, DefaultKinds());
  auto second = ImportLayoutFile(source, "New Layout", 0, DefaultKinds());
  EXPECT_EQ(first->FName, "Two discs");
  EXPECT_EQ(first->FUnits, 2);
  EXPECT_EQ(first->FPlacedItems.size(), 2u);
  EXPECT_EQ(first->FFileName, LayoutsFolder() + "/Two discs.xml");
  // The second import must not overwrite the first, so only its file name gets a number.
  EXPECT_EQ(second->FFileName, LayoutsFolder() + "/Two discs (2).xml");
  EXPECT_EQ(LayoutFiles().size(), 2);
}

TEST_F(LayoutExchange, AFileThatIsNoLayoutWritesNothing) {
  const QString bad = dir.filePath("bad.xml");
  // An element cut off before its closing bracket, text without markup and a file of no bytes must
  // all fail with the same exception type.
  for (const QByteArray& bytes : {QByteArray("<Layout Name=\"x\""), QByteArray("not xml at all"),
                                  QByteArray()}) {
    ASSERT_TRUE(layouttest::WriteFile(bad, bytes));
    EXPECT_THROW(ImportLayoutFile(bad, "New Layout", 0, DefaultKinds()), LayoutFileError);
  }
  EXPECT_THROW(ImportLayoutFile(dir.filePath("missing.xml"), "New Layout", 0, DefaultKinds()),
               LayoutFileError);
  // Checked once after four failed imports; a file left by any of them would show here.
  EXPECT_TRUE(LayoutFiles().isEmpty());
}

TEST(LayoutDownloadAddress, PutsTheSchemeInFrontOnlyWhenMissing) {
  // The upper-case row shows that the scheme is recognised in either case and kept as typed. The
  // row with blanks shows that they are trimmed before the scheme goes in front.
  const struct {
    const char* typed;
    const char* address;
  } cases[] = {
      {"example.test/a.xml", "http://example.test/a.xml"},
      {"http://example.test/a.xml", "http://example.test/a.xml"},
      {"HTTP://example.test/a.xml", "HTTP://example.test/a.xml"},
      {"https://example.test/a.xml", "https://example.test/a.xml"},
      {"  example.test/a.xml ", "http://example.test/a.xml"},
  };
  for (const auto& c : cases) EXPECT_EQ(LayoutDownloadAddress(c.typed), c.address) << c.typed;
}

TEST_F(LayoutExchange, DownloadImportsAGoodLayoutAndRefusesEverythingElse) {
  // Declared before the server because the handler captures it by reference: locals are destroyed
  // in reverse order, so the bytes outlive the server.
  const QByteArray good = LayoutBytes("Downloaded");
  loopback::LoopbackHttpServer server([&](const loopback::RecordedRequest& r) {
    if (r.target == "/good.xml") return loopback::HttpAnswer(good);
    if (r.target == "/damaged.xml") return loopback::HttpAnswer(good.left(good.size() / 2));
    if (r.target == "/silent.xml") return loopback::SilentAnswer();
    if (r.target == "/huge.xml") {
      loopback::Answer a = loopback::HttpAnswer("<Layout ");
      // One more than the limit, so that the refusal has to come from the size check, whose
      // message is looked for below.
      a.streamBytes = kMaxLayoutFileBytes + 1;
      return a;
    }
    return loopback::HttpAnswer("gone", 404, "Not Found");
  });
  ASSERT_TRUE(server.Listen());
  TLayoutDownloadOptions options;
  // Keeps the wait for /silent.xml, which gets no answer, down to about a second.
  options.readTimeoutMs = 1000;
  const QString base = server.HostAndPort();

  auto layout = DownloadLayout(base + "/good.xml", options, "New Layout", 0, DefaultKinds());
  EXPECT_EQ(layout->FName, "Downloaded");
  EXPECT_EQ(layout->FPlacedItems.size(), 2u);
  EXPECT_EQ(LayoutFiles(), QStringList{"Downloaded.xml"});
  ASSERT_FALSE(server.Requests().isEmpty());
  EXPECT_EQ(server.Requests().last().Header("Referer"), "Quillora");
  EXPECT_EQ(server.Requests().last().version, "HTTP/1.0");

  const struct {
    const char* path;
    const char* says;
  } failures[] = {
      {"/damaged.xml", ""},
      {"/missing.xml", "404"},
      {"/silent.xml", ""},
      {"/huge.xml", "too large"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.path);
    // Caught by hand instead of with EXPECT_THROW because the message is examined too.
    try {
      DownloadLayout(base + f.path, options, "New Layout", 0, DefaultKinds());
      ADD_FAILURE() << "a failed download was taken";
    } catch (const LayoutFileError& e) {
      EXPECT_TRUE(e.Message().contains(QString::fromLatin1(f.says))) << e.Message().toStdString();
    }
  }
  // The same single file as after the good download: none of the four failures added one.
  EXPECT_EQ(LayoutFiles(), QStringList{"Downloaded.xml"});
  EXPECT_TRUE(QDir(dir.path()).entryList({"temp.xml"}, QDir::Files).isEmpty());
}

}  // namespace
