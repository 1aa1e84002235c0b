// The main window as a user meets it: where it first opens, the toolbox in its dock (what it
// lists, that it fits, where it starts), the context menu of each design, arrow keys on the
// canvas, and the picture dialogs' filters.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "controls/themed_controls.h"
#include "core/document/cd_side.h"
#include "core/settings/registry_center.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/workspace/doc_support.h"
#include "tests/workspace/main_test_support.h"
#include "workspace/document/picture_files.h"

using maintest::Corner;

namespace {

// A scroll area keeps its widget inside a viewport, so the area is the body's grandparent. Returns
// null when no body is found or when the grandparent is of another type.
QScrollArea* ToolboxScroll(TfrmVeltraneMain& w) {
  QWidget* body = testsupport::FindByName<QWidget>(w, QStringLiteral("ToolboxBody"));
  return body ? qobject_cast<QScrollArea*>(body->parentWidget()->parentWidget()) : nullptr;
}

TEST(Usability, FirstStartPutsTheWholeWindowOnTheScreen) {
  Corner c;
  auto w = c.Window(true);
  QApplication::processEvents();
  const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
  // The frame's rectangle takes in the title bar, which geometry() would leave out.
  const QRect frame = w->frameGeometry();
  EXPECT_GE(frame.top(), free.top()) << "the title bar lies on the screen, where it can be dragged";
  EXPECT_GE(frame.left(), free.left());
  EXPECT_TRUE(free.contains(frame.topLeft()));
  w->close();
  // The stored place is the frame's: the next start puts the window where it was.
  const QPoint was = w->pos();
  // The second window comes from the same Corner, so it starts from the settings the first one
  // left.
  auto again = c.Window(true);
  QApplication::processEvents();
  EXPECT_EQ(again->pos(), was);
}

TEST(Usability, ToolboxListsExactlyThePartsTheDesignUses) {
  Corner c;
  auto w = c.Window();
  TfrmDoc* doc = w->GetActiveDocument();
  doc->Label().GetSide(siSleeve)->SetVisible(false);
  doc->Label().GetSide(siBusinessCard)->SetVisible(false);
  w->RefreshPartCommands();
  // isHidden() tells a widget's own state, so a button inside a parent that is not shown does not
  // count as hidden; isVisible() would be false for it.
  for (const char* name : {"tboxLabelsFront", "tboxLabelsInside", "tboxLabelsBack", "tboxLabelsDVD",
                           "tboxLabelsBooklet", "tboxLabelsDisk"})
    EXPECT_FALSE(testsupport::FindByName<QPushButton>(w, QLatin1String(name))->isHidden()) << name;
  EXPECT_TRUE(testsupport::FindByName<QPushButton>(w, QStringLiteral("tboxLabelsSleeve"))->isHidden());
  EXPECT_TRUE(testsupport::FindByName<QPushButton>(w, QStringLiteral("tboxLabelsBusiness"))->isHidden());
  // The View command of a part goes along with its toolbox button, after the same
  // RefreshPartCommands() call.
  EXPECT_FALSE(w->Action(QStringLiteral("AViewSleeve"))->isVisible());
  doc->Label().GetSide(siSleeve)->SetVisible(true);
  w->RefreshPartCommands();
  EXPECT_FALSE(testsupport::FindByName<QPushButton>(w, QStringLiteral("tboxLabelsSleeve"))->isHidden());
}

TEST(Usability, ToolboxFitsItsDockAtEveryWindowSizeAndNeverScrollsSideways) {
  Corner c;
  auto w = c.Window(true);
  QScrollArea* scroll = ToolboxScroll(*w);
  ASSERT_NE(scroll, nullptr);
  QWidget* body = scroll->widget();
  for (const QSize size : {QSize(1009, 709), QSize(800, 600), QSize(640, 480), QSize(1280, 900)}) {
    w->resize(size);
    // The resize must reach the layouts before anything is measured.
    QApplication::processEvents();
    const QImage shot = w->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const int viewWidth = scroll->viewport()->width();
    for (QWidget* child : body->findChildren<QWidget*>()) {
      // Children that would stay hidden even with the body shown take no room, and their geometry
      // may be out of date.
      if (!child->isVisibleTo(body)) continue;
      // The right edge is taken in the body's coordinates, however deeply the child is nested. The
      // point is one past the last pixel, so equality still fits: a child at 10 that is 150 wide
      // ends at 160 and needs a view of 160.
      const int right = child->mapTo(body, QPoint(child->width(), 0)).x();
      EXPECT_LE(right, viewWidth) << child->objectName().toStdString() << " cut at " << size.width();
    }
  }
  // Focus in the toolbox: the view stays where it was sideways.
  QWidget* layoutBox = testsupport::FindByName<QWidget>(w, QStringLiteral("cmbLayout"));
  // Focus arrives only in an active window. Without this wait the checks below could pass with the
  // focus never having moved.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  layoutBox->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(scroll->horizontalScrollBar()->value(), 0);
  EXPECT_EQ(body->x(), 0);
}

TEST(Usability, ToolboxStartsAtItsTopOnArialWithItsLabelItemsInOrder) {
  Corner c;
  auto w = c.Window();
  QScrollArea* scroll = ToolboxScroll(*w);
  ASSERT_NE(scroll, nullptr);
  w->resize(800, 400);
  // A scroll bar clamps its value to its range, so the range is widened by hand first. With a
  // range of 0 to 0 the 600 would become 0, and the check after show() would prove nothing.
  scroll->verticalScrollBar()->setRange(0, 2000);
  scroll->verticalScrollBar()->setValue(600);
  w->show();
  QApplication::processEvents();
  EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);

