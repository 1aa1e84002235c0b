#pragma once
// The text object: formatted text placed on a part of the label, turned by any angle, aligned
// vertically inside its box, fitted to its text (automatic size), stretched to fill its box,
// framed, on a background colour or transparent, with the common drop shadow and transparency.
// Merge fields ("%%NAME%%") show the values of the next unprinted merge record while the text
// draws; the stored text keeps its placeholders.
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

#include "core/objects/cd_object.h"
#include "core/stream/document_stream.h"
#include "core/common/globals.h"
#include "platform/richtext/rich_text.h"

class TCDText : public TCDObject {
 public:
  // Frame widths beyond this (design pixels) are taken as this: a frame can never ask for
  // more rings than a part can hold.
  static constexpr int kMaxFrameWidth = 1000;
  // A stretched text is laid out this many times larger and scaled down into its box...
  static constexpr int kStretchFactor = 7;
  // ...but the layout picture never holds more pixels than this (the factor is lowered).
  static constexpr int64_t kMaxStretchPixels = 8'000'000;
  // The rendered picture of any text never holds more pixels than this; a larger box renders
  // nothing.
  static constexpr int64_t kMaxTextPixels = 120'000'000;

  // A new text of the side: bounds (0, 0, 100, 50), the text "Text..." centred in the default
  // text font (the setting "DefaultTextFont" when it holds a valid font), transparent,
  // vertically centred.
  explicit TCDText(TCDSide* side);
  ~TCDText() override;

  // Only from another text: bounds, the rich text, then every text setting.
  void Assign(const TCDObject& source) override;
  // Draws the text (DrawInBox); in the design view an automatically sized text then keeps the
  // box fitted to its text. Output (the label's FPrinting) changes nothing of the object.
  void Draw(canvas::Canvas& canvas, int zoom) override;
  bool DrawnExtent(int zoom, TRect& extent) const override;
  // The base hit test; an automatically sized text at a right angle reports no resize handle.
  bool HitTest(TPoint p, TGrabHandle& handle) const override;
  TObjectTypeTag TypeTag() const override { return otText; }
  void RewriteRichText(const TRichTextRewrite& rewrite) override;

  // The record after the common part: the text fields (TTextRecord). Reading keeps the values
  // within what the setters allow (the angle within -180..180, the frame width bounded).
  void SaveToStream(TStreamWriter& writer) override;
  void LoadFromStream(TStreamReader& reader) override;
  // The old format's text: plain text, font and alignment become the rich text.
  void LoadFromOldStream(TStreamReader& reader) override;
  // The text fields as stored, and back.
  TTextRecord ToTextRecord() const;
  void ApplyTextRecord(const TTextRecord& record);

  // Keeps the angle within -180..180 (270 becomes -90, -190 becomes 170, 180 stays).
  void SetAngle(int value);
  // Also gives the whole text this background colour attribute.
  void SetBackColor(TColor color);
  // These setters, SetAngle, SetBackColor and SetFrameWidth tell the label (NotifyDrawing) when
  // the value changes.
  void SetAutoSize(bool value) { SetNotifying(FAutoSize, value); }
  void SetStretch(bool value) { SetNotifying(FStretch, value); }
  void SetTransparent(bool value) { SetNotifying(FTransparent, value); }
  void SetVertAlign(uint8_t value) { SetNotifying(FVertAlign, value); }
  void SetFrameColor(TColor color) { SetNotifying(FFrameColor, color); }
  // Kept within 0..kMaxFrameWidth.
  void SetFrameWidth(int value);
  // The plain text of the rich text.
  void SetText(const QString& text);
  QString GetText() const;
  richtext::TRichText& GetRichEdit() { return *FRichEdit; }
  const richtext::TRichText& GetRichEdit() const { return *FRichEdit; }

  // The angle within -180..180 for any value (modulo, no loop).
  static int NormalizeAngle(int64_t value);

