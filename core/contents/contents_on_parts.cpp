/*
 * Translates a label into the plain inputs of the column layout, then draws or reports what the
 * list puts on one part. ListPartsOf and ListSettingsOf do the translation for both ListOnPart and
 * DrawFileList. Each of these runs the flow over all parts even when one is asked for, because
 * where a line lands depends on the room used up before it. Nothing is kept between calls, so a
 * changed label shows at the next one.
 */
#include "core/contents/contents_on_parts.h"

#include <QPainter>
#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdlib>

#include "core/document/back_side.h"
#include "core/document/booklet.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/document/dvd_box.h"
#include "core/document/sleeve.h"

namespace {

core::TListRect ListRectOf(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

// Without an object list the part keeps no obstacles, and lines run through its columns
// undisturbed.
void AddObjects(const TCDObjectList* list, core::TListPart& part) {
  if (list == nullptr) return;
  part.Objects.reserve(list->FList.size());
  for (const TCDObject* obj : list->FList) part.Objects.push_back(ListRectOf(obj->GetZoomedRect()));
}

// Fills what all sides share. Page, SpineRight and Objects keep their defaults until the caller
// sets them.
core::TListPart PartOf(const TCDSide& side, int index, core::TListPartKind kind) {
  core::TListPart part;
  part.SideIndex = index;
  part.Kind = kind;
  part.Visible = side.FVisible;
  part.DrawList = side.FDrawList;
  const TPoint o = side.GetZoomedOrigin();
  part.Origin = QPoint(o.X, o.Y);
  const TRect r = side.GetZoomedRect();
  part.Width = r.Width();
  part.Height = r.Height();
  return part;
}

}  // namespace

std::vector<core::TListPart> ListPartsOf(const TCDLabel& label) {
  using core::TListPartKind;
  // The order of the push_back calls is the order in which the list fills the parts, so moving a
  // block moves text on the label.
  std::vector<core::TListPart> parts;
  // Five single parts plus the booklet pages: 12 pages reserve 17 places.
  parts.reserve(5 + static_cast<size_t>(label.FBooklet->PageCount()));

  for (TCDSide* side : {static_cast<TCDSide*>(label.FFront), static_cast<TCDSide*>(label.FInside)}) {
    core::TListPart part = PartOf(*side, label.IndexOfSide(side), TListPartKind::Plain);
    AddObjects(side->FObjects, part);
    parts.push_back(std::move(part));
  }

  core::TListPart back = PartOf(*label.FBack, siBack, TListPartKind::Back);
  if (label.FBack->FSpine) back.SpineRight = label.FBack->FSpine->GetZoomedRect().Right;
  AddObjects(label.FBack->FObjects, back);
  parts.push_back(std::move(back));

  core::TListPart sleeve = PartOf(*label.FSleeve, siSleeve, TListPartKind::Sleeve);
  AddObjects(label.FSleeve->FObjects, sleeve);
  parts.push_back(std::move(sleeve));

  core::TListPart dvd = PartOf(*label.FDVDBox, siDVDBox, TListPartKind::DVDBox);
  if (label.FDVDBox->FSpine) dvd.SpineRight = label.FDVDBox->FSpine->GetZoomedRect().Right;
  AddObjects(label.FDVDBox->FObjects, dvd);
  parts.push_back(std::move(dvd));

  const TBooklet& booklet = *label.FBooklet;
  for (int page = 0; page < booklet.PageCount(); ++page) {
    // Pages share the booklet's flags, origin and size; they differ in their number and their
    // objects.
    core::TListPart part = PartOf(booklet, siBooklet, TListPartKind::Plain);
    part.Page = page;
    AddObjects(booklet.Page(page), part);
    parts.push_back(std::move(part));
  }
  return parts;
}

QFont ListFontOf(const TFont& font) {
  QFont f = font.ToQFont();
  // A font's height in pixels: points x 96 / 72, rounded half away from zero.
  const double px = std::abs(static_cast<double>(font.Size) * ScreenPPI / 72.0);
  // Size 10 gives 13.33, and 13.83 with the half added, which the cast cuts to 13. Size 0 would
  // end as 0 and is raised to 1. The cap has to come before the cast, as a double beyond the range
  // of int has no defined conversion.
  f.setPixelSize(std::max(1, static_cast<int>(std::min(px + 0.5, 100000.0))));
  return f;
}

core::TListSettings ListSettingsOf(const TCDLabel& label) {
  core::TListSettings s;
  s.Columns = label.FColumns;
  s.ColumnSeparators = label.FColumnSeparators;
  s.GroupFont = ListFontOf(label.FGroupFont);
  s.ItemFont = ListFontOf(label.FItemFont);
  s.GroupColor = canvas::ToQColor(label.FGroupFont.Color);
  s.ItemColor = canvas::ToQColor(label.FItemFont.Color);
  s.ListIndent = label.FListIndent;
  // Fonts and indent are handed over unzoomed together with this zoom, while the parts' rectangles
  // come already zoomed. Both must be taken from the label at the same zoom.
  s.Zoom = label.FZoom;
  return s;
}

bool PartTakesList(const TCDLabel& label, int sideIndex) {
  if (label.FFileList.IsEmpty()) return false;
  if (std::find(std::begin(core::kListFlowSides), std::end(core::kListFlowSides), sideIndex) ==
      std::end(core::kListFlowSides))
    return false;
  const TCDSide* side = label.GetSide(sideIndex);
  return side != nullptr && side->FVisible && side->FDrawList;
}

TListOnPart ListOnPart(const TCDLabel& label, int sideIndex, int page) {
  TListOnPart out;
  // Tested first because the layout below measures and places the whole list.
  if (!PartTakesList(label, sideIndex)) return out;
  const core::TListSettings settings = ListSettingsOf(label);
  const std::vector<core::TListPart> parts = ListPartsOf(label);
  const core::TListLayout layout = core::LayoutFileList(label.FFileList, parts, settings);
  // Parts other than booklet pages carry page 0, so any other number would match none of them.
  if (sideIndex != siBooklet) page = 0;
  for (const core::TListLine& line : layout.Lines)
    if (core::OnPart(parts, line.Part, sideIndex, page)) out.Lines.push_back(line);
  out.Area = core::LinesArea(layout, parts, settings.Columns, sideIndex, page);
  return out;
}

void DrawFileList(const TCDLabel& label, canvas::Canvas& canvas, int sideIndex, int page) {
  if (sideIndex == siDisc || sideIndex == siBusinessCard) return;
  if (label.GetSide(sideIndex) == nullptr) return;
  const core::TListSettings settings = ListSettingsOf(label);
  // Separators show also without a list.
  if (label.FFileList.IsEmpty() && !settings.ColumnSeparators) return;
  QImage* target = canvas.Target();
  if (target == nullptr || target->isNull()) return;
  const std::vector<core::TListPart> parts = ListPartsOf(label);
  // The clip is read before the release and set again below, since a new painter starts without
  // one. The release is needed because Qt allows one active painter at a time on an image.
  const canvas::Canvas::ClipState clip = canvas.SaveClip();
  // The canvas keeps its painter open on the picture; it reopens it at its next call.
  canvas.Release();
  QPainter painter(target);
  if (clip.has) painter.setClipPath(clip.path);
  core::DrawFileList(painter, label.FFileList, parts, settings, sideIndex,
                     sideIndex == siBooklet ? page : 0);
}
