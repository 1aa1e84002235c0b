/*
 * Draws one part of the label, finds and drags the objects on it and builds the mask that marks
 * its area. Rectangles and object bounds are kept in pixels at 100 percent, relative to the part's
 * origin; the methods scale them by the label's zoom, add the zoomed origin and, while
 * TViewDrawing is active, take off the shift of the picture's window. Paint lays down the face,
 * then DrawBackground and DrawObjects add to it. A drag runs through BeginDrag, MoveSelection and
 * EndDrag. Changes reach the view through FLabel->Changed; a part without a label works at 100
 * percent and tells nobody.
 */
#include "core/document/cd_side.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/document/cd_label.h"
#include "core/document/label_host.h"
#include "core/objects/cd_group.h"
#include "platform/base/delphi_math.h"
#include "platform/canvas/mask.h"

namespace {

// Bounds a 64-bit extent on both sides of 0, so that GetExtent can narrow it to int without
// overflow.
int64_t ClampExtent(int64_t v) { return std::clamp<int64_t>(v, -kMaxCanvasSide, kMaxCanvasSide); }

// Black at (0, 0) and (2, 2) of every 4 x 4 tile, white elsewhere.
const QImage& OutsidePattern() {
  // Built on the first call and shared by later ones, so callers must treat it as read-only.
  static const QImage pattern = [] {
    QImage p(4, 4, QImage::Format_RGB32);
    p.fill(Qt::white);
    p.setPixel(0, 0, qRgb(0, 0, 0));
    p.setPixel(2, 2, qRgb(0, 0, 0));
    return p;
  }();
  return pattern;
}

}  // namespace

TCDSide::TCDSide(TCDLabel* label)
    : FLabel(label), FOwnObjects(std::make_unique<TCDObjectList>()) {
  // The methods work through FObjects, a plain pointer beside the owner FOwnObjects; that is why
  // many of them test it for null.
  FObjects = FOwnObjects.get();
}

TCDSide::~TCDSide() = default;

// Leaves source without a background. The moved picture must be given this part, or it would go on
// pointing to source, which may be freed soon after.
void TCDSide::TakeOverSideFields(TCDSide& source) {
  FBackground = std::move(source.FBackground);
  if (FBackground) FBackground->SetSide(this);
  FBackgroundColor = source.FBackgroundColor;
  FFlags = source.FFlags;
  FRect = source.FRect;
}

// Moves the objects instead of copying them, so source ends up empty. Each object gets its new
// part before it enters the list. Neither list is tested for null here: both parts need one.
void TCDSide::TakeOver(TCDSide& source) {
  TakeOverSideFields(source);
  FObjects->Clear();
  TOwnedObjects::TStorage taken = source.FObjects->TakeAll();
  FObjects->Reserve(static_cast<int>(taken.size()));
  for (std::unique_ptr<TCDObject>& obj : taken) {
    obj->SetSide(this);
    FObjects->Add(std::move(obj));
  }
}

bool TCDSide::Printing() const { return FLabel != nullptr && FLabel->FPrinting; }

int TCDSide::Zoom() const { return FLabel != nullptr ? FLabel->FZoom : 100; }

QString TCDSide::GetCaption() const {
  if (FLabel == nullptr) return QString();
  const int index = FLabel->IndexOfSide(this);
  // The index needs no range check: IndexOfSide answers 3 for a part it does not know, which is
  // still inside the eight captions.
  return FLabel->FSideCaptions[static_cast<size_t>(index)];
}

// Scales the 0.125 inch margin from whole pixels at 100 percent, rounding halves to even: a margin
// of 9 pixels at zoom 50 gives 4.5 and becomes 4. A result of 0 means no bleed, which callers use
// as their test.
int TCDSide::BleedPixels(double zoom) const {
  if (FLabel == nullptr || !FLabel->FPrintOverEdge) return 0;
  const int index = FLabel->IndexOfSide(this);
  if (index == siBooklet || index == siSleeve) return 0;
  const int bleed = InchesToPixels(0, 0.125);
  return qmath::RoundHalfEven(bleed * zoom / 100.0);
}

// Zero unless a TViewDrawing is alive, so the origin has one value while drawing and another in
// hit tests. Do not carry an origin from one situation into the other.
TPoint TCDSide::ViewShift() const {
  if (FLabel == nullptr || FLabel->FViewDrawing == 0) return {};
  return FLabel->FPrinting ? FLabel->FOutputOffset : FLabel->FViewOffset;
}