  auto* font = testsupport::FindByName<QComboBox>(w, QStringLiteral("cmbFontName"));
  // Where Arial is not installed the system puts another family in its place; the box may show
  // either the name asked for or the family really used.
  const QString arial = QFontInfo(QFont(QStringLiteral("Arial"))).family();
  EXPECT_TRUE(font->currentText() == QLatin1String("Arial") || font->currentText() == arial)
      << font->currentText().toStdString();

  // The part items, the two spacers, then Get From Print Layout and Label properties.
  QLayout* labels = testsupport::FindByName<QWidget>(w, QStringLiteral("tboxLabelsFront"))->parentWidget()->layout();
  QStringList order;
  // Layout items that hold no widget give null here and are left out, so the list has the named
  // widgets in layout order.
  for (int i = 0; i < labels->count(); ++i)
    if (QWidget* item = labels->itemAt(i)->widget()) order << item->objectName();
  // The eight part buttons come before the first spacer. A missing spacer gives -1, which the next
  // check stops before mid() is used.
  const int spacer = order.indexOf(QStringLiteral("tboxLabelsSpacer1"));
  ASSERT_GE(spacer, 8);
  EXPECT_EQ(order.mid(spacer, 4),
            (QStringList{"tboxLabelsSpacer1", "tboxLabelsSpacer2", "tboxLabelsGetFromLayout",
                         "tboxLabelsProperties"}));
}

