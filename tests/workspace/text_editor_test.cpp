// The text editor: formatting a selection, merge fields, OK and Cancel, the three kinds of
// text, the angle and frame fields, the contents list, the size keys, the remembered window,
// and rich text that goes through the editor, a save and a load unchanged.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include "core/contents/contents_list.h"
#include "core/document/back_side.h"
#include "core/document/custom_fields.h"
#include "core/objects/circled_text.h"
#include "core/objects/spine_text.h"
#include "platform/lang/lang.h"
#include "platform/richtext/rich_text.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/fake_doc_context.h"
#include "tests/support/find_by_name.h"
#include "tests/workspace/editors_support.h"
#include "workspace/editors/frm_text_edit.h"

using namespace edtest;
using doctest::AddText;

namespace {

// Base of the editor tests. The document, its host and the program settings come from
// EditorFixture; the helpers here open the dialog through its entry routine, select text and draw
// rich text for comparison.
struct TextEditorTest : EditorFixture {
  template <class T>
  static T* Find(QWidget* form, const char* name) {
    return testsupport::FindByName<T>(form, name);
  }
  // The entry routine, answered by clicking one of the dialog's buttons after edit ran.
  bool RunEditor(TCDText& text, const char* button, const std::function<void(TfrmTextEdit&)>& edit = {}) {
    // The answer must be set up before the entry routine runs, because that call does not return
    // until the dialog closes. With a null button the edit function has to close the dialog
    // itself, by a key or by accept.
    const testsupport::ScopedModalAnswer<TfrmTextEdit> answer(
        [&](TfrmTextEdit& dialog) {
          if (edit) edit(dialog);
          if (button) Find<QPushButton>(&dialog, button)->click();
        },
        "text editor");
    // True stands for OK. Cancel gives false even when Apply has already changed the text, so a
    // caller cannot read false as "nothing changed".
    return EditTextObject(text, *doc, nullptr);
  }
  // Takes a start and an end position, not a length; equal values just place the caret. textCursor
  // returns a copy, so the selection takes effect when the cursor is handed back.
  static void Select(TfrmTextEdit& form, int start, int end) {
    QTextCursor c = form.Memo()->textCursor();
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    form.Memo()->setTextCursor(c);
  }
  // Draws on a white picture of fixed size, so two texts can be compared pixel by pixel.
  static QImage Rendered(const richtext::TRichText& r) {
    QImage image(400, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    r.Render(image, image.rect(), 100);
    return image;
  }
};

TEST_F(TextEditorTest, FormatsASelectionAndOkStoresWhatTheEditorShows) {
  TCDText* text = AddText(Side(), {10, 10, 300, 100}, QStringLiteral("Hello wide world"));
  // The field must exist before the dialog opens, as its menu is searched for Field0 below.
  doc->Label().FCustomFields->SetFieldCount(1);
  doc->StartUndoHistory();
  QByteArray editorRtf;
  QImage editorPicture;
  ASSERT_TRUE(RunEditor(*text, "Button1", [&](TfrmTextEdit& f) {
    EXPECT_EQ(f.Memo()->toPlainText(), QStringLiteral("Hello wide world"));
    Select(f, 6, 10);  // "wide"
    auto* font = Find<QComboBox>(&f, "cmbFontName");
    font->setEditText(QStringLiteral("liberation serif"));  // the list's own spelling is taken
    // Setting the edit text does not accept it, so the handler is called here as the field would
    // do on accepting.
    f.cmbFontNameAcceptText();
    auto* size = Find<QComboBox>(&f, "cmbFontSize");
    size->setEditText(QStringLiteral("22"));
    f.cmbFontSizeAcceptText();
    // Colours are kept with red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
    Find<editors::TColorButton>(&f, "btnColorButton")->PickColor(0x0000FF);
    f.Action(QStringLiteral("ABold"))->trigger();
    // Alignment belongs to the paragraph, so it reaches the whole line although just "wide" is
    // selected.
    f.Action(QStringLiteral("ACenter"))->trigger();
    // A merge field typed at the end.
    QTextCursor c = f.Memo()->textCursor();
    // Moving to the end also drops the selection; otherwise the field would replace "wide".
    c.movePosition(QTextCursor::End);
    f.Memo()->setTextCursor(c);
    testsupport::FindByName<QAction>(f.FieldsMenu(), QStringLiteral("Field0"))->trigger();
    // Text and picture are taken while the dialog is still open, since it is gone once OK has been
    // clicked.
    editorRtf = f.EditedText().SaveRtf();
    editorPicture = Rendered(f.EditedText());
  }));
  const richtext::TRichText& r = text->GetRichEdit();
  EXPECT_EQ(r.Text(), QStringLiteral("Hello wide world%%FIELD_1%%"));
  // Position 0 lies in "Hello", 7 in "wide" and 12 in "world": one inside the formatted range and
  // one on each side of it.
  const richtext::TextAttributes plain = r.CharAttributes(0), wide = r.CharAttributes(7);
  EXPECT_EQ(wide.name, QStringLiteral("Liberation Serif"));
  EXPECT_EQ(wide.size, 22.0);
  EXPECT_EQ(wide.color, 0x0000FFu);
  EXPECT_TRUE(wide.style & richtext::kBold);
  EXPECT_EQ(plain.size, 12.0);
  EXPECT_FALSE(plain.style & richtext::kBold);
  EXPECT_EQ(plain.name, r.CharAttributes(12).name);
  EXPECT_EQ(r.Alignment(), richtext::ParaAlignment::Center);
  // The object holds what the editor showed (with the object's background colour on every
  // character, as OK gives it), and draws it so.
  richtext::TRichText shown;
  // Repeats on the editor's text what OK does, setting the background on all characters, so that
  // the saved bytes can be compared exactly.
  shown.LoadRtf(editorRtf);
  shown.SelectAll();
  shown.SetSelBackColor(text->FBackColor);
  EXPECT_EQ(r.SaveRtf(), shown.SaveRtf());
  EXPECT_EQ(Rendered(r), editorPicture);
  // The history starts with one step, and OK adds a single one however many formats were changed.
  EXPECT_EQ(doc->UndoCount(), 2);
}

TEST_F(TextEditorTest, CancelStoresNothing) {
  TCDText* text = AddText(Side(), {10, 10, 300, 100}, QStringLiteral("Keep me"));
  doc->StartUndoHistory();
  // The bytes of the whole design are compared, which also catches a change outside the text that
  // Cancel might leave behind.
  const QByteArray before = doc->DesignFileBytes();
  EXPECT_FALSE(RunEditor(*text, "Button3", [&](TfrmTextEdit& f) {
    f.Memo()->selectAll();
    f.Memo()->textCursor().insertText(QStringLiteral("Gone"));
    // Text, an option and a number are all changed, so that each way of editing is covered by
    // Cancel.
    f.Action(QStringLiteral("AStretch"))->trigger();
    Find<QSpinBox>(&f, "seFrameWidth")->setValue(5);
  }));
  EXPECT_EQ(text->GetText(), QStringLiteral("Keep me"));
  EXPECT_EQ(doc->DesignFileBytes(), before);
  EXPECT_EQ(doc->UndoCount(), 1);
  EXPECT_FALSE(doc->Modified());
}

TEST_F(TextEditorTest, ApplyWritesAndEachApplyIsAStep) {
  TCDText* text = AddText(Side(), {10, 10, 300, 100}, QStringLiteral("One"));
  doc->StartUndoHistory();
  EXPECT_FALSE(RunEditor(*text, "Button3", [&](TfrmTextEdit& f) {
    Find<QSpinBox>(&f, "seFrameWidth")->setValue(3);
    // Button2 is Apply: it writes to the object and keeps the dialog open.
    Find<QPushButton>(&f, "Button2")->click();
    f.Action(QStringLiteral("AVTop"))->trigger();
    Find<QPushButton>(&f, "Button2")->click();
  }));
  EXPECT_EQ(text->FFrameWidth, 3);
  EXPECT_EQ(text->FVertAlign, 0);
  // One step at the start and one for each of the two Apply clicks; closing with Cancel afterwards
  // neither adds a step nor takes the applied ones back.
  EXPECT_EQ(doc->UndoCount(), 3);
}

TEST_F(TextEditorTest, TheKindDecidesTheControls) {
  auto* circled = new TCDCircledText(Side());
  Side()->FObjects->Add(circled);
  TCDText* plain = AddText(Side(), {10, 10, 200, 60});
  TCDSpine* spine = doc->Label().FBack->FSpine.get();
  // For each kind, the actions that must be visible and those that must be hidden. The lists are
  // samples and need not name all actions of the dialog.
  struct Case {
    TCDText* text;
    TfrmTextEdit::TKind kind;
    std::vector<const char*> shown, hidden;
  };
  const Case cases[] = {
      {plain, TfrmTextEdit::tkText,
       {"AVTop", "AAutoSize", "AStretch", "ATransparent", "ALeft", "AJustified", "AReadDrive"},
       {"AInsideOut"}},
      {circled, TfrmTextEdit::tkCircled, {"AInsideOut", "AReadDrive", "ABold"},
       {"AVTop", "AVBottom", "ALeft", "ACenter", "AJustified", "AAutoSize", "AStretch", "ATransparent"}},
      {spine, TfrmTextEdit::tkSpine, {"ALeft", "ARight", "ABold"},
       {"AVTop", "AAutoSize", "AStretch", "ATransparent", "AInsideOut", "AReadDrive"}},
  };
  for (const Case& c : cases) {
    // The dialog is built directly here, without the entry routine, so the test can look at it
    // without a modal loop.
    TfrmTextEdit f(*c.text, doc);
    // The widgets checked below report themselves as hidden until their window is shown, so
    // without this call the positive checks would fail.
    f.show();
    EXPECT_EQ(f.Kind(), c.kind);
    for (const char* n : c.shown) EXPECT_TRUE(f.Action(QString::fromLatin1(n))->isVisible()) << n << " " << c.kind;
    for (const char* n : c.hidden) EXPECT_FALSE(f.Action(QString::fromLatin1(n))->isVisible()) << n << " " << c.kind;
    // Frame width and background belong to plain text alone, while the angle is offered for
    // circled text as well and is missing just for the spine.
    const bool plainText = c.kind == TfrmTextEdit::tkText;
    EXPECT_EQ(Find<QWidget>(&f, "seFrameWidth")->isVisible(), plainText) << c.kind;
    EXPECT_EQ(Find<QWidget>(&f, "btnBackColor")->isVisible(), plainText) << c.kind;
    EXPECT_EQ(Find<QWidget>(&f, "cmbAngle")->isVisible(), c.kind != TfrmTextEdit::tkSpine) << c.kind;
  }
}

TEST_F(TextEditorTest, ASpineKeepsItsOtherProperties) {
  TCDSpine* spine = doc->Label().FBack->FSpine.get();
  spine->SetText(QStringLiteral("Spine"));
  // A frame width that the dialog gives no control for; if OK wrote back what its hidden fields
  // hold, this value could be lost.
  spine->SetFrameWidth(2);
  spine->SetAngle(0);
  // These two are read from the object and not assumed, so the test does not depend on the spine's
  // defaults.
  const bool transparent = spine->FTransparent;
  const uint8_t vert = spine->FVertAlign;
  ASSERT_TRUE(RunEditor(*spine, "Button1", [&](TfrmTextEdit& f) {
    f.Memo()->selectAll();
    f.Memo()->textCursor().insertText(QStringLiteral("New spine"));
  }));
  EXPECT_EQ(spine->GetText(), QStringLiteral("New spine"));
  EXPECT_EQ(spine->FFrameWidth, 2);
  EXPECT_EQ(spine->FTransparent, transparent);
  EXPECT_EQ(spine->FVertAlign, vert);
  EXPECT_EQ(spine->FAngle, 0);
}

TEST_F(TextEditorTest, EnterClosesACircledTextAndCtrlEnterAPlainOne) {
  auto* circled = new TCDCircledText(Side());
  circled->SetText(QStringLiteral("Round"));
  Side()->FObjects->Add(circled);
  // No button is named: Enter in the text has to close the dialog with OK, otherwise the call
  // would not come back.
  EXPECT_TRUE(RunEditor(*circled, nullptr, [&](TfrmTextEdit& f) {
    QTest::keyClick(f.Memo(), Qt::Key_Return);
  }));
  EXPECT_EQ(circled->GetText(), QStringLiteral("Round"));

  TCDText* plain = AddText(Side(), {10, 10, 200, 60}, QStringLiteral("AB"));
  EXPECT_TRUE(RunEditor(*plain, nullptr, [&](TfrmTextEdit& f) {
    QTextCursor c = f.Memo()->textCursor();
    c.setPosition(1);
    // The caret is between A and B, so the new line splits the text in two.
    f.Memo()->setTextCursor(c);
    QTest::keyClick(f.Memo(), Qt::Key_Return);  // a new line
    EXPECT_TRUE(f.isVisible());
    QTest::keyClick(f.Memo(), Qt::Key_Return, Qt::ControlModifier);
  }));
  // The object separates lines with a carriage return and a line feed, whereas the edit area uses
  // a single line feed.
  EXPECT_EQ(plain->GetText(), QStringLiteral("A\r\nB"));
}

TEST_F(TextEditorTest, InsideOutTurnsTheAngleOnlyOnOk) {
  auto* circled = new TCDCircledText(Side());
  // Turning inside out is a half turn: 30 becomes -150, that is 30 - 180.
  circled->SetAngle(30);
  Side()->FObjects->Add(circled);
  doc->StartUndoHistory();
  EXPECT_FALSE(RunEditor(*circled, "Button3", [&](TfrmTextEdit& f) {
    f.Action(QStringLiteral("AInsideOut"))->trigger();
    // The field shows the new angle at once, although the object keeps the old one until OK.
    EXPECT_EQ(Find<QComboBox>(&f, "cmbAngle")->currentText(), QStringLiteral("-150°"));
  }));
  // Cancel: the object is as it was, and nothing was recorded.
  EXPECT_EQ(circled->FAngle, 30);
  EXPECT_FALSE(circled->InsideOut());
  EXPECT_EQ(doc->UndoCount(), 1);
  EXPECT_TRUE(RunEditor(*circled, "Button1", [&](TfrmTextEdit& f) {
    f.Action(QStringLiteral("AInsideOut"))->trigger();
  }));
  EXPECT_EQ(circled->FAngle, -150);
  EXPECT_TRUE(circled->InsideOut());
  // The cancelled run added nothing, so OK brings the count from one to two.
  EXPECT_EQ(doc->UndoCount(), 2);
}

TEST_F(TextEditorTest, AngleFieldTakesRightAnglesOnly) {
  // Typed angles go to the nearest right angle. The two halfway cases go to the even multiple: 45
  // / 90 is 0.5 and gives 0, 135 / 90 is 1.5 and gives 180. A degree sign is accepted; negative
  // numbers, words and an empty field are refused.
  for (auto [typed, expected] : std::initializer_list<std::pair<const char*, std::optional<int>>>{
           {"45", 0}, {"100", 90}, {"135°", 180}, {"270", 270}, {"-90", std::nullopt}, {"abc", std::nullopt},
           {"", std::nullopt}})
    EXPECT_EQ(AcceptAngleText(QString::fromUtf8(typed)), expected) << typed;

  TCDText* text = AddText(Side(), {10, 10, 200, 60});
  TfrmTextEdit f(*text, doc);
  auto* angle = Find<QComboBox>(&f, "cmbAngle");
  // Watches for the dialog being accepted, because Enter in an editable box could otherwise reach
  // the default button.
  QSignalSpy accepted(&f, &QDialog::accepted);
  // Types a value, presses Enter and returns what the field shows afterwards, which is the
  // accepted or the restored value.
  const auto type = [&](const char* t) {
    angle->lineEdit()->setText(QString::fromUtf8(t));
    QTest::keyClick(angle->lineEdit(), Qt::Key_Return);
    return angle->currentText();
  };
  EXPECT_EQ(type("45"), QStringLiteral("0°"));
  EXPECT_EQ(type("100"), QStringLiteral("90°"));
  EXPECT_EQ(type("-90"), QStringLiteral("90°"));  // refused: the last value stays
  // Choosing the index in code does not emit activated, so the signal is sent by hand as a user's
  // choice would.
  angle->setCurrentIndex(3);
  emit angle->activated(3);
  // The list can give -90 although the same value typed in is refused.
  EXPECT_EQ(f.GetAngle(), -90);
  EXPECT_EQ(accepted.count(), 0);  // Enter in the field never closed the dialog
}

TEST_F(TextEditorTest, AutoSizeAndStretchExcludeEachOtherAndFrameWidthIsTaken) {
  TCDText* text = AddText(Side(), {10, 10, 200, 60});
  ASSERT_TRUE(RunEditor(*text, "Button1", [&](TfrmTextEdit& f) {
    f.Action(QStringLiteral("AStretch"))->trigger();
    // Switched on last, so it must take the check mark away from Stretch, and OK must store that
    // pair.
    f.Action(QStringLiteral("AAutoSize"))->trigger();
    EXPECT_FALSE(f.Action(QStringLiteral("AStretch"))->isChecked());
    auto* frame = Find<QSpinBox>(&f, "seFrameWidth");
    testsupport::FindByClass<QLineEdit>(frame)->setText(QStringLiteral("3"));
    // Makes the spin box read the typed text as its value, as leaving the field would.
    frame->interpretText();
  }));
  EXPECT_TRUE(text->FAutoSize);
  EXPECT_FALSE(text->FStretch);
  EXPECT_EQ(text->FFrameWidth, 3);
}

TEST_F(TextEditorTest, MergeFieldMenuListsEveryField) {
  doc->Label().FCustomFields->SetFieldCount(3);
  // Field numbers start at 0, so this renames the second field; the menu shows the name in
  // capitals between percent signs.
  doc->Label().FCustomFields->RenameField(1, QStringLiteral("Artist"));
  TCDText* text = AddText(Side(), {10, 10, 200, 60}, QStringLiteral("ab"));
  TfrmTextEdit f(*text, doc);
  const QList<QAction*> items = f.FieldsMenu()->actions();
  // The command for editing the fields, a separator and three fields.
  ASSERT_EQ(items.size(), 5);
  EXPECT_EQ(items[0]->objectName(), QStringLiteral("ACustomFields"));
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[2]->text(), QStringLiteral("%%FIELD_1%%"));
  EXPECT_EQ(items[3]->text(), QStringLiteral("%%ARTIST%%"));
  EXPECT_EQ(items[4]->text(), QStringLiteral("%%FIELD_3%%"));
  // Start and end are equal, so the field goes in between "a" and "b" and replaces nothing.
  Select(f, 1, 1);
  items[3]->trigger();
  EXPECT_EQ(f.Memo()->toPlainText(), QStringLiteral("a%%ARTIST%%b"));
  // The editor of the fields may rename them; the menu follows.
  f.OnEditCustomFields = [&] { doc->Label().FCustomFields->RenameField(0, QStringLiteral("Title")); };
  f.Action(QStringLiteral("ACustomFields"))->trigger();
  // The actions are fetched again, because the list taken earlier describes the menu before the
  // rename.
  EXPECT_EQ(f.FieldsMenu()->actions()[2]->text(), QStringLiteral("%%TITLE%%"));
}

TEST_F(TextEditorTest, ContentsListBecomesTheText) {
  core::TFileList list;
  // Two folders with two files each, six entries in all, which is the number of lines expected
  // further down.
  for (const char* folder : {"Disc 1", "Disc 2"}) {
    core::TFileList* sub = list.AddFolder(QString::fromLatin1(folder));
    sub->Add(QStringLiteral("a.mp3"));
    sub->Add(QStringLiteral("b.mp3"));
  }
  // The third argument switches on the indent of two blanks for entries inside a folder. The
  // separator stands between entries and not after the last one.
  EXPECT_EQ(AppendListEntries(list, QStringLiteral("\r\n"), true),
            QStringLiteral("Disc 1\r\n  a.mp3\r\n  b.mp3\r\nDisc 2\r\n  a.mp3\r\n  b.mp3"));
  EXPECT_EQ(AppendListEntries(list, QStringLiteral(" * "), false),
            QStringLiteral("Disc 1 * a.mp3 * b.mp3 * Disc 2 * a.mp3 * b.mp3"));
  // The last argument limits the depth: with 1 the folders themselves are listed and their files
  // left out.
  EXPECT_EQ(AppendListEntries(list, QStringLiteral("\r\n"), true, 1), QStringLiteral("Disc 1\r\nDisc 2"));

  TCDText* text = AddText(Side(), {10, 10, 200, 60}, QStringLiteral("old"));
  {
    // With an empty list the dialog offers to read one. No must leave the text as it was.
    testsupport::ScopedMessageAnswers answers({dialogs::mrNo});
    TfrmTextEdit f(*text, doc);
    f.Action(QStringLiteral("AReadDrive"))->trigger();
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0], QStringLiteral("List is empty. Do you want to read it now?"));
    EXPECT_EQ(f.Memo()->toPlainText(), QStringLiteral("old"));
  }
  // With entries in the document's list the next editor can fill the text without asking.
  doc->Label().FFileList.Assign(list);
  TfrmTextEdit f(*text, doc);
  f.Action(QStringLiteral("AReadDrive"))->trigger();
  EXPECT_EQ(f.Memo()->toPlainText().split(u'\n').size(), 6);
  EXPECT_TRUE(f.Memo()->toPlainText().startsWith(QStringLiteral("Disc 1\n  a.mp3")));
}

