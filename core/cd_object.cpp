/*
 * Scales object bounds from design pixels to the canvas and keeps objects in an owning list.
 * GetCanvasRect builds on GetZoomedRect by adding the side's origin, and the selection frame is
 * drawn from the result. The list owns an object from Add or Insert until Extract hands it back or
 * Delete, Clear or the destructor frees it.
 */
#include "core/cd_object.h"

#include <algorithm>
#include <limits>

#include "core/cd_label.h"
#include "core/cd_side.h"
#include "platform/base/delphi_math.h"

int64_t Zoomed64(int64_t value, int zoom) {
  // 5 at zoom 50 is 2.5 and gives 2; 7 is 3.5 and gives 4.
  return qmath::RoundHalfEven64(static_cast<double>(value) * zoom / 100.0);
}

int Zoomed(int value, int zoom) {
  // Clamped before the cast, which would otherwise lose the high bits: 2000000000 at zoom 200
  // gives 2147483647, not a wrapped number.
  return static_cast<int>(std::clamp<int64_t>(Zoomed64(value, zoom),
                                              std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}

TCDObject::TCDObject(TCDSide* side) : FSide(side) {}

TCDObject::~TCDObject() = default;

void TCDObject::Draw(canvas::Canvas&, int) {}

// An object without a side counts as unzoomed.
int TCDObject::Zoom() const { return FSide ? FSide->Zoom() : 100; }

TRect TCDObject::GetZoomedRect() const {
  const int z = Zoom();
  // Edges are rounded one by one, so objects that touch still touch when zoomed, but widths may
  // differ by a pixel. At zoom 50, edges 1 and 4 become 0 and 2, while 3 and 6 become 2 and 3.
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
  // Keeps the frame and handles off the printed output.
  if (FSide && FSide->FLabel && FSide->FLabel->FPrinting) return;
  TRect r = GetCanvasRect();
  canvas.brush.Style = canvas::BrushStyle::Clear;
  canvas.pen.Width = 1;
  canvas.pen.Color = canvas::clGray;
  canvas.pen.Style = canvas::PenStyle::Dot;
  canvas.Rectangle(r);
  canvas.pen.Style = canvas::PenStyle::Solid;
  canvas.pen.Color = canvas::clBlack;
  // A locked object shows its frame without handles.
  if (!FLocked) {
    const int a = qmath::RoundHalfEven(ScreenPPI * 0.07);
    const int b = a / 2;
    // Moving the reference edges in by half a handle makes the handles straddle the frame. With a
    // = 7 and b = 3, the left ones run from 4 pixels outside the edge to 3 inside.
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
  canvas.brush.Style = canvas::BrushStyle::Solid;
  canvas.brush.Color = canvas::clWhite;
}

// ---- TCDObjectList ---------------------------------------------------------------------------

TCDObjectList::~TCDObjectList() { Clear(); }

TCDObject* TCDObjectList::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return FList[static_cast<size_t>(index)];
}

int TCDObjectList::Add(TCDObject* obj) {
  if (obj == nullptr) return -1;
  const int existing = IndexOf(obj);
  // An object already present keeps its place and is not brought to the front. A second entry
  // would be freed twice.
  if (existing >= 0) return existing;
  FList.push_back(obj);
  return GetCount() - 1;
}

int TCDObjectList::IndexOf(const TCDObject* obj) const {
  const auto it = std::find(FList.begin(), FList.end(), obj);
  return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

TCDObject* TCDObjectList::Extract(TCDObject* obj) {
  const int i = IndexOf(obj);
  if (i < 0) return nullptr;
  FList.erase(FList.begin() + i);
  // From here on the caller must free it.
  return obj;
}

void TCDObjectList::Insert(int index, TCDObject* obj) {
  if (obj == nullptr || IndexOf(obj) >= 0) return;
  index = std::clamp(index, 0, GetCount());
  FList.insert(FList.begin() + index, obj);
}

void TCDObjectList::Move(int from, int to) {
  if (from < 0 || from >= GetCount()) return;
  to = std::clamp(to, 0, GetCount() - 1);
  TCDObject* obj = FList[static_cast<size_t>(from)];
  FList.erase(FList.begin() + from);
  // The target index counts after the removal: moving 0 to 2 in A, B, C gives B, C, A.
  FList.insert(FList.begin() + to, obj);
}

void TCDObjectList::Delete(int index) {
  if (index < 0 || index >= GetCount()) return;
  TCDObject* obj = FList[static_cast<size_t>(index)];
  // Taken out before it is freed, so the list never holds a dangling pointer while the destructor
  // runs. Clear swaps the whole list out for the same reason.
  FList.erase(FList.begin() + index);
  delete obj;
}

void TCDObjectList::Clear() {
  std::vector<TCDObject*> items;
  items.swap(FList);
  for (TCDObject* obj : items) delete obj;
}

void TCDObjectList::DrawAll(canvas::Canvas& canvas, int zoom) const {
  // Draw must not add or remove objects in this list, as that would invalidate the loop.
  for (TCDObject* obj : FList) obj->Draw(canvas, zoom);
}