TEST(Usability, EachDesignsContextMenuFollowsItsOwnSelection) {
  Corner c;
  auto w = c.Window();
  TfrmDoc* first = w->GetActiveDocument();
  w->ANewExecute();
  TfrmDoc* second = w->GetActiveDocument();
  ASSERT_NE(first, second);
  // Both designs have menus of the same names, so the search starts at the design and not at the
  // window. The menu's action tells whether the submenu is offered without opening anything.
  const auto shown = [](TfrmDoc* doc, const char* menu) {
    return testsupport::FindByName<QMenu>(doc, QLatin1String(menu))->menuAction()->isVisible();
  };
  // Refreshed first, so that the hidden state is the result of an empty selection and not just how
  // the menu was built.
  first->RefreshCommands();
  ASSERT_FALSE(shown(first, "Picture3"));
  // A picture selected in the second design: its own menu offers Picture and Rotate.
  doctest::AddPicture(second->Label().CurrentSide(), TRect{10, 10, 74, 58})->SetSelected(true);
  // Only the second design is refreshed; the checks on the first show that this leaves its menu
  // alone.
  second->RefreshCommands();
  EXPECT_TRUE(shown(second, "Picture3"));
  EXPECT_TRUE(shown(second, "Rotate2"));
  EXPECT_FALSE(shown(first, "Picture3")) << "the first design has nothing selected";
  EXPECT_FALSE(shown(first, "Rotate2"));
  second->Label().CurrentSide()->DeselectAll();
  second->RefreshCommands();
  EXPECT_FALSE(shown(second, "Picture3"));
  EXPECT_FALSE(shown(second, "Rotate2"));
}

TEST(Usability, ArrowKeyMovesTheSelectionAndTheViewStays) {
  Corner c;
  auto w = c.Window(true);
  TfrmDoc* doc = w->GetActiveDocument();
  TCDObject* shape = doctest::AddShape(doc->Label().CurrentSide(), TRect{100, 100, 160, 140});
  shape->SetSelected(true);
  doc->RefreshCommands();
  // The enlarged canvas must exceed the view in both directions, or there would be nothing to
  // scroll; the two range checks below make sure of it.
  w->SetZoom(400);
  QApplication::processEvents();
  QScrollBar* across = doc->ScrollBox()->horizontalScrollBar();
  QScrollBar* down = doc->ScrollBox()->verticalScrollBar();
  ASSERT_GT(across->maximum(), 0);
  ASSERT_GT(down->maximum(), 0);
  // Halfway leaves room to scroll either way. At the maximum the Right key could not move the
  // view, and an unchanged value would say nothing.
  across->setValue(across->maximum() / 2);
  down->setValue(down->maximum() / 2);
  const int x = across->value(), y = down->value();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  doc->ScrollBox()->setFocus();
  QApplication::processEvents();
  // The arrow keys are meant for the canvas, so the test stops here if the focus went elsewhere.
  ASSERT_EQ(QApplication::focusWidget(), doc->ScrollBox());
  QTest::keyClick(doc->ScrollBox(), Qt::Key_Right);
  QTest::keyClick(doc->ScrollBox(), Qt::Key_Down);
  EXPECT_GT(shape->FBounds.Left, 100) << "the object moved";
  EXPECT_GT(shape->FBounds.Top, 100);
  EXPECT_EQ(across->value(), x) << "the view stays";
  EXPECT_EQ(down->value(), y);
}

TEST(Usability, MissingRecentFileSaysSoAsOpenDoesAndLeavesTheList) {
  Corner c;
  auto w = c.Window();
  const QString path = c.WriteDesign(QStringLiteral("gone.vrx"));
  w->AddToRecentFiles(path);
  // The file goes only after it is in the list, which leaves an entry that points at nothing.
  QFile::remove(path);
  {
    testsupport::ScopedMessageAnswers answers({dialogs::mrOk});
    w->MRUListClick(path);
    // Exactly one message is required, and front() on an empty list would be undefined.
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts.front(), QStringLiteral("File \"%1\" does not exist").arg(path));
  }
  EXPECT_FALSE(w->RecentFiles().Items().contains(path));
}

// ---- picture dialogs ---------------------------------------------------------------------------

