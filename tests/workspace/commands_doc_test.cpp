// The document window's commands: the table of actions, what each command does to the design
// and its undo step, inserting at the insert point, the background picture, the contents list
// from a folder and from an audio CD with a CDDB server on 127.0.0.1.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/contents/contents_list.h"
#include "core/document/back_side.h"
#include "core/document/cd_side.h"
#include "core/objects/circled_text.h"
#include "core/objects/spine_text.h"
#include "disc/cddb.h"
#include "disc/ui/cddb_dlg.h"
#include "platform/canvas/color.h"
#include "tests/loopback/loopback_http_server.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/support/scoped_program_settings.h"
#include "tests/support/drive_answers.h"
#include "tests/support/test_support.h"
#include "tests/workspace/doc_support.h"
#include "tests/workspace/main_test_support.h"
#include "tests/workspace/sane_support.h"
#include "workspace/document/canvas_controller.h"
#include "workspace/document/design_canvas.h"
#include "workspace/document/doc_commands.h"
#include "workspace/editors/frm_edit_shape.h"
#include "workspace/editors/frm_text_edit.h"
#include "workspace/pictures/frm_choose_scanner.h"
#include "workspace/pictures/frm_pic_prop.h"

using namespace doctest;
using testsupport::DriveAnswer;
using testsupport::FindByName;
using testsupport::PickDrive;
using testsupport::ScopedMessageAnswers;

