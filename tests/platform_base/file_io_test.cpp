// Whole-file writes that replace a file completely or not at all, and capped reads of regular
// files only.
#include "platform/base/file_io.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "tests/support/test_support.h"

namespace {

using testsupport::FileSizeLimit;
using testsupport::ReadFileBytes;

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// A disc that fills up during the write: small files (that fit Qt's own write buffer), a file
// that ends exactly past the limit, and files written in many pieces, as a picture encoder does.
TEST(AtomicFile, AFailedWriteKeepsTheEarlierFileAndGivesTheSystemsReason) {
  struct Case {
    const char* what;
    qsizetype size;
    qsizetype piece;  // 0: one write
    long long limit;
  };
  const Case cases[] = {
      {"small file, one write", 3000, 0, 1024},
      {"small file, one byte too many", 1025, 0, 1024},
      {"small file in pieces", 5000, 7, 4096},
      {"large file in pieces", 3 << 20, 65536, 1 << 20},
      {"large file, one write", 3 << 20, 0, 1 << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath("design.vpz");
    const QByteArray before("the earlier design");
    WriteAll(path, before);
    const QByteArray bytes(c.size, 'x');
    QString error;
    bool ok = true;
    {
      FileSizeLimit limit(c.limit);
      ASSERT_TRUE(limit.Active());
      qfile::TAtomicFile file(path);
      ok = file.Open();
      for (qsizetype at = 0; ok && at < bytes.size();) {
        const qsizetype n = c.piece ? std::min(c.piece, bytes.size() - at) : bytes.size();
        ok = file.Write(bytes.constData() + at, n);
        at += n;
      }
      if (ok) ok = file.Commit();
      error = file.ErrorString();
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, QString::fromLocal8Bit(strerror(EFBIG)));
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"design.vpz"});  // no leftovers
  }
}

TEST(AtomicFile, WriteFileAtomicallyReportsTheReasonAndSucceedsWithRoom) {
  QTemporaryDir dir;
  const QString path = dir.filePath("layout.xml");
  WriteAll(path, "old");
  QString error;
  {
    FileSizeLimit limit(100);
    EXPECT_FALSE(qfile::WriteFileAtomically(path, QByteArray(200, 'n'), &error));
  }
  EXPECT_EQ(error, QString::fromLocal8Bit(strerror(EFBIG)));
  EXPECT_EQ(ReadFileBytes(path), QByteArray("old"));

  const QByteArray big(1 << 20, 'b');
  ASSERT_TRUE(qfile::WriteFileAtomically(path, big, &error)) << error.toStdString();
  EXPECT_EQ(ReadFileBytes(path), big);
  // A folder that does not exist is a failure with a reason, not a crash.
  error.clear();
  EXPECT_FALSE(qfile::WriteFileAtomically(dir.filePath("no/such/folder/x"), big, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(AtomicFile, ACancelledOrAbandonedWriteLeavesNothingBehind) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.txt");
  WriteAll(path, "kept");
  {
    qfile::TAtomicFile file(path);
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write(QByteArray(100, 'z')));
    file.Cancel();
    EXPECT_FALSE(file.Commit());
  }
  {
    qfile::TAtomicFile file(path);
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write(QByteArray(100, 'z')));
  }
  EXPECT_EQ(ReadFileBytes(path), QByteArray("kept"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.txt"});
}

TEST(ReadRegularFile, ReadsByTheFilesSizeUnderTheCap) {
  QTemporaryDir dir;
  const QString path = dir.filePath("f.bin");
  const QByteArray bytes(100000, 'q');
  WriteAll(path, bytes);
  QByteArray out;
  QString error;
  EXPECT_EQ(qfile::ReadRegularFile(path, 100000, &out, &error), qfile::ReadStatus::Ok);
  EXPECT_EQ(out, bytes);
  // The buffer holds the file, not the cap.
  EXPECT_LT(out.capacity(), 200000);
  EXPECT_EQ(qfile::ReadRegularFile(path, 99999, &out, &error), qfile::ReadStatus::TooLarge);
  EXPECT_TRUE(out.isEmpty());

  WriteAll(dir.filePath("empty"), QByteArray());
  EXPECT_EQ(qfile::ReadRegularFile(dir.filePath("empty"), 10, &out), qfile::ReadStatus::Ok);
  EXPECT_TRUE(out.isEmpty());
}

// A cap far above what the process may allocate does not matter: only the file is allocated.
TEST(ReadRegularFile, AHugeCapAllocatesNothingBeyondTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("f.bin");
  WriteAll(path, "small");
  QByteArray out;
  EXPECT_EQ(qfile::ReadRegularFile(path, qint64(1) << 40, &out), qfile::ReadStatus::Ok);
  EXPECT_EQ(out, QByteArray("small"));
}

TEST(ReadRegularFile, OtherKindsOfFilesAreNeverOpenedForReading) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("pipe");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QByteArray out;
  QString error;
  // A pipe without a writer would block the read for ever.
  EXPECT_EQ(qfile::ReadRegularFile(fifo, 1000, &out, &error), qfile::ReadStatus::NotAFile);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(qfile::ReadRegularFile(dir.path(), 1000, &out), qfile::ReadStatus::NotAFile);
  EXPECT_EQ(qfile::ReadRegularFile("/dev/zero", 1000, &out), qfile::ReadStatus::NotAFile);
  EXPECT_EQ(qfile::ReadRegularFile(dir.filePath("none"), 1000, &out), qfile::ReadStatus::Missing);
  EXPECT_EQ(qfile::ReadRegularFile(QString(), 1000, &out), qfile::ReadStatus::Missing);
}

void WriteNative(const QByteArray& native, const QByteArray& bytes) {
  FILE* f = std::fopen(native.constData(), "wb");
  ASSERT_NE(f, nullptr) << native.toHex().toStdString();
  ASSERT_EQ(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f), size_t(bytes.size()));
  std::fclose(f);
}

