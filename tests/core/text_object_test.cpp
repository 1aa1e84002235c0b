// Text objects on a part: alignment, rotation, stretch, automatic size, frame, shadow,
// transparency and merge values, probed on the rendered pixels.
#include <gtest/gtest.h>

#include <QtMath>
#include <climits>
#include <cmath>

#include "core/objects/circled_text.h"
#include "core/document/custom_fields.h"
#include "core/document/dvd_box.h"
#include "core/document/back_side.h"
#include "core/document/round_side.h"
#include "core/settings/registry_center.h"

#include <QTemporaryDir>
#include "fake_host.h"
#include "text_support.h"

using namespace texttest;

namespace {

// The position of the ink's centre inside the box along one axis, as a fraction 0..1.
double Fraction(double centre, int start, int size) { return (centre - start) / size; }

struct View {
  FakeHost host;
  QImage image;
  canvas::Canvas canvas;
  TCDLabel label;
  View() : image(700, 600, QImage::Format_RGB32), canvas(&image), label(&canvas) {
    host.bools[QStringLiteral("GridDots")] = false;
    label.SetZoom(100);
    label.SetCurrentSide(siFront);
  }
};

}  // namespace

TEST(TextObject, AnglesAreKeptWithinMinus180To180) {
  TCDLabel label;
  TCDText text(label.FFront);
  const struct {
    int in, out;
  } cases[] = {{270, -90}, {-190, 170}, {180, 180}, {-180, -180}, {540, 180}, {-540, -180},
               {720, 0},   {359, -1},   {INT_MAX, 127}, {INT_MIN, -128}};
  for (const auto& k : cases) {
    text.SetAngle(k.in);
    EXPECT_EQ(text.FAngle, k.out) << k.in;
  }
}

TEST(TextObject, NewTextHasItsDefaults) {
  TCDLabel label;
  TCDText text(label.FFront);
  EXPECT_EQ(text.FBounds, (TRect{0, 0, 100, 50}));
  EXPECT_EQ(text.GetText(), QStringLiteral("Text..."));
  EXPECT_EQ(text.GetRichEdit().Alignment(), richtext::ParaAlignment::Center);
  EXPECT_TRUE(text.FTransparent);
  EXPECT_EQ(text.FVertAlign, 1);
  EXPECT_EQ(text.TypeTag(), otText);
}

TEST(TextObject, NewTextTakesTheDefaultTextFontSetting) {
  QTemporaryDir dir;
  TRegistryCenter settings(dir.filePath(QStringLiteral("registry.json")));
  TRegistryCenter* previous = SetSettings(&settings);
  TFont font;
  font.Name = QStringLiteral("Times New Roman");
  font.Size = 20;
  font.Color = 0x0000FF;
  font.Style = canvas::fsBold | canvas::fsItalic;
  TFontRecord rec;
  FontToRecord(font, rec);
  settings.WriteBinary(QString(), QStringLiteral("DefaultTextFont"), rec.ToBytes());
  TCDLabel label;
  TCDText text(label.FFront);
  const richtext::TextAttributes a = text.GetRichEdit().CharAttributes(0);
  EXPECT_EQ(a.name, QStringLiteral("Times New Roman"));
  EXPECT_EQ(a.size, 20.0);
  EXPECT_EQ(a.color, 0x0000FFu);
  EXPECT_EQ(a.style, canvas::fsBold | canvas::fsItalic);
  // A record of the wrong size is no font: the built-in default stays.
  settings.WriteBinary(QString(), QStringLiteral("DefaultTextFont"), QByteArray(10, 'x'));
  TCDText plain(label.FFront);
  EXPECT_EQ(plain.GetRichEdit().CharAttributes(0).name, richtext::TextAttributes().name);
  SetSettings(previous);
}

