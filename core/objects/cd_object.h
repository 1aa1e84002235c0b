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
#include <compare>
#include <cstddef>
#include <functional>
#include <iterator>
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

// Coordinates beyond this (design pixels, over 100 m) are damage, not a design: the stream
// refuses them.
constexpr int32_t kMaxObjectCoordinate = 1'000'000;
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
  // Hands the object (and a group's children) to another side; nothing else changes.
  virtual void SetSide(TCDSide* side) { FSide = side; }
  // Draws the object on the canvas at the zoom; the base object draws nothing.
  virtual void Draw(canvas::Canvas& canvas, int zoom);
  // The canvas rectangle (as the canvas's picture is addressed: the side's origin and the
  // view's shift included) that drawing at the zoom stays within, when the kind knows it
  // beforehand; false when it does not (the object is then always drawn). A list skips the
  // objects whose rectangle misses the picture.
  virtual bool DrawnExtent(int zoom, TRect& extent) const;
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
  // tells the label's view that the object's extent changed (TLabelChange::Extent).
  virtual void DragTo(TGrabHandle handle, int x, int y, TPoint press, bool keepAspect,
                      bool refresh);
  // Moves the object so that its centre lies on the canvas point p: a body drag from no start
  // rectangle, kept inside its part unless moving outside is allowed.
  void CentreOn(TPoint p);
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
  // Tells the object's label (when it has one) that the object looks different: the property
  // setters call it when a value changes.
  void NotifyDrawing() const;
  // Sets a property field; a new value notifies (NotifyDrawing).
  template <class T, class V>
  void SetNotifying(T& field, V value) {
    if (field == static_cast<T>(value)) return;
    field = static_cast<T>(value);
    NotifyDrawing();
  }

  TRect FBounds;  // side coordinates, design pixels
  bool FSelected = false;
  bool FDragging = false;
  TRect FDragStartRect;
  bool FLocked = false;
  int32_t FTransparency = 0;
  TObjectShadow FShadow;
  TCDSide* FSide = nullptr;  // not owned
};

// The objects of a list, back to front. Each is owned by a std::unique_ptr; iterating gives the
// objects as plain pointers that do not own them: for (TCDObject* obj : list.FList) ...
class TOwnedObjects {
 public:
  using TStorage = std::vector<std::unique_ptr<TCDObject>>;

  // Walks the list and gives each object as a plain pointer.
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = TCDObject*;
    using difference_type = std::ptrdiff_t;
    using pointer = TCDObject* const*;
    using reference = TCDObject*;

    const_iterator() = default;
    explicit const_iterator(TStorage::const_iterator it) : it_(it) {}
    TCDObject* operator*() const { return it_->get(); }
    TCDObject* operator[](difference_type n) const { return it_[n].get(); }
    const_iterator& operator++() { ++it_; return *this; }
    const_iterator operator++(int) { const_iterator t = *this; ++it_; return t; }
    const_iterator& operator--() { --it_; return *this; }
    const_iterator operator--(int) { const_iterator t = *this; --it_; return t; }
    const_iterator& operator+=(difference_type n) { it_ += n; return *this; }
    const_iterator& operator-=(difference_type n) { it_ -= n; return *this; }
    friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
    friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
    friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return a.it_ - b.it_;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.it_ == b.it_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.it_ <=> b.it_; }

   private:
    TStorage::const_iterator it_;
  };
  using iterator = const_iterator;

  const_iterator begin() const { return const_iterator(items_.begin()); }
  const_iterator end() const { return const_iterator(items_.end()); }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  TCDObject* operator[](size_t index) const { return items_[index].get(); }
  // The objects as they are now, as plain pointers (for walks during which the list may change).
  std::vector<TCDObject*> Snapshot() const { return {begin(), end()}; }

 private:
  friend class TCDObjectList;
  TStorage items_;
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
  int Add(std::unique_ptr<TCDObject> obj);
  // Room for count objects in all, so that adding that many allocates once.
  void Reserve(int count);
  // The same for a new object the list takes over; an object already in the list stays where
  // it is (its index is returned).
  int Add(TCDObject* obj);
  int IndexOf(const TCDObject* obj) const;
  // Takes the object out without freeing it and hands it to the caller; nullptr when it is not
  // in the list.
  std::unique_ptr<TCDObject> Extract(TCDObject* obj);
  // Inserts at index (clamped to 0..count); nullptr is ignored.
  void Insert(int index, std::unique_ptr<TCDObject> obj);
  // The same for a new object the list takes over; an object already in the list is not
  // inserted twice.
  void Insert(int index, TCDObject* obj);
  void Move(int from, int to);
  void Delete(int index);  // frees the object
  void Clear();            // frees every object
  // Takes every object out, back to front, and hands them to the caller.
  TOwnedObjects::TStorage TakeAll();
  // Exchanges the list's objects with the caller's, back to front: nothing is freed or
  // allocated, and the storage's room goes with its objects.
  void SwapAll(TOwnedObjects::TStorage& objects) noexcept { FList.items_.swap(objects); }
  // Gives every object (and every object inside it) to side.
  void SetSide(TCDSide* side) const;
  // Every object draws itself, back to front.
  void DrawAll(canvas::Canvas& canvas, int zoom) const;

  TOwnedObjects FList;  // the objects, owned
};

// Design pixels at a zoom: value x zoom / 100 rounded half to even, in 64 bits.
int64_t Zoomed64(int64_t value, int zoom);
// The same, saturated to the 32-bit range.
int Zoomed(int value, int zoom);
