// The whole design as a document stream: the label's fixed prefix, the parts in their order,
// the contents list and the merge block; reading into a new label that the open one takes
// over only when everything was read.
#include <QBuffer>
#include <QDataStream>
#include <algorithm>
#include <optional>
#include <string>

#include "core/document/back_side.h"
#include "core/document/booklet.h"
#include "core/document/business.h"
#include "core/document/cd_label.h"
#include "core/document/custom_fields.h"
#include "core/stream/document_stream.h"
#include "core/document/dvd_box.h"
#include "core/document/front_side.h"
#include "core/document/label_sizes.h"
#include "core/document/round_side.h"
#include "core/document/sleeve.h"
#include "core/objects/spine_text.h"
#include "platform/base/delphi_math.h"
#include "platform/codepage/codepage.h"
#include "platform/imaging/dib_graphic.h"

namespace {

constexpr qsizetype kMaxListEntryLength = 1024 * 1024;
constexpr int kMaxFontSize = 1638;

void WriteFont(TStreamWriter& writer, const TFont& font) {
  TFontRecord rec;
  FontToRecord(font, rec);
  writer.WriteBytes(rec.ToBytes());
}

void ReadFont(TStreamReader& reader, TFont& font, const char* what) {
  TFontRecord rec;
  TFontRecord::FromBytes(reader.Take(TFontRecord::kSize, what), TFontRecord::kSize, &rec);
  rec.Size = std::clamp<int32_t>(rec.Size, 1, kMaxFontSize);
  RecordToFont(rec, font);
}

// A size value within what it may hold.
double ReadSizeValue(TStreamReader& reader, const TLabelSizeValue& value) {
  const double v = reader.ReadDouble(value.Name);
  if (!value.Allows(v))
    throw TStreamError(TStreamError::ekBadValue, std::string(value.Name) + ": impossible size");
  return v;
}

template <class Fn>
void Within(const char* part, Fn fn) {
  try {
    fn();
  } catch (const TStreamError& e) {
    throw TStreamError(e.Kind(), std::string(part) + ": " + e.what());
  }
}

void SaveList(TStreamWriter& writer, const core::TFileList& list) {
  writer.WriteInt32(list.Count());
  for (int i = 0; i < list.Count(); ++i) {
    writer.WriteStr(EncodeAnsi(list.Strings(i), writer.CodePage, &writer.LostTexts,
                               {TLostText::lkContentsEntry, {}, {}, -1}));
    writer.WriteBool(list.IsFolder(i));
    if (list.IsFolder(i)) SaveList(writer, *list.Objects(i));
  }
}

void LoadList(TStreamReader& reader, core::TFileList& list) {
  TDepthGuard depth(reader, kMaxListDepth, "contents list");
  list.Clear();
  const int count = reader.ReadCount("contents list count", 5);
  for (int i = 0; i < count; ++i) {
    const QString text =
        codepage::Decode(reader.ReadStr("contents list entry", kMaxListEntryLength), reader.CodePage);
    if (reader.ReadBool("contents list folder"))
      LoadList(reader, *list.AddFolder(text));
    else
      list.Add(text);
  }
}

// Moves every object of a disc or card of a file up to version 5.01 to where the current
// parts have them. An object at the edge of the coordinate range moves only as far as the
// range allows, so that the design it becomes can be written and read again.
void ShiftObjects(TCDSide& side, int margin, double diameterInches) {
  const int d = margin - InchesToPixels(0, 0.02 * diameterInches);
  if (d == 0) return;
  for (TCDObject* obj : side.FObjects->FList) {
    const TRect& b = obj->FBounds;
    const int64_t lo = std::min({b.Left, b.Top, b.Right, b.Bottom});
    const int64_t hi = std::max({b.Left, b.Top, b.Right, b.Bottom});
    const int64_t room = std::clamp<int64_t>(d, -int64_t{kMaxObjectCoordinate} - lo,
                                             int64_t{kMaxObjectCoordinate} - hi);
    const int step = static_cast<int>(std::clamp<int64_t>(room, std::min(0, d), std::max(0, d)));
    if (step != 0) obj->SetBounds(b.Offset(step, step));
  }
}

}  // namespace

void SaveFileListToStream(TStreamWriter& writer, const core::TFileList& list) {
  SaveList(writer, list);
}

void LoadFileListFromStream(TStreamReader& reader, core::TFileList& list) {
  core::TFileList read;
  LoadList(reader, read);
  list.Swap(read);
}