TEST(TextObject, ParagraphAlignmentPlacesTheText) {
  const struct {
    richtext::ParaAlignment align;
    double low, high;
  } cases[] = {{richtext::ParaAlignment::Left, 0.0, 0.2},
               {richtext::ParaAlignment::Center, 0.4, 0.6},
               {richtext::ParaAlignment::Right, 0.8, 1.0}};
  for (const auto& k : cases) {
    TCDLabel label;
    TCDText* t = AddText(label.FFront, {20, 20, 420, 220}, QStringLiteral("Hi"));
    t->GetRichEdit().SetAllAlignment(k.align);
    const QImage img = RenderPart(label, label.FFront, 100);
    const auto c = CentreOf(img, IsInk);
    ASSERT_TRUE(c);
    const double f = Fraction(c->x(), 20, 400);
    EXPECT_GE(f, k.low) << int(k.align);
    EXPECT_LE(f, k.high) << int(k.align);
  }
}

TEST(TextObject, VerticalAlignmentFollowsTheTextsOwnOrientation) {
  // Where the text's top side lies: at 180 degrees at the box's bottom, at 90 on its left, at
  // 270 on its right.
  enum Axis { kX, kY };
  const struct {
    int angle;
    Axis axis;
    bool reversed;  // top alignment goes to the far end of the axis
  } orientations[] = {{0, kY, false}, {180, kY, true}, {90, kX, false}, {270, kX, true}};
  for (const auto& o : orientations) {
    for (int va = 0; va <= 2; ++va) {
      TCDLabel label;
      TCDText* t = AddText(label.FFront, {20, 20, 420, 420}, QStringLiteral("Hi"));
      t->SetAngle(o.angle);
      t->SetVertAlign(static_cast<uint8_t>(va));
      const QImage img = RenderPart(label, label.FFront, 100);
      const auto c = CentreOf(img, IsInk);
      ASSERT_TRUE(c) << o.angle << " " << va;
      double f = Fraction(o.axis == kX ? c->x() : c->y(), 20, 400);
      if (o.reversed) f = 1 - f;
      const double expected[] = {0.05, 0.5, 0.95};
      EXPECT_NEAR(f, expected[va], 0.08) << "angle " << o.angle << " alignment " << va;
    }
  }
}

TEST(TextObject, RotationTurnsTheTextCounterClockwise) {
  // The reading direction (from the red first letter to the rest) points along the angle.
  for (int angle : {0, 90, 180, 270, 30, -90, 135}) {
    TCDLabel label;
    TCDText* t = AddText(label.FFront, {20, 20, 420, 420}, QStringLiteral("ABCDEFG"), 24);
    RedFirstCharacter(t);
    t->SetAngle(angle);
    const QImage img = RenderPart(label, label.FFront, 100);
    const auto red = CentreOf(img, IsRed);
    const auto rest = CentreOf(img, IsInk);
    ASSERT_TRUE(red && rest) << angle;
    const double dir =
        qRadiansToDegrees(std::atan2(-(rest->y() - red->y()), rest->x() - red->x()));
    double diff = std::fmod(dir - angle + 720.0, 360.0);
    if (diff > 180) diff -= 360;
    EXPECT_NEAR(diff, 0.0, 8.0) << "angle " << angle << " reads at " << dir;
    // The rotated text stays within its box.
    const auto box = BoxOf(img, NotWhite);
    ASSERT_TRUE(box);
    EXPECT_GE(box->Left, 20);
    EXPECT_LE(box->Right, 420);
  }
}

TEST(TextObject, MinusNinetyDrawsAsTwoSeventyAndKeepsItsAngle) {
  QImage pictures[2];
  for (int i = 0; i < 2; ++i) {
    TCDLabel label;
    TCDText* t = AddText(label.FFront, {30, 30, 330, 230}, QStringLiteral("Spine"));
    t->FAngle = i == 0 ? -90 : 270;  // as a file could hold it
    pictures[i] = RenderPart(label, label.FFront, 100);
    EXPECT_EQ(t->FAngle, i == 0 ? -90 : 270);
  }
  EXPECT_EQ(pictures[0], pictures[1]);
}

