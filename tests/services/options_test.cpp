// The options dialog: each control shows its setting and OK writes exactly what it shows;
// Cancel writes nothing; changed pages, dependent fields, the port and the default template.
#include "services/frm_options.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "controls/form_texts.h"
#include "controls/themed_controls.h"
#include "core/common/globals.h"
#include "core/settings/registry_center.h"
#include "platform/lang/lang.h"
#include "platform/shell/folders.h"
#include "services/frm_config_wizard.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"

#include "tests/services/services_support.h"

namespace {

using testsupport::FindByName;

// Drives the options dialog through its named controls and its buttons, and checks what reaches
// the settings table, the page list or the template file. The fixture gives each test a fresh
// table in center, and a test that needs a setting shown stores it before it builds the dialog.
// Button1 accepts, Button2 cancels and Button3 applies while the dialog stays in use. The zoom
// test at the end needs no dialog and checks the conversion between a percentage and a list index.
class Options : public servicestest::SettingsFixture {};

TEST_F(Options, EachControlShowsItsSettingAndOkWritesWhatItShows) {
  // These values must be in the table before the dialog is built, because the controls are checked
  // right after its construction.
  TKeyValues& v = center->Values();
  v.SetValue("DefaultZoom", 100);
  v.SetValue("GridSize", 17);
  v.SetValue("Server", "cddb.example.test");
  v.SetValue("ProxyPort", 3128);
  v.SetValue("PrintFoldLine", 2);
  v.SetValue("SpineDirRight", 1);
  v.SetValue("DefaultLargePictureAction", 3);
  v.SetValue("PrintBothSides", true);
  int applied = 0;
  QObject listener;
  // Connected after the values above are stored, so only what happens from here on counts. The
  // listener is declared after the counter and is destroyed first, which cuts the connection while
  // the counter still exists.
  QObject::connect(&center->Notice(), &TSettingsNotice::Changed, &listener, [&] { ++applied; });
  TfrmOptions w(*center);
  EXPECT_EQ(FindByName<QComboBox>(w, "CB_Zoom")->currentText(), "100%");
  EXPECT_EQ(FindByName<QSpinBox>(w, "seGridSize")->value(), 17);
  EXPECT_EQ(FindByName<QLineEdit>(w, "edServer")->text(), "cddb.example.test");
  EXPECT_EQ(FindByName<QLineEdit>(w, "Edit4")->text(), "3128");
  EXPECT_EQ(FindByName<QComboBox>(w, "cbPrintFoldLine")->currentIndex(), 2);
  EXPECT_EQ(FindByName<QComboBox>(w, "cbSpineDirRight")->currentIndex(), 1);
  EXPECT_EQ(FindByName<TmbTBXRadioGroup>(w, "rgDefaultLargePictureAction")->ItemIndex(), 3);

  // Each row pairs a setting with a change to its control and the value OK must store. The value
  // can differ from what the control takes: list index 6 of CB_Zoom is stored as 175, the
  // percentage itself. The changes hold references to w and can run only while it exists.
  const struct {
    const char* setting;
    std::function<void()> change;
    QVariant stored;
  } cases[] = {
      {"DefaultZoom", [&] { FindByName<QComboBox>(w, "CB_Zoom")->setCurrentIndex(6); }, 175},
      {"GridSize", [&] { FindByName<QSpinBox>(w, "seGridSize")->setValue(150); }, 99},  // kept to its range
      {"MaxUndoLevel", [&] { FindByName<QSpinBox>(w, "seMaxUndoLevel")->setValue(12); }, 12},
      {"Server", [&] { FindByName<QLineEdit>(w, "edServer")->setText("other.test"); }, "other.test"},
      {"ProxyPort", [&] { FindByName<QLineEdit>(w, "Edit4")->setText("8081"); }, 8081},
      {"MeasUnit", [&] { FindByName<QComboBox>(w, "cbMeasUnit")->setCurrentIndex(2); }, 2},
      {"PrintCutLine", [&] { FindByName<QComboBox>(w, "cbPrintCutLine")->setCurrentIndex(1); }, 1},
      {"PrintDiskLabel", [&] { FindByName<TmbTBXRadioGroup>(w, "rgPrintDiskLabel")->SetItemIndex(1); }, 1},
      {"SnapToGrid", [&] { FindByName<QCheckBox>(w, "chkSnapToGrid")->setChecked(true); }, true},
      {"CDDrive", [&] { FindByName<QComboBox>(w, "cbCDDrive")->setEditText("/dev/sr1"); }, "/dev/sr1"},
  };
  // All the changes are made before the one click on OK, so a single write has to carry ten
  // settings.
  for (const auto& c : cases) c.change();
  QTest::mouseClick(FindByName<QPushButton>(w, "Button1"), Qt::LeftButton);
  EXPECT_EQ(w.result(), QDialog::Accepted);
  // Ten settings change but listeners hear of it once, not once for each setting.
  EXPECT_EQ(applied, 1);
  for (const auto& c : cases) {
    const QVariant stored = v.GetValue(c.setting);
    // A flag is compared through GetFlag, so the test does not depend on the form a flag is stored
    // in. The rest are compared as text, so 8081 matches whether it is held as a number or as a
    // string.
    if (c.stored.typeId() == QMetaType::Bool)
      EXPECT_EQ(v.GetFlag(c.setting), c.stored.toBool()) << c.setting;
    else
      EXPECT_EQ(stored.toString(), c.stored.toString()) << c.setting;
  }
  // Untouched settings keep their values.
  EXPECT_EQ(v.GetInt("SpineDirRight"), 1);
  // This setting was stored as 3 before the dialog opened and its control was not touched, so OK
  // must write back the same number.
  EXPECT_EQ(v.GetInt("DefaultLargePictureAction"), 3);
}

// Every row of the dialogs' binding tables names a control of its dialog and a setting of the
// program.
TEST_F(Options, EveryBoundRowResolvesToAControlAndASetting) {
  TKeyValues& v = center->Values();
  const TSettingReader read = [&v](const QString& n) { return v.TypedValue(n); };
  // The rows that do not resolve are joined into one text, so a failure prints all of them at once
  // and not just the first.
  const auto faults = [&read](const QWidget& form, std::span<const TSettingControl> table) {
    return UnresolvedSettingControls(&form, table, read).join(u'\n').toStdString();
  };
  TfrmOptions options(*center);
  EXPECT_EQ(faults(options, TfrmOptions::SettingControls()), "");
  TfrmConfigWizard wizard(*center);
  EXPECT_EQ(faults(wizard, TfrmConfigWizard::CddbSettingControls()), "");
}

TEST_F(Options, CancelWritesNothing) {
  const QByteArray before = center->Values().GetValue("GridSize").toByteArray();
  TfrmOptions w(*center);
  // Both changes differ from the values the fixture starts with, 20 and on, so a write on Cancel
  // would show in the checks below.
  FindByName<QSpinBox>(w, "seGridSize")->setValue(42);
  FindByName<QCheckBox>(w, "chkGridDots")->setChecked(false);
  QTest::mouseClick(FindByName<QPushButton>(w, "Button2"), Qt::LeftButton);
  EXPECT_EQ(center->Values().GetInt("GridSize"), 20);
  EXPECT_TRUE(center->Values().GetFlag("GridDots"));
}

TEST_F(Options, ChangedPagesAreBoldUntilApplyAndDependentFieldsFollow) {
  TfrmOptions w(*center);
  auto* list = FindByName<QListWidget>(w, "ListView1");
  EXPECT_FALSE(w.ApplyEnabled());
  w.ShowPage(3);
  // Toggled rather than set, so it is a change whatever state the box starts in.
  FindByName<QCheckBox>(w, "chkShowSizeWarning")->toggle();
  w.ShowPage(1);
  FindByName<QCheckBox>(w, "chkGridDots")->toggle();
  // Compared as a set: page 3 was changed before page 1, and the order does not matter.
  EXPECT_EQ(w.ChangedPages(), (QSet<int>{1, 3}));
  EXPECT_TRUE(list->item(3)->font().bold());
  EXPECT_FALSE(list->item(0)->font().bold());
  EXPECT_TRUE(w.ApplyEnabled());
  // Apply takes the marks off but leaves the dialog usable, so the dependent fields can be checked
  // on the same one.
  QTest::mouseClick(FindByName<QPushButton>(w, "Button3"), Qt::LeftButton);
  EXPECT_TRUE(w.ChangedPages().isEmpty());
  EXPECT_FALSE(list->item(3)->font().bold());
  EXPECT_FALSE(w.ApplyEnabled());

  FindByName<QCheckBox>(w, "chkPrintBothSides")->setChecked(false);
  EXPECT_FALSE(FindByName<QCheckBox>(w, "chkPrintReverse")->isEnabled());
  FindByName<QCheckBox>(w, "chkEnabled")->setChecked(false);
  EXPECT_FALSE(FindByName<QLineEdit>(w, "edServer")->isEnabled());
  // The port field follows this box alone: it is enabled although chkEnabled is still off from the
  // step before.
  FindByName<QCheckBox>(w, "chkUseProxy")->setChecked(true);
  EXPECT_TRUE(FindByName<QLineEdit>(w, "Edit4")->isEnabled());
}

TEST_F(Options, TheProxyPortTakesDigitsAndABlankOneBecomes8080) {
  TfrmOptions w(*center);
  w.show();
  w.ShowPage(4);
  // The port field takes keys only while it is enabled, so the proxy is switched on first.
  FindByName<QCheckBox>(w, "chkUseProxy")->setChecked(true);
  auto* port = FindByName<QLineEdit>(w, "Edit4");
  port->clear();
  // Keys go in one at a time and the letters are dropped as they come, so five keys leave 808.
  QTest::keyClicks(port, "8a0b8");
  EXPECT_EQ(port->text(), "808");
  port->clear();
  QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);  // the user tabs to the next field
  // The event is sent straight to the field, so the test does not depend on the window system
  // giving the window the focus.
  QCoreApplication::sendEvent(port, &leave);
  EXPECT_EQ(port->text(), "8080");
}

