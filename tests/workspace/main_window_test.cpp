// The main window with real document windows: creation, New, Open, Save, Save As, Close with
// the save question, recent files, and what failures leave behind.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QWindow>
#include <QGuiApplication>
#include <QScreen>
#include <QApplication>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "controls/themed_controls.h"
#include "core/document/doc_edit.h"
#include "core/objects/cd_text.h"
#include "core/objects/circled_text.h"
#include "core/settings/registry_center.h"
#include "core/stream/stream_io.h"
#include "workspace/document/undo_history.h"
#include "workspace/main/main_actions.h"
#include "platform/lang/lang.h"
#include "services/frm_tutorial_balloon.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/support/test_support.h"
#include "tests/workspace/doc_support.h"
#include "tests/workspace/main_test_support.h"

using dialogs::mrCancel;
using dialogs::mrNo;
using dialogs::mrOk;
using dialogs::mrYes;
using maintest::Corner;
using maintest::FileBytes;
using testsupport::FindByName;
using testsupport::ScopedFileAnswers;
using testsupport::ScopedMessageAnswers;

namespace {

// The tabs, pages and documents stay in step and one tab is selected.
void ExpectConsistent(TfrmVeltraneMain& w) {
  ASSERT_GE(w.DocumentCount(), 1);
  EXPECT_EQ(w.TabBar()->count(), w.DocumentCount());
  EXPECT_EQ(w.PageList()->count(), w.DocumentCount());
  for (int i = 0; i < w.DocumentCount(); ++i) EXPECT_EQ(w.PageList()->widget(i), w.GetDocument(i));
  EXPECT_NE(w.GetActiveDocument(), nullptr);
  EXPECT_EQ(w.PageList()->currentWidget(), w.GetActiveDocument());
  EXPECT_TRUE(w.updatesEnabled()) << "the window was left frozen";
}

int ObjectsOn(TfrmDoc* doc, int part) { return doc->Label().GetSide(part)->FObjects->GetCount(); }

}  // namespace

TEST(MainWindow, StartsWithOneUntitledDesign) {
  Corner c;
  auto w = c.Window();
  ExpectConsistent(*w);
  EXPECT_EQ(w->DocumentCount(), 1);
  TfrmDoc* doc = w->GetActiveDocument();
  EXPECT_TRUE(doc->FileName().isEmpty());
  EXPECT_FALSE(doc->Modified());
  EXPECT_TRUE(doc->IsEmpty());
  EXPECT_TRUE(w->TabBar()->tabText(0).startsWith(QLatin1String("Untitled"))) << w->TabBar()->tabText(0).toStdString();
  EXPECT_EQ(doc->UndoCount(), 1);
  // Every command of both lists exists once, by name; those still to come are disabled.
  for (const TCommandDef& d : CommandTable()) {
    QAction* a = w->Action(QLatin1String(d.spec.name));
    ASSERT_NE(a, nullptr) << d.spec.name;
    EXPECT_FALSE(a->text().isEmpty()) << d.spec.name;
    // A command still to come has no handler and is disabled; every other has one.
    EXPECT_EQ(d.Route() == TCommandRoute::Later, !d.execute) << d.spec.name;
    if (d.Route() == TCommandRoute::Later) {
      EXPECT_FALSE(a->isEnabled()) << d.spec.name;
    }
  }
  for (const char* bar : {"TBMainToolbar", "TBEditToolbar", "TBZoomToolbar", "TBBookletToolbar",
                          "TBSizeToolbar", "TBObjectToolbar", "TBViewToolbar"})
    EXPECT_NE(testsupport::TryFindByName<QToolBar>(w, QLatin1String(bar)), nullptr) << bar;
  EXPECT_TRUE(FindByName<QToolBar>(w, QStringLiteral("TBViewToolbar"))->isHidden());
}

TEST(MainWindow, CommandsStillToComeDoNothingWhenTriggered) {
  Corner c;
  auto w = c.Window();
  ScopedMessageAnswers none({});
  for (const TCommandDef& d : CommandTable())
    if (d.Route() == TCommandRoute::Later) w->Action(QLatin1String(d.spec.name))->trigger();
  ExpectConsistent(*w);
  EXPECT_EQ(w->DocumentCount(), 1);
}

// Opening draws the design once and takes one undo snapshot, whether it reuses the untitled tab
// or takes a new one, and whichever part it shows first.
TEST(MainWindow, OpeningADesignDrawsItOnceWithOneSnapshot) {
  Corner c;
  struct Case {
    const char* name;
    int part;
  };
  auto w = c.Window();
  bool first = true;
  for (const Case& k : {Case{"front.vrx", siFront}, Case{"back.vrx", siBack}, Case{"disc.vrx", siDisc}}) {
    const QString path = c.WriteDesign(QLatin1String(k.name), k.part, 2);
    TfrmDoc* reused = first ? w->GetActiveDocument() : nullptr;
    const int drawsBefore = reused ? reused->DrawCount() : 0;
    const int snapshotsBefore = reused ? reused->UndoHistory().Taken() : 0;
    ASSERT_TRUE(w->OpenDocument(path, false)) << k.name;
    TfrmDoc* doc = w->GetActiveDocument();
    EXPECT_EQ(doc == reused, first) << k.name;
    EXPECT_EQ(doc->Label().FCurrentSide, k.part) << k.name;
    EXPECT_EQ(doc->DrawCount() - drawsBefore, 1) << k.name;
    EXPECT_EQ(doc->UndoHistory().Taken() - snapshotsBefore, 1) << k.name;
    EXPECT_EQ(doc->UndoCount(), 1) << k.name;
    EXPECT_FALSE(doc->CanUndo()) << k.name;
    first = false;
  }
}

