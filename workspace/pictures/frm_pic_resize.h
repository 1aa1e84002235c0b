#pragma once
// The picture resize dialog ("Picture resize"): suggests the pixel size that the picture's box
// on the label needs at an output resolution (never larger than the picture), lets the user
// type a size (keeping the aspect ratio or not, halving, doubling) and resamples the picture
// with the Lanczos 3 filter; the object's box can follow by the same factors. A size above the
// picture limits (30,000 pixels a side, 250 megapixels) is refused with a message.
#include <QDialog>
#include <QSize>
#include <functional>

#include "core/common/globals.h"

class QLabel;
class TCDImage;
class TDocContext;
class TmbTBXButton;
class TmbTBXCheckBox;
class TmbTBXComboBox;
class TmbTBXSpinEdit;
namespace imaging {
class TDibGraphic;
}

// The output resolution list: "Screen", 120, 200, 300, 600, 1200, 2400 dots per inch.
constexpr int kResolutionCount = 7;
// The list entry of a resolution: 0 for 0; 1 up to 120 (also below 1); 2 up to 200; 3 up to
// 300; 4 up to 600; 5 up to 1200; 6 above.
int ResolutionIndexOfDpi(int dpi);
// The dots per inch of a list entry ("Screen": the design's pixels per inch).
int DpiOfResolutionIndex(int index);
// The suggested pixel size of a picture of pictureSize shown in a box of boxSize design pixels,
// printed at dpi: the box at that resolution, but never larger than the picture (nor below 1).
QSize SuggestedPictureSize(QSize pictureSize, QSize boxSize, int dpi);

class TfrmPicResize : public QDialog {
  Q_OBJECT
 public:
  // image gives the box (and is rescaled on OK when asked); picture is the picture resized.
  // Both must outlive the dialog.
  TfrmPicResize(TCDImage& image, const imaging::TDibGraphic& picture, QWidget* parent = nullptr);
  ~TfrmPicResize() override;

  // Selects the list entry of a resolution and recomputes the suggestion.
  void SetResolution(int dpi);
  // The dots per inch of the selected entry.
  int GetResolution() const;
  // The resolution entry changed: original size, suggestion, Accept.
  void mbTBXComboBox1Change();
  // "Get from printer".
  void SpeedButton1Click();
  // "Accept": the suggestion into the size fields; the box is then left as it is.
  void mbTBXButton4Click();
  // A size field changed (width when width is true): the other follows when keeping the ratio.
  void mbTBXSpinEdit1Change(bool width);
  // Half (tag 1) and Double (tag 2).
  void mbTBXButton3Click(int tag);
  // The keep-ratio toggle: the height follows the width once.
  void mbTBXButton1Change();
  // OK: closes unless the size is above the picture limits (then a message says so).
  void Button1Click();

  QSize NewSize() const;
  void SetNewSize(QSize size);
  QSize Suggested() const { return QSize(FSuggestedWidth, FSuggestedHeight); }
  bool KeepRatio() const;
  void SetKeepRatio(bool on);
  bool ChangeBoxSize() const;
  void SetChangeBoxSize(bool on);
  QString OriginalSizeText() const;
  QString SuggestedSizeText() const;
  bool AcceptEnabled() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void ApplyTexts();

  TCDImage* FImage;
  const imaging::TDibGraphic* FPicture;
  int FSuggestedWidth = 0, FSuggestedHeight = 0;
  bool FUpdating = false;

  TmbTBXComboBox* mbTBXComboBox1 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  TmbTBXButton* mbTBXButton4 = nullptr;
  TmbTBXSpinEdit* mbTBXSpinEdit1 = nullptr;
  TmbTBXSpinEdit* mbTBXSpinEdit2 = nullptr;
  TmbTBXButton* mbTBXButton1 = nullptr;
  TmbTBXCheckBox* mbTBXCheckBox1 = nullptr;
};

// Where "Get from printer" reads the resolution (the current printer's unless replaced).
using TPrinterDpiSource = std::function<int()>;
TPrinterDpiSource SetPrinterDpiSource(TPrinterDpiSource source);

// Opens the dialog; on OK the setting "DefaultDPI" takes the resolution, the picture is
// resampled in place and, when asked, the object's box rescaled by the same factors, and the
// answer is true. It takes no undo step (the caller does).
bool ResizePicture(TCDImage& image, imaging::TDibGraphic& picture, QWidget* parent = nullptr);

// The dialog on a picture object of a design: on OK the object takes the resampled picture
// (built before the old one is dropped) and the design takes one undo step and is redrawn.
bool ExecutePictureResize(TDocContext& doc, TCDImage& image, QWidget* parent = nullptr);
