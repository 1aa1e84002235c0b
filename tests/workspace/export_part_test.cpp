// The export resolution dialog (entries for incoming resolutions, the bleed box, OK and Cancel)
// and the export command's routine (settings in and out, the save chooser, the question before
// further booklet pages replace files, refused names, the written file opened).
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "tests/support/fake_doc_context.h"

#include "core/document/booklet.h"
#include "core/document/cd_label.h"
#include "core/settings/registry_center.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/lang/lang.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/workspace/editors_support.h"
#include "controls/themed_controls.h"
#include "workspace/document/doc_context.h"
#include "workspace/document/picture_files.h"
#include "workspace/pictures/export_part.h"
#include "workspace/pictures/frm_get_resolution.h"
#include "workspace/pictures/resolution_choice.h"

using testsupport::FindByName;

namespace {

using FakeDoc = testsupport::FakeDocContext;

// Answers the resolution dialog: the entry and the box to choose, then OK (or Cancel).
class ScopedResolutionAnswer {
 public:
  // The callback captures this and fills the members below, so the object must stay where it was
  // built while a dialog can still open. Those members are declared before answer_ and so have
  // their starting values before the callback is installed.
  ScopedResolutionAnswer(int index, bool bleed, bool ok = true)
      : answer_(
            [=, this](TfrmGetResolution& form) {
              ++asked;
              // What the dialog shows is read before the answer overwrites it, so tests can check
              // what was loaded.
              shownIndex = FindByName<QComboBox>(&form, "mbTBXComboBox1")->currentIndex();
              boxEnabled = FindByName<QCheckBox>(&form, "CheckBox1")->isEnabled();
              FindByName<QComboBox>(&form, "mbTBXComboBox1")->setCurrentIndex(index);
              // setChecked works on a disabled box too, so a test can tick one that the user could
              // not.
              FindByName<QCheckBox>(&form, "CheckBox1")->setChecked(bleed);
              return int(ok ? QDialog::Accepted : QDialog::Rejected);
            },
            "resolution dialog") {}
  int asked = 0, shownIndex = -1;
  bool boxEnabled = false;

 private:
  testsupport::ScopedModalAnswer<TfrmGetResolution> answer_;
};

// Records the files the desktop was asked to open.
class OpenedFiles : public QObject {
  Q_OBJECT
 public:
  // Qt calls the handler by its slot name, which is why the class needs Q_OBJECT and Open must be
  // a slot. While it is set, file URLs end here and no outside program is started.
  OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
  // The handler must go before the object does, or Qt would keep calling a destroyed receiver.
  ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  QStringList files;
 public slots:
  void Open(const QUrl& url) { files << url.toLocalFile(); }
};

}  // namespace

TEST(ResolutionChoice, EntriesOfResolutions) {
  // Pairs of a resolution and its list entry. A value between two entries goes up to the next one:
  // 120 is still entry 1, 121 is already entry 2. Exactly 0 means the screen entry, but -5 gives
  // entry 1, and anything above 2400 stays at the last entry, 6.
  const int cases[][2] = {{0, 0},   {-5, 1},  {1, 1},    {96, 1},   {120, 1},  {121, 2},
                          {150, 2}, {200, 2}, {300, 3},  {301, 4},  {600, 4},  {601, 5},
                          {1200, 5}, {1201, 6}, {2400, 6}, {9600, 6}};
  for (const auto& c : cases) EXPECT_EQ(pictures::ResolutionIndexOfDpi(c[0]), c[1]) << c[0];
  const int dpi[] = {0, 120, 200, 300, 600, 1200, 2400};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(pictures::DpiOfResolutionIndex(i), dpi[i]);
  // An index outside the list gives 0, the same value as the screen entry.
  EXPECT_EQ(pictures::DpiOfResolutionIndex(7), 0);
  EXPECT_EQ(pictures::DpiOfResolutionIndex(-1), 0);
}

