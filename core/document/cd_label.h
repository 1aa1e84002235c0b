#pragma once
// The label document: one design made of eight parts, the eighteen size values in inches that
// shape them, the zoom of the design view and the canvas it paints on.
#include <QImage>
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/objects/cd_object.h"
#include "core/document/cd_side.h"
#include "core/contents/contents_list.h"
#include "core/common/globals.h"
#include "core/document/placed_size.h"
#include "core/stream/stream_io.h"

class TCustomFields;
class TFrontSide;
class TBackSide;
class TRoundSide;
class TDVDBox;
class TBooklet;
class TBusiness;
class TSleeve;
class TDocEdit;

// Part indexes; the label kind of print layouts is the index + 1.
enum TSideIndex : int {
  siFront = 0, siInside = 1, siBack = 2, siDisc = 3, siDVDBox = 4, siBooklet = 5,
  siBusinessCard = 6, siSleeve = 7,
};
constexpr int kSideCount = 8;

// The default size values in inches, in their stored order.
namespace label_defaults {
constexpr double FrontWidth = 4.75, FrontHeight = 4.7;
constexpr double BackWidth = 5.95, BackHeight = 4.625, BackSpineWidth = 0.25;
constexpr double DiscDiameter = 4.6, DiscHoleDiameter = 1.6;
constexpr double DVDHeight = 7.205, DVDWidth = 10.433, DVDSpineWidth = 0.315;
constexpr double BookletWidth = 4.75, BookletHeight = 4.7;
constexpr double CardWidth = 3.15, CardHeight = 2.4, CardHoleDiameter = 0.59,
                 CardCornerDiameter = 0.2;
constexpr double SleeveWidth = 4.92, SleeveHeight = 4.92;
}  // namespace label_defaults

// The size values by their stored order (TCDLabel::SizeValue, kLabelSizeValues).
enum TLabelSize : int {
  svFrontWidth, svFrontHeight, svBackWidth, svBackHeight, svBackSpineWidth, svDiscDiameter,
  svDiscHoleDiameter, svDVDHeight, svDVDWidth, svDVDSpineWidth, svBookletWidth,
  svBookletHeight, svCardWidth, svCardHeight, svCardHoleDiameter, svCardCornerDiameter,
  svSleeveWidth, svSleeveHeight,
};
inline constexpr int kLabelSizeCount = 18;

// Largest part size in inches that any design or layout may set.
constexpr double kMaxSideInches = 100.0;
// The sleeve's glue flap, in inches: a placed sleeve's height is two faces and the flap.
constexpr double kSleeveFlapInches = 0.8;
// Zoom limits in percent (output at 4800 dots per inch needs 5000).
constexpr int kMinZoom = 1;
constexpr int kMaxZoom = 5000;

// A size value a design may hold: finite, above 0 and at most kMaxSideInches.
bool IsValidSideInches(double inches);

// What changed in a label, as its observer is told.
enum class TLabelChange {
  Drawing,    // how objects or the part look (bounds, colours, order)
  Selection,  // which objects are selected
  Objects,    // objects were added or removed
  Loaded,     // the whole design was replaced (open, undo, redo)
  Stepped,    // an undo or redo replaced objects only; the history tells where (LastChange)
  Extent,     // objects may reach elsewhere (dragged): the view sizes its canvas again; a label
              // without a view has nothing to do
};

class TCDLabel {
 public:
  // A label for a view that paints on canvas (not owned), or without a view (canvas nullptr):
  // such a label is loaded, read and freed, and its redraws do nothing.
  explicit TCDLabel(canvas::Canvas* canvas = nullptr);
  ~TCDLabel();
  TCDLabel(const TCDLabel&) = delete;
  TCDLabel& operator=(const TCDLabel&) = delete;

