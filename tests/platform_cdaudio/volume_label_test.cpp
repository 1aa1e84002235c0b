// The volume label of a data disc comes from its ISO 9660 volume descriptor, whether the disc
// is an ISO image file or an image described by a cue sheet; anything else has no label.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/cdaudio/cd_audio_device.h"

namespace {

// An ISO 9660 image with the given volume identifier, made with xorriso; empty when it is
// not installed.
QString MakeIso(const QTemporaryDir& dir, const QString& label) {
  const QString xorriso = QStandardPaths::findExecutable(QStringLiteral("xorriso"));
  if (xorriso.isEmpty()) return {};
  QDir(dir.path()).mkpath(QStringLiteral("content"));
  QFile readme(dir.filePath(QStringLiteral("content/readme.txt")));
  if (!readme.open(QIODevice::WriteOnly)) return {};
  readme.write("a data disc\n");
  readme.close();
  const QString iso = dir.filePath(QStringLiteral("disc.iso"));
  QProcess p;
  p.start(xorriso, {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"),
                    QStringLiteral("-V"), label, QStringLiteral("-o"), iso,
                    dir.filePath(QStringLiteral("content"))});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return iso;
}

TEST(VolumeLabel, IsReadFromAnIsoImageAndThroughACueSheet) {
  QTemporaryDir dir;
  const QString iso = MakeIso(dir, QStringLiteral("HOLIDAY_2026"));
  if (iso.isEmpty()) GTEST_SKIP() << "xorriso is not installed";
  EXPECT_EQ(cdaudio::ReadVolumeLabel(iso), QStringLiteral("HOLIDAY_2026"));

  // The same file system as a raw data track (2352-byte sectors) described by a cue sheet,
  // as a disc is read from an image of the whole disc.
  QFile isoFile(iso);
  ASSERT_TRUE(isoFile.open(QIODevice::ReadOnly));
  const QByteArray data = isoFile.readAll();
  QByteArray raw;
  const QByteArray sync = QByteArray(1, '\0') + QByteArray(10, '\xff') + QByteArray(1, '\0');
  for (qsizetype at = 0; at < data.size(); at += 2048) {
    raw += sync + QByteArray("\x00\x02\x00\x01", 4);
    raw += data.mid(at, 2048).leftJustified(2048, '\0');
    raw += QByteArray(288, '\0');  // error detection and correction, not checked when reading
  }
  QFile bin(dir.filePath(QStringLiteral("whole.bin")));
  ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
  bin.write(raw);
  bin.close();
  QFile cue(dir.filePath(QStringLiteral("whole.cue")));
  ASSERT_TRUE(cue.open(QIODevice::WriteOnly));
  cue.write("FILE \"whole.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
  cue.close();
  EXPECT_EQ(cdaudio::ReadVolumeLabel(cue.fileName()), QStringLiteral("HOLIDAY_2026"));
}

TEST(VolumeLabel, AnythingWithoutAnIsoFileSystemHasNone) {
  QTemporaryDir dir;
  QFile plain(dir.filePath(QStringLiteral("notes.iso")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.write(QByteArray(64 * 2048, 'x'));  // as large as a descriptor area, but no descriptor
  plain.close();
  QFile empty(dir.filePath(QStringLiteral("empty.iso")));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  QFile audioBin(dir.filePath(QStringLiteral("audio.bin")));
  ASSERT_TRUE(audioBin.open(QIODevice::WriteOnly));
  audioBin.resize(600 * 2352);
  audioBin.close();
  QFile audioCue(dir.filePath(QStringLiteral("audio.cue")));
  ASSERT_TRUE(audioCue.open(QIODevice::WriteOnly));
  audioCue.write("FILE \"audio.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  audioCue.close();
  for (const QString& drive : {plain.fileName(), empty.fileName(), audioCue.fileName(), dir.path(),
                               dir.filePath(QStringLiteral("missing.iso")), QString()}) {
    EXPECT_TRUE(cdaudio::ReadVolumeLabel(drive).isEmpty()) << drive.toStdString();
  }
}

}  // namespace
