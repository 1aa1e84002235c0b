#pragma once
// The back inlay of a jewel case with its two spine strips at the left and right edge.
#include <memory>

#include "core/document/cd_side.h"
#include "core/objects/spine_text.h"

class TBackSide : public TCDSide {
 public:
  explicit TBackSide(TCDLabel* label);
  ~TBackSide() override;

  // Width of one spine strip in design pixels.
  int SpineWidthPixels() const;

  // Inside a spine strip (its outer edge and inner edge line excluded) empty space and wide
  // unselected objects give the spine text (see SpineZoneHit).
  TSideHit ObjectAt(TPoint p, TGrabHandle& handle) override;
  // The common lines; lefts and rights also get the inner edges of both spine strips.
  void GetSnapLines(TArrayOfInteger& lefts, TArrayOfInteger& rights, TArrayOfInteger& tops,
                    TArrayOfInteger& bottoms) const override;

  // The spine text, drawn in both strips; it lies in no object list. Its bounds are
  // (0, 0, spine width, back height).
  std::unique_ptr<TCDSpine> FSpine;

  // The side's content, and the spine text (which stays this side's) takes the content of
  // source's.
  void TakeOver(TCDSide& source) override;

  // The side record, then the spine's text record (untagged).
  void SaveToStream(TStreamWriter& writer) override;
  void LoadFromStream(TStreamReader& reader) override;
  // The old side record, then from version 1.4 the spine's old text record.
  void LoadFromOldStream(TStreamReader& reader) override;
};