namespace {


// Runs the document window's commands as a user would, through named actions or their Execute
// methods, and checks the design, the undo count and the enabled state afterwards. Dialogs are
// modal, so the object that answers them is set up before the command starts and stays in scope
// until it returns. A fresh history counts 1, and each recorded change adds one. Tests that need
// the main window's editors use the fixture that creates it; the others run without it. The table
// of command cases shares one test body, and the disc lookup talks to a local server that sends
// canned replies like this one.
const QByteArray kEntryReply =
    "210 rock 0d000803 CD database entry follows (until terminating `.')\r\n"
    "# xmcd\r\n#\r\nDISCID=0d000803\r\n"
    "DTITLE=Some Artist / Some Album\r\n"
    "TTITLE0=Intro\r\nTTITLE1=A very long\r\nTTITLE1= title\r\nTTITLE2=End\r\n.\r\n";

// A CDDB server's answers: query, then read.
loopback::LoopbackHttpServer::Handler CddbHandler(QByteArray query, QByteArray read) {
  // Both replies are captured by value, since the handler is called long after the arguments are
  // gone.
  return [query, read](const loopback::RecordedRequest& r) {
    if (r.target.contains("cmd=cddb+query")) return loopback::HttpAnswer(query);
    // With an empty read reply a read request gets a 404 like any unknown one, which suits servers
    // whose query finds nothing.
    if (r.target.contains("cmd=cddb+read") && !read.isEmpty()) return loopback::HttpAnswer(read);
    return loopback::HttpAnswer("", 404, "Not Found");
  };
}

// No main window stands behind these documents, so commands that need its editors are off.
struct CommandsFixture : ::testing::Test, DocWindows {};

// The program's main window, made before the document windows as the program makes it: it fills
// in the editors, the picture dialogs, the scanner and its own commands that the document
// commands reach (doc_command_hooks.h), for as long as it lives.
struct ProgramWindow {
  // Must stay before the window: members are built in order and destroyed in reverse, so the
  // corner exists when the window is made from it and outlives it.
  maintest::Corner corner;
  std::unique_ptr<TfrmVeltraneMain> program = corner.Window(false);
};

// Document windows on the fake host, with the program's main window behind them.
struct ProgramCommandsFixture : ::testing::Test, ProgramWindow, DocWindows {};

// Answers a dialog by a click on its button of that name.
template <class T>
std::function<int(T&)> ClickOn(const char* button) {
  // The lambda keeps the pointer and not a copy of the name, so pass a string literal. The
  // returned function may be called for several dialogs of the same type.
  return [button](T& dialog) {
    QTest::mouseClick(FindByName<QPushButton>(&dialog, button), Qt::LeftButton);
    return -1;  // the button closed it
  };
}

// ---- the table of actions ----------------------------------------------------------------------

TEST_F(CommandsFixture, EveryActionWithItsCaptionShortcutAndTag) {
  struct Row {
    const char* name;
    const char* caption;
    const char* keys;  // "; "-separated
    // Tells apart the three rotate actions, 1 to 3; the rest carry 0.
    int tag;
  };
  const Row rows[] = {
      {"AInsertText", "&Text", "", 0},
      {"AInsertCircledText", "&Circled Text", "", 0},
      {"AInsertPicture", "&Picture", "", 0},
      {"AScan", "Ac&quire", "", 0},
      {"AInsertShape", "&Shape", "", 0},
      {"ADelete", "&Delete", "Del", 0},
      {"AProperties", "&Properties", "Alt+Return", 0},
      {"AChangeBkColor", "Object Background &Color", "", 0},
      {"ARotate90", "Rotate &left for 90°", "", 1},
      {"ARotate180", "Rotate for 1&80°", "", 2},
      {"ARotate270", "Rotate &right for 90°", "", 3},
      {"ALock", "&Lock Object", "Ctrl+L", 0},
      {"ASetAsBackground", "Set As &Background", "", 0},
      {"ASideBkColor", "Background &Color", "", 0},
      {"ASetBackground", "Set Background &Picture", "", 0},
      {"AClearBackground", "&Clear Background Picture", "", 0},
      // Ctrl+= and Ctrl+- are the zoom's keys.
      {"AColInc", "&Increase Columns", "", 0},
      {"AColDec", "&Decrease Columns", "", 0},
      {"AReadDrive", "Read &Drive/CDDB", "Ctrl+F12", 0},
      {"AEditSpine", "Edit &Spines", "", 0},
      {"AViewFront", "View &Front", "Ctrl+1", 0},
      {"AViewInside", "View &Inside", "Ctrl+2", 0},
      {"AViewBack", "View &Back", "Ctrl+3", 0},
      {"AViewSleeve", "View &Sleeve", "Ctrl+4", 0},
      {"AViewDVD", "View D&VD", "Ctrl+5", 0},
      {"AViewBooklet", "View &Booklet", "Ctrl+6", 0},
      {"AViewLabel", "View &Disk", "Ctrl+7", 0},
      {"AViewBus", "View B&usiness Card", "Ctrl+8", 0},
      {"EditCut1", "Cu&t", "Ctrl+X; Shift+Del", 0},
      {"EditCopy1", "&Copy", "Ctrl+C; Ctrl+Ins", 0},
      {"EditPaste1", "&Paste", "Ctrl+V; Shift+Ins", 0},
      {"EditUndo1", "&Undo", "Ctrl+Z; Alt+Backspace", 0},
      {"EditRedo1", "Redo", "Ctrl+Y; Alt+Shift+Backspace", 0},
  };
  TfrmDoc* d = NewDoc();
  // Comparing the sizes means that an action added to the window without a row here fails the
  // test; the loop alone would only notice missing ones.
  EXPECT_EQ(d->Actions().size(), int(std::size(rows)));
  for (const Row& r : rows) {
    QAction* a = d->FindAction(QString::fromLatin1(r.name));
    ASSERT_NE(a, nullptr) << r.name;
    // Captions hold a degree sign, which is more than one byte in UTF-8, so they are not read as
    // Latin-1 like the names.
    EXPECT_EQ(a->text(), QString::fromUtf8(r.caption)) << r.name;
    QStringList keys;
    // PortableText gives the same key names on each platform and in each language. The order
    // counts too, since the first shortcut is the one shown in menus.
    for (const QKeySequence& k : a->shortcuts()) keys << k.toString(QKeySequence::PortableText);
    EXPECT_EQ(keys.join(QStringLiteral("; ")), QString::fromLatin1(r.keys)) << r.name;
    EXPECT_EQ(a->property("Tag").toInt(), r.tag) << r.name;
  }
  EXPECT_TRUE(d->FindAction(QStringLiteral("AViewFront"))->isChecked());
}

TEST_F(CommandsFixture, CommandsWithoutTheirDialogStayDisabled) {
  TfrmDoc* d = NewDoc();
  d->RefreshCommands();
  for (const char* name : {"AInsertText", "AInsertCircledText", "AInsertShape", "AScan"}) {
    EXPECT_FALSE(d->FindAction(QString::fromLatin1(name))->isEnabled()) << name;
    d->FindAction(QString::fromLatin1(name))->trigger();  // nothing happens, nothing breaks
  }
  EXPECT_EQ(Front(d)->FObjects->GetCount(), 0);
  {
    // The main window fills in the editors: the commands come on.
    ProgramWindow program;
    // Here the main window comes after the document, the reverse of the fixture's order, so the
    // document has to look again to find the editors.
    d->RefreshCommands();
    EXPECT_TRUE(d->FindAction(QStringLiteral("AInsertText"))->isEnabled());
    EXPECT_TRUE(docHost.Enabled(QStringLiteral("AInsertText"))) << "the main window follows";
  }
  // They go with the main window that filled them in: no command calls into a window that is gone.
  d->RefreshCommands();
  for (const char* name : {"AInsertText", "AInsertCircledText", "AInsertShape", "AScan"})
    EXPECT_FALSE(d->FindAction(QString::fromLatin1(name))->isEnabled()) << name;
}

// ---- each command's effect and its undo step ---------------------------------------------------

struct CommandCase {
  const char* name;
  // The object name under which the window's action is looked up.
  const char* action;
  std::function<void(TfrmDoc*)> setup;  // objects and selection
  std::deque<int> answers;              // message answers
  std::function<void(TfrmDoc*)> check;  // the change
  bool step;                            // one undo step (else none); undo gives the same file bytes
};

// Lets GoogleTest print a case by its name and not as raw bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class DocCommandTable : public CommandsFixture, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(DocCommandTable, ChangesTheDesignWithOneUndoStep) {
  const CommandCase& c = GetParam();
  struct AnyColour : testsupport::ScopedChooser {  // every colour chooser answers one colour
    // The three bytes differ, so a mix-up of red and blue on the way through QColor would give
    // 0x563412 and fail the checks.
    std::optional<QColor> Color(QWidget*, const QColor&) override { return canvas::ToQColor(0x123456); }
  } colour;
  TfrmDoc* d = NewDoc();
  c.setup(d);
  // Comes after the set-up, so that the objects it added belong to the first state and undoing the
  // command cannot remove them.
  d->StartUndoHistory();
  // Taken at the same moment as the history's first state; the undo below must give back exactly
  // these bytes.
  const QByteArray before = d->DesignFileBytes();
  {
    ScopedMessageAnswers answers(c.answers);
    // The set-up selects objects without going through the window, so the actions may still be
    // disabled, and a disabled QAction ignores trigger().
    d->RefreshCommands();
    QAction* a = d->FindAction(QString::fromLatin1(c.action));
    ASSERT_NE(a, nullptr);
    a->trigger();
  }
  c.check(d);
  // The first state plus one for a command that changes the design. A command answered with No, or
  // one that does not apply to the object, must stay at 1.
  EXPECT_EQ(d->UndoCount(), c.step ? 2 : 1);
  if (c.step) {
    d->EditUndo1Execute();
    EXPECT_EQ(d->DesignFileBytes(), before) << "undo gives back the design";
  }
}

// Needs at least one object on the part in view; it makes no check of its own.
TCDObject* First(TfrmDoc* d) { return d->Label().CurrentSide()->FObjects->GetItem(0); }

