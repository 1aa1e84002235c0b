/*
 * Builds layouts, places labels on them, resolves where each label ends up, and derives kind names
 * and file names. A layout read from a file needs its kinds in FItems before the load, because
 * AddItem looks each label's kind up there. Labels keep only stored values; GetLeft and GetTop
 * follow the attachments on every call, so moving one label also moves those hanging on it. That
 * walk runs in inches, since a layout and its kinds may use different units.
 */
#include "printing/print_layout.h"

#include "platform/lang/lang.h"
#include "platform/shell/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#include <algorithm>

#include <unordered_map>

namespace {

// The round kind: its height field holds the hole diameter, so a vertical extent has to come from
// the width.
constexpr int kDiscKind = 4;
constexpr int kKindCount = 8;

// The print dialog's numbered texts that name the kinds (kinds 1..8).
const int kDialogKindIds[kKindCount] = {0, 1, 2, 3, 4, 5, 6, 9};

// The static's initialiser runs once, on the first call. Only text 0 is probed: when it exists,
// none of the built-in texts is registered. Kind 8 has text 9, not 7, so the number must come from
// kDialogKindIds.
void RegisterDialogKindNames() {
  static const bool registered = [] {
    // The built-in texts, unless a language table already brought its own.
    if (lang::Text(kPrintDialogForm, kDialogKindIds[0]).isEmpty())
      lang::RegisterTexts(kPrintDialogForm, {{0, "Front", "Prednja"},
                                             {1, "Inside", "Unutrašnja"},
                                             {2, "Back", "Zadnja"},
                                             {3, "Disk", "Disk"},
                                             {4, "DVDBox", "DVD kutija"},
                                             {5, "Booklet", "Knjižica"},
                                             {6, "Bus.Card", "Vizitk."},
                                             {9, "Sleeve", "Omot"}});
    return true;
  }();
  (void)registered;
}

// The main window's shared texts that name the parts: IDS_19 for kind 1 to IDS_26 for kind 8.
constexpr int kFirstPartCaptionId = 19;

TKindNameSource& DialogNameSource() {
  static TKindNameSource source;
  return source;
}

TKindNameSource& MainWindowNameSource() {
  static TKindNameSource source;
  return source;
}

// A replacement source also sees numbers outside 1..8; the range check guards only the language
// layer. Kind 4 reads common text 19 + 4 - 1 = 22.
QString MainWindowKindName(int kind) {
  if (MainWindowNameSource()) return MainWindowNameSource()(kind);
  if (kind < 1 || kind > kKindCount) return QString();
  return lang::CommonText(kFirstPartCaptionId + kind - 1);
}

// Characters that file names on the systems layouts are exchanged with cannot hold.
bool ForbiddenInFileName(QChar c) {
  switch (c.unicode()) {
    case u'"': case u'*': case u'/': case u':': case u'<':
    case u'>': case u'?': case u'\\': case u'|':
      return true;
    default:
      break;
  }
  // Control characters make names that shells and file dialogs show garbled; lone
  // surrogates cannot be encoded in a file name at all.
  return c.unicode() < 0x20 || c.unicode() == 0x7F || c.isSurrogate();
}

// Linux file names hold at most 255 bytes; leave room for " (99999)" and ".xml".
constexpr int kMaxFileNameBytes = 255 - 12;

// Counts UTF-8 bytes over UTF-16 units and stops before the unit that would cross the limit. It
// expects text without surrogates, which ForbiddenInFileName has already removed. With 243 bytes,
// 122 letters of two bytes each (244) are cut to 121.
QString TruncateToBytes(const QString& s, int maxBytes) {
  QString out;
  int bytes = 0;
  for (QChar c : s) {
    const int n = c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
    if (bytes + n > maxBytes) break;
    bytes += n;
    out += c;
  }
  return out;
}

}  // namespace

// ---- TPrintItem ----

TPrintItem::TPrintItem(int kind, double width, double height, int units, const QString& name)
    : FStore{width, height, QImage(), units}, FKind(kind), FName(name) {}

// Size and unit change together because ToInches reads FWidth and FHeight through FUnits; a new
// size under the old unit would be misread.
void TPrintItem::SetThumbnail(const QImage& picture, double width, double height, int units) {
  FStore.Picture = picture;
  FStore.Width = width;
  FStore.Height = height;
  FStore.Units = units;
}

double TPrintItem::ToInches(double value) const { return value / LayoutUnitFactor(FUnits); }

// ---- TPlacedPrintItem ----

TPlacedPrintItem::TPlacedPrintItem(TPrintLayout* layout, TPrintItem* item, double left,
                                   double top, double width, double height, int aligned,
                                   int alignWith, int alignTo)
    : FStore{left, top, aligned, alignWith, alignTo, QImage(), true},
      FLayout(layout),
      FItem(item),
      FWidth(width),
      FHeight(height) {}

