// Drawing text objects: a front side holding 20 texts (rotated, shadowed, half transparent,
// some framed or stretched), redrawn in the design view at 100 % and rendered for output at
// 600 dots per inch (625 %), plus the circled text of a disc.
#include <QImage>
#include <benchmark/benchmark.h>
#include <memory>

#include "core/document/cd_label.h"
#include "core/objects/cd_text.h"
#include "core/objects/circled_text.h"
#include "core/document/front_side.h"
#include "core/document/round_side.h"

namespace {

// The order of the members matters: the canvas takes the image's address and the label the
// canvas's, so each is built after what it points to and destroyed before it.
struct Scene {
  QImage image{1000, 800, QImage::Format_RGB32};
  canvas::Canvas canvas{&image};
  TCDLabel label{&canvas};

  Scene() {
    label.SetZoom(100);
    label.SetCurrentSide(siFront);
    TCDSide* side = label.FFront;
    for (int i = 0; i < 20; ++i) {
      auto* t = new TCDText(side);
      const int col = i % 4, row = i / 4;
      // Boxes of 100 x 80 in four columns and five rows: i = 19 gives column 3, row 4, thus 340,
      // 362 to 440, 442, inside the image.
      t->FBounds = {10 + col * 110, 10 + row * 88, 110 + col * 110, 90 + row * 88};
      t->SetText(QStringLiteral("Track %1\nArtist name").arg(i + 1));
      // Size and colour apply to the selection, so the text has to be set and selected first.
      t->GetRichEdit().SelectAll();
      t->GetRichEdit().SetSelSize(10 + i % 5 * 2);
      // Each step adds 10 to the middle byte; the last text reaches 0x20DE80, so nothing carries
      // into the top byte.
      t->GetRichEdit().SetSelColor(0x202080 + i * 0x000A00);
      t->SetAngle(i * 37 % 360);
      TObjectShadow s;
      s.Active = true;
      s.OffsetX = 4;
      s.OffsetY = 3;
      s.Transparency = 50;
      t->SetShadow(s);
      t->SetTransparency(30);
      // Texts 0, 5, 10 and 15 are framed, and 0, 7 and 14 stretched, so text 0 has both.
      if (i % 5 == 0) t->SetFrameWidth(2);
      if (i % 7 == 0) t->SetStretch(true);
      side->FObjects->Add(t);
    }
  }
};

void BM_RedrawTwentyTexts(benchmark::State& state) {
  Scene scene;
  // A first redraw outside the loop keeps one-time work, such as the first layout, out of the
  // measured time.
  scene.label.Redraw();
  for (auto _ : state) {
    scene.label.Redraw();
    benchmark::DoNotOptimize(scene.image.constBits());
  }
}
BENCHMARK(BM_RedrawTwentyTexts)->Unit(benchmark::kMillisecond);

// Every redraw after an edit of one text: that text is laid out again, the others are not.
void BM_RedrawAfterEditingOneText(benchmark::State& state) {
  Scene scene;
  scene.label.Redraw();
  // The cast is unchecked; it holds because Scene adds only TCDText objects to the front.
  auto* first = static_cast<TCDText*>(scene.label.FFront->FObjects->GetItem(0));
  int n = 0;
  for (auto _ : state) {
    // The counter makes every string differ from the one before, so each pass is a real change.
    first->SetText(QStringLiteral("Edited %1").arg(++n));
    scene.label.Redraw();
    benchmark::DoNotOptimize(scene.image.constBits());
  }
}
BENCHMARK(BM_RedrawAfterEditingOneText)->Unit(benchmark::kMillisecond);

void BM_RenderTwentyTextsAt600Dpi(benchmark::State& state) {
  Scene scene;
  QImage out;
  for (auto _ : state) {
    scene.label.RenderSide(scene.label.FFront, out, 625);
    benchmark::DoNotOptimize(out.constBits());
  }
  state.counters["pixels"] = double(out.width()) * out.height();
}
BENCHMARK(BM_RenderTwentyTextsAt600Dpi)->Unit(benchmark::kMillisecond);

void BM_CircledTextOnTheDisc(benchmark::State& state) {
  Scene scene;
  // The twenty texts stay on the front side; the disc is made current so that Redraw shows the
  // circled text.
  scene.label.SetCurrentSide(siDisc);
  auto* t = new TCDCircledText(scene.label.FDisc);
  t->SetText(QStringLiteral("Around the rim of the disc, one letter at a time"));
  t->GetRichEdit().SelectAll();
  t->GetRichEdit().SetSelSize(16);
  scene.label.FDisc->FObjects->Add(t);
  for (auto _ : state) {
    scene.label.Redraw();
    benchmark::DoNotOptimize(scene.image.constBits());
  }
}
BENCHMARK(BM_CircledTextOnTheDisc)->Unit(benchmark::kMillisecond);

}  // namespace
