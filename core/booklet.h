#pragma once
// The booklet: a stack of pages of one size, each with its own objects. FObjects always points
// at the current page.
#include <memory>
#include <vector>

#include "core/front_side.h"

class TBooklet : public TFrontSide {
 public:
  explicit TBooklet(TCDLabel* label);
  ~TBooklet() override;

  // "Booklet (Page n)" with the current page's number.
  QString GetCaption() const override;

  int PageCount() const { return static_cast<int>(FPages.size()); }
  // A new empty page before index (at the end when index is at or beyond the count); returns
  // its index.
  int InsertPage(int index);
  int AddPage();
  // Selects a page; the index is clamped to the pages that exist.
  void SetPageIndex(int index);

  std::vector<std::unique_ptr<TCDObjectList>> FPages;  // never empty
  int FPageIndex = 0;

  // The booklet's record: the side record's head and background, then Int32 page count and
  // per page the object list. Reading replaces every page and keeps the page index (clamped).
  void SaveToStream(TStreamWriter& writer) override;
  void LoadFromStream(TStreamReader& reader) override;
  void InvalidateImageCache() override;
};
