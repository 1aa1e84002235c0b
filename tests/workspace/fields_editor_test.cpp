// The merge-fields editor: the table as it opens, row commands, used marks, renames (a swap
// among them) and refused names, pasting rows from a spreadsheet with each answer, the keys
// it refuses or adds rows on, and OK and Cancel against the design and its undo.
#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "core/document/custom_fields.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/workspace/editors_support.h"
#include "workspace/dialogs/frm_fields_editor.h"

using namespace edtest;
using testsupport::FindByName;
using testsupport::ScopedMessageAnswers;

namespace {

// Builds a small table of records in a design, loads it into a TfrmFieldsEditor and drives the
// form through its methods or through mouse, keyboard and clipboard events. Data runs one way
// until a store: Fill writes the design, LoadFields copies it to the form, and Column and Used
// read the form, so an edit reaches Fields() only through StoreFields or an OK in
// ExecuteCustomFields. Grid columns 0 and 1 are the row number and the "Used" box, so field n
// stands in grid column n + 2. Helpers that answer questions replace a shared hook for the length
// of a scope, and have to be in place before the call that asks.
class ScopedPasteAnswer {
 public:
  // The installed function captures this to count its calls, so the object has to stay where it
  // was built for as long as the hook points to it. SetPasteQuestion hands back the function it
  // replaced, which is kept for the destructor.
  explicit ScopedPasteAnswer(TPasteChoice choice) {
    previous_ = SetPasteQuestion([this, choice] {
      ++asked;
      return choice;
    });
  }
  ~ScopedPasteAnswer() {
    // The former question goes back first, so that nothing installed still refers to this object
    // once it is gone.
    SetPasteQuestion(std::move(previous_));
    // A test that sets an answer and then takes a path without the question fails here, even when
    // its other checks pass.
    EXPECT_GE(asked, 1) << "the paste question never came";
  }
  // Raised by the installed function on each question, and read in the destructor.
  int asked = 0;

