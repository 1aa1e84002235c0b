#include "core/objects/cd_text.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/document/custom_fields.h"
#include "core/document/label_host.h"
#include "core/drawing/object_compositing.h"
#include "core/settings/registry_center.h"
#include "core/objects/rich_text_helpers.h"
#include "platform/base/delphi_math.h"
#include "platform/richtext/rtf_strings.h"

namespace {

constexpr QRgb kKeyRgb = 0xFEFEFE;
constexpr int kMaxPictureSide = 30000;

// The default character format of new texts: the setting "DefaultTextFont" when it holds a
// usable font record, else the rich text's own default.
richtext::TextAttributes DefaultTextAttributes() {
  richtext::TextAttributes a;
  TRegistryCenter* settings = GetSettings();
  if (settings == nullptr) return a;
  const std::optional<QByteArray> bytes =
      settings->ReadBinary(QString(), QStringLiteral("DefaultTextFont"), TFontRecord::kSize);
  TFontRecord rec;
  if (!bytes || !TFontRecord::FromBytes(*bytes, &rec)) return a;
  TFont font;
  RecordToFont(rec, font);
  if (!font.Name.trimmed().isEmpty()) a.name = font.Name;
  if (font.Size > 0 && font.Size <= 1638) a.size = font.Size;
  a.charset = font.Charset;
  a.color = font.Color;
  a.style = font.Style & 0x0F;
  return a;
}

QImage NewFilled(int width, int height, QRgb rgb) {
  QImage img(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  if (!img.isNull()) img.fill(rgb | 0xFF000000);
  return img;
}

}  // namespace

namespace {

// The text a new text object starts with: the main window's IDS_0 "Text..." in the current
// language.
constexpr int kIdsNewText = 0;

QString NewTextText() {
  const QString text = LabelHost().CommonString(kIdsNewText);
  return text.isEmpty() ? QStringLiteral("Text...") : text;
}

}  // namespace

// What the last drawing rendered from: the rich text's generation and the merged source, and
// the rich text prepared for rendering.
struct TCDText::RenderState {
  bool valid = false;
  uint64_t generation = 0;
  QString merged;  // empty when nothing was merged
  richtext::TRichText doc;
};

TCDText::TCDText(TCDSide* side)
    : TCDObject(side), FRichEdit(std::make_unique<richtext::TRichText>()),
      render_(std::make_unique<RenderState>()) {
  FBounds = {0, 0, 100, 50};
  FRichEdit->SetDefaultAttributes(DefaultTextAttributes());
  FRichEdit->SetText(NewTextText());
  FRichEdit->SetAllAlignment(richtext::ParaAlignment::Center);
}

TCDText::~TCDText() = default;

int TCDText::NormalizeAngle(int64_t value) {
  int64_t a = value % 360;  // -359..359
  if (a > 180) a -= 360;
  if (a < -180) a += 360;
  return static_cast<int>(a);
}

void TCDText::SetAngle(int value) { FAngle = NormalizeAngle(value); }

void TCDText::SetBackColor(TColor color) {
  FBackColor = color;
  FRichEdit->SelectAll();
  FRichEdit->SetSelBackColor(color);
}

void TCDText::SetFrameWidth(int value) { FFrameWidth = std::clamp(value, 0, kMaxFrameWidth); }

void TCDText::SetText(const QString& text) { FRichEdit->SetText(text); }

QString TCDText::GetText() const { return FRichEdit->Text(); }

void TCDText::Assign(const TCDObject& source) {
  const auto* src = dynamic_cast<const TCDText*>(&source);
  if (src == nullptr || src == this) return;
  TCDObject::Assign(source);
  richtext::CopyStrings(*src->FRichEdit, *FRichEdit);
  SetBackColor(src->FBackColor);
  SetTransparent(src->FTransparent);
  SetVertAlign(src->FVertAlign);
  SetAutoSize(src->FAutoSize);
  SetStretch(src->FStretch);
  SetAngle(src->FAngle);
  SetFrameColor(src->FFrameColor);
  SetFrameWidth(src->FFrameWidth);
}

bool TCDText::HitTest(TPoint p, TGrabHandle& handle) const {
  const bool hit = TCDObject::HitTest(p, handle);
  if (hit && FAutoSize && FAngle % 90 == 0) handle = ghBody;
  return hit;
}

void TCDText::RewriteRichText(const TRichTextRewrite& rewrite) {
  if (!rewrite) return;
  richtext::LoadStringsFromText(rewrite(richtext::StringsToText(*FRichEdit)), *FRichEdit);
}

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

void TCDText::ApplyTextRecord(const TTextRecord& record) {
  FRichEdit->LoadRtf(record.Rtf);
  FBackColor = record.BackColor;
  FTransparent = record.Transparent;
  FVertAlign = record.VertAlign <= 2 ? record.VertAlign : 1;
  FAutoSize = record.AutoSize;
  FStretch = record.Stretch;
  SetAngle(record.Angle);
  FFrameColor = record.FrameColor;
  SetFrameWidth(record.FrameWidth);
}

void TCDText::SaveToStream(TStreamWriter& writer) {
  TCDObject::SaveToStream(writer);
  ToTextRecord().Save(writer);
}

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

TRect TCDText::CanvasRectOf(const TRect& bounds, int zoom) const {
  const TPoint o = FSide != nullptr ? FSide->FOrigin : TPoint{};
  const int ox = Zoomed(o.X, zoom), oy = Zoomed(o.Y, zoom);
  return {Zoomed(bounds.Left, zoom) + ox, Zoomed(bounds.Top, zoom) + oy,
          Zoomed(bounds.Right, zoom) + ox, Zoomed(bounds.Bottom, zoom) + oy};
}

const richtext::TRichText& TCDText::RenderText() const {
  RenderState& s = *render_;
  const TCustomRecord* record = nullptr;
  if (FSide != nullptr && FSide->FLabel != nullptr && FSide->FLabel->FCustomFields)
    record = FSide->FLabel->FCustomFields->NextUnprinted();
  QString merged;
  if (record != nullptr) {
    const QString source = richtext::StringsToText(*FRichEdit);
    merged = ReplaceCustomFields(source, record);
    if (merged == source) merged.clear();
  }
  if (s.valid && s.generation == FRichEdit->Generation() && s.merged == merged) return s.doc;

  if (merged.isEmpty())
    richtext::CopyStrings(*FRichEdit, s.doc);
  else
    richtext::LoadStringsFromText(merged, s.doc);
  // Background colour attributes are not painted behind the text: the box's background is.
  s.doc.SelectAll();
  s.doc.SetSelBackColor(0xFFFFFF);
  s.doc.SetSelection(0, 0);
  s.generation = FRichEdit->Generation();
  s.merged = merged;
  s.valid = true;
  return s.doc;
}

void TCDText::Draw(canvas::Canvas& canvas, int zoom) {
  QImage* target = canvas.Target();
  if (target == nullptr || target->isNull() || FSide == nullptr) return;
  zoom = std::max(1, zoom);
  const TCDLabel* label = FSide->FLabel;
  const bool output = label != nullptr && label->FPrinting;
  const int64_t fw = std::clamp(FFrameWidth, 0, kMaxFrameWidth);

  int a = NormalizeAngle(FAngle);
  if (a < 0) a += 360;
  const bool rightAngle = a % 90 == 0;
  const bool sideways = (a > 45 && a < 135) || (a > 225 && a < 315);
  const bool fitBounds = FAutoSize && rightAngle;

  // The layout size at a zoom.
  const auto layoutSize = [&](int z, int64_t& w, int64_t& h) {
    if (FAutoSize) {
      w = (int64_t{FSide->FRect.Width()} - 2 * fw) * z / 100;
      h = (int64_t{FSide->FRect.Height()} - 2 * fw) * z / 100;
      if (!rightAngle && sideways) std::swap(w, h);
    } else {
      const TRect r = CanvasRectOf(FBounds, z);
      w = int64_t{r.Width()} - fw * 2 * z / 100;
      h = int64_t{r.Height()} - fw * 2 * z / 100;
      if (sideways) std::swap(w, h);
    }
    // A frame wider than half the box leaves no room: the text gets one pixel.
    w = std::clamp<int64_t>(w, 1, kMaxPictureSide);
    h = std::clamp<int64_t>(h, 1, kMaxPictureSide);
  };

  // A stretched text is laid out larger and scaled down later, within a pixel budget.
  int z = zoom;
  int64_t W = 1, H = 1;
  layoutSize(zoom, W, H);
  if (FStretch) {
    int factor = kStretchFactor;
    while (factor > 1 && W * factor * H * factor > kMaxStretchPixels) --factor;
    z = zoom * factor;
    layoutSize(z, W, H);
  }
  TRect R = CanvasRectOf(FBounds, z);

  QImage P;
  if (W * H <= kMaxTextPixels) {
    P = NewFilled(static_cast<int>(W), static_cast<int>(H), kKeyRgb);
    const richtext::TRichText& text = RenderText();
    richtext::DrawRichText(text, P, P.rect(), z);

    QRect keep;
    if (fitBounds) {
      const richtext::ParaAlignment align = text.Alignment();
      keep = core::AutoCropRect(P, kKeyRgb, align != richtext::ParaAlignment::Left,
                                align != richtext::ParaAlignment::Right, true, true);
    } else {
      keep = core::AutoCropRect(P, kKeyRgb, FStretch, FStretch, true, true);
    }
    P = P.copy(keep);
  } else {
    P = NewFilled(1, 1, kKeyRgb);
  }

  // The drawing's bounds: the stored ones, or the box fitted to the text.
  TRect bounds = FBounds;
  if (fitBounds) {
    const int64_t pw = P.width() + 2 * fw + 4, ph = P.height() + 2 * fw + 4;
    const int64_t across = qmath::RoundHalfEven64(static_cast<double>(sideways ? ph : pw) * 100.0 / z);
    const int64_t down = qmath::RoundHalfEven64(static_cast<double>(sideways ? pw : ph) * 100.0 / z);
    bounds.Right = static_cast<int>(std::clamp<int64_t>(bounds.Left + across, INT32_MIN, INT32_MAX));
    bounds.Bottom = static_cast<int>(std::clamp<int64_t>(bounds.Top + down, INT32_MIN, INT32_MAX));
    // Output (print, export) fits only the drawing's copy: a design's stored bounds never
    // change because it was printed.
    if (!output) FBounds = bounds;
    R = CanvasRectOf(bounds, z);
  }
  const TRect drawRect = CanvasRectOf(bounds, zoom);

  if (a != 0) {
    // Turned counter-clockwise, what overshoots the box on both sides cut away.
    P = core::RotateCentre(P, a, kKeyRgb, R.Width(), R.Height());
    if (P.isNull()) P = NewFilled(1, 1, kKeyRgb);
  }

  // Where P's top-left lands on the canvas.
  const int m = static_cast<int>(fw * z / 100);
  const int cx = TRect::Sat(R.Left + (int64_t{R.Width()} - P.width()) / 2);
  const int cy = TRect::Sat(R.Top + (int64_t{R.Height()} - P.height()) / 2);
  int x = cx, y = cy;
  const int va = FVertAlign <= 2 ? FVertAlign : 1;
  if (!fitBounds) {
    switch (a) {
      case 0:
        x = R.Left + m;
        y = va == 0 ? R.Top + m : va == 1 ? cy : R.Bottom - P.height() - m;
        break;
      case 180:
        x = R.Left + m;
        y = va == 0 ? R.Bottom - P.height() - m : va == 1 ? cy : R.Top + m;
        break;
      case 90:
        x = va == 0 ? R.Left + m : va == 1 ? cx : R.Right - P.width() - m;
        y = R.Top + m;
        break;
      case 270:
        x = va == 0 ? R.Right - P.width() - m : va == 1 ? cx : R.Left + m;
        y = R.Top + m;
        break;
      default:
        break;
    }
  }

  // Back to the real zoom: the object picture covers the box.
  z = zoom;
  R = drawRect;
  if (R.Width() <= 0 || R.Height() <= 0 ||
      int64_t{R.Width()} * R.Height() > kMaxTextPixels)
    return;

  const bool shadow = FShadow.Active;
  QImage Q;
  if (FTransparent && shadow) {
    Q = NewFilled(R.Width(), R.Height(), kKeyRgb);
  } else if (FTransparent) {
    Q = target->copy(R.Left, R.Top, R.Width(), R.Height()).convertToFormat(QImage::Format_RGB32);
  } else {
    Q = NewFilled(R.Width(), R.Height(), canvas::ToQRgb(FBackColor) & 0xFFFFFF);
  }
  if (FStretch) {
    const int inset = static_cast<int>((2 * fw + 2) * z / 100);
    const int sw = std::max(1, Q.width() - inset), sh = std::max(1, Q.height() - inset);
    P = P.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    x = R.Left + static_cast<int>((fw + 1) * z / 100);
    y = R.Top + static_cast<int>((fw + 1) * z / 100);
  }
  core::DrawWithoutKey(Q, x - R.Left, y - R.Top, P, kKeyRgb);

  const TRect F = core::ComposeObject(*target, FSide->FMask, Q, R, z,
                                      FTransparent ? core::kObjectKeyColor : core::kNoKeyColor,
                                      FShadow, FTransparency);

  if (fw > 0) {
    // One-pixel rings, as many as the zoomed frame width asks, never more than the box holds.
    int64_t n = static_cast<int64_t>(std::ceil(static_cast<double>(fw) * z / 100.0));
    n = std::min<int64_t>(n, (std::min(F.Width(), F.Height()) + 1) / 2);
    const canvas::Pen savedPen = canvas.pen;
    canvas.pen.Color = FFrameColor;
    canvas.pen.Style = canvas::PenStyle::Solid;
    canvas.pen.Width = 1;
    for (int i = 0; i < n; ++i) {
      canvas.Polyline({{F.Left + i, F.Top + i},
                       {F.Right - i - 1, F.Top + i},
                       {F.Right - i - 1, F.Bottom - i - 1},
                       {F.Left + i, F.Bottom - i - 1},
                       {F.Left + i, F.Top + i}});
    }
    canvas.pen = savedPen;
  }
}
