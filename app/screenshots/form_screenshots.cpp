/*
 * Photographs five windows on made-up data, once for each pairing of two themes and two languages.
 * Theme and language are set before a window is built, and the values found at the start are put
 * back at the end. The contents list and the picture dialog work on a throwaway context with a
 * label of its own, while the grid tool and the print preview use the caller's design. With every
 * action found and every save succeeding, a pass gives six pictures, 24 in all.
 */
#include "app/screenshots/shot_support.h"
#include "app/screenshots/form_screenshots.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <memory>

#include "controls/theme.h"
#include "core/common/globals.h"
#include "core/contents/contents_list.h"
#include "core/document/cd_label.h"
#include "core/document/doc_context.h"
#include "core/objects/cd_image.h"
#include "disc/ui/frm_file_list.h"
#include "disc/ui/frm_select_drive.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/lang/lang.h"
#include "printing/label_print.h"
#include "printing/print_layout.h"
#include "printing/ui/frm_grid_layout.h"
#include "printing/ui/frm_print_preview.h"
#include "workspace/pictures/frm_pic_prop.h"

namespace {

int Save(QWidget& w, const QString& folder, const QString& name) {
  return shots::SaveWidget(w, folder, name, 200);
}

// A design's context for the dialogs, without a document window: changes are only counted.
class TShotContext : public TDocContext {
 public:
  TCDLabel& Label() override { return label; }
  QString FileName() const override { return QString(); }
  // This and the overrides below drop what a dialog reports: nothing is marked, redrawn or
  // recorded, and a change lives on only in the label itself.
  void SetModified(bool) override {}
  void DesignChanged(TDocChanges) override {}
  void RedrawCurrentPart() override {}
  void ResizeCanvas() override {}
  void RefreshCommands() override {}
  void RefreshToolbox() override {}
  QWidget* DialogParent() const override { return nullptr; }
  // Answers null for every name, so a dialog run on this context has to manage without the main
  // window's actions.
  QAction* FindAction(const QString&) const override { return nullptr; }
  TCDLabel label;
};

// The contents of a data disc: two folders with files and a few files at the top.
void SampleContents(core::TFileList& list) {
  // AddFolder() answers the new folder's own list, and files added to that list land inside the
  // folder.
  core::TFileList* photos = list.AddFolder(QStringLiteral("Photos 2026"));
  for (const char* f : {"Harbour at dawn.jpg", "Lighthouse.jpg", "Old town – night.jpg"})
    photos->Add(QString::fromUtf8(f));
  core::TFileList* music = list.AddFolder(QStringLiteral("Music"));
  // Added to the list of "Music" rather than to the top one, which gives the tree a second level.
  core::TFileList* album = music->AddFolder(QStringLiteral("The Lantern Quartet – Harbour Lights"));
  for (const char* f : {"01 Northern Lights", "02 Sunčani dani", "03 Quiet Hours"}) album->Add(QString::fromUtf8(f));
  list.Add(QStringLiteral("Read me.txt"));
  list.Add(QStringLiteral("Setup.exe"));
}

// A picture of bands and a sun, width x height.
std::unique_ptr<imaging::TDibGraphic> SamplePicture(int width, int height) {
  auto g = std::make_unique<imaging::TJpegGraphic>();
  g->NewImage(width, height);
  for (int y = 0; y < height; ++y) {
    uint8_t* p = g->ScanLine(y);
    for (int x = 0; x < width; ++x) {
      // The sun stands two thirds across and half way down, with a fifth of the height as radius.
      // At 900 x 600 that is centre (600, 300) and radius 120, with the sea starting below y =
      // 400. The sun is tested first in the colours below, so it covers the sea where they
      // overlap.
      const int dx = x - width * 2 / 3, dy = y - height / 2;
      const bool sun = dx * dx + dy * dy < (height / 5) * (height / 5);
      const bool sea = y > height * 2 / 3;
      // Multiplies before dividing, because y / height alone is 0 in whole numbers. In the sky at
      // y = 300 of 600, red is 255 - 60000 / 600 = 155. The results stay within 0 to 255, so the
      // casts below lose nothing.
      const int r = sun ? 255 : sea ? 20 + 60 * y / height : 255 - 200 * y / height;
      // The remainder repeats every 40 steps and gives the sea slanting ripples between 60 and 99.
      const int gr = sun ? 210 : sea ? 60 + (x * 3 + y) % 40 : 120 - 100 * y / height;
      const int b = sun ? 60 : sea ? 120 + 80 * y / height : 80 + 120 * y / height;
      // A pixel is three bytes in the order blue, green, red.
      p[3 * x] = uint8_t(b);
      p[3 * x + 1] = uint8_t(gr);
      p[3 * x + 2] = uint8_t(r);
    }
  }
  return g;
}

// Makes new items on every call, one for each print kind from 1 to 8, so the grid and the preview
// do not share theirs.
TPrintItemArray Kinds() {
  TPrintItemArray items;
  for (int k = 1; k <= 8; ++k) items.push_back(std::make_shared<TPrintItem>(k, 0, 0, 0, PrintKindName(k)));
  return items;
}

}  // namespace

