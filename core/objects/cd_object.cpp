/*
 * Handles the geometry, pointer dragging and stacking order shared by label objects, and the list
 * that owns them. An object keeps its bounds in unzoomed side coordinates: GetCanvasRect turns
 * them into canvas pixels for hit testing and the selection frame, and DragTo converts pointer
 * positions back and stores them through SetBounds. A drag starts with SetDragging, which records
 * the start rectangle that later DragTo calls measure against. Changes are reported through the
 * side's label, and an object without one reports nothing. The list runs back to front, so its
 * order is the drawing order that SendBackward and BringForward rearrange.
 */
#include "core/objects/cd_object.h"

#include <algorithm>
#include <limits>

#include <QtEndian>

#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/document/label_host.h"
#include "platform/base/delphi_math.h"

namespace {

// Drag arithmetic runs in 64 bits; saturating here keeps an extreme result at the int limit
// instead of wrapping to the opposite sign.
int ClampToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}

}  // namespace

// The zero fill supplies the three reserved bytes after the flag, so equal shadows always give
// identical bytes. The explicit little-endian writes keep the layout independent of the host.
QByteArray TObjectShadow::ToBytes() const {
  QByteArray bytes(kSize, '\0');
  char* d = bytes.data();
  d[0] = Active ? 1 : 0;
  qToLittleEndian<int32_t>(OffsetX, d + 4);
  qToLittleEndian<int32_t>(OffsetY, d + 8);
  qToLittleEndian<int32_t>(Transparency, d + 12);
  return bytes;
}

// All checks come before the first write, so a failed call never leaves a half-filled shadow.
// Bytes past the sixteenth are ignored.
bool TObjectShadow::FromBytes(const char* data, int size, TObjectShadow* out) {
  if (data == nullptr || out == nullptr || size < kSize) return false;
  out->Active = data[0] != 0;
  out->OffsetX = qFromLittleEndian<int32_t>(data + 4);
  out->OffsetY = qFromLittleEndian<int32_t>(data + 8);
  out->Transparency = qFromLittleEndian<int32_t>(data + 12);
  return true;
}

TObjectTypeTag ObjectTypeFromTag(int32_t tag) {
  switch (tag) {
    case otImage: return otImage;
    case otCircledText: return otCircledText;
    case otShape: return otShape;
    case otGroup: return otGroup;
    default: return otText;
  }
}

// The result follows ScreenPPI: at 96 it would be 6.72, rounded to 7.
int GrabHandleSize() { return qmath::RoundHalfEven(ScreenPPI * 0.07); }

// Ties go to the even neighbour: 5 at zoom 50 is 2.5 and gives 2, while 7 at zoom 50 is 3.5 and
// gives 4.
int64_t Zoomed64(int64_t value, int zoom) {
  return qmath::RoundHalfEven64(static_cast<double>(value) * zoom / 100.0);
}