TEST(MainWindow, OpenReusesTheUntouchedUntitledTabThenAddsTabs) {
  Corner c;
  const QString a = c.WriteDesign(QStringLiteral("a.vrx"));
  auto w = c.Window();
  TfrmDoc* first = w->GetActiveDocument();
  ASSERT_TRUE(w->OpenDocument(a, false));
  EXPECT_EQ(w->DocumentCount(), 1);
  EXPECT_EQ(w->GetActiveDocument(), first);
  EXPECT_EQ(first->FileName(), a);
  EXPECT_EQ(first->Label().FFileName, a);
  EXPECT_EQ(w->TabBar()->tabText(0), QStringLiteral("a.vrx"));
  EXPECT_TRUE(w->windowTitle().contains(QLatin1String("a.vrx")));
  // The same design again: a second, independent copy.
  ASSERT_TRUE(w->OpenDocument(a, false));
  EXPECT_EQ(w->DocumentCount(), 2);
  EXPECT_NE(w->GetActiveDocument(), first);
  EXPECT_EQ(w->TabBar()->currentIndex(), 1);
  ExpectConsistent(*w);
  // The history starts at the design as loaded.
  EXPECT_EQ(w->GetActiveDocument()->UndoCount(), 1);
  EXPECT_FALSE(w->GetActiveDocument()->CanUndo());
}

TEST(MainWindow, OpensTheFirstUsedPart) {
  Corner c;
  const QString back = c.WriteDesign(QStringLiteral("back.vrx"), siBack, 2);
  auto w = c.Window();
  ASSERT_TRUE(w->OpenDocument(back, false));
  EXPECT_EQ(w->GetActiveDocument()->Label().FCurrentSide, siBack);
}

TEST(MainWindow, NewFromTemplateAlwaysAddsAnUntitledTab) {
  Corner c;
  auto w = c.Window();
  {
    ScopedFileAnswers files({QStringLiteral(QUILLORA_SOURCE_DIR "/resources/Templates/Jewel Case.vpz")});
    w->ANewFromTemplateExecute();
  }
  ASSERT_EQ(w->DocumentCount(), 2);
  TfrmDoc* doc = w->GetActiveDocument();
  EXPECT_TRUE(doc->FileName().isEmpty());
  EXPECT_FALSE(doc->Modified());
  EXPECT_GT(ObjectsOn(doc, siFront), 0);
  EXPECT_TRUE(w->TabBar()->tabText(1).startsWith(QLatin1String("Untitled")));
  EXPECT_NE(w->TabBar()->tabText(0), w->TabBar()->tabText(1));
  EXPECT_EQ(w->RecentFiles().Count(), 0);
  // A template that is gone gives an empty untitled design.
  ASSERT_TRUE(w->OpenDocument(c.Path(QStringLiteral("gone.vpz")), true));
  EXPECT_EQ(w->DocumentCount(), 3);
  EXPECT_TRUE(w->GetActiveDocument()->IsEmpty());
  ExpectConsistent(*w);
}

// Every stream of the corpus opens exactly when the model reads it; when it does not, the
// user hears why and nothing open changes.
TEST(MainWindow, OpensEveryReadableCorpusStreamAndRefusesTheRest) {
  Corner c;
  const QString keep = c.WriteDesign(QStringLiteral("keep.vrx"), siFront, 3);
  auto w = c.Window();
  ASSERT_TRUE(w->OpenDocument(keep, false));
  const QByteArray keptBytes = w->GetActiveDocument()->DesignFileBytes();
  int opened = 0, refused = 0, old = 0;
  QDirIterator it(testsupport::ProjectFixturesDir() + QStringLiteral("/document-corpus"), QDir::Files);
  while (it.hasNext()) {
    const QString path = it.next();
    const QByteArray bytes = FileBytes(path);
    bool readable = true;
    try {
      TCDLabel probe;
      probe.LoadFromStream(bytes, false);
    } catch (const std::exception&) {
      readable = false;
    }
    const int before = w->DocumentCount();
    TfrmDoc* active = w->GetActiveDocument();
    if (readable) {
      ScopedMessageAnswers quiet({}, true);
      EXPECT_TRUE(w->OpenDocument(path, false)) << path.toStdString();
      EXPECT_EQ(w->DocumentCount(), before + 1);
      EXPECT_EQ(w->GetActiveDocument()->FileName(), path);
      ++opened;
      if (bytes.mid(1, 8) == "Veltrane") ++old;
    } else {
      ScopedMessageAnswers answers({mrOk});
      EXPECT_FALSE(w->OpenDocument(path, false)) << path.toStdString();
      EXPECT_EQ(answers.types.front(), dialogs::mtError);
      EXPECT_EQ(w->DocumentCount(), before);
      EXPECT_EQ(w->GetActiveDocument(), active);
      ++refused;
    }
    ExpectConsistent(*w);
  }
  EXPECT_GT(opened, 0);
  EXPECT_GT(old, 0) << "no old-format design in the corpus";
  EXPECT_GT(refused, 0);
  EXPECT_EQ(w->GetDocument(0)->DesignFileBytes(), keptBytes);
  // Close them all without questions (nothing was changed).
  ScopedMessageAnswers none({});
  w->close();
}

