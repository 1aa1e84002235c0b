#pragma once
// The common behaviour of the eight parts of a label: rectangle and origin, background colour
// and picture, bleed, painting in the design view and for output, the clip mask that keeps the
// objects inside the label's shape, the extent of the drawing and the grid dots.
#include <QImage>
#include <QString>
#include <QVector>
#include <memory>
#include <vector>

#include "core/objects/cd_image.h"
#include "core/objects/cd_object.h"
#include "core/common/globals.h"

class TCDLabel;
class TCDObjectGroup;
class TStreamReader;
class TStreamWriter;

using TArrayOfInteger = std::vector<int>;

// What lies under a canvas point of a side: an object of its list, the side's spine text (back
// inlay and DVD box), the side itself (empty space) or nothing (outside the side).
struct TSideHit {
  enum TKind { hkNone, hkSide, hkObject, hkSpine };
  TKind Kind = hkNone;
  TCDObject* Object = nullptr;  // the object or the spine text; nullptr otherwise
  TCDSide* Side = nullptr;      // the side that answered; nullptr for nothing

  explicit operator bool() const { return Kind != hkNone; }
};

// Largest canvas extent (pixels a side) and mask area that any value of a design can ask for.
constexpr int kMaxCanvasSide = 30000;
constexpr int64_t kMaxMaskPixels = 250'000'000;

class TCDSide {
 public:
  explicit TCDSide(TCDLabel* label);
  virtual ~TCDSide();
  TCDSide(const TCDSide&) = delete;
  TCDSide& operator=(const TCDSide&) = delete;

  // ---- virtual operations (the kinds override these) ----
  // The label's caption for this part.
  virtual QString GetCaption() const;
  // The caption under the part in the design view.
  virtual void DrawCaption(canvas::Canvas& canvas, int zoom);
  // The dotted grey frame of the bleed in the design view.
  virtual void DrawBleedFrame(canvas::Canvas& canvas, int zoom);
  // The part's shadow, surface and frame (design view) or its surface (output).
  virtual void Paint(canvas::Canvas& canvas, int zoom);
  // The background picture, stretched over the part (and its bleed).
  virtual void DrawBackground(canvas::Canvas& canvas, int zoom);
  // Gives the background picture the bounds it is drawn in (the part, with its bleed; the
  // back's background between the spines when it skips them).
  virtual void PlaceBackground();
  // Grid dots, the objects back to front, and the selection marks.
  virtual void DrawObjects(canvas::Canvas& canvas, int zoom);
  // What lies under the canvas point p: the frontmost object hit, except that a selected
  // object that is hit wins over unselected ones above it; else the side when p lies on it
  // (edges included); else nothing. Handle is the grab handle the object reported (ghBody for
  // anything else).
  virtual TSideHit ObjectAt(TPoint p, TGrabHandle& handle);
  // Selects or deselects every object of the current list (not the children of groups).
  virtual void SelectAll();
  virtual void DeselectAll();
  // The lines an edge snaps to, in side coordinates at the label's zoom: the part's edges and,
  // with bleed, the bleed's edges; kinds add their spine edges and fold lines.
  virtual void GetSnapLines(TArrayOfInteger& lefts, TArrayOfInteger& rights,
                            TArrayOfInteger& tops, TArrayOfInteger& bottoms) const;
  // Rebuilds FMask for the label's zoom, canvas and output mode.
  virtual void BuildMask();
  // Frees what the background and the pictures among the objects keep for output (their
  // resampled pictures), once the output that needed it is done.
  void DropOutputPictures();
  virtual double GetWidthInches() const;
  virtual double GetHeightInches() const;
  // The part's record of the document stream: Byte visible, Byte draw list, Int32 background
  // colour, the background picture, the objects. Reading replaces the objects and the
  // background.
  virtual void SaveToStream(TStreamWriter& writer);
  virtual void LoadFromStream(TStreamReader& reader);
  // The old format's record: colour, background picture, objects.
  virtual void LoadFromOldStream(TStreamReader& reader);
  // Every picture of the part is taken as not cached (the picture cache was emptied).
  virtual void InvalidateImageCache();
  // Takes over what source (the same part of another label, just read) holds: its objects
  // (pages, spine text), background picture and colour, rectangle and flags. This part stays
  // the same object, with its label, origin and mask; it frees what it held, and source is
  // left without objects and background.
  virtual void TakeOver(TCDSide& source);

