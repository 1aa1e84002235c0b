// The records of the text kinds: the text fields of the current and the old format, the text
// object's and the circled text's records, and the old circled text's geometry. The spine
// texts write and read the text object's record.
#include <algorithm>

#include "core/document/cd_side.h"
#include "core/objects/cd_text.h"
#include "core/objects/circled_text.h"
#include "core/stream/document_stream.h"
#include "platform/codepage/codepage.h"
#include "platform/richtext/rich_format.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

// ---- text fields -----------------------------------------------------------------------------

namespace {

// A vertical alignment beyond bottom is read as the text draws it: centred.
uint8_t ReadVertAlign(TStreamReader& reader) {
  const uint8_t value = reader.ReadByte("text vertical alignment");
  return value <= 2 ? value : 1;
}

}  // namespace

// Load depends on this exact order. Only the text has a stored length; the other fields have fixed
// widths.
void TTextRecord::Save(TStreamWriter& writer) const {
  writer.WriteStr(Rtf);
  writer.WriteInt32(static_cast<int32_t>(BackColor));
  writer.WriteBool(Transparent);
  writer.WriteByte(VertAlign);
  writer.WriteBool(AutoSize);
  writer.WriteBool(Stretch);
  writer.WriteInt32(Angle);
  writer.WriteInt32(static_cast<int32_t>(FrameColor));
  writer.WriteInt32(FrameWidth);
}

void TTextRecord::Load(TStreamReader& reader) {
  Rtf = reader.ReadStr("text", kMaxRtfLength);
  BackColor = static_cast<TColor>(reader.ReadInt32("text back colour"));
  Transparent = reader.ReadBool("text transparent");
  VertAlign = ReadVertAlign(reader);
  AutoSize = reader.ReadBool("text auto size");
  // Older records have no byte for this field; reading one would shift the angle and everything
  // after it.
  Stretch = VersionAtLeast(reader.Version, 4) ? reader.ReadBool("text stretch") : false;
  Angle = reader.ReadInt32("text angle");
  FrameColor = static_cast<TColor>(reader.ReadInt32("text frame colour"));
  FrameWidth = std::clamp(reader.ReadInt32("text frame width"), 0, kMaxFrameWidth);
}

// Reads the old layout, which holds plain text and one font for all of it where the current record
// holds RTF. ToTextRecord then turns the result into a current record.
void TOldTextRecord::Load(TStreamReader& reader) {
  Text = reader.ReadStr("text", TTextRecord::kMaxRtfLength);
  // The font is a block of fixed size, taken whole so that the position lands on the back colour
  // whatever the block contains.
  const char* font = reader.Take(TFontRecord::kSize, "text font");
  TFontRecord::FromBytes(font, TFontRecord::kSize, &Font);
  BackColor = static_cast<TColor>(reader.ReadInt32("text back colour"));
  Transparent = reader.ReadBool("text transparent");
  Alignment = reader.ReadByte("text alignment");
  VertAlign = ReadVertAlign(reader);
  // One byte here is not used, but it must be stepped over to reach the angle.
  reader.Skip(1, "text");
  Angle = reader.ReadInt32("text angle");
  // Before version 2 the record ends at the angle, and the frame fields keep the values the record
  // was created with.
  if (VersionAtLeast(reader.Version, 2)) {
    FrameColor = static_cast<TColor>(reader.ReadInt32("text frame colour"));
    FrameWidth = std::clamp(reader.ReadInt32("text frame width"), 0, TTextRecord::kMaxFrameWidth);
  }
}

// Builds RTF with a single run format for the whole text. The font's charset selects the code page
// for both the font name and the text, so both must be decoded before they go into the RTF.
QByteArray TOldTextRecord::ToRtf() const {
  richtext::RunFormat format;
  format.family = codepage::Decode(Font.Name, codepage::CodePageOfCharset(Font.Charset));
  format.charset = Font.Charset;
  // RTF counts font sizes in half points, so size 12 becomes 24. Doubling in 64 bits keeps a huge
  // stored size from overflowing before it is clamped.
  format.halfPoints = std::clamp(int64_t{Font.Size} * 2, int64_t{richtext::kMinHalfPoints},
                                 int64_t{richtext::kMaxHalfPoints});
  // Only the four known style bits pass; others in the stored byte are dropped.
  format.style = Font.Style & (richtext::kBold | richtext::kItalic | richtext::kUnderline |
                               richtext::kStrikeOut);
  format.hasColor = true;
  format.color = richtext::FromTColor(Font.Color);
  // Any other alignment value leaves the text as a new text has it: centred.
  const richtext::ParaAlignment alignment = Alignment == 0   ? richtext::ParaAlignment::Left
                                            : Alignment == 1 ? richtext::ParaAlignment::Right
                                                             : richtext::ParaAlignment::Center;
  const QString text = codepage::Decode(Text, codepage::CodePageOfCharset(Font.Charset));
  return richtext::WriteRtf(richtext::PlainTextContent(text, format, alignment));
}

