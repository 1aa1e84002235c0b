// The label properties dialog: lengths in each unit and locale, clamping and the key filter,
// OK and Cancel against the design and its undo, presets (save, overwrite, delete, a damaged
// or missing file, the seed), sizes from the shipped print layouts, and a preview that copes
// with any length.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <sys/stat.h>

#include "core/document/booklet.h"
#include "core/document/business.h"
#include "platform/lang/lang.h"
#include "platform/shell/folders.h"
#include "printing/print_layout.h"
#include "printing/ui/frm_print.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/support/test_support.h"
#include "tests/workspace/editors_support.h"
#include "workspace/dialogs/frm_label_properties.h"
#include "workspace/dialogs/label_presets.h"

using namespace edtest;
using namespace labelprops;
using testsupport::FindByName;
using testsupport::ScopedMessageAnswers;

namespace {

// The user's locale for one test.
class ScopedLocale {
 public:
  // The initialiser reads the current default before the body replaces it, because a
  // default-constructed QLocale is a copy of the default locale. Swapping the two steps would save
  // the new locale and never bring the old one back.
  explicit ScopedLocale(const QLocale& locale) : previous_(QLocale()) { QLocale::setDefault(locale); }
  ~ScopedLocale() { QLocale::setDefault(previous_); }

 private:
  QLocale previous_;
};

// Answers the preset name questions with the given names, in order, keeping the names proposed.
class ScopedNameAnswers : public testsupport::ScopedChoiceAnswers {
 public:
  // The names become the scripted text replies of the base class, so a test needs at least as many
  // names as it presses the save button.
  explicit ScopedNameAnswers(const QStringList& names)
      : ScopedChoiceAnswers({.texts = {names.begin(), names.end()}}) {}
  // Takes the text that stood in each prompt when it appeared, from the prompts the base class has
  // recorded, in the order they came.
  QStringList Proposals() const {
    QStringList proposals;
    for (const auto& p : textPrompts) proposals << p.value;
    return proposals;
  }
};

// Builds the path from the source folder fixed at compile time, so the tests find the layouts
// whatever folder they are started from.
QString ShippedLayout(const char* name) {
  return QStringLiteral(QUILLORA_SOURCE_DIR "/resources/Layouts/") + QString::fromUtf8(name) + QStringLiteral(".xml");
}

// Puts the shipped layout into the per-user layouts folder and answers the print dialog, opened
// to choose a layout, as the user does: a click on the layout's row, then OK.
class ScopedLayoutChoice : public testsupport::ScopedModalAnswer<TPrintLayoutForm> {
 public:
  // The base class gets the answer first and the body then puts the file in place. That order is
  // fine because the print dialog opens later, when the test presses a button or calls a function
  // while this object is alive.
  explicit ScopedLayoutChoice(const char* name)
      : ScopedModalAnswer([name = QString::fromUtf8(name)](TPrintLayoutForm& print) {
          EXPECT_TRUE(print.DimensionsOnly());
          auto* list = testsupport::FindByName<QTreeWidget>(&print, "LayoutsLB");
          // The name has to match one row exactly. The assertion leaves only this lambda, not the
          // test, so the checks after the dialog still run and report as well.
          const QList<QTreeWidgetItem*> rows = list->findItems(name, Qt::MatchExactly);
          ASSERT_EQ(rows.size(), 1) << name.toStdString();
          // The click below uses viewport coordinates. A row further down the list would lie
          // outside the viewport and the click would miss it.
          list->scrollToItem(rows[0]);
          QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(rows[0]).center());
          // Checks that the click really selected the wanted layout before OK is pressed, so a
          // wrong row shows up here and not as odd sizes later.
          ASSERT_NE(print.SelectedLayout(), nullptr);
          ASSERT_EQ(print.SelectedLayout()->FName, name);
          QTest::mouseClick(testsupport::FindByName<QPushButton>(&print, "OKB"), Qt::LeftButton);
        }, "print dialog") {
    const QString copy = PrintLayoutsFolder() + QString::fromUtf8(name) + QStringLiteral(".xml");
    QDir().mkpath(PrintLayoutsFolder());
    // QFile::copy refuses to overwrite, so a copy left by an earlier choice in the same test
    // counts as success. The test that chooses the booklet layout twice depends on this.
    EXPECT_TRUE(QFile::exists(copy) || QFile::copy(ShippedLayout(name), copy));
  }
};

// User data and program files get separate temporary folders, so each test starts with neither a
// presets file nor a seed and creates just the ones it needs. Nothing reaches the real settings of
// whoever runs the tests.
struct LabelPropertiesTest : EditorFixture {
  QTemporaryDir user, programDir;
  void SetUp() override {
    EditorFixture::SetUp();
    shell::SetUserDataFolderForTesting(user.path());
    shell::SetProgramFolderForTesting(programDir.path());
  }
  void TearDown() override {
    // The folder overrides outlive the fixture object, so they are taken back here, before the
    // temporary folders are deleted with the members.
    shell::SetUserDataFolderForTesting(QString());
    shell::SetProgramFolderForTesting(QString());
    EditorFixture::TearDown();
  }
  QString PresetsFile() const { return user.filePath(QStringLiteral("Presets.ini")); }
  QString SeedFile() const { return programDir.filePath(QStringLiteral("Presets.ini")); }
  TCDLabel& Label() { return doc->Label(); }
  // Units are numbered as in the dialog's unit box: 0 is inches, 1 centimetres, 2 millimetres.
  // Call this before Form(), since the dialog starts with the unit set at that moment.
  void SetUnit(int unit) { program.Center().Values().SetValue(QStringLiteral("MeasUnit"), unit); }
  // Builds the dialog and loads its presets without running it modally, so a test can call its
  // handlers directly and look at its state between steps. Tests that need the modal run, with OK,
  // Cancel and undo, use RunLabelProperties instead.
  std::unique_ptr<TfrmLabelProperties> Form(int side = siFront) {
    auto form = std::make_unique<TfrmLabelProperties>(Label(), side, nullptr, doc);
    EXPECT_TRUE(form->Open(PresetsFile(), SeedFile()));
    return form;
  }
  static QString Field(TfrmLabelProperties& f, const char* name) { return FindByName<QLineEdit>(&f, name)->text(); }
  static void SelectTab(TfrmLabelProperties& f, int tab) { FindByName<QTabBar>(&f, "TabControl1")->setCurrentIndex(tab); }
  // Sends real key presses, so that the key filter sees every character; setText would go around
  // it. The old text is removed first, and an empty text just leaves the field empty. The field is
  // not left afterwards: clamping needs a separate call of Dim1EditExit.
  static void Type(TfrmLabelProperties& f, const char* name, const QString& text) {
    auto* edit = FindByName<QLineEdit>(&f, name);
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
  }
  static void ChoosePreset(TfrmLabelProperties& f, const QString& name) {
    auto* box = FindByName<QComboBox>(&f, "mbTBXComboBox1");
    const int i = box->findText(name);
    ASSERT_GE(i, 0) << name.toStdString();
    box->setCurrentIndex(i);
    // The handler is called directly because QComboBox reports no change when the index is already
    // the current one. Without this call, choosing the preset that is already shown would not load
    // its values again.
    f.mbTBXComboBox1Change();
  }
  // WriteOnly truncates an earlier file. The file is closed on return, so the bytes are complete
  // when the dialog opens it next.
  void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
};