  // ---- export ----
  // Writes the part (every page of the booklet) to a picture file in the format of its
  // extension (ExportFormatOfFileName) at dpi dots per inch (0: the screen's) and marks the file
  // with that resolution: rendered as for output at min(dpi, 600), then enlarged to dpi, the
  // rows streaming into the file where the format allows. WithBleed adds the part's bleed;
  // without it the disc and the card lose their margin. The sleeve becomes its printed sheet.
  // A TIFF file takes the booklet's further pages as pages; other formats write them to files
  // of their own (ExportFileNames). ShowProgress shows options.Progress with two steps a page,
  // and its Cancel stops the export after the current step (files written stay). Returns false
  // when cancelled. Throws EExportError before writing anything when the name or a further
  // file is refused, and EImageError for failed writes. The design's zoom, canvas, current
  // part and page, bleed flag and origins are as they were afterwards, also after an error.
  bool ExportToFile(const QString& fileName, int dpi, bool withBleed, bool showProgress,
                    const struct TExportOptions& options);
  // The same without a progress window to show (the model has none of its own).
  bool ExportToFile(const QString& fileName, int dpi, bool withBleed, bool showProgress);

  // ---- geometry ----
  // The bleed at a zoom: 12 design pixels (0.125 in) x zoom / 100, rounded half to even; 0 when
  // the label prints without bleed, and always 0 on the booklet and the sleeve.
  int BleedPixels(double zoom) const;
  bool HasBleed() const { return BleedPixels(100) > 0; }
  // The zoom the part is drawn at: the label's; 100 for a part without a label.
  int Zoom() const;
  // The zoomed origin; while the label draws for its view, less the view's offset (ViewShift).
  TPoint GetZoomedOrigin() const;
  TRect GetZoomedRect() const;
  // What drawing subtracts from canvas coordinates while the label draws (TViewDrawing): the
  // label's FViewOffset, for output its FOutputOffset; else (0, 0).
  TPoint ViewShift() const;
  // Lower-right corner of the canvas area the part and its objects need at the label's zoom
  // (shadowed objects include their shadow), less ViewShift. Computed in 64 bits and kept
  // within -kMaxCanvasSide..kMaxCanvasSide.
  void GetExtent(int& right, int& bottom) const;

  // ---- selection ----
  // Selects exactly the objects whose canvas rectangle lies inside r (edges included), then
  // the label redraws.
  void SelectInRect(const TRect& r);
  // The first selected object, back to front; nullptr when none.
  TCDObject* FirstSelected() const;
  // Number of selected objects of the current list (children of groups not counted).
  int SelectedCount() const;
  // Locks or unlocks every selected object.
  void LockSelected(bool value);
  // Frees every selected object (from the front to the back), then the label redraws.
  void DeleteSelected();
  // Puts new objects of the part on top of its current list (the booklet's current page) in
  // their order, and makes them the selection; the label is told (Objects).
  void AddSelected(std::vector<std::unique_ptr<TCDObject>> objects);
  // The same for one object; answers it.
  TCDObject* AddSelected(std::unique_ptr<TCDObject> object);
  // Moves the selected objects of the current list into a new group on top of it, which
  // becomes the selection; the label is told (Objects). Nothing changes (nullptr) with fewer
  // than two selected.
  TCDObjectGroup* GroupSelected();
  // Puts the objects of a group of the current list back at its place, selected, and frees the
  // group; the label is told (Objects). Nothing happens to a group the list does not hold.
  void Ungroup(TCDObjectGroup& group);

