// The saved document streams of tests/fixtures/document-corpus (the fuzz target's seeds and the
// inputs it found): every one is read with the real object kinds without harm; those that
// load write back the same bytes after a second load, and those refused leave the label as it
// was. With QUILLORA_WRITE_DOCUMENT_CORPUS set, the seeds are written first (their designs are
// built from the stand-in kinds, which give exact control over every stored field).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "tests/core/stream_test_support.h"
#include "tests/support/test_support.h"

using namespace streamtest;

namespace {

QString CorpusDir() {
  return QDir(testsupport::ProjectFixturesDir()).absoluteFilePath(QStringLiteral("document-corpus"));
}

void WriteSeed(const QString& name, const QByteArray& data) {
  QFile f(QDir(CorpusDir()).absoluteFilePath(name));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

void WriteSeeds() {
  FakeKinds kinds;
  WriteSeed("empty.qmx", TCDLabel().SaveToBytes(false));
  TCDLabel rich;
  BuildRichDesign(rich);
  WriteSeed("rich.qmx", rich.SaveToBytes(false));
  WriteSeed("rich-snapshot.qmx", rich.SaveToBytes(true));
  for (const char* version : {"3", "3.3", "4", "5", "5.01"}) {
    const bool v4 = ParseVersionText(version) >= 4;
    CurrentStream s;
    s.version = version;
    s.frontObjects = Bytes().i32(3).raw(ShapeObject(7, v4)).i32(otGroup).u8(1).i32(1)
                         .raw(ShapeObject(2, v4)).i32(otText).common(1, 2, 3, 4, v4)
                         .textFields("{\\rtf1 x}", v4).data();
    s.discObjects = Bytes().i32(1).raw(ShapeObject(1, v4)).data();
    s.list = Bytes().i32(2).str("Folder").u8(1).i32(1).str("File").u8(0).str("Other").u8(0).data();
    WriteSeed(QStringLiteral("v%1.qmx").arg(version), s.Build());
  }
  for (const char* version : {"1.3", "1.6", "2.0", "2.1"}) {
    OldStream s;
    s.version = version;
    s.frontObjects = Bytes().i32(3).i32(1).raw(OldText(version, {1, 2, 30, 40}, "Hi", 2))
                         .i32(2).raw(OldText(version, {200, 40, 0, 0}, "Round", 0, 180))
                         .i32(0).raw(OldPicture(version, 6, "PNG")).data();
    s.frontBackground = Bytes().u8(1).u8(1).i32(4).raw("JPEG").data();
    s.holeByte = 1;
    s.list = Bytes().i32(1).str("F").u8(1).i32(0).data();
    WriteSeed(QStringLiteral("old%1.vrx").arg(version), s.Build());
  }
}

}  // namespace

TEST(DocumentCorpus, SavedStreamsAreReadWithoutHarm) {
  if (qEnvironmentVariableIsSet("QUILLORA_WRITE_DOCUMENT_CORPUS")) WriteSeeds();
  // Read with the object kinds the program is built with.
  const QFileInfoList files = QDir(CorpusDir()).entryInfoList(QDir::Files, QDir::Name);
  ASSERT_FALSE(files.isEmpty()) << CorpusDir().toStdString();
  int loaded = 0;
  for (const QFileInfo& fi : files) {
    SCOPED_TRACE(fi.fileName().toStdString());
    QFile f(fi.absoluteFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    TCDLabel l;
    const QByteArray before = l.SaveToBytes(false);
    try {
      l.LoadFromStream(data, false);
    } catch (const TStreamError&) {
      EXPECT_EQ(l.SaveToBytes(false), before);
      continue;
    }
    ++loaded;
    const QByteArray saved = l.SaveToBytes(false);
    TCDLabel again;
    again.LoadFromStream(saved, false);
    EXPECT_EQ(again.SaveToBytes(false), saved);
  }
  // The seeds (designs of every version) all load.
  EXPECT_GE(loaded, 11);  // the snapshot is not a file
}
