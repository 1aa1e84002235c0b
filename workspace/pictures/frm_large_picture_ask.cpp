/*
 * Settles what happens to a picture object whose box is larger than the part it goes on.
 * CheckLargePicture compares the sizes, moves the box to the origin, takes an action from
 * AskLargePicture and passes it to PlaceLargePicture, which sets new bounds and, for a crop, a new
 * graphic. The dialog is run only while the stored action is lpaAsk. Its closing paths all test
 * FCanClose, which Button1Click sets. LargePictureTargetArea and CoverArea do the geometry and
 * keep no state.
 */
#include "workspace/pictures/frm_large_picture_ask.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/form_teardown.h"
#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/plain_text.h"
#include "controls/themed_controls.h"
#include "core/document/cd_side.h"
#include "core/document/holed_side.h"
#include "core/objects/cd_image.h"
#include "core/settings/registry_center.h"
#include "platform/base/delphi_math.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/imaging/transforms.h"
#include "platform/lang/lang.h"

namespace {

const QString kForm = QStringLiteral("frmLargePictureAsk");

void RegisterLargePictureTexts() {
  // The static makes the lambda run once, however many dialogs are created.
  static const bool done = [] {
    lang::RegisterCaptions(kForm, {
        {"frmLargePictureAsk", "Large Picture", "Velika slika"},
        {"Label1", "Picture is larger then the label. Please, choose action to be performed.",
         "Slika je veća od nalepnice. Izaberite šta treba uraditi."},
        {"RadioGroup2", "Action", "Radnja"},
        {"CheckBox1", "Allways do the same", "Uvek uradi isto"},
        {"CheckBox1.Hint", "Do not ask again - just do the same action next time",
         "Ne pitaj ponovo - sledeći put uradi isto"},
        {"Button1", "&Ok", "&U redu"},
    });
    lang::RegisterTexts(kForm, {
        {1, "Resize (keep aspect ratio)", "Promeni veličinu (zadrži odnos)"},
        {2, "Resize", "Promeni veličinu"},
        {3, "Crop", "Iseci"},
        {4, "Leave as is", "Ostavi kako jeste"},
    });
    return true;
  }();
  (void)done;
}

}  // namespace

TfrmLargePictureAsk::TfrmLargePictureAsk(QWidget* parent) : QDialog(parent) {
  RegisterLargePictureTexts();
  setObjectName(kForm);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* main = new QVBoxLayout(this);
  auto* Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  main->addWidget(Label1);
  RadioGroup2 = new TmbTBXRadioGroup(this);
  RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
  main->addWidget(RadioGroup2, 1);
  CheckBox1 = new TmbTBXCheckBox(this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  main->addWidget(CheckBox1);
  auto* buttons = new QHBoxLayout;
  auto* Button1 = new TmbTBXButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  main->addLayout(buttons);
  ApplyTexts();
  // Has to follow ApplyTexts, which fills the items and puts back an index read from a still empty
  // group.
  RadioGroup2->SetItemIndex(0);
  resize(285, 211);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

TfrmLargePictureAsk::~TfrmLargePictureAsk() { DisconnectChildren(this); }

void TfrmLargePictureAsk::ApplyTexts() {
  ApplyFormTexts(this);
  CheckBox1->setToolTip(PlainToolTip(lang::Caption(kForm, QStringLiteral("CheckBox1.Hint"))));
  // The items are replaced on a language change, so the user's choice is read first and set again
  // afterwards.
  const int index = RadioGroup2->ItemIndex();
  QStringList items;
  for (int id = 1; id <= 4; ++id) items << lang::Text(kForm, id);
  RadioGroup2->SetItems(items);
  RadioGroup2->SetItemIndex(index);
}

void TfrmLargePictureAsk::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) ApplyTexts();
  QDialog::changeEvent(event);
}

TLargePictureAnswer TfrmLargePictureAsk::Answer() const {
  // The clamp turns "nothing selected" (-1) into item 0, so the result lies between lpaCover and
  // lpaLeave and is never lpaAsk.
  return TLargePictureAnswer(std::clamp(RadioGroup2->ItemIndex(), 0, 3) + 1);
}

void TfrmLargePictureAsk::SetAnswer(TLargePictureAnswer answer) { RadioGroup2->SetItemIndex(int(answer) - 1); }
bool TfrmLargePictureAsk::Always() const { return CheckBox1->isChecked(); }
void TfrmLargePictureAsk::SetAlways(bool on) { CheckBox1->setChecked(on); }

void TfrmLargePictureAsk::Button1Click() {
  // Set before accept(), so that a close event raised on the way out is let through.
  FCanClose = true;
  accept();
}