// ---- units and fields ----

struct UnitCase {
  // The index in the unit box, also the value stored under MeasUnit.
  int unit;
  // True runs the case in the German locale with a decimal comma, false in the C locale with a
  // dot.
  bool comma;
  const char* width;   // the front width 4.75 in as shown
  const char* spine;   // the back spine 0.25 in as shown
};

class LabelPropertiesUnits : public LabelPropertiesTest, public ::testing::WithParamInterface<UnitCase> {};

// Reads the fields in one unit and locale, then writes the values back unedited. The design keeps
// inches throughout, so each length goes through the conversion twice and must come out as it went
// in.
TEST_P(LabelPropertiesUnits, ShowLengthsWithThreeDecimalsAndWriteThemBack) {
  const UnitCase c = GetParam();
  ScopedLocale locale(c.comma ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
  SetUnit(c.unit);
  auto form = Form(siFront);
  EXPECT_EQ(Field(*form, "Dim1Edit"), QString::fromLatin1(c.width));
  EXPECT_EQ(FindByName<QComboBox>(form.get(), "mbTBXComboBox2")->currentIndex(), c.unit);
  SelectTab(*form, 2);  // back
  EXPECT_EQ(Field(*form, "Dim3Edit"), QString::fromLatin1(c.spine));
  // The form is never shown in this test, so isVisible() would be false for every child.
  // isVisibleTo() tells whether the field would show if the form did.
  EXPECT_TRUE(FindByName<QLineEdit>(form.get(), "Dim3Edit")->isVisibleTo(form.get()));
  // Lengths of tabs that were never opened here. ApplyToLabel writes the parts that are not on
  // show too, so these must survive the conversion as well.
  const double before[] = {Label().FFrontHeight, Label().FDiscDiameter, Label().FSleeveHeight};
  form->ApplyToLabel();
  EXPECT_NEAR(Label().FFrontWidth, 4.75, 1e-9);
  EXPECT_NEAR(Label().FBackSpineWidth, 0.25, 1e-9);
  EXPECT_NEAR(Label().FFrontHeight, before[0], 1e-9);
  EXPECT_NEAR(Label().FDiscDiameter, before[1], 1e-9);
  EXPECT_NEAR(Label().FSleeveHeight, before[2], 1e-9);
}

// Three units times two separators. The front is 4.75 in, 4.75 * 2.54 = 12.065 cm and 120.65 mm;
// the spine is 0.25 in, 0.635 cm and 6.35 mm.
INSTANTIATE_TEST_SUITE_P(EveryUnit, LabelPropertiesUnits,
                         ::testing::Values(UnitCase{0, false, "4.750", "0.250"}, UnitCase{1, false, "12.065", "0.635"},
                                           UnitCase{2, false, "120.650", "6.350"}, UnitCase{0, true, "4,750", "0,250"},
                                           UnitCase{1, true, "12,065", "0,635"}, UnitCase{2, true, "120,650", "6,350"}));

TEST_F(LabelPropertiesTest, TypedLengthsUseTheLocaleSeparatorAndAreClampedWhenLeft) {
  ScopedLocale locale(QLocale(QLocale::German, QLocale::Germany));
  SetUnit(1);
  auto form = Form();
  Type(*form, "Dim1Edit", QStringLiteral("1a2,5,7"));  // the letter and the second comma are dropped
  EXPECT_EQ(Field(*form, "Dim1Edit"), QStringLiteral("12,57"));
  // The working values are kept in the unit on show, here centimetres, and follow each key press.
  // They turn into inches only in ApplyToLabel.
  EXPECT_NEAR(form->Current().Entries[enFront].Dim[0], 12.57, 1e-12);
  EXPECT_NEAR(form->Current().Entries[enInside].Dim[0], 12.57, 1e-12);  // the inside follows the front
  Type(*form, "Dim1Edit", QStringLiteral("80"));
  // The argument is the index of the field being left. 80 cm is more than the limit of 20 in, so
  // leaving the field puts 20 * 2.54 = 50.8 cm in its place.
  form->Dim1EditExit(0);
  EXPECT_EQ(Field(*form, "Dim1Edit"), QStringLiteral("50,800"));  // 20 inches
  Type(*form, "Dim2Edit", QString());
  form->Dim1EditExit(1);
  EXPECT_EQ(Field(*form, "Dim2Edit"), QStringLiteral("0,254"));  // empty -> 0 -> 0.1 inch
  form->ApplyToLabel();
  // The clamped values reach the design, not the typed ones: 50.8 / 2.54 = 20 and 0.254 / 2.54 =
  // 0.1.
  EXPECT_NEAR(Label().FFrontWidth, 20.0, 1e-9);
  EXPECT_NEAR(Label().FFrontHeight, 0.1, 1e-9);
}

// Lengths of a thousand and more are shown without group separators, so that what a field
// shows reads back as the same length in every locale.
TEST_F(LabelPropertiesTest, LargeLengthsShowWithoutGroupSeparatorsAndReadBack) {
  // These locales differ in decimal point and in group separator. In German the group separator is
  // the dot, so a grouped 1.016,000 would be easy to read back wrongly.
  for (const QLocale& l : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                           QLocale(QLocale::French, QLocale::France), QLocale(QLocale::Serbian, QLocale::Serbia)}) {
    ScopedLocale locale(l);
    const QString point = l.decimalPoint();
    for (const double v : {1016.0, 2540.0, 123456.789}) {
      const QString shown = FormatLength(v);
      // QString::number ignores the locale and never groups digits, which makes it an independent
      // source for the expected text once the point is exchanged.
      EXPECT_EQ(shown, QString::number(v, 'f', 3).replace(u'.', point)) << l.name().toStdString();
      double back = 0;
      EXPECT_TRUE(ParseLength(shown, &back)) << shown.toStdString();
      EXPECT_NEAR(back, v, 1e-9);
    }
  }
  ScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
  SetUnit(2);
  // The size has to be in the design before the form is built, because the form takes its working
  // values from the design. 40 * 25.4 = 1016.
  Label().SetSizeValue(svDVDWidth, 40.0);  // 1016 mm
  auto form = Form(siDVDBox);
  EXPECT_EQ(Field(*form, "Dim1Edit"), QStringLiteral("1016.000"));
  auto* edit = FindByName<QLineEdit>(form.get(), "Dim1Edit");
  edit->setFocus();
  edit->end(false);
  // Edits the shown text as a user would: 1016.000 loses its last digit and becomes 1016.00, then
  // the 1 makes it 1016.001. The value is checked without leaving the field, so each intermediate
  // text must parse as well.
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, QStringLiteral("1"));  // 1016.001
  EXPECT_NEAR(form->Current().Entries[enDVDBox].Dim[0], 1016.001, 1e-9);
}

