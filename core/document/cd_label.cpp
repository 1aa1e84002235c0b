/*
 * Owns the sides of a label, turns their sizes in inches into pixel rectangles and masks, and
 * draws them as surface, background, file list, objects and spine, in that order. View and picture
 * output share one state of canvas, zoom and printing flag; RenderSide borrows it and a guard
 * object puts it back. Setters of fonts, columns and separators report through Changed, while size
 * setters merely store, so UpdateSideSizes has to follow them before rectangles and masks match
 * the new sizes.
 */
#include "core/document/cd_label.h"

#include "core/document/doc_edit.h"

#include <algorithm>
#include <cmath>

#include "core/document/back_side.h"
#include "core/document/booklet.h"
#include "core/document/business.h"
#include "core/document/custom_fields.h"
#include "core/contents/contents_on_parts.h"
#include "core/document/dvd_box.h"
#include "core/document/front_side.h"
#include "core/document/label_host.h"
#include "core/document/round_side.h"
#include "core/document/sleeve.h"
#include "platform/canvas/mask.h"

// The finite test turns away NaN and infinities; zero and negative sizes fail too, while the upper
// limit itself passes.
bool IsValidSideInches(double inches) {
  return std::isfinite(inches) && inches > 0.0 && inches <= kMaxSideInches;
}

// The side's constructor receives a label that is still being built, so it may read only members
// initialised before the side fields. The returned pointer stays valid as long as FSides holds the
// side.
template <class T>
T* TCDLabel::MakeSide(int index) {
  auto side = std::make_unique<T>(this);
  T* raw = side.get();
  FSides[static_cast<size_t>(index)] = std::move(side);
  return raw;
}

// The parts are made in the order of their fields: front, inside, back, disc, DVD box,
// booklet, business card, sleeve.
TCDLabel::TCDLabel(canvas::Canvas* canvas)
    : FCustomFields(std::make_unique<TCustomFields>(this)),
      FFront(MakeSide<TFrontSide>(siFront)), FInside(MakeSide<TFrontSide>(siInside)),
      FBack(MakeSide<TBackSide>(siBack)), FDisc(MakeSide<TRoundSide>(siDisc)),
      FDVDBox(MakeSide<TDVDBox>(siDVDBox)), FBooklet(MakeSide<TBooklet>(siBooklet)),
      FBusinessCard(MakeSide<TBusiness>(siBusinessCard)), FSleeve(MakeSide<TSleeve>(siSleeve)) {
  FState.Canvas = canvas;
  // The callback keeps this label's address, so a rewrite started by the custom fields reaches the
  // texts on the sides.
  FCustomFields->SetTextRewriter(
      [this](const TCustomFields::TRewrite& rewrite) { RewriteTexts(rewrite); });
  FSettings.ItemFont.Name = QStringLiteral("Arial");
  FSettings.ItemFont.Size = 10;
  FSettings.ItemFont.Charset = 1;
  FSettings.ItemFont.Color = canvas::clBlack;
  FSettings.ItemFont.Style = 0;
  // Copied once the item font is complete, so the two start out alike except for the bold style.
  FSettings.GroupFont = FSettings.ItemFont;
  FSettings.GroupFont.Style = canvas::fsBold;
  // Only a label with a view sets its sides off from the canvas corner.
  if (canvas != nullptr)
    for (int i = 0; i < kSideCount; ++i) GetSide(i)->FOrigin = {20, 20};
  ComputeSideRects();
  UpdateSideCaptions();
}

TCDLabel::~TCDLabel() = default;

TSideHit TCDLabel::ObjectAt(TPoint p, TGrabHandle& handle) {
  return CurrentSide()->ObjectAt(p, handle);
}

int TCDLabel::SelectedCount() const { return CurrentSide()->SelectedCount(); }

// Applies a rewrite to the objects of the whole label, not just the current side. The booklet is
// walked page by page because FObjects reaches only its current page, and the spines are passed
// separately because they lie in no list. No change is reported from here.
void TCDLabel::RewriteTexts(const TCDObject::TRichTextRewrite& rewrite) {
  const auto rewriteList = [&rewrite](const TCDObjectList* list) {
    if (list == nullptr) return;
    for (TCDObject* obj : list->FList) obj->RewriteRichText(rewrite);
  };
  for (int i : {siFront, siInside, siBack, siDisc, siDVDBox, siBooklet, siBusinessCard, siSleeve}) {
    TCDSide* side = GetSide(i);
    if (side == FBooklet) {
      for (const auto& page : FBooklet->FPages) rewriteList(page.get());
    } else {
      rewriteList(side->FObjects);
    }
  }
  if (FBack->FSpine) FBack->FSpine->RewriteRichText(rewrite);
  if (FDVDBox->FSpine) FDVDBox->FSpine->RewriteRichText(rewrite);
}