// The label's side of the stream; a friend of TCDLabel.
class TLabelStreamer {
 public:
  // Which parts a read replaces.
  struct TParts {
    bool Front = true, Inside = true, Back = true, Disc = true, DVDBox = true, Booklet = true,
         Card = true, Sleeve = true;
  };

  static void Save(TCDLabel& l, TStreamWriter& w) {
    TDocumentHeader header{kDocumentMagic, kDocumentVersionText};
    w.WriteBytes(header.ToBytes());
    w.WriteBool(l.FOnlyFolders);
    w.WriteByte(l.FMaxLevels);
    w.WriteByte(l.FColumns);
    w.WriteBool(l.FColumnSeparators);
    WriteFont(w, l.FGroupFont);
    WriteFont(w, l.FItemFont);
    for (const TLabelSizeValue& size : kLabelSizeValues) w.WriteDouble(l.SizeValue(size.Index));
    l.FFront->SaveToStream(w);
    l.FInside->SaveToStream(w);
    l.FBack->SaveToStream(w);
    l.FDisc->SaveToStream(w);
    l.FDVDBox->SaveToStream(w);
    l.FBooklet->SaveToStream(w);
    l.FBusinessCard->SaveToStream(w);
    w.WriteInt32(l.FBusinessCard->CardShape());
    l.FSleeve->SaveToStream(w);
    SaveList(w, l.FFileList);
    if (!l.FCustomFields->IsEmpty()) {
      QByteArray block;
      QBuffer buffer(&block);
      buffer.open(QIODevice::WriteOnly);
      QDataStream s(&buffer);
      l.FCustomFields->SaveToStream(s, w.CodePage, &w.LostTexts);
      buffer.close();
      w.WriteBytes(block);
    }
  }

  // The values a stream may not carry start as the open label has them.
  static void Prime(const TCDLabel& from, TCDLabel& n) {
    CopyLabelSizes(from, n);
    n.FState.Zoom = from.FZoom;
    for (int i = 0; i < kSideCount; ++i) {
      const TCDSide* a = from.GetSide(i);
      TCDSide* b = n.GetSide(i);
      b->FOrigin = a->FOrigin;
      b->FFlags = a->FFlags;
    }
    n.FBooklet->FPageIndex = from.FBooklet->FPageIndex;
    n.FBusinessCard->SetCardShape(from.FBusinessCard->CardShape());
    n.ComputeSideRects();
  }

  static void ReadListSettings(TStreamReader& r, TCDLabel& n) {
    n.FSettings.OnlyFolders = r.ReadBool("only folders");
    n.FSettings.MaxLevels = r.ReadByte("list levels");
    // The list is laid out in W div FColumns wide columns: at least one.
    n.FSettings.Columns = std::max<uint8_t>(r.ReadByte("list columns"), 1);
    n.FSettings.ColumnSeparators = r.ReadBool("column separators");
  }

  // The current body into the new label n. Returns the merge block's bytes (empty when the
  // stream has none).
  static QByteArray ReadBody(TStreamReader& r, TCDLabel& n, TParts& parts) {
    const double v = r.Version;
    ReadListSettings(r, n);
    ReadFont(r, n.FSettings.GroupFont, "group font");
    ReadFont(r, n.FSettings.ItemFont, "item font");
    // The card's values are stored from 3.3, the sleeve's from 5.
    for (const TLabelSizeValue& size : kLabelSizeValues)
      if (VersionAtLeast(v, size.FromVersion)) n.SetSizeValue(size.Index, ReadSizeValue(r, size));
    if (n.FDiscHoleDiameter >= n.FDiscDiameter)
      throw TStreamError(TStreamError::ekBadValue, "disc hole diameter: not inside the disc");
    n.ComputeSideRects();

    Within("front", [&] { n.FFront->LoadFromStream(r); });
    Within("inside", [&] { n.FInside->LoadFromStream(r); });
    Within("back", [&] { n.FBack->LoadFromStream(r); });
    Within("disc", [&] { n.FDisc->LoadFromStream(r); });
    if (VersionAtMost(v, 5.01)) ShiftObjects(*n.FDisc, n.FDisc->FMargin, n.FDiscDiameter);
    Within("DVD box", [&] { n.FDVDBox->LoadFromStream(r); });
    Within("booklet", [&] { n.FBooklet->LoadFromStream(r); });
    parts.Card = VersionAtLeast(v, 3.3);
    if (parts.Card) {
      Within("business card", [&] {
        n.FBusinessCard->LoadFromStream(r);
        n.FBusinessCard->SetCardShape(r.ReadInt32("card shape"));
      });
      if (VersionAtMost(v, 5.01))
        ShiftObjects(*n.FBusinessCard, n.FBusinessCard->FMargin, n.FCardWidth);
    }
    parts.Sleeve = VersionAtLeast(v, 5);
    if (parts.Sleeve) Within("sleeve", [&] { n.FSleeve->LoadFromStream(r); });
    Within("contents list", [&] { LoadList(r, n.FFileList); });

    if (r.AtEnd()) return {};
    // The merge block: read (and checked) by the merge fields themselves.
    const qsizetype size = r.Remaining();
    QByteArray block(r.Take(size, "merge fields"), size);
    QBuffer buffer(&block);
    buffer.open(QIODevice::ReadOnly);
    QDataStream s(&buffer);
    try {
      n.FCustomFields->LoadFromStream(s, r.CodePage);
    } catch (const TMergeBlockError& e) {
      throw TStreamError(TStreamError::ekBadValue, std::string("merge fields: ") + e.what());
    }
    block.truncate(static_cast<qsizetype>(buffer.pos()));
    return block;
  }