  // ---- dragging ----
  // Starts a drag of the selection: every selected object remembers its canvas rectangle, and
  // FDragChanged is cleared.
  void BeginDrag();
  // Drags the selection's handle (0: the selection itself) to the canvas point (x, y), with
  // press the point where the drag began. Snaps to the edges and the grid as the settings
  // "SnapToEdges", "SnapToGrid" and "GridSize" ask, alt turning edge snapping on or every
  // snapping off; then every selected object is dragged and the label redraws.
  void MoveSelection(TGrabHandle handle, int x, int y, TPoint press, bool keepAspect, bool alt);
  // Ends the drag of the selection.
  void EndDrag();

  // Sets the background picture (nullptr: none); returns the previous one to the caller.
  std::unique_ptr<TCDImage> SetBackground(std::unique_ptr<TCDImage> picture);
  // Sets the background colour and redraws the label.
  void SetBackgroundColor(TColor color);
  // Whether the part is one of the design's (printed, listed, shown in the view commands). The
  // view is not told: an edit that shows or hides parts says so (TDocChange::Sizes).
  void SetVisible(bool value) { FFlags.Visible = value; }
  // Whether the contents list flows onto the part; notifies (Drawing) when it changes.
  void SetDrawList(bool value);
  // Whether the background picture leaves the spines free; notifies (Drawing) when it changes.
  void SetBackgroundSkipsSpines(bool value);

  // The grid step in canvas pixels for a grid size at a zoom; 0 when there is no usable grid
  // (size or zoom not positive, or a step below one pixel).
  static int GridStep(int gridSize, int zoom);
  // How far an edge moves to land on the nearest grid line (half to even); 0 without a grid.
  static int GridSnapOffset(int edge, int step);

  // ---- fields ----
  // The objects drawn: FOwnObjects, or the booklet's current page. Not owned.
  TCDObjectList* FObjects = nullptr;
  TColor FBackgroundColor = canvas::clWhite;
  std::unique_ptr<TCDImage> FBackground;  // background picture, or none
  QImage FMask;  // canvas::NewMask format: black = label area, white = outside
  TRect FRect;    // (0, 0, width, height) in design pixels
  TPoint FOrigin;  // position on the canvas in design pixels
  TCDLabel* FLabel = nullptr;  // not owned
  bool FDragChanged = false;

 protected:
  // The part's flags: read through the names below, written through their setters and by the
  // stream.
  struct TSideFlags {
    bool Visible = true;
    bool DrawList = true;
    bool BackgroundSkipsSpines = false;
  };
  TSideFlags FFlags;

 public:
  const bool& FVisible = FFlags.Visible;
  const bool& FDrawList = FFlags.DrawList;
  const bool& FBackgroundSkipsSpines = FFlags.BackgroundSkipsSpines;

 protected:
  friend class TLabelStreamer;
  friend class TCDImage;  // a picture made the background sets whether it skips the spines
  bool Printing() const;
  // Fills a mask with the outside pattern: the faint 4 x 4 pattern in the design view (black
  // at (0, 0) and (2, 2) of each tile), all white for output.
  void FillMaskOutside(canvas::Canvas& maskCanvas) const;
  // The mask's size for the part (the canvas's clip rectangle or the part, and the extent),
  // capped.
  QSize MaskSize(int extraWidth, int extraHeight) const;
  // TakeOver without the objects: background picture and colour, rectangle and flags.
  void TakeOverSideFields(TCDSide& source);

  std::unique_ptr<TCDObjectList> FOwnObjects;  // the part's own objects, owned
};

// Each channel times factor, rounded half to even (system colours resolved); black gives
// $303030.
TColor DarkenColor(TColor color, double factor);
// The offset of a part's drop shadow in the design view: zoom x 3 div 100.
int ShadowOffset(int zoom);
// Black on light colours, white on dark ones: black when 2 x red + 5 x green + blue >= 1024.
TColor GridDotColor(TColor color);
// The grid dots of a part (design view with the setting "GridDots" only), each pixel turned to
// GridDotColor of itself.
void DrawGridDots(const TCDSide& side, canvas::Canvas& canvas, int zoom);
