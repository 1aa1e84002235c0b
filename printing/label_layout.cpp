/*
 * Reduces placed print items to plain size records and hands them to the label document, a single
 * item and a whole layout through the same conversion.
 */
#include "printing/label_layout.h"

TPlacedSize PlacedSizeOf(const TPlacedPrintItem& item) {
  TPlacedSize size;
  // Kind 0 marks an item without FItem; printed kinds start at 1.
  size.Kind = item.FItem != nullptr ? item.FItem->FKind : 0;
  size.Width = item.Width();
  size.Height = item.Height();
  size.Unit = item.FLayout != nullptr ? item.FLayout->FUnits : 0;
  return size;
}

bool ApplyPlacedItemSize(TCDLabel& label, const TPlacedPrintItem& item) {
  return label.ApplyPlacedItemSize(PlacedSizeOf(item));
}

QVector<TPlacedSize> PlacedSizesOf(const TPrintLayout& layout) {
  QVector<TPlacedSize> sizes;
  sizes.reserve(static_cast<qsizetype>(layout.FPlacedItems.size()));
  // Disabled items count too, though printing skips them; no entry may be null.
  for (const auto& placed : layout.FPlacedItems) sizes.append(PlacedSizeOf(*placed));
  return sizes;
}

void ApplyPrintLayout(TCDLabel& label, const TPrintLayout& layout) {
  label.ApplyPrintLayout(PlacedSizesOf(layout));
}