// Lets old texts take the same path into the object as current ones, through ApplyTextRecord. Load
// keeps no auto size or stretch setting, so both are off.
TTextRecord TOldTextRecord::ToTextRecord() const {
  TTextRecord t;
  t.Rtf = ToRtf();
  t.BackColor = BackColor;
  t.Transparent = Transparent;
  t.VertAlign = VertAlign;
  t.AutoSize = false;
  t.Stretch = false;
  t.Angle = Angle;
  t.FrameColor = FrameColor;
  t.FrameWidth = FrameWidth;
  return t;
}

// In the old format the bounds of a circled text are not a rectangle: Left holds the angle plus 90
// and Top sets how far the circle lies inside the side s. The stored angle only tells, by being
// 180, that the text is inside out. A Left of 120 thus gives an angle of 30.
TRect ConvertOldCircledBounds(const TRect& s, const TRect& b, int32_t storedAngle,
                              bool& insideOut, int32_t& angle) {
  insideOut = storedAngle == 180;
  angle = static_cast<int32_t>(int64_t{b.Left} - 90);
  // For a side starting at 0,0 this gives a centred square of width s.Right minus b.Top. With a
  // side of 1000 by 1200 and a Top of 200, h is 100 and v is 200, so the result runs from 100,200
  // to 900,1000. The sums are done in 64 bits because the stored values can be anything.
  const int64_t h = (int64_t{b.Top} - s.Left) / 2;
  const int64_t v = (int64_t{s.Bottom} + b.Top - s.Top - s.Right) / 2;
  // Limits each edge to a million either way, which also makes the narrowing to int lossless.
  const auto clamp32 = [](int64_t x) {
    return static_cast<int>(std::clamp<int64_t>(x, -1'000'000, 1'000'000));
  };
  TRect r{clamp32(h), clamp32(v), clamp32(s.Right - h), clamp32(s.Bottom - v)};
  // An inset larger than the side makes the edges cross; swapping them keeps Left no greater than
  // Right, and Top no greater than Bottom.
  if (r.Right < r.Left) std::swap(r.Left, r.Right);
  if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);
  return r;
}

// ---- text objects ----------------------------------------------------------------------------

TTextRecord TCDText::ToTextRecord() const {
  TTextRecord r;
  r.Rtf = FRichEdit->SaveRtf();
  r.BackColor = FBackColor;
  r.Transparent = FTransparent;
  r.VertAlign = FVertAlign;
  r.AutoSize = FAutoSize;
  r.Stretch = FStretch;
  r.Angle = FAngle;
  r.FrameColor = FFrameColor;
  r.FrameWidth = FFrameWidth;
  return r;
}

// Both formats enter the object here, so the limits on alignment, angle and frame width hold
// whichever record the values came from.
void TCDText::ApplyTextRecord(const TTextRecord& record) {
  FRichEdit->LoadRtf(record.Rtf);
  FBackColor = record.BackColor;
  FTransparent = record.Transparent;
  FVertAlign = record.VertAlign <= 2 ? record.VertAlign : 1;
  FAutoSize = record.AutoSize;
  FStretch = record.Stretch;
  FAngle = NormalizeAngle(record.Angle);
  FFrameColor = record.FrameColor;
  FFrameWidth = std::clamp(record.FrameWidth, 0, kMaxFrameWidth);
}

void TCDText::SaveToStream(TStreamWriter& writer) {
  TCDObject::SaveToStream(writer);
  ToTextRecord().Save(writer);
}

// The base object's record comes first in the stream, then the text fields. The object's text
// fields change only once the whole text record has been read.
void TCDText::LoadFromStream(TStreamReader& reader) {
  TCDObject::LoadFromStream(reader);
  TTextRecord record;
  record.Load(reader);
  ApplyTextRecord(record);
}

void TCDText::LoadFromOldStream(TStreamReader& reader) {
  TCDObject::LoadFromOldStream(reader);
  TOldTextRecord old;
  old.Load(reader);
  ApplyTextRecord(old.ToTextRecord());
}

// ---- circled texts ---------------------------------------------------------------------------

void TCDCircledText::SaveToStream(TStreamWriter& writer) {
  TCDText::SaveToStream(writer);
  // The flag follows the complete text record, so the part before it is read by TCDText unchanged.
  writer.WriteBool(FInsideOut);
}

void TCDCircledText::LoadFromStream(TStreamReader& reader) {
  TCDText::LoadFromStream(reader);
  FInsideOut = reader.ReadBool("circled text inside out");
}

// Does not go through TCDText::LoadFromOldStream, because the angle and bounds have to be
// converted before the record is applied. The base call must come first: it fills FBounds with the
// old values that the conversion takes apart.
void TCDCircledText::LoadFromOldStream(TStreamReader& reader) {
  TCDObject::LoadFromOldStream(reader);
  TOldTextRecord old;
  old.Load(reader);
  TTextRecord record = old.ToTextRecord();
  bool insideOut = false;
  int32_t angle = 0;
  const TRect side = FSide != nullptr ? FSide->FRect : TRect{};
  FBounds = ConvertOldCircledBounds(side, FBounds, record.Angle, insideOut, angle);
  // Replaces the stored angle, which served only as the inside out mark, before ApplyTextRecord
  // normalizes it.
  record.Angle = angle;
  ApplyTextRecord(record);
  FInsideOut = insideOut;
}
