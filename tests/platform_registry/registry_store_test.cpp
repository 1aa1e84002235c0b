#include "platform/registry/registry_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "tests/support/test_support.h"

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

const QString kKey = QStringLiteral("SOFTWARE\\Mirefold Software\\Veltrane");

}  // namespace

TEST(RegistryStore, TypedValuesSurviveTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("sub/registry.json");  // the folder is created on save
  {
    registry::Store s(path);
    EXPECT_EQ(s.Load(), registry::LoadStatus::Missing);
    s.WriteDWord(kKey, "Zero", 0);
    s.WriteDWord(kKey, "MinusOne", 0xFFFFFFFFu);
    s.WriteString(kKey + "\\Display", "Style", QString::fromUtf8("Ђорђе \"quoted\"\n"));
    s.WriteString(kKey, "Empty", QString());
    s.WriteBinary(kKey, "Bytes", QByteArray("\x00\x01\xFF{}\\", 6));
    s.WriteBinary(kKey, "NoBytes", QByteArray());
    QString error;
    ASSERT_TRUE(s.Save(&error)) << qPrintable(error);
  }
  registry::Store s(path);
  ASSERT_EQ(s.Load(), registry::LoadStatus::Loaded);
  EXPECT_EQ(s.ReadDWord(kKey, "Zero"), 0u);
  EXPECT_EQ(s.ReadDWord(kKey, "MinusOne"), 0xFFFFFFFFu);
  EXPECT_EQ(s.ReadString(kKey + "\\Display", "Style"), QString::fromUtf8("Ђорђе \"quoted\"\n"));
  EXPECT_EQ(s.ReadString(kKey, "Empty"), QString());
  EXPECT_EQ(s.ReadBinary(kKey, "Bytes"), QByteArray("\x00\x01\xFF{}\\", 6));
  EXPECT_EQ(s.ReadBinary(kKey, "NoBytes"), QByteArray());
  // Parents of a written key exist.
  EXPECT_TRUE(s.KeyExists("SOFTWARE\\Mirefold Software"));
  EXPECT_EQ(s.SubKeyNames(kKey), QStringList{"Display"});
}

TEST(RegistryStore, TypedReadsRefuseOtherTypesAndSizes) {
  registry::Store s;
  s.WriteString(kKey, "Text", "42");
  s.WriteDWord(kKey, "Number", 42);
  s.WriteBinary(kKey, "Record", QByteArray(68, 'x'));
  EXPECT_FALSE(s.ReadDWord(kKey, "Text"));
  EXPECT_FALSE(s.ReadString(kKey, "Number"));
  EXPECT_FALSE(s.ReadBinary(kKey, "Number"));
  EXPECT_FALSE(s.ReadDWord(kKey, "Missing"));
  for (qsizetype wrong : {0, 67, 69, 708}) EXPECT_FALSE(s.ReadBinary(kKey, "Record", wrong)) << wrong;
  EXPECT_EQ(s.ReadBinary(kKey, "Record", 68)->size(), 68);
}

TEST(RegistryStore, NamesMatchWithoutLetterCaseAndPathsAreNormalised) {
  registry::Store s;
  s.WriteDWord("\\SOFTWARE\\Mirefold Software\\Veltrane\\", "GridSize", 20);
  // Another spelling of the same key and value, as callers of the hive use both.
  EXPECT_EQ(s.ReadDWord("Software\\Mirefold Software\\Veltrane", "gridsize"), 20u);
  s.WriteDWord("software\\\\mirefold software\\veltrane", "GRIDSIZE", 25);
  EXPECT_EQ(s.ValueNames(kKey), QStringList{"GridSize"});  // keeps the first spelling
  EXPECT_EQ(s.ReadDWord(kKey, "GridSize"), 25u);
  EXPECT_TRUE(s.DeleteValue(kKey, "gridSIZE"));
  EXPECT_FALSE(s.ValueExists(kKey, "GridSize"));
  s.WriteString(kKey + "\\MRU", "MRU1", "a");
  EXPECT_TRUE(s.DeleteKey("software\\mirefold software"));
  EXPECT_FALSE(s.KeyExists(kKey + "\\MRU"));
  EXPECT_FALSE(s.KeyExists("SOFTWARE\\Mirefold Software"));
  EXPECT_TRUE(s.KeyExists("SOFTWARE"));
}