TPoint TCDSide::GetZoomedOrigin() const {
  const int z = Zoom();
  const TPoint shift = ViewShift();
  // The shift is already in zoomed pixels, so it is taken off after scaling.
  return {Zoomed(FOrigin.X, z) - shift.X, Zoomed(FOrigin.Y, z) - shift.Y};
}

// Scales each edge by itself instead of scaling the width, so edges with the same coordinate land
// on the same pixel. The result is relative to the zoomed origin and contains neither the origin
// nor the shift.
TRect TCDSide::GetZoomedRect() const {
  const int z = Zoom();
  return {Zoomed(FRect.Left, z), Zoomed(FRect.Top, z), Zoomed(FRect.Right, z),
          Zoomed(FRect.Bottom, z)};
}

// Gives the furthest right and bottom that the part or its objects reach, measured from the
// picture's corner. The sums stay in 64 bits because an object may lie far outside at a high zoom;
// the clamp comes last.
void TCDSide::GetExtent(int& right, int& bottom) const {
  const int z = Zoom();
  const TPoint shift = ViewShift();
  const int64_t ox = Zoomed64(FOrigin.X, z) - shift.X;
  const int64_t oy = Zoomed64(FOrigin.Y, z) - shift.Y;
  int64_t r = ox + Zoomed64(FRect.Right, z);
  int64_t b = oy + Zoomed64(FRect.Bottom, z);
  if (FObjects != nullptr) {
    for (const TCDObject* obj : FObjects->FList) {
      int64_t objRight = ox + Zoomed64(obj->FBounds.Right, z);
      int64_t objBottom = oy + Zoomed64(obj->FBounds.Bottom, z);
      // A shadow to the left or above needs no room here: a zoomed offset of 3 adds 4 pixels,
      // while one of -5 gives -4 and adds nothing.
      if (obj->FShadow.Active) {
        // Room for the object's own shadow (each shadow is measured from its own object).
        objRight += std::max<int64_t>(0, Zoomed64(obj->FShadow.OffsetX, z) + 1);
        objBottom += std::max<int64_t>(0, Zoomed64(obj->FShadow.OffsetY, z) + 1);
      }
      r = std::max(r, objRight);
      b = std::max(b, objBottom);
    }
  }
  right = static_cast<int>(ClampExtent(r));
  bottom = static_cast<int>(ClampExtent(b));
}

// The caller becomes the owner of the previous picture and can keep or free it. The label is not
// told, and the new picture gets its bounds later, in PlaceBackground.
std::unique_ptr<TCDImage> TCDSide::SetBackground(std::unique_ptr<TCDImage> picture) {
  std::unique_ptr<TCDImage> previous = std::move(FBackground);
  FBackground = std::move(picture);
  return previous;
}

void TCDSide::SetBackgroundColor(TColor color) {
  FBackgroundColor = color;
  if (FLabel != nullptr) FLabel->Changed(TLabelChange::Drawing);
}

void TCDSide::SetDrawList(bool value) {
  // An unchanged value returns before the notice, which spares the view a redraw.
  // SetBackgroundColor has no such test and notifies each time.
  if (FDrawList == value) return;
  FFlags.DrawList = value;
  if (FLabel != nullptr) FLabel->Changed(TLabelChange::Drawing);
}

void TCDSide::SetBackgroundSkipsSpines(bool value) {
  if (FBackgroundSkipsSpines == value) return;
  FFlags.BackgroundSkipsSpines = value;
  if (FLabel != nullptr) FLabel->Changed(TLabelChange::Drawing);
}

// Returns 0 for "no grid", which callers must test before dividing by the step. The division cuts
// off: 8 at zoom 150 gives 12, while 5 at zoom 10 gives 50 / 100, so 0.
int TCDSide::GridStep(int gridSize, int zoom) {
  if (gridSize <= 0 || zoom <= 0) return 0;
  const int64_t step = static_cast<int64_t>(gridSize) * zoom / 100;
  if (step < 1) return 0;
  return static_cast<int>(std::min<int64_t>(step, kMaxCanvasSide));
}

// Returns the distance to the nearest grid line, not the line itself. With step 5, edge 17 goes to
// 15 and gives -2. Halves go to the even line: with step 10, edge 15 gives +5 and edge 25 gives
// -5.
int TCDSide::GridSnapOffset(int edge, int step) {
  if (step < 1) return 0;
  const int64_t snapped =
      static_cast<int64_t>(step) * qmath::RoundHalfEven64(static_cast<double>(edge) / step);
  return static_cast<int>(std::clamp<int64_t>(snapped - edge, -kMaxCanvasSide, kMaxCanvasSide));
}

