// In every named theme a disabled control is told apart from an enabled one at a glance: its
// icons, text and frame stand out far less from the surface behind them.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPixmapCache>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

#include "controls/themed_controls.h"
#include "tests/controls/flat_theme.h"

namespace {

int Luma(QRgb c) { return qGray(c); }

// The largest luma distance from Background over the pixels of Area: how strongly the
// brightest or darkest mark in it stands out.
int Contrast(const QImage& image, const QRect& area, QRgb background) {
  const QRect r = area.intersected(image.rect());
  int best = 0;
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = r.left(); x <= r.right(); ++x) best = std::max(best, std::abs(Luma(line[x]) - Luma(background)));
  }
  return best;
}

// An icon with a white half and a black half: one of them stands out on any surface.
QIcon TwoToneIcon() {
  QPixmap pm(16, 16);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.fillRect(8, 0, 8, 16, Qt::black);
  return QIcon(pm);
}

class DisabledLook : public ::testing::TestWithParam<QString> {
 protected:
  void SetUp() override { ApplyTheme(GetParam()); }
  void TearDown() override { ApplyTheme("Vista"); }
};

// Disabled marks may stand out at most this much of what the enabled ones do.
constexpr double kMostOfEnabled = 0.55;

}  // namespace

TEST_P(DisabledLook, ToolbarIconsAreDimmed) {
  QMainWindow window;
  QToolBar* bar = window.addToolBar("bar");
  QAction* on = bar->addAction(TwoToneIcon(), "On");
  QAction* off = bar->addAction(TwoToneIcon(), "Off");
  off->setEnabled(false);
  window.resize(200, 80);
  window.show();
  QApplication::processEvents();
  const QImage image = bar->grab().toImage();
  const QRect onRect = bar->widgetForAction(on)->geometry();
  const QRect offRect = bar->widgetForAction(off)->geometry();
  // The surface: the tool bar just below the buttons' icons, between the two buttons.
  const QRgb surface = image.pixel(offRect.left(), offRect.top() + 1);
  const int enabled = Contrast(image, onRect.adjusted(2, 2, -2, -2), surface);
  const int disabled = Contrast(image, offRect.adjusted(2, 2, -2, -2), surface);
  EXPECT_GT(enabled, 120) << GetParam();
  EXPECT_LE(disabled, enabled * kMostOfEnabled) << GetParam() << ": enabled " << enabled << ", disabled " << disabled;
}

TEST_P(DisabledLook, MenuIconsAreDimmed) {
  QMenu menu;
  QAction* on = menu.addAction(TwoToneIcon(), "On");
  QAction* off = menu.addAction(TwoToneIcon(), "Off");
  off->setEnabled(false);
  menu.ensurePolished();
  menu.adjustSize();
  const QImage image = menu.grab().toImage();
  const QRect onItem = menu.actionGeometry(on);
  const QRect offItem = menu.actionGeometry(off);
  // The icon column at the items' left end; the text starts after it.
  const QRect onIcon(onItem.left(), onItem.top(), 24, onItem.height());
  const QRect offIcon(offItem.left(), offItem.top(), 24, offItem.height());
  const QRgb surface = image.pixel(offItem.right() - 2, offItem.center().y());
  const int enabled = Contrast(image, onIcon, surface);
  const int disabled = Contrast(image, offIcon, surface);
  EXPECT_GT(enabled, 120) << GetParam();
  EXPECT_LE(disabled, enabled * kMostOfEnabled) << GetParam() << ": enabled " << enabled << ", disabled " << disabled;
}

// The size boxes of the size tool bar: text and frame of a disabled box are dim.
TEST_P(DisabledLook, SizeBoxesAreDimmed) {
  auto render = [](bool enabled) {
    QWidget host;
    auto* box = new TmbTBXFloatSpinEdit(&host);
    box->setDecimals(3);
    box->setRange(-10000, 10000);
    box->setValue(8.5);
    box->setGeometry(0, 0, 84, 23);
    box->setEnabled(enabled);
    host.resize(84, 23);
    host.show();
    QApplication::processEvents();
    const QImage image = box->grab().toImage();
    // The field: an empty spot right of the text, left of the step buttons.
    const QRgb field = image.pixel(56, 11);
    return Contrast(image, image.rect(), field);
  };
  const int enabled = render(true);
  const int disabled = render(false);
  EXPECT_GT(enabled, 120) << GetParam();
  EXPECT_LE(disabled, enabled * kMostOfEnabled) << GetParam() << ": enabled " << enabled << ", disabled " << disabled;
}

// A disabled slider (the toolbox's angle at 0 while no text is selected) still shows its groove:
// the half right of the handle stands out from the surface.
TEST_P(DisabledLook, SliderGrooveStaysVisible) {
  QWidget host;
  auto* slider = new QSlider(Qt::Horizontal, &host);
  slider->setRange(0, 360);
  slider->setValue(0);
  slider->setGeometry(0, 0, 140, 30);
  slider->setEnabled(false);
  host.resize(140, 30);
  host.show();
  QApplication::processEvents();
  const QImage image = slider->grab().toImage();
  const QRgb surface = image.pixel(0, 0);
  const int groove = Contrast(image, QRect(70, 0, 68, 30), surface);
  EXPECT_GE(groove, 60) << GetParam();
}

// A disabled icon follows a theme switch (no picture of the previous theme is reused).
TEST(DisabledIcon, FollowsTheThemeAfterASwitch) {
  const QIcon icon = TwoToneIcon();
  ApplyTheme("Vista");
  const QImage light = icon.pixmap(16, 16, QIcon::Disabled).toImage();
  ApplyTheme("High Contrast");
  const QImage dark = icon.pixmap(16, 16, QIcon::Disabled).toImage();
  ApplyTheme("Vista");
  // The black half sits near the light surface in the light theme and stays black on the dark one.
  EXPECT_GT(qGray(light.pixel(12, 8)), 100);
  EXPECT_LT(qGray(dark.pixel(12, 8)), 40);
}

INSTANTIATE_TEST_SUITE_P(EveryTheme, DisabledLook, ::testing::ValuesIn(ThemeNames().toVector()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                           QString name = info.param;
                           name.remove(' ');
                           return name.toStdString();
                         });