// Files that are not store files are refused whole: the store reads as empty, the file is
// kept, and it is copied aside before the next save replaces it.
TEST(RegistryStore, DamagedFileIsRefusedAndBackedUpBeforeTheNextSave) {
  const QByteArray good = [] {
    registry::Store s;
    s.WriteDWord(kKey, "GridSize", 20);
    return s.Serialize();
  }();
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  QByteArray truncated = good.left(good.size() / 2);
  QByteArray wrongFormat = good;
  wrongFormat.replace("Quillora registry", "Something else");
  QByteArray newerVersion = good;
  newerVersion.replace("\"version\": 1", "\"version\": 2");
  QByteArray badDword = good;
  badDword.replace("\"data\": 20", "\"data\": -1");
  QByteArray fractionalDword = good;
  fractionalDword.replace("\"data\": 20", "\"data\": 2.5");
  QByteArray unknownType = good;
  unknownType.replace("\"dword\"", "\"qword\"");
  const QByteArray duplicate =
      R"({"format":"Quillora registry","version":1,"keys":[{"path":"A","values":[
         {"name":"X","type":"dword","data":1},{"name":"x","type":"dword","data":2}]}]})";
  const QByteArray badBase64 =
      R"({"format":"Quillora registry","version":1,"keys":[{"path":"A","values":[
         {"name":"X","type":"binary","data":"@@@"}]}]})";
  const Case cases[] = {
      {"empty file", QByteArray()},
      {"binary garbage", QByteArray("\x00\xFF\x13\x37 not json", 13)},
      {"truncated", truncated},
      {"foreign JSON", QByteArray(R"({"keys": []})")},
      {"JSON array", QByteArray("[1,2,3]")},
      {"other format", wrongFormat},
      {"newer version", newerVersion},
      {"negative DWORD", badDword},
      {"fractional DWORD", fractionalDword},
      {"unknown type", unknownType},
      {"duplicate value", duplicate},
      {"bad base64", badBase64},
      {"too large", QByteArray(registry::Store::kMaxFileSize + 1, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath("registry.json");
    WriteAll(path, c.bytes);
    registry::Store s(path);
    EXPECT_EQ(s.Load(), registry::LoadStatus::Damaged);
    EXPECT_FALSE(s.KeyExists(kKey));
    EXPECT_EQ(ReadAll(path), c.bytes);  // loading never touches the file

    s.WriteDWord(kKey, "GridSize", 30);
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(s.BackupPath(), path + ".damaged");
    EXPECT_EQ(ReadAll(s.BackupPath()), c.bytes);
    registry::Store again(path);
    EXPECT_EQ(again.Load(), registry::LoadStatus::Loaded);
    EXPECT_EQ(again.ReadDWord(kKey, "GridSize"), 30u);
  }
}

TEST(RegistryStore, AnEarlierBackupIsNotOverwritten) {
  QTemporaryDir dir;
  const QString path = dir.filePath("registry.json");
  WriteAll(path + ".damaged", "first damaged copy");
  WriteAll(path, "second damaged copy");
  registry::Store s(path);
  EXPECT_EQ(s.Load(), registry::LoadStatus::Damaged);
  ASSERT_TRUE(s.Save());
  EXPECT_EQ(ReadAll(path + ".damaged"), QByteArray("first damaged copy"));
  EXPECT_EQ(s.BackupPath(), path + ".damaged-2");
  EXPECT_EQ(ReadAll(path + ".damaged-2"), QByteArray("second damaged copy"));
}

// A save that cannot complete leaves the previous file exactly as it was.
TEST(RegistryStore, FailedSaveKeepsThePreviousFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("registry.json");
  registry::Store first(path);
  first.WriteString(kKey, "Style", "Vista");
  ASSERT_TRUE(first.Save());
  const QByteArray before = ReadAll(path);

  registry::Store s(path);
  ASSERT_EQ(s.Load(), registry::LoadStatus::Loaded);
  s.WriteBinary(kKey, "Large", QByteArray(64 * 1024, 'z'));

  // The disc fills up during the write: the process may not grow a file beyond 4 KiB.
  {
    struct rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool saved = s.Save(&error);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.isEmpty());
  }
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"registry.json"});  // no leftovers
  EXPECT_TRUE(s.IsModified());  // the change is still pending

  // The folder cannot be written to (only observable when not running as root).
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  QFile probe(dir.filePath("probe"));
  const bool folderWritable = probe.open(QIODevice::WriteOnly);
  if (folderWritable) probe.remove();
  if (!folderWritable) {
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(ReadAll(path), before);
  }
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);

  // Once the disc has room again the pending change is written.
  ASSERT_TRUE(s.Save());
  registry::Store after(path);
  after.Load();
  EXPECT_EQ(after.ReadBinary(kKey, "Large")->size(), 64 * 1024);
  EXPECT_EQ(after.ReadString(kKey, "Style"), QString("Vista"));
}