int WriteFormScreenshots(const QString& folder, TCDLabel& design) {
  QDir().mkpath(folder);
  int written = 0;
  const int language = lang::CurrentLanguage();
  const QString originalTheme = CurrentTheme().Name();
  // A fixed list instead of the machine's real drives, with one entry each of the removable,
  // optical and folder kinds.
  const QList<TDrive> drives{{QStringLiteral("/media/ana/HARBOUR"), QStringLiteral("HARBOUR (/media/ana/HARBOUR)"),
                              TDriveKind::Removable},
                             {QStringLiteral("/dev/sr0"), QStringLiteral("/dev/sr0"), TDriveKind::Optical},
                             {QStringLiteral("/home/ana/Music"), QStringLiteral("/home/ana/Music"), TDriveKind::Folder}};
  for (const QString& theme : {QStringLiteral("Vista"), QStringLiteral("Dark")}) {
    ApplyTheme(theme);
    // The Vista pictures carry no theme suffix: "select_drive_en" is Vista and
    // "select_drive_en_dark" is Dark.
    const QString t = theme == QLatin1String("Vista") ? QString() : QStringLiteral("_dark");
    for (const auto& [lang_, suffix] : {std::pair{lang::kEnglish, "_en"}, std::pair{lang::kSerbian, "_sr"}}) {
      lang::SetCurrentLanguage(lang_);
      const QString s = QString::fromLatin1(suffix) + t;
      {
        TfrmSelectDrive form(drives);
        form.SetDrive(QStringLiteral("/media/ana/HARBOUR"));
        form.SetOnlyFolders(false);
        form.SetMaxLevels(3);
        written += Save(form, folder, QStringLiteral("select_drive") + s);
      }
      {
        TShotContext doc;
        SampleContents(doc.label.FFileList);
        TfrmFileList form(doc);
        // Without the tree the window is still photographed, just not expanded. Otherwise the
        // second entry of the first top item becomes the current one.
        if (auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("TreeView1"))) {
          tree->expandAll();
          if (QTreeWidgetItem* first = tree->topLevelItem(0)) tree->setCurrentItem(first->child(1));
        }
        written += Save(form, folder, QStringLiteral("file_list") + s);
      }
      {
        TShotContext doc;
        // The picture is attached to a side of doc's label, so doc is declared first and outlives
        // it.
        TCDImage image(doc.label.CurrentSide());
        image.SetGraphic(SamplePicture(900, 600));
        // 300 x 200 has the same 3:2 shape as the 900 x 600 picture, so it is not distorted.
        image.SetBounds(TRect{20, 20, 320, 220});
        TfrmPicProp form(image, doc);
        written += Save(form, folder, QStringLiteral("picture_properties") + s);
      }
      {
        auto layout = TPrintLayout::CreateNew(QStringLiteral("Grid"), 1, 0, Kinds());
        TfrmGridLayout form(*layout, &design);
        form.ComboBox1Change();
        form.LoadFromLayout();
        written += Save(form, folder, QStringLiteral("grid_layout") + s);
      }
      {
        TfrmPrintPreview form(nullptr);
        form.resize(900, 700);
        // No separator is added between the two parts, so GetExeFolder() has to end with one.
        const QString file = GetExeFolder() + QStringLiteral("Layouts/A4 CD front insert (Hama 50432-1).xml");
        // Declared outside the try block so that the layout still exists while the pictures are
        // taken.
        std::unique_ptr<TPrintLayout> layout;
        // A layout that cannot be loaded or printed is only reported: the preview window is
        // photographed as it stands, and the run goes on.
        try {
          layout = TPrintLayout::Create(file, Kinds());
          PrintLabel(design, *layout, 1, 0, form.Preview(), TPrintContext{});
        } catch (const std::exception& e) {
          std::fprintf(stderr, "preview not printed: %s\n", e.what());
        }
        written += Save(form, folder, QStringLiteral("print_preview") + s);
        // The second picture is taken only if the form has this action, which is triggered on the
        // same preview without printing again.
        if (auto* full = form.findChild<QAction*>(QStringLiteral("AFull"))) {
          full->trigger();
          written += Save(form, folder, QStringLiteral("print_preview_full") + s);
        }
      }
    }
  }
  ApplyTheme(originalTheme);
  lang::SetCurrentLanguage(language);
  return written;
}