// ---- painting ----------------------------------------------------------------------------------

void TCDSide::Paint(canvas::Canvas& canvas, int zoom) {
  const TPoint o = GetZoomedOrigin();
  const TRect r = GetZoomedRect();
  const bool printing = Printing();
  // The shadow must be painted before the face, which then covers all but a strip at the right and
  // bottom.
  if (!printing) {
    const TColor shadow = DarkenColor(LabelHost().DesignBackgroundColor(), 0.6);
    canvas.brush.Style = canvas::BrushStyle::Solid;
    canvas.brush.Color = shadow;
    canvas.pen.Style = canvas::PenStyle::Solid;
    canvas.pen.Width = 1;
    canvas.pen.Color = shadow;
    // The shadow is the face's own frame moved by s. Below zoom 34 s is 0, and the face hides it
    // completely.
    const int s = ShadowOffset(zoom);
    canvas.Rectangle(o.X + r.Left + s - 1, o.Y + r.Top + s - 1, o.X + r.Right + s + 1,
                     o.Y + r.Bottom + s + 1);
  }
  canvas.brush.Style = canvas::BrushStyle::Solid;
  canvas.brush.Color = FBackgroundColor;
  canvas.pen.Style = canvas::PenStyle::Solid;
  canvas.pen.Width = 1;
  canvas.pen.Color = canvas::clBlack;
  // One pixel larger on each side, so that the outline runs around the part's area and not over
  // it.
  TRect frame{o.X + r.Left - 1, o.Y + r.Top - 1, o.X + r.Right + 1, o.Y + r.Bottom + 1};
  // Output has no outline; the face colour is instead carried past the edge by the bleed, so that
  // a slightly misplaced cut shows no bare paper.
  if (printing) {
    canvas.pen.Style = canvas::PenStyle::Clear;
    const int b = BleedPixels(zoom);
    frame = frame.Inflate(b, b);
  }
  canvas.Rectangle(frame);
  canvas.pen.Style = canvas::PenStyle::Solid;
  canvas.brush.Color = canvas::clWhite;
  DrawCaption(canvas, zoom);
  if (!printing && HasBleed()) DrawBleedFrame(canvas, zoom);
}

void TCDSide::DrawCaption(canvas::Canvas& canvas, int zoom) {
  if (Printing()) return;
  const TPoint o = GetZoomedOrigin();
  const TRect r = GetZoomedRect();
  const QFont mainFont = LabelHost().MainFont();
  canvas.font.Name = mainFont.family();
  // The font must be complete before the text is measured below. The size is 11 at 100 percent;
  // zoom 50 gives 5.5 and rounds to 6.
  canvas.font.Size = qmath::RoundHalfEven(zoom * 11 / 100.0);
  canvas.font.Style = canvas::fsBold;
  const QString text = GetCaption();
  const int x = o.X + (r.Right - r.Left - canvas.TextWidth(text)) / 2;
  const int y = r.Bottom + 2 * canvas.TextHeight(text) - ViewShift().Y;
  const canvas::BrushStyle brushStyle = canvas.brush.Style;
  // With a clear brush the letters leave their background alone; a filled one would let the second
  // pass wipe out parts of the first.
  canvas.brush.Style = canvas::BrushStyle::Clear;
  // Two passes make a shadowed caption: the darker text first, then the black one two pixels up
  // and to the left.
  canvas.font.Color = DarkenColor(LabelHost().DesignBackgroundColor(), 0.75);
  canvas.TextOut(x, y, text);
  canvas.font.Color = canvas::clBlack;
  canvas.TextOut(x - 2, y - 2, text);
  canvas.brush.Style = brushStyle;
  canvas.font.Style = 0;
  canvas.font.Color = canvas::clWindowText;
}

void TCDSide::DrawBleedFrame(canvas::Canvas& canvas, int zoom) {
  const int b = BleedPixels(zoom);
  if (b == 0) return;
  const TPoint o = GetZoomedOrigin();
  const TRect frame = GetZoomedRect().Offset(o.X, o.Y).Inflate(b, b);
  canvas.pen.Style = canvas::PenStyle::Dot;
  canvas.pen.Width = 1;
  canvas.pen.Color = canvas::clGray;
  const canvas::BrushStyle brushStyle = canvas.brush.Style;
  // Without the clear brush this rectangle would paint over the face that Paint has just drawn.
  canvas.brush.Style = canvas::BrushStyle::Clear;
  canvas.Rectangle(frame);
  canvas.pen.Style = canvas::PenStyle::Solid;
  canvas.pen.Color = canvas::clBlack;
  canvas.brush.Style = brushStyle;
}