void TfrmLargePictureAsk::reject() {
  if (FCanClose) QDialog::reject();
}

void TfrmLargePictureAsk::closeEvent(QCloseEvent* event) {
  if (!FCanClose) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TfrmLargePictureAsk::keyPressEvent(QKeyEvent* event) {
  // Swallows Escape only; other keys, such as Enter for the default button, reach QDialog.
  if (event->key() == Qt::Key_Escape && !FCanClose) return;
  QDialog::keyPressEvent(event);
}

TRect LargePictureTargetArea(const TCDSide& side, bool noBleed) {
  TRect t = side.FRect;
  // Only a THoledSide has the margin used here. With bleed it keeps its plain rectangle, and so
  // does any other side without bleed.
  const auto* holed = dynamic_cast<const THoledSide*>(&side);
  if (noBleed) {
    if (holed) t = t.Inflate(-holed->FMargin, -holed->FMargin);
  } else if (!holed) {
    const int bleed = side.BleedPixels(100);
    t = t.Inflate(bleed, bleed);
  }
  return t;
}

// The larger of the two scale factors wins, so neither axis falls short. A 400 x 300 box on a 200
// x 200 target has factors 0.5 and 0.67: the height becomes 200, the width 267, and the 67 extra
// pixels are split, giving left -33 and right 234.
TRect CoverArea(const TRect& box, const TRect& target) {
  const int64_t w = box.Width(), h = box.Height();
  // A zero width or height would be divided by below.
  if (w * h == 0) return box;
  const int tw = target.Width(), th = target.Height();
  const double fx = double(tw) / w, fy = double(th) / h;
  int nw, nh;
  if (fx >= fy) {
    nw = tw;
    nh = qmath::RoundHalfEven(double(tw) * h / w);
  } else {
    nh = th;
    nw = qmath::RoundHalfEven(double(th) * w / h);
  }
  TRect r{target.Left, target.Top, target.Left + nw, target.Top + nh};
  // Halving drops the remainder, so an odd pixel of overflow stays on the right.
  if (const int d = r.Right - target.Right; d > 0) {
    r.Left -= d / 2;
    r.Right -= d / 2;
  }
  if (const int e = r.Bottom - target.Bottom; e > 0) {
    r.Top -= e / 2;
    r.Bottom -= e / 2;
  }
  return r;
}

TLargePictureAnswer AskLargePicture(QWidget* parent) {
  int action = settings::Get<settings::DefaultLargePictureAction>(GetSettings());
  if (action != lpaAsk) return TLargePictureAnswer(action);
  TfrmLargePictureAsk dialog(parent);
  RunModal(dialog);
  action = dialog.Answer();
  if (dialog.Always()) settings::Set<settings::DefaultLargePictureAction>(GetSettings(), action);
  return TLargePictureAnswer(action);
}

void PlaceLargePicture(TCDImage& image, const TCDSide& side, TLargePictureAnswer answer) {
  const TRect t =
      LargePictureTargetArea(side, settings::Get<settings::PrintDiskLabel>(GetSettings()) == 1);
  switch (answer) {
    case lpaCover:
      image.SetBounds(CoverArea(image.FBounds, t));
      break;
    case lpaStretch:
      image.SetBounds(t);
      break;
    case lpaCrop: {
      // The crop counts in picture pixels and keeps the top left corner. For a 600 x 600 target a
      // 1000 x 800 picture is cut to 600 x 600; max(1, ...) keeps a pixel when the target is
      // empty.
      if (const imaging::TDibGraphic* g = image.Graphic(); g && !g->Empty()) {
        const int w = std::min(g->Width(), std::max(1, t.Width()));
        const int h = std::min(g->Height(), std::max(1, t.Height()));
        if (w != g->Width() || h != g->Height()) {
          std::unique_ptr<imaging::TDibGraphic> cropped = g->Clone();
          imaging::TCropTransform::Rectangle(0, 0, w, h).Apply(*cropped);
          image.SetGraphic(std::move(cropped));
        }
      }
      image.SetBounds(t);
      break;
    }
    default: break;  // "Leave as is"
  }
}

bool CheckLargePicture(TCDImage& image, TCDSide& side, QWidget* parent) {
  const TRect box = image.FBounds;
  // An equal size counts as fitting; one longer side is enough to ask.
  if (side.FRect.Width() >= box.Width() && side.FRect.Height() >= box.Height()) return false;
  // Done before the question, so a picture that is left as it is also ends up at the part's
  // origin.
  image.SetBounds(TRect{0, 0, box.Width(), box.Height()});
  PlaceLargePicture(image, side, AskLargePicture(parent));
  return true;
}
