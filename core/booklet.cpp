/*
 * Inserting a page ends in SetPageIndex, which clamps the index and points FObjects at that page's
 * list.
 */
#include "core/booklet.h"

#include <algorithm>
#include <limits>

#include "core/cd_label.h"
#include "core/label_host.h"

TBooklet::TBooklet(TCDLabel* label) : TFrontSide(label) {
  FRect = {0, 0, InchesToPixels(0, label->FBookletWidth), InchesToPixels(0, label->FBookletHeight)};
  AddPage();
  SetPageIndex(0);
}

TBooklet::~TBooklet() {
  // The current page belongs to FPages, not to the side.
  FObjects = nullptr;
}

QString TBooklet::GetCaption() const {
  return TCDSide::GetCaption() + QLatin1Char(' ') +
         LabelHost().CommonString(27).replace(QLatin1String("%d"), QString::number(FPageIndex + 1));
}

int TBooklet::InsertPage(int index) {
  // A negative index appends as well.
  const int at = (index < 0 || index >= PageCount()) ? PageCount() : index;
  // With page 1 current, inserting at 0 or 1 pushes it to 2 and the index follows; inserting at 2
  // leaves it alone.
  FPages.insert(FPages.begin() + at, std::make_unique<TCDObjectList>());
  // Keep FObjects on the page it pointed at.
  if (PageCount() > 1 && at <= FPageIndex) ++FPageIndex;
  SetPageIndex(FPageIndex);
  return at;
}

int TBooklet::AddPage() { return InsertPage(std::numeric_limits<int>::max()); }

void TBooklet::SetPageIndex(int index) {
  // The clamp below needs a count of at least 1, or its upper bound would be -1.
  if (FPages.empty()) FPages.push_back(std::make_unique<TCDObjectList>());
  FPageIndex = std::clamp(index, 0, PageCount() - 1);
  FObjects = FPages[static_cast<size_t>(FPageIndex)].get();
}
