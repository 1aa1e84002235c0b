#pragma once
// The DVD box cover with its spine strip in the middle.
#include <memory>

#include "core/cd_side.h"

class TDVDBox : public TCDSide {
 public:
  explicit TDVDBox(TCDLabel* label);
  ~TDVDBox() override;

  // The spine strip: centred horizontally, full height.
  TRect SpineBounds() const;

  // The spine text; its bounds are the spine strip. It lies in no object list.
  std::unique_ptr<TCDObject> FSpine;
};
