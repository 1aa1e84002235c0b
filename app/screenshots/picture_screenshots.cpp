/*
 * Puts one generated picture on the front of an empty label and opens three dialogs, the first two
 * of them on that picture. This is done once in the theme already in use and once more for each
 * extra theme, whose name is added to the file names. The dialogs are built after the theme is
 * applied and live only for their own picture, while label and image last for the whole run.
 */
#include "app/screenshots/shot_support.h"
#include "app/screenshots/picture_screenshots.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QListWidget>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "controls/theme.h"
#include "core/document/cd_label.h"
#include "core/objects/cd_image.h"
#include "platform/imaging/dib_graphic.h"
#include "workspace/pictures/frm_img_transform.h"
#include "workspace/pictures/frm_large_picture_ask.h"
#include "workspace/pictures/frm_pic_resize.h"

namespace {

// Each picture window is hidden again once its picture is written.
int Save(QWidget& w, const QString& folder, const QString& name) {
  const int written = shots::SaveWidget(w, folder, name);
  w.hide();
  return written;
}

// A sunset of bands and circles, 1200 x 800.
std::unique_ptr<imaging::TDibGraphic> SamplePicture() {
  auto g = std::make_unique<imaging::TJpegGraphic>();
  g->NewImage(1200, 800);
  for (int y = 0; y < 800; ++y) {
    uint8_t* p = g->ScanLine(y);
    for (int x = 0; x < 1200; ++x) {
      // The sun has its centre at (800, 420) and a radius of 150, so it reaches below the line y =
      // 520 where the sea starts. It is tested first in the colours, which keeps it whole.
      const int dx = x - 800, dy = y - 420;
      const bool sun = dx * dx + dy * dy < 150 * 150;
      const bool sea = y > 520;
      // The divisors keep each channel within a byte for all 800 rows: in the sky at y = 400, red
      // is 255 - 100 = 155, green 120 - 50 = 70 and blue 80 + 66 = 146.
      const int r = sun ? 255 : sea ? 20 + y / 20 : 255 - y / 4;
      const int gr = sun ? 210 : sea ? 60 + (x * 3 + y) % 40 : 120 - y / 8;
      const int b = sun ? 60 : sea ? 120 + y / 10 : 80 + y / 6;
      // The bytes of a pixel go blue, green, red.
      p[3 * x] = uint8_t(b);
      p[3 * x + 1] = uint8_t(gr);
      p[3 * x + 2] = uint8_t(r);
    }
  }
  return g;
}

}  // namespace

int WritePictureScreenshots(const QString& folder, const QStringList& extraThemes) {
  TCDLabel label;
  TCDImage image(label.GetSide(siFront));
  image.SetGraphic(SamplePicture());
  // A quarter of 1200 x 800 each way, so the picture keeps its shape.
  image.SetBounds(TRect{0, 0, 300, 200});
  const QString original = CurrentTheme().Name();
  // The empty first entry stands for the theme in use: nothing is applied and the names get no
  // suffix. With "Dark" as extra theme, the files are "image_effects" and "image_effects_Dark".
  QStringList themes{QString()};
  themes << extraThemes;
  int written = 0;
  for (const QString& theme : themes) {
    if (!theme.isEmpty()) ApplyTheme(theme);
    const QString suffix = theme.isEmpty() ? QString() : QStringLiteral("_") + QString(theme).replace(u' ', u'_');
    {
      TfrmImgTransform d;
      d.SetPicture(*image.Graphic());
      // The order matters: first the category, then the row in the list, then RunEffect(), so that
      // the preview shows the effect that is selected.
      if (auto* combo = d.findChild<QComboBox*>(QStringLiteral("ComboBox1"))) combo->setCurrentIndex(epMisc);
      if (auto* list = d.findChild<QListWidget*>(QStringLiteral("ListBox1"))) list->setCurrentRow(1);
      d.RunEffect(true);
      written += Save(d, folder, QStringLiteral("image_effects") + suffix);
    }
    {
      TfrmPicResize d(image, *image.Graphic());
      d.SetResolution(300);
      written += Save(d, folder, QStringLiteral("picture_resize") + suffix);
    }
    {
      TfrmLargePictureAsk d;
      written += Save(d, folder, QStringLiteral("large_picture") + suffix);
    }
  }
  // Without extra themes none was applied, so there is nothing to put back.
  if (!extraThemes.isEmpty()) ApplyTheme(original);
  return written;
}
