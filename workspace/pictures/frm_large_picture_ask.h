#pragma once
// The large-picture question ("Large Picture"), asked when a new picture object's box is larger
// than the part it goes on: cover the part keeping the ratio, stretch to it, crop to it, or
// leave the picture as it is. The answer can be remembered in the setting
// "DefaultLargePictureAction"; while that holds an action nothing is asked. The question has
// no Cancel: only OK closes it.
#include <QDialog>

#include "core/common/globals.h"

class TCDImage;
class TCDSide;
class TmbTBXCheckBox;
class TmbTBXRadioGroup;

// The actions, numbered as the setting stores them (0 = ask).
enum TLargePictureAnswer : int {
  lpaAsk = 0,
  lpaCover = 1,    // "Resize (keep aspect ratio)"
  lpaStretch = 2,  // "Resize"
  lpaCrop = 3,     // "Crop"
  lpaLeave = 4,    // "Leave as is"
};

class TfrmLargePictureAsk : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmLargePictureAsk(QWidget* parent = nullptr);
  ~TfrmLargePictureAsk() override;

  // The chosen action (the selected item + 1).
  TLargePictureAnswer Answer() const;
  void SetAnswer(TLargePictureAnswer answer);
  // "Allways do the same".
  bool Always() const;
  void SetAlways(bool on);
  // OK: the only way out.
  void Button1Click();

  // Escape and the close box do nothing until OK was clicked.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void ApplyTexts();
  bool FCanClose = false;
  TmbTBXRadioGroup* RadioGroup2 = nullptr;
  TmbTBXCheckBox* CheckBox1 = nullptr;
};

// The area a too-large picture is fitted to, in part coordinates: the part's rectangle; without
// bleed (noBleed) a disc or card part less its margin; with bleed other parts grown by their
// bleed.
TRect LargePictureTargetArea(const TCDSide& side, bool noBleed);
// A box of the given size scaled to cover the target keeping its ratio, with the overflow
// split evenly over both edges; the box unchanged when it has no area.
TRect CoverArea(const TRect& box, const TRect& target);

// Asks the question (unless the setting holds an action) for a picture whose box is larger than
// the part and places the picture by the answer; true then. False when the box fits, and then
// nothing changed. A crop builds the cropped picture before the object drops the old one.
bool CheckLargePicture(TCDImage& image, TCDSide& side, QWidget* parent = nullptr);
// The answer the question gives now (the setting's action, or the user's); stores it when
// "Allways do the same" was ticked.
TLargePictureAnswer AskLargePicture(QWidget* parent = nullptr);
// Places a picture by an action (what CheckLargePicture does after asking).
void PlaceLargePicture(TCDImage& image, const TCDSide& side, TLargePictureAnswer answer);