 private:
  TPasteQuestion previous_;
};

// The design comes from EditorFixture as doc. The parameterised suites below derive from this
// fixture, so they share its helpers and start each case with a design of their own.
struct FieldsEditorTest : EditorFixture {
  // Looks the table up through the document at each call, so a test holds no reference across an
  // OK or an undo and reads whatever the design has at that moment.
  TCustomFields& Fields() { return *doc->Label().FCustomFields; }
  // Fields named names, one record per row of values.
  void Fill(const QStringList& names, const QList<QStringList>& rows, const QList<bool>& used = {}) {
    // Clearing comes first, so records left from before do not mix with the new rows when the
    // number of fields changes.
    Fields().ClearRecords();
    Fields().SetFieldCount(static_cast<int>(names.size()));
    for (int i = 0; i < names.size(); ++i) Fields().RenameField(i, names[i]);
    for (int r = 0; r < rows.size(); ++r) {
      TCustomRecord* rec = Fields().AddRecord();
      // A used list shorter than rows leaves the remaining records unmarked: with the default
      // empty list, value(r, false) gives false for all of them.
      rec->SetPrinted(used.value(r, false));
      // The bound is the length of this row and not of names, so a short row leaves its last
      // fields as AddRecord made them.
      for (int i = 0; i < rows[r].size(); ++i) rec->SetValue(i, rows[r][i]);
    }
  }
  // Reads one field down all the records of the form, not of the design. The field is counted from
  // 0 without the two leading grid columns: field 1 is grid column 3.
  static QStringList Column(const TfrmFieldsEditor& f, int field) {
    QStringList out;
    for (int r = 0; r < f.RecordCount(); ++r) out << f.Value(r, field);
    return out;
  }
  // The "Used" marks of the form from top to bottom, so that one comparison checks both the marks
  // and the number of rows.
  static QList<bool> Used(const TfrmFieldsEditor& f) {
    QList<bool> out;
    for (int r = 0; r < f.RecordCount(); ++r) out << f.IsUsed(r);
    return out;
  }
  // Loads the design's fields into the editor and shows it active, as the user has it; its grid.
  QTableWidget* ShowActive(TfrmFieldsEditor& form) {
    // The records are loaded before the window shows, so the first painting has them already.
    form.LoadFields(Fields());
    form.show();
    form.activateWindow();
    // A fatal ASSERT cannot stand in a function that returns a value, so this only records a
    // failure. Callers that depend on the focus test isActiveWindow() again with ASSERT_TRUE.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    return FindByName<QTableWidget>(&form, "AdvStringGrid1");
  }
  // Puts a text on the front side, where a rename has to find it. Tests keep the returned pointer
  // to read the text back after a store, and do not delete it.
  TCDText* AddText(const QString& text) {
    auto* t = new TCDText(doc->Label().GetSide(siFront));
    t->SetText(text);
    doc->Label().GetSide(siFront)->FObjects->Add(t);
    return t;
  }
};

// The form needs something to type into, so with no fields in the design it makes up one field and
// one row of its own. These exist in the form alone: the design still counts 0 fields after the
// load.
TEST_F(FieldsEditorTest, ADesignWithoutFieldsOpensWithOneFieldAndOneRowAndStaysWithout) {
  TfrmFieldsEditor form;
  form.LoadFields(Fields());
  EXPECT_EQ(form.FieldCount(), 1);
  EXPECT_EQ(form.FieldName(0), QStringLiteral("FIELD_1"));
  EXPECT_EQ(form.RecordCount(), 1);
  EXPECT_EQ(Fields().FieldCount(), 0);  // opening changes nothing
  // The spin box has to agree with FieldCount() after a load, since changing it is what adds or
  // drops columns.
  EXPECT_EQ(FindByName<QSpinBox>(&form, "SpinEdit1")->value(), 1);
  auto* grid = FindByName<QTableWidget>(&form, "AdvStringGrid1");
  // These two fixed headers are why the mouse tests below add 2 to a field's index to find its
  // column.
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Nr"));
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Used"));
}

TEST_F(FieldsEditorTest, RowsAreAddedInsertedDeletedAndOneAlwaysRemains) {
  Fill({"A"}, {{"1"}, {"2"}, {"3"}});
  TfrmFieldsEditor form;
  form.LoadFields(Fields());
  form.SelectRecords({1});
  // A new row goes to the end whatever is selected: row 1 is selected here, yet the empty row
  // appears as row 3 and becomes the current one.
  form.ANewExecute();
  EXPECT_EQ(Column(form, 0), (QStringList{"1", "2", "3", ""}));
  EXPECT_EQ(form.CurrentRecord(), 3);
  EXPECT_TRUE(form.SelectedRecords().contains(3));
  EXPECT_FALSE(form.SelectedRecords().contains(1));  // the current row stopped being selected
  // The second argument counts fields, so 0 is the first field and not the row number column.
  form.SetCurrentCell(1, 0);
  // Insert puts the empty row at the current position and moves the rest down: with row 1 current,
  // "2" goes from row 1 to row 2.
  form.AInsertExecute();
  EXPECT_EQ(Column(form, 0), (QStringList{"1", "", "2", "3", ""}));
  EXPECT_FALSE(form.IsUsed(1));
  {
    // Answering No has to leave all five rows, although two of them are selected and the command
    // has run.
    ScopedMessageAnswers no({dialogs::mrNo});
    form.SelectRecords({0, 2});
    form.ADeleteExecute();
    EXPECT_EQ(form.RecordCount(), 5);
  }
  {
    ScopedMessageAnswers yes({dialogs::mrYes});
    form.SelectRecords({0, 2});
    // Both indices refer to the table before the deletion. From "1", "", "2", "3", "" rows 0 and 2
    // go, leaving "", "3", "". Deleting upwards from 0 without allowing for the shift would take
    // "3" in place of "2".
    form.ADeleteExecute();
    EXPECT_EQ(yes.texts.front(), QStringLiteral("Are you sure you want to delete selected rows?"));
  }
  EXPECT_EQ(Column(form, 0), (QStringList{"", "3", ""}));
  ScopedMessageAnswers yes({dialogs::mrYes});
  form.SelectRecords({0, 1, 2});
  // With all three rows selected the table would become empty; the editor keeps one record, and
  // its value is blank.
  form.ADeleteExecute();
  EXPECT_EQ(form.RecordCount(), 1);
  EXPECT_EQ(form.Value(0, 0), QString());
}

// One move command over five rows "a" to "e": the rows selected before it, then the order of
// values and the selection expected after it.
struct MoveCase {
  const char* what;
  bool up;
  QList<int> selected;
  QStringList after;
  // Compared as a list, so the order counts too: SelectedRecords() has to give the rows in
  // ascending order.
  QList<int> selectedAfter;
};

// Runs the one test body below once for each MoveCase, on the same fixture and helpers.
class FieldsEditorMoves : public FieldsEditorTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(FieldsEditorMoves, SelectedRowsPassTheirUnselectedNeighbours) {
  Fill({"A"}, {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}});
  TfrmFieldsEditor form;
  form.LoadFields(Fields());
  form.SelectRecords(GetParam().selected);
  if (GetParam().up)
    form.AMoveUpExecute();
  else
    form.AMoveDownExecute();
  // The case's label goes into the failure message, as the generated test names carry a number and
  // not what the case is about.
  EXPECT_EQ(Column(form, 0), GetParam().after) << GetParam().what;
  EXPECT_EQ(form.SelectedRecords(), GetParam().selectedAfter) << GetParam().what;
}

// A block moves as one: rows 2 and 3 going up pass "b" together and give a, c, d, b, e. A block at
// the edge stays whole: with rows 0 and 1 selected, row 1 must not pass row 0, which is itself
// selected and cannot move. Separate rows move independently, so with 1 and 3 selected "b" passes
// "a" and "d" passes "c".
INSTANTIATE_TEST_SUITE_P(
    Rows, FieldsEditorMoves,
    ::testing::Values(MoveCase{"one up", true, {2}, {"a", "c", "b", "d", "e"}, {1}},
                      MoveCase{"disjoint up", true, {1, 3}, {"b", "a", "d", "c", "e"}, {0, 2}},
                      MoveCase{"block at the top stays", true, {0, 1}, {"a", "b", "c", "d", "e"}, {0, 1}},
                      MoveCase{"block up", true, {2, 3}, {"a", "c", "d", "b", "e"}, {1, 2}},
                      MoveCase{"disjoint down", false, {0, 3}, {"b", "a", "c", "e", "d"}, {1, 4}},
                      MoveCase{"block at the bottom stays", false, {3, 4}, {"a", "b", "c", "d", "e"}, {3, 4}}));