// Every entry of a folder but "." and "..".
QList<QByteArray> Entries(const QByteArray& folder) {
  QList<QByteArray> names;
  if (DIR* d = ::opendir(folder.constData())) {
    while (const dirent* e = ::readdir(d))
      if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0) names << QByteArray(e->d_name);
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A name as long as a folder allows is written and replaced (the temporary file does not take a
// longer name); a replaced file keeps its permissions, and a link stays a link to the file it
// names, which is replaced.
TEST(AtomicFile, LongNamesPermissionsAndLinksAreKept) {
  QTemporaryDir dir;
  const QByteArray root = QFile::encodeName(dir.path());
  const QString longName = dir.filePath(QString(251, 'n') + ".vpz");
  QString error;
  ASSERT_TRUE(qfile::WriteFileAtomically(longName, "first", &error)) << error.toStdString();
  ASSERT_TRUE(qfile::WriteFileAtomically(longName, "second", &error)) << error.toStdString();
  EXPECT_EQ(ReadFileBytes(longName), QByteArray("second"));

  const QString kept = dir.filePath("kept.vpz");
  WriteAll(kept, "old");
  ASSERT_TRUE(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  ASSERT_TRUE(qfile::WriteFileAtomically(kept, "new", &error)) << error.toStdString();
  EXPECT_EQ(QFile::permissions(kept), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                          QFile::ReadUser | QFile::WriteUser);
  ASSERT_EQ(::symlink("kept.vpz", (root + "/link.vpz").constData()), 0);
  ASSERT_TRUE(qfile::WriteFileAtomically(dir.filePath("link.vpz"), "through the link", &error));
  EXPECT_EQ(QFileInfo(dir.filePath("link.vpz")).symLinkTarget(), kept);
  EXPECT_EQ(ReadFileBytes(kept), QByteArray("through the link"));
  EXPECT_EQ(Entries(root), (QList<QByteArray>{"kept.vpz", "link.vpz", QFile::encodeName(QString(251, 'n') + ".vpz")}));
}

// Names that are not valid UTF-8 reach the program with U+FFFD for the bytes it could not
// read: the file and its folder are found by their own bytes, read and replaced there.
TEST(NativePath, NamesThatAreNotUtf8AreReadAndWrittenWhereTheyAre) {
  QTemporaryDir dir;
  const QByteArray root = QFile::encodeName(dir.path());
  ASSERT_EQ(::mkdir((root + "/d\xf6rt").constData(), 0700), 0);
  const QByteArray native = root + "/d\xf6rt/caf\xe9.vpz";
  WriteNative(native, "design");
  const QString given = QFile::decodeName(native);
  ASSERT_TRUE(given.contains(QChar::ReplacementCharacter));
  EXPECT_EQ(qfile::NativePath(given), native);
  EXPECT_TRUE(qfile::IsRegularFile(given));
  QByteArray out;
  EXPECT_EQ(qfile::ReadRegularFile(given, 100, &out), qfile::ReadStatus::Ok);
  EXPECT_EQ(out, QByteArray("design"));
  QString error;
  ASSERT_TRUE(qfile::WriteFileAtomically(given, "saved", &error)) << error.toStdString();
  EXPECT_EQ(testsupport::ReadNativeFileBytes(native), QByteArray("saved"));
  EXPECT_EQ(Entries(root + "/d\xf6rt"), QList<QByteArray>{"caf\xe9.vpz"});

  // Two names that read the same: neither is taken for the other.
  WriteNative(root + "/d\xf6rt/caf\xe8.vpz", "other");
  EXPECT_EQ(qfile::ReadRegularFile(given, 100, &out), qfile::ReadStatus::Missing);
  // A name that holds U+FFFD itself is that name.
  const QString literal = dir.filePath(QStringLiteral("caf\uFFFD.vpz"));
  WriteAll(literal, "literal");
  EXPECT_EQ(qfile::NativePath(literal), QFile::encodeName(literal));
}

}  // namespace