TEST_F(TextEditorTest, SizeKeysChangeEachCharacterOnItsOwn) {
  TCDText* text = AddText(Side(), {10, 10, 200, 60}, QStringLiteral("abcd"));
  // Here the second argument is a length, unlike in the Select helper: (0, 2) is "ab" and (2, 2)
  // is "cd".
  text->GetRichEdit().SetSelection(0, 2);
  text->GetRichEdit().SetSelSize(10);
  text->GetRichEdit().SetSelection(2, 2);
  text->GetRichEdit().SetSelSize(12);
  ASSERT_TRUE(RunEditor(*text, "Button1", [&](TfrmTextEdit& f) {
    Select(f, 0, 4);
    // The selection mixes 10 and 12 points. Each character grows from its own size to 11 and 13,
    // instead of all of them taking one common size.
    f.Action(QStringLiteral("AFontInc"))->trigger();
  }));
  EXPECT_EQ(text->GetRichEdit().CharAttributes(0).size, 11.0);
  EXPECT_EQ(text->GetRichEdit().CharAttributes(3).size, 13.0);
  // Never below one point.
  ASSERT_TRUE(RunEditor(*text, "Button1", [&](TfrmTextEdit& f) {
    Select(f, 0, 4);
    // Twenty steps down from 11 and 13 would end at -9 and -7, so both must stop at the lower
    // limit.
    for (int i = 0; i < 20; ++i) f.Action(QStringLiteral("AFontDec"))->trigger();
  }));
  EXPECT_EQ(text->GetRichEdit().CharAttributes(0).size, 1.0);
  EXPECT_EQ(text->GetRichEdit().CharAttributes(3).size, 1.0);
}