TEST_F(FieldsEditorTest, UsedMarksAreToggledCheckedClearedAndTheirRowsDeleted) {
  Fill({"A"}, {{"a"}, {"b"}, {"c"}}, {true, false, false});
  TfrmFieldsEditor form;
  form.LoadFields(Fields());
  EXPECT_EQ(Used(form), (QList<bool>{true, false, false}));
  form.SelectRecords({0, 2});
  // A toggle reverses each selected row by its own state rather than setting them all alike: row 0
  // goes from true to false and row 2 from false to true, while the unselected row 1 keeps its
  // false.
  form.AToggleSelectedExecute();
  EXPECT_EQ(Used(form), (QList<bool>{false, false, true}));
  form.ACheckAllExecute();
  EXPECT_EQ(Used(form), (QList<bool>{true, true, true}));
  form.AUncheckAllExecute();
  EXPECT_EQ(Used(form), (QList<bool>{false, false, false}));
  // With all marks just cleared, this leaves "b" as the single used row, so the deletion below has
  // to go by the mark and not by the selection made earlier.
  form.SetUsed(1, true);
  {
    ScopedMessageAnswers yes({dialogs::mrYes});
    form.ADeleteUsedExecute();
    EXPECT_EQ(yes.texts.front(), QStringLiteral("Are you sure you want to delete used values?"));
  }
  EXPECT_EQ(Column(form, 0), (QStringList{"a", "c"}));
  form.ACheckAllExecute();
  ScopedMessageAnswers yes({dialogs::mrYes});
  // All remaining rows are used, so all are deleted, and the row that takes their place must not
  // inherit the mark.
  form.ADeleteUsedExecute();
  EXPECT_EQ(form.RecordCount(), 1);  // one empty record remains
  EXPECT_FALSE(form.IsUsed(0));
}

TEST_F(FieldsEditorTest, RenamesReachEveryTextAllAtOnceSoNamesCanBeSwapped) {
  Fill({"A", "B", "C"}, {{"1", "2", "3"}});
  // The third placeholder is in lower case while the field is "C", so the text also shows that
  // fields are found without regard to case.
  TCDText* text = AddText(QStringLiteral("%%A%% and %%B%% then %%c%%"));
  TfrmFieldsEditor form;
  form.LoadFields(Fields());
  // One answer for the single refusal below; the other renames are expected to pass without a
  // message.
  ScopedMessageAnswers refused({dialogs::mrOk});
  EXPECT_FALSE(form.RenameColumn(0, QStringLiteral("b")));  // B is taken
  // A swap needs a detour, since a taken name is refused: A becomes X, B becomes A, then X becomes
  // B. The net effect is A to B and B to A.
  EXPECT_TRUE(form.RenameColumn(0, QStringLiteral("X")));
  EXPECT_TRUE(form.RenameColumn(1, QStringLiteral("A")));
  EXPECT_TRUE(form.RenameColumn(0, QStringLiteral("B")));
  EXPECT_TRUE(form.RenameColumn(2, QStringLiteral("Name")));
  // The names are checked as a set before they are stored, as a single rename is compared with the
  // names of that moment only.
  ASSERT_TRUE(form.CheckFieldNames());
  // The texts have to change in one pass. Replacing A by B and after that B by A would turn both
  // placeholders into %%A%%, where the swap is expected to give %%B%% and %%A%%.
  form.StoreFields(Fields());
  EXPECT_EQ(Fields().GetFieldName(0), QStringLiteral("B"));
  EXPECT_EQ(Fields().GetFieldName(1), QStringLiteral("A"));
  // The design stores field names in upper case, while the placeholder in the text takes the name
  // as it was typed, "Name".
  EXPECT_EQ(Fields().GetFieldName(2), QStringLiteral("NAME"));
  EXPECT_EQ(text->GetText(), QStringLiteral("%%B%% and %%A%% then %%Name%%"));
  // Only the names were swapped. The values stay with their columns, so the first column still
  // holds "1", now under the name B.
  EXPECT_EQ(Fields().GetRecord(0)->GetValue(0), QStringLiteral("1"));
}

TEST_F(FieldsEditorTest, AClickOnAFieldHeaderEditsItInPlace) {
  Fill({"A", "B"}, {{"1", "2"}});
  TfrmFieldsEditor form;
  form.LoadFields(Fields());
  form.show();
  auto* grid = FindByName<QTableWidget>(&form, "AdvStringGrid1");
  auto* edit = FindByName<QLineEdit>(&form, "HeaderEdit");
  QHeaderView* header = grid->horizontalHeader();
  // Section 3 is the second field, after the number, "Used" and the first field. The 20 pixels
  // keep the click away from the section's edge, where a header takes the mouse for resizing.
  const QPoint second(header->sectionViewportPosition(3) + 20, header->height() / 2);
  // The click goes to the viewport, since that child widget and not the header itself receives
  // mouse events in a Qt item view.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, second);
  ASSERT_TRUE(edit->isVisible());
  EXPECT_EQ(edit->text(), QStringLiteral("B"));
  // Selecting the old name makes the typing replace it.
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("Year"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_FALSE(edit->isVisible());
  // The form keeps the name as typed; it turns to upper case when it is stored in the design.
  EXPECT_EQ(form.FieldName(1), QStringLiteral("Year"));
  // Escape leaves the name as it was; the row number and "Used" headers are not edited.
  form.EditHeader(0);
  QTest::keyClicks(edit, QStringLiteral("Other"));
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(form.FieldName(0), QStringLiteral("A"));
  // Section 1 is "Used", which has no name to edit, so the line edit has to stay hidden.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
  EXPECT_FALSE(edit->isVisible());
}

// A name typed for the second field and the exact message that refuses it. Both are UTF-8 and are
// decoded before use.
struct NameCase {
  const char* name;
  const char* message;
};

// Runs the refusal test below once for each NameCase.
class FieldsEditorNames : public FieldsEditorTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FieldsEditorNames, RefusedNamesLeaveTheHeaderAsItWas) {
  Fill({"TITLE", "ARTIST"}, {{"t", "a"}});
  TfrmFieldsEditor form;
  form.LoadFields(Fields());
  // A single answer is enough, as one refused name may bring one message; the number of texts is
  // checked below.
  ScopedMessageAnswers answers({dialogs::mrOk});
  EXPECT_FALSE(form.RenameColumn(1, QString::fromUtf8(GetParam().name)));
  // The refused name must not linger in the header, or CheckFieldNames and a later store would
  // meet it.
  EXPECT_EQ(form.FieldName(1), QStringLiteral("ARTIST"));
  ASSERT_EQ(answers.texts.size(), 1u);
  EXPECT_EQ(answers.texts[0], QString::fromUtf8(GetParam().message));
  EXPECT_EQ(answers.types[0], dialogs::mtError);
}