// A picture whose top-left pixel is red and every other pixel grey.
TCDImage* MarkedPicture(TCDSide* side) {
  // The bounds measure 40 x 20, the same as the picture's pixels, so after a quarter turn both
  // should measure 20 x 40. The picture that AddPicture supplies is replaced below by the marked
  // one.
  TCDImage* p = AddPicture(side, TRect{10, 10, 50, 30}, 40, 20);
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(qRgb(128, 128, 128));
  // The one red pixel shows which way the picture was turned: the corner it ends up in differs for
  // left, right and half turns.
  image.setPixel(0, 0, qRgb(255, 0, 0));
  auto g = std::make_unique<imaging::TPngGraphic>();
  g->SetImage(image);
  p->SetGraphic(std::move(g));
  // Selected here because the commands act on the selection; the background cases use it as well.
  p->SetSelected(true);
  return p;
}

// Each row gives name, action, set-up, message answers, check and whether a step is expected. The
// rows are independent: each runs in a new document on the front unless its set-up changes the
// part.
const CommandCase kCases[] = {
    {"DeleteYes", "ADelete",
     [](TfrmDoc* d) {
       AddShape(d->Label().CurrentSide(), TRect{0, 0, 9, 9})->SetSelected(true);
       AddShape(d->Label().CurrentSide(), TRect{20, 0, 29, 9});
     },
     {dialogs::mrYes},
     [](TfrmDoc* d) {
       ASSERT_EQ(d->Label().CurrentSide()->FObjects->GetCount(), 1);
       // The two shapes differ in their left edge, 0 and 20, so this proves that the selected one
       // went.
       EXPECT_EQ(First(d)->FBounds.Left, 20);
     },
     true},
    {"DeleteNo", "ADelete",
     [](TfrmDoc* d) { AddShape(d->Label().CurrentSide(), TRect{0, 0, 9, 9})->SetSelected(true); },
     {dialogs::mrNo},
     [](TfrmDoc* d) { EXPECT_EQ(d->Label().CurrentSide()->FObjects->GetCount(), 1); }, false},
    {"RotateLeftText", "ARotate90",
     [](TfrmDoc* d) {
       TCDText* t = AddText(d->Label().CurrentSide(), TRect{0, 0, 90, 40});
       // Starting at 180 tests the wrap-around: a left turn adds 90, and the resulting 270 is kept
       // as -90.
       t->SetAngle(180);
       t->SetSelected(true);
     },
     {}, [](TfrmDoc* d) { EXPECT_EQ(static_cast<TCDText*>(First(d))->FAngle, -90); }, true},
    {"RotateRightText", "ARotate270",
     [](TfrmDoc* d) { AddText(d->Label().CurrentSide(), TRect{0, 0, 90, 40})->SetSelected(true); },
     {}, [](TfrmDoc* d) { EXPECT_EQ(static_cast<TCDText*>(First(d))->FAngle, -90); }, true},
    // Pictures turn the way the caption says: left is counter-clockwise, so the top-left
    // corner goes to the bottom-left.
    {"RotateLeftPicture", "ARotate90", [](TfrmDoc* d) { MarkedPicture(d->Label().CurrentSide()); }, {},
     [](TfrmDoc* d) {
       auto* p = static_cast<TCDImage*>(First(d));
       // The top-left corner stays at (10, 10) while width and height change places: 40 x 20
       // becomes 20 x 40, ending at (30, 50).
       EXPECT_EQ(p->FBounds, (TRect{10, 10, 30, 50}));
       // In the turned 20 x 40 picture the bottom-left pixel is (0, 39).
       EXPECT_EQ(p->Graphic()->PixelRgb(0, 39), 0xFF0000u);
     },
     true},
    {"RotateRightPicture", "ARotate270", [](TfrmDoc* d) { MarkedPicture(d->Label().CurrentSide()); }, {},
     [](TfrmDoc* d) {
       auto* p = static_cast<TCDImage*>(First(d));
       EXPECT_EQ(p->FBounds, (TRect{10, 10, 30, 50}));
       // A right turn takes the same pixel to the top right, column 19 of 0 to 19.
       EXPECT_EQ(p->Graphic()->PixelRgb(19, 0), 0xFF0000u);
     },
     true},
    {"Rotate180Picture", "ARotate180", [](TfrmDoc* d) { MarkedPicture(d->Label().CurrentSide()); }, {},
     [](TfrmDoc* d) {
       auto* p = static_cast<TCDImage*>(First(d));
       EXPECT_EQ(p->FBounds, (TRect{10, 10, 50, 30}));
       // A half turn keeps the 40 x 20 size, and the first pixel becomes the last, (39, 19).
       EXPECT_EQ(p->Graphic()->PixelRgb(39, 19), 0xFF0000u);
     },
     true},
    {"RotateShapeDoesNothing", "ARotate90",
     [](TfrmDoc* d) { AddShape(d->Label().CurrentSide(), TRect{0, 0, 9, 19})->SetSelected(true); }, {},
     [](TfrmDoc* d) { EXPECT_EQ(First(d)->FBounds, (TRect{0, 0, 9, 19})); }, false},
    {"LockTwo", "ALock",
     [](TfrmDoc* d) {
       AddShape(d->Label().CurrentSide(), TRect{0, 0, 9, 9})->SetSelected(true);
       AddShape(d->Label().CurrentSide(), TRect{0, 0, 9, 9})->SetSelected(true);
     },
     {},
     [](TfrmDoc* d) {
       for (TCDObject* o : d->Label().CurrentSide()->FObjects->FList) EXPECT_TRUE(o->FLocked);
       // The action's check mark has to follow the new state without another RefreshCommands from
       // the test.
       EXPECT_TRUE(d->FindAction(QStringLiteral("ALock"))->isChecked());
     },
     true},
    {"ShapeFillColour", "AChangeBkColor",
     [](TfrmDoc* d) { AddShape(d->Label().CurrentSide(), TRect{0, 0, 9, 9})->SetSelected(true); }, {},
     [](TfrmDoc* d) { EXPECT_EQ(static_cast<TCDShape*>(First(d))->FBrushColor, 0x123456u); }, true},
    {"TextBackColour", "AChangeBkColor",
     [](TfrmDoc* d) { AddText(d->Label().CurrentSide(), TRect{0, 0, 90, 40})->SetSelected(true); }, {},
     [](TfrmDoc* d) {
       auto* t = static_cast<TCDText*>(First(d));
       EXPECT_EQ(t->FBackColor, 0x123456u);
       // Checked with the colour because the command has two effects on a text: it stores the
       // colour and ends its transparent state.
       EXPECT_FALSE(t->FTransparent);
     },
     true},
    {"PictureTransparentColour", "AChangeBkColor",
     [](TfrmDoc* d) { MarkedPicture(d->Label().CurrentSide()); }, {},
     [](TfrmDoc* d) { EXPECT_EQ(static_cast<TCDImage*>(First(d))->FTransparentColor, 0x123456u); }, true},
    {"PartBackgroundColour", "ASideBkColor", [](TfrmDoc*) {}, {},
     [](TfrmDoc* d) { EXPECT_EQ(d->Label().CurrentSide()->FBackgroundColor, 0x123456u); }, true},
    {"SetAsBackground", "ASetAsBackground", [](TfrmDoc* d) { MarkedPicture(d->Label().CurrentSide()); }, {},
     [](TfrmDoc* d) {
       // The picture moves: it leaves the object list and becomes the part's background, so one
       // undo has to reverse both.
       EXPECT_EQ(d->Label().CurrentSide()->FObjects->GetCount(), 0);
       EXPECT_NE(d->Label().CurrentSide()->FBackground, nullptr);
     },
     true},
    {"SetAsBackgroundOnTheBackAnsweredNo", "ASetAsBackground",
     [](TfrmDoc* d) {
       // The part is changed before the picture is added, as MarkedPicture is given whichever part
       // is in view. The back has spines, and here the command asks a question.
       d->AViewFrontExecute(QStringLiteral("AViewBack"));
       MarkedPicture(d->Label().CurrentSide());
     },
     {dialogs::mrNo},
     [](TfrmDoc* d) {
       EXPECT_NE(d->Label().CurrentSide()->FBackground, nullptr);
       // The answer No still sets the background but keeps it off the spines.
       EXPECT_TRUE(d->Label().CurrentSide()->FBackgroundSkipsSpines);
     },
     true},
    {"ClearBackground", "AClearBackground",
     [](TfrmDoc* d) {
       MarkedPicture(d->Label().CurrentSide())->SetAsBackground(false);
     },
     {}, [](TfrmDoc* d) { EXPECT_EQ(d->Label().CurrentSide()->FBackground, nullptr); }, true},
    {"ColumnsUp", "AColInc", [](TfrmDoc*) {}, {},
     [](TfrmDoc* d) { EXPECT_EQ(d->Label().FColumns, 4); }, true},
    {"ColumnsDownToOneDisables", "AColDec", [](TfrmDoc* d) { d->Label().SetColumns(2); }, {},
     [](TfrmDoc* d) {
       // Starts from two columns, so one step down reaches the lower limit, where the action
       // switches itself off.
       EXPECT_EQ(d->Label().FColumns, 1);
       EXPECT_FALSE(d->FindAction(QStringLiteral("AColDec"))->isEnabled());
     },
     true},
    {"ViewBooklet", "AViewBooklet", [](TfrmDoc*) {}, {},
     [](TfrmDoc* d) {
       // Changing the part in view is not a change of the design, hence no undo step. The check
       // mark moves from the old view's action to the new one.
       EXPECT_EQ(d->Label().FCurrentSide, siBooklet);
       EXPECT_TRUE(d->FindAction(QStringLiteral("AViewBooklet"))->isChecked());
       EXPECT_FALSE(d->FindAction(QStringLiteral("AViewFront"))->isChecked());
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Cases, DocCommandTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CommandCase>& i) { return std::string(i.param.name); });

TEST(RotationDirection, PicturesFollowTheCaptions) {
  // A result n stands for (n + 1) x 90 degrees clockwise: 2 is 270, 1 is 180, 0 is 90. Tags count
  // quarter turns to the left, so the two run in opposite directions.
  EXPECT_EQ(doccmd::PictureRotationForTag(1), 2);  // left: 270 clockwise
  EXPECT_EQ(doccmd::PictureRotationForTag(2), 1);
  EXPECT_EQ(doccmd::PictureRotationForTag(3), 0);  // right: 90 clockwise
  // No rotate action has tag 4; -1 means no rotation, so a caller must test for it before turning
  // anything.
  EXPECT_EQ(doccmd::PictureRotationForTag(4), -1);
}

// ---- inserting ---------------------------------------------------------------------------------

TEST_F(ProgramCommandsFixture, InsertTextCentredOnTheInsertPointAndCircledTextNot) {
  TfrmDoc* d = NewDoc();
  int drawnAtEditor = 0;
  // The editor's OK takes the step.
  const auto ok = [&drawnAtEditor, d](TfrmTextEdit& editor) {
    // Notes the draw count at the moment the editor opens, while the command is still waiting
    // inside its modal call.
    drawnAtEditor = d->DrawCount();
    return ClickOn<TfrmTextEdit>("Button1")(editor);
  };
  const TPoint o = Front(d)->GetZoomedOrigin();
  // Canvas coordinates again: the origin is added so that the point means (200, 100) in the
  // design.
  d->FInsertPoint = TPoint{o.X + 200, o.Y + 100};
  const int drawn = d->DrawCount();
  {
    // Two answers for two editors, used in turn by the text and then the circled text.
    testsupport::ScopedModalAnswers<TfrmTextEdit> editors({ok, ok}, "text editor");
    d->AInsertTextExecute();
    // Must be checked before the second insert, whose editor overwrites the noted count.
    EXPECT_EQ(drawnAtEditor - drawn, 1) << "the new text is drawn once before its editor opens";
    ASSERT_EQ(Front(d)->FObjects->GetCount(), 1);
    EXPECT_EQ(First(d)->FBounds, (TRect{150, 75, 250, 125})) << "a 100 x 50 text centred on (200, 100)";
    EXPECT_TRUE(First(d)->FSelected);
    d->AInsertCircledTextExecute();
    ASSERT_EQ(Front(d)->FObjects->GetCount(), 2);
    EXPECT_EQ(Front(d)->FObjects->GetItem(1)->FBounds, Front(d)->FRect) << "a circled text is not moved";
    EXPECT_EQ(editors.shown, 2u);
  }
  // The starting state, the text and the circled text: inserting and confirming in the editor
  // together make one step, not two.
  EXPECT_EQ(d->UndoCount(), 3);

  // Without an insert point the text keeps its default place.
  d->FInsertPoint = TPoint{};
  {
    testsupport::ScopedModalAnswers<TfrmTextEdit> editor({ok}, "text editor");
    d->AInsertTextExecute();
  }
  // A zero insert point counts as none, so the box is not centred and begins at the part's corner.
  EXPECT_EQ(Front(d)->FObjects->GetItem(2)->FBounds, (TRect{0, 0, 100, 50}));
}

TEST_F(ProgramCommandsFixture, ContextMenuOrderAndInsertAtTheRightClickedPoint) {
  TfrmDoc* d = NewDoc();
  // The right-click below is turned into screen coordinates, so the window gets a size and is
  // shown first.
  d->resize(800, 700);
  d->show();
  auto* menu = FindByName<QMenu>(d, QStringLiteral("PopupMenu1"));
  ASSERT_NE(menu, nullptr);
  QStringList names;
  // Writes separators as bars and submenus by the menu's own name, so the one string checks order,
  // grouping and names together.
  for (QAction* a : menu->actions())
    names << (a->isSeparator() ? QStringLiteral("|") : a->menu() ? a->menu()->objectName() : a->objectName());
  // The host offers no main-window commands here: only the document's own items and the
  // submenus stand.
  EXPECT_EQ(names.join(QLatin1Char(' ')),
            QStringLiteral("EditCut1 EditCopy1 EditPaste1 | | Insert2 ADelete | ALock | Arrange2 Rotate2 "
                           "Picture3 AChangeBkColor | SideBackground1 | AProperties"));
  const TPoint o = Front(d)->GetZoomedOrigin();
  const QPoint at(o.X + 200, o.Y + 100);
  // The event carries the same place twice, relative to the canvas and on the screen: the first
  // gives the insert point, the second is where a menu opens.
  QContextMenuEvent e(QContextMenuEvent::Mouse, at, d->Canvas()->mapToGlobal(at));
  QCoreApplication::sendEvent(d->Canvas(), &e);
  // sendEvent has already delivered the click, so the insert point is set and the menu can go; the
  // command is then triggered directly.
  menu->hide();
  {
    testsupport::ScopedModalAnswers<TfrmTextEdit> editor({ClickOn<TfrmTextEdit>("Button1")}, "text editor");
    d->FindAction(QStringLiteral("AInsertText"))->trigger();
  }
  ASSERT_EQ(Front(d)->FObjects->GetCount(), 1);
  // The same box as in the test that sets the insert point by hand, which shows that the click
  // stored it.
  EXPECT_EQ(First(d)->FBounds, (TRect{150, 75, 250, 125}));
}

TEST_F(ProgramCommandsFixture, CancelLeavesNothingAndApplyThenCancelKeepsUndoConsistent) {
  TfrmDoc* d = NewDoc();
  {
    testsupport::ScopedModalAnswers<TfrmEditShape> cancel({ClickOn<TfrmEditShape>("Button2")}, "shape editor");
    // The shape is put on the part before its editor opens, so Cancel has to take it away again
    // and leave no step.
    d->AInsertShapeExecute();
  }
  EXPECT_EQ(Front(d)->FObjects->GetCount(), 0);
  EXPECT_EQ(d->UndoCount(), 1);

  {
    testsupport::ScopedModalAnswers<TfrmEditShape> applyThenCancel(
        {[](TfrmEditShape& editor) {
          // Apply keeps the editor open and records a step for the shape; the Cancel that follows
          // removes a shape which the history already knows.
          QTest::mouseClick(FindByName<QPushButton>(&editor, "Button3"), Qt::LeftButton);  // Apply
          return ClickOn<TfrmEditShape>("Button2")(editor);                                // Cancel
        }},
        "shape editor");
    d->AInsertShapeExecute();
  }
  EXPECT_EQ(Front(d)->FObjects->GetCount(), 0);
  // The present state in the history is the design without the shape: redo has nothing to
  // bring back, and one undo reaches the state with the applied shape.
  EXPECT_FALSE(d->CanRedo());
  // Start, applied shape and its removal. The removal needs its own step, or the history's present
  // state would still contain a shape that the design lacks.
  EXPECT_EQ(d->UndoCount(), 3);
  d->EditUndo1Execute();
  EXPECT_EQ(Front(d)->FObjects->GetCount(), 1);
  d->EditRedo1Execute();
  EXPECT_EQ(Front(d)->FObjects->GetCount(), 0);
}

TEST_F(CommandsFixture, InsertPictureFileCentredOnTheDropPoint) {
  QTemporaryDir dir;
  QImage image(60, 40, QImage::Format_RGB32);
  image.fill(Qt::blue);
  const QString file = dir.filePath(QStringLiteral("p.png"));
  ASSERT_TRUE(image.save(file));
  TfrmDoc* d = NewDoc();
  const TPoint o = Front(d)->GetZoomedOrigin();
  // The 60 x 40 picture is centred on (100, 100): 100 - 30 = 70 to 130 across and 100 - 20 = 80 to
  // 120 down.
  d->FInsertPoint = TPoint{o.X + 100, o.Y + 100};
  ASSERT_TRUE(d->InsertPictureFile(file));
  EXPECT_EQ(First(d)->FBounds, (TRect{70, 80, 130, 120}));
  EXPECT_EQ(d->UndoCount(), 2);
  // A file that does not read: a message, nothing inserted, nothing marked.
  {
    ScopedMessageAnswers answers({dialogs::mrOk});
    EXPECT_FALSE(d->InsertPictureFile(dir.filePath(QStringLiteral("missing.png"))));
  }
  EXPECT_EQ(Front(d)->FObjects->GetCount(), 1);
  // Unchanged from the first insert: a file that fails to load adds neither an object nor a step.
  EXPECT_EQ(d->UndoCount(), 2);
}

// ---- background picture ------------------------------------------------------------------------

TEST_F(ProgramCommandsFixture, NewBackgroundReplacesTheOldOnlyWhenLoadedAndConfirmed) {
  QTemporaryDir dir;
  QImage image(30, 20, QImage::Format_RGB32);
  // The new picture is 30 pixels wide and the old background 40, which is how the last check tells
  // them apart.
  image.fill(Qt::red);
  const QString good = dir.filePath(QStringLiteral("bg.png"));
  ASSERT_TRUE(image.save(good));
  const QString bad = dir.filePath(QStringLiteral("bad.png"));
  {
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
  }
  TfrmDoc* d = NewDoc();
  MarkedPicture(Front(d))->SetAsBackground(false);
  // Kept only to compare addresses. The part owns the background, so the pointer must not be used
  // once the background has been replaced.
  TCDImage* old = Front(d)->FBackground.get();
  d->StartUndoHistory();

  {
    testsupport::ScopedFileAnswers chosen({good});  // Cancel in the properties
    // Button names differ between dialogs: Button3 cancels here, while in the shape editor Button3
    // is Apply and Button2 cancels.
    testsupport::ScopedModalAnswers<TfrmPicProp> properties({ClickOn<TfrmPicProp>("Button3")}, "picture properties");
    d->ASetBackgroundExecute();
  }
  // The very same object, not an equal one: the old background is not taken off and put back while
  // the new one is being considered.
  EXPECT_EQ(Front(d)->FBackground.get(), old);
  EXPECT_EQ(d->UndoCount(), 1);

  {
    testsupport::ScopedFileAnswers chosen({bad});  // a load error
    ScopedMessageAnswers answers({dialogs::mrOk});
    d->ASetBackgroundExecute();
  }
  EXPECT_EQ(Front(d)->FBackground.get(), old);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy cursor is restored";

  {
    testsupport::ScopedFileAnswers chosen({good});
    // Confirming is what makes the exchange final, and it takes one step for the removal and the
    // new picture together.
    testsupport::ScopedModalAnswers<TfrmPicProp> properties({ClickOn<TfrmPicProp>("Button1")}, "picture properties");
    d->ASetBackgroundExecute();
  }
  ASSERT_NE(Front(d)->FBackground, nullptr);
  EXPECT_EQ(Front(d)->FBackground->Graphic()->Width(), 30);
  EXPECT_EQ(d->UndoCount(), 2);
}

// ---- contents list -----------------------------------------------------------------------------

// Runs "Read Drive" as the user does, through the window's command.
void ReadDrive(TfrmDoc* d) {
  // Callers set up their dialog answers first, because trigger() returns only after the command
  // and its dialogs have ended.
  d->RefreshCommands();
  QAction* read = d->FindAction(QStringLiteral("AReadDrive"));
  // In a helper an ASSERT leaves only the helper, so the caller goes on and its own checks fail as
  // well.
  ASSERT_TRUE(read->isEnabled());
  read->trigger();
}

TEST_F(CommandsFixture, ReadDriveReadsAFolderTree) {
  QTemporaryDir dir;
  QDir root(dir.path());
  ASSERT_TRUE(root.mkpath(QStringLiteral("Album/Disc 1")));
  // Opening for writing is enough to create the empty file; the temporary QFile closes it at the
  // end of the statement.
  QFile(root.filePath(QStringLiteral("Album/song.mp3"))).open(QIODevice::WriteOnly);
  QFile(root.filePath(QStringLiteral("readme.txt"))).open(QIODevice::WriteOnly);
  TfrmDoc* d = NewDoc();
  // The design starts with folders only and one level, the opposite of what the window will
  // choose, so that both the window's initial values and the values written back can be checked.
  d->Label().SetOnlyFolders(true);
  d->Label().SetMaxLevels(1);
  {
    DriveAnswer answer([&](TfrmSelectDrive& window) {
      EXPECT_TRUE(window.OnlyFolders()) << "the window starts on the design's options";
      EXPECT_EQ(window.MaxLevels(), 1);
      // Space toggles the box as a user's key press would; it was on, from the design's option.
      QTest::keyClick(FindByName<QCheckBox>(&window, "CheckBox1"), Qt::Key_Space);  // off
      PickDrive(dir.path(), 3)(window);
    }, "Select Drive");
    ReadDrive(d);
  }
  const core::TFileList& list = d->Label().FFileList;
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Strings(0), QStringLiteral("Album"));
  // Checked before the folder's own list is used, since a plain file need not have one.
  ASSERT_TRUE(list.IsFolder(0));
  // The subfolder and the song. The song would be missing if the folders-only option were still in
  // force.
  EXPECT_EQ(list.Objects(0)->Count(), 2);
  EXPECT_EQ(d->Label().FDrive, dir.path());
  // The options chosen in the window are stored in the design along with the list, within the same
  // undo step.
  EXPECT_FALSE(d->Label().FOnlyFolders);
  EXPECT_EQ(d->Label().FMaxLevels, 3);
  EXPECT_EQ(d->UndoCount(), 2);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // Cancel in "Select Drive" reads nothing.
  {
    DriveAnswer cancel([](TfrmSelectDrive&) { return int(QDialog::Rejected); }, "Select Drive");
    ReadDrive(d);
  }
  EXPECT_EQ(d->Label().FFileList.Count(), 2);
  EXPECT_EQ(d->UndoCount(), 2);
}

