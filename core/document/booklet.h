#pragma once
// The booklet: a stack of pages of one size, each with its own objects. FObjects always points
// at the current page, so drawing, hit testing, selection and dragging work on that page only.
#include <memory>
#include <vector>

#include "core/document/front_side.h"

class TBooklet : public TFrontSide {
 public:
  explicit TBooklet(TCDLabel* label);
  ~TBooklet() override;

  // "Booklet (Page n)" with the current page's number.
  QString GetCaption() const override;

  int PageCount() const { return static_cast<int>(FPages.size()); }
  // A new empty page before index (at the end when index is at or beyond the count, at the
  // start when it is negative); returns its index. The current page stays the same page.
  int InsertPage(int index);
  // Appends an empty page; returns its index.
  int AddPage();
  // Frees a page with its objects; nothing for an index outside the pages. A booklet left
  // without pages gets one new empty page. The current index stays where it can (clamped).
  void DeletePage(int index);
  // Takes a page out and inserts it at toIndex; nothing when either index is outside the
  // pages. The current page stays the same page (its index follows it).
  void MovePage(int fromIndex, int toIndex);
  // Selects a page; the index is clamped to the pages that exist.
  void SetPageIndex(int index);
  // The objects of a page; nullptr outside the pages.
  TCDObjectList* Page(int index) const;

  std::vector<std::unique_ptr<TCDObjectList>> FPages;  // never empty
  int FPageIndex = 0;

  // The booklet's record: the side record's head and background, then Int32 page count and
  // per page the object list. Reading replaces every page and keeps the page index (clamped).
  void SaveToStream(TStreamWriter& writer) override;
  void LoadFromStream(TStreamReader& reader) override;
  void InvalidateImageCache() override;
  // The side's fields, every page of source and its page index (source is left one empty
  // page).
  void TakeOver(TCDSide& source) override;
};
