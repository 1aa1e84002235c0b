// The design's undo history: its bounds, redo states, the picture cache it keeps, and what a
// save does to it.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "core/document/front_side.h"
#include "core/objects/cd_text.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/test_support.h"
#include "tests/workspace/doc_support.h"
#include "workspace/document/undo_history.h"

using namespace doctest;

namespace {

int TextCount(const TCDLabel& label) { return label.GetSide(siFront)->FObjects->GetCount(); }

struct UndoFixture : ::testing::Test {
  FakeDocHost docHost;
  TestLabelHost settings;
  TCDLabel label;  // no view
  TUndoHistory history{label};
};

TEST_F(UndoFixture, FortyChangesKeepThirtyUndoSteps) {
  settings.ints[QStringLiteral("MaxUndoLevel")] = 30;
  history.Start();
  for (int i = 0; i < 40; ++i) {
    AddText(label.GetSide(siFront), {10, 10 + i, 50, 30 + i});
    history.Push();
  }
  EXPECT_EQ(history.Count(), 31);
  EXPECT_EQ(history.Pos(), 31);
  int steps = 0;
  while (history.Undo()) ++steps;
  EXPECT_EQ(steps, 30);
  EXPECT_FALSE(history.CanUndo());
  EXPECT_EQ(TextCount(label), 10);  // the state after the tenth change is the oldest kept
  EXPECT_TRUE(history.Redo());
  EXPECT_EQ(TextCount(label), 11);
}

TEST_F(UndoFixture, AChangeAfterUndoDropsTheRedoStates) {
  history.Start();
  for (int i = 0; i < 4; ++i) {
    AddText(label.GetSide(siFront), {10, 10, 50, 30});
    history.Push();
  }
  ASSERT_TRUE(history.Undo());
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(history.CanRedo());
  EXPECT_EQ(TextCount(label), 2);
  AddText(label.GetSide(siFront), {60, 10, 90, 30});
  history.Push();
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.Count(), 4);
  EXPECT_EQ(history.Pos(), 4);
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(TextCount(label), 2);
}

// Texts loaded back by undo share their parsed documents with the texts of other snapshots: an
// edit after an undo, and the undo of it, each give back exactly the text of their state.
TEST_F(UndoFixture, UndoAfterATextEditRestoresTheOldText) {
  TCDSide* front = label.GetSide(siFront);
  for (int i = 0; i < 3; ++i) AddText(front, {10, 10 + 30 * i, 80, 30 + 30 * i}, QStringLiteral("Same"));
  history.Start();
  const QByteArray start = label.SaveToBytes(false);
  auto textAt = [&](int i) { return static_cast<TCDText*>(front->FObjects->GetItem(i)); };
  textAt(1)->GetRichEdit().SetSelection(0, 4);
  textAt(1)->GetRichEdit().InsertText(QStringLiteral("Changed"));
  history.Push();
  const QByteArray edited = label.SaveToBytes(false);
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(textAt(1)->GetText(), QStringLiteral("Same"));
  EXPECT_EQ(label.SaveToBytes(false), start);
  // An edit of one of the texts loaded back changes that text alone.
  textAt(0)->SetText(QStringLiteral("Other"));
  EXPECT_EQ(textAt(1)->GetText(), QStringLiteral("Same"));
  EXPECT_EQ(textAt(2)->GetText(), QStringLiteral("Same"));
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(textAt(0)->GetText(), QStringLiteral("Same"));
  EXPECT_EQ(textAt(1)->GetText(), QStringLiteral("Changed"));
  EXPECT_EQ(label.SaveToBytes(false), edited);
  EXPECT_EQ(label.SaveToBytes(true), history.Snapshot(1));
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(label.SaveToBytes(true), history.Snapshot(0));
}

// An unchecked setting: the history keeps 1 <= position <= count <= level + 1 whatever it holds.
TEST_F(UndoFixture, AnyMaxUndoLevelKeepsTheInvariants) {
  struct Case {
    int setting;
    int expectedCount;  // after 12 changes on a fresh history
  };
  for (const Case& c : {Case{0, 1}, Case{-5, 1}, Case{-2147483647 - 1, 1}, Case{1, 2},
                        Case{2147483647, 13}, Case{5, 6}}) {
    SCOPED_TRACE(c.setting);
    settings.ints[QStringLiteral("MaxUndoLevel")] = c.setting;
    TCDLabel l;
    TUndoHistory h(l);
    h.Start();
    for (int i = 0; i < 12; ++i) {
      AddText(l.GetSide(siFront), {10, 10, 50, 30});
      h.Push();
      ASSERT_GE(h.Pos(), 1);
      ASSERT_LE(h.Pos(), h.Count());
      ASSERT_LE(h.Count(), TUndoHistory::MaxUndoLevel() + 1);
    }
    EXPECT_EQ(h.Count(), c.expectedCount);
    EXPECT_EQ(h.CanUndo(), c.expectedCount > 1);
    EXPECT_FALSE(h.CanRedo());
  }
}