TEST(TextObject, StretchFillsTheBox) {
  for (bool stretch : {false, true}) {
    TCDLabel label;
    TCDText* t = AddText(label.FFront, {20, 20, 320, 170}, QStringLiteral("X"), 10);
    t->SetStretch(stretch);
    const QImage img = RenderPart(label, label.FFront, 100);
    const auto box = BoxOf(img, IsInk);
    ASSERT_TRUE(box);
    if (stretch) {
      EXPECT_GE(box->Width(), 260) << "stretched ink " << box->Width();
      EXPECT_GE(box->Height(), 120) << "stretched ink " << box->Height();
      EXPECT_GE(box->Left, 20);
      EXPECT_LE(box->Right, 320);
    } else {
      EXPECT_LE(box->Width(), 30);
    }
  }
}

TEST(TextObject, StretchAtOutputResolutionStaysBounded) {
  // A box as large as the part at 600 dots per inch: laid out seven times larger it would ask
  // for a picture of 20,000 pixels a side. The text still fills its box.
  TCDLabel label;
  TCDText* t = AddText(label.FFront, {0, 0, 456, 451}, QStringLiteral("Wide"), 12);
  t->SetStretch(true);
  const QImage img = RenderPart(label, label.FFront, 625);
  const auto box = BoxOf(img, IsInk);
  ASSERT_TRUE(box);
  EXPECT_GE(box->Width(), img.width() * 8 / 10);
  EXPECT_GE(box->Height(), img.height() * 7 / 10);
}

TEST(TextObject, AutomaticSizeFitsTheBoxToTheText) {
  View v;
  TCDText* t = AddText(v.label.FFront, {10, 10, 400, 300}, QStringLiteral("Hello"));
  t->SetAutoSize(true);
  v.label.Redraw();
  const TRect first = t->FBounds;
  EXPECT_EQ(first.Left, 10);
  EXPECT_EQ(first.Top, 10);
  EXPECT_LT(first.Width(), 120);
  EXPECT_LT(first.Height(), 50);
  // The text lies inside its new box.
  const auto ink = BoxOf(v.image, IsInk, t->GetCanvasRect());
  ASSERT_TRUE(ink);
  const auto all = BoxOf(v.image, IsInk, {22, 22, 470, 460});  // inside the part's frame
  EXPECT_EQ(*ink, *all);

  // The box follows a longer text.
  t->SetText(QStringLiteral("Hello wide world"));
  t->GetRichEdit().SelectAll();
  t->GetRichEdit().SetSelSize(20);
  v.label.Redraw();
  EXPECT_GT(t->FBounds.Width(), first.Width() + 50);
  EXPECT_EQ(t->FBounds.Height(), first.Height());
}

TEST(TextObject, OutputNeverChangesTheStoredBounds) {
  // Printing at any resolution draws the fitted box but leaves the design as it is.
  for (int zoom : {100, 625}) {
    TCDLabel label;
    TCDText* t = AddText(label.FFront, {10, 10, 400, 300}, QStringLiteral("Hello"));
    t->SetAutoSize(true);
    const QImage img = RenderPart(label, label.FFront, zoom);
    EXPECT_EQ(t->FBounds, (TRect{10, 10, 400, 300})) << zoom;
    const auto ink = BoxOf(img, IsInk);
    ASSERT_TRUE(ink);
    EXPECT_LT(ink->Width(), 120 * zoom / 100);  // the text is there, at its own size
  }
}