int Zoomed(int value, int zoom) {
  return static_cast<int>(std::clamp<int64_t>(Zoomed64(value, zoom),
                                              std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}

TCDObject::TCDObject(TCDSide* side) : FSide(side) {}

TCDObject::~TCDObject() = default;

void TCDObject::Draw(canvas::Canvas&, int) {}

// The early return matters: repeating the same value in mid-drag must not replace the start
// rectangle with the already moved one, because DragTo takes its grab offset and proportions from
// it.
void TCDObject::SetDragging(bool value) {
  if (value == FDragging) return;
  FDragging = value;
  FDragStartRect = GetCanvasRect();
}

// With an empty start rectangle, DragTo sees the press point itself as the grab offset. Passing
// half the screen size there puts the top left corner half a width and half a height before p.
void TCDObject::CentreOn(TPoint p) {
  const int w = GetScreenWidth();
  const int h = GetScreenHeight();
  FDragStartRect = TRect{};
  DragTo(ghBody, p.X, p.Y, TPoint{w / 2, h / 2}, false, false);
}

// The side is set before SetBounds, so an override of SetBounds already sees the new side.
// Selection, lock, transparency and shadow are not copied here.
void TCDObject::Assign(const TCDObject& source) {
  FSide = source.FSide;
  SetBounds(source.FBounds);
}

bool TCDObject::HitTest(TPoint p, TGrabHandle& handle) const {
  TRect r = GetCanvasRect();
  // A size of zero for an unselected object shrinks the bands below to the bare edge lines. With a
  // handle size of 7, a selected rectangle grows by 2 on each side.
  const int a = FSelected ? GrabHandleSize() : 0;
  if (FSelected) r = r.Inflate(a / 2 - 1, a / 2 - 1);
  if (p.X < r.Left || p.X > r.Right || p.Y < r.Top || p.Y > r.Bottom) return false;

  // The 64-bit copies keep the band sums and differences from overflowing for rectangles near the
  // int limits.
  const int64_t x = p.X, y = p.Y;
  const bool topBand = y <= int64_t{r.Top} + a;
  const bool bottomBand = y >= int64_t{r.Bottom} - a;
  const bool leftBand = x <= int64_t{r.Left} + a;
  const bool rightBand = x >= int64_t{r.Right} - a;
  const int64_t cx = r.Left + (int64_t{r.Right} - r.Left) / 2;
  const int64_t cy = r.Top + (int64_t{r.Bottom} - r.Top) / 2;
  const bool centreColumn = cx - a / 2 <= x && x <= cx + a / 2;
  const bool middleRow = cy - a / 2 <= y && y <= cy + a / 2;

  bool hit = true;
  TGrabHandle h = ghBody;
  // Corners are tested before the centre column, so on a narrow object the corner wins. Between
  // the bands the result stays ghBody, including on the left and right edges away from the middle
  // row.
  if (topBand) {
    if (leftBand) h = ghTopLeft;
    else if (rightBand) h = ghTopRight;
    else if (centreColumn) h = ghTopCentre;
    else hit = false;  // the top edge between the handles
  } else if (bottomBand) {
    if (leftBand) h = ghBottomLeft;
    else if (rightBand) h = ghBottomRight;
    else if (centreColumn) h = ghBottomCentre;
    else hit = false;
  }
  // The middle handles win over a corner of a small object.
  if (middleRow && leftBand) h = ghMiddleLeft;
  // Tested last, so the right handle wins when both side bands cover the point. The hit flag needs
  // no update, since a point in a side band has not been rejected above.
  if (rightBand && middleRow) h = ghMiddleRight;
  handle = h;
  return hit;
}

void TCDObject::DragTo(TGrabHandle handle, int x, int y, TPoint press, bool keepAspect,
                       bool refresh) {
  if (FLocked || FSide == nullptr) return;
  const TRect start = FDragStartRect;
  // The offset of the press point inside the start rectangle. A body drag subtracts it so that the
  // grabbed spot stays under the pointer.
  const int64_t dx = int64_t{press.X} - start.Left;
  const int64_t dy = int64_t{press.Y} - start.Top;
  // The lower bound of 1 protects the divisions by the zoom below.
  const int64_t z = std::max(1, Zoom());

  int64_t px = x, py = y;
  // A start rectangle without width has no proportions to keep.
  if (keepAspect && start.Width() != 0) {
    // The vertical pointer position is replaced by one derived from the horizontal travel. For a
    // 200 by 100 start, moving 30 to the right gives a rise of 15, added for the top left and
    // bottom right corners and subtracted for the other two. Edge handles and the body ignore it.
    const double ratio = static_cast<double>(start.Height()) / start.Width();
    const int64_t rise = qmath::Trunc(static_cast<double>(px - press.X) * ratio);
    if (handle == ghTopLeft || handle == ghBottomRight) py = int64_t{press.Y} + rise;
    else if (handle == ghTopRight || handle == ghBottomLeft) py = int64_t{press.Y} - rise;
  }
  // Canvas to side coordinates (the division truncates toward zero).
  const auto sx = [&](int64_t v) { return v * 100 / z - FSide->FOrigin.X; };
  // At zoom 50 with an origin of 10, canvas position 61 becomes 122 - 10 = 112.
  const auto sy = [&](int64_t v) { return v * 100 / z - FSide->FOrigin.Y; };

  const bool confined = !settings::Get<settings::AllowMoveOutside>(LabelHost());
  const TRect s = FSide->FRect;
  int64_t left = FBounds.Left, top = FBounds.Top, right = FBounds.Right, bottom = FBounds.Bottom;
  constexpr int64_t m = kMinObjectSize;
  switch (handle) {
    case ghBody: {
      // The size is taken before the edges move and added back afterwards, so a body drag never
      // resizes.
      const int64_t width = right - left, height = bottom - top;
      left = sx(px - dx);
      top = sy(py - dy);
      if (confined) {
        // An object larger than the side ends flush with its right or bottom edge.
        left = std::min(std::max<int64_t>(left, s.Left), s.Right - width);
        top = std::min(std::max<int64_t>(top, s.Top), s.Bottom - height);
      }
      right = left + width;
      bottom = top + height;
      break;
    }
    case ghTopLeft:
      left = sx(px);
      top = sy(py);
      if (confined) {
        left = std::max<int64_t>(left, s.Left);
        top = std::max<int64_t>(top, s.Top);
      }
      // The minimum size is applied after the confinement and therefore has the last word, as in
      // the other resize cases. The opposite edge stays fixed: with right at 50, a pointer at 49
      // gives left 48.
      left = std::min(left, right - m);
      top = std::min(top, bottom - m);
      break;
    case ghTopRight:
      top = sy(py);
      right = sx(px);
      if (confined) {
        top = std::max<int64_t>(top, s.Top);
        right = std::min<int64_t>(right, s.Right);
      }
      top = std::min(top, bottom - m);
      right = std::max(right, left + m);
      break;
    case ghBottomLeft:
      left = sx(px);
      bottom = sy(py);
      if (confined) {
        left = std::max<int64_t>(left, s.Left);
        bottom = std::min<int64_t>(bottom, s.Bottom);
      }
      left = std::min(left, right - m);
      bottom = std::max(bottom, top + m);
      break;
    case ghBottomRight:
      right = sx(px);
      bottom = sy(py);
      if (confined) {
        right = std::min<int64_t>(right, s.Right);
        bottom = std::min<int64_t>(bottom, s.Bottom);
      }
      right = std::max(right, left + m);
      bottom = std::max(bottom, top + m);
      break;
    case ghTopCentre:
      top = sy(py);
      if (confined) top = std::max<int64_t>(top, s.Top);
      top = std::min(top, bottom - m);
      break;
    case ghBottomCentre:
      bottom = sy(py);
      if (confined) bottom = std::min<int64_t>(bottom, s.Bottom);
      bottom = std::max(bottom, top + m);
      break;
    case ghMiddleLeft:
      left = sx(px);
      if (confined) left = std::max<int64_t>(left, s.Left);
      left = std::min(left, right - m);
      break;
    case ghMiddleRight:
      right = sx(px);
      if (confined) right = std::min<int64_t>(right, s.Right);
      right = std::max(right, left + m);
      break;
    default:
      break;
  }
  // The comparison uses FBounds after SetBounds rather than the computed edges, because SetBounds
  // is virtual and a kind may store something else.
  const TRect before = FBounds;
  SetBounds({ClampToInt(left), ClampToInt(top), ClampToInt(right), ClampToInt(bottom)});
  // Only a real change counts: a drag that snapped back onto the start marks nothing.
  if (!(FBounds == before)) FSide->FDragChanged = true;
  // This depends on refresh alone, so the view is told even when the bounds stayed the same.
  if (refresh && FSide->FLabel) FSide->FLabel->Changed(TLabelChange::Extent);
}

void TCDObject::NotifyDrawing() const {
  if (FSide && FSide->FLabel) FSide->FLabel->Changed(TLabelChange::Drawing);
}

void TCDObject::SendBackward(bool oneStep) {
  TCDObjectList* list = FSide ? FSide->FObjects : nullptr;
  const int index = list ? list->IndexOf(this) : -1;
  // Move clamps at both ends: the backmost object stays where it is.
  if (index >= 0) list->Move(index, oneStep ? index - 1 : 0);
  if (FSide && FSide->FLabel) FSide->FLabel->Changed(TLabelChange::Drawing);
}

void TCDObject::BringForward(bool oneStep) {
  TCDObjectList* list = FSide ? FSide->FObjects : nullptr;
  const int index = list ? list->IndexOf(this) : -1;
  // The last index is the front. A step past it is clamped by Move, so the frontmost object stays
  // put.
  if (index >= 0) list->Move(index, oneStep ? index + 1 : list->GetCount() - 1);
  if (FSide && FSide->FLabel) FSide->FLabel->Changed(TLabelChange::Drawing);
}

void TCDObject::MoveInsideSide() {
  if (FSide == nullptr) return;
  const TRect s = FSide->FRect;
  int64_t left = FBounds.Left, top = FBounds.Top, right = FBounds.Right, bottom = FBounds.Bottom;
  // The right and bottom edges are tested first, and a shift moves both opposite edges. In a side
  // from 0 to 100, an object from 90 to 120 shifts by -20 to 70 to 100.
  const int64_t dx = right > s.Right ? s.Right - right : (left < s.Left ? s.Left - left : 0);
  const int64_t dy = bottom > s.Bottom ? s.Bottom - bottom : (top < s.Top ? s.Top - top : 0);
  left += dx;
  right += dx;
  top += dy;
  bottom += dy;
  if (left < s.Left) {  // wider than the side
    left = s.Left;
    right = s.Right;
  }
  if (top < s.Top) {  // taller than the side
    top = s.Top;
    bottom = s.Bottom;
  }
  SetBounds({ClampToInt(left), ClampToInt(top), ClampToInt(right), ClampToInt(bottom)});
}

// An object without a side measures at 100 percent, so its zoomed rectangle equals its bounds.
int TCDObject::Zoom() const { return FSide ? FSide->Zoom() : 100; }

// Rounding each edge separately keeps objects that share an edge touching at any zoom, but equal
// widths can differ by a pixel: at zoom 50, edges 1 and 3 give 0 and 2, while 2 and 4 give 1 and
// 2.
TRect TCDObject::GetZoomedRect() const {
  const int z = Zoom();
  return {Zoomed(FBounds.Left, z), Zoomed(FBounds.Top, z), Zoomed(FBounds.Right, z),
          Zoomed(FBounds.Bottom, z)};
}

TRect TCDObject::GetCanvasRect() const {
  const TRect r = GetZoomedRect();
  const TPoint o = FSide ? FSide->GetZoomedOrigin() : TPoint{};
  return r.Offset(o.X, o.Y);
}

void TCDObject::DrawSelection(canvas::Canvas& canvas) const {
  if (!FSelected) return;
  // The frame belongs to the design view and must not reach the printed output.
  if (FSide && FSide->FLabel && FSide->FLabel->FPrinting) return;
  TRect r = GetCanvasRect();
  canvas.brush.Style = canvas::BrushStyle::Clear;
  canvas.pen.Width = 1;
  canvas.pen.Color = canvas::clGray;
  canvas.pen.Style = canvas::PenStyle::Dot;
  canvas.Rectangle(r);
  canvas.pen.Style = canvas::PenStyle::Solid;
  canvas.pen.Color = canvas::clBlack;
  if (!FLocked) {
    // The same formula as GrabHandleSize; HitTest relies on that size, so the two must change
    // together.
    const int a = qmath::RoundHalfEven(ScreenPPI * 0.07);
    const int b = a / 2;
    // After this inset the handles are placed just outside the smaller rectangle, so they straddle
    // the frame. With a size of 7 and left at 100, the inset edge is 103 and the handle covers 96
    // to 103.
    r = r.Inflate(-b, -b);
    const int mx = r.Left + (r.Right - r.Left) / 2;
    const int my = r.Top + (r.Bottom - r.Top) / 2;
    canvas.brush.Style = canvas::BrushStyle::Solid;
    canvas.brush.Color = canvas::clBlack;
    const TPoint corners[] = {
        {r.Left - a, r.Top - a}, {r.Right, r.Top - a},   {r.Left - a, r.Bottom}, {r.Right, r.Bottom},
        {mx - b, r.Top - a},     {mx - b, r.Bottom},     {r.Left - a, my - b},   {r.Right, my - b},
    };
    for (const TPoint& p : corners) canvas.FillRect({p.X, p.Y, p.X + a, p.Y + a});
  }
  // Leaves a solid white brush for whatever is drawn next.
  canvas.brush.Style = canvas::BrushStyle::Solid;
  canvas.brush.Color = canvas::clWhite;
}

// ---- TCDObjectList ---------------------------------------------------------------------------

TCDObjectList::~TCDObjectList() { Clear(); }

TCDObject* TCDObjectList::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return FList[static_cast<size_t>(index)];
}

int TCDObjectList::Add(std::unique_ptr<TCDObject> obj) {
  if (obj == nullptr) return -1;
  FList.items_.push_back(std::move(obj));
  return GetCount() - 1;
}

// A negative count cast to size_t would become an enormous request, so only positive counts pass.
void TCDObjectList::Reserve(int count) {
  if (count > 0) FList.items_.reserve(static_cast<size_t>(count));
}

// The lookup comes before the pointer is wrapped: a second unique_ptr to a listed object would
// free it twice.
int TCDObjectList::Add(TCDObject* obj) {
  if (obj == nullptr) return -1;
  const int existing = IndexOf(obj);
  if (existing >= 0) return existing;
  return Add(std::unique_ptr<TCDObject>(obj));
}

int TCDObjectList::IndexOf(const TCDObject* obj) const {
  const auto& items = FList.items_;
  const auto it = std::find_if(items.begin(), items.end(),
                               [obj](const std::unique_ptr<TCDObject>& p) { return p.get() == obj; });
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

// Moving the pointer out first leaves an empty slot, so the erase frees nothing.
std::unique_ptr<TCDObject> TCDObjectList::Extract(TCDObject* obj) {
  const int i = IndexOf(obj);
  if (i < 0) return nullptr;
  auto& items = FList.items_;
  std::unique_ptr<TCDObject> owned = std::move(items[static_cast<size_t>(i)]);
  items.erase(items.begin() + i);
  return owned;
}

void TCDObjectList::Insert(int index, std::unique_ptr<TCDObject> obj) {
  if (obj == nullptr) return;
  index = std::clamp(index, 0, GetCount());
  FList.items_.insert(FList.items_.begin() + index, std::move(obj));
}

void TCDObjectList::Insert(int index, TCDObject* obj) {
  if (obj == nullptr || IndexOf(obj) >= 0) return;
  Insert(index, std::unique_ptr<TCDObject>(obj));
}

// The target is the index the object has afterwards, since it is removed before being inserted.
// Moving 0 to 2 in A B C D gives B C A D.
void TCDObjectList::Move(int from, int to) {
  if (from < 0 || from >= GetCount()) return;
  to = std::clamp(to, 0, GetCount() - 1);
  auto& items = FList.items_;
  std::unique_ptr<TCDObject> obj = std::move(items[static_cast<size_t>(from)]);
  items.erase(items.begin() + from);
  items.insert(items.begin() + to, std::move(obj));
}

void TCDObjectList::Delete(int index) {
  if (index < 0 || index >= GetCount()) return;
  // Out of the list first, then freed: the list never holds a freed object.
  std::unique_ptr<TCDObject> obj = std::move(FList.items_[static_cast<size_t>(index)]);
  FList.items_.erase(FList.items_.begin() + index);
}

void TCDObjectList::Clear() {
  // The list is empty before any object is freed.
  TOwnedObjects::TStorage items = TakeAll();
  items.clear();
}

// The swap also hands over the allocated room, so an earlier Reserve no longer counts for the
// list.
TOwnedObjects::TStorage TCDObjectList::TakeAll() {
  TOwnedObjects::TStorage items;
  items.swap(FList.items_);
  return items;
}

// Const covers the list and its order, not the objects, which do change here.
void TCDObjectList::SetSide(TCDSide* side) const {
  for (TCDObject* obj : FList) obj->SetSide(side);
}

void TCDObjectList::DrawAll(canvas::Canvas& canvas, int zoom) const {
  // Objects that cannot touch the picture are not drawn (a window of a long part holds a few
  // of its many objects).
  const QImage* target = canvas.Target();
  // Without a usable target picture there is nothing to compare with, so every object is drawn.
  const bool cull = target != nullptr && !target->isNull();
  for (TCDObject* obj : FList) {
    TRect extent;
    // Right and bottom count as exclusive: on a picture 800 wide, an object starting at 800 is
    // skipped and one starting at 799 is drawn.
    if (cull && obj->DrawnExtent(zoom, extent) &&
        (extent.Right <= 0 || extent.Bottom <= 0 || extent.Left >= target->width() ||
         extent.Top >= target->height()))
      continue;
    obj->Draw(canvas, zoom);
  }
}

bool TCDObject::DrawnExtent(int zoom, TRect& extent) const {
  (void)zoom;
  (void)extent;
  return false;
}
