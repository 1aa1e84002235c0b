#include "core/objects/cd_text.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <typeinfo>

#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/document/custom_fields.h"
#include "core/document/label_host.h"
#include "core/drawing/object_compositing.h"
#include "core/settings/setting_names.h"
#include "core/stream/stream_io.h"
#include "core/settings/registry_center.h"
#include "core/objects/rich_text_helpers.h"
#include "platform/base/delphi_math.h"
#include "platform/lang/lang.h"
#include "platform/richtext/rtf_strings.h"

namespace names = settings::names;

namespace {

constexpr QRgb kKeyRgb = 0xFEFEFE;
// The bytes of the bounds at the start of an object's record.
constexpr qsizetype kBoundsRecordSize = 16;
constexpr int kMaxPictureSide = 30000;

// The default character format of new texts: the setting "DefaultTextFont" when it holds a
// usable font record, else the rich text's own default.
richtext::TextAttributes DefaultTextAttributes() {
  richtext::TextAttributes a;
  TRegistryCenter* settings = GetSettings();
  if (settings == nullptr) return a;
  const std::optional<QByteArray> bytes =
      settings->ReadBinary(QString(), names::kDefaultTextFont, TFontRecord::kSize);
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
  // Every text read from a design is made as a new text first: the text is looked up again
  // only when the language or its texts changed.
  thread_local uint64_t keptGeneration = 0;
  thread_local const TLabelHost* keptHost = nullptr;
  thread_local QString kept;
  const uint64_t generation = lang::TextsGeneration();
  const TLabelHost* host = &LabelHost();
  if (generation == keptGeneration && host == keptHost) return kept;
  const QString text = host->CommonString(kIdsNewText);
  kept = text.isEmpty() ? QStringLiteral("Text...") : text;
  keptGeneration = generation;
  keptHost = host;
  return kept;
}

}  // namespace

// The rich text of the last drawing that merged values: the rich text's generation and the
// merged source it was loaded from.
struct TCDText::RenderState {
  bool valid = false;
  uint64_t generation = 0;
  QString merged;
  richtext::TRichText doc;
};

TCDText::TCDText(TCDSide* side)
    : TCDObject(side), FRichEdit(std::make_unique<richtext::TRichText>()) {
  FBounds = {0, 0, 100, 50};
  FRichEdit->SetDefaultAttributes(DefaultTextAttributes());
  FRichEdit->SetPlainText(NewTextText(), richtext::ParaAlignment::Center);
}

TCDText::~TCDText() = default;

int TCDText::NormalizeAngle(int64_t value) {
  int64_t a = value % 360;  // -359..359
  if (a > 180) a -= 360;
  if (a < -180) a += 360;
  return static_cast<int>(a);
}

void TCDText::SetAngle(int value) { SetNotifying(FAngle, NormalizeAngle(value)); }

void TCDText::SetBackColor(TColor color) {
  FBackColor = color;
  FRichEdit->SelectAll();
  FRichEdit->SetSelBackColor(color);
  NotifyDrawing();
}

void TCDText::SetFrameWidth(int value) { SetNotifying(FFrameWidth, std::clamp(value, 0, kMaxFrameWidth)); }

void TCDText::SetText(const QString& text) { FRichEdit->SetText(text); }

QString TCDText::GetText() const { return FRichEdit->Text(); }