TEST_F(LabelPropertiesTest, SwitchingUnitsThereAndBackKeepsEveryLength) {
  SetUnit(0);
  auto form = Form();
  // A copy of the working values, since the switches below change the form's own in place.
  const TPreset start = form->Current();
  auto* units = FindByName<QComboBox>(form.get(), "mbTBXComboBox2");
  units->setCurrentIndex(2);
  EXPECT_EQ(Field(*form, "Dim1Edit"), QStringLiteral("120.650"));
  units->setCurrentIndex(0);
  // Every length of every part is converted on a switch, not just those of the open tab. The
  // narrow tolerance shows that the numbers keep full precision and are not taken back from the
  // three-decimal text.
  for (int e = 0; e < kEntryCount; ++e)
    for (int d = 0; d < 4; ++d)
      EXPECT_NEAR(form->Current().Entries[e].Dim[d], start.Entries[e].Dim[d], 1e-12) << e << "/" << d;
}

TEST_F(LabelPropertiesTest, TabsShowTheirPartsFields) {
  SetUnit(0);
  auto form = Form(siDisc);
  // The side passed in chooses the first tab. Tab indices follow the order of the preset entries,
  // where the disc is 6.
  EXPECT_EQ(FindByName<QTabBar>(form.get(), "TabControl1")->currentIndex(), 6);
  EXPECT_EQ(form->CurrentEntry(), enDisc);
  EXPECT_EQ(FindByName<QLabel>(form.get(), "Label2")->text(), QStringLiteral("Outer diameter"));
  EXPECT_FALSE(FindByName<QLineEdit>(form.get(), "Dim3Edit")->isVisibleTo(form.get()));
  SelectTab(*form, 7);  // business card
  auto* rectangular = FindByName<QCheckBox>(form.get(), "CheckBox2");
  EXPECT_TRUE(rectangular->isVisibleTo(form.get()));
  EXPECT_EQ(FindByName<QLabel>(form.get(), "Label4")->text(), QStringLiteral("Inner diameter"));
  // The box is toggled from whatever state it starts in, and the check below compares with the new
  // state, so the test does not depend on the default shape of the card.
  rectangular->setChecked(!rectangular->isChecked());
  EXPECT_EQ(FindByName<QLineEdit>(form.get(), "Dim4Edit")->isVisibleTo(form.get()), rectangular->isChecked());
  SelectTab(*form, 1);  // inside
  // The inside has no width of its own to edit, as it takes the front's, so its field is disabled
  // and a label appears.
  EXPECT_FALSE(FindByName<QLineEdit>(form.get(), "Dim1Edit")->isEnabled());
  EXPECT_TRUE(FindByName<QLabel>(form.get(), "Label5")->isVisibleTo(form.get()));
}

// Every tab shows a picture of its part, each its own.
TEST_F(LabelPropertiesTest, EveryTabShowsAPictureOfItsPart) {
  auto form = Form();
  auto* tabs = FindByName<QTabBar>(form.get(), "TabControl1");
  ASSERT_EQ(tabs->count(), kEntryCount);
  QList<QImage> pictures;
  for (int i = 0; i < tabs->count(); ++i) {
    // Rendered at the size the tab bar uses. QImage compares by content, so the search below finds
    // equal pictures even when they are separate images.
    const QImage picture = tabs->tabIcon(i).pixmap(tabs->iconSize()).toImage();
    ASSERT_FALSE(picture.isNull()) << i;
    EXPECT_FALSE(pictures.contains(picture)) << "tab " << i << " shows another tab's picture";
    pictures << picture;
  }
  // The disc is round: its picture's corners are ground, the front's centre is the part.
  const QImage disc = pictures[6].convertToFormat(QImage::Format_RGB32);
  // After the conversion to RGB32 each pixel is opaque, which makes it comparable with qRgb, whose
  // alpha is 255.
  EXPECT_EQ(disc.pixel(0, 0), qRgb(0x80, 0x80, 0x80));
  const QImage front = pictures[0].convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(front.pixel(front.width() / 2, front.height() / 2), qRgb(255, 255, 255));
}

// ---- OK, Cancel and undo ----

struct RunResult {
  // Set by the answer when the dialog really came up, which tells a cancelled dialog from one that
  // never opened.
  bool seen = false;
  bool result = false;
};

// Runs the real modal path: the answer is installed first, because ExecuteLabelProperties does not
// return until the dialog is closed. The answer then edits the dialog and clicks the named button,
// Button1 for OK or Button3 for Cancel. The result is what ExecuteLabelProperties returned.
RunResult RunLabelProperties(TDocContext& doc, const std::function<void(TfrmLabelProperties&)>& edit,
                             const char* button) {
  RunResult r;
  {
    testsupport::ScopedModalAnswer<TfrmLabelProperties> answer(
        [&](TfrmLabelProperties& dialog) {
          r.seen = true;
          // The global pointer names the dialog while it is open and must be null again after it
          // closes. Other code uses it to decide whether sizes go to the dialog or to the design.
          EXPECT_EQ(frmLabelProperties, &dialog);
          // An empty function means no edits. Calling it would throw, hence the test.
          if (edit) edit(dialog);
          FindByName<QPushButton>(&dialog, button)->click();
        },
        "label properties dialog");
    r.result = ExecuteLabelProperties(doc, nullptr);
  }
  EXPECT_EQ(frmLabelProperties, nullptr);
  return r;
}

TEST_F(LabelPropertiesTest, OkAppliesTheSizesAsOneUndoStepAndCancelChangesNothing) {
  SetUnit(0);
  // The count is taken before both runs: Cancel must leave it alone, and OK must raise it by one
  // although a size and a visibility change together.
  const int steps = doc->UndoCount();
  const bool bookletWas = Label().FBooklet->FVisible;
  const RunResult cancel = RunLabelProperties(*doc, [](TfrmLabelProperties& f) {
    Type(f, "Dim1Edit", QStringLiteral("5.5"));
  }, "Button3");
  EXPECT_FALSE(cancel.result);
  EXPECT_NEAR(Label().FFrontWidth, 4.75, 1e-12);
  EXPECT_EQ(doc->UndoCount(), steps);

  const RunResult ok = RunLabelProperties(*doc, [bookletWas](TfrmLabelProperties& f) {
    Type(f, "Dim1Edit", QStringLiteral("5.5"));
    SelectTab(f, 5);  // booklet
    auto* visible = FindByName<QCheckBox>(&f, "CheckBox1");
    visible->setChecked(!bookletWas);
  }, "Button1");
  EXPECT_TRUE(ok.result);
  EXPECT_NEAR(Label().FFrontWidth, 5.5, 1e-12);
  EXPECT_EQ(Label().FBooklet->FVisible, !bookletWas);
  EXPECT_EQ(doc->UndoCount(), steps + 1);
  EXPECT_TRUE(QFile::exists(PresetsFile()));  // written on OK
  // One undo takes back both the width and the booklet's visibility, which proves that they share
  // a single step.
  doc->EditUndo1Execute();
  EXPECT_NEAR(doc->Label().FFrontWidth, 4.75, 1e-12);
  EXPECT_EQ(doc->Label().FBooklet->FVisible, bookletWas);
}