TEST(PictureDialogs, FilterListAndDefaultExtensions) {
  const QStringList filters = picturefiles::PictureFilters();
  ASSERT_EQ(filters.size(), picturefiles::pfCount);
  EXPECT_TRUE(filters[0].startsWith(QStringLiteral("All (")));
  for (const char* p : {"*.bmp", "*.jpg", "*.jpeg", "*.jpe", "*.png", "*.pcx", "*.pcc", "*.tga", "*.vst",
                        "*.afi", "*.tif", "*.tiff", "*.ico", "*.wmf", "*.emf", "*.gif", "*.pdf"})
    EXPECT_TRUE(filters[0].contains(QLatin1String(p))) << p;
  EXPECT_EQ(filters[picturefiles::pfBitmap], QStringLiteral("Bitmap Image (*.bmp)"));
  EXPECT_EQ(filters[picturefiles::pfJpeg], QStringLiteral("Jpeg Image (*.jpg *.jpeg)"));
  EXPECT_EQ(filters[picturefiles::pfPcx], QStringLiteral("PCX Image (*.pcx *.pcc)"));
  EXPECT_EQ(filters[picturefiles::pfTga], QStringLiteral("TGA Image (*.tga *.vst *.afi)"));
  EXPECT_EQ(filters[picturefiles::pfMetafile], QStringLiteral("Windows Metafile (*.wmf *.emf)"));
  struct Case { int filter; const char* ext; };
  // The filter for all pictures has no extension of its own and gives jpg, as does an index
  // outside the list such as 99.
  for (const Case& k : {Case{picturefiles::pfAll, "jpg"}, Case{picturefiles::pfBitmap, "bmp"},
                        Case{picturefiles::pfJpeg, "jpg"}, Case{picturefiles::pfPng, "png"},
                        Case{picturefiles::pfPcx, "pcx"}, Case{picturefiles::pfTga, "tga"},
                        Case{picturefiles::pfTiff, "tif"}, Case{picturefiles::pfIcon, "ico"},
                        Case{picturefiles::pfMetafile, "wmf"}, Case{99, "jpg"}})
    EXPECT_EQ(picturefiles::DefaultExtension(k.filter), QLatin1String(k.ext)) << k.filter;
}

TEST(PictureDialogs, TheFilterIsRememberedAndGivesTheSavedExtension) {
  TPictureDialogs d;
  d.Load(4);  // the stored filter counts from 1: PNG
  {
    // The chosen path has no extension, so the TIFF filter picked in the dialog supplies it:
    // /tmp/out becomes /tmp/out.tif.
    testsupport::ScopedFileAnswers chooser({QStringLiteral("/tmp/out")}, {picturefiles::pfTiff});
    EXPECT_EQ(d.SavePicture(nullptr, QStringLiteral("Export")), QStringLiteral("/tmp/out.tif"));
    ASSERT_EQ(chooser.choices.size(), 1u);
    // The save dialog has a filter list of its own, so the remembered filter is translated to its
    // place there.
    EXPECT_EQ(chooser.choices[0].filterIndex, picturefiles::SaveIndexOfFilter(picturefiles::pfPng));
    EXPECT_EQ(chooser.choices[0].filters, picturefiles::PictureSaveFilters());
  }
  {
    testsupport::ScopedFileAnswers chooser({QStringLiteral("/tmp/out.png")}, {picturefiles::pfAll});
    EXPECT_EQ(d.SavePicture(nullptr, QString()), QStringLiteral("/tmp/out.png")) << "a typed extension stays";
    // The dialog opens on the filter picked in the save before it.
    EXPECT_EQ(chooser.choices[0].filterIndex, picturefiles::pfTiff);
  }
  // At exit the open dialog's filter wins when it changed, else the save dialog's.
  EXPECT_EQ(d.LastImgFilter(4), 1) << "the save dialog's last filter, All";
  {
    testsupport::ScopedFileAnswers chooser({QStringLiteral("/tmp/in.bmp")}, {picturefiles::pfBitmap});
    EXPECT_EQ(d.OpenPicture(nullptr), QStringLiteral("/tmp/in.bmp"));
    // The two saves above did not touch the open dialog's filter; it is still the loaded PNG.
    EXPECT_EQ(chooser.choices[0].filterIndex, picturefiles::pfPng);
  }
  // The open dialog's Bitmap has index 1 and is stored as 2. That differs from the 4 passed in, so
  // it wins.
  EXPECT_EQ(d.LastImgFilter(4), 2);
  // With 2 passed in, the open dialog's filter counts as unchanged, and the save dialog's All,
  // index 0, is stored as 1.
  EXPECT_EQ(d.LastImgFilter(2), 1);
  {
    testsupport::ScopedFileAnswers chooser({QString()}, {picturefiles::pfIcon});  // cancelled: nothing remembered
    EXPECT_TRUE(d.OpenPicture(nullptr).isEmpty());
  }
  EXPECT_EQ(d.OpenFilter(), picturefiles::pfBitmap);
}