TEST_F(CommandsFixture, ReadDriveWithoutAMediumSaysSoAndChangesNothing) {
  TfrmDoc* d = NewDoc();
  {
    DriveAnswer answer(PickDrive(QStringLiteral("/nonexistent/drive")), "Select Drive");
    ScopedMessageAnswers answers({dialogs::mrOk});
    ReadDrive(d);
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0], QStringLiteral("No CD in drive /nonexistent/drive"));
    EXPECT_EQ(answers.types[0], dialogs::mtError);
  }
  // The drive could not be read, so the design keeps its list and nothing is recorded.
  EXPECT_EQ(d->UndoCount(), 1);
}

TEST_F(CommandsFixture, ReadDriveLooksAnAudioCdUpInCddb) {
  QTemporaryDir dir;
  const QString cue = testsupport::WriteThreeTrackCue(dir);
  loopback::LoopbackHttpServer server(
      CddbHandler("200 rock 0d000803 Some Artist / Some Album\r\n", kEntryReply));
  ASSERT_TRUE(server.Listen());
  testsupport::ScopedProgramSettings program;
  // Points the lookup at the local server, so no request leaves the machine. It has to be set
  // before the command runs.
  program.Center().Values().SetValue(QStringLiteral("Server"), server.HostAndPort());
  // Numbers the track titles, giving entries such as "1. Intro"; the option after it puts the
  // disc's title on the spine.
  settings.bools[QStringLiteral("Numerate")] = true;
  settings.bools[QStringLiteral("TitleOnSpine")] = true;
  TfrmDoc* d = NewDoc();
  d->Label().SetDrive(cue);  // the disc image read before
  {
    DriveAnswer answer(PickDrive({}), "Select Drive");
    // The lookup window runs by itself and closes when the entry is read; never wait for ever.
    QTimer guard;
    // Rejects whichever dialog is modal at that moment, so a lookup that hangs ends in failed
    // checks rather than a stuck test run.
    QObject::connect(&guard, &QTimer::timeout, [] {
      if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget())) w->reject();
    });
    // Not a single-shot timer: after 20 seconds it fires again and again, which also closes a
    // further window that might open after the first.
    guard.start(20000);
    ReadDrive(d);
  }
  // One query to identify the disc and one read to fetch its entry. The ASSERT protects the index
  // below.
  ASSERT_EQ(server.Requests().size(), 2);
  // The disc ID is followed by the track count. The ID's last two hex digits give the same number,
  // 03.
  EXPECT_TRUE(server.Requests()[0].target.contains("cmd=cddb+query+0d000803+3+")) << "the disc image's disc";
  const core::TFileList& list = d->Label().FFileList;
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Strings(0), QStringLiteral("Some Artist / Some Album"));
  const core::TFileList* sub = list.Objects(0);
  ASSERT_NE(sub, nullptr);
  // An empty line and the three tracks. They hang below the disc's title, which is the one entry
  // of the main list.
  ASSERT_EQ(sub->Count(), 4);
  EXPECT_EQ(sub->Strings(0), QString());
  EXPECT_EQ(sub->Strings(1), QStringLiteral("1. Intro"));
  // The reply splits this title over two TTITLE1 lines; they are joined as they stand, and the
  // space comes from the start of the second.
  EXPECT_EQ(sub->Strings(2), QStringLiteral("2. A very long title"));
  EXPECT_EQ(sub->Strings(3), QStringLiteral("3. End"));
  EXPECT_EQ(d->Label().FBack->FSpine->GetText().trimmed(), QStringLiteral("Some Artist / Some Album"));
  EXPECT_EQ(d->UndoCount(), 2);

  // A lookup that finds nothing leaves the list as it was.
  loopback::LoopbackHttpServer none(CddbHandler("202 No match for disc ID 0d000803.\r\n", {}));
  ASSERT_TRUE(none.Listen());
  // The settings are read again for the new lookup, so changing the server here is enough; the
  // document and its list stay as the first lookup left them.
  program.Center().Values().SetValue(QStringLiteral("Server"), none.HostAndPort());
  {
    testsupport::NothingFoundAnswers answers;
    ReadDrive(d);
  }
  // After a reply of no match there is nothing to read, so the query is the sole request.
  EXPECT_EQ(none.Requests().size(), 1);
  EXPECT_EQ(d->Label().FFileList.Count(), 1);
  EXPECT_EQ(d->Label().FFileList.Strings(0), QStringLiteral("Some Artist / Some Album"));
  EXPECT_EQ(d->UndoCount(), 2);
}