// Spaces alone count as no name. "%%" is refused anywhere in a name because it marks the ends of a
// placeholder in a text. The last case differs from TITLE in its letters' case alone and is still
// a duplicate, and the message quotes it as typed.
INSTANTIATE_TEST_SUITE_P(
    Names, FieldsEditorNames,
    ::testing::Values(NameCase{"", "A field needs a name."}, NameCase{"   ", "A field needs a name."},
                      NameCase{"A%%B", "A field name cannot contain \"%%\": \"A%%B\"."},
                      NameCase{"%%", "A field name cannot contain \"%%\": \"%%\"."},
                      NameCase{"title", "There is already a field named \"title\"."}));

TEST_F(FieldsEditorTest, ANewColumnBearingATakenNameKeepsTheEditorOpen) {
  Fill({"A"}, {{"1"}});
  TfrmFieldsEditor form;
  form.LoadFields(Fields());
  ScopedMessageAnswers answers({dialogs::mrOk});
  // Allowed at this point, since the table has one field and nothing else bears the name.
  EXPECT_TRUE(form.RenameColumn(0, QStringLiteral("field_3")));
  // New columns are named by their position, without a look at the names in use, so the third one
  // becomes FIELD_3 beside the "field_3" that is already there.
  FindByName<QSpinBox>(&form, "SpinEdit1")->setValue(3);
  EXPECT_EQ(form.FieldName(1), QStringLiteral("FIELD_2"));
  EXPECT_EQ(form.FieldName(2), QStringLiteral("FIELD_3"));
  // The clash came from the spin box and not from a rename, so this check before closing is what
  // catches it. The message names the later column, FIELD_3.
  EXPECT_FALSE(form.CheckFieldNames());
  EXPECT_EQ(answers.texts.front(), QStringLiteral("There is already a field named \"FIELD_3\"."));
}

TEST_F(FieldsEditorTest, RaisingTheNumberOfFieldsAddsNamedColumns) {
  Fill({"A", "B"}, {{"1", "2"}});
  TfrmFieldsEditor form;
  form.LoadFields(Fields());
  FindByName<QSpinBox>(&form, "SpinEdit1")->setValue(4);
  EXPECT_EQ(form.FieldCount(), 4);
  // The number in a made-up name is the column's position and not a count of added columns: after
  // A and B the first new one is FIELD_3.
  EXPECT_EQ(form.FieldName(2), QStringLiteral("FIELD_3"));
  EXPECT_EQ(form.FieldName(3), QStringLiteral("FIELD_4"));
  // Lowering the number drops columns from the right, so the first field and its value "1" stay.
  FindByName<QSpinBox>(&form, "SpinEdit1")->setValue(1);
  EXPECT_EQ(form.FieldCount(), 1);
  EXPECT_EQ(form.Value(0, 0), QStringLiteral("1"));
}

// ---- paste ----

struct PasteCase {
  const char* what;
  TPasteChoice choice;
  // The row the cursor is on before the paste. It decides where replacing begins; for the other
  // two answers the expected rows do not depend on it.
  int currentRecord;
  QStringList first, second;  // the two field columns afterwards
};

// Runs the paste test below once for each answer the user can give.
class FieldsEditorPaste : public FieldsEditorTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(FieldsEditorPaste, RowsFromASpreadsheet) {
  Fill({"A"}, {{"x"}, {"y"}, {"z"}});
  TfrmFieldsEditor form;
  form.LoadFields(Fields());
  form.SetCurrentCell(GetParam().currentRecord, -1);  // the "Used" column: the first field takes it
  // Tabs part the cells and CRLF ends the rows, the last row included. That last line end must not
  // count as a fourth, empty row: appending to three rows has to give six and not seven.
  QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\r\n3\t4\r\n5\t6\r\n"));
  // Has to be installed before APasteExecute, which otherwise would put the question to a user.
  ScopedPasteAnswer answer(GetParam().choice);
  form.APasteExecute();
  // The pasted rows are two cells wide and the table has one field, so the paste itself has to
  // widen the table and name the new column.
  EXPECT_EQ(form.FieldCount(), 2) << GetParam().what;
  EXPECT_EQ(form.FieldName(1), QStringLiteral("FIELD_2"));
  EXPECT_EQ(Column(form, 0), GetParam().first) << GetParam().what;
  EXPECT_EQ(Column(form, 1), GetParam().second) << GetParam().what;
  EXPECT_EQ(FindByName<QSpinBox>(&form, "SpinEdit1")->value(), 2);
  for (int r = 0; r < form.RecordCount(); ++r) EXPECT_FALSE(form.IsUsed(r));
  // The grid is checked besides the form's own record count, since a row without an item in column
  // 1 would show no box to tick.
  auto* grid = FindByName<QTableWidget>(&form, "AdvStringGrid1");
  for (int r = 0; r < form.RecordCount(); ++r) ASSERT_NE(grid->item(r, 1), nullptr) << "row " << r << " has no box";
}