TCDSide* TCDLabel::GetSide(int index) const {
  if (index < 0 || index >= kSideCount) return nullptr;
  return FSides[static_cast<size_t>(index)].get();
}

// Falls back to the disc when the stored index names no side, so callers need no null test.
TCDSide* TCDLabel::CurrentSide() const {
  TCDSide* side = GetSide(FCurrentSide);
  return side != nullptr ? side : FDisc;
}

// A null or foreign side also answers siDisc, so the result can always be used as an index but
// does not prove that the side was found.
int TCDLabel::IndexOfSide(const TCDSide* side) const {
  if (side == nullptr) return siDisc;
  for (int i = 0; i < kSideCount; ++i)
    if (i != siDisc && GetSide(i) == side) return i;
  return siDisc;
}

void TCDLabel::UpdateSideCaptions() {
  // The string number follows the side index: side 0 takes string 19, side 3 takes 22. Reordering
  // the sides would mix up the captions.
  for (int i = 0; i < kSideCount; ++i)
    FSideCaptions[static_cast<size_t>(i)] = LabelHost().CommonString(19 + i);
}

// Leaves the brush solid and in the background colour, so code that needs another colour must set
// it afterwards, as SetZoom does.
void TCDLabel::ClearCanvas() {
  if (FCanvas == nullptr) return;
  FCanvas->brush.Style = canvas::BrushStyle::Solid;
  FCanvas->brush.Color = FPrinting ? canvas::clWhite : LabelHost().DesignBackgroundColor();
  FCanvas->FillRect(FCanvas->ClipRect());
}

// Exactly one route is taken: an open edit receives the notice, else the callback, else the label
// redraws itself. In that last case a change of extent alone draws nothing.
void TCDLabel::Changed(TLabelChange kind) {
  if (FOpenEdit != nullptr)
    FOpenEdit->Noticed(kind);
  else if (FOnChange)
    FOnChange(kind);
  else if (kind != TLabelChange::Extent)
    Redraw();
}

void TCDLabel::Redraw() {
  if (FCanvas == nullptr) return;
  const TViewDrawing drawing(this);
  ClearCanvas();
  TCDSide* side = CurrentSide();
  const int index = IndexOfSide(side);
  side->Paint(*FCanvas, FZoom);
  side->DrawBackground(*FCanvas, FZoom);
  if (index != siDisc && index != siBusinessCard) DrawContentsList(side, index);
  side->DrawObjects(*FCanvas, FZoom);
  DrawSpine(side, *FCanvas, FZoom);
}

// Draws on the label's current canvas, not on one handed in, which is why RenderSide has to switch
// the canvas before calling it. Sides other than the booklet pass page 0.
void TCDLabel::DrawContentsList(TCDSide* side, int index) {
  if (FCanvas == nullptr || side == nullptr) return;
  ::DrawFileList(*this, *FCanvas, index, index == siBooklet ? FBooklet->FPageIndex : 0);
}

// Fills the list without reporting a change, unlike TakeFileList. The busy cursor object lives
// until the function returns.
void TCDLabel::ReadFileList() {
  TBusyCursor busy;
  core::TFolderScanOptions options;
  options.OnlyFolders = FOnlyFolders;
  options.MaxLevels = FMaxLevels;
  core::ReadFileList(FDrive, options, FFileList);
}

void TCDLabel::TakeFileList(core::TFileList& list) {
  // Compared before the swap, since afterwards the caller's list holds the former entries.
  const bool same = FFileList.Equals(list);
  FFileList.Swap(list);
  if (!same) Changed(TLabelChange::Drawing);
}

void TCDLabel::SetColumnSeparators(bool value) {
  if (FColumnSeparators == value) return;
  FSettings.ColumnSeparators = value;
  Changed(TLabelChange::Drawing);
}

// Clamping comes before the narrowing cast, which would otherwise turn 300 into 44 instead of 255.
// Nothing is redrawn, because the value serves the next ReadFileList.
void TCDLabel::SetMaxLevels(int levels) { FSettings.MaxLevels = static_cast<uint8_t>(std::clamp(levels, 0, 255)); }