TEST(MainWindow, AFailedOpenIntoTheEmptyTabLeavesItEmptyAndUntitled) {
  Corner c;
  QFile bad(c.Path(QStringLiteral("bad.vrx")));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  TCDLabel label;
  label.GetSide(siFront)->FObjects->Add(new TCDText(label.GetSide(siFront)));
  const QByteArray whole = label.SaveToBytes(false);
  bad.write(whole.left(whole.size() - 40));  // a design cut short
  bad.close();
  auto w = c.Window();
  TfrmDoc* doc = w->GetActiveDocument();
  // The window repaints behind the message (it is not frozen while the user reads it).
  bool paintingWhileAsked = false;
  {
    ScopedMessageAnswers answers({mrOk});
    answers.whenAsked = [&](const QString&) { paintingWhileAsked = w->updatesEnabled(); };
    EXPECT_FALSE(w->OpenDocument(bad.fileName(), false));
    EXPECT_EQ(answers.texts.size(), 1u);
  }
  EXPECT_TRUE(paintingWhileAsked);
  EXPECT_EQ(w->DocumentCount(), 1);
  EXPECT_EQ(w->GetActiveDocument(), doc);
  EXPECT_TRUE(doc->IsEmpty());
  EXPECT_TRUE(doc->FileName().isEmpty());
  EXPECT_FALSE(doc->Modified());
  ExpectConsistent(*w);
}

TEST(MainWindow, AMissingDesignIsNamedAndNothingOpens) {
  Corner c;
  auto w = c.Window();
  const QString missing = c.Path(QStringLiteral("missing.vrx"));
  ScopedMessageAnswers answers({mrOk});
  EXPECT_FALSE(w->OpenDocument(missing, false));
  ASSERT_EQ(answers.texts.size(), 1u);
  EXPECT_EQ(answers.texts[0], QStringLiteral("File \"%1\" does not exist").arg(missing));
  EXPECT_EQ(w->DocumentCount(), 1);
  // A folder is no design either.
  ScopedMessageAnswers again({mrOk});
  EXPECT_FALSE(w->OpenDocument(c.dir.path(), false));
}

TEST(MainWindow, SaveAsWritesTheDesignAndNamesTheTab) {
  Corner c;
  auto w = c.Window();
  TfrmDoc* doc = w->GetActiveDocument();
  doc->Label().GetSide(siFront)->FObjects->Add(new TCDText(doc->Label().GetSide(siFront)));
  doc->SetModified(true);
  const QString target = c.Path(QStringLiteral("saved"));
  {
    ScopedFileAnswers files({target});
    w->ASaveExecute();  // untitled: Save runs Save As
    ASSERT_EQ(files.choices.size(), 1u);
    EXPECT_EQ(files.choices[0].defaultSuffix, QStringLiteral("vrx"));
  }
  const QString saved = target + QStringLiteral(".vrx");
  EXPECT_EQ(doc->FileName(), saved);
  EXPECT_FALSE(doc->Modified());
  EXPECT_EQ(w->TabBar()->tabText(0), QStringLiteral("saved.vrx"));
  TCDLabel back;
  back.LoadFromStream(FileBytes(saved), false);
  EXPECT_EQ(back.GetSide(siFront)->FObjects->GetCount(), 1);
  // Save As under another name puts the earlier name on the recent files.
  const QString other = c.Path(QStringLiteral("other.vrx"));
  {
    ScopedFileAnswers files({other});
    w->ASaveAsExecute();
    EXPECT_EQ(files.choices[0].fileName, saved);
  }
  EXPECT_EQ(doc->FileName(), other);
  EXPECT_EQ(w->RecentFiles().Items(), QStringList{saved});
  // A cancelled chooser changes nothing.
  {
    ScopedFileAnswers files({QString()});
    w->ASaveAsExecute();
  }
  EXPECT_EQ(doc->FileName(), other);
}