// The default font's sample shows its words whole, whatever the font's size.
TEST_F(Options, TheFontSampleShowsItsWordsWhole) {
  TfrmOptions w(*center);
  w.setAttribute(Qt::WA_DontShowOnScreen);
  w.show();
  w.ShowPage(2);
  auto* sample = FindByName<TmbTBXPanel>(w, "Panel2");
  // Delivers the waiting layout requests at once, as no event loop runs here. It repeats because
  // handling one request can post another. Without it the widths below could be those from before
  // the change.
  const auto settle = [] {
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  };
  settle();
  // The panel may be wider than its words, but never narrower. The words are measured in the
  // sample's own font, so the check holds for whichever font is in use.
  EXPECT_GE(sample->width(), QFontMetrics(sample->font()).horizontalAdvance(sample->Caption()));
  QFont larger = sample->font();
  // The default font has 12 points, so at 20 the same words need more room than before.
  larger.setPointSize(20);
  {
    testsupport::ScopedChoiceAnswers choose({.fonts = {larger}});
    QTest::mouseClick(FindByName<QPushButton>(w, "SpeedButton2"), Qt::LeftButton);
  }
  settle();
  // Shows that the chosen font arrived. Without this the width check could pass on the old,
  // smaller font.
  EXPECT_EQ(sample->font().pointSize(), 20);
  EXPECT_GE(sample->width(), QFontMetrics(sample->font()).horizontalAdvance(sample->Caption()));
}

