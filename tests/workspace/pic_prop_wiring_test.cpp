// The picture properties dialog where the program opens it (Object > Properties on a picture
// of a real document window, Set Background Picture): its effects and resize commands, the
// transparent colour's swatches, its size, its open-picture chooser and the scan with progress
// and Cancel; the export command's save chooser and its remembered filter.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "controls/frm_progress.h"
#include "controls/themed_controls.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/objects/cd_image.h"
#include "core/settings/registry_center.h"
#include "platform/imaging/dib_graphic.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/workspace/main_test_support.h"
#include "tests/workspace/sane_support.h"
#include "workspace/document/picture_files.h"
#include "workspace/pictures/frm_choose_scanner.h"
#include "workspace/pictures/frm_get_resolution.h"
#include "workspace/pictures/frm_img_transform.h"
#include "workspace/pictures/frm_pic_prop.h"
#include "workspace/pictures/frm_pic_resize.h"

using maintest::Corner;
using testsupport::FindByName;
using testsupport::ScopedModalAnswer;

namespace {

// Answers a modal window with f, then closes it with Cancel when f left it open (a failed
// assertion in f), so that a failing test never hangs in the window's loop.
template <class T>
std::function<void(T&)> Closing(std::function<void(T&)> f) {
  return [f = std::move(f)](T& window) {
    f(window);
    if (window.isVisible()) window.reject();
  };
}

// A main window with one design holding one picture object (80 x 60, each pixel different),
// selected, and the picture's file.
struct PictureDesign {
  Corner corner;
  std::unique_ptr<TfrmVeltraneMain> window;
  TfrmDoc* doc = nullptr;
  TCDImage* picture = nullptr;
  QString file;

  explicit PictureDesign(const std::function<void(TRegistryCenter&)>& settings = {}) {
    if (settings) {
      TRegistryCenter rc(corner.StoreFile());
      settings::SetupProgramSettings(rc);
      rc.LoadValues();
      settings(rc);
      rc.SaveValues();
    }
    window = corner.Window(true);
    doc = window->GetActiveDocument();
    file = corner.Path(QStringLiteral("picture.png"));
    QImage pixels(80, 60, QImage::Format_RGB32);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 80; ++x) pixels.setPixel(x, y, qRgb(x * 3, y * 4, 90));
    EXPECT_TRUE(pixels.save(file));
    EXPECT_TRUE(doc->InsertPictureFile(file));
    picture = dynamic_cast<TCDImage*>(doc->Label().CurrentSide()->FirstSelected());
    EXPECT_NE(picture, nullptr);
  }

  // Object > Properties from the main window's menu; answer runs on the open dialog and closes it.
  void Properties(std::function<void(TfrmPicProp&)> answer) {
    ScopedModalAnswer<TfrmPicProp> modal(Closing<TfrmPicProp>(std::move(answer)), "picture properties dialog");
    QMenu* object = FindByName<QMenu>(window, QStringLiteral("Object1"));
    ASSERT_NE(object, nullptr);
    QAction* properties = nullptr;
    for (QAction* a : object->actions())
      if (a->objectName() == QLatin1String("AProperties")) properties = a;
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(properties->isEnabled());
    properties->trigger();
  }
};

QToolBar* Toolbar(TfrmPicProp& form) { return FindByName<QToolBar>(&form, "SpTBXToolbar1"); }

// A click on the toolbar button of a command of the dialog.
void ClickCommand(TfrmPicProp& form, const char* name) {
  QAction* action = FindByName<QAction>(form, QLatin1String(name));
  ASSERT_NE(action, nullptr) << name;
  QWidget* button = Toolbar(form)->widgetForAction(action);
  ASSERT_NE(button, nullptr) << name;
  ASSERT_TRUE(button->isVisible()) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

void ClickButton(QWidget& form, const char* name) {
  auto* button = FindByName<QAbstractButton>(&form, name);
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
}

// How many pixels of the widget as it is drawn have exactly that colour.
int PixelsOf(QWidget* widget, QRgb color) {
  const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if ((shot.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF)) ++n;
  return n;
}

}  // namespace

