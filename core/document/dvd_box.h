#pragma once
// The DVD box cover with its spine strip in the middle.
#include <memory>

#include "core/document/cd_side.h"
#include "core/objects/spine_text.h"

class TDVDBox : public TCDSide {
 public:
  explicit TDVDBox(TCDLabel* label);
  ~TDVDBox() override;

  // The spine strip: centred horizontally, full height.
  TRect SpineBounds() const;

  // Inside the spine strip (its edge lines excluded) empty space and wide unselected objects
  // give the spine text (see SpineZoneHit).
  TSideHit ObjectAt(TPoint p, TGrabHandle& handle) override;
  // The common lines; lefts and rights also get both edges of the spine strip.
  void GetSnapLines(TArrayOfInteger& lefts, TArrayOfInteger& rights, TArrayOfInteger& tops,
                    TArrayOfInteger& bottoms) const override;

  // The spine text; its bounds are the spine strip. It lies in no object list.
  std::unique_ptr<TDVDSpine> FSpine;

  // The side's content, and the spine text (which stays this side's) takes the content of
  // source's.
  void TakeOver(TCDSide& source) override;

  // The side record, then the spine's text record (untagged).
  void SaveToStream(TStreamWriter& writer) override;
  void LoadFromStream(TStreamReader& reader) override;
};