  // The old body into n.
  static void ReadOldBody(TStreamReader& r, TCDLabel& n, TParts& parts) {
    const double v = r.Version;
    ReadListSettings(r, n);
    n.FFront->FFlags.DrawList = r.ReadBool("front draw list");
    parts.Inside = VersionAtLeast(v, 2);
    if (parts.Inside) n.FInside->FFlags.DrawList = r.ReadBool("inside draw list");
    n.FBack->FFlags.DrawList = r.ReadBool("back draw list");
    ReadFont(r, n.FSettings.GroupFont, "group font");
    ReadFont(r, n.FSettings.ItemFont, "item font");
    Within("front", [&] { n.FFront->LoadFromOldStream(r); });
    if (parts.Inside) Within("inside", [&] { n.FInside->LoadFromOldStream(r); });
    Within("back", [&] { n.FBack->LoadFromOldStream(r); });
    Within("disc", [&] {
      n.FDisc->LoadFromOldStream(r);
      double hole = n.FDiscHoleDiameter;
      if (VersionAtLeast(v, 2.1)) {
        const double stored = r.ReadDouble("disc hole");
        if (!(stored >= 0.0 && stored <= kMaxSideInches))
          throw TStreamError(TStreamError::ekBadValue, "disc hole: impossible size");
        hole = static_cast<double>(qmath::RoundHalfEven(stored));
      } else if (VersionAtLeast(v, 2)) {
        hole = r.ReadBool("disc hole") ? 0.67 : 1.6;
      }
      if (hole >= n.FDiscDiameter)
        throw TStreamError(TStreamError::ekBadValue, "disc hole: not inside the disc");
      n.FSizeValues[svDiscHoleDiameter] = hole;
    });
    Within("contents list", [&] { LoadList(r, n.FFileList); });
    parts.DVDBox = parts.Booklet = parts.Card = parts.Sleeve = false;
  }

  // The open label takes over what n read.
  static void TakeOver(TCDLabel& l, TCDLabel& n, const TParts& parts, bool sizes) {
    // The parts stay the objects they are (windows keep pointers to them and to their spine
    // texts) and take over what n read. The spine texts copy their text first, the one step
    // that makes anything new; every later step only moves or copies what was read.
    const auto take = [](TCDSide* mine, TCDSide* theirs, bool wanted) {
      if (wanted) mine->TakeOver(*theirs);
    };
    take(l.FBack, n.FBack, parts.Back);
    take(l.FDVDBox, n.FDVDBox, parts.DVDBox);
    take(l.FFront, n.FFront, parts.Front);
    take(l.FInside, n.FInside, parts.Inside);
    take(l.FDisc, n.FDisc, parts.Disc);
    take(l.FBooklet, n.FBooklet, parts.Booklet);
    take(l.FBusinessCard, n.FBusinessCard, parts.Card);
    take(l.FSleeve, n.FSleeve, parts.Sleeve);
    l.FSettings.OnlyFolders = n.FOnlyFolders;
    l.FSettings.MaxLevels = n.FMaxLevels;
    l.FSettings.Columns = n.FColumns;
    l.FSettings.ColumnSeparators = n.FColumnSeparators;
    l.FSettings.GroupFont = n.FGroupFont;
    l.FSettings.ItemFont = n.FItemFont;
    // An old design stores only the disc's hole.
    if (sizes) CopyLabelSizes(n, l);
    l.FSizeValues[svDiscHoleDiameter] = n.FDiscHoleDiameter;
    l.FFileList.Swap(n.FFileList);
    if (l.FCanvas != nullptr)
      for (int i : {siFront, siInside, siBack, siDVDBox, siBooklet, siDisc, siBusinessCard, siSleeve})
        l.GetSide(i)->BuildMask();
  }