// ---- scanning, spines and properties ---------------------------------------------------------

// The scanner of SANE's test backend, chosen of its two devices: the page arrives as a picture
// of the design, one undo step; no scanner chosen gives nothing and says nothing.
TEST_F(ProgramCommandsFixture, AcquireKeepsThePageThatArrived) {
  sanetest::UseSaneTestBackend();
  // Keeps a large page at its own size, so that its bounds can be compared with its pixels below.
  program->RC().Values().SetValue(QStringLiteral("DefaultLargePictureAction"), 4);  // leave as is
  TfrmDoc* d = NewDoc();
  {
    testsupport::ScopedModalAnswers<TfrmChooseScanner> none(
        {[](TfrmChooseScanner&) { return int(QDialog::Rejected); }}, "scanner chooser");
    ScopedMessageAnswers silent({});
    d->FindAction(QStringLiteral("AScan"))->trigger();
  }
  EXPECT_EQ(Front(d)->FObjects->GetCount(), 0);
  // Choosing no scanner is a cancel, not an error: no picture and no step.
  EXPECT_EQ(d->UndoCount(), 1);
  {
    testsupport::ScopedModalAnswers<TfrmChooseScanner> first(
        {[](TfrmChooseScanner& chooser) {
          chooser.Choose(0);
          return int(QDialog::Accepted);
        }},
        "scanner chooser");
    d->FindAction(QStringLiteral("AScan"))->trigger();
  }
  ASSERT_EQ(Front(d)->FObjects->GetCount(), 1);
  auto* p = static_cast<TCDImage*>(First(d));
  EXPECT_EQ(p->ImageFormat(), 4) << "scanned pictures are kept as PCX";
  // One design unit per pixel from the top-left corner, whatever the resolution of the scan.
  EXPECT_EQ(p->FBounds, (TRect{0, 0, p->Graphic()->Width(), p->Graphic()->Height()}));
  EXPECT_GT(p->Graphic()->Width(), 0);
  EXPECT_EQ(p->Graphic()->XDotsPerInch(), 300);
  EXPECT_EQ(p->Graphic()->YDotsPerInch(), 300);
  EXPECT_EQ(d->UndoCount(), 2);

  // A page scanned at different resolutions across and down keeps both.
  QImage image(50, 40, QImage::Format_RGB32);
  image.fill(Qt::green);
  // Passes an image straight to the step that follows a scan, since this pair of resolutions is
  // simpler to give by hand than to get from the scanner.
  d->InsertScannedImage(image, 300, 150);
  auto* q = static_cast<TCDImage*>(Front(d)->FObjects->GetItem(1));
  EXPECT_EQ(q->ImageFormat(), 4);
  // The differing resolutions are kept in the picture and do not stretch its box: 50 x 40 pixels
  // stay 50 x 40.
  EXPECT_EQ(q->FBounds, (TRect{0, 0, 50, 40}));
  EXPECT_EQ(q->Graphic()->XDotsPerInch(), 300);
  EXPECT_EQ(q->Graphic()->YDotsPerInch(), 150);
  EXPECT_EQ(d->UndoCount(), 3);
}

