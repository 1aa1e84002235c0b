// Laying out a contents list of 5,000 entries (100 folders of 49 files) over the parts of a
// label, at the design view's zoom and at the zoom of 600 dpi output.
#include "core/contents/contents_layout.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

using namespace core;

void FillList(TFileList& list) {
  for (int f = 0; f < 100; ++f) {
    TFileList* folder =
        list.AddFolder(QStringLiteral("Folder %1 - Collected recordings").arg(f, 3, 10, QLatin1Char('0')));
    for (int i = 0; i < 49; ++i)
      folder->Add(QStringLiteral("%1 - A rather long title of a song, take %2")
                      .arg(i + 1, 2, 10, QLatin1Char('0'))
                      .arg(f * 49 + i));
  }
}

// Parts of a jewel case, sleeve, DVD box and a booklet of `pages` pages at zoom z, with a
// picture object on the front.
std::vector<TListPart> LabelParts(int zoom, int pages, int extraScale = 1) {
  auto px = [&](int designPx) { return designPx * zoom / 100 * extraScale; };
  std::vector<TListPart> parts;
  auto add = [&](int side, TListPartKind kind, int w, int h, int spine) {
    TListPart p;
    p.SideIndex = side;
    p.Kind = kind;
    p.Origin = QPoint(px(20), px(20));
    p.Width = px(w);
    p.Height = px(h);
    p.SpineRight = px(spine);
    parts.push_back(p);
  };
  add(0, TListPartKind::Plain, 456, 456, 0);
  parts.back().Objects.push_back({px(100), px(200), px(350), px(300)});
  add(1, TListPartKind::Plain, 456, 456, 0);
  add(2, TListPartKind::Back, 567, 443, 24);
  add(7, TListPartKind::Sleeve, 945, 472, 0);
  add(4, TListPartKind::DVDBox, 1035, 695, 527);
  for (int p = 0; p < pages; ++p) {
    add(5, TListPartKind::Plain, 456, 456, 0);
    parts.back().Page = p;
  }
  return parts;
}

TListSettings MakeSettings(int zoom, int columns) {
  TListSettings s;
  s.Zoom = zoom;
  s.Columns = columns;
  s.ColumnSeparators = true;
  s.ItemFont = QFont(QStringLiteral("Arial"), 10);
  s.GroupFont = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
  return s;
}

// The flow over a real label (it ends where the parts end); arg: zoom.
void BM_LayoutLabel(benchmark::State& state) {
  TFileList list;
  FillList(list);
  const int zoom = int(state.range(0));
  const auto parts = LabelParts(zoom, 8);
  const TListSettings s = MakeSettings(zoom, 3);
  size_t lines = 0;
  for (auto _ : state) {
    const TListLayout layout = LayoutFileList(list, parts, s);
    lines = layout.Lines.size();
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_LayoutLabel)->Arg(100)->Arg(625)->Unit(benchmark::kMillisecond);

// Every one of the 5,000 entries placed (a booklet long enough for the whole list); arg: zoom.
void BM_LayoutWholeList(benchmark::State& state) {
  TFileList list;
  FillList(list);
  const int zoom = int(state.range(0));
  const auto parts = LabelParts(zoom, 60);
  const TListSettings s = MakeSettings(zoom, 3);
  size_t lines = 0;
  int left = 0;
  for (auto _ : state) {
    const TListLayout layout = LayoutFileList(list, parts, s);
    lines = layout.Lines.size();
    left = layout.EntriesLeftOver;
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = double(lines);
  state.counters["left_over"] = double(left);
}
BENCHMARK(BM_LayoutWholeList)->Arg(100)->Arg(625)->Unit(benchmark::kMillisecond);

// Lay out and draw the front at the design view's zoom, as a redraw does.
void BM_LayoutAndDrawFront(benchmark::State& state) {
  TFileList list;
  FillList(list);
  const auto parts = LabelParts(100, 8);
  const TListSettings s = MakeSettings(100, 3);
  QImage img(520, 520, QImage::Format_RGB32);
  for (auto _ : state) {
    img.fill(Qt::white);
    QPainter p(&img);
    DrawFileList(p, list, parts, s, 0);
  }
}
BENCHMARK(BM_LayoutAndDrawFront)->Unit(benchmark::kMillisecond);

}  // namespace