  std::unique_ptr<richtext::TRichText> FRichEdit;
  bool FTransparent = true;
  TColor FBackColor = 0xFFFFFF;
  uint8_t FVertAlign = 1;  // 0 top, 1 centre, 2 bottom (in the text's own orientation)
  bool FAutoSize = false;
  bool FStretch = false;
  int32_t FAngle = 0;  // degrees counter-clockwise, -180..180
  int32_t FFrameWidth = 0;
  TColor FFrameColor = 0;

 protected:
  // Draws the text into `bounds` turned by `angle` (degrees counter-clockwise) and returns the
  // box the drawing used: the bounds fitted to the text when the text sizes itself (automatic
  // size at a right angle), else `bounds`. Writes nothing but the canvas.
  TRect DrawInBox(canvas::Canvas& canvas, int zoom, const TRect& bounds, int angle) const;
  // The canvas rectangle of bounds at any zoom (the side's origin zoomed likewise).
  TRect CanvasRectOf(const TRect& bounds, int zoom) const;
  // The rich text as it renders now (with Backgrounds::Leave): the text itself, or, when merge
  // values of the next unprinted record replace placeholders, a text loaded from the merged
  // source (made again only when the text or the merged values changed).
  const richtext::TRichText& RenderText() const;
  // The text with the merge values of the next unprinted record in place of their
  // placeholders, or empty when nothing is merged.
  QString MergedText() const;

 private:
  // What one drawing works with, decided before anything renders.
  struct TLayout {
    TRect bounds;             // the box as given (design pixels)
    int angle = 0;            // 0..359, counter-clockwise
    bool rightAngle = false;  // a multiple of 90
    bool sideways = false;    // nearer 90 or 270 than 0 or 180
    bool fitBounds = false;   // the box follows the text (automatic size at a right angle)
    int64_t frame = 0;        // frame width, design pixels
    int zoom = 100;           // the zoom of the canvas
    int layoutZoom = 100;     // the zoom the text is laid out at (larger when stretched)
    int64_t width = 1, height = 1;  // the layout picture at layoutZoom, canvas pixels
  };
  // The drawing's stages, in order.
  TLayout PlanLayout(int zoom, const TRect& bounds, int angle) const;
  void LayoutSize(TLayout& layout, int z) const;
  // The text rendered at the layout's size and zoom, cropped to what it covers.
  QImage RenderCropped(const TLayout& layout) const;
  // The box fitted to the rendered text (2 frame widths and 4 canvas pixels around it), or the
  // layout's bounds when the text does not size itself.
  static TRect FittedBounds(const TLayout& layout, QSize picture);
  // The picture turned by the layout's angle, cut to the box R (at the layout zoom).
  static QImage Turned(QImage picture, const TLayout& layout, const TRect& R);
  // Where the picture's top-left corner lands in the box R (at the layout zoom): by the
  // vertical alignment in the text's own orientation, centred otherwise.
  TPoint Placement(const TLayout& layout, const TRect& R, QSize picture) const;
  // The object picture of the box R (canvas zoom) with the text at `at`, composed onto the
  // target through the side's mask; returns the rectangle the composition covered.
  TRect ComposeBox(QImage& target, const TLayout& layout, const TRect& R, QImage picture,
                   TPoint at) const;
  void DrawFrame(canvas::Canvas& canvas, const TLayout& layout, const TRect& covered) const;
  // Output drawn in bands, an upright text that is not stretched: the stages above with the
  // text rendered in strips of rows (to find what the crop keeps) and then only for the rows
  // of its picture that can land on the band's picture, never its whole picture; the same
  // pixels as the whole picture composed. Returns the box, as DrawInBox does.
  TRect DrawBandRows(canvas::Canvas& canvas, const TLayout& layout) const;

  struct RenderState;
  mutable std::unique_ptr<RenderState> render_;  // made when first drawn
};