void TCDSide::DrawBackground(canvas::Canvas& canvas, int zoom) {
  if (!FBackground) return;
  // The bounds are worked out at each draw, because the part's rectangle, the spine width and the
  // bleed setting can change without the picture being told.
  PlaceBackground();
  FBackground->Draw(canvas, zoom);
}

void TCDSide::DropOutputPictures() {
  // The background is not in FObjects, so it is handled apart and also when there is no list.
  if (FBackground) FBackground->DropOutputPicture();
  if (FObjects == nullptr) return;
  for (int i = 0; i < FObjects->GetCount(); ++i)
    if (auto* picture = dynamic_cast<TCDImage*>(FObjects->GetItem(i)))
      picture->DropOutputPicture();
}

void TCDSide::PlaceBackground() {
  if (!FBackground) return;
  TRect bounds = FRect;
  // Object bounds are unzoomed, hence the bleed at 100 percent whatever the current zoom is.
  const int b = BleedPixels(100);
  // On the back inlay the picture can be kept between the two spines. It then bleeds at the top
  // and bottom but not sideways, where it meets a spine and not a cut edge. With a rectangle from
  // 0 to 600 and a spine of 25 pixels it spans 25 to 575.
  if (FBackgroundSkipsSpines && FLabel != nullptr && FLabel->IndexOfSide(this) == siBack) {
    const int w = InchesToPixels(0, FLabel->FBackSpineWidth);
    bounds.Left += w;
    bounds.Right -= w;
    bounds = bounds.Inflate(0, b);
  } else {
    bounds = bounds.Inflate(b, b);
  }
  FBackground->SetBounds(bounds);
}

void TCDSide::DrawObjects(canvas::Canvas& canvas, int zoom) {
  // The dots come first so that objects cover them, and the selection marks come last so that no
  // object hides them.
  DrawGridDots(*this, canvas, zoom);
  if (FObjects == nullptr) return;
  FObjects->DrawAll(canvas, zoom);
  for (const TCDObject* obj : FObjects->FList)
    if (obj->FSelected) obj->DrawSelection(canvas);
}

// ---- objects: hit testing, selection, dragging ------------------------------------------------

TSideHit TCDSide::ObjectAt(TPoint p, TGrabHandle& handle) {
  handle = ghBody;
  TCDObject* candidate = nullptr;
  TGrabHandle candidateHandle = ghBody;
  if (FObjects != nullptr) {
    // Searches from the end of the list, where the topmost object is. The first hit is the
    // candidate; if it is not selected, the search goes on down for a selected object under the
    // same point. With A selected below B and C, all hit, C is the candidate first but A is
    // returned.
    for (int i = FObjects->GetCount() - 1; i >= 0; --i) {
      TCDObject* obj = FObjects->GetItem(i);
      TGrabHandle h = ghBody;
      if (candidate == nullptr) {
        if (!obj->HitTest(p, h)) continue;
        candidate = obj;
        candidateHandle = h;
        if (obj->FSelected) break;
      } else if (obj->FSelected && obj->HitTest(p, h)) {
        // A selected object under others can still be grabbed.
        candidate = obj;
        candidateHandle = h;
        break;
      }
    }
  }
  if (candidate != nullptr) {
    handle = candidateHandle;
    return {TSideHit::hkObject, candidate, this};
  }
  // The part itself is tried after its objects, so an object reaching over the edge can be hit
  // outside the part. Points exactly on the four edges count as inside.
  const TPoint o = GetZoomedOrigin();
  const TRect r = GetZoomedRect().Offset(o.X, o.Y);
  if (p.X >= r.Left && p.X <= r.Right && p.Y >= r.Top && p.Y <= r.Bottom)
    return {TSideHit::hkSide, nullptr, this};
  return {};
}

void TCDSide::SelectAll() {
  if (FObjects == nullptr) return;
  for (TCDObject* obj : FObjects->FList) obj->SetSelected(true);
}

// Sends no notice of its own; AddSelected relies on this to tell the label once, when its list is
// complete.
void TCDSide::DeselectAll() {
  if (FObjects == nullptr) return;
  for (TCDObject* obj : FObjects->FList) obj->SetSelected(false);
}