TEST(MainWindow, AFailedSaveKeepsTheEarlierFileAndTheChanges) {
  Corner c;
  const QString good = c.WriteDesign(QStringLiteral("good.vrx"), siFront, 2);
  const QByteArray goodBytes = FileBytes(good);
  // A file standing where the folder should be: no one, not even root, writes below it.
  QFile blocker(c.Path(QStringLiteral("blocker")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  auto w = c.Window();
  ASSERT_TRUE(w->OpenDocument(good, false));
  TfrmDoc* doc = w->GetActiveDocument();
  doc->Label().GetSide(siFront)->FObjects->Add(new TCDText(doc->Label().GetSide(siFront)));
  doc->SetModified(true);
  const int undoCount = doc->UndoCount();
  {
    ScopedFileAnswers files({c.Path(QStringLiteral("blocker/new.vrx"))});
    ScopedMessageAnswers answers({mrOk});
    w->ASaveAsExecute();
    EXPECT_EQ(answers.types.front(), dialogs::mtError);
  }
  EXPECT_EQ(doc->FileName(), good);
  EXPECT_TRUE(doc->Modified());
  EXPECT_EQ(doc->UndoCount(), undoCount) << "the history went with a save that failed";
  EXPECT_EQ(FileBytes(good), goodBytes);
  EXPECT_EQ(w->RecentFiles().Count(), 0);
  ScopedMessageAnswers no({mrNo}, true);
  w->close();
}

// The disc fills up at the last write of a small design, which the file layer holds in its own
// buffer until the end: Save and Save As report the system's reason, the earlier file stays
// byte for byte, no empty file is left under the new name, and the design keeps its changes.
TEST(MainWindow, ASaveOnAFullDiscKeepsTheEarlierFileAndTheChanges) {
  Corner c;
  const QString good = c.WriteDesign(QStringLiteral("good.vrx"), siFront, 2);
  const QByteArray goodBytes = FileBytes(good);
  ASSERT_LT(goodBytes.size(), 16 * 1024);
  auto w = c.Window();
  ASSERT_TRUE(w->OpenDocument(good, false));
  TfrmDoc* doc = w->GetActiveDocument();
  doc->Label().GetSide(siFront)->FObjects->Add(new TCDText(doc->Label().GetSide(siFront)));
  doc->SetModified(true);
  const int undoCount = doc->UndoCount();
  const QString tab = w->TabBar()->tabText(0);
  const QString fresh = c.Path(QStringLiteral("fresh.vrx"));
  for (const bool saveAs : {false, true}) {
    SCOPED_TRACE(saveAs ? "Save As" : "Save");
    ScopedFileAnswers files(saveAs ? std::deque<QString>{fresh} : std::deque<QString>{});
    ScopedMessageAnswers answers({mrOk});
    {
      testsupport::FileSizeLimit limit(goodBytes.size() / 2);
      ASSERT_TRUE(limit.Active());
      if (saveAs)
        w->ASaveAsExecute();
      else
        w->ASaveExecute();
    }
    ASSERT_EQ(answers.types.size(), 1u);
    EXPECT_EQ(answers.types.front(), dialogs::mtError);
    EXPECT_TRUE(answers.texts.front().contains(QString::fromLocal8Bit(strerror(EFBIG))))
        << answers.texts.front().toStdString();
    EXPECT_EQ(doc->FileName(), good);
    EXPECT_TRUE(doc->Modified());
    EXPECT_EQ(w->TabBar()->tabText(0), tab);
    EXPECT_EQ(doc->UndoCount(), undoCount) << "the history went with a save that failed";
    EXPECT_EQ(FileBytes(good), goodBytes);
    EXPECT_FALSE(QFileInfo::exists(fresh));
  }
  // With room again the same Save writes the changed design.
  w->ASaveExecute();
  EXPECT_FALSE(doc->Modified());
  TCDLabel back;
  back.LoadFromStream(FileBytes(good), false);
  EXPECT_EQ(back.GetSide(siFront)->FObjects->GetCount(), 3);
}

// Designs whose names the system keeps as written: a name of the full length a folder allows
// (the save's temporary file must not be longer), and a name or a folder that is not valid
// UTF-8, as the command line or a file chooser hands it over (U+FFFD for each byte it cannot
// read). Each opens, and Save writes it where it is.
TEST(MainWindow, DesignsWithLongOrForeignNamesOpenAndSaveWhereTheyAre) {
  Corner c;
  const QByteArray root = QFile::encodeName(c.dir.path());
  const struct {
    const char* what;
    QByteArray folder;  // under the corner, made by the test; empty: the corner itself
    QByteArray name;
  } cases[] = {
      {"a name of 255 bytes", "", QByteArray(251, 'd') + ".vrx"},
      {"a name of 249 bytes in UTF-8", "", QByteArray(122, 'e') + "\xc3\xa9" + QByteArray(121, 'f') + ".vrx"},
      {"a Latin-1 name", "", "caf\xe9.vrx"},
      {"a Latin-1 folder", "d\xf6rt", "design.vrx"},
  };
  auto w = c.Window();
  const QByteArray design = FileBytes(c.WriteDesign(QStringLiteral("source.vrx")));
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    QByteArray folder = root;
    if (!k.folder.isEmpty()) {
      folder += "/" + k.folder;
      ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    }
    const QByteArray native = folder + "/" + k.name;
    {
      const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      ASSERT_GE(fd, 0) << strerror(errno);
      ASSERT_EQ(::write(fd, design.constData(), size_t(design.size())), design.size());
      ::close(fd);
    }
    const QString path = QFile::decodeName(native);
    ScopedMessageAnswers none({});
    ASSERT_TRUE(w->OpenDocument(path, false));
    TfrmDoc* doc = w->GetActiveDocument();
    EXPECT_EQ(doc->FileName(), path);
    TCDSide* front = doc->Label().GetSide(siFront);
    {
      TDocEdit edit(*doc, TDocChange::Objects);
      front->FObjects->Add(new TCDText(front));
      edit.Changed();
    }
    w->ASaveExecute();
    EXPECT_FALSE(doc->Modified());
    // The file itself was replaced, keeping its permissions; no file was made beside it.
    struct stat st {};
    ASSERT_EQ(::stat(native.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    TCDLabel back;
    back.LoadFromStream(testsupport::ReadNativeFileBytes(native), false);
    EXPECT_EQ(back.GetSide(siFront)->FObjects->GetCount(), 2);
    if (DIR* d = ::opendir(folder.constData())) {
      while (const dirent* e = ::readdir(d)) {
        const QByteArray entry(e->d_name);
        EXPECT_FALSE(entry.contains("\xef\xbf\xbd") || entry.startsWith(".qtmp")) << entry.toHex().toStdString();
      }
      ::closedir(d);
    }
  }
}

struct CloseCase {
  const char* name;
  int answer;
  bool closes;
  bool saved;
};

TEST(MainWindow, CloseAsksAboutAModifiedDesign) {
  const CloseCase cases[] = {
      {"Cancel keeps the tab", mrCancel, false, false},
      {"No closes without saving", mrNo, true, false},
      {"Yes saves and closes", mrYes, true, true},
  };
  for (const CloseCase& k : cases) {
    SCOPED_TRACE(k.name);
    Corner c;
    const QString a = c.WriteDesign(QStringLiteral("a.vrx"));
    const QString b = c.WriteDesign(QStringLiteral("b.vrx"), siFront, 2);
    const QByteArray before = FileBytes(a);
    auto w = c.Window();
    ASSERT_TRUE(w->OpenDocument(a, false));
    ASSERT_TRUE(w->OpenDocument(b, false));
    w->TabBar()->setCurrentIndex(0);
    TfrmDoc* doc = w->GetActiveDocument();
    doc->Label().GetSide(siInside)->FObjects->Add(new TCDText(doc->Label().GetSide(siInside)));
    doc->SetModified(true);
    {
      ScopedMessageAnswers answers({k.answer});
      w->ACloseExecute();
      EXPECT_EQ(answers.types.front(), dialogs::mtConfirmation);
    }
    EXPECT_EQ(w->DocumentCount(), k.closes ? 1 : 2);
    ExpectConsistent(*w);
    EXPECT_EQ(FileBytes(a) != before, k.saved);
    // A titled design that closes goes to the top of the recent files.
    EXPECT_EQ(w->RecentFiles().Items().value(0) == a, k.closes);
    ScopedMessageAnswers rest(k.closes ? std::deque<int>{} : std::deque<int>{mrNo}, true);
    w->close();
  }
}

TEST(MainWindow, YesOnAnUntitledDesignWhoseSaveIsCancelledKeepsIt) {
  Corner c;
  auto w = c.Window();
  TfrmDoc* doc = w->GetActiveDocument();
  doc->SetModified(true);
  {
    ScopedMessageAnswers answers({mrYes});
    ScopedFileAnswers files({QString()});
    w->ACloseExecute();
  }
  EXPECT_EQ(w->DocumentCount(), 1);
  EXPECT_EQ(w->GetActiveDocument(), doc);
  EXPECT_TRUE(doc->Modified());
  ScopedMessageAnswers rest({mrNo});
  w->close();
}

TEST(MainWindow, ClosingTheLastTabLeavesANewUntitledDesign) {
  Corner c;
  const QString a = c.WriteDesign(QStringLiteral("a.vrx"));
  auto w = c.Window();
  ASSERT_TRUE(w->OpenDocument(a, false));
  TfrmDoc* old = w->GetActiveDocument();
  w->ACloseExecute();
  ASSERT_EQ(w->DocumentCount(), 1);
  (void)old;
  EXPECT_TRUE(w->GetActiveDocument()->FileName().isEmpty());
  EXPECT_TRUE(w->GetActiveDocument()->IsEmpty());
  ExpectConsistent(*w);
  EXPECT_EQ(w->RecentFiles().Items(), QStringList{a});
  // Opening it again takes it off the list.
  ASSERT_TRUE(w->OpenDocument(a, false));
  EXPECT_EQ(w->RecentFiles().Count(), 0);
}

TEST(MainWindow, ExitAsksOnlyAboutModifiedDesigns) {
  Corner c;
  const QString a = c.WriteDesign(QStringLiteral("a.vrx"));
  auto w = c.Window(true);
  ASSERT_TRUE(w->OpenDocument(a, false));
  w->ANewExecute();
  {
    ScopedMessageAnswers none({});
    EXPECT_TRUE(w->FormCloseQuery());
  }
  w->GetDocument(0)->SetModified(true);
  w->TabBar()->setCurrentIndex(1);
  {
    ScopedMessageAnswers answers({mrCancel});
    w->Action(QStringLiteral("AExit"))->trigger();
    EXPECT_TRUE(w->isVisible()) << "Cancel must keep the program running";
    EXPECT_EQ(w->TabBar()->currentIndex(), 0) << "the modified design's tab is shown first";
  }
  {
    ScopedMessageAnswers answers({mrNo});
    w->Action(QStringLiteral("AExit"))->trigger();
  }
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->DocumentCount(), 0);
}

TEST(MainWindow, RecentFilesKeepNineAndDropAMissingOneWithAWord) {
  Corner c;
  auto w = c.Window();
  QStringList paths;
  for (int i = 0; i < 10; ++i) {
    paths << c.WriteDesign(QStringLiteral("d%1.vrx").arg(i));
    w->AddToRecentFiles(paths.last());
  }
  ASSERT_EQ(w->RecentFiles().Count(), 9);
  EXPECT_EQ(w->RecentFiles().Items().first(), paths[9]);
  EXPECT_FALSE(w->RecentFiles().Items().contains(paths[0]));
  EXPECT_EQ(w->RecentMenu()->actions().size(), 9);
  // An entry whose file is gone leaves the list, with a message that names it.
  QFile::remove(paths[5]);
  {
    ScopedMessageAnswers answers({mrOk});
    w->MRUListClick(paths[5]);
    EXPECT_TRUE(answers.texts.front().contains(paths[5]));
  }
  EXPECT_EQ(w->RecentFiles().Count(), 8);
  EXPECT_EQ(w->DocumentCount(), 1);
  // A click on an entry that is there opens it (into the untouched tab) and takes it off.
  w->RecentMenu()->actions().first()->trigger();
  EXPECT_EQ(w->GetActiveDocument()->FileName(), paths[9]);
  EXPECT_EQ(w->RecentFiles().Count(), 7);
  w->close();
  // The list comes back at the next start, in its order; the design just closed leads.
  auto again = c.Window();
  EXPECT_EQ(again->RecentFiles().Count(), 8);
  EXPECT_EQ(again->RecentFiles().Items().first(), paths[9]);
}

// At the first start the image browser's dock is wide enough for both its toolbars: no
// command (Favorites among them) is hidden behind a toolbar's extension button.
TEST(MainWindow, TheImageBrowserStartsWideEnoughForItsToolbars) {
  Corner c;
  auto w = c.Window(true);
  QApplication::processEvents();
  auto* dock = FindByName<QDockWidget>(w, QStringLiteral("TBImageBrowser"));
  ASSERT_TRUE(dock && dock->isVisible());
  int shown = 0;
  for (QToolBar* bar : dock->findChildren<QToolBar*>()) {
    if (!bar->isVisible()) continue;  // the web page's bar while the folders are shown
    ++shown;
    EXPECT_GE(bar->width(), bar->sizeHint().width()) << bar->objectName().toStdString();
  }
  EXPECT_GT(shown, 0);
  EXPECT_GE(dock->width(), 260);
}

TEST(MainWindow, ToolbarsWindowAndSettingsComeBackAtTheNextStart) {
  Corner c;
  {
    auto w = c.Window(true);
    FindByName<QToolBar>(w, QStringLiteral("TBEditToolbar"))->hide();
    FindByName<QToolBar>(w, QStringLiteral("TBViewToolbar"))->show();
    FindByName<QDockWidget>(w, QStringLiteral("TBImageBrowser"))->hide();
    w->setGeometry(40, 50, 900, 640);
    w->Action(QStringLiteral("ALockRatio"))->trigger();  // on at first: now off
    w->close();
  }
  {
    TRegistryCenter rc(c.StoreFile());
    settings::SetupProgramSettings(rc);
    rc.LoadValues();
    EXPECT_FALSE(rc.Values().GetFlag(QStringLiteral("LastLockRatio")));
    EXPECT_EQ(rc.Values().GetString(QStringLiteral("Style")), QStringLiteral("Vista"));
    EXPECT_TRUE(rc.ReadBinary(QStringLiteral("\\Toolbars\\Free"), QStringLiteral("State")).has_value());
  }
  auto w = c.Window(true);
  EXPECT_TRUE(FindByName<QToolBar>(w, QStringLiteral("TBEditToolbar"))->isHidden());
  EXPECT_FALSE(FindByName<QToolBar>(w, QStringLiteral("TBViewToolbar"))->isHidden());
  EXPECT_FALSE(FindByName<QToolBar>(w, QStringLiteral("TBMainToolbar"))->isHidden());
  EXPECT_TRUE(FindByName<QDockWidget>(w, QStringLiteral("TBImageBrowser"))->isHidden());
  EXPECT_EQ(w->size(), QSize(900, 640));
  EXPECT_FALSE(w->Action(QStringLiteral("ALockRatio"))->isChecked());
}

// A toolbox floated beside the design comes back there at the next start: a window of the main
// window's own, shown once the main window is on the screen (one shown before the window it
// belongs to ends behind it). The tutorial's first balloon, which hangs left of the toolbox's
// list, stays inside the screen when the toolbox lies at the screen's left edge.
TEST(MainWindow, AFloatingToolboxComesBackWhereItWasLeftAboveTheWindowAndItsBalloonOnTheScreen) {
  Corner c;
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QPoint left = screen.topLeft() + QPoint(screen.width() / 3, screen.height() / 5);
  {
    auto w = c.Window(true);
    auto* toolbox = testsupport::FindByName<QDockWidget>(w, "TBToolbox");
    toolbox->setFloating(true);
    toolbox->move(left);
    QApplication::processEvents();
    ASSERT_EQ(toolbox->frameGeometry().topLeft(), left);
    w->close();
  }
  auto w = c.Window(false);
  auto* toolbox = testsupport::FindByName<QDockWidget>(w, "TBToolbox");
  // Whether the main window was on the screen when the toolbox last came up.
  struct ShowWatch : QObject {
    QWidget* window = nullptr;
    bool windowShown = false;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Show) windowShown = window->windowHandle() && window->windowHandle()->isVisible();
      return false;
    }
  } watch;
  watch.window = w.get();
  toolbox->installEventFilter(&watch);
  w->show();
  QApplication::processEvents();
  ASSERT_TRUE(toolbox->isFloating());
  ASSERT_TRUE(toolbox->isVisible());
  EXPECT_TRUE(watch.windowShown) << "the toolbox came up before its main window";
  EXPECT_EQ(toolbox->frameGeometry().topLeft(), left);
  ASSERT_NE(toolbox->windowHandle(), nullptr);
  EXPECT_EQ(toolbox->windowHandle()->transientParent(), w->windowHandle());
  toolbox->move(screen.topLeft() + QPoint(0, 60));
  QApplication::processEvents();
  w->Action(QStringLiteral("ATutorial"))->trigger();
  ASSERT_NE(TutorialBalloon(), nullptr);
  ASSERT_EQ(TutorialBalloon()->Current(), 0) << "the first tip points into the toolbox";
  EXPECT_TRUE(screen.contains(TutorialBalloon()->frameGeometry()))
      << TutorialBalloon()->frameGeometry().x() << "," << TutorialBalloon()->frameGeometry().y();
  CloseTutorial();
}