TEST_F(TextEditorTest, BackgroundColourClearsTransparentAndColoursTheText) {
  TCDText* text = AddText(Side(), {10, 10, 200, 60}, QStringLiteral("Back"));
  // A new text starts transparent; without that, the check that the colour clears the option would
  // prove nothing.
  ASSERT_TRUE(text->FTransparent);
  ASSERT_TRUE(RunEditor(*text, "Button1", [&](TfrmTextEdit& f) {
    Find<editors::TColorButton>(&f, "btnBackColor")->PickColor(0x00FFFF);
    EXPECT_FALSE(f.Action(QStringLiteral("ATransparent"))->isChecked());
    // 0x00FFFF holds red and green, which is yellow in the edit area.
    EXPECT_EQ(f.Memo()->palette().color(QPalette::Base), QColor(255, 255, 0));
    // The frame colour comes from its own menu and leaves the background alone.
    testsupport::ScopedChoiceAnswers choose({.colors = {QColor(0, 128, 0)}});
    // The menu entry asks for a colour, and the answer prepared above stands in for the user's
    // choice.
    testsupport::FindByName<QAction>(Find<editors::TColorButton>(&f, "btnFrameColor")->menu(), QStringLiteral("FrMoreColor"))->trigger();
  }));
  EXPECT_FALSE(text->FTransparent);
  EXPECT_EQ(text->FBackColor, 0x00FFFFu);
  EXPECT_EQ(text->FFrameColor, canvas::MakeColor(0, 128, 0));
  // The background is stored twice, on the object and on its characters, and both must agree.
  EXPECT_EQ(text->GetRichEdit().CharAttributes(1).backColor, 0x00FFFFu);
  // "Default" of the Back Color menu is white and shows checked while the colour is white.
  ASSERT_TRUE(RunEditor(*text, "Button1", [&](TfrmTextEdit& f) {
    QAction* def = testsupport::FindByName<QAction>(Find<editors::TColorButton>(&f, "btnBackColor")->menu(), QStringLiteral("BkClrDefault"));
    ASSERT_NE(def, nullptr);
    // The colour is still yellow from the first run, so the default is not checked until it is
    // chosen.
    EXPECT_FALSE(def->isChecked());
    def->trigger();
    EXPECT_TRUE(def->isChecked());
  }));
  EXPECT_EQ(text->FBackColor, 0xFFFFFFu);
}