// Every picture edit copies the picture into the cache; copies that only dropped snapshots
// reached are released, so the cache never holds more than the history can reach.
TEST_F(UndoFixture, PictureEditsDoNotGrowTheCacheBeyondTheHistory) {
  settings.ints[QStringLiteral("MaxUndoLevel")] = 30;
  TCDImage* picture = AddPicture(label.GetSide(siFront), {0, 0, 64, 48}, 640, 480);
  history.Start();
  const QImage original = picture->Graphic()->Image();
  for (int i = 0; i < 100; ++i) {
    picture->Rotate(1);
    history.Push();
    ASSERT_LE(history.HeldCacheEntries(), history.Count());
    ASSERT_LE(static_cast<int>(label.FImageCache.size()), history.Count() + 1);
  }
  EXPECT_EQ(history.Count(), 31);
  // Every state that can be undone to still has its picture.
  int steps = 0;
  while (history.Undo()) {
    ++steps;
    auto* p = dynamic_cast<TCDImage*>(label.GetSide(siFront)->FObjects->GetItem(0));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->HasPicture());
  }
  EXPECT_EQ(steps, 30);
  // 70 turns by 180 degrees: the original picture again.
  auto* p = dynamic_cast<TCDImage*>(label.GetSide(siFront)->FObjects->GetItem(0));
  EXPECT_EQ(p->Graphic()->Image().convertToFormat(QImage::Format_RGB32),
            original.convertToFormat(QImage::Format_RGB32));
}

// Undo after redo states were dropped: the released copies belonged only to those states.
TEST_F(UndoFixture, DroppedRedoStatesReleaseTheirPictures) {
  TCDImage* picture = AddPicture(label.GetSide(siFront), {0, 0, 64, 48});
  history.Start();
  for (int i = 0; i < 5; ++i) {
    picture->Rotate(1);
    history.Push();
  }
  const int heldBefore = history.HeldCacheEntries();
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(history.Undo());
  AddText(label.GetSide(siFront), {100, 10, 150, 30});
  history.Push();
  EXPECT_LT(history.HeldCacheEntries(), heldBefore);
  EXPECT_EQ(history.HeldCacheEntries(), 2);  // the first state's and the second's pictures
  ASSERT_TRUE(history.Undo());
  auto* p = dynamic_cast<TCDImage*>(label.GetSide(siFront)->FObjects->GetItem(0));
  ASSERT_TRUE(p && p->HasPicture());
}

TEST_F(UndoFixture, UndoGivesBackTheSameFileBytes) {
  QTemporaryDir dir;
  QImage png(40, 30, QImage::Format_RGB32);
  png.fill(qRgb(10, 200, 30));
  const QString pngPath = dir.filePath(QStringLiteral("p.png"));
  ASSERT_TRUE(png.save(pngPath));
  auto* picture = new TCDImage(label.GetSide(siFront));
  picture->LoadFromFile(pngPath);
  label.GetSide(siFront)->FObjects->Add(picture);
  AddText(label.GetSide(siFront), {100, 10, 150, 40}, QStringLiteral("Hello"));
  history.Start();
  const QByteArray before = label.SaveToBytes(false);

  picture->Rotate(0);
  picture->SetBounds({5, 5, 50, 50});
  label.GetSide(siFront)->FObjects->GetItem(1)->SetBounds({0, 0, 20, 20});
  history.Push();
  ASSERT_NE(label.SaveToBytes(false), before);
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(label.SaveToBytes(false), before);
}

// ---- through the window: save, modified state, lock -------------------------------------------

struct DocUndoFixture : ::testing::Test {
  FakeDocHost docHost;
  TestLabelHost settings;
  TfrmDoc* doc = nullptr;
  QTemporaryDir dir;

  void SetUp() override {
    doc = new TfrmDoc(&docHost);
    doc->setAttribute(Qt::WA_DeleteOnClose, false);
    docHost.active = doc;
    docHost.docs = {doc};
    doc->SetModified(false);
    doc->StartUndoHistory();
  }
  void TearDown() override { delete doc; }
  void Change() {
    AddText(doc->Label().GetSide(siFront), {10, 10, 60, 30});
    doc->SetModified(true);
  }
  bool UndoEnabled() { return doc->FindAction(QStringLiteral("EditUndo1"))->isEnabled(); }
  bool RedoEnabled() { return doc->FindAction(QStringLiteral("EditRedo1"))->isEnabled(); }
};

TEST_F(DocUndoFixture, NewDesignChangeUndoRedo) {
  EXPECT_FALSE(UndoEnabled());
  Change();
  EXPECT_TRUE(doc->Modified());
  EXPECT_TRUE(docHost.tabMark);
  EXPECT_TRUE(UndoEnabled());
  EXPECT_TRUE(docHost.Enabled(QStringLiteral("EditUndo1")));  // mirrored on the main window
  doc->FindAction(QStringLiteral("EditUndo1"))->trigger();
  EXPECT_TRUE(doc->IsEmpty());
  EXPECT_FALSE(UndoEnabled());
  EXPECT_TRUE(RedoEnabled());
  doc->EditRedo1Execute();
  EXPECT_EQ(TextCount(doc->Label()), 1);
}

