// The drive list (mount table, optical devices) and the "Select Drive" window.
#include "disc/drives.h"
#include "disc/ui/frm_select_drive.h"
#include "controls/themed_controls.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::FindByName;

namespace {

// The table is text in the form of /proc/mounts: source, mount point, file system type, options
// and two numbers, separated by blanks. The expected drives are in table order.
struct MountCase {
  const char* name;
  const char* table;
  QList<TDrive> drives;
};

void PrintTo(const MountCase& c, std::ostream* os) { *os << c.name; }

class MountTable : public ::testing::TestWithParam<MountCase> {};

TEST_P(MountTable, GivesTheUsersVolumes) {
  EXPECT_EQ(ParseMountTable(QString::fromUtf8(GetParam().table)), GetParam().drives);
}

const QString kRoot = QStringLiteral("/");

// A label is the last part of the mount point with the full path in brackets, except for the root,
// which is just "/". Mount points under /media or /run/media are Removable, even for /dev/sr0, and
// nfs4 and cifs shares are Remote. System mounts such as /boot/efi, /run and the squashfs under
// /snap are left out. When /srv is mounted twice it is listed once, at its first position. Three
// fields are enough for a line to count, as "/dev/sda3 /ok ext4" shows, but a relative mount point
// is not accepted.
INSTANTIATE_TEST_SUITE_P(
    Tables, MountTable,
    ::testing::Values(
        MountCase{"DesktopWithAStick",
                  "sysfs /sys sysfs rw,nosuid 0 0\n"
                  "proc /proc proc rw 0 0\n"
                  "udev /dev devtmpfs rw 0 0\n"
                  "/dev/nvme0n1p2 / ext4 rw,relatime 0 0\n"
                  "tmpfs /run tmpfs rw 0 0\n"
                  "/dev/nvme0n1p1 /boot/efi vfat rw 0 0\n"
                  "/dev/nvme0n1p3 /home ext4 rw 0 0\n"
                  "/dev/sdb1 /media/ana/STICK vfat rw,nosuid 0 0\n"
                  "/dev/loop3 /snap/core/1 squashfs ro 0 0\n",
                  {TDrive{kRoot, kRoot, TDriveKind::Fixed},
                   TDrive{"/home", "home (/home)", TDriveKind::Fixed},
                   TDrive{"/media/ana/STICK", "STICK (/media/ana/STICK)", TDriveKind::Removable}}},
        MountCase{"EscapedBlanksAndAMountedDataDisc",
                  "/dev/sr0 /run/media/ana/My\\040Disc iso9660 ro 0 0\n"
                  "/dev/sda2 /data/old\\134stuff ext4 rw 0 0\n",
                  {TDrive{"/run/media/ana/My Disc", "My Disc (/run/media/ana/My Disc)", TDriveKind::Removable},
                   TDrive{"/data/old\\stuff", "old\\stuff (/data/old\\stuff)", TDriveKind::Fixed}}},
        MountCase{"NetworkSharesButNoPseudoFileSystems",
                  "server:/export /net/export nfs4 rw 0 0\n"
                  "//nas/music /mnt/music cifs rw 0 0\n"
                  "overlay / overlay rw 0 0\n"
                  "gvfsd-fuse /run/user/1000/gvfs fuse.gvfsd-fuse rw 0 0\n"
                  "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n",
                  {TDrive{"/net/export", "export (/net/export)", TDriveKind::Remote},
                   TDrive{"/mnt/music", "music (/mnt/music)", TDriveKind::Remote}}},
        MountCase{"MountedOverKeepsItsPlace",
                  "/dev/sda1 /srv ext4 rw 0 0\n"
                  "/dev/sdc1 /media/x vfat rw 0 0\n"
                  "/dev/sdd1 /srv xfs rw 0 0\n",
                  {TDrive{"/srv", "srv (/srv)", TDriveKind::Fixed},
                   TDrive{"/media/x", "x (/media/x)", TDriveKind::Removable}}},
        MountCase{"DamagedLinesAreSkipped",
                  "\n/dev/sda1\n/dev/sda2 relative ext4 rw 0 0\n/dev/sda3 /ok ext4\n\\777 /x ext4 rw 0 0\n",
                  {TDrive{"/ok", "ok (/ok)", TDriveKind::Fixed}}}),
    [](const ::testing::TestParamInfo<MountCase>& info) { return std::string(info.param.name); });

// An escape is a backslash and exactly three octal digits: \040 is 32, a blank, and \011 is 9, a
// tab. "\04" is too short and "\09x" has a digit that is not octal, so both stay as written.
// "\000" stays too, which keeps a null character out of the path.
TEST(MountTable, EscapesResolveOnlyWhenWhole) {
  EXPECT_EQ(UnescapeMountField(QStringLiteral("a\\040b\\011c")), QStringLiteral("a b\tc"));
  EXPECT_EQ(UnescapeMountField(QStringLiteral("a\\04")), QStringLiteral("a\\04"));
  EXPECT_EQ(UnescapeMountField(QStringLiteral("a\\09x")), QStringLiteral("a\\09x"));
  EXPECT_EQ(UnescapeMountField(QStringLiteral("\\000")), QStringLiteral("\\000"));
}

// Only "sr" followed by a number counts, so sda, srx and the bare sr are left out. The nodes are
// created with sr10 first, so the expected order can't come from the order of creation.
TEST(OpticalDevices, AreTheNumberedSrNodesInNumberOrder) {
  QTemporaryDir dev;
  for (const char* name : {"sr10", "sda", "sr1", "srx", "sr0", "sr"}) {
    // Opening for writing creates an empty plain file, so these entries are recognised by their
    // names and not by being devices.
    QFile f(dev.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QList<TDrive> drives = OpticalDevicesIn(dev.path());
  ASSERT_EQ(drives.size(), 3);
  EXPECT_EQ(drives[0].Path, dev.filePath(QStringLiteral("sr0")));
  EXPECT_EQ(drives[1].Path, dev.filePath(QStringLiteral("sr1")));
  EXPECT_EQ(drives[2].Path, dev.filePath(QStringLiteral("sr10")));
  for (const TDrive& d : drives) EXPECT_EQ(d.Kind, TDriveKind::Optical);
}

TEST(OpticalDevices, PathKinds) {
  // The extension counts in capitals as well; a path that is neither an image nor an optical
  // device is taken as a folder.
  EXPECT_EQ(KindOfPath(QStringLiteral("/home/a/disc.CUE")), TDriveKind::Image);
  EXPECT_EQ(KindOfPath(QStringLiteral("/home/a/disc.toc")), TDriveKind::Image);
  EXPECT_EQ(KindOfPath(QStringLiteral("/dev/sr0")), TDriveKind::Optical);
  EXPECT_EQ(KindOfPath(QStringLiteral("/home/a/Music")), TDriveKind::Folder);
}

// The optical drive is last on purpose of the checks below: any entry the window adds is found
// with last() and has another kind.
const QList<TDrive> kDrives = {TDrive{"/", "/", TDriveKind::Fixed},
                               TDrive{"/media/ana/STICK", "STICK (/media/ana/STICK)", TDriveKind::Removable},
                               TDrive{"/dev/sr0", "/dev/sr0", TDriveKind::Optical}};

TEST(SelectDriveWindow, SelectsTheDriveGivenAndKeepsAFolderChosenBefore) {
  TfrmSelectDrive dlg(kDrives);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Select Drive"));
  EXPECT_EQ(dlg.property("HelpContext").toInt(), 1260);
  EXPECT_TRUE(dlg.Drive().isEmpty());  // nothing given, nothing selected

  // The trailing slash is ignored when looking for the entry, so the listed drive is selected and
  // the list stays at three.
  dlg.SetDrive(QStringLiteral("/media/ana/STICK/"));
  EXPECT_EQ(dlg.Drive(), QStringLiteral("/media/ana/STICK"));
  EXPECT_EQ(dlg.Drives().size(), 3);

  // A path that is not in the list is added as a fourth entry and selected, so a folder chosen
  // earlier is not lost when the window opens again.
  dlg.SetDrive(QStringLiteral("/home/ana/Music"));
  EXPECT_EQ(dlg.Drive(), QStringLiteral("/home/ana/Music"));
  ASSERT_EQ(dlg.Drives().size(), 4);
  EXPECT_EQ(dlg.Drives().last().Kind, TDriveKind::Folder);
  EXPECT_EQ(FindByName<QComboBox>(&dlg, "JvDriveCombo1")->currentText(), QStringLiteral("/home/ana/Music"));

  // The added entry gets its kind from the path, here Image because of the .cue extension.
  dlg.SetDrive(QStringLiteral("/home/ana/album.cue"));
  EXPECT_EQ(dlg.Drives().last().Kind, TDriveKind::Image);

  // Levels are held between 0 and 7: 12 becomes 7 and -1 becomes 0.
  dlg.SetMaxLevels(12);
  EXPECT_EQ(dlg.MaxLevels(), 7);
  dlg.SetMaxLevels(-1);
  EXPECT_EQ(dlg.MaxLevels(), 0);
  dlg.SetOnlyFolders(true);
  EXPECT_TRUE(FindByName<QCheckBox>(&dlg, "CheckBox1")->isChecked());
}

// A folder the user picks joins the list; an audio CD is read from its optical device, so the
// window offers no disc-image chooser of its own.
TEST(SelectDriveWindow, TheFolderButtonAddsTheChoiceAndCancelKeepsTheSelection) {
  QTemporaryDir dir;
  // One answer for each of the three clicks below, in order: the folder, an empty string for
  // cancel, and the same folder with a trailing slash.
  testsupport::ScopedFileAnswers answers({dir.path(), QString(), dir.path() + QStringLiteral("/")});
  TfrmSelectDrive dlg(kDrives);
  dlg.SetDrive(QStringLiteral("/dev/sr0"));
  // Selecting a drive that is already listed adds no entry, so the optical one is still last.
  EXPECT_EQ(dlg.Drives().last().Kind, TDriveKind::Optical);

  auto* folder = FindByName<QPushButton>(&dlg, "btnFolder");
  QTest::mouseClick(folder, Qt::LeftButton);
  EXPECT_EQ(dlg.Drive(), dir.path());
  QTest::mouseClick(folder, Qt::LeftButton);  // cancelled
  EXPECT_EQ(dlg.Drive(), dir.path());
  QTest::mouseClick(folder, Qt::LeftButton);  // the same folder again is not listed twice
  EXPECT_EQ(dlg.Drive(), dir.path());
  // Three drives plus one folder: the third answer differs from the first only by its slash and
  // must match the entry already there.
  EXPECT_EQ(dlg.Drives().size(), 4);

  QStringList buttons;
  for (const QPushButton* b : dlg.findChildren<QPushButton*>()) buttons << b->objectName();
  // Sorted so that the comparison doesn't depend on the order in which the window creates its
  // buttons; any further button would make it fail.
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"Button1", "Button2", "btnFolder"}));
}

}  // namespace