TEST(MainWindow, ZoomBoxReadsAndClampsItsText) {
  struct Case { const char* text; int zoom; };
  const Case cases[] = {{"100%", 100}, {"150", 150}, {"abc", 25}, {"1000", 500},
                        {"12.5%", 25}, {"62.5", 62}, {"", 25}, {"-40", 25}};
  for (const Case& k : cases)
    EXPECT_EQ(TfrmVeltraneMain::ParseZoomText(QLatin1String(k.text)), k.zoom) << k.text;
  Corner c;
  auto w = c.Window();
  TfrmDoc* doc = w->GetActiveDocument();
  w->SetZoom(110);
  w->Action(QStringLiteral("AZoomIn"))->trigger();
  EXPECT_EQ(doc->Label().FZoom, 125);
  w->SetZoom(500);
  w->Action(QStringLiteral("AZoomIn"))->trigger();
  EXPECT_EQ(doc->Label().FZoom, 500);
  w->SetZoom(25);
  w->Action(QStringLiteral("AZoomOut"))->trigger();
  EXPECT_EQ(doc->Label().FZoom, 25);
}

TEST(MainWindow, ForwardedCommandsRunTheActiveDocumentsOwn) {
  Corner c;
  auto w = c.Window();
  w->ANewExecute();
  TfrmDoc* doc = w->GetActiveDocument();
  QAction* own = doc->FindAction(QStringLiteral("EditCopy1"));
  ASSERT_NE(own, nullptr);
  own->setEnabled(true);
  int runs = 0;
  QObject::connect(own, &QAction::triggered, [&runs] { ++runs; });
  QAction* mine = w->Action(QStringLiteral("EditCopy1"));
  mine->setEnabled(true);
  mine->trigger();
  EXPECT_EQ(runs, 1);
  // Only the main window's command carries the key: a key bound twice would run neither.
  EXPECT_FALSE(mine->shortcut().isEmpty());
  EXPECT_TRUE(w->actions().contains(mine));
  EXPECT_FALSE(doc->actions().contains(own)) << "the document's command would take the key too";
  // A forwarded command the document has no command for stays disabled.
  if (!doc->FindAction(QStringLiteral("AInsertCircledText"))) {
    EXPECT_FALSE(w->Action(QStringLiteral("AInsertCircledText"))->isEnabled());
  }
  // The other document's command is not run.
  w->TabBar()->setCurrentIndex(0);
  mine->setEnabled(true);
  mine->trigger();
  EXPECT_EQ(runs, 1);
}

