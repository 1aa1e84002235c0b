/*
 * Checks a size against its limit and copies all sizes between labels.
 */
#include "core/document/label_sizes.h"

bool TLabelSizeValue::Allows(double inches) const {
  if (Limit == lmSize) return IsValidSideInches(inches);
  // NaN fails both comparisons.
  return inches >= 0.0 && inches <= kMaxSideInches;
}

void CopyLabelSizes(const TCDLabel& from, TCDLabel& to) {
  for (const TLabelSizeValue& value : kLabelSizeValues) to.SetSizeValue(value.Index, from.SizeValue(value.Index));
}