TEST_F(TextEditorTest, UndoAndRedoAreTheEditorsOwn) {
  TCDText* text = AddText(Side(), {10, 10, 200, 60}, QStringLiteral("abc"));
  // Kept open without a modal loop, so undo and redo can be examined between the steps.
  TfrmTextEdit f(*text, doc);
  EXPECT_FALSE(f.EditedText().Document()->isUndoAvailable());  // loading is no step
  Select(f, 0, 3);
  f.Action(QStringLiteral("ABold"))->trigger();
  EXPECT_TRUE(f.EditedText().CharAttributes(0).style & richtext::kBold);
  // One undo must take back the whole format change of the three characters.
  f.Action(QStringLiteral("AUndo"))->trigger();
  EXPECT_FALSE(f.EditedText().CharAttributes(0).style & richtext::kBold);
  f.Action(QStringLiteral("ARedo"))->trigger();
  EXPECT_TRUE(f.EditedText().CharAttributes(0).style & richtext::kBold);
}

TEST_F(TextEditorTest, TheWindowComesBackWhereItWasClosed) {
  TCDText* text = AddText(Side(), {10, 10, 200, 60});
  // Closed with Cancel on purpose: the window's place is remembered even when the text is not
  // stored.
  RunEditor(*text, "Button3", [&](TfrmTextEdit& f) {
    f.resize(640, 380);
    f.move(40, 30);
  });
  TKeyValues& v = program.Center().Values();
  EXPECT_EQ(v.GetInt(QStringLiteral("TextDlgWidth")), 640);
  EXPECT_EQ(v.GetInt(QStringLiteral("TextDlgHeight")), 380);
  // A new dialog reads the stored size while it is built, so no show is needed before the check.
  TfrmTextEdit again(*text, doc);
  EXPECT_EQ(again.size(), QSize(640, 380));
  // A position on a screen that is no longer there comes back onto the screen.
  v.SetValue(QStringLiteral("TextDlgLeft"), 90000);
  v.SetValue(QStringLiteral("TextDlgTop"), 90000);
  TfrmTextEdit lost(*text, doc);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // For a position far outside, it is enough that some part of the window is on the screen again.
  EXPECT_TRUE(screen.intersects(QRect(lost.pos(), lost.size())));
  // One left partly beyond the screen's edge comes back inside it.
  v.SetValue(QStringLiteral("TextDlgLeft"), screen.right() - 200);
  v.SetValue(QStringLiteral("TextDlgTop"), screen.top() + 40);
  TfrmTextEdit edge(*text, doc);
  EXPECT_TRUE(screen.contains(edge.frameGeometry())) << edge.x() << "," << edge.y();
}

