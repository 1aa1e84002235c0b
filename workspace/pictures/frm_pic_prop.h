#pragma once
// The picture properties dialog ("Image Properties"): one picture of the design (a picture
// object or a part's background) edited on a working copy in a zoomable view: another picture
// from a file or a scanner, crop to a selected rectangle, flip, rotate, a transparent colour
// and tiling. OK and Apply write the working copy to the object (one undo step each) and
// rescale the object's box so that a picture pixel keeps its size on the label.
#include <QDialog>
#include <QList>
#include <QRect>
#include <functional>
#include <memory>
#include <vector>

#include "core/common/globals.h"

class QAction;
template <class Form>
struct TActionRow;
class QScrollArea;
class QToolBar;
class QToolButton;
class TCDImage;
class TDocContext;
class TmbTBXButton;
class TmbTBXComboBox;
class TmbTBXPanel;
namespace imaging {
class TDibGraphic;
}

class TfrmPicProp : public QDialog {
  Q_OBJECT
 public:
  // image and doc must outlive the dialog.
  TfrmPicProp(TCDImage& image, TDocContext& doc, QWidget* parent = nullptr);
  ~TfrmPicProp() override;

  // Writes the working copy to the object (a picture of the working format's class), rescales
  // its box, marks the picture changed, then one undo step and a redraw of the design.
  void ApplyChanges();

  // The commands of the toolbar, as the actions run them.
  void SetSelectMode(bool select);   // AModeSelect on (true) or AModeDrag on
  void SetSelection(const QRect& r);  // the rubber band, in picture pixels (select mode)
  void Crop();                        // ACrop: the working copy cut to the band
  void Flip(bool horizontal);         // AFlipHor / AFlipVert
  void Rotate(bool right);            // ARotateRight / ARotateLeft: the object itself
  void ToggleTransparent();           // ATransparent
  void ToggleTile();                  // ATile
  // The palette's colour (TColor, or TCDImage::kNoTransparentColor for "Default").
  void SetPaletteColor(TColor color);
  // Pick-from-picture (the transparent colour button's face): on or off.
  void TogglePickColor();
  // A press on the picture at a pixel (picture coordinates).
  void PictureMouseDown(QPoint pixel);
  void OpenFile();  // AOpenFile: the program's open-picture chooser
  void Scan();      // AScan: one page from the first scanner
  void Effects();   // AEffects (and a double click on the picture): the effects dialog
  // AResize: the resize dialog on the working copy (edits that changed its size applied first).
  void ResizeWorkingCopy();
  // The zoom box's text accepted.
  void AcceptZoomText(const QString& text);

  const imaging::TDibGraphic& WorkingCopy() const { return *FWork; }
  int ImageFormat() const { return FImageFormat; }
  double Zoom() const { return FZoom; }
  double ScaleX() const { return FScaleX; }
  double ScaleY() const { return FScaleY; }
  TColor PaletteColor() const { return FPaletteColor; }
  bool Picking() const { return FPicking; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  class TView;
  void ApplyTexts();
  void RefreshView();
  void UpdateCrop();
  void TransparentChanged();  // ATransparent switched (the action's state is the new one)
  void TileChanged();
  // Changes the picture inside one edit of the design: one undo step and one notice to the
  // view when change says it changed something. A picture not yet in the design is changed
  // alone (its caller records it once).
  void ChangeDesign(const std::function<bool()>& change);
  void UpdateColorButton();  // the button's swatch of the palette colour
  // The dialog's commands.
  static const std::vector<TActionRow<TfrmPicProp>>& ActionRows();

  TCDImage* FImage;
  TDocContext* FDoc;
  std::unique_ptr<imaging::TDibGraphic> FWork;  // the working copy
  int FImageFormat = 0;
  double FScaleX = 1, FScaleY = 1;
  double FZoom = 100;
  TColor FPaletteColor;
  bool FPicking = false;
  bool FInDesign = true;  // the picture is an object or a background of the design
  QRect FSelection;

  QToolBar* SpTBXToolbar1 = nullptr;
  TmbTBXComboBox* SpTBXComboBoxItem1 = nullptr;
  QToolButton* btnTransColor = nullptr;
  TmbTBXPanel* Panel1 = nullptr;
  QScrollArea* ImageScrollBox1 = nullptr;
  TView* FView = nullptr;
  QAction* AModeDrag = nullptr;
  QAction* AModeSelect = nullptr;
  QAction* AOpenFile = nullptr;
  QAction* AScan = nullptr;
  QAction* AResize = nullptr;
  QAction* ACrop = nullptr;
  QAction* ATransparent = nullptr;
  QAction* ATile = nullptr;
  QAction* AFlipHor = nullptr;
  QAction* AFlipVert = nullptr;
  QAction* ARotateRight = nullptr;
  QAction* ARotateLeft = nullptr;
  QAction* AEffects = nullptr;
  QAction* TransClrDefault = nullptr;
  QAction* TransMoreColor = nullptr;
  QList<QAction*> FActions;
  TmbTBXButton* Button1 = nullptr;
  TmbTBXButton* Button2 = nullptr;
  TmbTBXButton* Button3 = nullptr;
};

// Runs the dialog on a picture object of the design; true when it was closed with OK (the
// working copy was then written to the object).
bool EditPictureProperties(TCDImage& image, TDocContext& doc, QWidget* parent = nullptr);