TEST_F(LabelPropertiesTest, OkWithoutAChangeTakesNoUndoStep) {
  // Any rounding from turning 4.75 in into 12.065 cm and back must not count as a change, or a
  // plain OK would fill the undo list.
  SetUnit(1);  // there and back through centimetres
  const int steps = doc->UndoCount();
  const RunResult ok = RunLabelProperties(*doc, {}, "Button1");
  EXPECT_TRUE(ok.result);
  EXPECT_EQ(doc->UndoCount(), steps);
  EXPECT_NEAR(Label().FFrontWidth, 4.75, 1e-9);
}

// With "AllowMoveOutside" off, OK pulls objects that the new sizes leave outside their part
// back in, in the same undo step; with it on they stay where they are.
TEST_F(LabelPropertiesTest, ObjectsLeftOutsideBySmallerPartsAreMovedBackInside) {
  SetUnit(0);
  for (const bool allowed : {false, true}) {
    labelHost.bools[QStringLiteral("AllowMoveOutside")] = allowed;
    // The second pass needs the full width again, because the first one leaves the front 3 in
    // wide.
    Label().SetSizeValue(svFrontWidth, 4.75);
    Label().UpdateSideSizes();
    TCDSide* front = Label().GetSide(siFront);
    // The text is 80 wide and ends 20 short of the right edge. With the front cut from 4.75 in to
    // 3 in it lies beyond the new edge.
    const TRect start{front->FRect.Right - 100, 20, front->FRect.Right - 20, 60};
    TCDText* text = doctest::AddText(front, start);
    // Read after the text was added, so that only the step taken by OK is counted.
    const int steps = doc->UndoCount();
    const RunResult ok = RunLabelProperties(*doc, [](TfrmLabelProperties& f) {
      SelectTab(f, 0);
      Type(f, "Dim1Edit", QStringLiteral("3"));
    }, "Button1");
    ASSERT_TRUE(ok.result);
    EXPECT_EQ(doc->UndoCount(), steps + 1);
    if (allowed) {
      EXPECT_EQ(text->FBounds, start);
    } else {
      // The text moves just far enough to touch the new right edge. Its width of 80 and its top of
      // 20 stay, so it is shifted and neither shrunk nor moved along the other axis.
      EXPECT_EQ(text->FBounds.Right, front->FRect.Right);
      EXPECT_EQ(text->FBounds.Right - text->FBounds.Left, 80);
      EXPECT_EQ(text->FBounds.Top, 20);
    }
    // Empties the front so that the second pass has only its own text to deal with.
    front->FObjects->Clear();
  }
}

TEST_F(LabelPropertiesTest, OkWithNoPartVisibleSaysSoAndStaysOpen) {
  auto form = Form();
  for (int tab = 0; tab < kEntryCount; ++tab) {
    // The one visibility box serves whichever tab is open, so each tab must be selected before its
    // part can be switched off.
    SelectTab(*form, tab);
    FindByName<QCheckBox>(form.get(), "CheckBox1")->setChecked(false);
  }
  ScopedMessageAnswers answers({dialogs::mrOk});
  // The handler is called directly, as the form is not running modally. A dialog that was never
  // finished reports Rejected, so an accidental accept would show in the result.
  form->Button1Click();
  ASSERT_EQ(answers.texts.size(), 1u);
  EXPECT_EQ(answers.texts[0], QStringLiteral("At least one label should be visible!"));
  EXPECT_EQ(answers.types[0], dialogs::mtError);
  EXPECT_EQ(form->result(), QDialog::Rejected);  // not accepted
}

// ---- presets ----

TEST_F(LabelPropertiesTest, PresetsAreSavedOverwrittenDeletedAndReadBack) {
  SetUnit(0);
  {
    auto form = Form();
    // Alpha and alpha differ only in case and count as the same preset. The second save therefore
    // asks first, and the list keeps one entry under the newer spelling.
    ScopedNameAnswers names({QStringLiteral("Alpha"), QStringLiteral("alpha"), QStringLiteral("Beta"),
                             QStringLiteral("Gamma")});
    // Two questions are expected in this order: overwrite, then delete.
    ScopedMessageAnswers answers({dialogs::mrYes, dialogs::mrYes});
    Type(*form, "Dim1Edit", QStringLiteral("1"));
    form->mbTBXButton2Click();
    // Before any preset has been named, the prompt proposes a default name.
    EXPECT_EQ(names.Proposals().value(0), QStringLiteral("Preset"));
    form->mbTBXButton2Click();  // the same name again: the overwrite question, one preset
    ASSERT_GE(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0], QStringLiteral("Preset with name \"alpha\" already exists. Owerwrite?"));
    EXPECT_EQ(form->Presets().size(), 1u);
    Type(*form, "Dim1Edit", QStringLiteral("2"));
    form->mbTBXButton2Click();
    Type(*form, "Dim1Edit", QStringLiteral("3"));
    form->mbTBXButton2Click();
    ASSERT_EQ(form->Presets().size(), 3u);
    ChoosePreset(*form, QStringLiteral("alpha"));
    EXPECT_EQ(Field(*form, "Dim1Edit"), QStringLiteral("1.000"));
    form->mbTBXButton1Click();  // deletes the first preset
    EXPECT_EQ(answers.texts.back(), QStringLiteral("Are you sure you want to delete \"alpha\" preset?"));
    // Deleting the first entry moves the others down by one. Beta and Gamma are then chosen by
    // name to check that the list box and the stored presets still line up.
    ASSERT_EQ(form->Presets().size(), 2u);
    ChoosePreset(*form, QStringLiteral("Beta"));
    EXPECT_EQ(Field(*form, "Dim1Edit"), QStringLiteral("2.000"));
    ChoosePreset(*form, QStringLiteral("Gamma"));
    EXPECT_EQ(Field(*form, "Dim1Edit"), QStringLiteral("3.000"));
    ASSERT_TRUE(form->SavePresets());
  }
  // The first form is gone at the end of the block above, so this one can know the presets only
  // from the file.
  auto again = Form();
  ASSERT_EQ(again->Presets().size(), 2u);
  EXPECT_EQ(again->Presets()[0].Name, QStringLiteral("Beta"));
  EXPECT_NEAR(again->Presets()[0].Entries[enFront].Dim[0], 2.0, 1e-12);
  EXPECT_EQ(again->Presets()[1].Name, QStringLiteral("Gamma"));
  EXPECT_NEAR(again->Presets()[1].Entries[enFront].Dim[0], 3.0, 1e-12);
}