void TCDSide::GetSnapLines(TArrayOfInteger& lefts, TArrayOfInteger& rights,
                           TArrayOfInteger& tops, TArrayOfInteger& bottoms) const {
  // The lines are relative to the zoomed origin, as are the edges MoveSelection compares with
  // them. The part's edge stands before the bleed line in each list, and that order decides when
  // both are within the tolerance.
  const TRect r = GetZoomedRect();
  lefts = {r.Left};
  rights = {r.Right};
  tops = {r.Top};
  bottoms = {r.Bottom};
  const int b = BleedPixels(Zoom());  // 0 on the booklet and the sleeve
  if (b > 0) {
    lefts.push_back(r.Left - b);
    rights.push_back(r.Right + b);
    tops.push_back(r.Top - b);
    bottoms.push_back(r.Bottom + b);
  }
}

void TCDSide::SelectInRect(const TRect& r) {
  if (FObjects != nullptr) {
    for (TCDObject* obj : FObjects->FList) {
      const TRect c = obj->GetCanvasRect();
      // An object must lie wholly inside r, borders included; the others are deselected, even
      // those r cuts through. r must have Left <= Right and Top <= Bottom, or nothing can match
      // and the selection is emptied.
      obj->SetSelected(c.Left >= r.Left && c.Left <= r.Right && c.Right >= r.Left &&
                       c.Right <= r.Right && c.Top >= r.Top && c.Top <= r.Bottom &&
                       c.Bottom >= r.Top && c.Bottom <= r.Bottom);
    }
  }
  if (FLabel != nullptr) FLabel->Changed(TLabelChange::Selection);
}

TCDObject* TCDSide::FirstSelected() const {
  if (FObjects == nullptr) return nullptr;
  for (TCDObject* obj : FObjects->FList)
    if (obj->FSelected) return obj;
  return nullptr;
}

int TCDSide::SelectedCount() const {
  if (FObjects == nullptr) return 0;
  return static_cast<int>(std::count_if(FObjects->FList.begin(), FObjects->FList.end(),
                                        [](const TCDObject* o) { return o->FSelected; }));
}

void TCDSide::LockSelected(bool value) {
  if (FObjects == nullptr) return;
  for (TCDObject* obj : FObjects->FList)
    if (obj->FSelected) obj->FLocked = value;
}

void TCDSide::DeleteSelected() {
  if (FObjects == nullptr) return;
  // Goes backwards because a deletion moves the later objects down by one; going forwards would
  // skip the neighbour of each deleted object.
  for (int i = FObjects->GetCount() - 1; i >= 0; --i)
    if (FObjects->GetItem(i)->FSelected) FObjects->Delete(i);
  if (FLabel != nullptr) FLabel->Changed(TLabelChange::Objects);
}

// The new objects go to the end of the list in their given order and become the whole selection.
// Entries must not be null. Without a list they are freed when the call ends.
void TCDSide::AddSelected(std::vector<std::unique_ptr<TCDObject>> objects) {
  if (FObjects == nullptr) return;
  DeselectAll();
  for (std::unique_ptr<TCDObject>& obj : objects) {
    obj->SetSelected(true);
    FObjects->Add(std::move(obj));
  }
  if (FLabel != nullptr) FLabel->Changed(TLabelChange::Objects);
}

TCDObject* TCDSide::AddSelected(std::unique_ptr<TCDObject> object) {
  if (FObjects == nullptr) return nullptr;
  // The pointer is taken before ownership moves away, since object is empty afterwards. It stays
  // valid as long as the list keeps the object.
  TCDObject* added = object.get();
  std::vector<std::unique_ptr<TCDObject>> one;
  one.push_back(std::move(object));
  AddSelected(std::move(one));
  return added;
}

TCDObjectGroup* TCDSide::GroupSelected() {
  // A missing list counts as 0 selected, so this test also protects the use of FObjects below.
  if (SelectedCount() < 2) return nullptr;
  auto group = std::make_unique<TCDObjectGroup>(this);
  group->GroupSelected();  // tells the label
  group->SetSelected(true);
  TCDObjectGroup* added = group.get();
  FObjects->Add(std::move(group));
  return added;
}

void TCDSide::Ungroup(TCDObjectGroup& group) {
  if (FObjects == nullptr || FObjects->IndexOf(&group) < 0) return;
  group.Ungroup();  // tells the label
  // The index is looked up again because ungrouping can change the list and move the group's
  // place. The deletion ends the group's life, so the caller's reference is dead afterwards.
  FObjects->Delete(FObjects->IndexOf(&group));
}

