#pragma once
// Taking the sizes of a print layout's placed labels into a label document.
#include "core/document/cd_label.h"
#include "core/document/placed_size.h"
#include "printing/print_layout.h"

// The size of one placed label as the label document takes it: its kind, its own width and
// height and the unit of its layout.
TPlacedSize PlacedSizeOf(const TPlacedPrintItem& item);
// The sizes of every placed label of the layout, in its order.
QVector<TPlacedSize> PlacedSizesOf(const TPrintLayout& layout);

// Takes one placed label's size into the label's size values (a label without its own size
// changes nothing). True when a size was stored.
bool ApplyPlacedItemSize(TCDLabel& label, const TPlacedPrintItem& item);

// Takes every placed label's size into the label's size values and makes the parts of the
// layout's kinds visible.
void ApplyPrintLayout(TCDLabel& label, const TPrintLayout& layout);