void TCDLabel::SetColumns(int columns) {
  // The clamped value is what gets compared, so asking for 9 columns when 5 are set counts as no
  // change.
  const auto value = static_cast<uint8_t>(std::clamp(columns, 1, 5));
  if (FColumns == value) return;
  FSettings.Columns = value;
  Changed(TLabelChange::Drawing);
}

// Fonts are not compared with the old ones, so even an equal font reports a change; the same holds
// for SetItemFont.
void TCDLabel::SetGroupFont(const TFont& font) {
  FSettings.GroupFont = font;
  Changed(TLabelChange::Drawing);
}

void TCDLabel::SetItemFont(const TFont& font) {
  FSettings.ItemFont = font;
  Changed(TLabelChange::Drawing);
}

void TCDLabel::SetCurrentSide(int index) {
  if (index >= 0 && index < kSideCount) FState.CurrentSide = static_cast<uint8_t>(index);
}

void TCDLabel::SetOnChange(std::function<void(TLabelChange)> onChange) {
  FState.OnChange = std::move(onChange);
}

double TCDLabel::SizeValue(int index) const {
  return index >= 0 && index < kLabelSizeCount ? FSizeValues[static_cast<size_t>(index)] : 0.0;
}

// An index outside the table is ignored. Rectangles and masks keep the old size until
// UpdateSideSizes runs.
void TCDLabel::SetSizeValue(int index, double inches) {
  if (index >= 0 && index < kLabelSizeCount) FSizeValues[static_cast<size_t>(index)] = inches;
}

void TCDLabel::DrawSpine(TCDSide* side, canvas::Canvas& canvas, int zoom) {
  if (side == FBack && FBack->FSpine) FBack->FSpine->Draw(canvas, zoom);
  if (side == FDVDBox && FDVDBox->FSpine) FDVDBox->FSpine->Draw(canvas, zoom);
}

void TCDLabel::SetZoom(int percent) {
  FState.Zoom = std::clamp(percent, kMinZoom, kMaxZoom);
  // A label without a view has nothing to draw through masks at its zoom; output rebuilds the
  // mask it draws through.
  if (FCanvas == nullptr) return;
  ClearCanvas();
  FCanvas->brush.Color = canvas::clWhite;
  // The masks of all sides follow the zoom, not just the visible one's, so SetCurrentSide can
  // switch without building any.
  for (int i : {siFront, siInside, siBack, siDisc, siDVDBox, siBooklet, siBusinessCard, siSleeve})
    GetSide(i)->BuildMask();
}

void TCDLabel::ComputeSideRects() {
  auto px = [](double inches) { return InchesToPixels(0, inches); };
  FFront->FRect = {0, 0, px(FFrontWidth), px(FFrontHeight)};
  FInside->FRect = FFront->FRect;
  FBack->FRect = {0, 0, px(FBackWidth), px(FBackHeight)};
  FBack->FSpine->FBounds = {0, 0, px(FBackSpineWidth), px(FBackHeight)};
  FDVDBox->FRect = {0, 0, px(FDVDWidth), px(FDVDHeight)};
  FDVDBox->FSpine->FBounds = FDVDBox->SpineBounds();
  FBooklet->FRect = {0, 0, px(FBookletWidth), px(FBookletHeight)};
  // The extra quarter inch is the margin of one eighth on both edges, which centres the disc in
  // its rectangle.
  const int discSide = px(FDiscDiameter + 0.25);
  FDisc->FRect = {0, 0, discSide, discSide};
  FDisc->FMargin = px(0.125);
  // Set before the card's rectangle, which adds it twice.
  FBusinessCard->FMargin = px(0.125);
  FBusinessCard->FRect = {0, 0, px(FCardWidth) + 2 * FBusinessCard->FMargin,
                          px(FCardHeight) + 2 * FBusinessCard->FMargin};
  // Two faces lie side by side; rounding one face before doubling keeps both halves equally wide.
  FSleeve->FRect = {0, 0, 2 * px(FSleeveWidth), px(FSleeveHeight)};
}

// Rectangles come first, because the masks are built for the sides' new extents.
void TCDLabel::UpdateSideSizes() {
  ComputeSideRects();
  for (int i : {siFront, siInside, siBack, siDVDBox, siBooklet, siDisc, siBusinessCard, siSleeve})
    GetSide(i)->BuildMask();
}