// A double click on the picture opens the effects dialog; the negative applied there reaches
// the design on OK as one undo step.
TEST(PicPropWiring, DoubleClickRunsEffectsAndOkAppliesThem) {
  PictureDesign d;
  const uint32_t before = d.picture->Graphic()->PixelRgb(10, 20);
  const int steps = d.doc->UndoCount();
  d.Properties([&](TfrmPicProp& form) {
    {
      ScopedModalAnswer<TfrmImgTransform> effects(Closing<TfrmImgTransform>([](TfrmImgTransform& e) {
        FindByName<QComboBox>(&e, "ComboBox1")->setCurrentIndex(epNegative);
        ClickButton(e, "Button3");  // Apply to original
        ClickButton(e, "Button1");  // OK
      }), "effects dialog");
      QWidget* view = FindByName<QWidget>(&form, "ImageView");
      QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(20, 20));
    }
    EXPECT_EQ(form.WorkingCopy().PixelRgb(10, 20), 0xFFFFFFu - before);
    EXPECT_EQ(d.doc->UndoCount(), steps) << "nothing is written before OK";
    ClickButton(form, "Button1");
  });
  EXPECT_EQ(d.picture->Graphic()->PixelRgb(10, 20), 0xFFFFFFu - before);
  EXPECT_EQ(d.doc->UndoCount(), steps + 1);
}

