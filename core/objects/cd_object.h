#pragma once
// The base of every label object and the owning, z-ordered object list.
//
// This is the part of the object model that the label and its sides need: bounds, selection,
// lock, transparency, drop shadow, the zoomed and canvas rectangles, the selection frame and an
// empty Draw. The object kinds (text, circled text, picture, shape, group, spine text) derive
// from TCDObject and override Draw and the virtual operations they need.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/common/globals.h"

class TCDSide;
class TStreamReader;
class TStreamWriter;

// The drop shadow as stored (16 bytes, little-endian: active flag, 3 reserved bytes written as
// zero, x offset, y offset, transparency in percent).
struct TObjectShadow {
  static constexpr int kSize = 16;

  bool Active = false;
  int32_t OffsetX = 5;
  int32_t OffsetY = 5;
  int32_t Transparency = 50;
  friend bool operator==(const TObjectShadow&, const TObjectShadow&) = default;

  // The 16 stored bytes.
  QByteArray ToBytes() const;
  // Reads the 16 bytes at data (any non-zero active byte is True). Fewer than 16 bytes give
  // false and leave *out unchanged.
  static bool FromBytes(const char* data, int size, TObjectShadow* out);
};

// Grab handle codes: 0 body, 1-4 corners, 5-8 edge midpoints.
enum TGrabHandle : uint8_t {
  ghBody = 0, ghTopLeft = 1, ghTopRight = 2, ghBottomLeft = 3, ghBottomRight = 4,
  ghTopCentre = 5, ghBottomCentre = 6, ghMiddleLeft = 7, ghMiddleRight = 8,
};

// The type tag written before every object record (side, page and group records, the
// clipboard block). Spine texts are never tagged.
enum TObjectTypeTag : int32_t {
  otImage = 0, otText = 1, otCircledText = 2, otShape = 3, otGroup = 4,
};
// The kind a reader creates for a stored tag: 0, 2, 3 and 4 as they stand, any other value a
// text.
TObjectTypeTag ObjectTypeFromTag(int32_t tag);

// The smallest width and height a resize leaves an object, in design pixels.
constexpr int kMinObjectSize = 2;
// The side length of a grab handle in canvas pixels (0.07 in at the design resolution).
int GrabHandleSize();

class TCDObject {
 public:
  // A rich-text rewrite: the source in, the new source out.
  using TRichTextRewrite = std::function<QString(const QString& rtfSource)>;

  // An object of the side (not owned), unlocked, opaque, with an inactive shadow; its bounds
  // stay (0, 0, 0, 0) until its kind sets them. It is added to no list: the creator adds it.
  explicit TCDObject(TCDSide* side);
  virtual ~TCDObject();
  TCDObject(const TCDObject&) = delete;
  TCDObject& operator=(const TCDObject&) = delete;

  // When the value changes, sets FDragging and remembers the canvas rectangle in
  // FDragStartRect.
  virtual void SetDragging(bool value);
  virtual void SetBounds(const TRect& r) { FBounds = r; }
  virtual void SetTransparency(int value) { FTransparency = value; }
  virtual void SetShadow(const TObjectShadow& value) { FShadow = value; }
  // Takes the source's side and (through SetBounds) its bounds; kinds add their own fields.
  virtual void Assign(const TCDObject& source);
  // Draws the object on the canvas at the zoom; the base object draws nothing.
  virtual void Draw(canvas::Canvas& canvas, int zoom);
  // Whether the canvas point p hits the object, and which grab handle it hits. A selected
  // object's rectangle grows by (handle size div 2) - 1 on every side and the strips of its
  // top and bottom edges between the handles miss; an unselected object reports handles only
  // on its edge lines. When nothing is hit, handle is left as it was.
  virtual bool HitTest(TPoint p, TGrabHandle& handle) const;
  // Moves the object (handle 0) or one of its edges to the pointer at the canvas point
  // (x, y); press is the canvas point where the drag began. Confined to the side unless the
  // setting "AllowMoveOutside" is on; a resize leaves at least kMinObjectSize; keepAspect
  // keeps the start rectangle's proportions for the corner handles. A locked object ignores
  // the call. Marks the side's FDragChanged only when the bounds really changed; refresh
  // lets the active document resize its canvas.
  virtual void DragTo(TGrabHandle handle, int x, int y, TPoint press, bool keepAspect,
                      bool refresh);
  // The type tag the object's record is written with (a text's for kinds without one).
  virtual TObjectTypeTag TypeTag() const { return otText; }
  // Hands the rich-text source of every text the object holds to rewrite and reloads it from
  // the result (merge-field renames). Objects without text do nothing.
  virtual void RewriteRichText(const TRichTextRewrite& rewrite) { (void)rewrite; }
  // FBounds at the label's zoom, each edge rounded half to even.
  virtual TRect GetZoomedRect() const;
  // GetZoomedRect shifted by the side's zoomed origin.
  virtual TRect GetCanvasRect() const;