// Append leaves x, y and z in place with blanks in the new column. Replace from row 1 overwrites y
// and z and adds one more row for the third pasted line, giving x, 1, 3, 5. Remove all keeps
// nothing of the old rows, wherever the cursor is.
INSTANTIATE_TEST_SUITE_P(
    Answers, FieldsEditorPaste,
    ::testing::Values(PasteCase{"append", pcAppend, 0, {"x", "y", "z", "1", "3", "5"}, {"", "", "", "2", "4", "6"}},
                      PasteCase{"replace from the current row", pcReplace, 1, {"x", "1", "3", "5"}, {"", "2", "4", "6"}},
                      PasteCase{"remove all", pcRemoveAll, 1, {"1", "3", "5"}, {"2", "4", "6"}}));

TEST_F(FieldsEditorTest, AppendOnAnEmptyLastRowFillsThatRow) {
  Fill({"A"}, {{"x"}, {""}});
  TfrmFieldsEditor form;
  form.LoadFields(Fields());
  // The blank last row takes the first pasted line, so two rows and two lines make three rows and
  // not four. The lines end in a bare LF here, and the last one has no line end at all.
  EXPECT_TRUE(form.PasteText(QStringLiteral("1\n2"), pcAppend));
  EXPECT_EQ(Column(form, 0), (QStringList{"x", "1", "2"}));
}

TEST_F(FieldsEditorTest, ACancelledOrOversizedPasteChangesNothing) {
  Fill({"A"}, {{"x"}});
  TfrmFieldsEditor form;
  form.LoadFields(Fields());
  {
    // Two cells a row would have widened the table, so the unchanged field count after Cancel
    // shows that nothing was prepared before the question.
    QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\n"));
    ScopedPasteAnswer cancel(pcCancel);
    form.APasteExecute();
  }
  EXPECT_EQ(form.FieldCount(), 1);
  EXPECT_EQ(Column(form, 0), QStringList{"x"});
  ScopedMessageAnswers answers({dialogs::mrOk, dialogs::mrOk});
  // A row of n tabs has n + 1 cells, so this one is two cells wider than the largest number of
  // fields.
  EXPECT_FALSE(form.PasteText(QString(TCustomFields::kMaxFieldCount + 1, u'\t'), pcReplace));
  QString tall;
  // Each row has 4101 cells, a width that is allowed in itself, but 1000 such rows make 4,101,000
  // cells, more than the 4,000,000 a design may hold.
  for (int i = 0; i < 1000; ++i) tall += QStringLiteral("%1\n").arg(QString(4100, u'\t'));
  EXPECT_FALSE(form.PasteText(tall, pcAppend));
  EXPECT_EQ(answers.texts.size(), 2u);
  EXPECT_EQ(form.FieldCount(), 1);
  EXPECT_EQ(form.RecordCount(), 1);
}

// ---- keys ----

TEST_F(FieldsEditorTest, CopyCopiesNothingAndDownAddsARowOnlyAfterAFilledOne) {
  Fill({"A"}, {{"x"}});
  TfrmFieldsEditor form;
  form.LoadFields(Fields());
  auto* grid = FindByName<QTableWidget>(&form, "AdvStringGrid1");
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  form.SetCurrentCell(0, 0);
  // The text set beforehand serves as a marker: had the key copied the cell, the clipboard would
  // hold "x".
  QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  // Row 0 is the last row and holds "x", so Down has no row to go to and makes one, then moves
  // there.
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(form.RecordCount(), 2);
  EXPECT_EQ(form.CurrentRecord(), 1);
  QTest::keyClick(grid, Qt::Key_Down);  // the new row is empty
  EXPECT_EQ(form.RecordCount(), 2);
}

// ---- OK, Cancel and undo ----

bool RunFieldsEditor(TDocContext& doc, const std::function<void(TfrmFieldsEditor&)>& edit, const char* button) {
  // Must exist before ExecuteCustomFields, which runs the dialog modally and does not return until
  // the function given here has clicked a button.
  testsupport::ScopedModalAnswer<TfrmFieldsEditor> answer(
      [&](TfrmFieldsEditor& dialog) {
        // An empty function stands for a user who changes nothing before pressing the button.
        if (edit) edit(dialog);
        // Buttons are found by object name: in these tests Button1 is OK and Button3 is Cancel.
        FindByName<QPushButton>(&dialog, button)->click();
      },
      "merge-fields editor");
  // The result tells the two apart: true after OK, false after Cancel.
  return ExecuteCustomFields(doc, nullptr);
}

TEST_F(FieldsEditorTest, OkStoresTheTableAsOneUndoStepAndCancelChangesNothing) {
  Fill({"TITLE"}, {{"One"}, {"Two"}});
  TCDText* text = AddText(QStringLiteral("%%TITLE%%"));
  doc->SetModified(true);
  // Taken after the set-up, so the counts below measure what the dialog adds and not what the
  // fixture did.
  const int steps = doc->UndoCount();
  // Cancel first, with the same kind of edits as the OK below, so the same design serves both and
  // its undo count has to stay put in between.
  EXPECT_FALSE(RunFieldsEditor(*doc, [](TfrmFieldsEditor& f) {
    f.SetValue(0, 0, QStringLiteral("Changed"));
    f.RenameColumn(0, QStringLiteral("Album"));
  }, "Button3"));
  EXPECT_EQ(Fields().GetRecord(0)->GetValue(0), QStringLiteral("One"));
  EXPECT_EQ(Fields().GetFieldName(0), QStringLiteral("TITLE"));
  EXPECT_EQ(doc->UndoCount(), steps);

  EXPECT_TRUE(RunFieldsEditor(*doc, [](TfrmFieldsEditor& f) {
    f.SetValue(0, 0, QStringLiteral("Changed"));
    f.SetUsed(1, true);
    f.RenameColumn(0, QStringLiteral("Album"));
  }, "Button1"));
  EXPECT_EQ(Fields().GetRecord(0)->GetValue(0), QStringLiteral("Changed"));
  EXPECT_TRUE(Fields().GetRecord(1)->Printed());
  EXPECT_EQ(Fields().GetFieldName(0), QStringLiteral("ALBUM"));
  EXPECT_EQ(text->GetText(), QStringLiteral("%%Album%%"));
  // A changed value, a mark and a rename, with the text it touched, have to count as one step.
  EXPECT_EQ(doc->UndoCount(), steps + 1);

  // That single undo has to take back all of it: the value, the name and the mark.
  doc->EditUndo1Execute();
  EXPECT_EQ(Fields().GetRecord(0)->GetValue(0), QStringLiteral("One"));
  EXPECT_EQ(Fields().GetFieldName(0), QStringLiteral("TITLE"));
  EXPECT_FALSE(Fields().GetRecord(1)->Printed());
}