TEST(GetResolution, DialogShowsAndReturns) {
  TfrmGetResolution form;
  auto* combo = FindByName<QComboBox>(&form, "mbTBXComboBox1");
  auto* box = FindByName<QCheckBox>(&form, "CheckBox1");
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Output resolution"));
  EXPECT_EQ(combo->count(), 7);
  EXPECT_EQ(combo->itemText(0), QStringLiteral("Screen"));
  EXPECT_EQ(combo->itemText(6), QStringLiteral("2400 DPI"));
  EXPECT_EQ(box->text(), QStringLiteral("Include 1/8\" bleed around label"));

  // 150 is not in the list, so the next higher entry is shown, and Store then returns that entry's
  // 200 rather than the 150 that went in.
  form.Load(150, false, true);
  EXPECT_EQ(combo->currentText(), QStringLiteral("200 DPI"));
  int dpi = 150;
  bool bleed = false;
  box->setChecked(true);
  form.Store(dpi, bleed);
  EXPECT_EQ(dpi, 200);
  EXPECT_TRUE(bleed);

  form.Load(0, true, false);  // the box disabled: the incoming bleed comes back
  EXPECT_EQ(combo->currentText(), QStringLiteral("Screen"));
  EXPECT_FALSE(box->isEnabled());
  box->setChecked(false);
  // The argument sets bleed to true and passes the same variable by reference. The box is unticked
  // at this point, so the check below fails if Store takes its state.
  form.Store(dpi, bleed = true);
  EXPECT_EQ(dpi, 0);
  EXPECT_TRUE(bleed);
}

TEST(GetResolution, OkAndCancel) {
  {
    // Entry 5 stands for 1200 DPI.
    ScopedResolutionAnswer answer(5, false);
    int dpi = 96;
    bool bleed = true;
    EXPECT_TRUE(GetExportResolution(dpi, bleed, true));
    EXPECT_EQ(answer.shownIndex, 1);  // 96 shows "120 DPI"
    EXPECT_EQ(dpi, 1200);
    EXPECT_FALSE(bleed);
  }
  {
    // The dialog is set to 2400 DPI without bleed before it is cancelled, so unchanged variables
    // show that those choices were thrown away.
    ScopedResolutionAnswer answer(6, false, false);
    int dpi = 300;
    bool bleed = true;
    EXPECT_FALSE(GetExportResolution(dpi, bleed, true));
    EXPECT_EQ(dpi, 300);
    EXPECT_TRUE(bleed);
  }
}

TEST(GetResolution, SerbianTexts) {
  lang::SetCurrentLanguage(lang::kSerbian);
  TfrmGetResolution form;
  // Both texts are read while Serbian is set, but checked after English is back, so a failed check
  // cannot leave the language switched for later tests.
  const QString title = form.windowTitle();
  const QString screen = FindByName<QComboBox>(&form, "mbTBXComboBox1")->itemText(0);
  lang::SetCurrentLanguage(lang::kEnglish);
  EXPECT_EQ(title, QStringLiteral("Izlazna rezolucija"));
  EXPECT_EQ(screen, QStringLiteral("Ekran"));
}

// The whole command: the remembered settings go in, the answers come back, the name without an
// extension becomes a JPEG, the part is redrawn and the file opened.
TEST(ExportPart, WritesOpensAndRemembers) {
  edtest::ScopedProgramSettings program;
  TKeyValues& settings = program.Center().Values();
  settings.SetValue(QStringLiteral("DefaultDPI"), 150);
  settings.SetValue(QStringLiteral("ExportBleed"), false);
  FakeDoc doc;
  doc.Label().SetPrintOverEdge(true);  // the front has bleed
  QTemporaryDir dir;
  OpenedFiles opened;
  // Entry 4 is 600 DPI. The remembered 150 is shown as entry 2, so both directions can be told
  // apart from the values that were there before.
  ScopedResolutionAnswer answer(4, true);
  // The chosen filter names no format and the name has no extension, so the routine has to settle
  // on one itself: front becomes front.jpg.
  testsupport::ScopedFileAnswers names({dir.filePath(QStringLiteral("front"))}, {0});  // "All"
  ASSERT_TRUE(ExportPart(doc, siFront, nullptr));
  EXPECT_EQ(answer.shownIndex, 2);
  EXPECT_TRUE(answer.boxEnabled);
  EXPECT_EQ(names.choices.at(0).caption, QStringLiteral("Export side graphic to file"));
  EXPECT_EQ(names.choices.at(0).filters, picturefiles::PictureSaveFilters());
  const QString file = dir.filePath(QStringLiteral("front.jpg"));
  imaging::TDibGraphic read;
  read.LoadFromFile(file);
  // Read from the written file, this shows that the answer reached the picture itself and not just
  // the settings.
  EXPECT_NEAR(read.XDotsPerInch(), 600, 0.05);
  EXPECT_EQ(opened.files, QStringList{file});
  EXPECT_EQ(doc.changeNotices, 1) << "the view takes its part again";
  // PartShown must be the one flag set. Exporting is not an edit, so no content change is reported
  // and no undo step is taken.
  EXPECT_EQ(doc.lastChanges, TDocChanges(TDocChange::PartShown));
  EXPECT_EQ(doc.redrawCalls, 0) << "nothing is drawn by hand";
  EXPECT_EQ(doc.modifiedCalls, 0);
  EXPECT_EQ(settings.GetInt(QStringLiteral("DefaultDPI")), 600);
  EXPECT_TRUE(settings.GetFlag(QStringLiteral("ExportBleed")));
}