TEST(TextObject, OutputLeavesEveryTextsStoredRecordByteIdentical) {
  // Texts of every kind that could be tempted to write while drawing: sized to their text at
  // each right angle and at an odd one, stretched, framed, opaque with a shadow, a merge
  // placeholder, a circled text and both spine texts sized to their text.
  TCDLabel label;
  std::vector<TCDText*> texts;
  for (int angle : {0, 90, -90, 180, 30}) {
    TCDText* t = AddText(label.FFront, {10, 10, 400, 300}, QStringLiteral("Hello"));
    t->SetAutoSize(true);
    t->SetAngle(angle);
    t->SetFrameWidth(3);
    texts.push_back(t);
  }
  TCDText* stretched = AddText(label.FFront, {20, 200, 300, 260}, QStringLiteral("Wide"), 12);
  stretched->SetStretch(true);
  stretched->SetVertAlign(2);
  texts.push_back(stretched);
  TCDText* opaque = AddText(label.FFront, {50, 50, 200, 120}, QStringLiteral("%%NAME%%"));
  opaque->SetTransparent(false);
  opaque->SetBackColor(0x00FFFF);
  opaque->FShadow.Active = true;
  opaque->FShadow.OffsetX = 4;
  opaque->FShadow.OffsetY = 4;
  texts.push_back(opaque);
  auto* circled = new TCDCircledText(label.FDisc);
  circled->SetText(QStringLiteral("Round and round"));
  label.FDisc->FObjects->Add(circled);
  texts.push_back(circled);
  for (TCDText* spine : {static_cast<TCDText*>(label.FBack->FSpine.get()),
                         static_cast<TCDText*>(label.FDVDBox->FSpine.get())}) {
    spine->SetText(QStringLiteral("Spine"));
    spine->SetAutoSize(true);
    texts.push_back(spine);
  }

  const auto records = [&] {
    std::vector<QByteArray> out;
    for (TCDText* t : texts) {
      TStreamWriter w;
      t->SaveToStream(w);
      out.push_back(w.TakeData());
    }
    return out;
  };
  const std::vector<QByteArray> before = records();
  const QByteArray design = label.SaveToBytes(false);
  for (int zoom : {100, 300}) {
    for (TCDSide* side : {static_cast<TCDSide*>(label.FFront), static_cast<TCDSide*>(label.FDisc),
                          static_cast<TCDSide*>(label.FBack), static_cast<TCDSide*>(label.FDVDBox)}) {
      SCOPED_TRACE(zoom);
      const QImage img = RenderPart(label, side, zoom);
      EXPECT_TRUE(BoxOf(img, NotWhite));  // something was drawn
      EXPECT_EQ(records(), before);
    }
  }
  EXPECT_EQ(label.SaveToBytes(false), design);
}

TEST(TextObject, AutomaticSizeAtAnOddAngleKeepsTheBounds) {
  View v;
  TCDText* t = AddText(v.label.FFront, {10, 10, 300, 200}, QStringLiteral("Hello"));
  // The angle first: each setter's notice redraws this label (it has no view), and an
  // automatic size drawn at 0 degrees would fit the box to the text.
  t->SetAngle(30);
  t->SetAutoSize(true);
  v.label.Redraw();
  EXPECT_EQ(t->FBounds, (TRect{10, 10, 300, 200}));
}

TEST(TextObject, AutoSizedTextAtARightAngleReportsNoResizeHandle) {
  const struct {
    bool autoSize;
    int angle;
    TGrabHandle expected;
  } cases[] = {{false, 0, ghBottomRight}, {true, 0, ghBody}, {true, 90, ghBody},
               {true, -180, ghBody},      {true, 30, ghBottomRight}};
  for (const auto& k : cases) {
    TCDLabel label;
    TCDText t(label.FFront);
    t.FBounds = {10, 10, 110, 60};
    t.FSelected = true;
    t.SetAutoSize(k.autoSize);
    t.SetAngle(k.angle);
    TGrabHandle h = ghTopLeft;
    ASSERT_TRUE(t.HitTest({110, 60}, h));
    EXPECT_EQ(h, k.expected) << k.autoSize << " " << k.angle;
  }
}