// OK is a change of the design as such: it is marked modified and takes a step, while a table
// left untouched leaves the design without fields.
TEST_F(FieldsEditorTest, OkOnAnUntouchedTableMarksTheDesignModifiedAndLeavesItWithoutFields) {
  // Cleared first, so that a true Modified() afterwards can come from OK alone.
  doc->SetModified(false);
  const int steps = doc->UndoCount();
  EXPECT_TRUE(RunFieldsEditor(*doc, {}, "Button1"));
  // The one field and one row the form made up for an empty design are not stored while they are
  // untouched.
  EXPECT_EQ(Fields().FieldCount(), 0);
  EXPECT_EQ(Fields().RecordCount(), 0);
  EXPECT_TRUE(doc->Modified());
  EXPECT_EQ(doc->UndoCount(), steps + 1);
  doc->SetModified(false);
  EXPECT_FALSE(RunFieldsEditor(*doc, {}, "Button3"));
  EXPECT_FALSE(doc->Modified());
}

// Enter commits what it is pressed in (a field's name in its header, the number of fields, a
// cell) and never closes the window: only a click on OK does. Tab in a header commits it too.
TEST_F(FieldsEditorTest, EnterCommitsWhereItIsPressedAndOnlyOkCloses) {
  Fill({"A", "B"}, {{"1", "2"}});
  // An ASSERT inside the function below leaves that function only, after which the button is still
  // clicked and the dialog closes. This flag shows that the function ran to its end.
  bool checked = false;
  EXPECT_TRUE(RunFieldsEditor(*doc, [&](TfrmFieldsEditor& f) {
    auto* grid = FindByName<QTableWidget>(&f, "AdvStringGrid1");
    auto* edit = FindByName<QLineEdit>(&f, "HeaderEdit");
    auto* spin = FindByName<QSpinBox>(&f, "SpinEdit1");
    QHeaderView* header = grid->horizontalHeader();
    // Takes a grid column, so 2 is the first field; the 20 pixels keep clear of the section's
    // resize edge.
    const auto headerAt = [&](int column) {
      return QPoint(header->sectionViewportPosition(column) + 20, header->height() / 2);
    };
    // Tries Return, the keypad's Enter and Tab in turn. Column 2 comes twice, so its name goes
    // from Artist to Album, and ALBUM is what the design has to hold at the end.
    for (const auto& [column, name, key] : {std::tuple{2, "Artist", Qt::Key_Return},
                                            std::tuple{3, "Year", Qt::Key_Enter},
                                            std::tuple{2, "Album", Qt::Key_Tab}}) {
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, headerAt(column));
      ASSERT_TRUE(edit->isVisible());
      edit->selectAll();
      QTest::keyClicks(edit, QString::fromLatin1(name));
      QTest::keyClick(edit, key);
      // Still visible means that the key did not reach a default button and close the dialog.
      EXPECT_TRUE(f.isVisible()) << name;
      EXPECT_FALSE(edit->isVisible()) << name;
      EXPECT_EQ(f.FieldName(column - 2), QString::fromLatin1(name));
    }

    spin->setFocus();
    // Without this the typed 3 would join the digit already there instead of replacing it.
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("3"));
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.FieldCount(), 3);

    grid->setFocus();
    // Grid column 4 is the third field, which exists only since the spin box was raised to 3 just
    // above.
    const QRect cell = grid->visualRect(grid->model()->index(0, 4));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // The first click makes the cell current and the double click opens its editor.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // A cell's editor is a child of the viewport while it is open, so it can be looked up only
    // after the double click.
    auto* cellEditor = testsupport::FindByClass<QLineEdit>(grid->viewport());
    ASSERT_NE(cellEditor, nullptr);
    cellEditor->selectAll();
    QTest::keyClicks(cellEditor, QStringLiteral("typed"));
    QTest::keyClick(cellEditor, Qt::Key_Return);
    // Qt's item delegate commits an Enter through a queued call, so the value arrives once events
    // have been processed.
    QApplication::processEvents();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.Value(0, 2), QStringLiteral("typed"));
    // No cell is being edited now, which makes this the case where Return could most easily pass
    // on to the OK button.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(f.isVisible());
    checked = true;
  }, "Button1"));
  EXPECT_TRUE(checked);
  ASSERT_EQ(Fields().FieldCount(), 3);
  EXPECT_EQ(Fields().GetFieldName(0), QStringLiteral("ALBUM"));
  EXPECT_EQ(Fields().GetFieldName(1), QStringLiteral("YEAR"));
  EXPECT_EQ(Fields().GetRecord(0)->GetValue(2), QStringLiteral("typed"));
}