  // Paints the current part onto the canvas; nothing without a canvas.
  void Redraw();
  // Tells the observer (FOnChange) what changed; without one, the label redraws itself (but
  // for an Extent). While an edit is open on the label (TDocEdit), the edit gathers the notice
  // instead.
  void Changed(TLabelChange kind);
  // Installs the view of the label (FOnChange); an empty function removes it.
  void SetOnChange(std::function<void(TLabelChange)> onChange);
  // Sets the zoom (kept within kMinZoom..kMaxZoom); with a canvas, clears it and rebuilds every
  // mask. The caller redraws.
  void SetZoom(int percent);
  // What lies under the canvas point on the current part (see TCDSide::ObjectAt): an object,
  // the spine text of the back inlay or the DVD box, the part itself, or nothing.
  TSideHit ObjectAt(TPoint p, TGrabHandle& handle);
  // Number of selected objects in the current part's list (the booklet's current page);
  // children of groups are not counted.
  int SelectedCount() const;
  // The part of an index; nullptr outside 0..7.
  TCDSide* GetSide(int index) const;
  // The part shown in the design view (FCurrentSide).
  TCDSide* CurrentSide() const;
  // The part's index; anything that is not front, inside, back, DVD box, booklet, business
  // card or sleeve of this label gives 3.
  int IndexOfSide(const TCDSide* side) const;
  // Renders one part for output into bitmap (replaced by a new RGB32 picture at the zoom): the
  // disc's and the card's bounding box, the booklet's first two pages side by side, the
  // sleeve's printed sheet. Every state it changes is restored, also when drawing throws.
  void RenderSide(TCDSide* side, QImage& bitmap, int zoom);
  // Recomputes every part's rectangle, the spine bounds and the margins from the size values,
  // then rebuilds the eight masks.
  void UpdateSideSizes();
  // Takes the size of one placed label into the size values. Nothing changes (false) when its
  // width or height is 0, not finite, negative or absurd, or when a sleeve is not taller than
  // its flap, or a disc's hole not smaller than the disc.
  bool ApplyPlacedItemSize(const TPlacedSize& item);
  // Takes every valid placed label size into the size values and makes the parts of the
  // placed kinds visible.
  void ApplyPrintLayout(const QVector<TPlacedSize>& items);
  // Reloads the part captions from the shared strings in the current language.
  void UpdateSideCaptions();

  // ---- contents list ----
  // Replaces the contents list by the folder tree of FDrive (an empty list when FDrive is
  // empty), folders only when FOnlyFolders, entered FMaxLevels deep. The busy cursor shows
  // meanwhile and goes again however the read ends.
  void ReadFileList();
  // Replaces the contents list by list's entries (list is left with the previous ones);
  // notifies (Drawing) when they differ.
  void TakeFileList(core::TFileList& list);
  // Draw separator lines between the list's columns; when the value changes, a label with a
  // canvas redraws.
  void SetColumnSeparators(bool value);
  // The contents list's settings. The ones that change what is drawn (columns, fonts) notify
  // (Drawing) when the value changes; the folder, folders-only and depth are read by the next
  // ReadFileList and notify nothing. Columns are kept within 1..5.
  void SetDrive(const QString& drive) { FSettings.Drive = drive; }
  void SetOnlyFolders(bool value) { FSettings.OnlyFolders = value; }
  void SetMaxLevels(int levels);
  void SetColumns(int columns);
  void SetGroupFont(const TFont& font);
  void SetItemFont(const TFont& font);
  // ---- output settings (read when printing; nothing to draw in the view) ----
  void SetCutLineStyle(uint8_t style) { FSettings.CutLineStyle = style; }
  void SetFoldLineStyle(uint8_t style) { FSettings.FoldLineStyle = style; }
  void SetPrintOverEdge(bool value) { FSettings.PrintOverEdge = value; }
  // Makes the part of that index the one shown (nothing outside 0..7). The view is not told:
  // an edit that shows another part says so (TDocChange::PartShown).
  void SetCurrentSide(int index);
  // The design's file name, or the name shown while it is untitled; nothing is told.
  void SetFileName(const QString& fileName) { FState.FileName = fileName; }
  // A size value by its index (TLabelSize); 0 outside 0..kLabelSizeCount - 1.
  double SizeValue(int index) const;
  // Stores a size value as it stands (nothing outside the indexes); the caller checks it
  // (TLabelSizeValue::Allows) and recomputes the parts (UpdateSideSizes, TDocChange::Sizes).
  void SetSizeValue(int index, double inches);

  // ---- view and output state (not part of the design; nothing is told or redrawn) ----
  // The canvas the label paints on (not owned); nullptr: none.
  void SetCanvas(canvas::Canvas* canvas) { FState.Canvas = canvas; }
  // See FViewOffset.
  void SetViewOffset(TPoint offset) { FState.ViewOffset = offset; }
  // Output: drawing for a printer or a file (white outside the parts, no view decorations).
  void SetPrinting(bool value) { FState.Printing = value; }
  // See FOutputOffset and FOutputInBands.
  void SetOutputOffset(TPoint offset) { FState.OutputOffset = offset; }
  void SetOutputInBands(bool value) { FState.OutputInBands = value; }
  // Sets the zoom alone, as it stands: no canvas is cleared and no mask rebuilt (output builds
  // the masks it draws with). The view uses SetZoom.
  void SetZoomOnly(int percent) { FState.Zoom = percent; }

  core::TFileList FFileList;  // the contents list, printed in columns on the parts