  static void TakeOverMergeFields(TCDLabel& l, QByteArray block, int codePage) {
    if (block.isEmpty()) {
      // A design without merge fields: none are left from the design read before.
      l.FCustomFields->ClearRecords();
      l.FCustomFields->SetFieldCount(0);
      return;
    }
    QBuffer buffer(&block);
    buffer.open(QIODevice::ReadOnly);
    QDataStream s(&buffer);
    l.FCustomFields->LoadFromStream(s, codePage);  // read once already: cannot fail
  }
};

void TCDLabel::SaveToStream(TStreamWriter& writer, bool undo) {
  writer.Undo = undo;
  writer.Cache = &FImageCache;
  if (undo) writer.CodePage = codepage::kUtf8CodePage;
  TLabelStreamer::Save(*this, writer);
}

QByteArray TCDLabel::SaveToBytes(bool undo) {
  TStreamWriter writer;
  SaveToStream(writer, undo);
  return writer.TakeData();
}

void TCDLabel::LoadFromStream(const QByteArray& data, bool undo) {
  // The pictures of a design read from a file share one budget of decoded pixels; a snapshot's
  // pictures are those already read.
  std::optional<imaging::TPixelBudget> budget;
  if (!undo) budget.emplace(imaging::DocumentPixelBudget());
  TStreamReader r(data);
  r.Undo = undo;
  r.Cache = &FImageCache;
  if (undo) r.CodePage = codepage::kUtf8CodePage;
  const TDocumentHeader header = TDocumentHeader::Read(r);
  const double version = ParseVersionText(header.VersionText);
  TFileVersionScope scope(version);
  r.Version = version;
  if (!VersionAtMost(version, kDocumentVersion))
    throw TStreamError(TStreamError::ekRefused, kFileFormatInvalid);
  if (header.Magic != kDocumentMagic || !VersionAtLeast(version, 3)) {
    LoadFromOldStream(data);
    return;
  }
  TCDLabel n(nullptr);
  TLabelStreamer::Prime(*this, n);
  TLabelStreamer::TParts parts;
  QByteArray block = TLabelStreamer::ReadBody(r, n, parts);
  TLabelStreamer::TakeOver(*this, n, parts, true);
  TLabelStreamer::TakeOverMergeFields(*this, std::move(block), r.CodePage);
  if (budget) FPicturesRefused = budget->Refused();
}

std::vector<std::pair<TCDSide*, TCDObjectList*>> TCDLabel::StreamedObjectLists() const {
  // The order of TLabelStreamer::Save.
  std::vector<std::pair<TCDSide*, TCDObjectList*>> lists;
  for (TCDSide* side : {static_cast<TCDSide*>(FFront), static_cast<TCDSide*>(FInside),
                        static_cast<TCDSide*>(FBack), static_cast<TCDSide*>(FDisc),
                        static_cast<TCDSide*>(FDVDBox)})
    lists.emplace_back(side, side->FObjects);
  for (const auto& page : FBooklet->FPages) lists.emplace_back(FBooklet, page.get());
  lists.emplace_back(FBusinessCard, FBusinessCard->FObjects);
  lists.emplace_back(FSleeve, FSleeve->FObjects);
  return lists;
}

void TCDLabel::LoadFromOldStream(const QByteArray& data) {
  imaging::TPixelBudget budget(imaging::DocumentPixelBudget());
  TStreamReader r(data);
  const TDocumentHeader header = TDocumentHeader::Read(r);
  const double version = ParseVersionText(header.VersionText);
  TFileVersionScope scope(version);
  r.Version = version;
  if (header.Magic != kOldDocumentMagic || !VersionAtMost(version, kOldDocumentVersion))
    throw TStreamError(TStreamError::ekRefused, kFileFormatInvalid);
  TCDLabel n(nullptr);
  TLabelStreamer::Prime(*this, n);
  TLabelStreamer::TParts parts;
  TLabelStreamer::ReadOldBody(r, n, parts);
  TLabelStreamer::TakeOver(*this, n, parts, false);
  FPicturesRefused = budget.Refused();
}

void TCDLabel::ResetImageCache() {
  FImageCache.clear();
  for (int i : {siFront, siInside, siBack, siDisc, siDVDBox, siBooklet, siBusinessCard, siSleeve})
    GetSide(i)->InvalidateImageCache();
}