// The name typed is the working values' name at once: a save that stops at the overwrite
// question proposes it again next time.
TEST_F(LabelPropertiesTest, TheNameTypedIsProposedAgainAfterTheOverwriteQuestionWasDeclined) {
  // Dim10 in the file becomes the first length of the front entry. The value 2 differs from the
  // default front width of 4.75, so an unwanted overwrite would be noticed below.
  WriteFile(PresetsFile(), "[General]\nNrOfPresets=1\n[Preset0]\nName=Kept\nDim10=2\n");
  auto form = Form();
  ScopedNameAnswers names({QStringLiteral("kept"), QStringLiteral("Other")});
  ScopedMessageAnswers no({dialogs::mrNo});
  auto* save = FindByName<QPushButton>(form.get(), "mbTBXButton2");
  QTest::mouseClick(save, Qt::LeftButton);
  ASSERT_EQ(no.texts.size(), 1u);
  EXPECT_EQ(form->Current().Name, QStringLiteral("kept"));
  ASSERT_EQ(form->Presets().size(), 1u);
  EXPECT_NEAR(form->Presets()[0].Entries[enFront].Dim[0], 2.0, 1e-12);  // not overwritten
  QTest::mouseClick(save, Qt::LeftButton);
  // The declined name replaced the default proposal. Other then clashes with nothing, so the
  // second save adds a preset without a question.
  EXPECT_EQ(names.Proposals(), (QStringList{"Preset", "kept"}));
  EXPECT_EQ(form->Presets().size(), 2u);
}

TEST_F(LabelPropertiesTest, APresetKeepsItsOwnUnit) {
  SetUnit(2);
  auto form = Form();
  ScopedNameAnswers names({QStringLiteral("Metric")});
  form->mbTBXButton2Click();
  // Leaves the dialog in inches after the preset was saved in millimetres, so that choosing it has
  // to bring its unit back along with its numbers. Taking 120.65 as inches would be far beyond the
  // limit.
  FindByName<QComboBox>(form.get(), "mbTBXComboBox2")->setCurrentIndex(0);
  ChoosePreset(*form, QStringLiteral("Metric"));
  EXPECT_EQ(FindByName<QComboBox>(form.get(), "mbTBXComboBox2")->currentIndex(), 2);
  EXPECT_EQ(Field(*form, "Dim1Edit"), QStringLiteral("120.650"));
  form->ApplyToLabel();
  EXPECT_NEAR(Label().FFrontWidth, 4.75, 1e-9);
}

TEST_F(LabelPropertiesTest, NoPresetsFileGivesAnEmptyListAndOkWritesNone) {
  auto form = Form();
  EXPECT_TRUE(form->Presets().empty());
  // Saving an empty list still writes a file, with a count of 0. That file then keeps a seed from
  // being copied in at the next start.
  ASSERT_TRUE(form->SavePresets());
  QFile f(PresetsFile());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("NrOfPresets=0"));
}

TEST_F(LabelPropertiesTest, TheSeedIsCopiedOnceAndNeverOverAnExistingFile) {
  // With no presets file present, opening the dialog copies this seed to the user's folder and
  // reads it.
  WriteFile(SeedFile(), "[General]\nNrOfPresets=1\n[Preset0]\nName=Seeded\nUnits=0\nDim10=3.5\n");
  {
    auto form = Form();
    ASSERT_EQ(form->Presets().size(), 1u);
    EXPECT_EQ(form->Presets()[0].Name, QStringLiteral("Seeded"));
    EXPECT_NEAR(form->Presets()[0].Entries[enFront].Dim[0], 3.5, 1e-12);
  }
  // Stands for a user who has deleted every preset. The seed is still in the program folder, yet
  // the existing file wins and the list stays empty.
  WriteFile(PresetsFile(), "[General]\nNrOfPresets=0\n");
  auto form = Form();
  EXPECT_TRUE(form->Presets().empty());
}

// The program folder holds a seed with the common part sizes: a first start offers them.
TEST_F(LabelPropertiesTest, TheShippedSeedOffersTheCommonPartSizes) {
  // Lifts the override from SetUp, since this test needs the real program folder and not the empty
  // temporary one.
  shell::SetProgramFolderForTesting(QString());
  ASSERT_TRUE(QFileInfo(SeedPresetsFile()).isFile()) << SeedPresetsFile().toStdString();
  SetUnit(0);
  // Built by hand because Form() would pass the seed path of the temporary folder.
  TfrmLabelProperties form(Label(), siFront);
  ASSERT_TRUE(form.Open(PresetsFile(), SeedPresetsFile()));
  EXPECT_TRUE(QFileInfo::exists(PresetsFile()));
  ASSERT_GE(form.Presets().size(), 5u);
  for (const TPreset& p : form.Presets()) {
    EXPECT_FALSE(p.Name.isEmpty());
    EXPECT_TRUE(std::any_of(p.Entries.begin(), p.Entries.end(), [](const TPresetEntry& e) { return e.Visible; }))
        << p.Name.toStdString();
    // The first two lengths of every entry must be usable, including those of hidden parts.
    // UnitFactor gives the multiplier from the preset's own unit to inches.
    for (int e = 0; e < kEntryCount; ++e)
      for (int d = 0; d < 2; ++d)
        EXPECT_TRUE(IsValidSideInches(p.Entries[e].Dim[d] * UnitFactor(p.Units, 0))) << p.Name.toStdString() << e;
  }
  // A standard jewel case: a 120 mm front and a 118 mm disc among them.
  const auto named = [&](const QString& name) {
    for (const TPreset& p : form.Presets())
      if (p.Name.contains(name, Qt::CaseInsensitive)) return &p;
    // The cast gives both returns the same type; a bare nullptr would keep the lambda's return
    // type from being deduced.
    return static_cast<const TPreset*>(nullptr);
  };
  const TPreset* jewel = named(QStringLiteral("jewel case"));
  ASSERT_NE(jewel, nullptr);
  EXPECT_NEAR(jewel->Entries[enFront].Dim[0] * UnitFactor(jewel->Units, 2), 120.0, 0.5);
  EXPECT_TRUE(jewel->Entries[enBack].Visible);
}

struct DamagedCase {
  const char* what;
  const char* text;
  // How many presets must be in the list after reading, which may be fewer than the file claims.
  size_t count;
  double width;  // of the last preset's front entry, inches
  // The unit the last preset must have once an invalid one has been replaced.
  int units;
};