TEST(TextObject, FrameRingsFollowTheZoomedWidth) {
  const struct {
    int width, zoom, rings;
  } cases[] = {{3, 150, 5}, {1, 100, 1}, {2, 50, 1}, {4, 100, 4}};
  for (const auto& k : cases) {
    TCDLabel label;
    TCDText* t = AddText(label.FFront, {20, 20, 120, 70}, QString());
    t->SetFrameWidth(k.width);
    t->SetFrameColor(0x0000FF);
    const QImage img = RenderPart(label, label.FFront, k.zoom);
    const TRect r{Zoomed(20, k.zoom), Zoomed(20, k.zoom), Zoomed(120, k.zoom), Zoomed(70, k.zoom)};
    const int y = (r.Top + r.Bottom) / 2, x = (r.Left + r.Right) / 2;
    for (int i = 0; i <= k.rings; ++i) {
      const bool ring = i < k.rings;
      EXPECT_EQ(IsRed(img.pixel(r.Left + i, y)), ring) << k.width << "@" << k.zoom << " left " << i;
      EXPECT_EQ(IsRed(img.pixel(r.Right - 1 - i, y)), ring) << k.width << "@" << k.zoom << " right " << i;
      EXPECT_EQ(IsRed(img.pixel(x, r.Top + i)), ring) << k.width << "@" << k.zoom << " top " << i;
      EXPECT_EQ(IsRed(img.pixel(x, r.Bottom - 1 - i)), ring) << k.width << "@" << k.zoom << " bottom " << i;
    }
    EXPECT_FALSE(IsRed(img.pixel(r.Left - 1, y)));
  }
}

TEST(TextObject, FrameWidthsFromFilesAreBounded) {
  TCDLabel label;
  TCDText* t = AddText(label.FFront, {20, 20, 120, 70}, QStringLiteral("Hi"));
  t->SetFrameWidth(-5);
  EXPECT_EQ(t->FFrameWidth, 0);
  t->SetFrameWidth(5000);
  EXPECT_EQ(t->FFrameWidth, TCDText::kMaxFrameWidth);
  // A width read straight from a damaged design: the frame fills the box and the drawing ends.
  t->FFrameWidth = 2'000'000'000;
  t->SetFrameColor(0x0000FF);
  const QImage img = RenderPart(label, label.FFront, 100);
  const auto red = BoxOf(img, IsRed);
  ASSERT_TRUE(red);
  EXPECT_EQ(*red, (TRect{20, 20, 120, 70}));
  EXPECT_FALSE(BoxOf(img, IsInk));
}

TEST(TextObject, ShadowAndTransparencyComposeOverTheLabel) {
  struct Probe {
    int dx, dy;  // from the box's bottom-right corner
    int grey;    // expected channel value (all three equal)
  };
  const struct {
    const char* what;
    int zoom;
    TColor back;
    int transparency;
    bool shadow;
    Probe probes[3];
  } cases[] = {
      // 50 % shadow of a white box over white: mid-grey beside the box, white beyond.
      {"shadow", 100, 0xFFFFFF, 0, true, {{5, 5, 128}, {15, 15, 255}, {-20, -20, 255}}},
      {"shadow at 200 %", 200, 0xFFFFFF, 0, true, {{15, 15, 128}, {25, 25, 255}, {-30, -30, 255}}},
      // A black box half transparent over white.
      {"transparency", 100, 0x000000, 50, false, {{-20, -20, 128}, {-1, -1, 128}, {5, 5, 255}}},
      {"opaque", 100, 0x000000, 0, false, {{-20, -20, 0}, {-1, -1, 0}, {0, 0, 255}}},
  };
  for (const auto& k : cases) {
    TCDLabel label;
    TCDText* t = AddText(label.FFront, {40, 40, 140, 90}, QString());
    t->SetTransparent(false);
    t->SetBackColor(k.back);
    t->SetTransparency(k.transparency);
    TObjectShadow s;
    s.Active = k.shadow;
    s.OffsetX = s.OffsetY = 10;
    s.Transparency = 50;
    t->SetShadow(s);
    const QImage img = RenderPart(label, label.FFront, k.zoom);
    const int right = Zoomed(140, k.zoom), bottom = Zoomed(90, k.zoom);
    for (const Probe& p : k.probes) {
      const QRgb c = img.pixel(right + p.dx, bottom + p.dy);
      EXPECT_NEAR(qRed(c), p.grey, 1) << k.what << " at " << p.dx << "," << p.dy;
      EXPECT_EQ(qRed(c), qGreen(c)) << k.what;
      EXPECT_EQ(qRed(c), qBlue(c)) << k.what;
    }
  }
}

