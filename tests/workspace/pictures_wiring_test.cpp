// The picture dialogs where the program opens them: the main window's toolbox's effects and resize
// buttons on the selected picture of its design (one undo step on OK, none on Cancel, undo brings
// the old picture back) and the large-picture question when a picture file is inserted.
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include "core/objects/cd_image.h"
#include "core/settings/registry_center.h"
#include "platform/imaging/dib_graphic.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/workspace/doc_support.h"
#include "tests/workspace/main_test_support.h"
#include "tests/workspace/pictures_support.h"
#include "workspace/editors/frm_toolbox.h"
#include "workspace/pictures/frm_img_transform.h"
#include "workspace/pictures/frm_large_picture_ask.h"
#include "workspace/pictures/frm_pic_resize.h"

using doctest::AddPicture;

namespace {

// The main window as the program makes it, with its toolbox and the design it opens with.
struct PictureWiringTest : ::testing::Test {
  // The order of these members matters: each initializer below uses the one before it, and
  // destruction runs backwards, so the window is gone before the corner it was made from.
  maintest::Corner corner;
  std::unique_ptr<TfrmVeltraneMain> window = corner.Window(false);
  // A plain pointer into the window, as is the toolbox; both are valid only while the window
  // lives.
  TfrmDoc* doc = window->GetActiveDocument();
  TfrmToolbox* toolbox = testsupport::FindByName<TfrmToolbox>(window.get(), "frmToolbox");