class DamagedPresets : public LabelPropertiesTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedPresets, ReadWithinBounds) {
  SetUnit(0);
  WriteFile(PresetsFile(), GetParam().text);
  auto form = Form();
  ASSERT_EQ(form->Presets().size(), GetParam().count) << GetParam().what;
  // An empty list has no last preset to look at, and calling back() on it would be undefined.
  if (GetParam().count == 0) return;
  const TPreset& p = form->Presets().back();
  EXPECT_EQ(p.Units, GetParam().units) << GetParam().what;
  EXPECT_NEAR(p.Entries[enFront].Dim[0] * UnitFactor(p.Units, 0), GetParam().width, 1e-9) << GetParam().what;
  // Choosing it never gives the design a length it may not hold.
  ChoosePreset(*form, p.Name);
  // Reading and applying have separate limits: a length of -5 is read as 0, which is below what a
  // side may be, and applying it must still leave the design with a valid width.
  form->ApplyToLabel();
  EXPECT_TRUE(IsValidSideInches(Label().FFrontWidth));
}

// A value that cannot be used falls back or is limited, and the rest of the preset is kept: the
// word wide leaves the default 4.75, units 7 and -1 become 0, and 1e308 ends at kMaxSideInches. A
// count of 2000000000 stops at kMaxPresets with default entries for the absent sections, while a
// negative count or one too long for 64 bits gives none. Section and key names match in any case.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedPresets,
    ::testing::Values(
        DamagedCase{"comma decimals", "[General]\nNrOfPresets=1\n[Preset0]\nName=P\nDim10=3,5\n", 1, 3.5, 0},
        DamagedCase{"dot decimals", "[general]\nnrofpresets=1\n[preset0]\nname=P\ndim10=3.5\n", 1, 3.5, 0},
        DamagedCase{"not a number", "[General]\nNrOfPresets=1\n[Preset0]\nName=P\nDim10=wide\n", 1, 4.75, 0},
        DamagedCase{"unknown unit", "[General]\nNrOfPresets=1\n[Preset0]\nName=P\nUnits=7\nDim10=2\n", 1, 2.0, 0},
        DamagedCase{"negative unit", "[General]\nNrOfPresets=1\n[Preset0]\nName=P\nUnits=-1\nDim10=2\n", 1, 2.0, 0},
        DamagedCase{"negative count", "[General]\nNrOfPresets=-3\n", 0, 0, 0},
        DamagedCase{"huge count", "[General]\nNrOfPresets=2000000000\n", size_t(kMaxPresets), 4.75, 0},
        DamagedCase{"count beyond 64 bits", "[General]\nNrOfPresets=99999999999999999999999\n", 0, 0, 0},
        DamagedCase{"huge length", "[General]\nNrOfPresets=1\n[Preset0]\nName=P\nDim10=1e308\n", 1, kMaxSideInches, 0},
        DamagedCase{"negative length", "[General]\nNrOfPresets=1\n[Preset0]\nName=P\nUnits=2\nDim10=-5\n", 1, 0.0, 2},
        DamagedCase{"binary junk", "\x01\xff\xfe[General\nNrOfPresets\n=\n[[\n", 0, 0, 0}));

// A presets file that cannot be read: a folder in its place, a pipe, one beyond the size a
// presets file may have.
struct UnreadableCase {
  const char* what;
  // Puts the obstacle at the given path. It runs inside the test, after SetUp has set the folders.
  std::function<void(const QString& path)> make;
};
// GoogleTest finds this by argument lookup and prints the case's name; otherwise it would print
// the raw bytes of the struct.
void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.what; }

class UnreadablePresets : public LabelPropertiesTest, public ::testing::WithParamInterface<UnreadableCase> {};

// The dialog opens all the same, with no presets and a message that says why; the file is left
// as it was on OK, and only a preset the user saves replaces it.
TEST_P(UnreadablePresets, TheDialogOpensWithoutPresetsAndLeavesTheFileAlone) {
  GetParam().make(PresetsFile());
  const QFileInfo before(PresetsFile());
  // A failed assertion inside make leaves only its lambda, so the test checks here that the
  // obstacle really exists.
  ASSERT_TRUE(before.exists());
  SetUnit(0);
  {
    // The message comes while the dialog is being opened, so its answer must be ready before the
    // run starts.
    ScopedMessageAnswers answers({dialogs::mrOk});
    const RunResult ok = RunLabelProperties(*doc, [](TfrmLabelProperties& f) {
      EXPECT_TRUE(f.Presets().empty());
      EXPECT_EQ(FindByName<QComboBox>(&f, "mbTBXComboBox1")->count(), 0);
      Type(f, "Dim1Edit", QStringLiteral("5"));
    }, "Button1");
    EXPECT_TRUE(ok.result);
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_TRUE(answers.texts[0].startsWith(QStringLiteral("Error reading presets"))) << answers.texts[0].toStdString();
    EXPECT_TRUE(answers.texts[0].contains(QStringLiteral("The list of presets starts empty")));
  }
  // The typed width arrived in the design: unreadable presets do not get in the way of setting
  // sizes.
  EXPECT_NEAR(Label().FFrontWidth, 5.0, 1e-12);
  const QFileInfo after(PresetsFile());
  EXPECT_EQ(after.isDir(), before.isDir());
  EXPECT_EQ(after.size(), before.size());
  EXPECT_EQ(after.lastModified(), before.lastModified());
}

// The names also become part of the test names, where GoogleTest accepts only letters, digits and
// underscores. The pipe matters because opening one for reading normally blocks until a writer
// comes, which would hang the dialog.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadablePresets,
    ::testing::Values(
        UnreadableCase{"AFolder", [](const QString& path) { QDir().mkpath(path); }},
        UnreadableCase{"APipe", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        UnreadableCase{"Oversized", [](const QString& path) {
          // A valid file that only grew past the limit: a preset, then blank lines.
          QFile f(path);
          ASSERT_TRUE(f.open(QIODevice::WriteOnly));
          f.write("[General]\nNrOfPresets=1\n[Preset0]\nName=Big\n");
          // One byte more than allowed, so the size alone is the reason for refusing the file.
          ASSERT_TRUE(f.resize(kMaxPresetsFileBytes + 1));
        }}),
    [](const ::testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.what); });

TEST_F(LabelPropertiesTest, APresetSavedOverAnOversizedFileReplacesIt) {
  // The smallest size that is refused, made up of line breaks only.
  WriteFile(PresetsFile(), QByteArray(int(kMaxPresetsFileBytes) + 1, '\n'));
  ScopedMessageAnswers answers({dialogs::mrOk});
  auto form = Form();
  EXPECT_EQ(answers.texts.size(), 1u);
  ScopedNameAnswers names({QStringLiteral("Mine")});
  QTest::mouseClick(FindByName<QPushButton>(form.get(), "mbTBXButton2"), Qt::LeftButton);
  // Unlike a plain OK, a save after the user has added a preset may replace the unreadable file.
  // The next form reads the new one.
  ASSERT_TRUE(form->SavePresets());
  auto again = Form();
  ASSERT_EQ(again->Presets().size(), 1u);
  EXPECT_EQ(again->Presets()[0].Name, QStringLiteral("Mine"));
}