TEST(MainWindow, EveryCommandHasItsOwnSerbianCaption) {
  Corner c;
  auto w = c.Window();
  QHash<QString, QString> english;
  for (QAction* a : w->Actions()) english.insert(a->objectName(), a->text());
  ASSERT_TRUE(lang::SetCurrentLanguage(lang::kSerbian));
  actions::TranslateActions(w->Actions());
  for (QAction* a : w->Actions()) {
    EXPECT_FALSE(a->text().isEmpty()) << a->objectName().toStdString();
    EXPECT_NE(a->text(), english.value(a->objectName())) << a->objectName().toStdString();
  }
  EXPECT_EQ(w->Action(QStringLiteral("ANew"))->text(), QStringLiteral("&Novi"));
  lang::SetCurrentLanguage(lang::kEnglish);
  actions::TranslateActions(w->Actions());
  EXPECT_EQ(w->Action(QStringLiteral("ANew"))->text(), QStringLiteral("&New"));
}

// The toolbox dock holds the toolbox, and it follows the selection of the active design.
TEST(MainWindow, TheToolboxFollowsTheActiveDesignsSelection) {
  Corner c;
  auto w = c.Window();
  ASSERT_TRUE(w->OpenDocument(c.WriteDesign(QStringLiteral("one.vrx")), false));
  TfrmDoc* doc = w->GetActiveDocument();
  auto* bold = FindByName<QWidget>(w, QStringLiteral("btnFontBold"));
  ASSERT_NE(bold, nullptr) << "no toolbox in the dock";
  doc->RefreshToolbox();
  EXPECT_FALSE(bold->isEnabled());
  TCDSide* front = doc->Label().GetSide(siFront);
  ASSERT_GT(front->FObjects->GetCount(), 0);
  front->FObjects->GetItem(0)->SetSelected(true);
  doc->RefreshToolbox();
  EXPECT_TRUE(bold->isEnabled());
}