TEST_F(TextEditorTest, EditedRichTextSurvivesSaveAndLoadByteForByte) {
  TCDText* text = AddText(Side(), {10, 10, 300, 120}, QStringLiteral("x"));
  doc->Label().FCustomFields->SetFieldCount(1);
  ASSERT_TRUE(RunEditor(*text, "Button1", [&](TfrmTextEdit& f) {
    f.Memo()->selectAll();
    QTextCursor c = f.Memo()->textCursor();
    c.insertText(QStringLiteral("Grüße from Beograd – "));
    // insertText worked on a copy of the cursor; handing it back puts the caret behind the new
    // words, where the field is then inserted.
    f.Memo()->setTextCursor(c);
    testsupport::FindByName<QAction>(f.FieldsMenu(), QStringLiteral("Field0"))->trigger();
    // Typed on the keyboard: a new paragraph and its words.
    QTest::keyClick(f.Memo(), Qt::Key_Return);
    QTest::keyClicks(f.Memo(), QStringLiteral("Second line"));
    // The first five characters are "Grüße", so the formats cover letters outside plain ASCII.
    Select(f, 0, 5);
    f.Action(QStringLiteral("AItalic"))->trigger();
    f.Action(QStringLiteral("AUnderline"))->trigger();
    Find<editors::TColorButton>(&f, "btnColorButton")->PickColor(0x2040C0);
    // The words before the field take 21 characters, so 23 to 30 is "FIELD_1" inside its percent
    // signs. The new size splits the field into differently formatted pieces, and it must still
    // read as one field after loading.
    Select(f, 23, 30);
    Find<QComboBox>(&f, "cmbFontSize")->setEditText(QStringLiteral("18"));
    f.cmbFontSizeAcceptText();
    f.Action(QStringLiteral("ARight"))->trigger();
  }));
  // Taken from the object after OK, as the reference for the text that comes back from the file.
  const QByteArray rtf = text->GetRichEdit().SaveRtf();
  QTemporaryDir dir;
  const QString first = dir.filePath(QStringLiteral("first.vrx")), second = dir.filePath(QStringLiteral("second.vrx"));
  doc->SaveToFile(first);
  TfrmDoc reopened(&host);
  // The document lives on the stack, so it must not delete itself when it is closed.
  reopened.setAttribute(Qt::WA_DeleteOnClose, false);
  reopened.OpenFile(first);
  reopened.SaveToFile(second);
  QFile a(first), b(second);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  // Saving, loading and saving again must give the same file; a value lost or changed on loading
  // would show up as a difference here.
  EXPECT_EQ(a.readAll(), b.readAll());
  auto* back = dynamic_cast<TCDText*>(reopened.Label().CurrentSide()->FObjects->GetItem(0));
  // The cast gives null for another kind of object, and the lines below use the pointer.
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetRichEdit().SaveRtf(), rtf);
  EXPECT_TRUE(back->GetText().contains(QStringLiteral("Grüße from Beograd – %%FIELD_1%%")));
  EXPECT_TRUE(back->GetRichEdit().CharAttributes(2).style & richtext::kItalic);
  EXPECT_TRUE(back->GetText().endsWith(QStringLiteral("%%FIELD_1%%\r\nSecond line")));
}