void TPlacedPrintItem::SetPosition(double left, double top) {
  FStore.Left = left;
  FStore.Top = top;
}

void TPlacedPrintItem::SetAligned(int aligned) { FStore.Aligned = aligned; }

void TPlacedPrintItem::SetAttachment(int alignWith, int alignTo) {
  FStore.AlignWith = alignWith;
  FStore.AlignTo = alignTo;
}

void TPlacedPrintItem::SetEnabled(bool enabled) { FStore.Enabled = enabled; }

void TPlacedPrintItem::SetPreview(const QImage& preview) { FStore.Preview = preview; }

// The label's own width is in the layout's unit, the default width in the kind's unit. Each is
// divided by its own factor, so the results can be added. A width of 0 falls back to the kind.
double TPlacedPrintItem::HorizontalExtentInches() const {
  if (FWidth > 0) return FLayout ? FLayout->ToInches(FWidth) : FWidth;
  return FItem ? FItem->ToInches(FItem->FWidth) : 0.0;
}

// A disc stored as 120 by 15 is 120 high, not 15. FHeight still decides whether the label's own
// size or the kind's is used.
double TPlacedPrintItem::VerticalExtentInches() const {
  const bool disc = FItem && FItem->FKind == kDiscKind;
  if (FHeight > 0) {
    const double v = disc ? FWidth : FHeight;
    return FLayout ? FLayout->ToInches(v) : v;
  }
  if (!FItem) return 0.0;
  return FItem->ToInches(disc ? FItem->FWidth : FItem->FHeight);
}

// Works in two passes: the first follows attachments to a label that stands by itself, the second
// comes back along the path, adding or subtracting extents. A loop instead of recursion keeps long
// chains off the call stack.
double TPlacedPrintItem::ResolveInches(bool horizontal) const {
  const auto toInches = [this](double v) { return FLayout ? FLayout->ToInches(v) : v; };

  // The chain of attachments from this label to the label it finally hangs on. A target
  // index outside the placed labels ends the chain at the label that names it, which then
  // stays at its own position; so does every label of a circle of attachments.
  std::vector<const TPlacedPrintItem*> path;
  const size_t count = FLayout ? FLayout->FPlacedItems.size() : 0;
  const TPlacedPrintItem* cur = this;
  for (;;) {
    path.push_back(cur);
    if (cur->FAligned != 1 || !FLayout) break;
    const int idx = cur->FAlignWith;
    if (idx < 0 || static_cast<size_t>(idx) >= count) break;
    const TPlacedPrintItem* target = FLayout->FPlacedItems[static_cast<size_t>(idx)].get();
    if (!target) break;
    // A path without repetition holds at most count labels, so one more proves a circle. Labels 0
    // and 1 attached to each other give 0, 1, 0, which is cut to 0 alone. If label 2 hangs on 0,
    // the path 2, 0, 1, 0 is cut to 2, 0, and label 2 still sits against label 0.
    if (path.size() > count) {
      // More steps than labels: the walk has entered a circle. Cut the path at the first
      // label met twice; that label, like every label of the circle, is resolved as placed.
      std::unordered_map<const TPlacedPrintItem*, size_t> first;
      for (size_t i = 0; i < path.size(); ++i) {
        const auto [it, inserted] = first.emplace(path[i], i);
        if (!inserted) {
          path.resize(it->second + 1);
          break;
        }
      }
      break;
    }
    cur = target;
  }

  // The label at the end of the chain is placed by its own values.
  const TPlacedPrintItem* root = path.back();
  double pos = toInches(horizontal ? root->FLeft : root->FTop);
  // A centred label stores its midpoint, so half its extent comes off: centre 4 inches and width 3
  // give an edge at 2.5. Its own size counts only when both numbers are set.
  if (root->FAligned == 2) {
    const TPrintItem* kind = root->FItem;
    const bool ownSize = root->FWidth != 0 && root->FHeight != 0;
    const bool disc = kind && kind->FKind == kDiscKind;
    double extent = 0;
    if (horizontal || disc) {
      extent = ownSize ? root->FLayout ? root->FLayout->ToInches(root->FWidth) : root->FWidth
                       : kind ? kind->ToInches(kind->FWidth) : 0.0;
    } else {
      extent = ownSize ? root->FLayout ? root->FLayout->ToInches(root->FHeight) : root->FHeight
                       : kind ? kind->ToInches(kind->FHeight) : 0.0;
    }
    pos -= extent / 2;
  }

  // Every other label of the chain sits against the edge of the label after it.
  for (size_t i = path.size() - 1; i-- > 0;) {
    // On entry pos is the target's edge, on exit this label's. A path of one label skips the loop.
    const TPlacedPrintItem* self = path[i];
    const TPlacedPrintItem* target = path[i + 1];
    if (horizontal) {
      // Right adds the target's width, left subtracts this label's own. Beside a target at 1 inch
      // that is 2 wide, a label 3 wide lands at 3 or at -2. Top and bottom leave pos alone, which
      // lines up the left edges. An unknown edge falls back to the stored position.
      switch (self->FAlignTo) {
        case 0: pos = pos + target->HorizontalExtentInches(); break;
        case 2: pos = pos - self->HorizontalExtentInches(); break;
        case 1: case 3: break;
        default: pos = toInches(self->FLeft); break;
      }
    } else {
      switch (self->FAlignTo) {
        case 1: pos = pos + target->VerticalExtentInches(); break;
        case 3: pos = pos - self->VerticalExtentInches(); break;
        case 0: case 2: break;
        default: pos = toInches(self->FTop); break;
      }
    }
  }
  return pos;
}