TEST(TextObject, TransparentTextShadowFollowsTheLetters) {
  TCDLabel label;
  TCDText* t = AddText(label.FFront, {40, 40, 300, 140}, QStringLiteral("I"), 40);
  TObjectShadow s;
  s.Active = true;
  s.OffsetX = 30;
  s.OffsetY = 0;
  s.Transparency = 50;
  t->SetShadow(s);
  const QImage img = RenderPart(label, label.FFront, 100);
  const auto ink = BoxOf(img, IsInk);
  const auto grey = BoxOf(img, [](QRgb c) { return qRed(c) > 100 && qRed(c) < 160; });
  ASSERT_TRUE(ink && grey);
  EXPECT_EQ(grey->Left, ink->Left + 30);
  EXPECT_EQ(grey->Top, ink->Top);
  EXPECT_EQ(grey->Height(), ink->Height());
}

TEST(TextObject, MergedValueReplacesThePlaceholderOnlyInTheDrawing) {
  const QString values[] = {QStringLiteral("Zed"), QStringLiteral("a{b}\\c"),
                            QString::fromUtf8("Ünïcödé"), QStringLiteral("%%FIELD_1%%")};
  for (const QString& value : values) {
    // The expected picture: the value as plain text.
    TCDLabel plain;
    AddText(plain.FFront, {20, 20, 420, 120}, value);
    const QImage expected = RenderPart(plain, plain.FFront, 100);

    TCDLabel label;
    label.FCustomFields->SetFieldCount(1);
    label.FCustomFields->AddRecord()->SetValue(0, value);
    TCDText* t = AddText(label.FFront, {20, 20, 420, 120}, QStringLiteral("%%FIELD_1%%"));
    const QByteArray rtf = t->GetRichEdit().SaveRtf();
    const uint64_t generation = t->GetRichEdit().Generation();
    const QImage merged = RenderPart(label, label.FFront, 100);
    EXPECT_EQ(merged, expected) << value.toStdString();
    EXPECT_EQ(t->GetText(), QStringLiteral("%%FIELD_1%%"));
    EXPECT_EQ(t->GetRichEdit().SaveRtf(), rtf);
    EXPECT_EQ(t->GetRichEdit().Generation(), generation);
    // A second drawing shows the same.
    EXPECT_EQ(RenderPart(label, label.FFront, 100), expected);
  }
}

TEST(TextObject, PlaceholderWithoutValueDrawsNothingAndStays) {
  TCDLabel label;
  label.FCustomFields->SetFieldCount(1);
  label.FCustomFields->AddRecord();
  TCDText* t = AddText(label.FFront, {20, 20, 420, 120}, QStringLiteral("%%FIELD_1%%"));
  const QImage img = RenderPart(label, label.FFront, 100);
  EXPECT_FALSE(BoxOf(img, IsInk));
  EXPECT_EQ(t->GetText(), QStringLiteral("%%FIELD_1%%"));
  // A change of the record shows in the next drawing.
  label.FCustomFields->GetRecord(0)->SetValue(0, QStringLiteral("Now"));
  EXPECT_TRUE(BoxOf(RenderPart(label, label.FFront, 100), IsInk));
}

TEST(TextObject, AssignCopiesTextAndSettings) {
  TCDLabel label;
  TCDText a(label.FFront);
  a.FBounds = {1, 2, 30, 40};
  a.SetText(QStringLiteral("Copied"));
  a.SetBackColor(0x123456);
  a.SetTransparent(false);
  a.SetVertAlign(2);
  a.SetAutoSize(true);
  a.SetStretch(true);
  a.SetAngle(45);
  a.SetFrameColor(0x00FF00);
  a.SetFrameWidth(3);
  TCDText b(label.FInside);
  b.Assign(a);
  EXPECT_EQ(b.FBounds, a.FBounds);
  EXPECT_EQ(b.GetText(), QStringLiteral("Copied"));
  EXPECT_EQ(b.FBackColor, 0x123456u);
  EXPECT_FALSE(b.FTransparent);
  EXPECT_EQ(b.FVertAlign, 2);
  EXPECT_TRUE(b.FAutoSize);
  EXPECT_TRUE(b.FStretch);
  EXPECT_EQ(b.FAngle, 45);
  EXPECT_EQ(b.FFrameColor, 0x00FF00u);
  EXPECT_EQ(b.FFrameWidth, 3);
  // Editing the copy leaves the source alone.
  b.SetText(QStringLiteral("Other"));
  EXPECT_EQ(a.GetText(), QStringLiteral("Copied"));
}

