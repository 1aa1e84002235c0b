// The document without its window: name, modified flag, history and file bytes.
#include <gtest/gtest.h>

#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "tests/workspace/doc_support.h"
#include "workspace/document/document.h"
#include "workspace/document/undo_history.h"

namespace {

// Drives a TDocument directly, with no window around it. The tests name it, change the label it
// holds, turn it into bytes and back, and step through its history. An edit here takes two calls
// in order: change the current side, then SetModified(true). StartHistory comes first wherever a
// test counts entries, so the unedited design is entry one and the edit is entry two.
struct DocumentTest : ::testing::Test {
  // Declared before doc, so both helpers are constructed before the document and destroyed after
  // it.
  doctest::FakeDocHost host;
  doctest::TestLabelHost settings;
  TDocument doc;

  int Objects() { return doc.Label().CurrentSide()->FObjects->GetCount(); }
  // The object goes in before SetModified(true), so whatever the document records at that call
  // already contains it.
  void AddObject() {
    doctest::AddText(doc.Label().CurrentSide(), {10, 10, 100, 40});
    doc.SetModified(true);
  }
};

TEST_F(DocumentTest, OneNameUntitledShowsItsNameButHasNoPath) {
  EXPECT_TRUE(doc.Untitled());
  doc.SetUntitledName(QStringLiteral("Untitled2"));
  EXPECT_TRUE(doc.FileName().isEmpty());
  EXPECT_EQ(doc.Caption(), QStringLiteral("Untitled2"));
  doc.SetFileName(QStringLiteral("/tmp/x/a.vrx"));
  EXPECT_EQ(doc.FileName(), QStringLiteral("/tmp/x/a.vrx"));
  EXPECT_EQ(doc.Label().FFileName, doc.FileName()) << "the label holds the one copy";
  EXPECT_EQ(doc.Caption(), QStringLiteral("a.vrx"));
  doc.SetUntitledName(QStringLiteral("Untitled3"));  // a titled design keeps its path
  EXPECT_EQ(doc.FileName(), QStringLiteral("/tmp/x/a.vrx"));
  // An empty name turns a titled design back into an untitled one, and the label's copy is emptied
  // with it.
  doc.SetFileName(QString());
  EXPECT_TRUE(doc.Untitled());
  EXPECT_TRUE(doc.Label().FFileName.isEmpty());
}

TEST_F(DocumentTest, BytesReadBackAsTheSameDesignWithAFreshHistory) {
  AddObject();
  const QByteArray bytes = doc.FileBytes();
  for (bool asTemplate : {false, true}) {
    TDocument other;
    // The target starts out modified, so the cleared flag below has to come from the load.
    other.SetModified(true);
    other.LoadFileBytes(bytes, QStringLiteral("/tmp/b.vrx"), asTemplate);
    // Writing the loaded design out again must give identical bytes. That holds for a template
    // too; the two modes differ in the name alone, since a template load leaves the path empty.
    EXPECT_EQ(other.FileBytes(), bytes);
    EXPECT_FALSE(other.Modified());
    EXPECT_EQ(other.History().Count(), 1);
    EXPECT_EQ(other.History().Pos(), 1);
    EXPECT_EQ(other.FileName(), asTemplate ? QString() : QStringLiteral("/tmp/b.vrx"));
  }
}

TEST_F(DocumentTest, BadBytesLeaveDesignNameFlagAndHistoryAsTheyWere) {
  doc.SetFileName(QStringLiteral("/tmp/keep.vrx"));
  doc.StartHistory();
  AddObject();
  const QByteArray before = doc.FileBytes();
  const int count = doc.History().Count();
  // The path passed here differs from the current one, so a load that took the name before parsing
  // the bytes would be caught below.
  EXPECT_ANY_THROW(doc.LoadFileBytes(QByteArray("not a design at all"), QStringLiteral("/tmp/bad.vrx"), false));
  EXPECT_EQ(doc.FileBytes(), before);
  EXPECT_EQ(doc.FileName(), QStringLiteral("/tmp/keep.vrx"));
  EXPECT_TRUE(doc.Modified());
  EXPECT_EQ(doc.History().Count(), count);
}

TEST_F(DocumentTest, SavedRestartsTheHistoryOnlyWhenTheSettingSaysSo) {
  for (bool clear : {true, false}) {
    settings.bools[QStringLiteral("ClearUndoAfterSave")] = clear;
    // Each pass gets its own document, so the history left by the first setting cannot affect the
    // second. StartHistory gives one entry and the edit a second; saving with the setting on drops
    // back to 1 with nothing to undo, otherwise 2 stay.
    TDocument d;
    d.StartHistory();
    doctest::AddText(d.Label().CurrentSide(), {0, 0, 50, 20});
    d.SetModified(true);
    d.Saved(QStringLiteral("/tmp/s.vrx"));
    EXPECT_FALSE(d.Modified());
    EXPECT_EQ(d.FileName(), QStringLiteral("/tmp/s.vrx"));
    EXPECT_EQ(d.History().Count(), clear ? 1 : 2) << clear;
    EXPECT_EQ(d.CanUndo(), !clear) << clear;
  }
}

TEST_F(DocumentTest, UndoAndRedoStepThroughSnapshotsAndStopAtTheEnds) {
  doc.StartHistory();
  // A history just started has one entry, so there is nothing earlier to step back to.
  EXPECT_FALSE(doc.Step(false));
  EXPECT_FALSE(doc.Modified()) << "a step that cannot be taken changes nothing";
  AddObject();
  EXPECT_EQ(Objects(), 1);
  EXPECT_TRUE(doc.Step(false));
  EXPECT_EQ(Objects(), 0);
  // Stepping back to the starting design does not clear the flag.
  EXPECT_TRUE(doc.Modified());
  EXPECT_TRUE(doc.Step(true));
  EXPECT_EQ(Objects(), 1);
  EXPECT_FALSE(doc.Step(true));
}

}  // namespace