// The font dialog opens on the default font (an installed family standing in for "Arial"), and
// OK without a change keeps "Arial".
TEST_F(Options, TheFontDialogKeepsTheDefaultFontsName) {
  TfrmOptions w(*center);
  w.setAttribute(Qt::WA_DontShowOnScreen);
  w.show();
  w.ShowPage(2);
  QFont offered;
  {
    testsupport::ScopedModalAnswer<QFontDialog> answer([&](QFontDialog& f) {
      // Copied out while the font dialog is open, because the check comes after it has closed.
      offered = f.currentFont();
      QTest::mouseClick(testsupport::FindByClass<QDialogButtonBox>(f)->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }, "font dialog");
    QTest::mouseClick(FindByName<QPushButton>(w, "SpeedButton2"), Qt::LeftButton);
  }
  // QFontInfo gives the family that Qt really uses for Arial on this machine, so the test also
  // passes where Arial is not installed.
  EXPECT_EQ(offered.family(), QFontInfo(QFont("Arial")).family());
  QTest::mouseClick(FindByName<QPushButton>(w, "Button1"), Qt::LeftButton);
  const auto bytes = center->ReadBinary(QString(), "DefaultTextFont", TFontRecord::kSize);
  // Stops here when nothing was stored, because the next line reads the value inside the optional.
  ASSERT_TRUE(bytes.has_value());
  TFontRecord rec;
  ASSERT_TRUE(TFontRecord::FromBytes(*bytes, &rec));
  EXPECT_EQ(rec.Name, QByteArray("Arial"));
  EXPECT_EQ(rec.Size, 12);
}

// A changed page's name turns bold and still fits the list, in both languages.
TEST_F(Options, AChangedPagesBoldNameFitsTheList) {
  for (int language : {lang::kEnglish, lang::kSerbian}) {
    // Set before the dialog is built, so that its page names are in this language from the start.
    lang::SetCurrentLanguage(language);
    TfrmOptions w(*center);
    w.show();
    // The clicks and widths below use the list's real geometry, which is settled only once the
    // window is on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* list = FindByName<QListWidget>(w, "ListView1");
    // A change on each page, with the mouse.
    const char* boxes[] = {"chkAutoCheck", "chkGridDots", nullptr, "chkShowSizeWarning", "chkEnabled"};
    for (int page = 0; page < list->count(); ++page) {
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(page)).center());
      // Page 2 has no box in the table above, so the radio group's button 3 is clicked there
      // instead.
      QAbstractButton* box = boxes[page] ? FindByName<QAbstractButton>(w, boxes[page])
                                         : FindByName<TmbTBXRadioGroup>(w, "rgDefaultLargePictureAction")->Button(3);
      // Clicks near the left edge, where the mark is drawn. A box can be wider than its text, and
      // a click in the blank part at its middle would change nothing.
      QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    // Makes sure each click counted as a change, otherwise a page without a bold name would be
    // blamed on the list.
    ASSERT_EQ(w.ChangedPages().size(), list->count()) << language;
    for (int page = 0; page < list->count(); ++page) {
      ASSERT_TRUE(list->item(page)->font().bold()) << page;
      // The size hint is worked out with the item's bold font. A name wider than the viewport
      // would be cut off or need scrolling.
      EXPECT_LE(list->sizeHintForIndex(list->model()->index(page, 0)).width(), list->viewport()->width())
          << list->item(page)->text().toStdString();
    }
  }
  // The language is shared by the whole process, so the tests that follow need it back.
  lang::SetCurrentLanguage(lang::kEnglish);
}