TEST_F(LabelPropertiesTest, AFailedPresetsWriteSaysSoAndKeepsTheEarlierFile) {
  WriteFile(PresetsFile(), "[General]\nNrOfPresets=1\n[Preset0]\nName=Kept\n");
  auto form = Form();
  ScopedNameAnswers names({QStringLiteral("Second")});
  // Gives the form a second preset, so the failing write has different content from the file on
  // disk.
  form->mbTBXButton2Click();
  ScopedMessageAnswers answers({dialogs::mrOk});
  {
    // The new file cannot grow to its full length, as on a full disc.
    testsupport::FileSizeLimit limit(16);
    // Without a working limit the write would succeed and the test would prove nothing.
    ASSERT_TRUE(limit.Active());
    // Sixteen bytes are not enough even for the first two lines of the file. The limit ends with
    // the block, before anything else is written.
    EXPECT_FALSE(form->SavePresets());
  }
  ASSERT_EQ(answers.texts.size(), 1u);
  EXPECT_TRUE(answers.texts[0].startsWith(QStringLiteral("Error writting presets")));
  QFile f(PresetsFile());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The old content must be complete, byte for byte. A write straight into the existing file would
  // have truncated it before failing.
  EXPECT_EQ(f.readAll(), QByteArray("[General]\nNrOfPresets=1\n[Preset0]\nName=Kept\n"));
}

// The preset name prompt is wide enough for its title beside the window's icon and buttons, for
// its whole prompt and for the whole name it proposes, in either language.
TEST_F(LabelPropertiesTest, ThePresetNamePromptFitsItsTitlePromptAndName) {
  const QString name = QStringLiteral("Jewel case, slim DVD box and paper sleeve of the spring series");
  WriteFile(PresetsFile(), "[General]\nNrOfPresets=1\n[Preset0]\nName=" + name.toUtf8() + "\n");
  auto form = Form();
  form->show();
  // Font metrics and window frames are settled only for a window that is on screen, and the
  // prompt's widths are measured against them.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // Choosing the preset makes its long name the working name, which is the one the prompt
  // proposes.
  ChoosePreset(*form, name);
  for (const auto& language : {lang::kEnglish, lang::kSerbian}) {
    // The language must be set before the click, because the prompt gets its texts when it is
    // created.
    lang::SetCurrentLanguage(language);
    testsupport::ScopedModalAnswer<QInputDialog> prompt([&](QInputDialog& dialog) {
      EXPECT_GE(dialog.width(), dialogs::TitleBarWidth(dialog.windowTitle())) << dialog.windowTitle().toStdString();
      auto* label = testsupport::FindByClass<QLabel>(dialog);
      ASSERT_NE(label, nullptr);
      EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
      // The name's start and its end are in view at once.
      auto* edit = testsupport::FindByClass<QLineEdit>(dialog);
      ASSERT_NE(edit, nullptr);
      ASSERT_EQ(edit->text(), name);
      edit->home(false);
      edit->repaint();  // the line scrolls to the cursor as it is painted
      // With the cursor at the start, a point just inside the right edge must map to the position
      // after the last character. In a field too narrow for the name it would map to somewhere in
      // the middle.
      EXPECT_EQ(edit->cursorPositionAt(QPoint(edit->width() - 4, edit->height() / 2)), name.size());
      // Closing without a name leaves the presets alone, so the second language meets the same
      // proposal.
      dialog.reject();
    }, "preset name prompt");
    QTest::mouseClick(FindByName<QPushButton>(form.get(), "mbTBXButton2"), Qt::LeftButton);
  }
  // The language is a global setting, and later tests expect English.
  lang::SetCurrentLanguage(lang::kEnglish);
}

// ---- print layouts ----

TEST_F(LabelPropertiesTest, ABookletLayoutMarksOnlyTheBookletAndTakesItsSize) {
  SetUnit(2);
  auto form = Form();
  // Taken before the layout is chosen. The expected values are this copy with only the booklet
  // changed, so the loop below also catches a change to any other part.
  const TPreset before = form->Current();
  {
    ScopedLayoutChoice choose("A4 CD booklet pages (plain paper)");
    form->mbTBXButton3Click();
  }
  TPreset expected = before;
  expected.Entries[enBooklet].Visible = true;
  // The form works in millimetres here, so the layout's sizes appear without conversion.
  expected.Entries[enBooklet].Dim[0] = 120.0;
  expected.Entries[enBooklet].Dim[1] = 120.0;
  for (int e = 0; e < kEntryCount; ++e) {
    EXPECT_EQ(form->Current().Entries[e].Visible, expected.Entries[e].Visible) << e;
    for (int d = 0; d < 4; ++d)
      EXPECT_NEAR(form->Current().Entries[e].Dim[d], expected.Entries[e].Dim[d], 1e-9) << e << "/" << d;
  }
}

TEST_F(LabelPropertiesTest, ASleeveFromALayoutTakesTheHeightOfOneFace) {
  SetUnit(0);
  auto form = Form();
  const auto layout = TPrintLayout::CreateFromFile(ShippedLayout("A4 CD sleeve (plain paper)"));
  // Hands the layout over directly, without the print dialog, as only the arithmetic is tested
  // here.
  form->TakeLayoutSizes(*layout);
  const TPresetEntry& sleeve = form->Current().Entries[enSleeve];
  EXPECT_TRUE(sleeve.Visible);
  EXPECT_NEAR(sleeve.Dim[0], 125.0 / 25.4, 1e-9);
  // The layout gives the height of the unfolded sleeve, two faces and a flap. In inches, the flap
  // is taken off 270.32 / 25.4 = 10.643 and the rest is halved to get one face.
  EXPECT_NEAR(sleeve.Dim[1], (270.32 / 25.4 - kSleeveFlapInches) / 2, 1e-9);
  form->ApplyToLabel();
  // The same height as the design takes from the layout directly.
  TCDLabel direct;
  QVector<TPlacedSize> placed{TPlacedSize{8, 125.0, 270.32, 2}};
  // The design can also take a layout's sizes without the dialog. Both ways must agree, or the
  // result would depend on where the user started.
  direct.ApplyPrintLayout(placed);
  EXPECT_NEAR(Label().FSleeveHeight, direct.FSleeveHeight, 1e-9);
}

