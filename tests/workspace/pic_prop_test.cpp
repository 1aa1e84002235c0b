// The picture properties dialog: the zoom box's rules, the box a new picture size gives, and
// the dialog's commands on a picture object (crop, flip, rotate, transparent colour, tiling,
// another picture from a file or the scanner, Apply and Cancel) against a fake document.
#include <QAction>
#include <QCoreApplication>
#include <QToolBar>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

#include "tests/support/fake_doc_context.h"

#include "core/document/cd_label.h"
#include "core/objects/cd_image.h"
#include "platform/imaging/dib_graphic.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/workspace/editors_support.h"
#include "tests/workspace/sane_support.h"
#include "workspace/document/doc_context.h"
#include "workspace/pictures/frm_choose_scanner.h"
#include "workspace/pictures/frm_pic_prop.h"
#include "workspace/pictures/pic_prop_rules.h"
#include "platform/lang/lang.h"
#include "platform/scanner/scanner.h"

using testsupport::FindByName;

namespace {

using PicDoc = testsupport::FakeDocContext;

// A 400 x 400 picture whose every pixel differs from its neighbours (red = x, green = y),
// shown in a box of 200 x 100 design pixels.
struct PictureWorld {
  edtest::ScopedProgramSettings program;
  PicDoc doc;
  TCDImage* image = nullptr;
  PictureWorld() {
    image = new TCDImage(doc.Label().GetSide(siFront));
    doc.Label().GetSide(siFront)->FObjects->Add(image);
    QImage pixels(400, 400, QImage::Format_BGR888);
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 400; ++x) pixels.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 7));
    auto g = std::make_unique<imaging::TPngGraphic>();
    g->SetImage(pixels);
    image->SetGraphic(std::move(g));
    image->FBounds = {10, 20, 210, 120};
  }
};

}  // namespace