// A click on a design's tab activates the design: the toolbox follows its selection, and an
// untitled design takes the smallest "Untitled" number no other open design has.
TEST(MainWindow, AClickedTabActivatesItsDesign) {
  Corner c;
  auto w = c.Window(true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  w->ANewExecute();
  w->ANewExecute();
  ASSERT_EQ(w->DocumentCount(), 3);
  TmbTBXJvTabBar* tabs = w->TabBar();
  ASSERT_EQ(tabs->tabText(2), QStringLiteral("Untitled3"));
  // The first design has a picture selected, the second a circled text, the third nothing.
  doctest::AddPicture(w->GetDocument(0)->Label().GetSide(siFront), {20, 20, 120, 90})->SetSelected(true);
  TCDSide* second = w->GetDocument(1)->Label().GetSide(siFront);
  auto* circled = new TCDCircledText(second);
  circled->SetBounds({20, 20, 200, 200});
  second->FObjects->Add(circled);
  circled->SetSelected(true);

  const auto enabled = [&w](const char* panel) {
    return FindByName<TmbTBXExpandablePanel>(w.get(), panel)->Content()->isEnabled();
  };
  struct Case {
    int tab;
    bool effects, text, picture;
  };
  for (const Case& k : {Case{0, true, false, true}, Case{2, false, false, false},
                        Case{1, true, true, false}, Case{2, false, false, false}}) {
    SCOPED_TRACE(k.tab);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(k.tab).center());
    ASSERT_EQ(tabs->currentIndex(), k.tab);
    ASSERT_EQ(w->GetActiveDocument(), w->GetDocument(k.tab));
    EXPECT_EQ(enabled("tboxEffects"), k.effects);
    EXPECT_EQ(enabled("tboxText"), k.text);
    EXPECT_EQ(enabled("tboxPicture"), k.picture);
    EXPECT_FALSE(enabled("tboxShape"));
  }

  // Untitled1 is closed by its tab's close button: the design shown next takes its name, and a
  // click on the third design's tab names it by the number now free.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
  TfrmDoc* third = w->GetDocument(2);
  const QPoint close = tabs->Painter()->GetCloseRect(tabs->tabRect(0)).center();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, close);
  ASSERT_EQ(w->DocumentCount(), 2);
  ExpectConsistent(*w);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("Untitled1"));
  EXPECT_EQ(w->GetDocument(0)->windowTitle(), QStringLiteral("Untitled1"));
  ASSERT_EQ(w->GetDocument(1), third);
  EXPECT_EQ(tabs->tabText(1), QStringLiteral("Untitled3"));
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  ASSERT_EQ(w->GetActiveDocument(), third);
  EXPECT_EQ(tabs->tabText(1), QStringLiteral("Untitled2"));
  EXPECT_EQ(third->windowTitle(), QStringLiteral("Untitled2"));
  EXPECT_EQ(third->Label().FFileName, QStringLiteral("Untitled2"));
  EXPECT_TRUE(third->FileName().isEmpty());
}