void TCDSide::BeginDrag() {
  if (FObjects != nullptr)
    for (TCDObject* obj : FObjects->FList)
      if (obj->FSelected) obj->SetDragging(true);
  FDragChanged = false;
}

// Reaches the objects selected now, so the selection must not change during a drag: an object
// deselected in between would stay in its dragging state.
void TCDSide::EndDrag() {
  if (FObjects == nullptr) return;
  for (TCDObject* obj : FObjects->FList)
    if (obj->FSelected) obj->SetDragging(false);
}

void TCDSide::MoveSelection(TGrabHandle handle, int x, int y, TPoint press, bool keepAspect,
                            bool alt) {
  // With at least one object selected, the minimum and maximum search below is sure to leave its
  // start values.
  if (FObjects == nullptr || FirstSelected() == nullptr) return;
  const TLabelHost& host = LabelHost();
  const bool edgesSetting = settings::Get<settings::SnapToEdges>(host);
  const bool gridSetting = settings::Get<settings::SnapToGrid>(host);
  // alt reverses the settings for this move. With both off, holding it turns edge snapping on;
  // with edge snapping on, it turns all snapping off. With the grid alone, alt stops everything,
  // since snapping becomes false although edgesActive is true.
  const bool snapping = (edgesSetting || gridSetting) != alt;
  const bool edgesActive = edgesSetting != alt;
  if (snapping) {
    const int g = GridStep(settings::Get<settings::GridSize>(host), Zoom());
    // The tolerance is half a grid step but at most 10 pixels: a step of 12 gives 6, a step of 40
    // gives 10. A step of 0 leaves 0, so an edge must then match a line exactly.
    const int64_t t = std::min(g / 2, 10);
    const TPoint o = GetZoomedOrigin();
    // The reference edges in side coordinates at the zoom.
    int64_t left, top, right, bottom;
    // When resizing, the pointer stands for the edge being pulled, so both edges of an axis have
    // its position.
    if (handle != ghBody) {
      left = right = int64_t{x} - o.X;
      top = bottom = int64_t{y} - o.Y;
    } else {
      int64_t minLeft = std::numeric_limits<int64_t>::max(), minTop = minLeft;
      int64_t maxRight = std::numeric_limits<int64_t>::min(), maxBottom = maxRight;
      for (const TCDObject* obj : FObjects->FList) {
        if (!obj->FSelected) continue;
        minLeft = std::min<int64_t>(minLeft, obj->FDragStartRect.Left);
        minTop = std::min<int64_t>(minTop, obj->FDragStartRect.Top);
        maxRight = std::max<int64_t>(maxRight, obj->FDragStartRect.Right);
        maxBottom = std::max<int64_t>(maxBottom, obj->FDragStartRect.Bottom);
      }
      // Mouse travel since the press, less the origin, takes the start rectangles from canvas to
      // part coordinates. With minLeft 120, press 150, x 163 and origin 20, mx is -7 and left is
      // 113, which is 120 + 13 - 20.
      const int64_t mx = int64_t{x} - press.X - o.X;
      const int64_t my = int64_t{y} - press.Y - o.Y;
      left = minLeft + mx;
      top = minTop + my;
      right = maxRight + mx;
      bottom = maxBottom + my;
    }
    // Snapping corrects the pointer, not the objects. All selected objects then get the same
    // corrected point, so their distances to each other are kept.
    int64_t nx = x, ny = y;
    if (edgesActive) {
      TArrayOfInteger lefts, rights, tops, bottoms;
      GetSnapLines(lefts, rights, tops, bottoms);
      // The first line within the tolerance wins: lefts before rights, tops before bottoms.
      const auto snap = [t](int64_t edgeA, const TArrayOfInteger& linesA, int64_t edgeB,
                            const TArrayOfInteger& linesB) -> int64_t {
        for (int line : linesA)
          if (std::llabs(edgeA - line) <= t) return line - edgeA;
        for (int line : linesB)
          if (std::llabs(edgeB - line) <= t) return line - edgeB;
        return 0;
      };
      nx += snap(left, lefts, right, rights);
      ny += snap(top, tops, bottom, bottoms);
    }
    // An edge snap on one axis keeps the grid off on both.
    const bool snapped = nx != x || ny != y;
    if (gridSetting && !snapped && g >= 1) {
      nx += GridSnapOffset(static_cast<int>(std::clamp<int64_t>(left, -kMaxCanvasSide * 4LL,
                                                                 kMaxCanvasSide * 4LL)),
                           g);
      // With keepAspect the height follows the width in DragTo.
      if (!keepAspect)
        ny += GridSnapOffset(static_cast<int>(std::clamp<int64_t>(top, -kMaxCanvasSide * 4LL,
                                                                   kMaxCanvasSide * 4LL)),
                             g);
    }
    x = static_cast<int>(std::clamp<int64_t>(nx, std::numeric_limits<int>::min(),
                                             std::numeric_limits<int>::max()));
    y = static_cast<int>(std::clamp<int64_t>(ny, std::numeric_limits<int>::min(),
                                             std::numeric_limits<int>::max()));
  }
  // A copy: dragging never changes the list, but a kind's SetBounds must not invalidate it.
  for (TCDObject* obj : FObjects->FList.Snapshot())
    if (obj->FSelected) obj->DragTo(handle, x, y, press, keepAspect, true);
  if (FLabel != nullptr) FLabel->Changed(TLabelChange::Drawing);
}