TEST(PicPropRules, ZoomOfText) {
  struct Case {
    const char* text;
    QSize view, picture;
    double zoom;
    const char* shown;
  };
  const Case cases[] = {
      {"abc", {442, 277}, {1000, 500}, 100, "100%"},
      {"75", {442, 277}, {1000, 500}, 75, "75%"},
      {"150%", {442, 277}, {1000, 500}, 150, "150%"},
      {"Whole", {442, 277}, {1000, 500}, 44.2, "44%"},
      {"Width", {442, 277}, {200, 1000}, 221, "221%"},
      {"Whole", {442, 277}, {0, 0}, 100, "100%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const pictures::TZoomText z = pictures::ZoomOfText(QLatin1String(c.text), c.view, c.picture);
    EXPECT_NEAR(z.Zoom, c.zoom, 1e-9);
    EXPECT_EQ(z.Text, QLatin1String(c.shown));
  }
}

TEST(PicPropRules, RescaledBox) {
  // A box of 200 x 100 for a 400 x 400 picture, cropped to 100 x 100: 50 x 25.
  const TRect r = pictures::RescaledBox({10, 20, 210, 120}, {100, 100}, 0.5, 0.25);
  EXPECT_EQ(r.Left, 10);
  EXPECT_EQ(r.Top, 20);
  EXPECT_EQ(r.Width(), 50);
  EXPECT_EQ(r.Height(), 25);
}

// Opening and cancelling changes nothing and takes no undo step.
TEST(PicProp, CancelWithoutActionChangesNothing) {
  PictureWorld w;
  const imaging::TDibGraphic* before = w.image->Graphic();
  w.image->SetTransparentColor(0x00FF00);
  {
    testsupport::ScopedModalAnswer<TfrmPicProp> cancel([](TfrmPicProp&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(EditPictureProperties(*w.image, w.doc));
  }
  EXPECT_EQ(w.image->Graphic(), before);
  EXPECT_EQ(w.image->FTransparentColor, TColor(0x00FF00));
  EXPECT_EQ(w.doc.modifiedCalls, 0);
}

// Crop in select mode, then OK: the object holds the cropped picture in a box that keeps a
// picture pixel's size on the label, with one undo step.
TEST(PicProp, CropAndApply) {
  PictureWorld w;
  TfrmPicProp form(*w.image, w.doc);
  auto* crop = FindByName<QAction>(&form, "ACrop");
  form.SetSelection(QRect(0, 0, 100, 100));
  EXPECT_FALSE(crop->isEnabled());  // pan mode
  form.SetSelectMode(true);
  EXPECT_FALSE(crop->isEnabled());  // the mode change drops the band
  form.SetSelection(QRect(50, 60, 100, 100));
  EXPECT_TRUE(crop->isEnabled());
  crop->trigger();
  EXPECT_EQ(form.WorkingCopy().Width(), 100);
  EXPECT_EQ(form.WorkingCopy().PixelRgb(0, 0), 0x323C05u);  // the old (50, 60)
  EXPECT_EQ(w.doc.modifiedCalls, 0);
  form.ApplyChanges();
  EXPECT_EQ(w.image->Graphic()->Width(), 100);
  EXPECT_EQ(w.image->Graphic()->Height(), 100);
  EXPECT_EQ(w.image->ImageFormat(), imaging::kFormatPng);
  EXPECT_EQ(w.image->FBounds.Width(), 50);
  EXPECT_EQ(w.image->FBounds.Height(), 25);
  EXPECT_EQ(w.image->FBounds.Left, 10);
  EXPECT_EQ(w.doc.modifiedCalls, 1);
  EXPECT_GE(w.doc.changeNotices, 1);
}

TEST(PicProp, FlipsTheWorkingCopyOnly) {
  PictureWorld w;
  TfrmPicProp form(*w.image, w.doc);
  FindByName<QAction>(&form, "AFlipHor")->trigger();
  EXPECT_EQ(form.WorkingCopy().PixelRgb(0, 5), w.image->Graphic()->PixelRgb(399, 5));
  FindByName<QAction>(&form, "AFlipVert")->trigger();
  EXPECT_EQ(form.WorkingCopy().PixelRgb(0, 0), w.image->Graphic()->PixelRgb(399, 399));
  EXPECT_EQ(w.doc.modifiedCalls, 0);
}

// Rotation turns the object at once (kept after Cancel), with an undo step, and the working
// copy starts again from the turned picture.
TEST(PicProp, RotateActsOnTheObject) {
  PictureWorld w;
  {
    TfrmPicProp form(*w.image, w.doc);
    FindByName<QAction>(&form, "AFlipHor")->trigger();  // an unapplied edit, dropped by the turn
    FindByName<QAction>(&form, "ARotateRight")->trigger();
    EXPECT_EQ(w.image->FBounds.Width(), 100);
    EXPECT_EQ(w.image->FBounds.Height(), 200);
    EXPECT_EQ(form.WorkingCopy().PixelRgb(0, 0), w.image->Graphic()->PixelRgb(0, 0));
    EXPECT_EQ(w.doc.modifiedCalls, 1);
  }
  EXPECT_EQ(w.image->FBounds.Width(), 100);
}

// The transparent colour: "Default" leaves Transparent on while the object has none; a pixel
// picked from the picture becomes the object's colour; Transparent off clears it.
TEST(PicProp, TransparentColour) {
  PictureWorld w;
  TfrmPicProp form(*w.image, w.doc);
  auto* transparent = FindByName<QAction>(&form, "ATransparent");
  EXPECT_FALSE(transparent->isChecked());
  FindByName<QAction>(&form, "TransClrDefault")->trigger();
  EXPECT_TRUE(transparent->isChecked());
  EXPECT_EQ(w.image->FTransparentColor, TCDImage::kNoTransparentColor);

  form.TogglePickColor();
  EXPECT_TRUE(form.Picking());
  form.PictureMouseDown(QPoint(20, 30));
  EXPECT_FALSE(form.Picking());
  const uint32_t rgb = 0x141E00 | uint32_t((20 + 30) % 7);
  EXPECT_EQ(w.image->FTransparentColor, RGBValueToColor(rgb));
  EXPECT_TRUE(form.WorkingCopy().Transparent());
  EXPECT_EQ(form.WorkingCopy().TransparentColor(), rgb);

  form.ToggleTransparent();
  EXPECT_FALSE(transparent->isChecked());
  EXPECT_EQ(w.image->FTransparentColor, TCDImage::kNoTransparentColor);
  form.ToggleTile();
  EXPECT_TRUE(w.image->FTile);
}

// Another picture from a file replaces the working copy and its format; a damaged file is
// reported and changes nothing.
TEST(PicProp, OpenFile) {
  PictureWorld w;
  QTemporaryDir dir;
  const QString jpg = dir.filePath(QStringLiteral("p.jpg"));
  {
    imaging::TJpegGraphic g;
    g.NewImage(64, 32);
    g.SaveToFile(jpg);
  }
  const QString bad = dir.filePath(QStringLiteral("bad.png"));
  {
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG\r\n\x1A\n garbage");
  }
  TfrmPicProp form(*w.image, w.doc);
  {
    testsupport::ScopedFileAnswers names({jpg});
    FindByName<QAction>(&form, "AOpenFile")->trigger();
  }
  EXPECT_EQ(form.WorkingCopy().Width(), 64);
  EXPECT_EQ(form.ImageFormat(), imaging::kFormatJpeg);
  {
    testsupport::ScopedFileAnswers names({bad});
    testsupport::ScopedMessageAnswers error({dialogs::mrOk});
    FindByName<QAction>(&form, "AOpenFile")->trigger();
    EXPECT_EQ(error.types.at(0), dialogs::mtError);
  }
  EXPECT_EQ(form.WorkingCopy().Width(), 64);
  EXPECT_EQ(form.ImageFormat(), imaging::kFormatJpeg);
}

// OK after only a zoom change still writes the picture back, with one undo step.
TEST(PicProp, OkAfterZoomTakesAnUndoStep) {
  PictureWorld w;
  testsupport::ScopedModalAnswer<TfrmPicProp> ok([](TfrmPicProp& form) {
    form.AcceptZoomText(QStringLiteral("abc"));
    EXPECT_EQ(FindByName<QComboBox>(&form, "SpTBXComboBoxItem1")->currentText(), QStringLiteral("100%"));
    form.AcceptZoomText(QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(form.Zoom(), 50);
    return int(QDialog::Accepted);
  });
  EXPECT_TRUE(EditPictureProperties(*w.image, w.doc));
  EXPECT_EQ(w.doc.modifiedCalls, 1);
  EXPECT_EQ(w.image->FBounds.Width(), 200);
  EXPECT_EQ(w.image->FBounds.Height(), 100);
}

// A scanned page from SANE's test backend (sane_support.h) becomes the working copy with its
// resolution; the picture's format stays.
TEST(PicProp, ScanReplacesTheWorkingCopy) {
  sanetest::UseSaneTestBackend();
  PictureWorld w;
  testsupport::ScopedModalAnswer<TfrmChooseScanner> choose([](TfrmChooseScanner&) { return int(QDialog::Accepted); });
  {
    TfrmPicProp form(*w.image, w.doc);
    FindByName<QAction>(&form, "AScan")->trigger();
    EXPECT_NE(form.WorkingCopy().Width(), 400);
    EXPECT_DOUBLE_EQ(form.WorkingCopy().XDotsPerInch(), 300);
    EXPECT_EQ(form.ImageFormat(), imaging::kFormatPng);
  }
}

// The dialog opens wide enough that every command of its toolbar shows on the bar itself (none
// hidden behind the bar's extension button), in English and in Serbian, also when the size it
// remembers from last time is narrower (as after a switch to a language with longer captions).
TEST(PicProp, OpensWithTheWholeToolbarShown) {
  const int language = lang::CurrentLanguage();
  PictureWorld w;
  w.program.Center().Values().SetValue(QStringLiteral("PicDlgWidth"), 450);
  w.program.Center().Values().SetValue(QStringLiteral("PicDlgHeight"), 341);
  for (int l : {lang::kEnglish, lang::kSerbian}) {
    lang::SetCurrentLanguage(l);
    TfrmPicProp form(*w.image, w.doc);
    form.show();
    QCoreApplication::processEvents();
    auto* bar = FindByName<QToolBar>(&form, "SpTBXToolbar1");
    for (QAction* a : bar->actions()) {
      if (a->isSeparator()) continue;
      QWidget* item = bar->widgetForAction(a);
      ASSERT_NE(item, nullptr);
      EXPECT_TRUE(item->isVisible()) << "language " << l << ": " << a->objectName().toStdString()
                                     << " hidden, dialog " << form.width() << " wide";
    }
  }
  lang::SetCurrentLanguage(language);
}
