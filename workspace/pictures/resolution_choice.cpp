/*
 * Maps dots per inch to list entries and back through one ascending table.
 */
#include "workspace/pictures/resolution_choice.h"

namespace pictures {

namespace {
constexpr int kDpi[kResolutionEntries] = {0, 120, 200, 300, 600, 1200, 2400};
}

int ResolutionIndexOfDpi(int dpi) {
  if (dpi == 0) return 0;
  // The last entry takes whatever the loop leaves: 150 gives 2, 1201 gives 6.
  for (int i = 1; i < kResolutionEntries - 1; ++i)
    if (dpi <= kDpi[i]) return i;
  return kResolutionEntries - 1;
}

int DpiOfResolutionIndex(int index) {
  return index >= 0 && index < kResolutionEntries ? kDpi[index] : 0;
}

}  // namespace pictures