TEST_F(LabelPropertiesTest, GetFromPrintLayoutGoesToTheOpenDialogElseToTheDesign) {
  SetUnit(0);
  {
    // The form only has to exist to be found as the open dialog; it need not run modally.
    auto form = Form();
    const int steps = doc->UndoCount();
    ScopedLayoutChoice choose("A4 CD booklet pages (plain paper)");
    EXPECT_TRUE(ExecuteGetDimFromLayout(*doc, QStringLiteral("&Ok"), QStringLiteral("&Cancel")));
    EXPECT_NEAR(form->Current().Entries[enBooklet].Dim[0], 120.0 / 25.4, 1e-9);
    EXPECT_NEAR(Label().FBookletWidth, label_defaults::BookletWidth, 1e-12);  // the design waits for OK
    EXPECT_EQ(doc->UndoCount(), steps);
  }
  // The form is gone by now, so the same call writes to the design itself and takes one undo step.
  const int steps = doc->UndoCount();
  {
    ScopedLayoutChoice choose("A4 CD booklet pages (plain paper)");
    EXPECT_TRUE(ExecuteGetDimFromLayout(*doc, QStringLiteral("&Ok"), QStringLiteral("&Cancel")));
  }
  EXPECT_NEAR(Label().FBookletWidth, 120.0 / 25.4, 1e-9);
  EXPECT_TRUE(Label().FBooklet->FVisible);
  EXPECT_EQ(doc->UndoCount(), steps + 1);
}

// The dialog's own button: the print dialog comes, choosing a layout only, with the dialog's OK
// and Cancel on its buttons; the layout clicked there gives the size fields its sizes, and the
// design waits for OK.
TEST_F(LabelPropertiesTest, TheLayoutChosenInThePrintDialogFillsTheSizeFields) {
  SetUnit(2);
  const double diameter = Label().FDiscDiameter;
  const RunResult cancel = RunLabelProperties(*doc, [diameter](TfrmLabelProperties& f) {
    SelectTab(f, 6);  // disc
    {
      // The first visit to the print dialog only reads the button captions and then leaves with
      // Cancel.
      testsupport::ScopedModalAnswer<TPrintLayoutForm> look([](TPrintLayoutForm& print) {
        EXPECT_EQ(FindByName<QPushButton>(&print, "OKB")->text(), QStringLiteral("&Ok"));
        EXPECT_EQ(FindByName<QPushButton>(&print, "CancelB")->text(), QStringLiteral("&Cancel"));
        return int(QDialog::Rejected);
      }, "print dialog");
      QTest::mouseClick(FindByName<QPushButton>(&f, "mbTBXButton3"), Qt::LeftButton);
    }
    // The design holds inches and the fields show millimetres, hence the factor.
    EXPECT_EQ(Field(f, "Dim1Edit"), FormatLength(diameter * 25.4)) << "Cancel takes nothing";
    {
      ScopedLayoutChoice choose("A4 2 CD labels 117 mm, 41 mm hole (Avery L6043)");
      // The second visit chooses a disc layout, which fills the open disc tab with an outer
      // diameter of 117 and an inner one of 41.
      QTest::mouseClick(FindByName<QPushButton>(&f, "mbTBXButton3"), Qt::LeftButton);
    }
    EXPECT_EQ(Field(f, "Dim1Edit"), FormatLength(117.0));
    EXPECT_EQ(Field(f, "Dim2Edit"), FormatLength(41.0));
  }, "Button3");
  EXPECT_TRUE(cancel.seen);
  // Exact equality is meant: after Cancel the design was never written, so not even a rounding
  // difference may appear.
  EXPECT_EQ(Label().FDiscDiameter, diameter);
}

// ---- preview ----

struct PreviewCase {
  int entry;
  // In the order of the entry's fields, and in the default unit of a new preset. What each length
  // means depends on the part.
  std::array<double, 4> dims;
  bool drawn;  // white at the centre... or grey all over
};

// Needs no document or dialog, because DrawPreview works from the preset and the image alone.
class LabelPreview : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(LabelPreview, DrawsThePartOrOnlyTheGround) {
  TPreset p;
  p.Entries[GetParam().entry].Dim = GetParam().dims;
  p.Entries[enBusinessCard].Val1 = 1;
  QImage image(325, 195, QImage::Format_RGB32);
  DrawPreview(image, p, GetParam().entry);
  // The corner stays ground for every case, even with enormous lengths, so the part is scaled to
  // fit inside the image with a margin.
  EXPECT_EQ(image.pixel(0, 0), qRgb(0x80, 0x80, 0x80));
  int white = 0;
  for (int y = 0; y < image.height(); ++y) {
    // An RGB32 image stores each pixel as one QRgb, so a row can be read directly. This is much
    // quicker than asking for single pixels.
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) white += row[x] == qRgb(255, 255, 255);
  }
  if (GetParam().drawn)
    EXPECT_GT(white, 1000);
  else
    EXPECT_EQ(white, 0);
}

// A part is drawn when the lengths that make up its outline are positive. The disc with a hole of
// -1 is still drawn, while a height of 1e-300 leaves nothing to see. Adding two lengths of 1e308
// overflows a double, and the box must be drawn all the same.
INSTANTIATE_TEST_SUITE_P(
    Lengths, LabelPreview,
    ::testing::Values(PreviewCase{enFront, {4.75, 4.7, 0, 0}, true}, PreviewCase{enBack, {5.95, 4.6, 0.25, 0}, true},
                      PreviewCase{enDVDBox, {10.4, 7.2, 0.3, 0}, true}, PreviewCase{enSleeve, {4.9, 4.9, 0, 0}, true},
                      PreviewCase{enDisc, {4.6, 1.6, 0, 0}, true}, PreviewCase{enBusinessCard, {3.1, 2.4, 0.6, 0.2}, true},
                      PreviewCase{enFront, {4.75, 0, 0, 0}, false}, PreviewCase{enFront, {0, 4.7, 0, 0}, false},
                      PreviewCase{enSleeve, {4.9, -0.8, 0, 0}, false}, PreviewCase{enSleeve, {4.9, -5, 0, 0}, false},
                      PreviewCase{enBack, {-1, -1, 5, 0}, false}, PreviewCase{enDisc, {-4, 1, 0, 0}, false},
                      PreviewCase{enDisc, {4.6, -1, 0, 0}, true},
                      PreviewCase{enBusinessCard, {3.1, 1e-300, 0, 0}, false},
                      PreviewCase{enDVDBox, {1e308, 1e308, 1e308, 0}, true}));

TEST_F(LabelPropertiesTest, ThePreviewFollowsATypedZeroWithoutFailing) {
  auto form = Form(siSleeve);
  // The field is not left after typing, so the 0 is not yet raised to the smallest length and
  // reaches the preview as it is. The 4 typed next must bring the part back.
  Type(*form, "Dim2Edit", QStringLiteral("0"));
  EXPECT_EQ(form->PreviewImage().pixel(form->PreviewImage().width() / 2, form->PreviewImage().height() / 2),
            qRgb(0x80, 0x80, 0x80));
  Type(*form, "Dim2Edit", QStringLiteral("4"));
  EXPECT_EQ(form->PreviewImage().pixel(form->PreviewImage().width() / 2, form->PreviewImage().height() / 2),
            qRgb(255, 255, 255));
}

}  // namespace