  // ---- document stream ----
  // Writes the header and the whole design at the writer's end. An undo snapshot (undo) stores
  // pictures as indexes into FImageCache, adding a copy of each picture changed since the
  // previous snapshot.
  void SaveToStream(TStreamWriter& writer, bool undo);
  QByteArray SaveToBytes(bool undo);
  // Reads a whole stream (from its first byte) into the label: a current design of version 3
  // to 5.02, or an old design (LoadFromOldStream). The stream is read into a new label first;
  // only when all of it was read does this label take the design over, keeping its canvas,
  // zoom, current part, file name and picture cache, its eight parts and their spine texts
  // (which take the content read: objects, backgrounds, sizes, flags, pages, texts). Throws TStreamError (kind ekRefused with
  // the message "File format invalid!" for a newer or foreign stream) and then leaves the
  // label as it was.
  void LoadFromStream(const QByteArray& data, bool undo);
  // Reads an old design (magic "Veltrane", up to version 2.1), in the same way.
  void LoadFromOldStream(const QByteArray& data);
  // Whether the last design read from a file had pictures refused because together they
  // decode to more than imaging::DocumentPixelBudget() (they show as empty boxes and keep their
  // bytes).
  bool PicturesRefused() const { return FPicturesRefused; }
  // The top-level object lists in the order the stream writes them (the parts', a booklet
  // page's each), with the part that owns each.
  std::vector<std::pair<TCDSide*, TCDObjectList*>> StreamedObjectLists() const;
  // Empties the picture cache and takes every picture of the design as not cached, so that the
  // next snapshot stores fresh copies.
  void ResetImageCache();
  // Copies of pictures that undo snapshots refer to by index; shared, never duplicated.
  TImageCache FImageCache;

  // The merge fields and records; renaming a field rewrites the placeholders in every text
  // of the design (every part, every booklet page, texts in groups and the spine texts).
  std::unique_ptr<TCustomFields> FCustomFields;
  std::array<QString, kSideCount> FSideCaptions;

 private:
  // The view's and the output's state, the file name and the part shown: read through the
  // names below, written through the setters above.
  struct TLabelState {
    std::function<void(TLabelChange)> OnChange;
    QString FileName;
    canvas::Canvas* Canvas = nullptr;
    TPoint ViewOffset;
    TPoint OutputOffset;
    int Zoom = 100;
    uint8_t CurrentSide = 0;
    bool Printing = false;
    bool OutputInBands = false;
  };
  TLabelState FState;
  bool FPicturesRefused = false;
  // The size values in their stored order (TLabelSize).
  std::array<double, kLabelSizeCount> FSizeValues{
      label_defaults::FrontWidth,       label_defaults::FrontHeight,
      label_defaults::BackWidth,        label_defaults::BackHeight,
      label_defaults::BackSpineWidth,   label_defaults::DiscDiameter,
      label_defaults::DiscHoleDiameter, label_defaults::DVDHeight,
      label_defaults::DVDWidth,         label_defaults::DVDSpineWidth,
      label_defaults::BookletWidth,     label_defaults::BookletHeight,
      label_defaults::CardWidth,        label_defaults::CardHeight,
      label_defaults::CardHoleDiameter, label_defaults::CardCornerDiameter,
      label_defaults::SleeveWidth,      label_defaults::SleeveHeight};

 public:
  // The view of the label: it redraws and refreshes what follows the design.
  const std::function<void(TLabelChange)>& FOnChange = FState.OnChange;
  const bool& FPrinting = FState.Printing;
  // Output drawn in bands (FOutputOffset): a picture object resamples only the rows a band
  // shows (going on from band to band, once for the job) and keeps no whole resampled picture;
  // an upright text renders only the rows a band shows.
  const bool& FOutputInBands = FState.OutputInBands;
  const QString& FFileName = FState.FileName;
  const int& FZoom = FState.Zoom;

  const double& FFrontWidth = FSizeValues[svFrontWidth];
  const double& FFrontHeight = FSizeValues[svFrontHeight];
  const double& FBackWidth = FSizeValues[svBackWidth];
  const double& FBackHeight = FSizeValues[svBackHeight];
  const double& FBackSpineWidth = FSizeValues[svBackSpineWidth];
  const double& FDiscDiameter = FSizeValues[svDiscDiameter];
  const double& FDiscHoleDiameter = FSizeValues[svDiscHoleDiameter];
  const double& FDVDHeight = FSizeValues[svDVDHeight];
  const double& FDVDWidth = FSizeValues[svDVDWidth];
  const double& FDVDSpineWidth = FSizeValues[svDVDSpineWidth];
  const double& FBookletWidth = FSizeValues[svBookletWidth];
  const double& FBookletHeight = FSizeValues[svBookletHeight];
  const double& FCardWidth = FSizeValues[svCardWidth];
  const double& FCardHeight = FSizeValues[svCardHeight];
  const double& FCardHoleDiameter = FSizeValues[svCardHoleDiameter];
  const double& FCardCornerDiameter = FSizeValues[svCardCornerDiameter];
  const double& FSleeveWidth = FSizeValues[svSleeveWidth];
  const double& FSleeveHeight = FSizeValues[svSleeveHeight];