TEST_F(DocUndoFixture, SaveWithClearUndoAfterSaveRestartsTheHistory) {
  Change();
  Change();
  doc->EditUndo1Execute();
  ASSERT_TRUE(RedoEnabled());
  doc->SaveToFile(dir.filePath(QStringLiteral("a.vrx")));
  EXPECT_FALSE(doc->Modified());
  EXPECT_FALSE(docHost.tabMark);
  EXPECT_FALSE(UndoEnabled());
  EXPECT_FALSE(RedoEnabled());
  EXPECT_EQ(doc->UndoCount(), 1);
  EXPECT_EQ(doc->UndoPos(), 1);
  EXPECT_EQ(docHost.lastCaption, QStringLiteral("a.vrx"));
  Change();
  doc->EditUndo1Execute();
  EXPECT_EQ(TextCount(doc->Label()), 1);  // back to the saved state, not past it
}

TEST_F(DocUndoFixture, SaveKeepingTheHistoryAndUndoAfterIt) {
  settings.ints[QStringLiteral("ClearUndoAfterSave")] = 0;
  settings.bools[QStringLiteral("ClearUndoAfterSave")] = false;
  Change();
  Change();
  doc->SaveToFile(dir.filePath(QStringLiteral("b.vrx")));
  EXPECT_FALSE(doc->Modified());
  EXPECT_TRUE(UndoEnabled());
  doc->EditUndo1Execute();
  EXPECT_TRUE(doc->Modified());
  EXPECT_FALSE(docHost.tabMark);  // the tab mark is not changed by Undo
  EXPECT_EQ(TextCount(doc->Label()), 1);
  // Closing now asks.
  testsupport::ScopedMessageAnswers answers({dialogs::mrCancel});
  EXPECT_FALSE(doc->FormCloseQuery());
}

TEST_F(DocUndoFixture, AFailedSaveChangesNothing) {
  Change();
  Change();
  const int count = doc->UndoCount();
  EXPECT_THROW(doc->SaveToFile(dir.filePath(QStringLiteral("no/such/folder/c.vrx"))),
               std::runtime_error);
  EXPECT_TRUE(doc->Modified());
  EXPECT_TRUE(doc->FileName().isEmpty());
  EXPECT_EQ(doc->UndoCount(), count);
  EXPECT_TRUE(UndoEnabled());
}

TEST_F(DocUndoFixture, SaveReplacesTheFileWholeAndReopens) {
  const QString path = dir.filePath(QStringLiteral("d.vrx"));
  Change();
  doc->SaveToFile(path);
  const QByteArray saved = doc->DesignFileBytes();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), saved);
  TfrmDoc other(&docHost);
  other.OpenFile(path);
  EXPECT_EQ(TextCount(other.Label()), 1);
  EXPECT_FALSE(other.Modified());
  EXPECT_EQ(other.UndoCount(), 1);
  EXPECT_EQ(other.FileName(), path);
}

// A design is read by its own size: opening one never reserves room for the largest design
// that could be (1 GiB), so the shipped templates open while the process may grow by only
// 768 MiB (room for the threads a redraw starts).
TEST_F(DocUndoFixture, ShippedTemplatesOpenInAModestAddressSpace) {
  const QDir templates(QStringLiteral(QUILLORA_SOURCE_DIR "/resources/Templates"));
  const QStringList names = templates.entryList({QStringLiteral("*.vpz")}, QDir::Files);
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    TfrmDoc other(&docHost);
    QString failure;
    {
      testsupport::AddressSpaceLimit limit(qint64(768) << 20);
      ASSERT_TRUE(limit.Active());
      try {
        other.OpenFile(templates.filePath(name), true);
      } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
      }
    }
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    if (name != QLatin1String("Default.vpz")) {
      EXPECT_FALSE(other.IsEmpty());
    }
  }
}

// A pipe named as a design is refused at once, never waited on, and the design stays as it was.
TEST_F(DocUndoFixture, APipeNamedAsADesignIsRefusedAtOnce) {
  Change();
  const QByteArray before = doc->DesignFileBytes();
  testsupport::WatchedPipe pipe(dir.filePath(QStringLiteral("pipe.vrx")));
  ASSERT_TRUE(pipe.Made());
  EXPECT_THROW(doc->OpenFile(dir.filePath(QStringLiteral("pipe.vrx"))), std::runtime_error);
  EXPECT_FALSE(pipe.Rescued());
  EXPECT_EQ(doc->DesignFileBytes(), before);
  EXPECT_TRUE(doc->Modified());
}

TEST_F(DocUndoFixture, LockIsUndoneWithTheSnapshotBeforeIt) {
  Change();
  TCDObject* t = doc->Label().GetSide(siFront)->FObjects->GetItem(0);
  t->SetSelected(true);
  doc->Label().GetSide(siFront)->LockSelected(true);
  doc->Document().SetModifiedFlag(true);  // the lock command marks without a snapshot
  doc->EditUndo1Execute();
  EXPECT_TRUE(doc->IsEmpty());
  doc->EditRedo1Execute();
  EXPECT_FALSE(doc->Label().GetSide(siFront)->FObjects->GetItem(0)->FLocked);
}

}  // namespace