// Stores the two measures of a placed item under the sizes of its kind. The checks come before the
// first assignment, so a refused item leaves the old sizes whole. Rectangles stay untouched;
// callers finish with UpdateSideSizes.
bool TCDLabel::StorePlacedSize(int kind, double w, double h) {
  if (!IsValidSideInches(w) || !IsValidSideInches(h)) return false;
  switch (kind) {
    // Front and inside share one size, so the later of two placed items decides for both.
    case 1:
    case 2:
      FSizeValues[svFrontWidth] = w;
      FSizeValues[svFrontHeight] = h;
      return true;
    case 3:
      FSizeValues[svBackWidth] = w;
      FSizeValues[svBackHeight] = h;
      return true;
    case 4:
      // A placed disc's height is its hole; a hole as large as the disc leaves no label.
      if (h >= w) return false;
      FSizeValues[svDiscDiameter] = w;
      FSizeValues[svDiscHoleDiameter] = h;
      return true;
    case 5:
      FSizeValues[svDVDWidth] = w;
      FSizeValues[svDVDHeight] = h;
      return true;
    case 6:
      FSizeValues[svBookletWidth] = w;
      FSizeValues[svBookletHeight] = h;
      return true;
    case 7:
      FSizeValues[svCardWidth] = w;
      FSizeValues[svCardHeight] = h;
      return true;
    case 8: {
      // A placed sleeve's height is the whole sheet: two faces and the flap.
      const double face = (h - kSleeveFlapInches) / 2.0;
      // A sheet no taller than the flap passes the first check but gives a face of zero or less,
      // and is refused here.
      if (!IsValidSideInches(face)) return false;
      FSizeValues[svSleeveWidth] = w;
      FSizeValues[svSleeveHeight] = face;
      return true;
    }
    default: return false;
  }
}

bool TCDLabel::ApplyPlacedItemSize(const TPlacedSize& item) {
  // A zero measure means there is no size to apply, which is answered before any conversion.
  if (item.Width == 0.0 || item.Height == 0.0) return false;
  const bool stored = StorePlacedSize(item.Kind, MeasUnitToInches(item.Width, item.Unit),
                                      MeasUnitToInches(item.Height, item.Unit));
  if (stored) UpdateSideSizes();
  return stored;
}

void TCDLabel::ApplyPrintLayout(const QVector<TPlacedSize>& items) {
  // The result of storing is not looked at: an item with a refused or zero size still makes its
  // side visible. Sides without an item keep their visibility, and the rectangles are rebuilt
  // once, after the last item.
  for (const TPlacedSize& item : items) {
    if (item.Width != 0.0 && item.Height != 0.0)
      StorePlacedSize(item.Kind, MeasUnitToInches(item.Width, item.Unit),
                      MeasUnitToInches(item.Height, item.Unit));
    // Kinds count from 1 and sides from 0, so kind 4 shows side 3.
    if (item.Kind >= 1 && item.Kind <= kSideCount) GetSide(item.Kind - 1)->SetVisible(true);
  }
  UpdateSideSizes();
}

namespace {

// Keeps the label's output state and puts it back when rendering ends, however it ends.
class TOutputState {
 public:
  // Records the state as it is now, so it must be created before the first change. page_ reads
  // booklet_, which works because booklet_ is declared before it.
  TOutputState(TCDLabel& label, TCDSide& side)
      : label_(label), side_(side), origin_(side.FOrigin), canvas_(label.FCanvas),
        zoom_(label.FZoom), printOverEdge_(label.FPrintOverEdge), printing_(label.FPrinting),
        booklet_(dynamic_cast<TBooklet*>(&side)),
        page_(booklet_ != nullptr ? booklet_->FPageIndex : 0) {}
  // The plain values go back first and the mask is built last, so that it is made for the restored
  // zoom and origin. An exception there is swallowed: leaving a destructor during unwinding would
  // end the program.
  ~TOutputState() {
    side_.FOrigin = origin_;
    label_.SetCanvas(canvas_);
    label_.SetZoomOnly(zoom_);
    label_.SetPrintOverEdge(printOverEdge_);
    label_.SetPrinting(printing_);
    if (booklet_ != nullptr) booklet_->SetPageIndex(page_);
    // The mask belongs to the view again.
    try {
      side_.BuildMask();
    } catch (...) {
    }
  }
  // A copy would put the state back a second time, perhaps after later changes.
  TOutputState(const TOutputState&) = delete;
  TOutputState& operator=(const TOutputState&) = delete;