  // ---- document stream ----
  // The object's record without its type tag: the common part (bounds, lock, transparency,
  // shadow), then the kind's fields. A kind overrides these and calls the base first (a group
  // writes no common part). Snapshots and the version read are in the writer and the reader.
  virtual void SaveToStream(TStreamWriter& writer);
  virtual void LoadFromStream(TStreamReader& reader);
  // The old format's record: bounds and, from version 1.5, the lock.
  virtual void LoadFromOldStream(TStreamReader& reader);
  // Pictures take this as "changed since the last snapshot" (the picture cache was emptied).
  virtual void InvalidateImageCache() {}

  void SetSelected(bool value) { FSelected = value; }
  int GetScreenWidth() const { return GetZoomedRect().Width(); }
  int GetScreenHeight() const { return GetZoomedRect().Height(); }
  // One place towards the back (oneStep) or to the very back of the side's current list, then
  // the label redraws. An object that is not in that list stays where it is.
  void SendBackward(bool oneStep);
  // One place towards the front (oneStep) or to the very front, then the label redraws. An
  // object that is not in the side's current list stays where it is.
  void BringForward(bool oneStep);
  // Moves the object back into its side's rectangle (right and bottom overflow win); an object
  // wider or taller than the side takes the side's edges in that direction.
  void MoveInsideSide();
  // The dotted frame and the eight handles of a selected object in the design view.
  void DrawSelection(canvas::Canvas& canvas) const;
  // The zoom the object is drawn at (its label's).
  int Zoom() const;

  TRect FBounds;  // side coordinates, design pixels
  bool FSelected = false;
  bool FDragging = false;
  TRect FDragStartRect;
  bool FLocked = false;
  int32_t FTransparency = 0;
  TObjectShadow FShadow;
  TCDSide* FSide = nullptr;  // not owned
};

// The objects of a side (or a booklet page, or a group), back to front. The list owns them.
class TCDObjectList {
 public:
  TCDObjectList() = default;
  ~TCDObjectList();
  TCDObjectList(const TCDObjectList&) = delete;
  TCDObjectList& operator=(const TCDObjectList&) = delete;

  int GetCount() const { return static_cast<int>(FList.size()); }
  TCDObject* GetItem(int index) const;  // nullptr outside the list
  // Appends (the object becomes the frontmost) and returns its index; nullptr is ignored (-1).
  int Add(TCDObject* obj);
  int IndexOf(const TCDObject* obj) const;
  // Takes the object out without freeing it; nullptr when it is not in the list.
  TCDObject* Extract(TCDObject* obj);
  // Inserts at index (clamped to 0..count); an object already in the list is not inserted twice.
  void Insert(int index, TCDObject* obj);
  void Move(int from, int to);
  void Delete(int index);  // frees the object
  void Clear();            // frees every object
  // Every object draws itself, back to front.
  void DrawAll(canvas::Canvas& canvas, int zoom) const;

  std::vector<TCDObject*> FList;  // owned
};

// Design pixels at a zoom: value x zoom / 100 rounded half to even, in 64 bits.
int64_t Zoomed64(int64_t value, int zoom);
// The same, saturated to the 32-bit range.
int Zoomed(int value, int zoom);