  const uint8_t& FCurrentSide = FState.CurrentSide;  // 0..7 (SetCurrentSide)
  canvas::Canvas* const& FCanvas = FState.Canvas;  // not owned
  // The canvas point at the top-left of the canvas's picture: a view of a canvas too large to
  // hold in one picture keeps only a window of it. While the view draws (TViewDrawing), the
  // part draws and builds its mask moved back by this, so that the window lands on the
  // picture; hit tests, dragging and everything else stay in canvas coordinates. A multiple
  // of 32 pixels (patterns tied to the picture's corner keep their phase); (0, 0) when the
  // picture holds the whole canvas.
  const TPoint& FViewOffset = FState.ViewOffset;
  // The same for output (FPrinting) drawn in bands: the point of the part's output picture at
  // the top-left of the band's picture; (0, 0) when the picture holds the whole part.
  const TPoint& FOutputOffset = FState.OutputOffset;
  int FViewDrawing = 0;  // nesting depth of TViewDrawing

  int FListIndent = 10;

 private:
  // The contents list's and the output's settings: read through the names below, written
  // through their setters (SetDrive, SetColumns, ...) and by the stream.
  struct TDesignSettings {
    QString Drive;
    uint8_t MaxLevels = 3;
    uint8_t Columns = 3;
    bool OnlyFolders = false;
    TFont GroupFont;
    TFont ItemFont;
    uint8_t CutLineStyle = 0;
    uint8_t FoldLineStyle = 1;
    bool PrintOverEdge = false;
    bool ColumnSeparators = false;
  };
  TDesignSettings FSettings;

 public:
  const QString& FDrive = FSettings.Drive;
  const uint8_t& FMaxLevels = FSettings.MaxLevels;
  const uint8_t& FColumns = FSettings.Columns;
  const bool& FOnlyFolders = FSettings.OnlyFolders;
  const TFont& FGroupFont = FSettings.GroupFont;
  const TFont& FItemFont = FSettings.ItemFont;
  const uint8_t& FCutLineStyle = FSettings.CutLineStyle;
  const uint8_t& FFoldLineStyle = FSettings.FoldLineStyle;
  const bool& FPrintOverEdge = FSettings.PrintOverEdge;
  const bool& FColumnSeparators = FSettings.ColumnSeparators;

 private:
  // The eight parts by index, owned. Made last, when every other field holds its value.
  std::array<std::unique_ptr<TCDSide>, kSideCount> FSides;
  template <class T>
  T* MakeSide(int index);

 public:
  // The eight parts, made with the label and the same objects for its whole life: a load,
  // an undo and a redo only change what they hold (windows keep pointers to them).
  TFrontSide* const FFront;
  TFrontSide* const FInside;
  TBackSide* const FBack;
  TRoundSide* const FDisc;
  TDVDBox* const FDVDBox;
  TBooklet* const FBooklet;
  TBusiness* const FBusinessCard;
  TSleeve* const FSleeve;

 private:
  friend class TLabelStreamer;
  friend class TDocEdit;
  TDocEdit* FOpenEdit = nullptr;  // the outermost edit open on the label, not owned
  // The rectangles, spine bounds and margins from the size values (no masks).
  void ComputeSideRects();
  // Fills the canvas's clip rectangle with white (output) or the design background.
  void ClearCanvas();
  // Stores a valid placed size by kind; false when refused.
  bool StorePlacedSize(int kind, double widthInches, double heightInches);
  // The contents list flows onto the parts here (not on the disc and the business card).
  void DrawContentsList(TCDSide* side, int index);
  // Hands every text of the design to the rewrite (merge-field renames).
  void RewriteTexts(const TCDObject::TRichTextRewrite& rewrite);
  // The spine text of the back inlay and the DVD box.
  void DrawSpine(TCDSide* side, canvas::Canvas& canvas, int zoom);
};

// Marks the time the label draws for its view (a redraw, a part's mask): parts draw and mask
// moved back by the label's FViewOffset; output (FPrinting) by its FOutputOffset.
class TViewDrawing {
 public:
  explicit TViewDrawing(TCDLabel* label) : label_(label) {
    if (label_ != nullptr) ++label_->FViewDrawing;
  }
  ~TViewDrawing() {
    if (label_ != nullptr) --label_->FViewDrawing;
  }
  TViewDrawing(const TViewDrawing&) = delete;
  TViewDrawing& operator=(const TViewDrawing&) = delete;

 private:
  TCDLabel* label_;
};
