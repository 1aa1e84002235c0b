// Start-up: the command line, the uninstaller switch, the first-start copy of layouts and
// templates, the settings records read at start, and the splash.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "core/settings/registry_center.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/workspace/main_test_support.h"
#include "workspace/dialogs/new_wizard_data.h"
#include "workspace/main/frm_splash.h"
#include "workspace/main/startup.h"

using maintest::Corner;
using testsupport::ScopedMessageAnswers;

// Each row is joined first and the joined line is then judged as a whole, so a path the shell
// split at its blanks is still recognised: "/tmp/My", "Designs/a" and "b.vrx" give "/tmp/My
// Designs/a b.vrx". The price is that two separate names also end up as one path.
TEST(StartupCommandLine, JoinsTrimsAndTellsPathsFromSwitches) {
  struct Case {
    const char* name;
    QStringList parameters;
    QString joined;
    // Expected answer of IsStartupPath for the joined text, not for the single parameters; a line
    // that is empty after trimming counts as no path.
    bool opened;
  };
  const Case cases[] = {
      {"none", {}, "", false},
      {"absolute path", {"/home/ana/Designs/Mix.vrx"}, "/home/ana/Designs/Mix.vrx", true},
      {"quoted path with blanks", {"/tmp/My Designs/a b.vrx"}, "/tmp/My Designs/a b.vrx", true},
      {"same path split by the shell", {"/tmp/My", "Designs/a", "b.vrx"}, "/tmp/My Designs/a b.vrx", true},
      {"two names become one", {"a.vrx", "b.vrx"}, "a.vrx b.vrx", true},
      {"a switch", {"-geometry", "10x10"}, "-geometry 10x10", false},
      {"control characters trimmed", {"\t\x01 rel.vrx\r\n"}, "rel.vrx", true},
      {"blank only", {"  ", "\t"}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(startup::JoinCommandLine(c.parameters), c.joined);
    // Relative names pass too: the control character row is trimmed to "rel.vrx" and still counts
    // as a path.
    EXPECT_EQ(startup::IsStartupPath(startup::JoinCommandLine(c.parameters)), c.opened);
  }
  // The switch counts in first place and in either case, and it must be the whole parameter.
  // "/usr/a.vrx" also begins with "/u" but is a path, and an empty list must be answered without
  // reading a first element.
  EXPECT_TRUE(startup::IsUninstallSwitch({"/u"}));
  EXPECT_TRUE(startup::IsUninstallSwitch({"/U", "x"}));
  EXPECT_FALSE(startup::IsUninstallSwitch({"x", "/U"}));
  EXPECT_FALSE(startup::IsUninstallSwitch({"/usr/a.vrx"}));
  EXPECT_FALSE(startup::IsUninstallSwitch({}));
}

// The built program with "/u" ends at once: exit code 0 and no settings written.
TEST(StartupCommandLine, UninstallSwitchEndsTheProgramBeforeAnything) {
  const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../../app/quillora");
  // A build of the tests alone has no program at this relative place, so the test is skipped there
  // rather than failed.
  if (!QFileInfo(program).isExecutable()) GTEST_SKIP() << "the program is not built";
  QTemporaryDir home;
  QProcess p;
  // Home, config and data folders all point into the temporary folder, so whatever a normal start
  // would write there shows up in the listing at the end. The offscreen platform lets the program
  // run without a display.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start(program, {QStringLiteral("/U")});
  // This wait has to come before the exit checks, because status and code mean something after the
  // process has ended. It gives false on a timeout and also when the program could not be started.
  ASSERT_TRUE(p.waitForFinished(20000));
  // A crash has to be ruled out first, since the exit code is valid for a normal exit.
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
  // The redirected "config" and "data" folders have no leading dot, so this listing would show
  // them if the program had made them.
  EXPECT_TRUE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(StartupCommandLine, AnUnreadableFileAtStartIsReportedAndTheEmptyDesignStays) {
  Corner c;
  QFile bad(c.Path(QStringLiteral("bad.vrx")));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("\x08QuilloraXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX");
  // Closing flushes the bytes to disk before the window tries to read them.
  bad.close();
  auto w = c.Window();
  // The unreadable path is followed by a switch and an empty string. One answer is queued below,
  // for the message about the bad file; the other two entries are not meant to bring up a message
  // of their own.
  w->FStartupFiles << bad.fileName() << QStringLiteral("-nosplash") << QString();
  {
    ScopedMessageAnswers answers({dialogs::mrOk});
    w->OpenStartupFiles();
    EXPECT_EQ(answers.types.front(), dialogs::mtError);
    EXPECT_TRUE(answers.texts.front().startsWith(QLatin1String("File format invalid!")))
        << answers.texts.front().toStdString();
  }
  // A failed open must neither add a second document nor leave its name or contents in the one
  // already there.
  EXPECT_EQ(w->DocumentCount(), 1);
  EXPECT_TRUE(w->GetActiveDocument()->FileName().isEmpty());
  EXPECT_TRUE(w->GetActiveDocument()->IsEmpty());
  // An absolute path on the command line opens.
  const QString good = c.WriteDesign(QStringLiteral("good.vrx"));
  ASSERT_TRUE(QFileInfo(good).isAbsolute());
  // Assignment replaces the old list, so the bad path is not tried again.
  w->FStartupFiles = {good};
  w->OpenStartupFiles();
  // The count is still one while the name is now that of the good file: the opened design has
  // taken the place of the untouched empty one.
  EXPECT_EQ(w->DocumentCount(), 1);
  EXPECT_EQ(w->GetActiveDocument()->FileName(), good);
}

// ---- first start ------------------------------------------------------------------------------

namespace {

// Creates missing folders and replaces what a file held before. A failed ASSERT in this helper
// leaves the helper, not the calling test, which then goes on with the file missing.
void Write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

TEST(StartupFirstStart, CopiesLayoutsAndTemplatesOnceAndNeverOverwrites) {
  QTemporaryDir dir;
  // The folder names keep their trailing slash because the file paths below are made by plain
  // concatenation.
  const QString program = dir.filePath(QStringLiteral("program/"));
  Write(program + "Layouts/A4 labels.xml", "shipped layout");
  Write(program + "Layouts/Letter labels.xml", "shipped letter");
  Write(program + "Templates/Default.vpz", "shipped default");
  Write(program + "Templates/readme.txt", "not a template");
  // The shipped template is made read-only because a plain file copy takes the permissions along,
  // which would leave the user with a template that cannot be saved.
  QFile::setPermissions(program + "Templates/Default.vpz", QFileDevice::ReadOwner);
  const QString layouts = dir.filePath(QStringLiteral("user/Layouts/"));
  const QString templates = dir.filePath(QStringLiteral("user/Templates/"));
  // This name exists on the user's side before the first copy, so it must be counted as kept and
  // not replaced.
  Write(layouts + "Letter labels.xml", "the user's own");

  startup::TShippedCopy first = startup::CopyShippedFiles(program, layouts, templates);
  // Copied are "A4 labels.xml" and "Default.vpz", kept is "Letter labels.xml". The readme is not a
  // template and appears in none of the counts.
  EXPECT_EQ(first.copied, 2);
  EXPECT_EQ(first.kept, 1);
  EXPECT_EQ(first.failed, 0);
  EXPECT_EQ(maintest::FileBytes(layouts + "A4 labels.xml"), "shipped layout");
  EXPECT_EQ(maintest::FileBytes(layouts + "Letter labels.xml"), "the user's own");
  EXPECT_EQ(maintest::FileBytes(templates + "Default.vpz"), "shipped default");
  EXPECT_FALSE(QFileInfo::exists(templates + "readme.txt"));
  EXPECT_TRUE(QFileInfo(templates + "Default.vpz").isWritable()) << "the user's copy stays editable";

  // Opening for writing here depends on the copy being writable, as checked just above.
  Write(templates + "Default.vpz", "edited by the user");
  startup::TShippedCopy second = startup::CopyShippedFiles(program, layouts, templates);
  EXPECT_EQ(second.copied, 0);
  // All three names now exist on the user's side, so the second run finds nothing to copy.
  EXPECT_EQ(second.kept, 3);
  EXPECT_EQ(maintest::FileBytes(templates + "Default.vpz"), "edited by the user");
  // The edit must not have reached the shipped file, which shows that the user got a file of their
  // own and not a link.
  EXPECT_EQ(maintest::FileBytes(program + "Templates/Default.vpz"), "shipped default");
}

TEST(StartupFirstStart, TheMainWindowCopiesTheShippedFilesOnce) {
  Corner c;
  {
    auto w = c.Window();
    EXPECT_TRUE(w->RC().Values().GetFlag(QStringLiteral("LayoutsMoved")));
    // The first window is closed and its scope left before another one is made on the same store
    // and folders.
    w->close();
  }
  const QString user = c.Path(QStringLiteral("user/"));
  EXPECT_TRUE(QFileInfo::exists(user + "Templates/Default.vpz"));
  EXPECT_TRUE(QFileInfo::exists(user + "Templates/Jewel Case.vpz"));
  EXPECT_FALSE(QDir(user + "Layouts").entryList(QDir::Files).isEmpty());
  // A second start copies nothing: a template the user removed stays removed.
  QFile::remove(user + "Templates/Jewel Case.vpz");
  auto again = c.Window();
  EXPECT_FALSE(QFileInfo::exists(user + "Templates/Jewel Case.vpz"));
}

// ---- settings records read at start -------------------------------------------------------------

TEST(StartupSettings, WizardAnswersOfTheWrongSizeGiveTheDefaults) {
  struct Case { int size; bool kept; };
  // The record is accepted at exactly 708 bytes. One byte less, one byte more and an empty value
  // are each refused as a whole, with no partial use of the fields that could still be read.
  for (const Case k : {Case{707, false}, Case{708, true}, Case{709, false}, Case{0, false}}) {
    SCOPED_TRACE(k.size);
    Corner c;
    TNewWizardData mine;
    DefaultNewWizardData(mine);
    mine.Title = QStringLiteral("Mine");
    mine.SaveNow = true;
    QByteArray bytes = mine.ToBytes();
    // For 709 the added byte has no defined value, which does not matter because the length alone
    // decides.
    bytes.resize(k.size);
    {
      // The record is written and flushed, and the centre goes out of scope, before the window
      // opens the same store; otherwise the window could start without seeing it.
      TRegistryCenter rc(c.StoreFile());
      settings::SetupProgramSettings(rc);
      rc.WriteBinary(QString(), QStringLiteral("NewWizardData"), bytes);
      rc.Flush();
    }
    auto w = c.Window();
    EXPECT_EQ(w->FNewWizardData.Title == QStringLiteral("Mine"), k.kept);
    // The stored record says true and the default is false, so this flag tells which of the two
    // was taken.
    EXPECT_EQ(w->FNewWizardData.SaveNow, k.kept);
    if (!k.kept) {
      EXPECT_EQ(w->FNewWizardData.Title, QStringLiteral("Title"));
      EXPECT_EQ(w->FNewWizardData.Template, GetTemplatesFolder() + QStringLiteral("Default.vpz"));
      // The default template must really be on disk, which depends on the shipped files having
      // been copied by the time the window is up.
      EXPECT_TRUE(QFileInfo::exists(w->FNewWizardData.Template));
    }
  }
}

TEST(StartupSettings, WizardRecordLengthBytesAreKeptWithinTheirFields) {
  TNewWizardData d;
  DefaultNewWizardData(d);
  d.Template = QStringLiteral("/t/Default.vpz");
  QByteArray bytes = d.ToBytes();
  // A length byte of 255 taken at its word would run from the title on through the font at 104 and
  // the template at 180.
  bytes[0] = char(255);    // title: at most 100
  bytes[180] = char(255);  // template: at most 255, and no further than its field
  bytes[104] = char(200);  // the title font's name: at most 50
  const auto read = TNewWizardData::FromBytes(bytes);
  // Bad length bytes are no reason to refuse the record: its size is right, so each text is cut to
  // its limit and the rest is used.
  ASSERT_TRUE(read.has_value());
  // The size is exactly the maximum because the filler behind the real title now counts as part of
  // it.
  EXPECT_EQ(read->Title.size(), TNewWizardData::kMaxTitle);
  EXPECT_LE(read->Template.size(), 255);
  EXPECT_LE(read->TitleFont.Name.size(), TFontRecord::kMaxNameLength);
  EXPECT_TRUE(read->Template.startsWith(QLatin1String("/t/Default.vpz")));
  // Round trip of a record as written.
  EXPECT_EQ(TNewWizardData::FromBytes(d.ToBytes()), d);
}

TEST(StartupSettings, TemplatePathOfTheProgramFolderMovesToTheUsersTemplates) {
  EXPECT_EQ(RelocateTemplatePath("/opt/q/Default.vpz", "/opt/q/", "/home/a/T/"), "/home/a/T/Default.vpz");
  // The folder is compared case by case, so "/OPT/q/" is not taken for "/opt/q/" and the path
  // stays.
  EXPECT_EQ(RelocateTemplatePath("/OPT/q/Default.vpz", "/opt/q/", "/home/a/T/"), "/OPT/q/Default.vpz");
  EXPECT_EQ(RelocateTemplatePath("/x/Default.vpz", "/opt/q/", "/home/a/T/"), "/x/Default.vpz");
  EXPECT_EQ(RelocateTemplatePath("/opt/q/Default.vpz", "/opt/q/", "/opt/q/"), "/opt/q/Default.vpz");
  // This folder has 252 characters; with "Default.vpz" the path would have 263, more than the 255
  // the template field holds, so the old path is kept.
  const QString longFolder = QStringLiteral("/") + QString(250, 'a') + '/';
  EXPECT_EQ(RelocateTemplatePath("/opt/q/Default.vpz", "/opt/q/", longFolder), "/opt/q/Default.vpz")
      << "a path the record cannot hold is not cut";
}

TEST(StartupSettings, DefaultTextFontOfTheWrongSizeOrEmptyIsRepaired) {
  TFontRecord good;
  good.Name = "Verdana";
  good.Size = 10;
  good.Charset = 0;
  TFontRecord noName = good;
  noName.Name.clear();
  struct Case { const char* name; QByteArray stored; QByteArray expectedName; int expectedSize; };
  const Case cases[] = {
      {"missing", QByteArray(), "Arial", 12},
      {"too short", good.ToBytes().left(67), "Arial", 12},
      {"too long", good.ToBytes() + QByteArray(68, 'x'), "Arial", 12},
      {"empty name", noName.ToBytes(), "Arial", 12},
      {"a good font stays", good.ToBytes(), "Verdana", 10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Corner c;
    // A null array means that nothing is written at all, which tests a missing value apart from a
    // stored one of the wrong length.
    if (!k.stored.isNull()) {
      TRegistryCenter rc(c.StoreFile());
      settings::SetupProgramSettings(rc);
      rc.WriteBinary(QString(), QStringLiteral("DefaultTextFont"), k.stored);
      rc.Flush();
    }
    auto w = c.Window();
    // Read back from the settings and not from a member of the window, because the repair has to
    // be stored for later readers as well.
    const auto stored = w->RC().ReadBinary(QString(), QStringLiteral("DefaultTextFont"), TFontRecord::kSize);
    ASSERT_TRUE(stored.has_value());
    TFontRecord rec;
    ASSERT_TRUE(TFontRecord::FromBytes(*stored, &rec));
    EXPECT_EQ(rec.Name, k.expectedName);
    EXPECT_EQ(rec.Size, k.expectedSize);
  }
}

TEST(StartupSettings, FirstStartAsksAboutUpdateChecksOnce) {
  Corner c;
  auto w = c.Window();
  w->RC().Values().SetValue(QStringLiteral("Language"), QStringLiteral("English"));  // chosen before
  {
    ScopedMessageAnswers answers({dialogs::mrNo});
    // The timer's handler is called directly, so the moment of the question does not depend on the
    // event loop.
    w->Timer1Timer();
    EXPECT_TRUE(answers.texts.front().startsWith(QLatin1String("Do you want to turn on auto check")));
  }
  // The answer No leaves the automatic check off, and the first-start flag is cleared whatever the
  // answer, which is what stops the second call below from asking.
  EXPECT_FALSE(w->RC().Values().GetFlag(QStringLiteral("AutoCheck")));
  EXPECT_FALSE(w->RC().Values().GetFlag(QStringLiteral("FirstStart")));
  ScopedMessageAnswers none({});
  w->Timer1Timer();
}

// Settings that could not be read start from their defaults, and the user is told so once (not
// only on the error stream), before the first-start question the reset brings back.
TEST(StartupSettings, ADamagedSettingsFileIsReportedOnce) {
  Corner c;
  {
    QFile f(c.StoreFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Written before the window is made, since the settings are read while it starts.
    f.write("{ not settings");
  }
  auto w = c.Window();
  w->RC().Values().SetValue(QStringLiteral("Language"), QStringLiteral("English"));  // chosen before
  {
    // The answers are used in order: OK for the warning, then No for the update question.
    ScopedMessageAnswers answers({dialogs::mrOk, dialogs::mrNo});
    w->Timer1Timer();
    // An ASSERT, because the lines below index both entries.
    ASSERT_EQ(answers.texts.size(), 2u);
    EXPECT_EQ(answers.types[0], dialogs::mtWarning);
    // The message has to name the file, so the user can tell which settings were lost.
    EXPECT_TRUE(answers.texts[0].contains(c.StoreFile())) << answers.texts[0].toStdString();
    EXPECT_TRUE(answers.texts[0].contains(QLatin1String("defaults")));
    EXPECT_TRUE(answers.texts[1].startsWith(QLatin1String("Do you want to turn on auto check")));
  }
  ScopedMessageAnswers none({});
  w->Timer1Timer();
}

// The start-up questions wait for the designs named at start, however late the window's first
// showing lets the timer run: they come over the opened design.
TEST(StartupSettings, TheFirstStartQuestionWaitsForTheDesignsNamedAtStart) {
  Corner c;
  auto w = c.Window();
  w->RC().Values().SetValue(QStringLiteral("Language"), QStringLiteral("English"));  // chosen before
  const QString design = c.WriteDesign(QStringLiteral("named.vrx"));
  // Named but not yet opened: while this list is waiting, the timer must hold its question back.
  w->FStartupFiles << design;
  {
    ScopedMessageAnswers none({});
    w->Timer1Timer();
  }
  // The flag still being set shows that the question was put off and not silently dropped.
  EXPECT_TRUE(w->RC().Values().GetFlag(QStringLiteral("FirstStart")));
  // Opening the named designs is what releases the question for the next timer run.
  w->OpenStartupFiles();
  QString openWhenAsked;
  {
    ScopedMessageAnswers answers({dialogs::mrNo});
    openWhenAsked = w->GetActiveDocument()->FileName();
    w->Timer1Timer();
    EXPECT_EQ(answers.texts.size(), 1u);
  }
  EXPECT_EQ(openWhenAsked, design);
  EXPECT_FALSE(w->RC().Values().GetFlag(QStringLiteral("FirstStart")));
}

// ---- splash -----------------------------------------------------------------------------------

TEST(StartupSplash, ClosesByItselfOrOnAClick) {
  {
    TfrmSplash splash;
    // Shortened before show, because showing the splash starts the timer.
    splash.Timer()->setInterval(50);
    splash.show();
    EXPECT_TRUE(splash.Timer()->isActive());
    // Waiting runs the event loop, without which the timer could not fire; three seconds leave
    // room for a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash.isVisible(); }, 3000));
  }
  {
    TfrmSplash splash;
    splash.show();
    EXPECT_EQ(splash.size(), QSize(420, 240));
    // The click goes to the picture inside the splash, not to the window itself, so it must close
    // from there too.
    QTest::mouseClick(testsupport::FindByName<QWidget>(splash, QStringLiteral("Image1")), Qt::LeftButton);
    EXPECT_FALSE(splash.isVisible());
  }
}