// ---- mask ----------------------------------------------------------------------------------------

QSize TCDSide::MaskSize(int extraWidth, int extraHeight) const {
  int er = 0, eb = 0;
  GetExtent(er, eb);
  int64_t w, h;
  // The mask covers at least the clip rectangle. A drawing reaching past the canvas does not
  // enlarge it, which saves memory at high zooms.
  if (FLabel != nullptr && FLabel->FCanvas != nullptr) {
    // Nothing lands beyond the canvas, so the extent counts only as far as the canvas reaches.
    const canvas::Canvas& c = *FLabel->FCanvas;
    const TRect clip = c.ClipRect();
    w = std::max<int64_t>(clip.Right, std::min(er, c.Width()));
    h = std::max<int64_t>(clip.Bottom, std::min(eb, c.Height()));
  } else {
    const TRect r = GetZoomedRect();
    w = std::max<int64_t>(r.Right, er);
    h = std::max<int64_t>(r.Bottom, eb);
  }
  w = std::clamp<int64_t>(w + extraWidth, 1, kMaxCanvasSide);
  h = std::clamp<int64_t>(h + extraHeight, 1, kMaxCanvasSide);
  // Too many pixels are paid for in height, while the width stays. If the limit were 100, a mask
  // 30 wide and 5 high would be cut to 100 / 30, so 3 rows.
  if (w * h > kMaxMaskPixels) h = std::max<int64_t>(1, kMaxMaskPixels / w);
  return QSize(static_cast<int>(w), static_cast<int>(h));
}

void TCDSide::FillMaskOutside(canvas::Canvas& maskCanvas) const {
  if (Printing()) return;  // a new mask is white already
  maskCanvas.brush.Style = canvas::BrushStyle::Pattern;
  maskCanvas.brush.Pattern = OutsidePattern();
  maskCanvas.FillRect({0, 0, maskCanvas.Width(), maskCanvas.Height()});
  // The brush is set back because BuildMask goes on to fill the part's area with the same canvas.
  maskCanvas.brush.Pattern = QImage();
  maskCanvas.brush.Style = canvas::BrushStyle::Solid;
}

void TCDSide::BuildMask() {
  // Must come before the size and the origin are worked out, as both read the shift that this
  // switches on. It accepts a null label.
  const TViewDrawing drawing(FLabel);
  const bool printing = Printing();
  const int bleed = (printing && FLabel != nullptr && FLabel->IndexOfSide(this) != siSleeve)
                        ? BleedPixels(Zoom())
                        : 0;
  const QSize size = MaskSize(2 * bleed, 2 * bleed);
  // Renewed before the canvas is opened on it, so that the canvas works on a picture of the right
  // size.
  canvas::RenewMask(FMask, size.width(), size.height());
  canvas::Canvas mc(&FMask);
  FillMaskOutside(mc);
  TRect area = GetZoomedRect();
  if (printing) {
    // The output picture starts at the bleed's outer corner.
    const TPoint shift = ViewShift();
    // Both bleeds are added at the far edges because the near one starts at the picture's corner.
    // With a height of 300, a bleed of 12 and a band beginning at row 256, the area runs from -256
    // to 68.
    area.Right += 2 * bleed;
    area.Bottom += 2 * bleed;
    area = area.Offset(-shift.X, -shift.Y);
  } else {
    const TPoint o = GetZoomedOrigin();
    area = area.Offset(o.X, o.Y);
  }
  // The label area in black (a rectangle drawn with black pen and brush covers exactly this).
  mc.brush.Color = canvas::clBlack;
  mc.brush.Style = canvas::BrushStyle::Solid;
  mc.FillRect(area);
}

