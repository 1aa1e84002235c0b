#pragma once
// The base of every label object and the owning, z-ordered object list.
//
// This is the part of the object model that the label and its sides need: bounds, selection,
// lock, transparency, drop shadow, the zoomed and canvas rectangles, the selection frame and an
// empty Draw. The object kinds (text, circled text, picture, shape, group, spine text) derive
// from TCDObject and override Draw and the virtual operations they need.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/globals.h"

class TCDSide;

// The drop shadow as stored (16 bytes: active flag, 3 reserved, x and y offset, transparency).
struct TObjectShadow {
  bool Active = false;
  int32_t OffsetX = 5;
  int32_t OffsetY = 5;
  int32_t Transparency = 50;
  friend bool operator==(const TObjectShadow&, const TObjectShadow&) = default;
};

// Grab handle codes: 0 body, 1-4 corners, 5-8 edge midpoints.
enum TGrabHandle : uint8_t {
  ghBody = 0, ghTopLeft = 1, ghTopRight = 2, ghBottomLeft = 3, ghBottomRight = 4,
  ghTopCentre = 5, ghBottomCentre = 6, ghMiddleLeft = 7, ghMiddleRight = 8,
};

class TCDObject {
 public:
  explicit TCDObject(TCDSide* side);
  virtual ~TCDObject();
  TCDObject(const TCDObject&) = delete;
  TCDObject& operator=(const TCDObject&) = delete;

  virtual void SetBounds(const TRect& r) { FBounds = r; }
  virtual void SetTransparency(int value) { FTransparency = value; }
  virtual void SetShadow(const TObjectShadow& value) { FShadow = value; }
  // Draws the object on the canvas at the zoom; the base object draws nothing.
  virtual void Draw(canvas::Canvas& canvas, int zoom);
  // FBounds at the label's zoom, each edge rounded half to even.
  virtual TRect GetZoomedRect() const;
  // GetZoomedRect shifted by the side's zoomed origin.
  virtual TRect GetCanvasRect() const;

  void SetSelected(bool value) { FSelected = value; }
  int GetScreenWidth() const { return GetZoomedRect().Width(); }
  int GetScreenHeight() const { return GetZoomedRect().Height(); }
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
