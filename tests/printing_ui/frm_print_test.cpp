// The print dialog: what it offers for a design and a layout, editing placed labels by mouse and
// by numbers, the grid tool and the size question, and printing from it through a private print
// scheduler.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QLineEdit>
#include <array>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include "controls/themed_controls.h"
#include "core/common/globals.h"
#include "core/settings/registry_center.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/lightscribe/lightscribe.h"
#include "platform/registry/registry_store.h"
#include "core/document/cd_side.h"
#include "core/document/front_side.h"
#include "core/document/round_side.h"
#include "platform/lang/lang.h"
#include "platform/printer/printer.h"
#include "platform/shell/folders.h"
#include "printing/print_dialog_rules.h"
#include "printing/ui/frm_grid_layout.h"
#include "printing/ui/frm_print.h"
#include "printing/ui/print_command.h"
#include "printing/ui/print_sheet_box.h"
#include "printing/ui/frm_print_preview.h"
#include "printing/ui/frm_print_texts.h"
#include "printing/ui/frm_printer_setup.h"
#include "services/frm_tutorial_balloon.h"
#include "tests/cups_scheduler/cups_scheduler.h"
#include "tests/loopback/loopback_http_server.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/fake_doc_context.h"
#include "tests/support/find_by_name.h"

namespace {

using testsupport::FindByName;
using testsupport::ScopedMessageAnswers;
using testsupport::ScopedModalAnswer;
using testsupport::ScopedChoiceAnswers;
using testsupport::FakeDocContext;

// Makes new items on each call, kinds 1 to 8 in order, so element 0 is kind 1. Layouts that a test
// creates or reads back outside the dialog get their kinds from here. The names come from
// PrintKindName, the same function that the label list and tooltip checks compare with.
TPrintItemArray Kinds() {
  TPrintItemArray items;
  for (int k = 1; k <= 8; ++k)
    items.push_back(std::make_shared<TPrintItem>(k, 0, 0, 0, PrintKindName(k)));
  return items;
}

// A layout in millimetres written to folder/name.xml; labels are (kind, left, top, width,
// height) with the size 0 x 0 taken from the design.
struct TPlaced {
  int kind;
  double left, top, width, height;
  // The last three are the alignment mode, the index of the label it is attached to, and the edge.
  // As used below, mode 0 is placed by its corner, 1 is attached to another label and 2 is placed
  // by its centre. They default to 0, so a five number initialiser is a plain placed label, while
  // {1, 0, 0, 0, 0, 1, 0, 1} hangs on label 0.
  int aligned = 0, alignWith = 0, alignTo = 0;
};
// The name serves both as the layout's own name and as the file name, so it must be usable as a
// file name. Units 2 are millimetres and 0 are inches: a page of 8.5 x 11 under 0 reads 215.9 x
// 279.4 after a change to 2. Media type 0 stands for no preferred type.
void WriteLayout(const QString& folder, const QString& name, const std::vector<TPlaced>& labels,
                 int units = 2, int mediaType = 0) {
  auto layout = TPrintLayout::CreateNew(name, 1, units, Kinds());
  layout->SetMediaType(mediaType);
  // AddItem takes the alignment mode straight after the kind and the attachment last, which is not
  // the member order of TPlaced. The order of the labels is kept as their index, and alignWith
  // refers to that index.
  for (const TPlaced& p : labels)
    layout->AddItem(p.kind, p.aligned, p.left, p.top, p.width, p.height, p.alignWith, p.alignTo);
  layout->SaveToFile(folder + '/' + name + ".xml");
}

// The form filled as the print command fills it, shown (without a modal loop).
class PrintDialog : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a folder to write its layouts
  // to.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // Returns the form filled from dir_ and already on screen, so the layout files have to be
  // written before this call. The name of the last layout goes in after filling and before
  // showing. The caller owns the form as a local, which means that it is destroyed before the
  // fixture's folder and document.
  std::unique_ptr<TPrintLayoutForm> Open(const QString& last = QString()) {
    auto form = std::make_unique<TPrintLayoutForm>(doc_);
    PreparePrintForm(*form, doc_, dir_.path());
    form->SetLastLayoutName(last);
    form->resize(1000, 700);
    form->show();
    // Clicks, focus and widget geometry need a window that is really exposed. EXPECT is used
    // because the fatal ASSERT macros return without a value, which this function cannot do.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return form;
  }
  QTemporaryDir dir_;
  FakeDocContext doc_;
};

// A click on a row of a list, where the user sees it.
void ClickRow(QTreeWidget* list, int row, Qt::KeyboardModifiers modifiers = {}) {
  QTreeWidgetItem* item = list->topLevelItem(row);
  // The fatal check leaves this helper and not the calling test; it prevents the use of a null
  // item when the row does not exist.
  ASSERT_NE(item, nullptr) << row;
  // A row scrolled out of view has its rectangle outside the viewport and a click there would miss
  // it. The rectangle is in viewport coordinates, which is why the click goes to the viewport and
  // not to the list itself.
  list->scrollToItem(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(item).center());
}

// Whether some pixel of the sheet is pure red: a selected label's frame.
bool SheetShowsASelectedLabel(const QImage& sheet) {
  // The comparison is exact, so a red blended with its surroundings by smoothing does not count,
  // and one matching pixel is enough to stop.
  for (int y = 0; y < sheet.height(); ++y)
    for (int x = 0; x < sheet.width(); ++x)
      if (sheet.pixel(x, y) == qRgb(255, 0, 0)) return true;
  return false;
}

// The bounding box of the dark pixels within a window of the page.
QRect DarkBounds(const QImage& page, const QRect& window) {
  // Starts as a null rectangle, which the union below replaces with the first dark pixel. A window
  // without dark pixels therefore returns a null rectangle, and callers test for that.
  QRect bounds;
  // The window may reach past the page, so both ends are clamped to it. QRect's bottom and right
  // are the last row and column inside, hence the inclusive loops here and the + 1 where callers
  // compare with an outer edge.
  for (int y = std::max(0, window.top()); y <= std::min(page.height() - 1, window.bottom()); ++y) {
    // Reading a line as QRgb values needs an image of 32 bits a pixel, so the caller converts the
    // page before passing it.
    const QRgb* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
    for (int x = std::max(0, window.left()); x <= std::min(page.width() - 1, window.right()); ++x)
      if (qGray(line[x]) < 128) bounds |= QRect(x, y, 1, 1);
  }
  return bounds;
}

}  // namespace

// ---- what the dialog offers -----------------------------------------------------------------

TEST_F(PrintDialog, ListsLayoutsWithLabelsAndSelectsTheLastOneIgnoringCase) {
  WriteLayout(dir_.path(), "Beta sheet", {{1, 10, 10, 0, 0}});
  WriteLayout(dir_.path(), "Alpha sheet", {{4, 10, 10, 0, 0}});
  // This file is valid but holds no label, so the count of 2 below tells it apart from the other
  // two.
  WriteLayout(dir_.path(), "Empty sheet", {});
  struct Case {
    const char* last;
    const char* selected;
  } cases[] = {{"beta SHEET", "Beta sheet"}, {"no such layout", "Alpha sheet"}, {"", "Alpha sheet"}};
  // The first case differs from the stored name in capitals alone. The other two fall back to
  // \"Alpha sheet\", which was written after \"Beta sheet\", so the fallback does not follow the
  // order of writing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    auto form = Open(QString::fromUtf8(c.last));
    auto* list = FindByName<QTreeWidget>(*form, "LayoutsLB");
    ASSERT_EQ(list->topLevelItemCount(), 2) << "a layout without labels is not offered";
    ASSERT_NE(form->SelectedLayout(), nullptr);
    EXPECT_EQ(form->SelectedLayout()->FName, QString::fromUtf8(c.selected));
    EXPECT_TRUE(FindByName<QPushButton>(*form, "OKB")->isEnabled());
    EXPECT_TRUE(FindByName<QPushButton>(*form, "mbTBXButton1")->isEnabled());
  }
}

TEST_F(PrintDialog, AnUnreadableLayoutFileIsSkippedAndTheOthersAreOffered) {
  WriteLayout(dir_.path(), "Good", {{1, 10, 10, 0, 0}});
  QFile bad(dir_.path() + "/Broken.xml");
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // The text stops inside an attribute, so the XML cannot be parsed even though the layout's name
  // and units come before the break.
  bad.write("<Layout Name=\"Broken\" Units=\"2\"><Front ID=\"1\" Left=");
  bad.close();
  auto form = Open();
  EXPECT_EQ(FindByName<QTreeWidget>(*form, "LayoutsLB")->topLevelItemCount(), 1);
  ASSERT_NE(form->SelectedLayout(), nullptr);
  EXPECT_EQ(form->SelectedLayout()->FName, QStringLiteral("Good"));
}

TEST_F(PrintDialog, WithoutLayoutsPrintAndPreviewAreOffAndTheSheetShowsThePrintersPage) {
  auto form = Open();
  EXPECT_EQ(form->SelectedLayout(), nullptr);
  EXPECT_FALSE(FindByName<QPushButton>(*form, "OKB")->isEnabled());
  EXPECT_FALSE(FindByName<QPushButton>(*form, "mbTBXButton1")->isEnabled());
  EXPECT_FALSE(FindByName<QWidget>(*form, "GroupBox1")->isEnabled());
  // The white page is drawn in the middle of the grey paint box.
  const QImage sheet = form->Sheet().Picture();
  ASSERT_FALSE(sheet.isNull());
  EXPECT_EQ(sheet.pixelColor(sheet.width() / 2, sheet.height() / 2), QColor(Qt::white));
  // A point two pixels from the corner is still in the margin around the page, so together with
  // the centre it shows that the page is drawn smaller than the box.
  EXPECT_EQ(sheet.pixelColor(2, 2), QColor(0x80, 0x80, 0x80));
}

TEST_F(PrintDialog, AddLabelMenuOffersOnlyThePartsTheDesignShows) {
  WriteLayout(dir_.path(), "Sheet", {{1, 10, 10, 0, 0}});
  // In these cases the kind is the side's index plus one: side 0 gives kind 1 and side 7 gives
  // kind 8. The menu's order is separate from that, since with sides 3 to 7 visible kind 8 comes
  // first and kind 4 follows 5 and 6.
  struct Case {
    std::vector<int> visibleSides;
    QList<int> offeredKinds;  // in the menu's order
  } cases[] = {
      {{0, 3}, {1, 4}},                              // front and disc
      {{0, 1, 2, 3}, {1, 2, 3, 4}},                  // a jewel case
      {{3, 4, 5, 6, 7}, {8, 5, 6, 4, 7}},            // sleeve first, then DVD box, booklet, disc
      {{}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offeredKinds.size() << " kinds");
    // All eight sides are set in each round, because the document is shared by the rounds and
    // would otherwise keep the visibility of the one before. This happens before the form opens.
    for (int side = 0; side < 8; ++side)
      doc_.Label().GetSide(side)->SetVisible(
          std::find(c.visibleSides.begin(), c.visibleSides.end(), side) != c.visibleSides.end());
    auto form = Open();
    // Two menus offer the same additions, and both must agree in content and in order.
    for (const char* menuName : {"AddLabelMenu", "LabelMenuAdd"}) {
      auto* menu = FindByName<QMenu>(*form, menuName);
      QList<int> offered;
      // An action that is not offered stays in the menu but hidden, so counting the actions would
      // not do. Each action carries its kind as data, which spares the test from comparing
      // translated captions.
      for (QAction* a : menu->actions())
        if (a->isVisible()) offered << a->data().toInt();
      EXPECT_EQ(offered, c.offeredKinds) << menuName;
    }
  }
}

