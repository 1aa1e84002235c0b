#pragma once
// The picture effects dialog ("Image effects"): one of eleven effects, chosen from a list, is
// previewed at once on a thumbnail of the picture (150 pixels on its longer side); "Apply to
// original" makes it permanent on the thumbnail and the full-size working copy, and further
// effects build on the result. OK hands the working copy back; Cancel discards everything.
#include <QDialog>
#include <QSize>
#include <functional>
#include <memory>

#include "platform/imaging/dib_graphic.h"
#include "platform/imaging/effects.h"

class QLabel;
class QListWidget;
class QStackedWidget;
class TCDImage;
class TDocContext;
class TmbTBXButton;
class TmbTBXCheckBox;
class TmbTBXComboBox;
class TmbTBXProgressBar;
class TmbTBXRadioButton;
namespace editors {
class TEditorSlider;
}

// The thumbnail's size for a picture: 150 on the longer side, the other side in proportion
// (rounded half to even, never below 1); small pictures are enlarged.
QSize EffectThumbnailSize(int width, int height);

// The pages of the dialog, in the order of its effect list.
enum TEffectPage : int {
  epBrightness, epReduceColors, epSmooth, epNegative, epRotate, epSkew, epEmboss, epBlur,
  epEdge, epSharpen, epMisc,
};
constexpr int kEffectPages = epMisc + 1;

class TfrmImgTransform : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmImgTransform(QWidget* parent = nullptr);
  ~TfrmImgTransform() override;

  // Takes a copy of the picture as the working copy and makes the thumbnail from it.
  void SetPicture(const imaging::TDibGraphic& picture);

  // Runs the shown page's effect on the preview (true) or on both working copies (false).
  void RunEffect(bool preview);
  // False only when the user cancels the question about a previewed effect.
  bool ConfirmPending();
  // The effect list's change: shows its page after ConfirmPending, else goes back.
  void ComboBox1Select();
  // "Apply to original".
  void Button3Click();
  // OK: closes with OK unless the question about a previewed effect was cancelled.
  void Button1Click();

  // The working copies and the preview's picture.
  const imaging::TDibGraphic& Picture() const { return *FPicture; }
  const imaging::TDibGraphic& Thumbnail() const { return *FThumbnail; }
  const imaging::TDibGraphic& PreviewPicture() const { return *FPreview; }
  // True when no previewed effect waits to be applied.
  bool Applied() const { return FApplied; }
  // True when the rotations applied so far turned the picture's axes (an odd number of
  // quarter turns, to the nearest quarter).
  bool AxesSwapped() const { return FAxesSwapped; }
  // The seed of the random filters (Waggle, Jittery, Sandy).
  void SetSeed(uint32_t seed) { FSeed = seed; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  enum class TPost { None, Rotate, Skew };
  using TOperation = std::function<void(imaging::TDibGraphic&, const imaging::TProgressProc&)>;
  void BuildPages();
  void ApplyTexts();
  void SliderChange(int tag);
  void ApplyTransform(bool preview, const TOperation& op, TPost post);
  void PostProcess(imaging::TDibGraphic& g, TPost post) const;
  void ShowPictures();
  int CheckedIndex(const std::vector<TmbTBXRadioButton*>& group) const;

  std::unique_ptr<imaging::TDibGraphic> FPicture;    // full-size working copy
  std::unique_ptr<imaging::TDibGraphic> FThumbnail;  // working thumbnail
  std::unique_ptr<imaging::TDibGraphic> FPreview;    // what the preview view shows
  bool FApplied = true;
  bool FAxesSwapped = false;
  bool FRunning = false;
  uint32_t FSeed = 1;

  TmbTBXComboBox* ComboBox1 = nullptr;
  QStackedWidget* PageControl1 = nullptr;
  QLabel* ImageScrollBox1 = nullptr;
  QLabel* ImageScrollBox2 = nullptr;
  TmbTBXProgressBar* ProgressBar1 = nullptr;
  editors::TEditorSlider* FSliders[8] = {};  // by tag 1..7
  QLabel* FSliderValues[8] = {};
  std::vector<TmbTBXRadioButton*> FFormatRadios, FEmbossRadios, FBlurRadios, FEdgeRadios, FSharpenRadios;
  TmbTBXCheckBox* cbFormatDither = nullptr;
  QListWidget* ListBox1 = nullptr;
};

// Opens the effects dialog on a copy of picture; on OK the picture takes the working copy and
// the answer is true. axesSwapped (when given) tells whether the applied rotations turned the
// picture's axes.
bool EditPictureEffects(imaging::TDibGraphic& picture, QWidget* parent = nullptr, bool* axesSwapped = nullptr);

// The effects dialog on a picture object of a design: on OK the object takes the new picture
// (built before the old one is dropped), its box keeps the scale it had on the label (the two
// scale factors trade places when the picture's axes turned), and the design takes one undo
// step and is redrawn. False (nothing changed) on Cancel or for an object without a picture.
bool ExecuteImageEffects(TDocContext& doc, TCDImage& picture, QWidget* parent = nullptr);