void TCDText::Assign(const TCDObject& source) {
  const auto* src = dynamic_cast<const TCDText*>(&source);
  if (src == nullptr || src == this) return;
  TCDObject::Assign(source);
  richtext::CopyStrings(*src->FRichEdit, *FRichEdit);
  // The fields as they are (the source's are in range); taking another's state sends no notice.
  FBackColor = src->FBackColor;
  FRichEdit->SelectAll();
  FRichEdit->SetSelBackColor(FBackColor);
  FTransparent = src->FTransparent;
  FVertAlign = src->FVertAlign;
  FAutoSize = src->FAutoSize;
  FStretch = src->FStretch;
  FAngle = NormalizeAngle(src->FAngle);
  FFrameColor = src->FFrameColor;
  FFrameWidth = std::clamp(src->FFrameWidth, 0, kMaxFrameWidth);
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

TRect TCDText::CanvasRectOf(const TRect& bounds, int zoom) const {
  const TPoint o = FSide != nullptr ? FSide->FOrigin : TPoint{};
  const TPoint shift = FSide != nullptr ? FSide->ViewShift() : TPoint{};
  const int ox = Zoomed(o.X, zoom) - shift.X, oy = Zoomed(o.Y, zoom) - shift.Y;
  return {Zoomed(bounds.Left, zoom) + ox, Zoomed(bounds.Top, zoom) + oy,
          Zoomed(bounds.Right, zoom) + ox, Zoomed(bounds.Bottom, zoom) + oy};
}

QString TCDText::MergedText() const {
  const TCustomRecord* record = nullptr;
  if (FSide != nullptr && FSide->FLabel != nullptr && FSide->FLabel->FCustomFields)
    record = FSide->FLabel->FCustomFields->NextUnprinted();
  QString merged;
  if (record != nullptr) {
    const QString source = richtext::StringsToText(*FRichEdit);
    merged = ReplaceCustomFields(source, record);
    if (merged == source) merged.clear();
  }
  return merged;
}

const richtext::TRichText& TCDText::RenderText() const {
  const QString merged = MergedText();
  // Nothing merged: the text renders as it is (its background attributes are left unpainted
  // by the rendering, not changed).
  if (merged.isEmpty()) return *FRichEdit;
  // Made at the first drawing that merges: a design's texts read back by an undo are not all drawn.
  if (!render_) render_ = std::make_unique<RenderState>();
  RenderState& s = *render_;
  if (s.valid && s.generation == FRichEdit->Generation() && s.merged == merged) return s.doc;
  richtext::LoadStringsFromText(merged, s.doc);
  s.generation = FRichEdit->Generation();
  s.merged = merged;
  s.valid = true;
  return s.doc;
}

// ---- drawing --------------------------------------------------------------------------------
// A drawing runs in stages: plan the layout, render the text into a picture of that size and
// crop it, fit the box to the text (automatic size), turn the picture, place it in the box,
// compose the box onto the canvas, frame it. The stages read the object and write only the
// canvas; Draw alone keeps an automatically sized text's fitted box, in the design view.

void TCDText::LayoutSize(TLayout& layout, int z) const {
  const int64_t fw = layout.frame;
  int64_t w = 1, h = 1;
  if (FAutoSize) {
    w = (int64_t{FSide->FRect.Width()} - 2 * fw) * z / 100;
    h = (int64_t{FSide->FRect.Height()} - 2 * fw) * z / 100;
    if (!layout.rightAngle && layout.sideways) std::swap(w, h);
  } else {
    const TRect r = CanvasRectOf(layout.bounds, z);
    w = int64_t{r.Width()} - fw * 2 * z / 100;
    h = int64_t{r.Height()} - fw * 2 * z / 100;
    if (layout.sideways) std::swap(w, h);
  }
  // A frame wider than half the box leaves no room: the text gets one pixel.
  layout.layoutZoom = z;
  layout.width = std::clamp<int64_t>(w, 1, kMaxPictureSide);
  layout.height = std::clamp<int64_t>(h, 1, kMaxPictureSide);
}

TCDText::TLayout TCDText::PlanLayout(int zoom, const TRect& bounds, int angle) const {
  TLayout layout;
  layout.bounds = bounds;
  layout.zoom = zoom;
  layout.frame = std::clamp(FFrameWidth, 0, kMaxFrameWidth);
  int a = NormalizeAngle(angle);
  if (a < 0) a += 360;
  layout.angle = a;
  layout.rightAngle = a % 90 == 0;
  layout.sideways = (a > 45 && a < 135) || (a > 225 && a < 315);
  layout.fitBounds = FAutoSize && layout.rightAngle;
  LayoutSize(layout, zoom);
  // A stretched text is laid out larger and scaled down later, within a pixel budget.
  if (FStretch) {
    int factor = kStretchFactor;
    while (factor > 1 && layout.width * factor * layout.height * factor > kMaxStretchPixels)
      --factor;
    LayoutSize(layout, zoom * factor);
  }
  return layout;
}

QImage TCDText::RenderCropped(const TLayout& layout) const {
  if (layout.width * layout.height > kMaxTextPixels) return NewFilled(1, 1, kKeyRgb);
  QImage P = NewFilled(static_cast<int>(layout.width), static_cast<int>(layout.height), kKeyRgb);
  const richtext::TRichText& text = RenderText();
  // Background colour attributes are not painted behind the text: the box's background is.
  text.Render(P, P.rect(), layout.layoutZoom, richtext::TRichText::Backgrounds::Leave);
  QRect keep;
  if (layout.fitBounds) {
    // The side the paragraphs lean on keeps its space.
    const richtext::ParaAlignment align = text.FirstAlignment();
    keep = core::AutoCropRect(P, kKeyRgb, align != richtext::ParaAlignment::Left,
                              align != richtext::ParaAlignment::Right, true, true);
  } else {
    keep = core::AutoCropRect(P, kKeyRgb, FStretch, FStretch, true, true);
  }
  return P.copy(keep);
}

TRect TCDText::FittedBounds(const TLayout& layout, QSize P) {
  if (!layout.fitBounds) return layout.bounds;
  const int64_t fw = layout.frame;
  const int z = layout.layoutZoom;
  const int64_t pw = P.width() + 2 * fw + 4, ph = P.height() + 2 * fw + 4;
  const int64_t across =
      qmath::RoundHalfEven64(static_cast<double>(layout.sideways ? ph : pw) * 100.0 / z);
  const int64_t down =
      qmath::RoundHalfEven64(static_cast<double>(layout.sideways ? pw : ph) * 100.0 / z);
  TRect bounds = layout.bounds;
  bounds.Right = static_cast<int>(std::clamp<int64_t>(bounds.Left + across, INT32_MIN, INT32_MAX));
  bounds.Bottom = static_cast<int>(std::clamp<int64_t>(bounds.Top + down, INT32_MIN, INT32_MAX));
  return bounds;
}

QImage TCDText::Turned(QImage P, const TLayout& layout, const TRect& R) {
  if (layout.angle == 0) return P;
  // Turned counter-clockwise, what overshoots the box on both sides cut away.
  P = core::RotateCentre(P, layout.angle, kKeyRgb, R.Width(), R.Height());
  if (P.isNull()) P = NewFilled(1, 1, kKeyRgb);
  return P;
}

TPoint TCDText::Placement(const TLayout& layout, const TRect& R, QSize P) const {
  const int m = static_cast<int>(layout.frame * layout.layoutZoom / 100);
  const int cx = TRect::Sat(R.Left + (int64_t{R.Width()} - P.width()) / 2);
  const int cy = TRect::Sat(R.Top + (int64_t{R.Height()} - P.height()) / 2);
  int x = cx, y = cy;
  if (layout.fitBounds) return {x, y};
  const int va = FVertAlign <= 2 ? FVertAlign : 1;
  switch (layout.angle) {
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
  return {x, y};
}

TRect TCDText::ComposeBox(QImage& target, const TLayout& layout, const TRect& R, QImage P,
                          TPoint at) const {
  const int z = layout.zoom;
  const int64_t fw = layout.frame;
  if (FStretch) {
    const int inset = static_cast<int>((2 * fw + 2) * z / 100);
    const int sw = std::max(1, R.Width() - inset), sh = std::max(1, R.Height() - inset);
    P = P.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    at.X = R.Left + static_cast<int>((fw + 1) * z / 100);
    at.Y = R.Top + static_cast<int>((fw + 1) * z / 100);
  }
  // The box is the text's picture over its background (the key colour under a shadow, the
  // canvas, or the back colour), composed without being built.
  core::TPlacedPicture placed{P, at, kKeyRgb, std::nullopt};
  if (FTransparent && FShadow.Active)
    placed.fill = kKeyRgb;
  else if (!FTransparent)
    placed.fill = canvas::ToQRgb(FBackColor) & 0xFFFFFF;
  return core::ComposePlacedObject(target, FSide->FMask, placed, R, z,
                                   FTransparent ? core::kObjectKeyColor : core::kNoKeyColor,
                                   FShadow, FTransparency);
}

void TCDText::DrawFrame(canvas::Canvas& canvas, const TLayout& layout, const TRect& F) const {
  if (layout.frame <= 0) return;
  // One-pixel rings, as many as the zoomed frame width asks, never more than the box holds.
  int64_t n = static_cast<int64_t>(std::ceil(static_cast<double>(layout.frame) * layout.zoom / 100.0));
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

TRect TCDText::DrawInBox(canvas::Canvas& canvas, int zoom, const TRect& bounds, int angle) const {
  QImage* target = canvas.Target();
  if (target == nullptr || target->isNull() || FSide == nullptr) return bounds;
  const TLayout layout = PlanLayout(std::max(1, zoom), bounds, angle);
  // The design view keeps the turned picture and the size of its box between redraws, found
  // by everything they depend on but where the box lies (output never keeps them): a moved
  // text, or one loaded back by undo, finds them again.
  // (A box beyond the coordinates a design can hold, where edges saturate, is never kept.)
  const auto inRange = [](int v) { return v >= -kMaxObjectCoordinate && v <= kMaxObjectCoordinate; };
  const bool keep = !(FSide->FLabel != nullptr && FSide->FLabel->FPrinting) &&
                    core::TObjectPictureCache::Enabled() && inRange(bounds.Left) &&
                    inRange(bounds.Top) && inRange(bounds.Right) && inRange(bounds.Bottom);
  QByteArray key;
  QImage P;
  TRect fitted = bounds;
  TRect turnBox;  // the box the picture was turned into, at the layout zoom
  if (keep) {
    TStreamWriter record;
    const_cast<TCDText*>(this)->TCDText::SaveToStream(record);
    const QString merged = MergedText();
    const int32_t state[] = {zoom, angle, bounds.Width(), bounds.Height(),
                             static_cast<int32_t>(layout.width), static_cast<int32_t>(layout.height),
                             layout.layoutZoom, FSide->FRect.Width(), FSide->FRect.Height(),
                             static_cast<int32_t>(merged.size())};
    key = QByteArrayLiteral("text");
    key.append(reinterpret_cast<const char*>(state), sizeof state);
    key.append(reinterpret_cast<const char*>(merged.constData()), merged.size() * 2);
    key.append(record.Data().mid(kBoundsRecordSize));  // everything but where the text is
    if (const auto kept = core::TObjectPictureCache::Find(key)) {
      const auto& e = kept->extra;
      const TRect candidate{bounds.Left, bounds.Top, TRect::Sat(int64_t{bounds.Left} + e[0]),
                            TRect::Sat(int64_t{bounds.Top} + e[1])};
      turnBox = CanvasRectOf(candidate, layout.layoutZoom);
      // Zoomed edges round where they lie: the box must have the size the picture was made for.
      if (turnBox.Width() == e[2] && turnBox.Height() == e[3]) {
        P = kept->picture;
        fitted = candidate;
      }
    }
  }
  if (P.isNull()) {
    // Output in bands renders an upright text only for the rows the band shows.
    const TCDLabel* label = FSide->FLabel;
    if (label != nullptr && label->FPrinting && label->FOutputInBands && layout.angle == 0 &&
        !FStretch && layout.width * layout.height <= kMaxTextPixels)
      return DrawBandRows(canvas, layout);
    P = RenderCropped(layout);
    fitted = FittedBounds(layout, P.size());
    turnBox = CanvasRectOf(fitted, layout.layoutZoom);
    P = Turned(std::move(P), layout, turnBox);
    if (!key.isEmpty() && inRange(fitted.Right) && inRange(fitted.Bottom))
      core::TObjectPictureCache::Store(
          key, P,
          {static_cast<int32_t>(int64_t{fitted.Right} - fitted.Left),
           static_cast<int32_t>(int64_t{fitted.Bottom} - fitted.Top), turnBox.Width(),
           turnBox.Height()});
  }
  const TPoint at = Placement(layout, turnBox, P.size());

  // Back at the real zoom, the object picture covers the box.
  const TRect R = CanvasRectOf(fitted, layout.zoom);
  if (R.Width() <= 0 || R.Height() <= 0 || int64_t{R.Width()} * R.Height() > kMaxTextPixels)
    return fitted;
  const TRect F = ComposeBox(*target, layout, R, std::move(P), at);
  DrawFrame(canvas, layout, F);
  return fitted;
}

TRect TCDText::DrawBandRows(canvas::Canvas& canvas, const TLayout& layout) const {
  QImage& target = *canvas.Target();
  const richtext::TRichText& text = RenderText();
  constexpr auto kLeave = richtext::TRichText::Backgrounds::Leave;
  const int w = static_cast<int>(layout.width), h = static_cast<int>(layout.height);
  // Rows first..last-1 of the text's whole picture: rendered from the row above them where
  // every line that reaches them starts, so that they are the whole rendering's rows.
  QImage memory;
  const auto renderRows = [&](int first, int last) {
    const int top = text.RenderTop(w, h, layout.layoutZoom, kLeave, first, last);
    if (memory.isNull() || memory.height() < last - top) {
      memory = QImage();
      memory = QImage(w, last - top, QImage::Format_RGB32);
      if (memory.isNull()) throw std::bad_alloc();
    }
    QImage rows(memory.bits(), w, last - top, memory.bytesPerLine(), memory.format());
    rows.fill(kKeyRgb | 0xFF000000);
    text.Render(rows, QRect(0, -top, w, h), layout.layoutZoom, kLeave);
    return QImage(memory.bits() + qsizetype{first - top} * memory.bytesPerLine(), w, last - first,
                  memory.bytesPerLine(), memory.format());
  };
  // 1. What the crop keeps, from strips of about a megabyte.
  const bool leftAligned = text.FirstAlignment() == richtext::ParaAlignment::Left;
  const bool rightAligned = text.FirstAlignment() == richtext::ParaAlignment::Right;
  core::TContentExtent extent(kKeyRgb, layout.fitBounds ? !leftAligned : false,
                              layout.fitBounds ? !rightAligned : false, true, true);
  const int stripRows = static_cast<int>(std::clamp<int64_t>((int64_t{1} << 18) / w, 16, h));
  for (int top = 0; top < h; top += stripRows)
    extent.Add(renderRows(top, std::min(h, top + stripRows)), top);
  const QRect keep = extent.CropRect(w, h);
  // 2. The box and the place of the cropped picture, from its size alone.
  const TRect fitted = FittedBounds(layout, keep.size());
  const TRect turnBox = CanvasRectOf(fitted, layout.layoutZoom);
  const TPoint at = Placement(layout, turnBox, keep.size());
  const TRect R = CanvasRectOf(fitted, layout.zoom);
  if (R.Width() <= 0 || R.Height() <= 0 || int64_t{R.Width()} * R.Height() > kMaxTextPixels)
    return fitted;
  // 3. The cropped picture's rows that land on the band or cast their shadow onto it.
  const int64_t reach =
      FShadow.Active ? std::abs(int64_t{core::ZoomedShadowOffset(FShadow.OffsetY, layout.zoom)})
                     : 0;
  const int64_t r0 = std::clamp<int64_t>(-reach - at.Y, 0, keep.height());
  const int64_t r1 =
      std::clamp<int64_t>(target.height() + reach - int64_t{at.Y}, r0, keep.height());
  QImage P;
  TPoint placed = at;
  if (r1 > r0) {
    const QImage rows =
        renderRows(keep.top() + static_cast<int>(r0), keep.top() + static_cast<int>(r1));
    P = QImage(rows.constBits() + qsizetype{keep.left()} * 4, keep.width(), rows.height(),
               rows.bytesPerLine(), rows.format());
    placed.Y = TRect::Sat(int64_t{at.Y} + r0);
  } else {
    // No row of the text lands: the box alone (a pixel of the key colour shows the box).
    P = NewFilled(1, 1, kKeyRgb);
  }
  const TRect F = ComposeBox(target, layout, R, std::move(P), placed);
  DrawFrame(canvas, layout, F);
  return fitted;
}

void TCDText::Draw(canvas::Canvas& canvas, int zoom) {
  const TRect drawn = DrawInBox(canvas, zoom, FBounds, FAngle);
  // In the design view an automatically sized text keeps the box fitted to its text; output
  // (print, export) never changes the design.
  const bool output = FSide != nullptr && FSide->FLabel != nullptr && FSide->FLabel->FPrinting;
  if (!output && drawn != FBounds) FBounds = drawn;
}

bool TCDText::DrawnExtent(int zoom, TRect& extent) const {
  // An automatically sized text fits its box to its text as it draws, and the kinds built on
  // a text (circled text, spines) draw elsewhere than the box: they are always drawn.
  if (typeid(*this) != typeid(TCDText) || FAutoSize || FSide == nullptr) return false;
  zoom = std::max(1, zoom);
  extent = core::CompositionRect(CanvasRectOf(FBounds, zoom), zoom, FShadow);
  return true;
}