TEST_F(PrintDialog, UnitsChangeConvertsTheCustomPageAndTheSheetFollowsOrientation) {
  WriteLayout(dir_.path(), "Custom", {{1, 0.5, 0.5, 0, 0}}, 0);
  {
    // WriteLayout has no argument for a page size, so the file is read back, given its own page of
    // 8.5 x 11 inches instead of the printer's, and saved over itself before the dialog reads it.
    auto layout = TPrintLayout::Create(dir_.path() + "/Custom.xml", Kinds());
    layout->SetPrinterPageSize(false);
    layout->SetCustomPageSize(8.5, 11);
    layout->SaveToFile(dir_.path() + "/Custom.xml");
  }
  auto form = Open();
  auto* units = FindByName<QComboBox>(*form, "UnitsCB");
  // Index 2 is millimetres. The page fields must be converted and not just relabelled: 8.5 x 25.4
  // = 215.9 and 11 x 25.4 = 279.4. The conversion counts as a change to the layout.
  units->setCurrentIndex(2);
  EXPECT_EQ(FindByName<QLineEdit>(*form, "Edit2")->text(), printdlg::FormatNumber(215.9));
  EXPECT_EQ(FindByName<QLineEdit>(*form, "Edit3")->text(), printdlg::FormatNumber(279.4));
  EXPECT_TRUE(form->LayoutModified());
  // Taken before the orientation changes, because the sheet is fitted again at that moment and the
  // old zoom would be gone.
  const int portraitZoom = form->Sheet().Zoom();
  QTest::mouseClick(FindByName<QPushButton>(*form, "Image2"), Qt::LeftButton);
  EXPECT_EQ(form->SelectedLayout()->FOrientation, 2);
  EXPECT_NE(form->Sheet().Zoom(), portraitZoom) << "the landscape page is fitted anew";
  // Closing asks about the changes; Cancel keeps the dialog.
  ScopedMessageAnswers answers({dialogs::mrCancel});
  // The layout is still changed from the steps above, so closing raises one question that names
  // the layout. The dialog must remain open when that question is cancelled.
  form->CancelBClick();
  EXPECT_TRUE(form->isVisible());
  ASSERT_EQ(answers.texts.size(), 1u);
  EXPECT_TRUE(answers.texts[0].contains("Custom"));
}

TEST_F(PrintDialog, SwitchingAwayFromAChangedLayoutAsksAndNoDropsTheChanges) {
  WriteLayout(dir_.path(), "A", {{1, 10, 10, 0, 0}});
  WriteLayout(dir_.path(), "B", {{4, 10, 10, 0, 0}});
  auto form = Open(QStringLiteral("A"));
  // The pointer is kept across the switch to the other layout. Dropping the changes reads the same
  // object again from its file, so the label count can be checked through it afterwards.
  TPrintLayout* a = form->SelectedLayout();
  form->Labels().AddLabel(4);
  ASSERT_EQ(a->FPlacedItems.size(), 2u);
  {
    // The answers are scoped to this one switch, and the recorded texts show that exactly one
    // question was asked.
    ScopedMessageAnswers answers({dialogs::mrNo});
    form->SelectLayoutByName(QStringLiteral("B"));
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0], QStringLiteral("You have changed print layout \"A\".\nDo you want to "
                                               "save the changes?"));
  }
  EXPECT_EQ(form->SelectedLayout()->FName, QStringLiteral("B"));
  // The count went from 1 to 2 with the added label and has to be back at 1, although the object
  // itself was never replaced.
  EXPECT_EQ(a->FPlacedItems.size(), 1u) << "read again from its file";
  EXPECT_FALSE(form->LayoutModified());
  EXPECT_FALSE(FindByName<QAction>(*form, "SaveA")->isEnabled());
  // Yes saves: the file holds the change.
  form->Labels().AddLabel(1);
  {
    ScopedMessageAnswers answers({dialogs::mrYes});
    form->SelectLayoutByName(QStringLiteral("A"));
  }
  // Reads the file and not the layout in the dialog, so the 2 labels, one written at the start and
  // one added, prove that the answer Yes reached the disk.
  EXPECT_EQ(TPrintLayout::Create(dir_.path() + "/B.xml", Kinds())->FPlacedItems.size(), 2u);
}

TEST_F(PrintDialog, NewAndDeleteLayouts) {
  WriteLayout(dir_.path(), "Old", {{1, 10, 10, 0, 0}});
  auto form = Open();
  auto* list = FindByName<QTreeWidget>(*form, "LayoutsLB");
  FindByName<QAction>(*form, "NewA")->trigger();
  ASSERT_EQ(list->topLevelItemCount(), 2) << "a new layout is listed without labels";
  EXPECT_EQ(form->SelectedLayout()->FName, QStringLiteral("New Layout"));
  EXPECT_TRUE(FindByName<QAction>(*form, "SaveA")->isEnabled());
  // Deleting the new one (never saved) asks about its changes first when another is selected.
  {
    ScopedMessageAnswers answers({dialogs::mrYes});
    FindByName<QAction>(*form, "DeleteA")->trigger();
  }
  // The layout that was just created goes from the list on Yes, leaving the one read from a file.
  EXPECT_EQ(list->topLevelItemCount(), 1);
  form->SelectLayoutByName(QStringLiteral("Old"));
  {
    // The same command is run twice on the same layout, first refused and then confirmed, so the
    // file's existence after the first shows that nothing was removed before the answer came.
    ScopedMessageAnswers answers({dialogs::mrNo});
    FindByName<QAction>(*form, "DeleteA")->trigger();
  }
  EXPECT_TRUE(QFile::exists(dir_.path() + "/Old.xml")) << "No keeps it";
  {
    ScopedMessageAnswers answers({dialogs::mrYes});
    FindByName<QAction>(*form, "DeleteA")->trigger();
    EXPECT_TRUE(answers.texts[0].contains("\"Old\""));
  }
  EXPECT_FALSE(QFile::exists(dir_.path() + "/Old.xml"));
  EXPECT_EQ(list->topLevelItemCount(), 0);
  // Deleting the last layout has to leave the dialog as it is when opened on a folder without
  // layouts, with nothing to print.
  EXPECT_FALSE(FindByName<QPushButton>(*form, "OKB")->isEnabled());
}

TEST_F(PrintDialog, ExportWritesACopyAndImportAddsLayoutsToTheUsersFolder) {
  QTemporaryDir user;
  // Imports are written below the user's data folder. Pointing it at a temporary one keeps them
  // away from the real folder and gives known file names; the call at the end of the test ends the
  // override.
  shell::SetUserDataFolderForTesting(user.path());
  WriteLayout(dir_.path(), "Shop", {{1, 10, 10, 0, 0}, {4, 20, 150, 0, 0}});
  {
    // The slash is put into the layout's name in a second step, because WriteLayout would also use
    // it in the path and look for a folder named \"Shop\".
    auto named = TPrintLayout::Create(dir_.path() + "/Shop.xml", Kinds());
    named->SetName(QStringLiteral("Shop/sheet"));
    named->SaveToFile(dir_.path() + "/Shop.xml");
  }
  auto form = Open();
  TPrintLayout* layout = form->SelectedLayout();
  ASSERT_NE(layout, nullptr);
  // Remembered because exporting writes the layout to another file, and a later save must still go
  // to the one it was read from.
  const QString original = layout->FFileName;
  const QString exported = user.path() + "/exported.xml";
  {
    // Stands in for the file dialog: it hands back the given path and records the file name that
    // was proposed. The proposal is checked apart from the answer, since the answer has a name of
    // its own.
    testsupport::ScopedFileAnswers files({exported});
    FindByName<QAction>(*form, "ExportA")->trigger();
    ASSERT_EQ(files.choices.size(), 1u);
    EXPECT_EQ(files.choices[0].fileName, QStringLiteral("Shopsheet.xml")) << "no slash in the name";
  }
  EXPECT_EQ(layout->FFileName, original) << "the layout keeps its own file";
  ASSERT_TRUE(QFile::exists(exported));
  // Importing the copy twice: two files, the second numbered, two rows of that name.
  for (int i = 0; i < 2; ++i) {
    testsupport::ScopedFileAnswers files({exported});
    FindByName<QAction>(*form, "ImportFileA")->trigger();
  }
  const QString folder = PrintLayoutsFolder();
  EXPECT_TRUE(QFile::exists(folder + "Shopsheet.xml"));
  EXPECT_TRUE(QFile::exists(folder + "Shopsheet (2).xml"));
  int rows = 0;
  auto* list = FindByName<QTreeWidget>(*form, "LayoutsLB");
  // The comparison counts rows by the layout's name, slash included. The sum must be 3: the layout
  // read at the start and the two imports, which differ in their files alone.
  for (int i = 0; i < list->topLevelItemCount(); ++i) rows += list->topLevelItem(i)->text(0) == "Shop/sheet";
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(form->SelectedLayout()->FPlacedItems.size(), 2u) << "the imported layout is selected";
  // The newest import is the one selected, so after two rounds this is the numbered file and not
  // the first one.
  EXPECT_EQ(form->SelectedLayout()->FFileName, folder + "Shopsheet (2).xml");
  // A file that is no layout adds nothing.
  QFile bad(user.path() + "/bad.xml");
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not xml");
  bad.close();
  // The count is taken just before the failing import, so the check does not depend on how many
  // layouts the earlier steps added.
  const size_t before = form->Layouts().size();
  {
    testsupport::ScopedFileAnswers files({bad.fileName()});
    // A file that cannot be read as a layout leads to a message, and this closes it so that the
    // test can go on.
    ScopedMessageAnswers error({dialogs::mrOk});
    FindByName<QAction>(*form, "ImportFileA")->trigger();
  }
  EXPECT_EQ(form->Layouts().size(), before);
  shell::SetUserDataFolderForTesting(QString());
}

TEST_F(PrintDialog, ImportFromAWebAddressOnTheLoopback) {
  QTemporaryDir user;
  shell::SetUserDataFolderForTesting(user.path());
  WriteLayout(dir_.path(), "Local", {{1, 10, 10, 0, 0}});
  // Declared before the server whose handler refers to it, so it is still alive for as long as the
  // server can answer.
  QByteArray served;
  {
    // Built in memory and served as bytes. It is never written to the folder the dialog reads, so
    // a layout of this name in the list can have come from the server alone.
    auto layout = TPrintLayout::CreateNew(QStringLiteral("Downloaded"), 1, 2, Kinds());
    layout->AddItem(4, 0, 30, 40, 0, 0, 0, 0);
    served = layout->SaveToBytes();
  }
  // One path answers with the layout and any other with a 404 that has a body, so the missing page
  // case receives data that must not be taken for a layout.
  loopback::LoopbackHttpServer server([&](const loopback::RecordedRequest& r) {
    if (r.target == "/sheet.xml") return loopback::HttpAnswer(served);
    return loopback::HttpAnswer("gone", 404, "Not Found");
  });
  ASSERT_TRUE(server.Listen());
  auto form = Open();
  struct Case {
    std::optional<QString> url;
    bool added;
  } cases[] = {{server.HostAndPort() + "/sheet.xml", true},          // no scheme: http:// added
               {"HTTP://" + server.HostAndPort() + "/sheet.xml", true},  // capitals kept
               {server.HostAndPort() + "/missing.xml", false},
               {QStringLiteral("  "), false},                            // nothing typed
               {std::nullopt, false}};                                   // cancelled
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.value_or(QStringLiteral("(cancelled)")).toStdString());
    const size_t before = form->Layouts().size();
    {
      // A message is expected where an address was typed and could not be fetched. Blank input,
      // which is empty once trimmed, and a cancelled prompt end quietly, so no answer is queued
      // for them. Of the five cases just the missing page sets this to true.
      const bool fails = !c.added && c.url && !c.url->trimmed().isEmpty();
      ScopedMessageAnswers error(fails ? std::deque<int>{dialogs::mrOk} : std::deque<int>{});
      ScopedChoiceAnswers address({.texts = {c.url}});
      FindByName<QAction>(*form, "ImportURLA")->trigger();
      // The prompt appears once in each case, and it is not repeated after blank input or a failed
      // download.
      ASSERT_EQ(address.textPrompts.size(), 1u);
      EXPECT_EQ(address.textPrompts[0].title, QStringLiteral("Enter URL"));
      EXPECT_EQ(address.textPrompts[0].prompt, QStringLiteral("Enter URL of Print Layout XML file"));
    }
    EXPECT_EQ(form->Layouts().size(), before + (c.added ? 1 : 0));
    if (c.added) {
      // Checked for the added layouts, which are selected at once and already have a file of their
      // own on the disk.
      EXPECT_EQ(form->SelectedLayout()->FName, QStringLiteral("Downloaded"));
      EXPECT_TRUE(QFile::exists(form->SelectedLayout()->FFileName));
    }
  }
  ASSERT_GE(server.Requests().size(), 1);
  const auto& r = server.Requests().first();
  // The protocol version and both headers are compared in full, so a change in how the dialog
  // fetches a page shows up here even when the download itself still works.
  EXPECT_EQ(r.version, QByteArray("HTTP/1.0"));
  EXPECT_EQ(r.Header("User-Agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
  EXPECT_EQ(r.Header("Accept"), QByteArray("text/html, */*"));
  shell::SetUserDataFolderForTesting(QString());
}

// The address prompt is wide enough for its title beside the window's icon and buttons, and for
// its whole prompt, in either language.
TEST_F(PrintDialog, TheAddressPromptFitsItsTitleAndPrompt) {
  auto form = Open();
  // The form stays open while the language changes, so the prompt must take its texts when it is
  // opened and not when the form is built.
  for (const auto& language : {lang::kEnglish, lang::kSerbian}) {
    lang::SetCurrentLanguage(language);
    // The handler runs while the modal prompt is open, which is the moment its final size can be
    // measured. Rejecting it closes the prompt without a download.
    ScopedModalAnswer<QInputDialog> prompt([](QInputDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle(), printdlg::PrintFormText(printdlg::IDS_74));
      EXPECT_GE(dialog.width(), dialogs::TitleBarWidth(dialog.windowTitle())) << dialog.windowTitle().toStdString();
      auto* label = testsupport::FindByClass<QLabel>(dialog);
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->text(), printdlg::PrintFormText(printdlg::IDS_75));
      // A label narrower than its size hint would cut the text, so this catches a dialog that fits
      // its title but not its prompt.
      EXPECT_GE(label->width(), label->sizeHint().width());
      dialog.reject();
    }, "address prompt");
    FindByName<QAction>(*form, "ImportURLA")->trigger();
  }
  // The language is shared by the whole program, and other tests compare English texts.
  lang::SetCurrentLanguage(lang::kEnglish);
}