// Comes from whole pixels at 100 percent, so it does not depend on the zoom but may differ
// slightly from the size value in inches.
double TCDSide::GetWidthInches() const { return PixelsToInches(FRect.Width()); }
double TCDSide::GetHeightInches() const { return PixelsToInches(FRect.Height()); }

// ---- colour helpers ------------------------------------------------------------------------------

TColor DarkenColor(TColor color, double factor) {
  const TColor c = canvas::ColorToRGB(color);
  // Scaling black would give black again, so it gets a fixed dark grey that still stands out from
  // black.
  if (c == canvas::clBlack) return 0x303030;
  auto scale = [factor](int channel) {
    return std::clamp(qmath::RoundHalfEven(channel * factor), 0, 255);
  };
  return canvas::MakeColor(scale(canvas::RedOf(c)), scale(canvas::GreenOf(c)),
                           scale(canvas::BlueOf(c)));
}

// Whole pixels, cut off: 3 at zoom 100, 1 from 34 to 66 and 0 below that.
int ShadowOffset(int zoom) { return zoom * 3 / 100; }

TColor GridDotColor(TColor color) {
  const TColor c = canvas::ColorToRGB(color);
  // Green weighs most, as the eye sees it brightest. The weights add up to 8, so 1024 stands for a
  // channel value of 128: grey 128 gets a black dot, grey 127 a white one.
  const int weight = 2 * canvas::RedOf(c) + 5 * canvas::GreenOf(c) + canvas::BlueOf(c);
  return weight >= 1024 ? canvas::clBlack : canvas::clWhite;
}

void DrawGridDots(const TCDSide& side, canvas::Canvas& canvas, int zoom) {
  if (side.FLabel != nullptr && side.FLabel->FPrinting) return;
  if (!settings::Get<settings::GridDots>(LabelHost())) return;
  const int step = TCDSide::GridStep(settings::Get<settings::GridSize>(LabelHost()), zoom);
  if (step < 1) return;
  QImage* image = canvas.Target();
  if (image == nullptr || image->isNull()) return;
  const TPoint o = side.GetZoomedOrigin();
  const TRect r = side.GetZoomedRect();
  // Only the grid points that land on the picture are visited.
  auto firstAtOrAbove = [step](int64_t start, int64_t limit) {
    // The first start + k * step (k >= 1) that is >= limit.
    int64_t first = start + step;
    // Jumps over the points before the limit without leaving the grid. With start 0, step 10 and
    // limit 25, first is 10, the division gives 2 steps and the result is 30.
    if (first < limit) first += ((limit - first + step - 1) / step) * step;
    return first;
  };
  // The ends and starts are cut to the picture because the loop below writes straight into its
  // rows, where a point outside would hit foreign memory. Taking off o turns the picture's borders
  // into part coordinates.
  const int64_t yEnd = std::min<int64_t>(r.Bottom, static_cast<int64_t>(image->height()) - o.Y);
  const int64_t xEnd = std::min<int64_t>(r.Right, static_cast<int64_t>(image->width()) - o.X);
  const int64_t yFirst = firstAtOrAbove(r.Top, -static_cast<int64_t>(o.Y));
  const int64_t xFirst = firstAtOrAbove(r.Left, -static_cast<int64_t>(o.X));
  const bool wide = image->depth() == 32;
  for (int64_t y = yFirst; y < yEnd; y += step) {
    const int cy = static_cast<int>(y + o.Y);
    if (wide) {
      auto* line = reinterpret_cast<QRgb*>(image->scanLine(cy));
      for (int64_t x = xFirst; x < xEnd; x += step) {
        QRgb& px = line[x + o.X];
        // The colour depends on the pixel already there, so dots stay visible on light and dark
        // areas; the background must therefore be drawn first.
        px = canvas::ToQRgb(GridDotColor(canvas::FromQRgb(px)));
      }
    } else {
      for (int64_t x = xFirst; x < xEnd; x += step) {
        const int cx = static_cast<int>(x + o.X);
        canvas.SetPixel(cx, cy, GridDotColor(canvas.Pixel(cx, cy)));
      }
    }
  }
}