TEST_F(ProgramCommandsFixture, PropertiesAndEditSpineOpenTheRightEditor) {
  QStringList opened;
  // Each editor is told by what it is, and closed with Esc.
  const auto note = [&opened](QDialog& dialog) {
    // Texts and spines share one editor class, so the type alone does not tell them apart and
    // Kind() is asked as well.
    if (auto* text = dynamic_cast<TfrmTextEdit*>(&dialog))
      opened << (text->Kind() == TfrmTextEdit::tkSpine ? QStringLiteral("spine") : QStringLiteral("text"));
    else if (dynamic_cast<TfrmEditShape*>(&dialog))
      opened << QStringLiteral("shape");
    else if (dynamic_cast<TfrmPicProp*>(&dialog))
      opened << QStringLiteral("picture");
    else
      opened << dialog.objectName();
    // Escape closes the editor without changes; the -1 then tells the caller that the dialog has
    // already closed itself.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    return -1;
  };
  // One answer for each of the four commands below. They are typed as QDialog because the editors
  // are of different classes.
  testsupport::ScopedModalAnswers<QDialog> editors({note, note, note, note}, "editor");
  TfrmDoc* d = NewDoc();
  AddText(Front(d), TRect{0, 0, 50, 20})->SetSelected(true);
  d->APropertiesExecute();
  // Leaves the object just added as the only selected one, since the selection decides which
  // editor opens.
  Front(d)->DeselectAll();
  AddShape(Front(d), TRect{0, 0, 50, 20})->SetSelected(true);
  d->APropertiesExecute();
  Front(d)->DeselectAll();
  MarkedPicture(Front(d));
  d->APropertiesExecute();
  d->AViewFrontExecute(QStringLiteral("AViewBack"));
  // Changing the part renews the actions by itself; no RefreshCommands is needed here. Spines can
  // be edited on the back but not on the front.
  EXPECT_TRUE(d->FindAction(QStringLiteral("AEditSpine"))->isEnabled());
  d->AEditSpineExecute();
  d->AViewFrontExecute(QStringLiteral("AViewFront"));
  EXPECT_FALSE(d->FindAction(QStringLiteral("AEditSpine"))->isEnabled());
  EXPECT_EQ(opened, (QStringList{"text", "shape", "picture", "spine"}));
}