TEST_F(PrintDialog, CompactDialogHidesTheEditorsAndSheetPicking) {
  WriteLayout(dir_.path(), "Sheet", {{1, 10, 10, 0, 0}});
  auto form = Open();
  // The same command switches both ways: the first call makes the dialog compact and the second,
  // further down, brings the editors back.
  form->SimpleAExecute();
  EXPECT_TRUE(form->Compact());
  EXPECT_FALSE(FindByName<QWidget>(*form, "GroupBox1")->isVisible());
  EXPECT_FALSE(FindByName<QWidget>(*form, "GroupBox3")->isVisible());
  EXPECT_FALSE(FindByName<QAction>(*form, "NewA")->isVisible());
  EXPECT_TRUE(FindByName<QWidget>(*form, "LayoutsLB")->isVisible());
  form->SimpleAExecute();
  EXPECT_TRUE(FindByName<QWidget>(*form, "GroupBox3")->isVisible());
}

TEST_F(PrintDialog, TextsInSerbian) {
  // Set before the layout is written and the form built, so captions and the names of the label
  // kinds are both taken in this language.
  lang::SetCurrentLanguage(lang::kSerbian);
  WriteLayout(dir_.path(), "Sheet", {{1, 10, 10, 0, 0}});
  auto form = Open();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Štampa"));
  EXPECT_EQ(FindByName<QPushButton>(*form, "OKB")->text(), QStringLiteral("&Štampaj"));
  // The label's row gets its caption from the kind and not from the file, so it is translated
  // although the layout stores no such text.
  EXPECT_EQ(FindByName<QTreeWidget>(*form, "ListView1")->topLevelItem(0)->text(0), QStringLiteral("Prednja"));
  // The longer texts still leave every tool of both bars on them (none hidden in an overflow).
  for (const char* name : {"ToolButton4", "Edit1", "SpTBXComboBoxItem1", "SpinEdit1"})
    EXPECT_TRUE(FindByName<QWidget>(*form, name)->isVisible()) << name;
  lang::SetCurrentLanguage(lang::kEnglish);
}

// Without a print scheduler the PDF file printer is the one printer; the print dialog and
// Printer Setup name it in the program's language, and choosing it keeps it.
TEST_F(PrintDialog, ThePdfFilePrinterIsNamedInTheProgramsLanguage) {
  // Nothing listens on this port, so the lookup of queues finds no scheduler, whatever the machine
  // running the test has installed. The call at the end of the test lifts the setting again.
  printer::SetPrintServer(QStringLiteral("127.0.0.1:%1").arg(loopback::UnusedPort()));
  WriteLayout(dir_.path(), "Sheet", {{1, 10, 10, 0, 0}});
  const struct {
    int language;
    const char* name;
  } cases[] = {{lang::kEnglish, "Print to PDF file"}, {lang::kSerbian, "Štampa u PDF datoteku"}};
  for (const auto& c : cases) {
    lang::SetCurrentLanguage(c.language);
    auto form = Open();
    EXPECT_EQ(FindByName<QLineEdit>(*form, "Edit1")->text(), QString::fromUtf8(c.name));
    QString listed;
    // The handler is called from inside the click on the toolbar below, while the setup window is
    // modal. By the time that click returns, the name has been read and the window confirmed, so
    // the text can be compared outside.
    ScopedModalAnswer<TfrmPrinterSetup> setup([&](TfrmPrinterSetup& window) {
      listed = FindByName<QComboBox>(window, "cbPrinter")->currentText();
      QTest::mouseClick(FindByName<QPushButton>(window, "btnOK"), Qt::LeftButton);
    }, "printer setup");
    // The click goes to the button that the toolbar made for the action, so the action's place on
    // the bar is tested as well as the command behind it.
    auto* printerBar = FindByName<QToolBar>(*form, "PrinterBar");
    QTest::mouseClick(printerBar->widgetForAction(FindByName<QAction>(*form, "PrintSetupA")), Qt::LeftButton);
    EXPECT_EQ(listed, QString::fromUtf8(c.name));
    EXPECT_EQ(FindByName<QLineEdit>(*form, "Edit1")->text(), QString::fromUtf8(c.name));
    // The name changes with the language, so the printer's identity is checked by its type.
    // Confirming the setup window must not turn the translated name into a different printer.
    EXPECT_TRUE(printer::CurrentPrinter()->IsPdfFile());
  }
  lang::SetCurrentLanguage(lang::kEnglish);
  printer::SetPrintServer(QString());
}

// ---- choosing with the mouse ----------------------------------------------------------------

TEST_F(PrintDialog, ClosingWithTheFocusInAnUnformattedNumberFieldChangesNothingOnTheWay) {
  // The field is formatted once more as the closing dialog takes its focus away.
  for (const char* field : {"Edit2", "Edit4"}) {
    SCOPED_TRACE(field);
    // Written again for each field, so that the second round starts from the stored state and not
    // from anything the first one might have left.
    WriteLayout(dir_.path(), "Sheet", {{1, 10, 10, 0, 0}});
    auto form = Open();
    auto* printerPage = FindByName<QCheckBox>(*form, "CheckBox1");
    printerPage->setFocus();
    // The space key unticks the use of the printer's page. This enables the page size field for
    // the first round, and it leaves a change in the layout that the file can be checked for at
    // the end.
    QTest::keyClick(printerPage, Qt::Key_Space);
    // Selecting the label enables the position field, which the second round types into.
    ClickRow(FindByName<QTreeWidget>(*form, "ListView1"), 0);
    auto* edit = FindByName<QLineEdit>(*form, field);
    ASSERT_TRUE(edit->isEnabled());
    QTest::mouseClick(edit, Qt::LeftButton);
    // Selecting all first makes the typed text replace the old number. The field then holds a bare
    // 12 where a formatted one would carry three decimals, so leaving it still has work to do.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("12"));
    ASSERT_TRUE(edit->hasFocus());
    // No answers are queued: destroying the form must not raise a question, even though the layout
    // has changed.
    ScopedMessageAnswers none({});
    // The form is destroyed while the field has the focus. The field loses it on the way down, and
    // the formatting that follows must not run into a form that is partly gone or store a value.
    form.reset();
    // The file is the witness: it still says that the printer's page is used, although the box was
    // unticked in the dialog.
    const auto stored = TPrintLayout::CreateFromFile(dir_.path() + "/Sheet.xml");
    EXPECT_TRUE(stored->FPrinterPageSize) << "nothing was saved on the way";
  }
}

TEST_F(PrintDialog, ClickingRowsSelectsTheLayoutAndTheLabelTheyShow) {
  WriteLayout(dir_.path(), "A first", {{1, 10, 10, 0, 0}});
  WriteLayout(dir_.path(), "B second", {{1, 10, 10, 0, 0}, {4, 33.5, 150, 0, 0}});
  auto form = Open(QStringLiteral("A first"));
  auto* layouts = FindByName<QTreeWidget>(*form, "LayoutsLB");
  auto* labels = FindByName<QTreeWidget>(*form, "ListView1");
  // Groups the commands that need a layout, three buttons and two actions, so that each step below
  // checks them together and none can lag behind the others.
  const auto commandsOn = [&](bool on) {
    for (const char* name : {"OKB", "mbTBXButton1", "Button1"})
      EXPECT_EQ(FindByName<QPushButton>(*form, name)->isEnabled(), on) << name;
    for (const char* name : {"DeleteA", "ExportA"}) EXPECT_EQ(FindByName<QAction>(*form, name)->isEnabled(), on) << name;
  };
  ClickRow(layouts, 1);
  ASSERT_NE(form->SelectedLayout(), nullptr);
  EXPECT_EQ(form->SelectedLayout()->FName, QStringLiteral("B second"));
  EXPECT_EQ(FindByName<QLineEdit>(*form, "LayoutName")->text(), QStringLiteral("B second"));
  EXPECT_TRUE(FindByName<QWidget>(*form, "GroupBox1")->isEnabled());
  EXPECT_EQ(labels->topLevelItemCount(), 2);
  commandsOn(true);
  // Choosing a layout selects none of its labels, so no red frame may be drawn yet. This also
  // gives the later check after the click on the label its meaning.
  EXPECT_FALSE(SheetShowsASelectedLabel(form->Sheet().Picture()));

  ClickRow(labels, 1);
  EXPECT_EQ(form->Labels().SelectedLabel(), 1);
  // The value 33.5 differs from the other label's 10, so the field must have been filled from the
  // row that was clicked.
  EXPECT_EQ(FindByName<QLineEdit>(*form, "Edit4")->text(), printdlg::FormatNumber(33.5));
  EXPECT_TRUE(FindByName<QLineEdit>(*form, "Edit4")->isEnabled());
  EXPECT_TRUE(FindByName<QPushButton>(*form, "SpeedButton2")->isEnabled()) << "the label can be deleted";
  EXPECT_EQ(FindByName<QLabel>(*form, "Label1")->text(), QStringLiteral("Outer")) << "a disc's size fields";
  EXPECT_TRUE(SheetShowsASelectedLabel(form->Sheet().Picture()));

  // Control and a click on the selected layout: no layout, nothing to print, and moving the
  // pointer over the sheet changes none of that.
  ClickRow(layouts, 1, Qt::ControlModifier);
  EXPECT_EQ(form->SelectedLayout(), nullptr);
  EXPECT_TRUE(FindByName<QLineEdit>(*form, "LayoutName")->text().isEmpty());
  EXPECT_EQ(labels->topLevelItemCount(), 0);
  commandsOn(false);
  auto* pb = FindByName<QWidget>(*form, "pb");
  // One point lies close to the corner, outside the page, and the other in the middle of it, so
  // the pointer crosses both parts of the sheet.
  for (const QPoint p : {QPoint(5, 5), pb->rect().center()}) QTest::mouseMove(pb, p);
  commandsOn(false);
}