// Resize after a crop: the crop is applied first (the resize dialog works from the object's
// box), then Half with the box following; a picture pixel keeps its size on the label.
TEST(PicPropWiring, ResizeAppliesACropFirstAndKeepsThePixelSize) {
  PictureDesign d;
  const TRect box = d.picture->FBounds;
  const double scaleX = box.Width() / 80.0, scaleY = box.Height() / 60.0;
  d.Properties([&](TfrmPicProp& form) {
    ClickCommand(form, "AModeSelect");
    QWidget* view = FindByName<QWidget>(&form, "ImageView");
    ASSERT_EQ(form.Zoom(), 100);
    // A press-move-release drag with the left button held.
    auto send = [view](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
      QMouseEvent e(type, at, view->mapToGlobal(at), button, held, {});
      QApplication::sendEvent(view, &e);
    };
    send(QEvent::MouseButtonPress, {0, 0}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {20, 20}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, {40, 40}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {40, 40}, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(form.WorkingCopy().Width(), 80);
    ClickCommand(form, "ACrop");
    ASSERT_EQ(form.WorkingCopy().Width(), 41);
    {
      ScopedModalAnswer<TfrmPicResize> resize(Closing<TfrmPicResize>([](TfrmPicResize& r) {
        ClickButton(r, "mbTBXButton2");  // Half
        FindByName<QCheckBox>(&r, "mbTBXCheckBox1")->setChecked(true);  // the box follows
        ClickButton(r, "Button1");
      }), "resize dialog");
      ClickCommand(form, "AResize");
    }
    EXPECT_EQ(form.WorkingCopy().Width(), 20);
    EXPECT_EQ(form.WorkingCopy().Height(), 20);
    ClickButton(form, "Button1");
  });
  EXPECT_EQ(d.picture->Graphic()->Width(), 20);
  EXPECT_EQ(d.picture->FBounds.Left, box.Left);
  EXPECT_EQ(d.picture->FBounds.Width(), qRound(20 * scaleX));
  EXPECT_EQ(d.picture->FBounds.Height(), qRound(20 * scaleY));
}

// Each command of the dialog that changes the picture object itself is one undo step and one
// drawing of the design.
TEST(PicPropWiring, EachChangeOfThePictureIsOneStepAndOneDrawing) {
  PictureDesign d;
  const struct {
    const char* what;
    std::function<void(TfrmPicProp&)> act;
  } rows[] = {
      {"rotate right", [](TfrmPicProp& f) { ClickCommand(f, "ARotateRight"); }},
      {"rotate left", [](TfrmPicProp& f) { ClickCommand(f, "ARotateLeft"); }},
      {"tile", [](TfrmPicProp& f) { ClickCommand(f, "ATile"); }},
      {"transparent", [](TfrmPicProp& f) { ClickCommand(f, "ATransparent"); }},
      {"default transparent colour", [](TfrmPicProp& f) { FindByName<QAction>(&f, "TransClrDefault")->trigger(); }},
      {"apply a flip", [](TfrmPicProp& f) {
         ClickCommand(f, "AFlipHor");
         ClickButton(f, "Button2");
       }},
  };
  d.Properties([&](TfrmPicProp& form) {
    for (const auto& row : rows) {
      const int steps = d.doc->UndoCount();
      const int draws = d.doc->DrawCount();
      row.act(form);
      EXPECT_EQ(d.doc->UndoCount() - steps, 1) << row.what << ": undo steps";
      EXPECT_EQ(d.doc->DrawCount() - draws, 1) << row.what << ": drawings of the design";
    }
    ClickButton(form, "Button3");
  });
}

// The palette's swatches show their colours, and the button's swatch the colour chosen; for
// "Default" it shows none.
TEST(PicPropWiring, TransparentColourSwatchesShowTheirColours) {
  PictureDesign d;
  d.Properties([&](TfrmPicProp& form) {
    auto* button = FindByName<QToolButton>(&form, "btnTransColor");
    QMenu* menu = button->menu();
    ASSERT_NE(menu, nullptr);
    constexpr QRgb kTeal = qRgb(0, 128, 128);  // the palette's fourteenth colour
    EXPECT_EQ(PixelsOf(button, kTeal), 0);
    bool opened = false;
    QTimer::singleShot(50, menu, [&] {
      opened = menu->isVisible();
      const struct {
        int index;
        QRgb colour;
      } swatches[] = {{0, qRgb(0, 0, 0)}, {2, qRgb(192, 192, 192)}, {4, qRgb(255, 0, 0)},
                      {11, qRgb(128, 128, 0)}, {13, kTeal}};
      for (const auto& s : swatches) {
        auto* swatch = FindByName<QToolButton>(menu, QStringLiteral("TransColorSwatch%1").arg(s.index));
        if (swatch == nullptr) {
          ADD_FAILURE() << "no swatch " << s.index;
          continue;
        }
        const QImage shot = swatch->grab().toImage();
        const QPoint centre(shot.width() / 2, shot.height() / 2);
        EXPECT_EQ(shot.pixel(centre) & 0xFFFFFF, s.colour & 0xFFFFFF) << "swatch " << s.index;
      }
      if (auto* teal = testsupport::TryFindByName<QToolButton>(menu, QStringLiteral("TransColorSwatch13")))
        QTest::mouseClick(teal, Qt::LeftButton);
      menu->close();  // closed by the swatch's click already
    });
    // The button's arrow opens its menu.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 3, button->height() / 2));
    EXPECT_TRUE(opened);
    EXPECT_EQ(form.PaletteColor(), TColor(0x808000));
    EXPECT_GE(PixelsOf(button, kTeal), 20) << "the button shows the chosen colour";
    FindByName<QAction>(&form, "TransClrDefault")->trigger();
    EXPECT_EQ(PixelsOf(button, kTeal), 0);
    ClickButton(form, "Button3");
  });
}

// The dialog opens at about its design size: every command fits on the toolbar as an icon,
// with its text as the tool tip.
TEST(PicPropWiring, OpensAtItsSizeWithEveryCommandOnTheToolbar) {
  PictureDesign d;
  d.Properties([&](TfrmPicProp& form) {
    EXPECT_LE(form.width(), 560);
    EXPECT_LE(form.height(), 400);
    for (const char* name : {"AModeDrag", "AModeSelect", "AOpenFile", "AScan", "AResize", "ACrop", "ATransparent",
                             "ATile", "AFlipHor", "AFlipVert", "ARotateLeft", "ARotateRight", "AEffects"}) {
      QAction* a = FindByName<QAction>(form, QLatin1String(name));
      ASSERT_NE(a, nullptr) << name;
      QWidget* button = Toolbar(form)->widgetForAction(a);
      ASSERT_NE(button, nullptr) << name;
      EXPECT_TRUE(button->isVisible()) << name;
      EXPECT_FALSE(a->toolTip().isEmpty()) << name;
      EXPECT_LE(button->width(), 40) << name << ": shown as text";
    }
    ClickButton(form, "Button3");
  });
}

// Open file uses the program's open-picture chooser with its filters and the remembered one.
TEST(PicPropWiring, OpenFileUsesTheProgramsPictureChooser) {
  PictureDesign d([](TRegistryCenter& rc) {
    rc.Values().SetValue(QStringLiteral("LastImgFilter"), picturefiles::pfPng + 1);
  });
  QImage other(30, 10, QImage::Format_RGB32);
  other.fill(qRgb(1, 2, 3));
  const QString otherFile = d.corner.Path(QStringLiteral("other.png"));
  ASSERT_TRUE(other.save(otherFile));
  d.Properties([&](TfrmPicProp& form) {
    testsupport::ScopedFileAnswers names({otherFile});
    ClickCommand(form, "AOpenFile");
    ASSERT_EQ(names.choices.size(), 1u);
    EXPECT_EQ(names.choices[0].filters, picturefiles::PictureFilters());
    EXPECT_EQ(names.choices[0].filterIndex, picturefiles::pfPng);
    EXPECT_EQ(form.WorkingCopy().Width(), 30);
    ClickButton(form, "Button3");
  });
}

// The scan runs while the window goes on: the progress window shows it come in, and its
// Cancel stops a second one without a message and without touching the picture.
TEST(PicPropWiring, ScanShowsProgressAndCancelStopsIt) {
  sanetest::UseSaneTestBackend();
  PictureDesign d;
  const auto firstScanner = [](TfrmChooseScanner& form) {
    form.Choose(0);
    return int(QDialog::Accepted);
  };
  testsupport::ScopedModalAnswers<TfrmChooseScanner> choose({firstScanner, firstScanner}, "scanner chooser");
  d.Properties([&](TfrmPicProp& form) {
    int ticks = 0, maxShown = 0;
    bool cancelled = false;
    QTimer watch;
    watch.setInterval(20);
    bool cancelNow = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      ++ticks;
      TfrmProgress* progress = ProgressWindow();
      if (progress == nullptr) return;
      auto* bar = FindByName<TmbTBXProgressBar>(progress, QStringLiteral("ProgressBar1"));
      if (bar) maxShown = std::max(maxShown, bar->Position());
      if (cancelNow && !cancelled && maxShown > 10) {
        cancelled = true;
        QTest::mouseClick(FindByName<QPushButton>(progress, "Button1"), Qt::LeftButton);
      }
    });
    watch.start();
    ClickCommand(form, "AScan");
    EXPECT_GT(ticks, 10) << "the window went on while the page came in";
    EXPECT_GT(maxShown, 50);
    const int width = form.WorkingCopy().Width();
    EXPECT_GT(width, 500) << "the whole page at 300 dots per inch";

    cancelNow = true;
    maxShown = 0;
    testsupport::ScopedMessageAnswers none({});
    ClickCommand(form, "AScan");
    EXPECT_TRUE(cancelled);
    EXPECT_LT(maxShown, 100);
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_EQ(form.WorkingCopy().Width(), width);
    ClickButton(form, "Button3");
  });
}