  // Starts each test from an unmodified design with a fresh undo history, whose count is then 1
  // for the starting state.
  void SetUp() override {
    ASSERT_NE(doc, nullptr);
    doc->SetModified(false);
    doc->StartUndoHistory();
  }
  TCDSide* Side() const { return doc->Label().CurrentSide(); }
  // Selects exactly these objects and lets the document window refresh the toolbox.
  void Select(std::initializer_list<TCDObject*> objects) {
    Side()->DeselectAll();
    for (TCDObject* o : objects) o->SetSelected(true);
    // The buttons follow the selection only after this refresh, and Click insists that its button
    // is enabled, so tests select before they click.
    doc->RefreshToolbox();
  }
  // A failed ASSERT leaves only this helper and not the calling test, which goes on to its own
  // checks.
  void Click(const char* name) {
    auto* b = testsupport::FindByName<QPushButton>(toolbox, QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isEnabled()) << name;
    b->click();
  }
  // Searches the current side anew on each call and gives null when it holds no picture. Tests use
  // it after an edit or an undo instead of relying on a pointer taken earlier.
  TCDImage* FirstPicture() {
    for (int i = 0; i < Side()->FObjects->GetCount(); ++i)
      if (auto* p = dynamic_cast<TCDImage*>(Side()->FObjects->GetItem(i))) return p;
    return nullptr;
  }
};

// Plays the user in the effects dialog. The effect has to be chosen in the list before the two
// buttons are clicked, and OK comes last because it sets the result that is returned.
int NegativeThenOk(QDialog& dialog) {
  auto& d = static_cast<TfrmImgTransform&>(dialog);
  testsupport::FindByName<QComboBox>(d, QStringLiteral("ComboBox1"))->setCurrentIndex(epNegative);
  d.Button3Click();
  d.Button1Click();
  return d.result();
}

TEST_F(PictureWiringTest, EffectsFromTheToolboxAreOneUndoStep) {
  TCDImage* picture = AddPicture(Side(), {10, 10, 74, 58});
  Select({picture});
  // Adding the picture came after the set-up, so the flag and the history are reset here;
  // otherwise the counts below would not measure the effect alone.
  doc->SetModified(false);
  doc->StartUndoHistory();
  const uint32_t before = picture->Graphic()->PixelRgb(5, 7);
  {
    testsupport::ScopedModalAnswers<QDialog> dialogs({NegativeThenOk});
    Click("btnEffects");
  }
  EXPECT_EQ(doc->UndoCount(), 2);
  EXPECT_TRUE(doc->Modified());
  // The negative turns each channel c into 255 - c, so one subtraction covers all three with no
  // borrow between them: 0x102030 becomes 0xEFDFCF.
  EXPECT_EQ(FirstPicture()->Graphic()->PixelRgb(5, 7), 0xFFFFFFu - before);
  doc->EditUndo1Execute();
  EXPECT_EQ(FirstPicture()->Graphic()->PixelRgb(5, 7), before);
}

TEST_F(PictureWiringTest, CancelledEffectsLeaveTheDesignUnmarked) {
  TCDImage* picture = AddPicture(Side(), {10, 10, 74, 58});
  Select({picture});
  doc->SetModified(false);
  doc->StartUndoHistory();
  // The design's file bytes are compared as well as the flag and the undo count, so a change that
  // was made without being reported would still show.
  const QByteArray before = doc->DesignFileBytes();
  testsupport::ScopedModalAnswers<QDialog> dialogs({[](QDialog& dialog) {
    dialog.reject();
    return dialog.result();
  }});
  Click("btnEffects");
  EXPECT_EQ(doc->UndoCount(), 1);
  EXPECT_FALSE(doc->Modified());
  EXPECT_EQ(doc->DesignFileBytes(), before);
}

TEST_F(PictureWiringTest, ResizeFromTheToolboxIsOneUndoStep) {
  TCDImage* picture = AddPicture(Side(), {10, 10, 74, 58}, 64, 48);
  Select({picture});
  doc->SetModified(false);
  doc->StartUndoHistory();
  {
    testsupport::ScopedModalAnswers<QDialog> dialogs({[](QDialog& dialog) {
      auto& d = static_cast<TfrmPicResize&>(dialog);
      // The argument 1 makes this handler halve the size: 64 x 48 becomes 32 x 24.
      d.mbTBXButton3Click(1);  // Half
      d.Button1Click();
      return d.result();
    }});
    Click("btnResize");
  }
  EXPECT_EQ(doc->UndoCount(), 2);
  EXPECT_EQ(FirstPicture()->Graphic()->Width(), 32);
  EXPECT_EQ(FirstPicture()->Graphic()->Height(), 24);
  EXPECT_EQ(FirstPicture()->FBounds.Right, 74);  // the box stays unless asked
  doc->EditUndo1Execute();
  EXPECT_EQ(FirstPicture()->Graphic()->Width(), 64);
}

TEST_F(PictureWiringTest, InsertingATooLargePictureAsksAndCrops) {
  // Zero makes the program ask, which the queued answer below relies on.
  window->RC().Values().SetValue(QStringLiteral("DefaultLargePictureAction"), 0);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("large.png"));
  const TRect part = Side()->FRect;
  QImage big(part.Width() + 200, part.Height() + 100, QImage::Format_RGB32);
  big.fill(qRgb(20, 120, 220));
  ASSERT_TRUE(big.save(file));
  testsupport::ScopedModalAnswers<QDialog> dialogs({[](QDialog& dialog) {
    auto& d = static_cast<TfrmLargePictureAsk&>(dialog);
    d.SetAnswer(lpaCrop);
    d.Button1Click();
    return d.result();
  }});
  // Taken just before the insertion, so that inserting and cropping together must add exactly one
  // undo step.
  const int steps = doc->UndoCount();
  ASSERT_TRUE(doc->InsertPictureFile(file));
  TCDImage* inserted = FirstPicture();
  ASSERT_NE(inserted, nullptr);
  // This test does not set the bleed option, so it reads the current value and works out the
  // expected area from it.
  const bool noBleed = window->RC().Values().GetInt(QStringLiteral("PrintDiskLabel")) == 1;
  const TRect target = LargePictureTargetArea(*Side(), noBleed);
  EXPECT_EQ(inserted->FBounds, target);
  // Cropping does not enlarge. If the bleed makes the target wider than the part plus 200, the
  // picture keeps its own width, hence the smaller of the two.
  EXPECT_EQ(inserted->Graphic()->Width(), std::min(big.width(), target.Width()));
  EXPECT_EQ(inserted->Graphic()->Height(), std::min(big.height(), target.Height()));
  EXPECT_EQ(doc->UndoCount(), steps + 1);
}

}  // namespace