// Every control that shows a setting, and the buttons, carry a hint in both languages; the
// hint of the control under the mouse shows at the bottom; every page has its icon.
TEST_F(Options, HintsAndPageIcons) {
  TfrmOptions w(*center);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* list = FindByName<QListWidget>(w, "ListView1");
  for (int i = 0; i < list->count(); ++i) EXPECT_FALSE(list->item(i)->icon().isNull()) << i;
  const char* controls[] = {"cbCDDrive", "chkAutoCheck", "CB_Zoom", "cbMeasUnit", "SB_BkColor",
                            "cbSpineDirLeft", "cbSpineDirRight", "cbSpineDirDVD", "seMaxUndoLevel",
                            "chkClearUndoAfterSave", "seGridSize", "chkGridDots", "chkSnapToGrid",
                            "chkAllowMoveOutside", "chkSnapToEdges", "SpeedButton1", "SpeedButton2",
                            "rgDefaultLargePictureAction", "chkShowSizeWarning", "cbPrintCutLine",
                            "cbPrintFoldLine", "chkPrintBothSides", "chkPrintReverse", "chkPrintPageNumbers",
                            "rgPrintDiskLabel", "chkEnabled", "edServer", "chkTitleOnSpine", "chkNumerate",
                            "chkUseProxy", "edProxyServer", "Edit4", "Button1", "Button2", "Button3", "Button4"};
  QStringList english;
  for (const char* name : controls) {
    // Kept in the order of the controls table, so that index i finds the same control's English
    // hint after the switch.
    english << FindByName<QWidget>(w, name)->toolTip();
    EXPECT_FALSE(english.last().isEmpty()) << name;
  }
  auto* hint = FindByName<QLabel>(w, "Label5");
  // The check box lies on page 0, which must be showing for the mouse to reach it.
  w.ShowPage(0);
  QTest::mouseMove(FindByName<QWidget>(w, "chkAutoCheck"));
  EXPECT_EQ(hint->text(), FindByName<QWidget>(w, "chkAutoCheck")->toolTip());
  // Switches the language under the open dialog, so the hints must change in place without it
  // being built again.
  SwitchLanguage(lang::kSerbian);
  for (size_t i = 0; i < std::size(controls); ++i) {
    const QString serbian = FindByName<QWidget>(w, controls[i])->toolTip();
    EXPECT_FALSE(serbian.isEmpty()) << controls[i];
    // A hint that was never translated would still be filled in, so it must also differ from the
    // English one.
    EXPECT_NE(serbian, english[qsizetype(i)]) << controls[i];
  }
  SwitchLanguage(lang::kEnglish);
}