// A store of a few hundred bytes fits the file layer's own write buffer, whose failing final
// write must not go unnoticed: the earlier file stays, byte for byte, with the system's reason.
TEST(RegistryStore, AFailedSaveOfASmallStoreKeepsThePreviousFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("registry.json");
  registry::Store first(path);
  first.WriteString(kKey, "Style", "Vista");
  ASSERT_TRUE(first.Save());
  const QByteArray before = ReadAll(path);

  registry::Store s(path);
  ASSERT_EQ(s.Load(), registry::LoadStatus::Loaded);
  s.WriteBinary(kKey, "Small", QByteArray(600, 's'));
  QString error;
  bool saved = true;
  {
    testsupport::FileSizeLimit limit(before.size() + 100);
    ASSERT_TRUE(limit.Active());
    saved = s.Save(&error);
  }
  EXPECT_FALSE(saved);
  EXPECT_TRUE(error.contains(QString::fromLocal8Bit(strerror(EFBIG)))) << error.toStdString();
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"registry.json"});
  EXPECT_TRUE(s.IsModified());
}

// Something other than a file in the store's place (here a pipe, which nobody writes to) is
// never opened for reading, which would block the start: it is damaged, and the next save
// moves it aside and writes a proper file.
TEST(RegistryStore, APipeInPlaceOfTheFileIsDamagedAndNeverRead) {
  QTemporaryDir dir;
  const QString path = dir.filePath("registry.json");
  testsupport::WatchedPipe pipe(path);
  ASSERT_TRUE(pipe.Made());
  registry::Store s(path);
  EXPECT_EQ(s.Load(), registry::LoadStatus::Damaged);
  EXPECT_FALSE(pipe.Rescued());
  s.WriteString(kKey, "Style", "Vista");
  ASSERT_TRUE(s.Save());
  EXPECT_FALSE(pipe.Rescued());
  EXPECT_EQ(s.BackupPath(), path + ".damaged");
  EXPECT_FALSE(QFileInfo(path + ".damaged").isFile());  // the pipe itself, moved aside
  registry::Store after(path);
  EXPECT_EQ(after.Load(), registry::LoadStatus::Loaded);
  EXPECT_EQ(after.ReadString(kKey, "Style"), QString("Vista"));

  // A folder in its place is damaged as well.
  const QString folderPath = dir.filePath("folder.json");
  ASSERT_TRUE(QDir().mkpath(folderPath));
  registry::Store f(folderPath);
  EXPECT_EQ(f.Load(), registry::LoadStatus::Damaged);
}

TEST(RegistryStore, OneStorePerFileWithinTheProcess) {
  QTemporaryDir dir;
  const QString path = dir.filePath("registry.json");
  auto a = registry::Store::Open(path);
  auto b = registry::Store::Open(dir.path() + "/./registry.json");
  EXPECT_EQ(a.get(), b.get());
  a->WriteDWord(kKey, "GridSize", 5);
  EXPECT_EQ(b->ReadDWord(kKey, "GridSize"), 5u);
  ASSERT_TRUE(a->Flush());
  EXPECT_FALSE(b->IsModified());
  a.reset();
  b.reset();
  // Once nobody holds it, the next open reads the file afresh.
  auto c = registry::Store::Open(path);
  EXPECT_EQ(c->LastLoadStatus(), registry::LoadStatus::Loaded);
  EXPECT_EQ(c->ReadDWord(kKey, "GridSize"), 5u);
}