TEST_F(TextEditorTest, TextsInBothLanguages) {
  TCDText* text = AddText(Side(), {10, 10, 200, 60});
  // The language is shared by the whole program, so the old one is kept to be put back.
  const int english = lang::CurrentLanguage();
  lang::SetCurrentLanguage(lang::kSerbian);
  {
    TfrmTextEdit f(*text, doc);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Uređivanje teksta"));
    EXPECT_EQ(f.Action(QStringLiteral("ACustomFields"))->text(), QStringLiteral("Uredi &polja za spajanje"));
  }
  // Put back before the next dialog is built, as each one takes its texts from the language
  // current at that time. Left out, later tests would run in Serbian.
  lang::SetCurrentLanguage(english);
  TfrmTextEdit f(*text, doc);
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Edit Text"));
  EXPECT_EQ(Find<QPushButton>(&f, "Button1")->text(), QStringLiteral("&Ok"));
}

}  // namespace

namespace {

TEST_F(TextEditorTest, OpensWithTheFocusInTheTextSoTypingReplacesIt) {
  TCDText* text = AddText(Side(), {10, 10, 200, 60}, QStringLiteral("Text..."));
  ASSERT_TRUE(RunEditor(*text, nullptr, [&](TfrmTextEdit& f) {
    // Keyboard focus is settled once the window is active, so the check waits for that first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_EQ(QApplication::focusWidget(), f.Memo());
    // The keys go to whatever holds the focus, as they would for a user, rather than straight to
    // the text area.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &f;
    QTest::keyClicks(target, QStringLiteral("Side A"));
    QTest::keyClick(target, Qt::Key_Return);  // a new line, not OK
    EXPECT_TRUE(f.isVisible());
    QTest::keyClicks(target, QStringLiteral("Live"));
    // Enter just adds a line in a plain text, so the dialog is accepted directly.
    f.accept();
  }));
  EXPECT_EQ(text->GetText(), QStringLiteral("Side A\r\nLive"));
}

TEST_F(TextEditorTest, FontColorFaceAppliesTheShownColourAndItsArrowOpensThePalette) {
  TCDText* text = AddText(Side(), {10, 10, 200, 60}, QStringLiteral("abcd"));
  ASSERT_TRUE(RunEditor(*text, "Button1", [&](TfrmTextEdit& f) {
    auto* button = Find<editors::TColorButton>(&f, "btnColorButton");
    Select(f, 0, 2);
    // Picking a colour also makes it the one the button shows, which the click on its face applies
    // next.
    button->PickColor(0x0000FF);  // red from the palette, on "ab"
    Select(f, 2, 4);
    // A menu that opens in a loop of its own is closed again, so that the test never hangs.
    QTimer closer;
    closer.setInterval(100);
    QObject::connect(&closer, &QTimer::timeout, [] {
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    closer.start();
    // Six pixels from the left edge is the face of the button. It must colour "cd" at once and
    // open no menu.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The arrow only opens the palette.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 5, button->height() / 2));
    QWidget* popup = QApplication::activePopupWidget();
    EXPECT_NE(popup, nullptr) << "the arrow opens the colours";
    if (popup) popup->close();
  }));
  // The first pair got its colour from the palette, the second from the face, and both must be the
  // same red.
  EXPECT_EQ(text->GetRichEdit().CharAttributes(0).color, 0x0000FFu);
  EXPECT_EQ(text->GetRichEdit().CharAttributes(3).color, 0x0000FFu) << "the face applies the colour shown";
  // The last colour used is also written to the settings.
  EXPECT_EQ(program.Center().Values().GetInt(QStringLiteral("LastTextColor")), 0x0000FF);
}

TEST_F(TextEditorTest, UndoTakesTheEditAreasBackgroundBackToo) {
  TCDText* text = AddText(Side(), {10, 10, 200, 60}, QStringLiteral("Back"));
  // Set before the editor is opened, so yellow is the starting state that undo has to return to.
  text->SetBackColor(0x00FFFF);
  TfrmTextEdit f(*text, doc);
  ASSERT_EQ(f.Memo()->palette().color(QPalette::Base), QColor(255, 255, 0));
  Find<editors::TColorButton>(&f, "btnBackColor")->PickColor(0xFF0000);
  ASSERT_EQ(f.Memo()->palette().color(QPalette::Base), QColor(0, 0, 255));
  // The area's background is a property of the widget and not of its text, so it has to be brought
  // back together with the undone text step.
  f.Action(QStringLiteral("AUndo"))->trigger();
  EXPECT_EQ(f.Memo()->palette().color(QPalette::Base), QColor(255, 255, 0));
  // The stored colour must follow the palette, or what the dialog holds would differ from what it
  // shows.
  EXPECT_EQ(f.MemoColor(), 0x00FFFFu);
  f.Action(QStringLiteral("ARedo"))->trigger();
  EXPECT_EQ(f.Memo()->palette().color(QPalette::Base), QColor(0, 0, 255));
  EXPECT_EQ(f.MemoColor(), 0xFF0000u);
}

TEST_F(TextEditorTest, ReadDriveAnsweredYesReadsAndFillsTheTextInOneGo) {
  testsupport::FakeDocContext context;
  TCDText* text = AddText(context.Label().CurrentSide(), {10, 10, 200, 60}, QStringLiteral("old"));
  // The dialog has no reading of its own: it runs the command of this name in its document
  // context, here one that adds a folder with one file.
  QAction* read = context.AddCommand(QStringLiteral("AReadDrive"));
  QObject::connect(read, &QAction::triggered, [&] {
    core::TFileList* folder = context.Label().FFileList.AddFolder(QStringLiteral("Disc"));
    folder->Add(QStringLiteral("one.mp3"));
  });
  testsupport::ScopedMessageAnswers answers({dialogs::mrYes});
  TfrmTextEdit f(*text, &context);
  f.Action(QStringLiteral("AReadDrive"))->trigger();
  // The command must have run once, and its result must be in the text after the same click,
  // without a second one.
  EXPECT_EQ(context.commandRuns.value(QStringLiteral("AReadDrive")), 1);
  EXPECT_EQ(f.Memo()->toPlainText(), QStringLiteral("Disc\n  one.mp3"));
}

}  // namespace

namespace {

// The font box names the design's font ("Arial"), not the family that stands in for it when
// the text is drawn.
TEST_F(TextEditorTest, TheFontBoxShowsTheDesignsFontName) {
  TCDText* text = AddText(Side(), {10, 10, 200, 60});
  text->GetRichEdit().SelectAll();
  // All attributes are read, the name alone is changed and the set is written back, so size, style
  // and colour stay as they were.
  richtext::TextAttributes a = text->GetRichEdit().SelAttributes();
  a.name = QStringLiteral("Arial");
  text->GetRichEdit().SetSelAttributes(a);
  TfrmTextEdit f(*text, doc);
  EXPECT_EQ(Find<QComboBox>(&f, "cmbFontName")->currentText(), QStringLiteral("Arial"));
}

}  // namespace

// The editor lays out the whole text: a text beyond the layout's limits (here a long text at
// the largest size, millions of pixels high) is not opened, and a message says why.
TEST_F(TextEditorTest, ATextBeyondTheLayoutsLimitsIsNotOpenedAndAMessageSaysWhy) {
  TCDText* t = AddText(Side(), {10, 10, 300, 200});
  // RTF gives font sizes in half points, so this is 16000 points.
  QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs32000 ";
  // Twelve characters repeated 2000 times make 24,000, which at this size wrap into a great many
  // very tall lines.
  for (int i = 0; i < 2000; ++i) rtf += "Hello world ";
  t->GetRichEdit().LoadRtf(rtf + "\\par}");
  const QByteArray before = t->GetRichEdit().SaveRtf();
  const int steps = doc->UndoCount();
  testsupport::ScopedMessageAnswers answers({dialogs::mrOk});
  // Starts as true, so the later check for false shows that the routine really set it.
  bool applied = true;
  // No answer for a modal editor is prepared here, just one for the message, because the refusal
  // has to come before the dialog is run.
  EXPECT_FALSE(EditTextObject(*t, *doc, nullptr, {}, &applied));
  EXPECT_FALSE(applied);
  ASSERT_EQ(answers.texts.size(), 1u);
  EXPECT_TRUE(answers.texts[0].contains("too long for its font sizes")) << answers.texts[0].toStdString();
  EXPECT_EQ(answers.types[0], dialogs::mtError);
  // Refusing must leave the long text exactly as it was, and it must not record an undo step.
  EXPECT_EQ(t->GetRichEdit().SaveRtf(), before);
  EXPECT_EQ(doc->UndoCount(), steps);
}