TEST(TextObject, FieldRenamesReachTheText) {
  // Texts on a part, circled texts and both spine texts.
  TCDLabel label;
  label.FCustomFields->SetFieldCount(1);
  TCDText* t = AddText(label.FFront, {20, 20, 420, 120}, QStringLiteral("Dear %%FIELD_1%%"));
  auto* circled = new TCDCircledText(label.FFront);
  circled->SetText(QStringLiteral("%%field_1%% around"));
  label.FFront->FObjects->Add(circled);
  label.FBack->FSpine->SetText(QStringLiteral("%%FIELD_1%%"));
  label.FDVDBox->FSpine->SetText(QStringLiteral("DVD %%FIELD_1%%"));
  label.FCustomFields->RenameField(0, QStringLiteral("NAME"));
  EXPECT_EQ(t->GetText(), QStringLiteral("Dear %%NAME%%"));
  EXPECT_EQ(circled->GetText(), QStringLiteral("%%NAME%% around"));
  EXPECT_EQ(label.FBack->FSpine->GetText(), QStringLiteral("%%NAME%%"));
  EXPECT_EQ(label.FDVDBox->FSpine->GetText(), QStringLiteral("DVD %%NAME%%"));
}

TEST(TextObject, TextScalesWithTheZoomAtTheDesignResolution) {
  // 12 points are 16 pixels at 96 pixels per inch: a capital H is about 11.5 pixels tall.
  const struct {
    int zoom;
    int low, high;
  } cases[] = {{100, 10, 13}, {200, 21, 25}, {50, 5, 7}};
  for (const auto& k : cases) {
    TCDLabel label;
    AddText(label.FFront, {20, 20, 420, 220}, QStringLiteral("H"), 12);
    const auto ink = BoxOf(RenderPart(label, label.FFront, k.zoom), IsInk);
    ASSERT_TRUE(ink) << k.zoom;
    EXPECT_GE(ink->Height(), k.low) << k.zoom;
    EXPECT_LE(ink->Height(), k.high) << k.zoom;
  }
}

TEST(TextObject, AutomaticSizeGivesTheSameBoxAtEveryZoom) {
  TRect fitted[2];
  for (int i = 0; i < 2; ++i) {
    View v;
    v.label.SetZoom(i == 0 ? 100 : 200);
    TCDText* t = AddText(v.label.FFront, {10, 10, 400, 300}, QStringLiteral("Hello"));
    t->SetAutoSize(true);
    v.label.Redraw();
    fitted[i] = t->FBounds;
  }
  // The text measures the same at both zooms; only the fixed margins (four pixels and the
  // crop's three rows, canvas pixels at either zoom) weigh half as much at 200 %.
  EXPECT_NEAR(fitted[0].Width(), fitted[1].Width(), 4);
  EXPECT_NEAR(fitted[0].Height(), fitted[1].Height(), 4);
  EXPECT_GT(fitted[1].Width(), 40);
}

