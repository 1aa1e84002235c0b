#pragma once
// The output resolutions the picture dialogs offer: "Screen", 120, 200, 300, 600, 1200 and
// 2400 dots per inch, as list entries.

namespace pictures {

constexpr int kResolutionEntries = 7;

// The entry that shows a resolution: 0 for 0; then the first entry at or above it (1 also for
// values below 1); 6 above 1200.
int ResolutionIndexOfDpi(int dpi);
// The dots per inch of an entry (0 for "Screen" and for an index outside the list).
int DpiOfResolutionIndex(int index);

}  // namespace pictures
