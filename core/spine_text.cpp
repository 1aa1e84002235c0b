/*
 * Hands a click in a spine strip to the spine or leaves it as found.
 */
#include "core/spine_text.h"

TSideHit SpineZoneHit(const TSideHit& hit, TCDSpine* spine, int stripWidth, TGrabHandle& handle) {
  if (spine == nullptr || hit.Kind == TSideHit::hkNone) return hit;
  bool toSpine = hit.Kind == TSideHit::hkSide;
  // At strip width 20 an object 41 wide yields, one 40 wide stays.
  if (hit.Kind == TSideHit::hkObject && hit.Object != nullptr && !hit.Object->FSelected)
    toSpine = int64_t{hit.Object->FBounds.Right} - hit.Object->FBounds.Left >
              2 * int64_t{stripWidth};
  if (!toSpine) return hit;
  handle = ghBody;
  return {TSideHit::hkSpine, spine, hit.Side};
}