// The keys move an effect's slider step after step: the preview between the steps keeps the
// focus on the slider.
TEST(PicPropWiring, KeysMoveTheEffectsSliderStepByStep) {
  PictureDesign d;
  d.Properties([&](TfrmPicProp& form) {
    ScopedModalAnswer<TfrmImgTransform> effects(Closing<TfrmImgTransform>([](TfrmImgTransform& e) {
      e.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
      FindByName<QComboBox>(&e, "ComboBox1")->setCurrentIndex(epBrightness);
      QSlider* slider = nullptr;
      for (QSlider* s : e.findChildren<QSlider*>())
        if (s->isVisible() && !slider) slider = s;
      ASSERT_NE(slider, nullptr);
      slider->setFocus();
      const int start = slider->value();
      for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(QApplication::focusWidget(), slider) << "step " << i;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
      }
      EXPECT_EQ(slider->value(), start + 3 * slider->singleStep());
      EXPECT_FALSE(e.Applied()) << "the steps were previewed";
      ClickButton(e, "Button2");  // Cancel
    }), "effects dialog");
    ClickCommand(form, "AEffects");
    ClickButton(form, "Button3");
  });
}

// Set Background Picture: the dialog's Apply, transparency and colour changes record nothing
// while the new background is not yet in the design; setting it is one undo step.
TEST(PicPropWiring, SetBackgroundIsOneUndoStep) {
  PictureDesign d;
  const int steps = d.doc->UndoCount();
  testsupport::ScopedFileAnswers names({d.file});
  ScopedModalAnswer<TfrmPicProp> modal(Closing<TfrmPicProp>([&](TfrmPicProp& form) {
    ClickCommand(form, "ATransparent");
    FindByName<QAction>(&form, "TransClrDefault")->trigger();
    ClickCommand(form, "ATile");
    ClickButton(form, "Button2");  // Apply
    EXPECT_EQ(d.doc->UndoCount(), steps);
    ClickButton(form, "Button1");
  }), "picture properties dialog");
  d.window->Action(QStringLiteral("ASetBackground"))->trigger();
  ASSERT_NE(d.doc->Label().CurrentSide()->FBackground, nullptr);
  EXPECT_TRUE(d.doc->Label().CurrentSide()->FBackground->FTile);
  EXPECT_EQ(d.doc->UndoCount(), steps + 1);
  d.doc->EditUndo1Execute();
  EXPECT_EQ(d.doc->Label().CurrentSide()->FBackground, nullptr);
}