TEST_F(PrintDialog, DoubleClickingALayoutPrintsTheLayoutItShows) {
  WriteLayout(dir_.path(), "A first", {{1, 10, 10, 0, 0}});
  WriteLayout(dir_.path(), "B second", {{4, 10, 10, 0, 0}});
  auto form = Open(QStringLiteral("A first"));
  auto* layouts = FindByName<QTreeWidget>(*form, "LayoutsLB");
  // A double click reaches a widget as a click and then the double click itself.
  const QPoint row = layouts->visualItemRect(layouts->topLevelItem(1)).center();
  // The row's position was taken before this click, because the click changes the selection and
  // the double click has to land on the same spot. It also makes \"B second\" the shown layout
  // before the dialog is accepted.
  QTest::mouseClick(layouts->viewport(), Qt::LeftButton, {}, row);
  QTest::mouseDClick(layouts->viewport(), Qt::LeftButton, {}, row);
  EXPECT_EQ(form->result(), int(QDialog::Accepted));
  ASSERT_NE(form->SelectedLayout(), nullptr);
  EXPECT_EQ(form->SelectedLayout()->FName, QStringLiteral("B second"));
  EXPECT_EQ(FindByName<QLineEdit>(*form, "LayoutName")->text(), QStringLiteral("B second")) << "it printed what it showed";
}

// New and imported layouts stay listed, labels or not, until the dialog closes: saving one does
// not end that.
TEST_F(PrintDialog, ASavedNewLayoutStaysListedUntilTheDialogCloses) {
  QTemporaryDir user;
  shell::SetUserDataFolderForTesting(user.path());
  WriteLayout(dir_.path(), "Old", {{1, 10, 10, 0, 0}});
  // Placed in the user's folder and not in the one the dialog reads, so the layout can enter the
  // list through the import alone.
  const QString empty = user.filePath(QStringLiteral("empty.xml"));
  TPrintLayout::CreateNew(QStringLiteral("Empty sheet"), 1, 2, Kinds())->SaveToFile(empty);
  auto form = Open();
  auto* list = FindByName<QTreeWidget>(*form, "LayoutsLB");
  FindByName<QAction>(*form, "NewA")->trigger();
  FindByName<QAction>(*form, "SaveA")->trigger();
  EXPECT_TRUE(QFile::exists(form->SelectedLayout()->FFileName));
  FindByName<QAction>(*form, "NewA")->trigger();
  // Three rows: the old layout, the new one that was saved, and the second new one. The saved one
  // has no labels, and a file like that would not be offered when the dialog opens.
  EXPECT_EQ(list->topLevelItemCount(), 3) << "the saved new layout is still listed";
  FindByName<QAction>(*form, "SaveA")->trigger();
  {
    testsupport::ScopedFileAnswers files({empty});
    FindByName<QAction>(*form, "ImportFileA")->trigger();
  }
  EXPECT_EQ(list->topLevelItemCount(), 4) << "an imported layout without labels is listed";
  ASSERT_NE(form->SelectedLayout(), nullptr);
  EXPECT_EQ(form->SelectedLayout()->FName, QStringLiteral("Empty sheet"));
  shell::SetUserDataFolderForTesting(QString());
}

TEST_F(PrintDialog, TheLabelHintStandsBesideTheLabelList) {
  WriteLayout(dir_.path(), "One", {{1, 10, 10, 0, 0}});
  auto form = Open();
  auto* hint = FindByName<QLabel>(*form, "Label4");
  auto* list = FindByName<QWidget>(*form, "ListView1");
  ASSERT_TRUE(hint->isVisible());
  // Both rectangles are brought into the form's coordinates, since positions relative to different
  // parents could not be compared.
  const QRect h(hint->mapTo(form.get(), QPoint(0, 0)), hint->size());
  const QRect l(list->mapTo(form.get(), QPoint(0, 0)), list->size());
  EXPECT_GT(h.left(), l.right()) << "right of the list, its arrow pointing at it";
  EXPECT_LT(h.left() - l.right(), 30);
  EXPECT_TRUE(h.top() >= l.top() && h.bottom() <= l.bottom()) << "within the list's height";
}

TEST_F(PrintDialog, TheCompactDialogIsSmallerAndTheFullOneGetsItsHeightBack) {
  WriteLayout(dir_.path(), "One", {{1, 10, 10, 0, 0}});
  auto form = Open();
  // Taken after the form was shown, so it is the size the layout has settled on and can be
  // compared exactly once the dialog is full again.
  const QSize full = form->size();
  auto* list = FindByName<QWidget>(*form, "LayoutsLB");
  auto* print = FindByName<QWidget>(*form, "OKB");
  QTest::mouseClick(FindByName<QToolBar>(*form, "SpTBXToolbar1")->widgetForAction(FindByName<QAction>(*form, "SimpleA")),
                    Qt::LeftButton);
  ASSERT_TRUE(form->Compact());
  // The margin of 150 pixels makes sure that the height really shrinks and is not just a few
  // pixels off, while the next check keeps the list from being squeezed in return.
  EXPECT_LT(form->height(), full.height() - 150);
  EXPECT_GE(list->height(), 250);
  // No long empty list: the buttons follow the list and the sheet.
  EXPECT_LT(print->mapTo(form.get(), QPoint(0, 0)).y() - list->mapTo(form.get(), QPoint(0, list->height())).y(), 40);
  QTest::mouseClick(FindByName<QToolBar>(*form, "SpTBXToolbar1")->widgetForAction(FindByName<QAction>(*form, "SimpleA")),
                    Qt::LeftButton);
  EXPECT_FALSE(form->Compact());
  EXPECT_EQ(form->size(), full);
}

// Back from the compact dialog, the list is shorter again and still shows the selected layout.
TEST_F(PrintDialog, BackFromTheCompactDialogTheSelectedLayoutStaysInView) {
  // Forty rows are more than the list can show at once. The numbers are padded to two digits, so
  // that sorting by name puts \"Layout 40\" after all the others, at the end that scrolls out of
  // view.
  for (int i = 1; i <= 40; ++i) WriteLayout(dir_.path(), QStringLiteral("Layout %1").arg(i, 2, 10, QChar(u'0')), {{1, 10, 10, 0, 0}});
  auto form = std::make_unique<TPrintLayoutForm>(doc_);
  // The form is not opened through Open because it has to be compact before it is filled and
  // shown, and because it must find its own size instead of getting a fixed one.
  form->SetCompact(true);
  PreparePrintForm(*form, doc_, dir_.path());
  form->SetLastLayoutName(QStringLiteral("Layout 40"));
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  auto* list = FindByName<QTreeWidget>(*form, "LayoutsLB");
  // Events are processed first, since a new size and the scrolling that follows it may still be
  // pending. The row counts as in view when its whole rectangle lies in the viewport; a row cut at
  // the edge does not.
  const auto selectedInView = [&] {
    QApplication::processEvents();
    const QList<QTreeWidgetItem*> rows = list->selectedItems();
    return rows.size() == 1 && list->viewport()->rect().contains(list->visualItemRect(rows.first()));
  };
  ASSERT_EQ(form->SelectedLayout()->FName, QStringLiteral("Layout 40"));
  ASSERT_TRUE(selectedInView());
  auto* compact = FindByName<QToolBar>(*form, "SpTBXToolbar1")->widgetForAction(FindByName<QAction>(*form, "SimpleA"));
  // Goes from compact to full and then back. The list changes its height both times, and the
  // selected row must be scrolled into view again after either.
  QTest::mouseClick(compact, Qt::LeftButton);
  ASSERT_FALSE(form->Compact());
  EXPECT_TRUE(selectedInView());
  QTest::mouseClick(compact, Qt::LeftButton);
  ASSERT_TRUE(form->Compact());
  EXPECT_TRUE(selectedInView());
}

// The help of the print dialog describes the choices the size question offers, by their names.
TEST(PrintHelp, SizesThatDifferNamesTheThreeChoicesOfTheSizeQuestion) {
  // The path is built from the source folder given at compile time, so the test reads the help
  // page as it stands in the sources, independent of the current directory.
  QFile page(QStringLiteral(QUILLORA_SOURCE_DIR "/resources/help/printing.html"));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(page.readAll());
  const qsizetype from = html.indexOf(QStringLiteral("Sizes that differ"));
  ASSERT_GE(from, 0);
  // Cut from the heading's text up to the next heading, so a choice that is mentioned elsewhere on
  // the page does not satisfy the check.
  const QString section = html.mid(from, html.indexOf(QStringLiteral("<h2>"), from) - from);
  TfrmCorrectSize question(PrintKindName(1));
  for (const char* name : {"RadioButton1", "RadioButton2", "RadioButton3"}) {
    // The captions are read from the question itself, so renaming a choice there without changing
    // the help fails here. The ampersand marks the shortcut key and does not occur in the help's
    // wording.
    const QString choice = FindByName<QAbstractButton>(question, QString::fromLatin1(name))->text().remove(u'&');
    EXPECT_TRUE(section.contains(choice)) << choice.toStdString();
  }
  EXPECT_FALSE(section.contains(QStringLiteral("as it is"))) << "no choice of that kind is offered";
}

// ---- the size question ------------------------------------------------------------------------