double TPlacedPrintItem::GetLeft() const {
  const double x = ResolveInches(true);
  return FLayout ? FLayout->FromInches(x) : x;
}

double TPlacedPrintItem::GetTop() const {
  const double y = ResolveInches(false);
  return FLayout ? FLayout->FromInches(y) : y;
}

// ---- LayoutFileError ----

LayoutFileError::LayoutFileError(const QString& fileName, const QString& message)
    : std::runtime_error((fileName.isEmpty() ? message : fileName + QStringLiteral(": ") + message)
                             .toStdString()),
      fileName_(fileName),
      message_(message) {}

// ---- TPrintLayout ----

std::unique_ptr<TPrintLayout> TPrintLayout::Create(const QString& fileName, TPrintItemArray items) {
  std::unique_ptr<TPrintLayout> layout(new TPrintLayout());
  layout->FFileName = fileName;
  layout->FItems = std::move(items);
  // These values remain when no file exists: not the printer's page, orientation 0. A successful
  // load replaces both.
  layout->SetPrinterPageSize(false);
  layout->SetOrientation(0);
  layout->Reload();
  return layout;
}

std::unique_ptr<TPrintLayout> TPrintLayout::CreateFromFile(const QString& fileName) {
  TPrintItemArray own;
  own.reserve(kKindCount);
  for (int k = 1; k <= kKindCount; ++k)
    own.push_back(std::make_shared<TPrintItem>(k, 0.0, 0.0, 0, MainWindowKindName(k)));
  return Create(fileName, std::move(own));
}

std::unique_ptr<TPrintLayout> TPrintLayout::CreateNew(const QString& name, int orientation,
                                                      int units, TPrintItemArray items) {
  std::unique_ptr<TPrintLayout> layout(new TPrintLayout());
  layout->SetName(name);
  layout->SetOrientation(orientation);
  layout->FItems = std::move(items);
  layout->SetUnits(units);
  layout->SetMediaType(0);
  layout->SetPrinterPageSize(true);
  layout->FGridInfoPresent = false;
  layout->SetCustomPageSize(0, 0);
  return layout;
}

void TPrintLayout::AddItem(int kind, int aligned, double left, double top, double width,
                           double height, int alignWith, int alignTo) {
  // The label keeps a raw pointer, valid as long as FItems holds its share in the kind.
  for (const auto& item : FItems) {
    if (item && item->FKind == kind) {
      FPlacedItems.push_back(std::make_unique<TPlacedPrintItem>(
          this, item.get(), left, top, width, height, aligned, alignWith, alignTo));
      return;
    }
  }
}

// Real sizes stay the same: from centimetres to millimetres c is 10, so 3.8 becomes 38. Assigning
// FUnits directly would skip the conversion.
void TPrintLayout::SetUnits(int units) {
  const double oldFactor = LayoutUnitFactor(FUnits);
  const double newFactor = LayoutUnitFactor(units);
  FUnits = units;
  const double c = newFactor / oldFactor;
  for (double* v : {&FGridLeft, &FGridTop, &FGridWidth, &FGridHeight, &FGridDistH, &FGridDistV})
    *v *= c;
  for (const auto& p : FPlacedItems) {
    if (!p) continue;
    p->SetPosition(p->FLeft * c, p->FTop * c);
    p->SetSize(p->Width() * c, p->Height() * c);
  }
}

void TPrintLayout::SetName(const QString& name) { FStore.Name = name; }

void TPrintLayout::SetOrientation(int orientation) { FStore.Orientation = orientation; }

void TPrintLayout::SetPrinterPageSize(bool printerPageSize) {
  FStore.PrinterPageSize = printerPageSize;
}

