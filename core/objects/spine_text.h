#pragma once
// The spine texts of the back inlay and the DVD box. They belong to their side, lie in no
// object list and are never selected, moved or resized; their bounds follow the side's size
// values. The back inlay's spine text draws in both spine strips, each with its own direction.
#include "core/document/cd_side.h"
#include "core/objects/cd_text.h"

class TCDSpine : public TCDText {
 public:
  // An empty, vertically centred, transparent text. Its record is the text's, untagged.
  explicit TCDSpine(TCDSide* side);

  // Draws the text in the left strip (its bounds, shrunk by one pixel) and in the right strip
  // of the side, turned 90 degrees (reads bottom to top) when the strip's direction is
  // non-zero, else -90; in the design view the two fold lines follow. The directions are read
  // from the settings "SpineDirLeft" and "SpineDirRight" first. Bounds and angle stay as they
  // were.
  void Draw(canvas::Canvas& canvas, int zoom) override;

  // Reads the directions from the settings.
  virtual void ReadDirections();
  // Takes the content of source (the spine text of the same part of a label just read): its
  // stored fields (bounds, lock, transparency, shadow and the text record). This text stays
  // the same object on the same side.
  void TakeContent(const TCDSpine& source);

  int FDirLeft = 1;   // non-zero: 90 degrees, else -90 (not stored)
  int FDirRight = 0;

 protected:
  // Draws the text once in the shrunk bounds at the direction's angle.
  void DrawStrip(canvas::Canvas& canvas, int zoom, const TRect& bounds, int direction);
};

class TDVDSpine : public TCDSpine {
 public:
  using TCDSpine::TCDSpine;

  // The text once in the spine strip (its direction from "SpineDirDVD"), and in the design view
  // two fold lines one pixel inside the strip's edges.
  void Draw(canvas::Canvas& canvas, int zoom) override;
  void ReadDirections() override;
};

// What a click inside a spine strip reaches, given what the side's common hit test found
// there: empty space gives the spine; a selected object stays; an object wider (design
// pixels) than twice the strip gives the spine; any other object stays. Handle becomes
// ghBody when the spine is returned.
TSideHit SpineZoneHit(const TSideHit& hit, TCDSpine* spine, int stripWidth, TGrabHandle& handle);