TEST_F(Options, TheDefaultTemplateIsReplacedByAnotherOnlyAndAtOnce) {
  const QString folder = GetTemplatesFolder();
  QDir().mkpath(folder);
  const auto write = [](const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  // The file name is appended directly, so the folder's path has to end with a separator.
  write(folder + "Default.vpz", "old default");
  write(folder + "Mine.vpz", "my template");
  TfrmOptions w(*center);
  // One answer for each click on SpeedButton1: the first picks the default template itself, the
  // second another file.
  testsupport::ScopedFileAnswers choose({folder + "Default.vpz", folder + "Mine.vpz"});
  // Choosing the default as its own replacement must leave it whole. A copy that removed or
  // emptied the target first would lose the template here.
  QTest::mouseClick(FindByName<QPushButton>(w, "SpeedButton1"), Qt::LeftButton);
  QFile d(folder + "Default.vpz");
  ASSERT_TRUE(d.open(QIODevice::ReadOnly));
  EXPECT_EQ(d.readAll(), "old default");
  // Closed so that the same object can open the path again and read the new content, as opening a
  // QFile that is already open fails.
  d.close();
  QTest::mouseClick(FindByName<QPushButton>(w, "SpeedButton1"), Qt::LeftButton);
  QTest::mouseClick(FindByName<QPushButton>(w, "Button2"), Qt::LeftButton);  // Cancel keeps the copy
  ASSERT_TRUE(d.open(QIODevice::ReadOnly));
  EXPECT_EQ(d.readAll(), "my template");
}

// Values outside the list go to its ends: 5000 gives index 7 and -3 gives index 0. Index 6 stands
// for 175, which is what the dialog test above expects to be stored.
TEST(OptionsZoom, StoredZoomAndListIndex) {
  EXPECT_EQ(ZoomIndexOfSetting(100), 3);
  EXPECT_EQ(ZoomSettingOfIndex(6), 175);
  EXPECT_EQ(ZoomIndexOfSetting(5000), 7);
  EXPECT_EQ(ZoomIndexOfSetting(-3), 0);
}

}  // namespace