// The export's save chooser: the remembered filter is proposed, the type chosen gives a name
// without an extension its extension and format, and the filter is kept in the one encoding
// the open chooser uses.
TEST(PicPropWiring, ExportTakesTheChosenTypeAndKeepsTheFilter) {
  PictureDesign d([](TRegistryCenter& rc) {
    rc.Values().SetValue(QStringLiteral("LastImgFilter"), picturefiles::pfBitmap + 1);
  });
  ScopedModalAnswer<TfrmGetResolution> resolution([](TfrmGetResolution& form) {
    FindByName<QComboBox>(form, QStringLiteral("mbTBXComboBox1"))->setCurrentIndex(1);  // 120 dpi
    return int(QDialog::Accepted);
  });
  const QString name = d.corner.Path(QStringLiteral("front"));
  const int png = picturefiles::SaveIndexOfFilter(picturefiles::pfPng);
  {
    testsupport::ScopedFileAnswers names({name}, {png});
    d.window->Action(QStringLiteral("AExportFront"))->trigger();
    ASSERT_EQ(names.choices.size(), 1u);
    EXPECT_EQ(names.choices[0].filterIndex, picturefiles::SaveIndexOfFilter(picturefiles::pfBitmap));
    EXPECT_EQ(names.choices[0].filters, picturefiles::PictureSaveFilters());
    EXPECT_TRUE(names.choices[0].filters[0].contains(QStringLiteral("*.pdf")));
  }
  EXPECT_FALSE(QFileInfo::exists(name + QStringLiteral(".jpg")));
  QFile written(name + QStringLiteral(".png"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.read(8).startsWith("\x89PNG")) << "a PNG file";
  {
    testsupport::ScopedMessageAnswers dontSave({dialogs::mrNo}, true);  // the design is not kept
    d.window->close();
    d.window.reset();
  }
  TRegistryCenter rc(d.corner.StoreFile());
  settings::SetupProgramSettings(rc);
  rc.LoadValues();
  EXPECT_EQ(rc.Values().GetInt(QStringLiteral("LastImgFilter")), picturefiles::pfPng + 1);
}

// Closing the dialog while the zoom box holds the focus and an edited text: the box's last
// signals, sent while the window is taken down, reach nothing of the dialog (a use after free
// that the sanitizer build reports).
TEST(PicPropWiring, ClosingWithTheZoomBoxBeingEdited) {
  PictureDesign d;
  for (const char* close : {"Button1", "Button3"}) {
    SCOPED_TRACE(close);
    d.Properties([&](TfrmPicProp& form) {
      form.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
      auto* zoom = FindByName<QComboBox>(&form, "SpTBXComboBoxItem1");
      zoom->lineEdit()->setFocus();
      zoom->lineEdit()->selectAll();
      QTest::keyClicks(zoom->lineEdit(), QStringLiteral("50"));
      ClickButton(form, close);
    });
  }
  EXPECT_NE(d.picture->Graphic(), nullptr);
}