void TPrintLayout::SetMediaType(int mediaType) { FStore.MediaType = mediaType; }

void TPrintLayout::SetGridInfo(int gridID, int rows, int columns, double left, double top,
                               double width, double height, double distH, double distV) {
  FGridID = gridID;
  FGridRows = rows;
  FGridColumns = columns;
  FGridLeft = left;
  FGridTop = top;
  FGridWidth = width;
  FGridHeight = height;
  FGridDistH = distH;
  FGridDistV = distV;
  FGridInfoPresent = true;
}

double TPrintLayout::ToInches(double value) const { return value / LayoutUnitFactor(FUnits); }

double TPrintLayout::FromInches(double value) const { return value * LayoutUnitFactor(FUnits); }

void TPrintLayout::Reload() { LoadFromFile(FFileName); }

void TPrintLayout::Save() {
  // The name is picked once, so later saves go to the same file even after the layout is renamed.
  if (FFileName.isEmpty()) {
    const QString folder = PrintLayoutsFolder();
    FFileName = folder + UniqueLayoutFileName(folder, FName, true);
  }
  SaveToFile(FFileName);
}

// ---- functions ----

QString PrintKindName(int kind) {
  if (DialogNameSource()) return DialogNameSource()(kind);
  if (kind < 1 || kind > kKindCount) return QString();
  RegisterDialogKindNames();
  return lang::Text(kPrintDialogForm, kDialogKindIds[kind - 1]);
}

// XML names cannot hold spaces, and localised texts do: "DVD kutija" becomes "DVD_kutija",
// "Bus.Card" becomes "Bus_Card". An empty name stays empty, which ElementNameOf relies on.
QString XmlElementName(const QString& name) {
  QString out = name;
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))) c = u'_';
  }
  return out;
}

QString UniqueLayoutFileName(const QString& folder, const QString& name, bool check) {
  QString clean;
  clean.reserve(name.size());
  for (QChar c : name)
    if (!ForbiddenInFileName(c)) clean += c;
  clean = TruncateToBytes(clean, kMaxFileNameBytes);

  QString candidate = clean;
  if (check) {
    QString base = folder;
    if (!base.isEmpty() && !base.endsWith(u'/')) base += u'/';
    // The count is bounded by the files the folder can hold; stop at an absurd number all
    // the same rather than loop on a folder that answers "exists" for everything.
    for (int n = 1; n < 100000; ++n) {
      // The number goes after the cleaned name, not the last candidate: with "Sheet.xml" and
      // "Sheet (2).xml" present the result is "Sheet (3)". An empty name fails at n = 1 and
      // becomes " (2)".
      if (n > 1) candidate = clean + QStringLiteral(" (") + QString::number(n) + u')';
      if (!candidate.isEmpty() && !QFileInfo::exists(base + candidate + QStringLiteral(".xml")))
        break;
    }
  }
  return candidate + QStringLiteral(".xml");
}

// Affects later lookups only; kinds already built by CreateFromFile keep the names they were
// given.
void SetPrintKindNameSources(TKindNameSource dialog, TKindNameSource mainWindow) {
  DialogNameSource() = std::move(dialog);
  MainWindowNameSource() = std::move(mainWindow);
}

// Only builds the path; SaveToFile creates the folder when it is missing.
QString PrintLayoutsFolder() { return shell::UserDataFolder() + QStringLiteral("Layouts/"); }

TPrintLayoutArray LoadLayoutsFromFolder(const QString& folder, const TPrintItemArray& items,
                                        QStringList* warnings) {
  TPrintLayoutArray layouts;
  QDir dir(folder);
  if (!dir.exists()) return layouts;
  // Hidden files are included because a layout whose name starts with a dot is saved as a hidden
  // file on Linux and would otherwise be missing from the list.
  QStringList names = dir.entryList(QStringList{QStringLiteral("*.xml")},
                                    QDir::Files | QDir::Hidden,
                                    QDir::Name | QDir::IgnoreCase);
  // The name filter follows the file system's case rules only on some platforms.
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const QString& n) {
                               return !n.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive);
                             }),
              names.end());
  for (const QString& name : names) {
    const QString path = dir.filePath(name);
    // A bad file costs only its own entry. Exceptions other than LayoutFileError still end the
    // whole load.
    try {
      layouts.push_back(items.empty() ? TPrintLayout::CreateFromFile(path)
                                      : TPrintLayout::Create(path, items));
    } catch (const LayoutFileError& e) {
      const QString message = QStringLiteral("Print layout skipped: %1").arg(QString::fromStdString(e.what()));
      qWarning("%s", qUtf8Printable(message));
      if (warnings) warnings->append(message);
    }
  }
  return layouts;
}