// A part without bleed: the box is disabled and "ExportBleed" is left alone.
TEST(ExportPart, PartWithoutBleedKeepsTheBleedSetting) {
  edtest::ScopedProgramSettings program;
  TKeyValues& settings = program.Center().Values();
  settings.SetValue(QStringLiteral("ExportBleed"), false);
  FakeDoc doc;
  QTemporaryDir dir;
  OpenedFiles opened;
  // The answer ticks the box although it is disabled. The setting must stay false all the same,
  // while the resolution of entry 1, 120, is still remembered.
  ScopedResolutionAnswer answer(1, true);
  testsupport::ScopedFileAnswers names({dir.filePath(QStringLiteral("s.png"))});
  ASSERT_TRUE(ExportPart(doc, siSleeve, nullptr));
  EXPECT_FALSE(answer.boxEnabled);
  EXPECT_FALSE(settings.GetFlag(QStringLiteral("ExportBleed")));
  EXPECT_EQ(settings.GetInt(QStringLiteral("DefaultDPI")), 120);
}

// Further booklet pages over existing files: asked first; No writes nothing, Yes replaces.
TEST(ExportPart, AsksBeforeFurtherPagesReplaceFiles) {
  edtest::ScopedProgramSettings program;
  FakeDoc doc;
  // With a further page the export writes more than one file: the first takes the chosen name and
  // the next adds its number, as in "b (2).png". The save chooser asks about the chosen name
  // alone, so the routine has to check the others.
  doc.Label().FBooklet->AddPage();
  QTemporaryDir dir;
  OpenedFiles opened;
  const QString file = dir.filePath(QStringLiteral("b.png"));
  const QString second = dir.filePath(QStringLiteral("b (2).png"));
  {
    QFile f(second);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Four bytes, so a size of 4 later means the file is untouched and a larger one means it was
    // replaced.
    f.write("mine");
  }
  {
    ScopedResolutionAnswer answer(1, false);
    testsupport::ScopedFileAnswers names({file});
    testsupport::ScopedMessageAnswers no({dialogs::mrNo});
    EXPECT_FALSE(ExportPart(doc, siBooklet, nullptr));
    ASSERT_EQ(no.texts.size(), 1u);
    EXPECT_TRUE(no.texts[0].contains(QStringLiteral("b (2).png")));
    // The question comes before any page is written, so No leaves out even the first page, whose
    // name was free.
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(QFileInfo(second).size(), 4);
  }
  {
    // The second run gets its own set of answers, with the same files on disk as before, since the
    // first run wrote none.
    ScopedResolutionAnswer answer(1, false);
    testsupport::ScopedFileAnswers names({file});
    testsupport::ScopedMessageAnswers yes({dialogs::mrYes});
    EXPECT_TRUE(ExportPart(doc, siBooklet, nullptr));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_GT(QFileInfo(second).size(), 4);
  }
}

// A name whose extension has no writer: an error, no file, the settings unchanged.
TEST(ExportPart, RefusedNameShowsAnError) {
  edtest::ScopedProgramSettings program;
  TKeyValues& settings = program.Center().Values();
  settings.SetValue(QStringLiteral("DefaultDPI"), 300);
  FakeDoc doc;
  QTemporaryDir dir;
  OpenedFiles opened;
  // Entry 4 would store 600, so the 300 still found at the end shows that a failed export does not
  // remember its answers.
  ScopedResolutionAnswer answer(4, false);
  testsupport::ScopedFileAnswers names({dir.filePath(QStringLiteral("x.gif"))});
  testsupport::ScopedMessageAnswers error({dialogs::mrOk});
  EXPECT_FALSE(ExportPart(doc, siFront, nullptr));
  EXPECT_EQ(error.types.at(0), dialogs::mtError);
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(settings.GetInt(QStringLiteral("DefaultDPI")), 300);
  // The view is told even though the export failed, so it does not stay on the state used for
  // exporting.
  EXPECT_EQ(doc.changeNotices, 1) << "the view takes its part again";
  EXPECT_EQ(doc.redrawCalls, 0);
  EXPECT_TRUE(opened.files.isEmpty());
}

#include "export_part_test.moc"
