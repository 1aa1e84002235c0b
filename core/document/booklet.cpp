/*
 * Keeps the pages in a vector and lends one of them to the side as FObjects, so inherited code
 * works on the current page. Changes to the vector end in SetPageIndex, which refills an empty
 * stack, clamps the index and points FObjects at a living page again.
 */
#include "core/document/booklet.h"

#include <algorithm>
#include <limits>

#include "core/document/cd_label.h"
#include "core/document/label_host.h"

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

TCDObjectList* TBooklet::Page(int index) const {
  if (index < 0 || index >= PageCount()) return nullptr;
  return FPages[static_cast<size_t>(index)].get();
}

int TBooklet::InsertPage(int index) {
  const int at = std::clamp(index, 0, PageCount());
  FPages.insert(FPages.begin() + at, std::make_unique<TCDObjectList>());
  // Keep FObjects on the page it pointed at.
  if (PageCount() > 1 && at <= FPageIndex) ++FPageIndex;
  // With pages A, B and B current (index 1), inserting at 0 makes the index 2, still B; inserting
  // at 2 leaves it at 1.
  SetPageIndex(FPageIndex);
  return at;
}

int TBooklet::AddPage() { return InsertPage(std::numeric_limits<int>::max()); }

void TBooklet::DeletePage(int index) {
  if (index < 0 || index >= PageCount()) return;
  // FObjects may point at the page that goes: it is pointed at a page again below.
  FObjects = nullptr;
  FPages.erase(FPages.begin() + index);
  // The index is kept, not the page: with A, B, C and B current, deleting A makes C current.
  SetPageIndex(FPageIndex);
}

void TBooklet::MovePage(int fromIndex, int toIndex) {
  if (fromIndex < 0 || fromIndex >= PageCount() || toIndex < 0 || toIndex >= PageCount()) return;
  if (fromIndex == toIndex) return;
  // The list's address identifies the current page, as moving a unique_ptr does not move what it
  // owns.
  const TCDObjectList* current = FObjects;
  std::unique_ptr<TCDObjectList> page = std::move(FPages[static_cast<size_t>(fromIndex)]);
  FPages.erase(FPages.begin() + fromIndex);
  // toIndex counts in the stack without the page: moving 0 to 2 turns A, B, C into B, C, A.
  FPages.insert(FPages.begin() + toIndex, std::move(page));
  for (int i = 0; i < PageCount(); ++i)
    if (FPages[static_cast<size_t>(i)].get() == current) FPageIndex = i;
  SetPageIndex(FPageIndex);
}

void TBooklet::TakeOver(TCDSide& source) {
  auto* other = dynamic_cast<TBooklet*>(&source);
  if (other == nullptr) {
    TCDSide::TakeOver(source);
    return;
  }
  TakeOverSideFields(source);
  // Saved before the source is reset to 0 below, and applied last, when the new pages are in
  // place.
  const int pageIndex = other->FPageIndex;
  FObjects = nullptr;
  other->FObjects = nullptr;
  FPages.swap(other->FPages);
  // The objects came with their lists and still refer to the source side until this call.
  for (const auto& page : FPages) page->SetSide(this);
  // What this booklet held goes with source, which frees it.
  for (const auto& page : other->FPages) page->Clear();
  other->FPages.clear();
  other->SetPageIndex(0);
  SetPageIndex(pageIndex);
}

void TBooklet::SetPageIndex(int index) {
  if (FPages.empty()) FPages.push_back(std::make_unique<TCDObjectList>());
  FPageIndex = std::clamp(index, 0, PageCount() - 1);
  FObjects = FPages[static_cast<size_t>(FPageIndex)].get();
}