TEST(PictureDialogs, InsertPictureAsksWithThePictureFiltersAndTheMainWindowKeepsTheFilter) {
  Corner c;
  {
    auto w = c.Window();
    // An empty path stands for a cancelled dialog, so the PNG filter given with it must not be
    // kept.
    testsupport::ScopedFileAnswers chooser({QString()}, {picturefiles::pfPng});
    w->GetActiveDocument()->FindAction(QStringLiteral("AInsertPicture"))->trigger();
    ASSERT_EQ(chooser.choices.size(), 1u);
    EXPECT_EQ(chooser.choices[0].filters, picturefiles::PictureFilters());
    EXPECT_EQ(chooser.choices[0].filterIndex, picturefiles::pfAll);
  }
  {
    auto w = c.Window();
    testsupport::ScopedFileAnswers chooser({QStringLiteral("/nowhere/none.png")}, {picturefiles::pfPng});
    // The filter is remembered although the picture cannot be read: choosing the file is enough.
    testsupport::ScopedMessageAnswers unread({dialogs::mrOk});  // the chosen file is not there
    w->GetActiveDocument()->FindAction(QStringLiteral("AInsertPicture"))->trigger();
    EXPECT_EQ(chooser.asked, 1u);
    ASSERT_EQ(unread.texts.size(), 1u);
    EXPECT_TRUE(unread.texts[0].contains(QStringLiteral("none.png"))) << "the command took the chosen file";
    // The window is closed before the store is read again below.
    w->close();
  }
  TRegistryCenter rc(c.StoreFile());
  // The settings are set up before LoadValues() reads the file.
  settings::SetupProgramSettings(rc);
  rc.LoadValues();
  // The store counts filters from 1, the constants from 0, hence the added 1.
  EXPECT_EQ(rc.Values().GetInt(QStringLiteral("LastImgFilter")), picturefiles::pfPng + 1);
  auto w = c.Window();
  EXPECT_EQ(PictureDialogs().OpenFilter(), picturefiles::pfPng);
}

}  // namespace

TEST(Usability, SwitchingTabsShowsThePartsOfTheDesignShown) {
  Corner c;
  auto w = c.Window();
  TfrmDoc* first = w->GetActiveDocument();
  first->Label().GetSide(siSleeve)->SetVisible(false);
  w->RefreshPartCommands();
  w->ANewExecute();  // a second design using every part
  ASSERT_EQ(w->DocumentCount(), 2);
  EXPECT_FALSE(testsupport::FindByName<QPushButton>(w, QStringLiteral("tboxLabelsSleeve"))->isHidden());
  // No RefreshPartCommands() call follows: the tab change alone must bring the toolbox and the
  // View command in line with the design.
  w->TabBar()->setCurrentIndex(0);
  EXPECT_TRUE(testsupport::FindByName<QPushButton>(w, QStringLiteral("tboxLabelsSleeve"))->isHidden());
  EXPECT_FALSE(w->Action(QStringLiteral("AViewSleeve"))->isVisible());
  w->TabBar()->setCurrentIndex(1);
  EXPECT_FALSE(testsupport::FindByName<QPushButton>(w, QStringLiteral("tboxLabelsSleeve"))->isHidden());
}
