/*
 * Computes the print dialog's geometry, label edits and number texts as free functions that keep
 * no state of their own. Page size and zoom come first, since the functions that place or hit
 * labels on the sheet take both as arguments. Lengths of placed labels are in the layout's units
 * and go through inches for drawing and for comparison with the design. Attachments are indexes
 * into FPlacedItems, so the functions that follow or delete labels depend on the order of that
 * list. For a disc the height field holds the hole diameter, which is why several functions treat
 * that kind separately.
 */
#include "printing/print_dialog_rules.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

#include "core/common/globals.h"
#include "core/document/cd_label.h"
#include "platform/base/delphi_math.h"
#include "printing/print_layout.h"

namespace printdlg {

namespace {

constexpr int kMaxGridCount = 99;

// Converting NaN or infinity to int is undefined, so such lengths become 0 first.
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

}  // namespace

QSizeF PageSizeInches(const TPrintLayout* layout, QSizeF printerPageInches) {
  if (!layout || layout->FPrinterPageSize || FloatEqual(layout->CustomPageWidth(), 0) ||
      FloatEqual(layout->CustomPageHeight(), 0))
    return printerPageInches;
  const double w = layout->ToInches(layout->CustomPageWidth());
  const double h = layout->ToInches(layout->CustomPageHeight());
  return layout->FOrientation == 2 ? QSizeF(h, w) : QSizeF(w, h);
}

int SheetZoom(QSize client, QSizeF pageInches, int ppi) {
  if (ppi <= 0 || pageInches.width() <= 0 || pageInches.height() <= 0) return 1;
  // A 500 x 500 client at 96 dots per inch with an 8.5 x 11 inch page gives 58.8 across and 45.5
  // down. The smaller one wins, so the zoom is 45 and the whole page fits.
  const double a = (client.width() - 20) * 100.0 / ppi / pageInches.width();
  const double b = (client.height() - 20) * 100.0 / ppi / pageInches.height();
  const double z = std::min(a, b);
  // A client area of 20 pixels or less in either direction gives zero or a negative value, which
  // ends here as 1.
  if (!std::isfinite(z) || z < 1) return 1;
  return std::max(1, qmath::RoundHalfEven(std::min(z, 100000.0)));
}

int InchesToSheetPixels(double inches, int zoom, int ppi) {
  // Fractions of a pixel are dropped, not rounded: 4.7 inches at zoom 50 and 96 dots per inch are
  // 225.6, so 225.
  return static_cast<int>(std::trunc(ppi * Finite(inches) * zoom / 100.0));
}

QPoint SheetPoint(double xInches, double yInches, int zoom, QSize client, QSizeF pageInches,
                  int ppi) {
  const double z = zoom / 100.0;
  // Half the space left beside the page, in pixels: a client 500 wide with an 8.5 inch page at
  // zoom 45 and 96 dots per inch leaves 132.8, so the page starts at 66. The offset is negative
  // when the page is wider than the client.
  const double offX = (static_cast<double>(client.width()) / ppi - pageInches.width() * z) * ppi / 2;
  const double offY = (static_cast<double>(client.height()) / ppi - pageInches.height() * z) * ppi / 2;
  return QPoint(InchesToSheetPixels(xInches, zoom, ppi) + static_cast<int>(std::trunc(offX)),
                InchesToSheetPixels(yInches, zoom, ppi) + static_cast<int>(std::trunc(offY)));
}

QRect LabelSheetRect(const TPlacedPrintItem& item, int zoom, QSize client, QSizeF pageInches,
                     int ppi) {
  const TPrintLayout* layout = item.FLayout;
  const auto toInches = [layout](double v) { return layout ? layout->ToInches(v) : v; };
  const QPoint tl = SheetPoint(toInches(item.GetLeft()), toInches(item.GetTop()), zoom, client,
                               pageInches, ppi);
  const int kind = item.FItem ? item.FItem->FKind : 0;
  double w = 0, h = 0;
  if (item.Width() != 0 && item.Height() != 0) {
    w = toInches(item.Width());
    h = kind == kDiscKind ? w : toInches(item.Height());
    if (kind == kBookletKind) w *= 2;
  } else if (item.FItem) {
    // The default size is stated in the item's own units, so the item converts it and not the
    // layout.
    w = item.FItem->ToInches(item.FItem->FWidth);
    h = item.FItem->ToInches(item.FItem->FHeight);
  }
  return QRect(tl, QSize(InchesToSheetPixels(w, zoom, ppi), InchesToSheetPixels(h, zoom, ppi)));
}

int LabelAtPoint(const TPrintLayout& layout, QPoint p, int zoom, QSize client, QSizeF pageInches,
                 int ppi) {
  int found = -1;
  for (size_t i = 0; i < layout.FPlacedItems.size(); ++i) {
    const TPlacedPrintItem& item = *layout.FPlacedItems[i];
    if (!item.FItem) continue;
    const QPoint tl = SheetPoint(layout.ToInches(item.GetLeft()), layout.ToInches(item.GetTop()),
                                 zoom, client, pageInches, ppi);
    const QPoint br = SheetPoint(layout.ToInches(item.GetLeft()) + item.FItem->ToInches(item.FItem->FWidth),
                                 layout.ToInches(item.GetTop()) + item.FItem->ToInches(item.FItem->FHeight),
                                 zoom, client, pageInches, ppi);
    // The search runs on after a hit, so where labels overlap the later one in the list is
    // returned.
    if (p.x() > tl.x() && p.x() < br.x() && p.y() > tl.y() && p.y() < br.y())
      found = static_cast<int>(i);
  }
  return found;
}

bool CanAlignTo(const TPrintLayout& layout, int selected, int candidate) {
  const int count = static_cast<int>(layout.FPlacedItems.size());
  if (candidate < 0 || candidate >= count || candidate == selected) return false;
  int cur = candidate;
  // Follows FAlignWith from the candidate. If label 2 hangs on 1 and 1 on 0, selecting 0 and
  // trying 2 walks 2, 1, 0 and is refused, as it would close a circle; selecting 3 ends on the
  // free label 0 and is allowed.
  for (int steps = 0; cur != selected; ++steps) {
    const TPlacedPrintItem& item = *layout.FPlacedItems[static_cast<size_t>(cur)];
    if (item.FAligned != 1) return true;  // the chain ends here, on another label
    if (steps >= count) return false;     // a circle that does not pass the selected label
    cur = item.FAlignWith;
    if (cur < 0 || cur >= count) return false;  // a target that names no label
  }
  return false;
}

void DeletePlacedLabel(TPrintLayout& layout, int d) {
  const int count = static_cast<int>(layout.FPlacedItems.size());
  if (d < 0 || d >= count) return;
  for (auto& item : layout.FPlacedItems) {
    // Labels attached to d are released first, and their target becomes 0, which the shift below
    // leaves alone. With d 2, a target of 5 becomes 4 and a target of 1 stays. The erase comes
    // last because the loop still compares the old indexes.
    if (item->FAligned == 1 && item->FAlignWith == d) {
      item->SetAligned(0);
      item->SetAttachment(0, 0);
    }
    if (item->FAlignWith > d) item->SetAttachment(item->FAlignWith - 1, item->FAlignTo);
  }
  layout.FPlacedItems.erase(layout.FPlacedItems.begin() + d);
}

QSizeF PlacedSizeInUnits(const TPrintLayout& layout, const TPlacedPrintItem& item) {
  const bool disc = item.FItem && item.FItem->FKind == kDiscKind;
  if (item.Width() != 0 && item.Height() != 0)
    return QSizeF(item.Width(), disc ? item.Width() : item.Height());
  if (!item.FItem) return QSizeF();
  // The item and the layout may use different units, so the default size is converted through
  // inches.
  const double w = layout.FromInches(item.FItem->ToInches(item.FItem->FWidth));
  const double h = layout.FromInches(item.FItem->ToInches(item.FItem->FHeight));
  return QSizeF(w, disc ? w : h);
}

void SetPositionMode(TPrintLayout& layout, int index, int mode) {
  if (index < 0 || static_cast<size_t>(index) >= layout.FPlacedItems.size()) return;
  TPlacedPrintItem& item = *layout.FPlacedItems[static_cast<size_t>(index)];
  const QSizeF size = PlacedSizeInUnits(layout, item);
  // Only a real change between the two modes moves the numbers, so setting the same mode again is
  // harmless. A label at left 2 with width 4.7 gets the centre 4.35, and switching back subtracts
  // the same half.
  if (item.FAligned == 0 && mode == 2) {
    item.SetPosition(item.FLeft + size.width() / 2, item.FTop + size.height() / 2);
  } else if (item.FAligned == 2 && mode == 0) {
    item.SetPosition(item.FLeft - size.width() / 2, item.FTop - size.height() / 2);
  }
  item.SetAligned(mode);
}

void CopySizeToKind(TPrintLayout& layout, const TPlacedPrintItem& item) {
  for (auto& other : layout.FPlacedItems) {
    // The source label is recognised by its address. If it has no size of its own, its zeros are
    // copied too, and the others return to their default size.
    if (other.get() == &item || !other->FItem || !item.FItem) continue;
    if (other->FItem->FKind != item.FItem->FKind) continue;
    other->SetSize(item.Width(), item.Height());
  }
}

QStringList LabelCaptions(const TPrintLayout& layout) {
  QStringList captions;
  // Indexed directly by kind, 1 to 8, so slot 0 stays unused. Labels of other kinds are not
  // counted and get no number; the second disc of a layout ends in (2).
  int counters[9] = {};
  for (const auto& item : layout.FPlacedItems) {
    const int kind = item->FItem ? item->FItem->FKind : 0;
    const int n = kind >= 1 && kind <= 8 ? ++counters[kind] : 1;
    QString caption = kind >= 1 && kind <= 8 ? PrintKindName(kind) : QString();
    if (item->FItem && caption.isEmpty()) caption = item->FItem->FName;
    if (n >= 2) caption += QStringLiteral(" (%1)").arg(n);
    captions << caption;
  }
  return captions;
}

QSizeF DesignSizeInches(const TCDLabel& label, int kind) {
  // The design's own size values, as a placed label's size is stored into them: the parts'
  // rectangles are whole design pixels, so a part 4.7 in high measures 4.698 in, and comparing
  // with that would find every layout of the design's own size "different" (and taking the
  // layout's size into the design would never end the difference).
  switch (kind) {
    case 1:
    case 2: return QSizeF(label.FFrontWidth, label.FFrontHeight);
    case 3: return QSizeF(label.FBackWidth, label.FBackHeight);
    case kDiscKind: return QSizeF(label.FDiscDiameter, label.FDiscHoleDiameter);
    case 5: return QSizeF(label.FDVDWidth, label.FDVDHeight);
    case kBookletKind: return QSizeF(label.FBookletWidth, label.FBookletHeight);
    case kCardKind: return QSizeF(label.FCardWidth, label.FCardHeight);
    case 8: return QSizeF(label.FSleeveWidth, 2 * label.FSleeveHeight + kSleeveFlapInches);
    default: return QSizeF();
  }
}

int FindSizeMismatch(const TPrintLayout& layout, const TCDLabel& label) {
  for (size_t i = 0; i < layout.FPlacedItems.size(); ++i) {
    const TPlacedPrintItem& item = *layout.FPlacedItems[i];
    if (!item.FItem || (item.Width() == 0 && item.Height() == 0)) continue;
    // For a disc this compares the label's height with the hole diameter, so a different hole
    // alone counts as a mismatch.
    const QSizeF design = DesignSizeInches(label, item.FItem->FKind);
    const double w = layout.FromInches(design.width());
    const double h = layout.FromInches(design.height());
    // Differs by 0.001 or more: a difference below 0.001 (with a little slack for the binary
    // representation of three-decimal values) passes.
    constexpr double kTolerance = 0.001 - 1e-9;
    // 4.700 against 4.701 can come out a trifle under 0.001 in binary; the slack makes it count as
    // different all the same.
    if (std::fabs(item.Width() - w) >= kTolerance || std::fabs(item.Height() - h) >= kTolerance)
      return static_cast<int>(i);
  }
  return -1;
}

int GridEntrySideIndex(int entry) {
  // Entries 3, 4 and 5 stand for sides 4, 5 and 3; the other entries map to themselves.
  // GridEntryOfSide holds the reverse of this table, so both have to change together.
  static constexpr int kSides[7] = {0, 1, 2, 4, 5, 3, 6};
  return entry >= 0 && entry < 7 ? kSides[entry] : 0;
}

int GridEntryOfSide(int sideIndex) {
  switch (sideIndex) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 5;
    case 4: return 3;
    case 5: return 4;
    default: return 6;
  }
}