TEST_F(PrintDialog, SizeCheckAsksOnlyForADifferenceOfAThousandthOrMore) {
  const double front = 4.75;  // the design's front is 4.75 x 4.7 in
  // A width of 0 means the design's own size and cannot differ from it. 4.7509 is less than a
  // thousandth away and passes, 4.751 is exactly on the limit and asks, and 4.748 shows that a
  // smaller label asks as well. The height stays equal to the design's, so the width alone
  // decides.
  struct Case {
    double width;
    bool asked;
  } cases[] = {{0, false}, {front + 0.0009, false}, {front + 0.001, true}, {front - 0.002, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // Each case has a layout name of its own, and its file is removed at the end of the round, so
    // the next dialog lists just one layout.
    const QString name = QStringLiteral("Sheet %1").arg(c.width);
    WriteLayout(dir_.path(), name, {{1, 0.5, 0.5, 0, 0}}, 0);
    auto form = Open(name);
    // Files hold three decimals: the size goes in directly.
    form->SelectedLayout()->FPlacedItems[0]->SetSize(c.width, c.width == 0 ? 0 : 4.7);
    // Left empty when no question should come; otherwise it holds one handler that cancels. The
    // count of questions shown is checked afterwards in both cases.
    std::vector<std::function<int(TfrmCorrectSize&)>> cancel;
    if (c.asked) cancel.push_back([](TfrmCorrectSize&) { return int(QDialog::Rejected); });
    testsupport::ScopedModalAnswers<TfrmCorrectSize> question(cancel, "size question");
    form->OKBClick();
    EXPECT_EQ(question.shown, c.asked ? 1u : 0u);
    // A dialog that was never closed also reports Rejected as its result, so this value alone
    // would not show that it is still open. The visibility check after it settles that.
    EXPECT_EQ(form->result(), c.asked ? int(QDialog::Rejected) : int(QDialog::Accepted));
    EXPECT_EQ(form->isVisible(), c.asked) << "a cancelled question keeps the dialog open";
    QFile::remove(dir_.path() + '/' + name + ".xml");
  }
}

TEST_F(PrintDialog, SizeAnswersPrintAnywayResizeTheDesignOrResizeTheLayout) {
  // Both labels are fronts of 5 x 5 inches against the design's 4.75 x 4.7, so the question
  // concerns the kind, and one answer has to cover the two of them.
  WriteLayout(dir_.path(), "Big fronts", {{1, 0.5, 0.5, 5, 5}, {1, 0.5, 6, 5, 5}}, 0);
  // Returns a handler that ticks the named choice and accepts. The name is captured by value,
  // because the handler runs later, after this lambda has returned.
  const auto chooseRadio = [](const char* name) {
    return [name](TfrmCorrectSize& f) {
      FindByName<QRadioButton>(f, QString::fromLatin1(name))->setChecked(true);
      return int(QDialog::Accepted);
    };
  };
  {  // 0: printing goes ahead, nothing changes
    auto form = Open();
    testsupport::ScopedModalAnswer<TfrmCorrectSize> question(chooseRadio("RadioButton1"));
    form->OKBClick();
    EXPECT_EQ(form->result(), int(QDialog::Accepted));
    // The difference remains after printing anyway, which is why the next block can start from the
    // same design without setting it up again.
    EXPECT_DOUBLE_EQ(doc_.Label().FFrontWidth, 4.75);
  }
  {  // 1: the design takes the layout's size; one undo step; nothing printed
    auto form = Open();
    testsupport::ScopedModalAnswer<TfrmCorrectSize> question(chooseRadio("RadioButton2"));
    ScopedMessageAnswers answers({dialogs::mrOk});
    form->OKBClick();
    EXPECT_EQ(form->result(), int(QDialog::Rejected));
    EXPECT_DOUBLE_EQ(doc_.Label().FFrontWidth, 5);
    EXPECT_DOUBLE_EQ(doc_.Label().FFrontHeight, 5);
    EXPECT_EQ(doc_.Label().FCurrentSide, 0);
    // The document is shared by the blocks and its counter is never reset, so a total of 1 also
    // shows that the first block recorded no step.
    EXPECT_EQ(doc_.modifiedCalls, 1);
    EXPECT_EQ(doc_.changeNotices, 1) << "the view is told once and decides what to redraw";
    EXPECT_EQ(doc_.redrawCalls + doc_.resizeCalls, 0) << "nothing is drawn by hand";
    EXPECT_EQ(answers.texts[0], QStringLiteral("Please check your design and select Print again"));
  }
  // The block above gave the design the layout's size and so removed the difference. It is put
  // back here, or the third block would never see the question. UpdateSideSizes follows once both
  // values are set, so the sides match them.
  doc_.Label().SetSizeValue(svFrontWidth, 4.75);
  doc_.Label().SetSizeValue(svFrontHeight, 4.7);
  doc_.Label().UpdateSideSizes();
  {  // 2: the layout's labels of that kind take the design's size; the dialog stays
    auto form = Open();
    testsupport::ScopedModalAnswer<TfrmCorrectSize> question(chooseRadio("RadioButton3"));
    ScopedMessageAnswers answers({dialogs::mrOk});
    form->OKBClick();
    EXPECT_TRUE(form->isVisible());
    for (const auto& item : form->SelectedLayout()->FPlacedItems) {
      // Width and height 0 mean that the size is taken from the design, so the labels will also
      // follow it when it changes later. Storing 4.75 x 4.7 would print the same now but not then.
      EXPECT_EQ(item->Width(), 0);
      EXPECT_EQ(item->Height(), 0);
    }
    EXPECT_TRUE(form->LayoutModified());
  }
}

TEST_F(PrintDialog, GetFromPrintLayoutChoosesWithoutSizeCheck) {
  WriteLayout(dir_.path(), "Big", {{1, 0.5, 0.5, 5, 5}}, 0);
  auto form = Open();
  form->SetDimensionsOnly(QStringLiteral("&Ok"), QStringLiteral("&Cancel"));
  EXPECT_EQ(FindByName<QPushButton>(*form, "OKB")->text(), QStringLiteral("&Ok"));
  EXPECT_FALSE(FindByName<QPushButton>(*form, "Button1")->isVisible());
  // The label of 5 x 5 inches differs from the design and would raise the question when printing.
  // Here no handler is queued, because the layout is chosen as a source and nothing goes to a
  // printer.
  testsupport::ScopedModalAnswers<TfrmCorrectSize> noQuestion({}, "size question when only choosing a layout");
  form->OKBClick();
  EXPECT_EQ(form->result(), int(QDialog::Accepted));
}

// ---- placed labels ------------------------------------------------------------------------

// With no label selected the position and size fields show nothing (not the numbers of the label
// selected before), and with no layout selected the grid tool is off as well.
TEST_F(PrintDialog, WithoutALabelItsFieldsAreEmptyAndWithoutALayoutTheGridToolIsOff) {
  WriteLayout(dir_.path(), "Sized", {{1, 10, 10, 40, 20}});
  auto form = Open();
  auto* layouts = FindByName<QTreeWidget>(*form, "LayoutsLB");
  auto* labels = FindByName<QTreeWidget>(*form, "ListView1");
  const char* fields[] = {"Edit4", "Edit5", "mbTBXEdit1", "mbTBXEdit2"};
  // Checks the button and the menu action together, since the grid tool can be reached through
  // either.
  const auto gridOn = [&](bool on) {
    EXPECT_EQ(FindByName<QPushButton>(*form, "mbTBXButton2")->isEnabled(), on);
    EXPECT_EQ(FindByName<QAction>(*form, "AGridLayout")->isEnabled(), on);
  };
  gridOn(true);
  // Two ways to lose the selected label: a click in the margin of the sheet leaves the layout
  // selected, while Control and a click on its row takes the layout away too.
  const std::function<void()> ways[] = {
      [&] { QTest::mouseClick(FindByName<QWidget>(*form, "pb"), Qt::LeftButton, {}, QPoint(2, 2)); },
      [&] { ClickRow(layouts, 0, Qt::ControlModifier); },
  };
  for (const auto& loseTheLabel : ways) {
    // Lets each way start with a layout selected, whatever the one before it left behind, so the
    // order of the two can be changed.
    if (!form->SelectedLayout()) ClickRow(layouts, 0);
    ClickRow(labels, 0);
    ASSERT_EQ(form->Labels().SelectedLabel(), 0);
    // The width field must show 40 before the label is lost; otherwise an empty field afterwards
    // would prove nothing.
    EXPECT_EQ(FindByName<QLineEdit>(*form, "mbTBXEdit1")->text(), printdlg::FormatNumber(40));
    loseTheLabel();
    ASSERT_EQ(form->Labels().SelectedLabel(), -1);
    for (const char* name : fields) EXPECT_TRUE(FindByName<QLineEdit>(*form, name)->text().isEmpty()) << name;
    // The grid tool belongs to the layout and not to the label, so it stays on after the first way
    // and goes off after the second.
    gridOn(form->SelectedLayout() != nullptr);
  }
  ASSERT_EQ(form->SelectedLayout(), nullptr);
  ClickRow(layouts, 0);
  gridOn(true);
}

TEST_F(PrintDialog, PickingALabelOnTheSheetSelectsItAndFramesItRed) {
  WriteLayout(dir_.path(), "Two", {{1, 10, 10, 0, 0}, {4, 10, 150, 0, 0}});
  auto form = Open();
  auto* pb = FindByName<QWidget>(*form, "pb");
  // Find a point of the disc as the dialog places it, and click there.
  int found = -1;
  // Searches the sheet in steps of 4 pixels, since the label's place depends on the zoom. The
  // first hit ends both loops, and its point is packed into one number as y * 100000 + x.
  for (int y = 0; y < pb->height() && found < 0; y += 4)
    for (int x = 0; x < pb->width() && found < 0; x += 4)
      if (form->LabelAtPoint(QPoint(x, y)) == 1) found = y * 100000 + x;
  ASSERT_GE(found, 0) << "the disc lies somewhere on the sheet";
  // Unpacks the point and moves 6 pixels in from the edge where the search touched the label. A
  // hit at x 48 and y 200 is stored as 20000048 and gives (54, 206).
  const QPoint inside(found % 100000 + 6, found / 100000 + 6);
  QTest::mouseMove(pb, inside);
  EXPECT_EQ(pb->toolTip(), PrintKindName(4)) << "the hint names the label under the pointer";
  QTest::mouseClick(pb, Qt::LeftButton, {}, inside);
  EXPECT_EQ(form->Labels().SelectedLabel(), 1);
  EXPECT_EQ(FindByName<QTreeWidget>(*form, "ListView1")->currentItem()->text(0), PrintKindName(4));
  // The disc's frame is red: some pixel of the sheet is pure red now.
  bool red = false;
  const QImage sheet = form->Sheet().Picture();
  for (int y = 0; y < sheet.height() && !red; ++y)
    for (int x = 0; x < sheet.width() && !red; ++x) red = sheet.pixel(x, y) == qRgb(255, 0, 0);
  EXPECT_TRUE(red);
  // A right click selects and opens the label menu.
  QTest::mouseClick(pb, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(form->Labels().SelectedLabel(), -1) << "a click outside every label selects none";
  // A press without a release, because the label menu is expected at that point, and the selection
  // has to be in place when it appears.
  QTest::mousePress(pb, Qt::RightButton, {}, inside);
  EXPECT_EQ(form->Labels().SelectedLabel(), 1);
  auto* menu = FindByName<QMenu>(*form, "LabelMenu");
  EXPECT_TRUE(menu->isVisible());
  // An open menu would receive the next mouse events in place of the sheet.
  menu->close();
  // In the compact dialog the sheet selects nothing.
  form->SimpleAExecute();
  QTest::mouseClick(pb, Qt::LeftButton, {}, QPoint(2, 2));
  QTest::mouseClick(pb, Qt::LeftButton, {}, inside);
  // Of the two clicks before this, the first would clear a selection and the second lands on the
  // disc, so -1 means that the second one was ignored.
  EXPECT_EQ(form->Labels().SelectedLabel(), -1);
}

TEST_F(PrintDialog, EditingPositionSizeAndModeByNumbers) {
  WriteLayout(dir_.path(), "Fronts", {{1, 10, 10, 40, 20}, {1, 100, 10, 40, 20}});
  // The design is set in inches to the 40 x 20 mm of the labels, hence the division by 25.4.
  doc_.Label().SetSizeValue(svFrontWidth, 40 / 25.4);  // no size question on these
  doc_.Label().SetSizeValue(svFrontHeight, 20 / 25.4);
  doc_.Label().UpdateSideSizes();
  auto form = Open();
  TPrintLayout* layout = form->SelectedLayout();
  form->Labels().SelectLabel(0);
  auto* left = FindByName<QLineEdit>(*form, "Edit4");
  auto* top = FindByName<QLineEdit>(*form, "Edit5");
  EXPECT_EQ(left->text(), printdlg::FormatNumber(10));
  // Absolute (Center) shows the centre; the label does not move.
  FindByName<QComboBox>(*form, "ComboBox1")->setCurrentIndex(2);
  // The centre is the corner plus half the size: 10 + 40 / 2 = 30 across and 10 + 20 / 2 = 20
  // down. The fields change their meaning, while the label's left edge must stay at 10.
  EXPECT_EQ(left->text(), printdlg::FormatNumber(30));
  EXPECT_EQ(top->text(), printdlg::FormatNumber(20));
  EXPECT_DOUBLE_EQ(layout->FPlacedItems[0]->GetLeft(), 10);
  FindByName<QComboBox>(*form, "ComboBox1")->setCurrentIndex(0);
  EXPECT_EQ(left->text(), printdlg::FormatNumber(10));
  // Typing a new left edge and a new width: every label of the kind takes the size.
  left->setText(printdlg::FormatNumber(12.5));
  auto* width = FindByName<QLineEdit>(*form, "mbTBXEdit1");
  ASSERT_TRUE(width->isEnabled());
  width->setText(printdlg::FormatNumber(45));
  // The values are already in the layout while the field still has the focus. The position belongs
  // to the one label, whereas the size is shared by the labels of its kind, so label 1 becomes 45
  // wide without being selected.
  EXPECT_DOUBLE_EQ(layout->FPlacedItems[0]->FLeft, 12.5);
  EXPECT_DOUBLE_EQ(layout->FPlacedItems[0]->Width(), 45);
  EXPECT_DOUBLE_EQ(layout->FPlacedItems[1]->Width(), 45);
  // A text that is no number keeps the old value.
  left->setText(QStringLiteral("-"));
  EXPECT_DOUBLE_EQ(layout->FPlacedItems[0]->FLeft, 12.5);
  // Attached to the other label's right edge: it sits flush against it.
  form->Labels().SelectLabel(1);
  // Choosing the mode comes first and the edge second. With a single other label there is nothing
  // further to pick, and it ends up as the one attached to.
  auto* mode = FindByName<QComboBox>(*form, "ComboBox1");
  mode->setCurrentIndex(1);
  FindByName<QComboBox>(*form, "ComboBox3")->setCurrentIndex(0);
  EXPECT_EQ(layout->FPlacedItems[1]->FAligned, 1);
  EXPECT_EQ(layout->FPlacedItems[1]->FAlignWith, 0);
  // The left edge is computed from label 0 as it is now, 12.5 + 45 = 57.5, and not from the 100
  // that this label was read with.
  EXPECT_DOUBLE_EQ(layout->FPlacedItems[1]->GetLeft(), 12.5 + 45);
  EXPECT_FALSE(FindByName<QLineEdit>(*form, "Edit4")->isVisibleTo(form.get()));
  // Label 0 may no longer be attached to label 1 (it would hang on itself).
  form->Labels().SelectLabel(0);
  // Label 1 hangs on label 0, so offering it here would close a circle in which neither position
  // could be worked out.
  EXPECT_EQ(FindByName<QComboBox>(*form, "ComboBox2")->count(), 0);
  FindByName<QComboBox>(*form, "ComboBox1")->setCurrentIndex(1);
  EXPECT_NE(layout->FPlacedItems[0]->FAligned, 1) << "nothing to attach to: the mode stays";
  // From design, ticked and unticked: the design's size in the layout's units, for the kind.
  auto* fromDesign = FindByName<QCheckBox>(*form, "mbTBXCheckBox1");
  fromDesign->click();
  EXPECT_TRUE(fromDesign->isChecked());
  EXPECT_EQ(layout->FPlacedItems[0]->Width(), 0);
  fromDesign->click();
  // Unticking writes the design's size as numbers, 40 wide, and not the 45 typed before. The
  // tolerance covers the way through inches and back.
  EXPECT_NEAR(layout->FPlacedItems[0]->Width(), 40, 0.001);
  EXPECT_NEAR(layout->FPlacedItems[1]->Height(), 20, 0.001);
}

TEST_F(PrintDialog, NumberFieldsFilterKeysAndFormatOnLeaving) {
  WriteLayout(dir_.path(), "One", {{1, 10, 10, 0, 0}});
  auto form = Open();
  form->Labels().SelectLabel(0);
  auto* left = FindByName<QLineEdit>(*form, "Edit4");
  left->setFocus();
  left->clear();
  // Taken from the default locale, so the expected texts hold wherever the test runs.
  const QString sep = QLocale().decimalPoint();
  // The keys are filtered one by one: the letter is dropped, the first separator is kept, the
  // second is refused, and so is a minus that is not at the start. What remains is 12, the
  // separator and 57.
  QTest::keyClicks(left, QStringLiteral("1a2") + sep + "5" + sep + "-7");
  EXPECT_EQ(left->text(), QStringLiteral("12") + sep + "57");
  // With the cursor at the very start the same minus key is accepted.
  left->setCursorPosition(0);
  QTest::keyClicks(left, QStringLiteral("-"));
  EXPECT_EQ(left->text(), QStringLiteral("-12") + sep + "57");
  // Moving the focus away is what triggers the formatting; the text was still as typed until here.
  FindByName<QLineEdit>(*form, "Edit5")->setFocus();
  EXPECT_EQ(left->text(), printdlg::FormatNumber(-12.57));
  left->setFocus();
  left->clear();
  FindByName<QLineEdit>(*form, "Edit5")->setFocus();
  // An emptied field counts as zero once it is left, so it never stays blank while a label is
  // selected.
  EXPECT_EQ(left->text(), QStringLiteral("0") + sep + "000");
}

TEST_F(PrintDialog, NumberFieldsUseTheLocalesCommaAndTakeAPointForIt) {
  // A default constructed locale is a copy of the current default, which is put back at the end
  // because it applies to the whole program.
  const QLocale old;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  WriteLayout(dir_.path(), "One", {{1, 10, 10, 0, 0}});
  auto form = Open();
  form->Labels().SelectLabel(0);
  auto* left = FindByName<QLineEdit>(*form, "Edit4");
  EXPECT_EQ(left->text(), QStringLiteral("10,000"));
  left->setFocus();
  left->clear();
  // The point is turned into the comma of this locale, and the comma typed afterwards is then a
  // second separator and is refused. The text is 2,5 and not 25 or 2,5 with a trailing comma.
  QTest::keyClicks(left, QStringLiteral("2.5,"));
  EXPECT_EQ(left->text(), QStringLiteral("2,5"));
  // Read before the focus moves, so the layout follows each key, and the formatting to 2,500
  // afterwards changes the text alone.
  EXPECT_DOUBLE_EQ(form->SelectedLayout()->FPlacedItems[0]->FLeft, 2.5);
  FindByName<QLineEdit>(*form, "Edit5")->setFocus();
  EXPECT_EQ(left->text(), QStringLiteral("2,500"));
  QLocale::setDefault(old);
}

TEST_F(PrintDialog, AddDeleteAndTicks) {
  // Three labels of one kind in the three modes: the first placed by its corner, the second by its
  // centre, and the third attached to the first.
  WriteLayout(dir_.path(), "Three", {{1, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 2}, {1, 0, 0, 0, 0, 1, 0, 1}});
  auto form = Open();
  auto* list = FindByName<QTreeWidget>(*form, "ListView1");
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(list->topLevelItem(2)->text(0), PrintKindName(1) + " (3)");
  TPrintLayout* layout = form->SelectedLayout();
  // Deleting label 0: label 2 (attached to it) becomes absolute and index 1.
  form->Labels().SelectLabel(0);
  {
    ScopedMessageAnswers answers({dialogs::mrYes});
    form->Labels().DeleteItemAExecute();
    EXPECT_TRUE(answers.texts[0].contains(PrintKindName(1)));
  }
  ASSERT_EQ(layout->FPlacedItems.size(), 2u);
  // Both remaining labels have moved down by one index. The one placed by its centre keeps mode 2,
  // while the one that lost its partner falls back to mode 0, since the index it pointed to now
  // means another label.
  EXPECT_EQ(layout->FPlacedItems[0]->FAligned, 2);
  EXPECT_EQ(layout->FPlacedItems[1]->FAligned, 0);
  EXPECT_EQ(list->topLevelItemCount(), 2);
  // Adding a disc: listed last and selected.
  form->Labels().AddLabel(4);
  EXPECT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(form->Labels().SelectedLabel(), 2);
  EXPECT_EQ(layout->FPlacedItems[2]->FItem->FKind, 4);
  // Ticks go into FEnabled and leave the layout unmodified by themselves.
  form->Labels().ASelectAllExecute(2);
  // The argument 2 unticks the labels and 0 ticks them.
  for (const auto& item : layout->FPlacedItems) EXPECT_FALSE(item->FEnabled);
  form->Labels().ASelectAllExecute(0);
  for (const auto& item : layout->FPlacedItems) EXPECT_TRUE(item->FEnabled);
  // Save writes the changed layout; it reads back with the disc.
  FindByName<QAction>(*form, "SaveA")->trigger();
  EXPECT_FALSE(form->LayoutModified());
  // Reads the saved file into a separate object, so what is checked comes from the disk. The disc
  // must still be the last of three, because the index of a label is its place in the file.
  auto reread = TPrintLayout::Create(layout->FFileName, Kinds());
  ASSERT_EQ(reread->FPlacedItems.size(), 3u);
  EXPECT_EQ(reread->FPlacedItems[2]->FItem->FKind, 4);
}

TEST_F(PrintDialog, GridToolReplacesTheLabelsAfterTheWarning) {
  WriteLayout(dir_.path(), "Grid", {{1, 0, 0, 0, 0}}, 0);
  auto form = Open();
  TPrintLayout* layout = form->SelectedLayout();
  {  // No at the warning: nothing happens
    ScopedMessageAnswers answers({dialogs::mrNo});
    // With no handler queued, the grid window must not open at all once the warning was refused.
    testsupport::ScopedModalAnswers<TfrmGridLayout> noGrid({}, "grid tool after No");
    form->Labels().AGridLayoutExecute();
    EXPECT_EQ(layout->FPlacedItems.size(), 1u);
  }
  ScopedMessageAnswers answers({dialogs::mrYes});
  testsupport::ScopedModalAnswer<TfrmGridLayout> grid([](TfrmGridLayout& g) {
    FindByName<QComboBox>(g, "ComboBox1")->setCurrentIndex(5);  // Disk
    FindByName<QSpinBox>(g, "SpinRows")->setValue(2);
    FindByName<QSpinBox>(g, "SpinColumns")->setValue(2);
    FindByName<QLineEdit>(g, "EdgeLeft")->setText(printdlg::FormatNumber(0.5));
    FindByName<QLineEdit>(g, "EdgeTop")->setText(printdlg::FormatNumber(0.25));
    FindByName<QLineEdit>(g, "LabWidth")->setText(printdlg::FormatNumber(4.6));
    FindByName<QLineEdit>(g, "DistHor")->setText(printdlg::FormatNumber(0.1));
    FindByName<QLineEdit>(g, "DistVer")->setText(printdlg::FormatNumber(0.2));
    // A disc has one diameter, so the height field is hidden and the width of 4.6 serves for both
    // directions.
    EXPECT_FALSE(FindByName<QLineEdit>(g, "LabHeight")->isVisibleTo(&g));
    return int(QDialog::Accepted);
  });
  form->Labels().AGridLayoutExecute();
  // Two rows by two columns give four labels; a fifth would mean that the old one was kept.
  ASSERT_EQ(layout->FPlacedItems.size(), 4u);
  EXPECT_EQ(FindByName<QTreeWidget>(*form, "ListView1")->topLevelItemCount(), 4);
  // The last label is in the second column and the second row, one label and one gap beyond the
  // edge: 0.5 + 4.6 + 0.1 = 5.2 across and 0.25 + 4.6 + 0.2 = 5.05 down. The different gaps would
  // reveal a swap of the two directions.
  EXPECT_DOUBLE_EQ(layout->FPlacedItems[3]->FLeft, 0.5 + 4.6 + 0.1);
  EXPECT_DOUBLE_EQ(layout->FPlacedItems[3]->FTop, 0.25 + 4.6 + 0.2);
  EXPECT_TRUE(form->LayoutModified());
  // The layout keeps the kind of the grid, 4 for the disc, and not the row of the choice box,
  // which was 5. Reopening the tool relies on this.
  EXPECT_EQ(layout->FGridID, 4);
}

// The number fields of the three groups line up: each column of fields starts at one x and
// has one width in every group, in English and in Serbian (whose captions differ in width).
TEST(GridTool, FieldsOfTheGroupsLineUp) {
  // The current language is saved and put back, because both languages are set in turn and the
  // setting outlives the test.
  const int language = lang::CurrentLanguage();
  for (int l : {lang::kEnglish, lang::kSerbian}) {
    lang::SetCurrentLanguage(l);
    // The layout and the label are handed to the form and are declared before it, so they are
    // destroyed after it.
    auto layout = TPrintLayout::CreateNew(QStringLiteral("g"), 1, 0, Kinds());
    TCDLabel label;
    TfrmGridLayout form(*layout, &label);
    form.show();
    // The positions are final once the pending layout events have been handled.
    QCoreApplication::processEvents();
    for (const auto& column : {std::array{"EdgeLeft", "LabWidth", "DistHor"}, std::array{"EdgeTop", "LabHeight", "DistVer"}}) {
      const auto* first = FindByName<QLineEdit>(form, column[0]);
      ASSERT_NE(first, nullptr);
      // The first field of a column is the measure for the others, so no fixed coordinates are
      // needed and the captions may have any width.
      const QRect want(first->mapTo(&form, QPoint(0, 0)), first->size());
      for (const char* name : column) {
        const auto* edit = FindByName<QLineEdit>(form, name);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->mapTo(&form, QPoint(0, 0)).x(), want.x()) << "language " << l << ": " << name;
        EXPECT_EQ(edit->width(), want.width()) << "language " << l << ": " << name;
      }
    }
  }
  lang::SetCurrentLanguage(language);
}

TEST(GridTool, ReopensWithItsInputAndTheSizeQuestionAnswersMinusOneOnCancel) {
  auto layout = TPrintLayout::CreateNew(QStringLiteral("g"), 1, 0, Kinds());
  // The arguments are the kind 8, then 3 rows and 2 columns, the two edges, the label's width and
  // height, and the two gaps. They are all different so that a mix-up would show.
  layout->SetGridInfo(8, 3, 2, 0.5, 0.25, 4.75, 4.7, 0.1, 0.2);  // a sleeve grid
  TCDLabel label;
  TfrmGridLayout form(*layout, &label);
  // The change handler runs first and the stored input is loaded after it, so the loaded values
  // are the ones left in the fields. The second form below is driven in the same order.
  form.ComboBox1Change();
  form.LoadFromLayout();
  // Kind 8 is at index 6 of the box, so the stored kind has to be looked up and cannot be used as
  // an index.
  EXPECT_EQ(FindByName<QComboBox>(form, "ComboBox1")->currentIndex(), 6) << "Business Card";
  EXPECT_EQ(FindByName<QSpinBox>(form, "SpinRows")->value(), 3);
  EXPECT_EQ(FindByName<QLineEdit>(form, "LabWidth")->text(), printdlg::FormatNumber(4.75));
  // Without grid data the design's front size shows.
  auto fresh = TPrintLayout::CreateNew(QStringLiteral("f"), 1, 2, Kinds());
  TfrmGridLayout second(*fresh, &label);
  second.ComboBox1Change();
  second.LoadFromLayout();
  // The design is measured in inches and this layout in millimetres, so the field shows 4.75 x
  // 25.4 = 120.65.
  EXPECT_EQ(FindByName<QLineEdit>(second, "LabWidth")->text(), printdlg::FormatNumber(4.75 * 25.4));

  TfrmCorrectSize size(QStringLiteral("Front"));
  EXPECT_TRUE(FindByName<QLabel>(size, "Label1")->text().contains("(Front)"));
  FindByName<QRadioButton>(size, "RadioButton3")->setChecked(true);
  // A cancelled question answers -1 even though a choice is ticked, so the caller cannot take it
  // for one of the choices 0 to 2.
  EXPECT_EQ(size.Answer(QDialog::Rejected), -1);
  EXPECT_EQ(size.Answer(QDialog::Accepted), 2);
}

// ---- printers -------------------------------------------------------------------------------

class PrintDialogToScheduler : public PrintDialog {
 protected:
  // The base class goes first so that the folder exists before the scheduler is started.
  void SetUp() override {
    PrintDialog::SetUp();
    QUILLORA_START_CUPS(sched_);
  }
  cupstest::TCupsScheduler sched_;
};

TEST_F(PrintDialogToScheduler, TraysAndMediaTypesComeFromTheQueue) {
  WriteLayout(dir_.path(), "Sheet", {{1, 10, 10, 0, 0}}, 2, printer::MediaTypeNumber("disc"));
  auto form = Open();
  auto* trays = FindByName<QComboBox>(*form, "SpTBXComboBoxItem1");
  QStringList names;
  for (int i = 0; i < trays->count(); ++i) names << trays->itemText(i);
  EXPECT_EQ(names, (QStringList{"Main Tray", "Manual Feed", "Label Tray"}));
  auto* media = FindByName<QComboBox>(*form, "MediaTypeCB");
  // One entry more than the queue's own media types, since the first entry, with the number 0,
  // stands for no choice.
  ASSERT_EQ(media->count(), 4);
  EXPECT_EQ(media->itemData(0).toInt(), 0);
  EXPECT_EQ(media->itemText(2), QStringLiteral("Glossy Labels"));
  // The layout's preferred media type is chosen and goes into the printer's device mode.
  EXPECT_EQ(media->currentText(), QStringLiteral("Printable Disc"));
  // The device mode is what the job is built from, so a choice that appeared in the box alone
  // would not reach the printer.
  EXPECT_EQ(printer::CurrentPrinter()->DevMode().dmMediaType,
            static_cast<uint32_t>(printer::MediaTypeNumber("disc")));
  EXPECT_EQ(FindByName<QLineEdit>(*form, "Edit1")->text(), printer::CurrentPrinter()->Name());
}

TEST_F(PrintDialogToScheduler, ALayoutWithoutMediaTypeSendsNoneAfterOneWithIt) {
  WriteLayout(dir_.path(), "Discs", {{4, 10, 10, 0, 0}}, 2, printer::MediaTypeNumber("disc"));
  WriteLayout(dir_.path(), "Plain", {{1, 10, 10, 0, 0}});
  auto form = Open(QStringLiteral("Discs"));
  // Establishes that the first layout did set a media type; otherwise the 0 after the switch would
  // say nothing about its being cleared.
  EXPECT_NE(printer::CurrentPrinter()->DevMode().dmMediaType, 0u);
  form->SelectLayoutByName(QStringLiteral("Plain"));
  EXPECT_EQ(FindByName<QComboBox>(*form, "MediaTypeCB")->currentIndex(), 0);
  EXPECT_EQ(printer::CurrentPrinter()->DevMode().dmMediaType, 0u)
      << "the job sends what the box shows";
  // The tray box shows the source the device mode selects: the queue's default at first.
  EXPECT_EQ(FindByName<QComboBox>(*form, "SpTBXComboBoxItem1")->currentText(), QStringLiteral("Main Tray"));
  // Compares the number of the source and not its caption, so the box and the printer must agree
  // on what is selected.
  EXPECT_EQ(printer::CurrentPaperBin(),
            FindByName<QComboBox>(*form, "SpTBXComboBoxItem1")->currentData().toInt());
}

TEST_F(PrintDialogToScheduler, PrintSetupChoosesAmongTheQueues) {
  WriteLayout(dir_.path(), "Sheet", {{1, 10, 10, 0, 0}});
  auto form = Open();
  const QStringList names = printer::PrinterNames();
  ASSERT_FALSE(names.isEmpty());
  ScopedModalAnswer<TfrmPrinterSetup> setup([&](TfrmPrinterSetup& window) {
    // Printer Setup: printer, paper, orientation and source; the last printer taken.
    auto* box = FindByName<QComboBox>(window, "cbPrinter");
    EXPECT_EQ(box->count(), names.size());
    EXPECT_EQ(box->currentText(), printer::CurrentPrinter()->Name());
    box->setFocus();
    // The End key picks the last entry as a user would, with the box focused, so its own handling
    // of the choice runs.
    QTest::keyClick(box, Qt::Key_End);
    QTest::mouseClick(FindByName<QPushButton>(window, "btnOK"), Qt::LeftButton);
  }, "printer setup");
  auto* printerBar = FindByName<QToolBar>(*form, "PrinterBar");
  QTest::mouseClick(printerBar->widgetForAction(FindByName<QAction>(*form, "PrintSetupA")), Qt::LeftButton);
  // Makes sure that the window really came up. If it had not, the checks inside the handler would
  // simply have been skipped.
  EXPECT_EQ(setup.shown, 1u) << "no printer choice came";
  EXPECT_EQ(FindByName<QLineEdit>(*form, "Edit1")->text(), names.last());
  EXPECT_EQ(printer::CurrentPrinter()->Name(), names.last());
}

TEST_F(PrintDialogToScheduler, PrintingReachesTheQueueWithLayoutCopiesSourceAndMediaType) {
  WriteLayout(dir_.path(), "Front and disc", {{1, 15, 20, 0, 0}, {4, 60, 160, 0, 0}});
  // Both labels are black all over, so their outlines on the printed page can be found by looking
  // for dark pixels.
  doc_.Label().FFront->FBackgroundColor = canvas::clBlack;
  doc_.Label().FDisc->FBackgroundColor = canvas::clBlack;
  doc_.Label().SetFileName(QStringLiteral("/tmp/Dialog print.vrx"));
  auto form = Open(QStringLiteral("Front and disc"));
  ASSERT_NE(form->SelectedLayout(), nullptr);
  FindByName<QSpinBox>(*form, "SpinEdit1")->setValue(2);
  auto* trays = FindByName<QComboBox>(*form, "SpTBXComboBoxItem1");
  // Setting the index from code does not emit activated, which Qt reserves for a choice by the
  // user, so the signal is sent by hand after it. The media box below is treated the same way.
  trays->setCurrentIndex(1);
  emit trays->activated(1);
  auto* media = FindByName<QComboBox>(*form, "MediaTypeCB");
  media->setCurrentIndex(2);
  emit media->activated(2);
  EXPECT_EQ(trays->currentText(), QStringLiteral("Manual Feed"));
  {
    // The media type changed the layout: Print asks to save it; No prints it as changed.
    ScopedMessageAnswers answers({dialogs::mrNo});
    form->OKBClick();
  }
  ASSERT_EQ(form->result(), int(QDialog::Accepted));
  // Taken after the dialog was accepted and before printing, so the differences below count what
  // printing alone does.
  const int steps = doc_.modifiedCalls, notices = doc_.changeNotices;
  // Accepting the dialog does not print by itself. This call reads the choices from the closed
  // form, which therefore has to be still alive.
  ASSERT_TRUE(PrintFromForm(*form, doc_));
  // The printer makes the copies: one pass, one step, one notice to the view.
  EXPECT_EQ(doc_.modifiedCalls - steps, 1);
  EXPECT_EQ(doc_.changeNotices - notices, 1);
  EXPECT_EQ(doc_.redrawCalls + doc_.resizeCalls, 0) << "nothing is drawn by hand";
  ASSERT_TRUE(sched_.WaitForJobs());
  const auto jobs = sched_.Jobs();
  // One job for two copies: the number goes along as an attribute, and the job is not sent twice.
  ASSERT_EQ(jobs.size(), 1u);
  const auto attr = [&](const char* name) {
    const auto it = jobs[0].Attributes.find(QString::fromLatin1(name));
    // A missing attribute becomes a readable text, so the comparison fails with a clear message
    // instead of reading past the end.
    return it != jobs[0].Attributes.end() ? it->second : QStringLiteral("<missing>");
  };
  // 9 is the state of a completed job in IPP. The scheduler's log is printed when the job ended in
  // another way.
  EXPECT_EQ(jobs[0].State, 9) << sched_.ErrorLogTail().toStdString();
  EXPECT_EQ(attr("copies"), "2");
  EXPECT_EQ(attr("media-source"), "manual");
  EXPECT_EQ(attr("media-type"), "photographic-glossy");
  EXPECT_EQ(attr("media"), "iso_a4_210x297mm");

  constexpr int dpi = 254;  // 10 pixels a millimetre
  // Converted to 32 bits a pixel, as DarkBounds reads the lines that way.
  const QImage page = cupstest::RasterisePdfPage(sched_.OutputFile(), 1, dpi).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(page.isNull());
  // The labels were placed with size 0 x 0, so the design's sizes in inches apply: the front is
  // 120.65 x 119.38 mm and the disc 116.84 mm across.
  const double frontW = 4.75 * 25.4, frontH = 4.7 * 25.4, disc = 4.6 * 25.4;
  const struct {
    const char* what;
    QRectF mm;
  } labels[] = {{"front", QRectF(15, 20, frontW, frontH)}, {"disc", QRectF(60, 160, disc, disc)}};
  for (const auto& l : labels) {
    SCOPED_TRACE(l.what);
    const QRectF px(l.mm.topLeft() * 10, l.mm.size() * 10);
    // Millimetres times 10 are pixels here, so the front runs from x 150 to 1356.5. The window is
    // 30 pixels larger on each side to notice a label that is too big, and the gap between the two
    // labels is wide enough that neither window reaches the other.
    const QRect bounds = DarkBounds(page, px.toRect().adjusted(-30, -30, 30, 30));
    ASSERT_FALSE(bounds.isNull());
    EXPECT_NEAR(bounds.left(), px.left(), 5);
    EXPECT_NEAR(bounds.top(), px.top(), 5);
    // The last dark column plus one is the outer edge. The tolerance of 5 pixels is half a
    // millimetre.
    EXPECT_NEAR(bounds.right() + 1, px.right(), 5);
    EXPECT_NEAR(bounds.bottom() + 1, px.bottom(), 5);
  }
}

TEST_F(PrintDialogToScheduler, PreviewShowsTheLayoutAndItsPrintButtonPrints) {
  WriteLayout(dir_.path(), "Disc", {{4, 60, 160, 0, 0}});
  auto form = Open();
  // Starts at a value that no page count can have, so the check after the preview cannot pass by
  // accident.
  int pages = -1;
  ScopedModalAnswer<TfrmPrintPreview> preview([&](TfrmPrintPreview& window) {
    pages = window.Preview().PageCount();
    auto* toolbar = FindByName<QToolBar>(window, "SpTBXToolbar1");
    QTest::mouseClick(toolbar->widgetForAction(FindByName<QAction>(window, "APrint")), Qt::LeftButton);
  }, "print preview");
  QTest::mouseClick(FindByName<QPushButton>(*form, "mbTBXButton1"), Qt::LeftButton);
  ASSERT_EQ(preview.shown, 1u);
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(form->result(), int(QDialog::Accepted)) << "Print in the preview prints";
  // The preview's button accepts the dialog, and the printing is left to whoever opened it. This
  // test does not call PrintFromForm, so the queue has to stay empty.
  EXPECT_EQ(sched_.Jobs().size(), 0u) << "the preview itself sends nothing";
}

// ---- LightScribe ------------------------------------------------------------------------------

namespace {

// The fake launcher installed in a machine store of the test's own, the temporary folder a
// folder of the test's own, and the launcher's command line recorded.
class PrintDialogLightScribe : public PrintDialog {
 protected:
  void SetUp() override {
    PrintDialog::SetUp();
    ASSERT_TRUE(QDir().mkpath(TempFolder()));
    // Kept for TearDown. The variable is redirected so that the picture for the launcher lands in
    // a folder whose content the tests can list.
    oldTmp_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", TempFolder().toLocal8Bit());
    qputenv("FAKE_LS_RECORD", RecordFile().toLocal8Bit());
    // Removes what an earlier test may have set, so that the launcher starts from its own
    // defaults.
    qunsetenv("FAKE_LS_RESULT");
    qunsetenv("FAKE_LS_DRIVE");
    registry::Store store(dir_.filePath("machine.json"));
    store.CreateKey("SOFTWARE\\LightScribe");
    store.WriteString("SOFTWARE\\LightScribe", "LsPrintLauncher", QStringLiteral(FAKE_LAUNCHER));
    // The store has to be on the disk before LoadLightScribe below opens the same file by its
    // path.
    ASSERT_TRUE(store.Save());
    // The loaded state is shared by the program, so it is cleared before the store is read, and
    // cleared again in TearDown.
    lightscribe::ResetForTesting();
    lightscribe::LoadLightScribe(dir_.filePath("machine.json"));
    doc_.Label().FDisc->FBackgroundColor = canvas::clBlack;
  }
  void TearDown() override {
    lightscribe::ResetForTesting();
    // A null value means that the variable was not set before, so it is removed instead of being
    // set to an empty text.
    if (oldTmp_.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", oldTmp_);
    qunsetenv("FAKE_LS_RECORD");
  }
  QString TempFolder() const { return dir_.filePath("tmp"); }
  QString RecordFile() const { return dir_.filePath("record.txt"); }
  QStringList TempFiles() const { return QDir(TempFolder()).entryList(QDir::Files); }
  // The command line the launcher was handed; empty when it was not called.
  QString Recorded() const {
    QFile f(RecordFile());
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString s;
    // The record holds one decimal character code a line, so quotes and spaces in the command line
    // survive as they are. A line with 45 becomes a hyphen, and the empty piece after the last
    // line break is skipped.
    for (const QByteArray& line : f.readAll().split('\n'))
      if (!line.isEmpty()) s.append(QChar::fromUcs4(line.toUInt()));
    return s;
  }
  QByteArray oldTmp_;
};

}  // namespace

TEST_F(PrintDialogLightScribe, TheLauncherGetsA600DpiPictureOfTheDiscFromTheTemporaryFolder) {
  WriteLayout(dir_.path(), "Disc", {{4, 10, 10, 0, 0}});
  auto form = Open();
  auto* button = FindByName<QPushButton>(*form, "Button1");
  ASSERT_TRUE(button->isVisible());
  ASSERT_TRUE(button->isEnabled());
  {
    // No answers are queued, because a job that the launcher accepts is not announced by a
    // message.
    ScopedMessageAnswers none({});
    QTest::mouseClick(button, Qt::LeftButton);
  }
  const QRegularExpression line(QStringLiteral("^--filename \"(.*)\" --deleteImageFile 1$"));
  const QRegularExpressionMatch m = line.match(Recorded());
  ASSERT_TRUE(m.hasMatch()) << Recorded().toStdString();
  const QFileInfo picture(m.captured(1));
  // The folder is compared as an absolute path, and the name separately by its pattern, since the
  // eight letters cannot be known in advance.
  EXPECT_EQ(picture.absolutePath(), QFileInfo(TempFolder()).absoluteFilePath());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{8}\\.bmp$")).match(picture.fileName()).hasMatch())
      << picture.fileName().toStdString();
  // The launcher deletes the picture itself; this one keeps it to be looked at.
  imaging::TDibGraphic bmp;
  bmp.LoadFromFile(picture.filePath());
  EXPECT_EQ(bmp.LoadedKind(), imaging::FileKind::Bmp);
  EXPECT_NEAR(bmp.XDotsPerInch(), 600, 0.5);
  EXPECT_EQ(bmp.Width(), bmp.Height());
  // The diameter is in inches, so 4.6 would give 2760 pixels. The tolerance of 600 / 96 = 6.25
  // pixels is the width of one pixel at 96 dpi.
  EXPECT_NEAR(bmp.Width(), doc_.Label().FDiscDiameter * 600, 600.0 / 96);
  // The point is halfway across and an eighth of the way down, which puts it on the printed ring
  // and away from the hole in the middle. It is black because SetUp gave the disc that background.
  EXPECT_EQ(bmp.PixelRgb(bmp.Width() / 2, bmp.Height() / 8), 0u) << "the disc's own picture";
}

TEST_F(PrintDialogLightScribe, NoDriveAndARefusedJobAreToldAndLeaveNoPicture) {
  WriteLayout(dir_.path(), "Disc", {{4, 10, 10, 0, 0}});
  struct Case {
    const char* what;
    const char* drive;
    const char* result;
    const char* message;
    bool launched;
  } cases[] = {
      {"no drive attached", "0", "0", "LightScribe device or driver is not available.", false},
      {"the launcher refuses", "1", "5", "Error connecting to LightScribe drivers", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The record of the case before would otherwise be read again and make it look as if the
    // launcher had been called.
    QFile::remove(RecordFile());
    qputenv("FAKE_LS_DRIVE", c.drive);
    qputenv("FAKE_LS_RESULT", c.result);
    auto form = Open();
    ScopedMessageAnswers answers({dialogs::mrOk});
    form->Button1Click();
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_TRUE(answers.texts[0].startsWith(QString::fromUtf8(c.message))) << answers.texts[0].toStdString();
    // Without a drive the launcher must not be started at all, whereas a refusal can come from a
    // launcher that did run. The record tells the two apart.
    EXPECT_EQ(!Recorded().isEmpty(), c.launched);
    // On success the launcher removes the picture. In these two cases that does not happen, so the
    // dialog has to leave the folder empty itself.
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(' ').toStdString();
  }
}

TEST_F(PrintDialogLightScribe, WithoutALayoutTheButtonIsOff) {
  auto form = Open();
  EXPECT_TRUE(FindByName<QPushButton>(*form, "Button1")->isVisible());
  EXPECT_FALSE(FindByName<QPushButton>(*form, "Button1")->isEnabled());
}

// ---- tutorial and help ----------------------------------------------------------------------

namespace {

class PrintDialogWithSettings : public PrintDialog {
 protected:
  void SetUp() override {
    PrintDialog::SetUp();
    center_ = std::make_unique<TRegistryCenter>(dir_.filePath("registry.json"));
    settings::SetupProgramSettings(*center_);
    // The former settings are returned by the call and kept, so that TearDown can put them back.
    old_ = SetSettings(center_.get());
  }
  void TearDown() override {
    // The balloon is closed while the settings of this test are still in force. They are replaced
    // next, and center_ is destroyed after that, so the program is never left pointing at settings
    // that are gone.
    CloseTutorial();
    SetSettings(old_);
  }
  std::unique_ptr<TRegistryCenter> center_;
  TRegistryCenter* old_ = nullptr;
};

}  // namespace

TEST_F(PrintDialogWithSettings, ThePrintTutorialPointsAtTheLayoutsAndClosesWithTheDialog) {
  WriteLayout(dir_.path(), "Sheet", {{1, 10, 10, 0, 0}});
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    // Set before the form opens, since the tutorial appears along with the dialog.
    center_->Values().SetValue(QStringLiteral("TutPrint"), on);
    auto form = Open();
    if (!on) {
      EXPECT_EQ(TutorialBalloon(), nullptr);
      continue;
    }
    TfrmTutorialBalloon* balloon = TutorialBalloon();
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->parentWidget(), form.get());  // a window of its own, going with the dialog
    EXPECT_EQ(balloon->Current(), 0);
    // Right of the layouts list, its tail 80 pixels below the list's top (the dialog placed so
    // that the balloon has room on the screen there).
    auto* list = FindByName<QWidget>(*form, "LayoutsLB");
    const QRect screen = form->screen()->availableGeometry();
    // How far the balloon would reach past the right edge of the screen. With the list ending at
    // 1500, a balloon 400 wide and the screen ending at 1800 this is 100, and the form moves 120
    // to the left.
    const int overflow = list->mapToGlobal(QPoint(list->width(), 0)).x() + balloon->width() - screen.right();
    if (overflow > 0) {
      form->move(form->pos() - QPoint(overflow + 20, 0));
      QCoreApplication::processEvents();
    }
    // The balloon's tail is set in from its top by kTailIndent, so the window starts that much
    // higher for the tail to point 80 pixels below the top of the list. The list's position is
    // read again here because the form may have moved.
    EXPECT_EQ(balloon->pos(), list->mapToGlobal(QPoint(list->width(), 80 - TfrmTutorialBalloon::kTailIndent)));
    EXPECT_TRUE(FindByName<QLabel>(balloon, "HTMLabel1")->text().contains("Try to find your brand"));
    form->CancelBClick();
    EXPECT_EQ(form->result(), int(QDialog::Rejected));
    // The form object still exists at this point, so closing the dialog is what removes the
    // balloon, and not the destruction of its parent.
    EXPECT_EQ(TutorialBalloon(), nullptr);
    EXPECT_TRUE(center_->Values().GetFlag(QStringLiteral("TutPrint"))) << "closing is no \"don't show again\"";
  }
}

TEST_F(PrintDialog, TheDeclaredActionsCarryTheirTextsAndReachTheirCommands) {
  WriteLayout(dir_.path(), "Two", {{1, 0, 0, 0, 0}, {1, 10, 10, 0, 0}});
  auto form = Open();
  EXPECT_EQ(FindByName<QAction>(*form, "ImportFileA")->toolTip(), QStringLiteral("Import layout from file"));
  EXPECT_EQ(FindByName<QAction>(*form, "AGridLayout")->text(), QStringLiteral("&Grid Layout"));
  TPrintLayout* layout = form->SelectedLayout();
  ASSERT_NE(layout, nullptr);
  // Counts the ticks in the layout and not in the list, so a command that changed the boxes alone
  // would be noticed.
  const auto ticked = [layout] {
    int n = 0;
    for (const auto& item : layout->FPlacedItems) n += item->FEnabled ? 1 : 0;
    return n;
  };
  FindByName<QAction>(*form, "ADeselectAll")->trigger();
  EXPECT_EQ(ticked(), 0);
  FindByName<QAction>(*form, "ASelectAll")->trigger();
  EXPECT_EQ(ticked(), 2);
  // Both labels are ticked before this, so inverting gives 0. Starting from a full selection also
  // tells it apart from the command that selects all.
  FindByName<QAction>(*form, "AInvertSelection")->trigger();
  EXPECT_EQ(ticked(), 0);
  FindByName<QAction>(*form, "SimpleA")->trigger();
  EXPECT_TRUE(form->Compact());
  EXPECT_TRUE(FindByName<QAction>(*form, "SimpleA")->isChecked());
  FindByName<QAction>(*form, "SimpleA")->trigger();
  EXPECT_FALSE(form->Compact());
  // No answers are queued for a question about saving: ticking labels and switching the dialog's
  // size do not count as changes to the layout, so the new one is created at once.
  FindByName<QAction>(*form, "NewA")->trigger();
  EXPECT_EQ(form->SelectedLayout()->FName, QStringLiteral("New Layout"));
  EXPECT_TRUE(FindByName<QAction>(*form, "SaveA")->isEnabled());
}