// ---- properties --------------------------------------------------------------------------------

// On the main window's own design: its Label Properties, and with a background picture its
// Background Properties (the picture properties of the background).
TEST_F(ProgramCommandsFixture, PropertiesWithNothingSelectedRunsTheMainWindowsCommands) {
  QStringList ran;
  const auto note = [&ran](QDialog& dialog) {
    ran << dialog.objectName();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    return -1;
  };
  // The main window's own document and not one from NewDoc, whose host is a fake one and has no
  // such dialogs to open.
  TfrmDoc* d = program->GetActiveDocument();
  ASSERT_NE(d, nullptr);
  {
    testsupport::ScopedModalAnswers<QDialog> windows({note, note}, "main window's dialog");
    const TPoint o = Front(d)->GetZoomedOrigin();
    // Stands in for a mouse press at (50, 50) in the design, so the command finds a last pressed
    // point there.
    d->Controller().FLastDownPoint = TPoint{o.X + 50, o.Y + 50};
    d->APropertiesExecute();
    // Turning the picture into the background also takes it off the object list, so nothing is
    // selected for the second run either; the background is all that differs.
    MarkedPicture(Front(d))->SetAsBackground(false);
    d->RefreshCommands();
    d->APropertiesExecute();
  }
  // The same command twice with a different result: the label's properties without a background,
  // the picture's properties with one.
  EXPECT_EQ(ran, (QStringList{"frmLabelProperties", "frmPicProp"}));
}

}  // namespace