// The "Used" box sits in the middle of its cell: a click there ticks and clears it, a click at
// the cell's edge does not.
TEST_F(FieldsEditorTest, TheUsedBoxIsCentredAndAClickOnItTogglesIt) {
  Fill({"A"}, {{"1"}, {"2"}});
  TfrmFieldsEditor form;
  form.LoadFields(Fields());
  form.show();
  // The window has to be laid out before visualRect() gives positions a click can use.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* grid = FindByName<QTableWidget>(&form, "AdvStringGrid1");
  const QRect cell = grid->visualRect(grid->model()->index(1, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(Used(form), (QList<bool>{false, true}));
  // Three pixels from the left edge lies inside the cell but beside the box, so the mark set by
  // the click before has to stay.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 3, cell.center().y()));
  EXPECT_EQ(Used(form), (QList<bool>{false, true}));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(Used(form), (QList<bool>{false, false}));
}

// Pixels of a cell's inside (its frame and focus mark left out) that differ from the cell's
// ground: more for bold text.
int InkOfCell(QTableWidget* grid, int row, int column) {
  const QImage shot = grid->viewport()->grab().toImage();
  // Grid coordinates serve as pixel positions in the picture, so the two must have the same scale.
  // The inset of 4 on each side drops the frame and the focus mark, which would count as ink in
  // the active cell only.
  const QRect r = grid->visualRect(grid->model()->index(row, column)).adjusted(4, 4, -4, -4);
  // The corner of the reduced cell stands for the background, so no text may reach into it.
  const QRgb ground = shot.pixel(r.topLeft());
  int ink = 0;
  // The right and bottom of a QRect belong to it, hence <= in both loops.
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ink += shot.pixel(x, y) != ground ? 1 : 0;
  return ink;
}

// A cell's inside as the window shows it (the pixels painted on it so far) and as the grid
// draws it afresh.
QRect CellInside(QTableWidget* grid, int row, int column) {
  // One rectangle for both ways of taking the picture, so that they can be compared pixel by
  // pixel.
  return grid->visualRect(grid->model()->index(row, column)).adjusted(3, 3, -3, -3);
}
// Reads what the screen shows, so a repaint that was missed shows up as old pixels. The window has
// to be visible and not covered.
QImage CellOnScreen(QTableWidget* grid, int row, int column) {
  QWidget* window = grid->window();
  const QRect r = CellInside(grid, row, column);
  // grabWindow counts from the window's corner and the cell from the viewport's, so the position
  // is carried over.
  const QPoint at = grid->viewport()->mapTo(window, r.topLeft());
  return window->screen()->grabWindow(window->winId(), at.x(), at.y(), r.width(), r.height()).toImage()
      .convertToFormat(QImage::Format_RGB32);
}
// grab() makes the widget paint itself into a picture, which gives the right look even when the
// screen is out of date. The format matches CellOnScreen, because QImage treats pictures of
// different formats as unequal.
QImage CellDrawn(QTableWidget* grid, int row, int column) {
  return grid->viewport()->grab(CellInside(grid, row, column)).toImage().convertToFormat(QImage::Format_RGB32);
}
int DarkestGrey(const QImage& image) {
  // Begins at white, so a picture without pixels gives 255.
  int darkest = 255;
  for (int y = 0; y < image.height(); ++y) {
    // Lines are read as 32-bit pixels, so the picture must be in a format such as the RGB32 that
    // both functions above convert to.
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, qGray(line[x]));
  }
  return darkest;
}

// Ticking or clearing "Used" (a click on the box, Check All, Uncheck All) shows the record's
// values in grey, or no longer, at once: the window is painted anew where they are.
struct UsedRepaintCase {
  // Also becomes the end of the test's name, so it has to be unique and made of letters and
  // digits.
  const char* name;
  // The mark of row 1 before the act. It also sets the direction expected: false has to turn the
  // text lighter, true darker.
  bool usedBefore;
  std::function<void(QTableWidget*)> act;
};

// Runs the repaint test below once for each way of changing the mark.
class FieldsEditorUsedRepaint : public FieldsEditorTest, public ::testing::WithParamInterface<UsedRepaintCase> {};

TEST_P(FieldsEditorUsedRepaint, TheRecordsValuesTurnGreyOnScreenAtOnce) {
  const UsedRepaintCase& c = GetParam();
  // Row 0 is filler; the checks look at row 1 and its two fields, in grid columns 2 and 3.
  Fill({"ARTIST", "ALBUM"}, {{"Ana Lind", "Harbour"}, {"The Quiet Hours", "Sunčani dani"}}, {false, c.usedBefore});
  TfrmFieldsEditor form;
  auto* grid = ShowActive(form);
  ASSERT_TRUE(form.isActiveWindow());
  grid->setFocus();
  // Lets pending painting reach the screen before the first pictures are taken.
  QApplication::processEvents();
  ASSERT_FALSE(grid->selectionModel()->isRowSelected(1, {})) << "a selected row shows no grey";
  // Taken before the act, one value for each field column; the loop below finds them again at
  // column - 2.
  const int before[] = {DarkestGrey(CellOnScreen(grid, 1, 2)), DarkestGrey(CellOnScreen(grid, 1, 3))};
  c.act(grid);
  QApplication::processEvents();
  ASSERT_EQ(form.IsUsed(1), !c.usedBefore);
  for (int column : {2, 3}) {
    const QImage shown = CellOnScreen(grid, 1, column);
    // Comparing with a fresh drawing also catches a cell that was repainted only in part, which
    // the darkest pixel might not show.
    EXPECT_TRUE(shown == CellDrawn(grid, 1, column)) << "column " << column << ": as drawn afresh";
    const int after = DarkestGrey(shown);
    const int was = before[column - 2];
    // The margin of 40 grey levels keeps small differences in drawing from passing as a change:
    // from a darkest level of 0 the new one has to be above 40.
    if (c.usedBefore)
      EXPECT_LT(after, was - 40) << "column " << column << ": black again";
    else
      EXPECT_GT(after, was + 40) << "column " << column << ": grey";
  }
}

// Each way starts from the opposite mark, so row 1 really changes. Check All marks row 0 as well,
// which the test does not look at.
INSTANTIATE_TEST_SUITE_P(
    Ways, FieldsEditorUsedRepaint,
    ::testing::Values(
        UsedRepaintCase{"ClickOnTheBox", false,
                        [](QTableWidget* grid) {
                          QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                            grid->visualRect(grid->model()->index(1, 1)).center());
                        }},
        UsedRepaintCase{"CheckAll", false, [](QTableWidget* grid) { QTest::keyClick(grid, Qt::Key_H, Qt::ControlModifier); }},
        UsedRepaintCase{"UncheckAll", true, [](QTableWidget* grid) { QTest::keyClick(grid, Qt::Key_J, Qt::ControlModifier); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FieldsEditorTest, TheActiveCellIsBoldAndLoadedColumnsAre200Wide) {
  Fill({"ARTIST", "ALBUM", "YEAR"}, {{"Ana Lind", "Ana Lind", "2019"}, {"The Quiet Hours", "Harbour", "2021"}});
  TfrmFieldsEditor form;
  form.LoadFields(Fields());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* grid = FindByName<QTableWidget>(&form, "AdvStringGrid1");
  for (int c = 2; c < 5; ++c) EXPECT_EQ(grid->columnWidth(c), 200) << c;
  // Two cells of one row with the same text: the active one is drawn heavier.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 2)).center());
  ASSERT_EQ(grid->currentIndex(), grid->model()->index(0, 2));
  // Both cells are measured while the first is active, then again after the key has moved on, so
  // each is seen both active and not.
  const int activeFirst = InkOfCell(grid, 0, 2), otherSecond = InkOfCell(grid, 0, 3);
  QTest::keyClick(grid, Qt::Key_Right);
  ASSERT_EQ(grid->currentIndex(), grid->model()->index(0, 3));
  const int otherFirst = InkOfCell(grid, 0, 2), activeSecond = InkOfCell(grid, 0, 3);
  EXPECT_GT(activeFirst, otherFirst);
  EXPECT_GT(activeSecond, otherSecond);
  // The control: the same text in columns of the same width has to give the same ink when neither
  // cell is active, or the two comparisons above would prove little.
  EXPECT_EQ(otherFirst, otherSecond);
}

// New Row, Insert Row and the number of fields never build a table larger than a design may
// hold (which it could not read back): they are refused with a message, as a paste is.
TEST_F(FieldsEditorTest, RowsAndFieldsBeyondWhatADesignHoldsAreRefused) {
  TfrmFieldsEditor form;
  auto* grid = ShowActive(form);
  ASSERT_TRUE(form.isActiveWindow());
  auto* spin = FindByName<QSpinBox>(&form, "SpinEdit1");
  // The most rows that fit at full width. It comes from the limits themselves, so the test follows
  // them if they change.
  const int rowsAtMost = int(TCustomFields::kMaxCells / TCustomFields::kMaxFieldCount);  // 40
  spin->setFocus();
  spin->selectAll();
  QTest::keyClicks(spin, QString::number(TCustomFields::kMaxFieldCount));
  QTest::keyClick(spin, Qt::Key_Return);
  ASSERT_EQ(form.FieldCount(), TCustomFields::kMaxFieldCount);
  grid->setFocus();
  // Starts at 1 because the form opened with one row: 39 presses bring it to 40.
  for (int i = 1; i < rowsAtMost; ++i) QTest::keyClick(grid, Qt::Key_N, Qt::ControlModifier);
  ASSERT_EQ(form.RecordCount(), rowsAtMost);
  {
    // Two answers, one for the refused Ctrl+N and one for the refused Insert.
    ScopedMessageAnswers answers({dialogs::mrOk, dialogs::mrOk});
    QTest::keyClick(grid, Qt::Key_N, Qt::ControlModifier);
    form.Action(QStringLiteral("AInsert"))->trigger();
    EXPECT_EQ(form.RecordCount(), rowsAtMost);
    ASSERT_EQ(answers.texts.size(), 2u);
    EXPECT_TRUE(answers.texts[0].contains(QStringLiteral("4000000")));
  }
  spin->setFocus();
  spin->selectAll();
  QTest::keyClicks(spin, QStringLiteral("50000"));
  QTest::keyClick(spin, Qt::Key_Return);
  EXPECT_EQ(form.FieldCount(), 50000);  // fewer fields always fit
  // At 50000 fields there is room again: 41 rows make 2,050,000 cells.
  form.ANewExecute();
  EXPECT_EQ(form.RecordCount(), rowsAtMost + 1);
  {
    ScopedMessageAnswers answers({dialogs::mrOk});
    spin->setFocus();
    spin->selectAll();
    // The row just added is what makes this fail: 99000 fields in 40 rows are 3,960,000 cells and
    // would fit, but in 41 rows they are 4,059,000.
    QTest::keyClicks(spin, QStringLiteral("99000"));
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_EQ(answers.texts.size(), 1u);
  }
  EXPECT_EQ(form.FieldCount(), 50000);
  // The spin box has to go back to the number in force, or it would show a count the table does
  // not have.
  EXPECT_EQ(spin->value(), 50000);
}

}  // namespace