void BuildGrid(TPrintLayout& layout, const TGridInput& in) {
  // Also caps a length at 10000, so the running positions stay finite even with 99 rows or
  // columns.
  const auto len = [](double v) { return std::isfinite(v) && v > 0 ? std::min(v, 10000.0) : 0.0; };
  const int rows = std::clamp(in.Rows, 1, kMaxGridCount);
  const int columns = std::clamp(in.Columns, 1, kMaxGridCount);
  const int kind = std::clamp(in.SideIndex, 0, 7) + 1;
  const double left0 = len(in.Left), w = len(in.Width), h = len(in.Height);
  const double distH = len(in.DistH), distV = len(in.DistV);
  // The height of a disc is its hole, so stepping by it would overlap the rows: with diameter 4.7
  // and gap 0.1 the next row lies 4.8 lower.
  const double rowStep = kind == kDiscKind ? w : h;
  layout.FPlacedItems.clear();
  double top = len(in.Top);
  for (int r = 0; r < rows; ++r) {
    double left = left0;
    for (int c = 0; c < columns; ++c) {
      layout.AddItem(kind, 0, left, top, w, h, 0, 0);
      left += w + distH;
    }
    top += rowStep + distV;
  }
  // Stores the limited values that the labels were made with. The top is taken from the input
  // again because the running top has moved past the last row by now.
  layout.SetGridInfo(kind, rows, columns, left0, len(in.Top), w, h, distH, distV);
}

bool NumberCharAccepted(const QString& text, int cursor, QChar ch, QChar separator) {
  if (ch.isDigit()) return true;
  if (ch == separator) return !text.contains(separator);
  if (ch == u'-') return cursor == 0 && !text.contains(u'-');
  return false;
}

QString FormatNumber(double value, const QLocale& locale) {
  QLocale l = locale;
  // Without group separators 1234.5 reads 1234.500 in a locale with a decimal point, a form that
  // ParseNumber takes back; it refuses the locale's group separators.
  l.setNumberOptions(QLocale::OmitGroupSeparator);
  return l.toString(Finite(value), 'f', 3);
}

bool ParseNumber(const QString& text, double* value, const QLocale& locale) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  QLocale l = locale;
  // Where the comma is the decimal sign and the point groups digits, 1.234 would otherwise be read
  // as 1234. Rejected here, it is read by the C locale below as 1.234.
  l.setNumberOptions(QLocale::RejectGroupSeparator);
  bool ok = false;
  double v = l.toDouble(t, &ok);
  if (!ok) v = QLocale::c().toDouble(t, &ok);
  // On failure the caller's value is left untouched.
  if (!ok || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

}  // namespace printdlg