 private:
  TCDLabel& label_;
  TCDSide& side_;
  TPoint origin_;
  canvas::Canvas* canvas_;
  int zoom_;
  bool printOverEdge_;
  bool printing_;
  TBooklet* booklet_;
  int page_;
};

// Takes 64 bits so that an oversized product is capped before narrowing; an empty side still gives
// 1 pixel.
int CappedSide(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 1, kMaxCanvasSide)); }

}  // namespace

// Draws one side into a new picture through the same paint steps as the view, with the label's
// state switched for the duration. A null side leaves the bitmap as it was.
void TCDLabel::RenderSide(TCDSide* side, QImage& bitmap, int zoom) {
  if (side == nullptr) return;
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  const int index = IndexOfSide(side);
  auto px = [](double inches) { return InchesToPixels(0, inches); };

  // The picture's size in design pixels, and where the side lies on it.
  int64_t w = side->FRect.Width();
  int64_t h = side->FRect.Height();
  TPoint origin{0, 0};
  if (index == siDisc) {
    w = h = px(FDiscDiameter);
    // The picture holds the disc without its margin, so the side starts outside it: a margin of 30
    // puts the origin at -30 and the disc's edge at pixel 0.
    origin = {-FDisc->FMargin, -FDisc->FMargin};
  } else if (index == siBusinessCard) {
    w = px(FCardWidth);
    h = px(FCardHeight);
    origin = {-FBusinessCard->FMargin, -FBusinessCard->FMargin};
  } else if (index == siBooklet) {
    w = 2 * static_cast<int64_t>(side->FRect.Width());
  }
  // The cap limits the picture but not the zoom, so what lies beyond it is cut off, not scaled
  // down.
  bitmap = QImage(CappedSide(Zoomed64(w, zoom)), CappedSide(Zoomed64(h, zoom)),
                  QImage::Format_RGB32);
  // A failed allocation ends here, before any label state has changed.
  if (bitmap.isNull()) return;

  canvas::Canvas out(&bitmap);
  // Declared after the canvas and thus destroyed before it, so the label never keeps a pointer to
  // a canvas that is gone.
  TOutputState restore(*this, *side);
  side->FOrigin = origin;
  FState.Canvas = &out;
  FState.Zoom = zoom;
  FSettings.PrintOverEdge = false;
  FState.Printing = true;

  out.brush.Style = canvas::BrushStyle::Solid;
  out.brush.Color = canvas::clWhite;
  // A new QImage has undefined pixels, so the whole picture is filled first.
  out.FillRect({0, 0, bitmap.width(), bitmap.height()});

  if (index == siBooklet) {
    // Two pages side by side: both surfaces first, then each page's background and objects.
    const TPoint second{side->FRect.Width(), 0};
    // The mask is built for the first page's place, and the second page's area is then blackened
    // by hand. With pages 1000 wide at zoom 50 that area runs from 500 to 1000. The inner scope
    // ends the mask's canvas before Paint uses the mask.
    side->BuildMask();
    {
      canvas::Canvas mc(&side->FMask);
      mc.brush.Style = canvas::BrushStyle::Solid;
      mc.brush.Color = canvas::clBlack;
      mc.FillRect({Zoomed(second.X, zoom), 0, Zoomed(second.X, zoom) + side->GetZoomedRect().Right,
                   side->GetZoomedRect().Bottom});
    }
    side->Paint(out, zoom);
    side->FOrigin = second;
    // Painted before any objects, since a surface laid down later could cover first-page objects
    // that reach over the fold.
    side->Paint(out, zoom);
    for (int page = 0; page < 2; ++page) {
      side->FOrigin = page == 0 ? origin : second;
      // Must precede the drawing calls, as the file list reads the page index and DrawObjects
      // reads FObjects. In a booklet of one page, index 1 is clamped to 0 and that page fills both
      // halves.
      FBooklet->SetPageIndex(page);
      side->DrawBackground(out, zoom);
      DrawContentsList(side, index);
      side->DrawObjects(out, zoom);
    }
    return;
  }

  // Needs the output zoom and origin set above; the guard later rebuilds the mask for the view.
  side->BuildMask();
  side->Paint(out, zoom);
  side->DrawBackground(out, zoom);
  if (index != siDisc) DrawContentsList(side, index);
  side->DrawObjects(out, zoom);
  DrawSpine(side, out, zoom);
  if (index == siSleeve) {
    // The canvas lets go of the picture first, because MakeSheet works on the bitmap that it was
    // painting on.
    out.Release();
    FSleeve->MakeSheet(bitmap);
  }
}