TEST(TextObject, DamagedValuesDrawWithoutHarm) {
  // Values a damaged design could hold: each draws (or draws nothing) and returns, and output
  // leaves every stored value as it was.
  const struct {
    const char* what;
    TRect bounds;
    int32_t angle, frame;
    uint8_t valign;
    bool stretch, autoSize;
    int zoom;
  } cases[] = {
      {"inverted box", {300, 200, 100, 50}, 0, 0, 1, false, false, 100},
      {"empty box", {50, 50, 50, 50}, 45, 2, 1, true, false, 100},
      {"huge box", {0, 0, INT32_MAX, INT32_MAX}, 0, 0, 1, false, false, 100},
      {"huge box stretched", {-INT32_MAX, 0, INT32_MAX, 1000}, 30, 5, 1, true, false, 625},
      {"lowest angle", {20, 20, 200, 100}, INT32_MIN, 0, 2, false, false, 100},
      {"odd alignment", {20, 20, 200, 100}, 90, 0, 200, false, false, 100},
      {"frame wider than the box", {20, 20, 60, 40}, 0, 1'000'000, 1, true, true, 300},
      {"auto size tiny zoom", {20, 20, 200, 100}, 180, 3, 0, false, true, 1},
  };
  for (const auto& k : cases) {
    TCDLabel label;
    TCDText* t = AddText(label.FFront, k.bounds, QStringLiteral("Damaged"));
    t->FAngle = k.angle;
    t->FFrameWidth = k.frame;
    t->FVertAlign = k.valign;
    t->FStretch = k.stretch;
    t->FAutoSize = k.autoSize;
    const QImage img = RenderPart(label, label.FFront, k.zoom);
    EXPECT_FALSE(img.isNull()) << k.what;
    EXPECT_EQ(t->FBounds, k.bounds) << k.what;
    EXPECT_EQ(t->FAngle, k.angle) << k.what;
    EXPECT_EQ(t->FFrameWidth, k.frame) << k.what;
  }
}

namespace {

// An RTF text in one font per character: names the layout must each look up.
QByteArray ManyFonts(int n) {
  QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl";
  for (int i = 0; i < n; ++i) rtf += "{\\f" + QByteArray::number(i) + " Face " + QByteArray::number(i) + ";}";
  rtf += "}";
  for (int i = 0; i < n; ++i) rtf += "\\f" + QByteArray::number(i) + "\\fs40 x";
  return rtf + "\\par}";
}

QByteArray LongAtTheLargestSize() {
  QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs32000 ";
  for (int i = 0; i < 2000; ++i) rtf += "Hello world ";
  return rtf + "\\par}";
}

}  // namespace

// A text that asks more of the layout than it can give in bounded time (thousands of fonts, or
// a long text at the largest size, which lays out millions of pixels high) draws its box with
// its frame and no text, as a text, a circled text and at output resolution; its RTF stays.
TEST(TextObject, ATextBeyondTheLayoutsLimitsDrawsAnEmptyFrame) {
  const struct {
    const char* what;
    QByteArray rtf;
    bool circled;
    int zoom;
  } cases[] = {
      {"thousands of fonts", ManyFonts(5000), false, 100},
      {"thousands of fonts, circled", ManyFonts(5000), true, 100},
      {"a long text at the largest size", LongAtTheLargestSize(), false, 100},
      {"a long text at the largest size, three times as large", LongAtTheLargestSize(), false, 300},
      {"a long text at the largest size, circled", LongAtTheLargestSize(), true, 100},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    TCDLabel label;
    TCDText* t = k.circled ? new TCDCircledText(label.FFront) : new TCDText(label.FFront);
    t->FBounds = {20, 20, 320, 220};
    t->SetFrameWidth(2);
    t->SetFrameColor(0x0000FF);
    label.FFront->FObjects->Add(t);
    t->GetRichEdit().LoadRtf(k.rtf);
    const QByteArray saved = t->GetRichEdit().SaveRtf();
    const QImage img = RenderPart(label, label.FFront, k.zoom);
    const int z = k.zoom;
    // Inside the frame: not one pixel of ink.
    EXPECT_EQ(BoxOf(img, IsInk, {30 * z / 100, 30 * z / 100, 310 * z / 100, 210 * z / 100}), std::nullopt);
    if (!k.circled) {
      EXPECT_TRUE(BoxOf(img, IsRed).has_value()) << "the frame";
    }
    EXPECT_EQ(t->GetRichEdit().SaveRtf(), saved);
  }
}
