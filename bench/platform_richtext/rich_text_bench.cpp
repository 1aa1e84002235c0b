// Parsing and rendering of a page of rich text, at the design zoom and at output resolution.
#include <benchmark/benchmark.h>

#include <QImage>

#include "platform/codepage/codepage.h"
#include "platform/richtext/rich_text.h"
#include "platform/richtext/rtf_writer.h"

namespace {

// About one booklet page (4.75 in square) of text in three fonts, sizes, colours and alignments,
// Serbian Latin and Cyrillic in their code pages.
QByteArray OnePage() {
  QByteArray rtf = R"({\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\froman\fcharset238 Times New Roman;}{\f2\fswiss\fcharset204 Tahoma;}}
{\colortbl ;\red255\green0\blue0;\red0\green0\blue128;}
{\*\generator Msftedit 5.41.21.2510;}\viewkind4\uc1\pard\qc\f0\fs36\b %%TITLE%%\b0\par
)";
  const char* aligns[] = {"\\ql", "\\qj", "\\qr", "\\qc"};
  for (int i = 0; i < 16; ++i) {
    rtf += "\\pard";
    rtf += aligns[i % 4];
    rtf += "\\f0\\fs20 ";
    rtf += QByteArray::number(i + 1);
    rtf += ". Track title number one with a rather long name \\cf1\\i (live)\\cf0\\i0  ";
    rtf += "\\f1\\fs18 \\'c8a\\'e8ak, \\'8aabac \\f2\\cf2 \\'c1\\'e5\\'ee\\'e3\\'f0\\'e0\\'e4\\cf0  \\f0\\fs16 4:35\\par\r\n";
  }
  rtf += "}";
  return rtf;
}

// A text never loaded before: parsed (the kept parsed texts are dropped each time).
void BM_ParseRtf(benchmark::State& state) {
  const QByteArray rtf = OnePage();
  for (auto _ : state) {
    richtext::TRichText::ClearParsedCache();
    richtext::TRichText t;
    t.LoadRtf(rtf);
    benchmark::DoNotOptimize(t.Length());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * rtf.size());
}
BENCHMARK(BM_ParseRtf);

// The same bytes loaded again (as an undo step loads its texts): the parsed text is shared.
void BM_LoadKeptRtf(benchmark::State& state) {
  const QByteArray rtf = OnePage();
  richtext::TRichText first;
  first.LoadRtf(rtf);
  for (auto _ : state) {
    richtext::TRichText t;
    t.LoadRtf(rtf);
    benchmark::DoNotOptimize(t.Length());
  }
}
BENCHMARK(BM_LoadKeptRtf);

void BM_SaveRtf(benchmark::State& state) {
  richtext::TRichText t;
  t.LoadRtf(OnePage());
  for (auto _ : state) benchmark::DoNotOptimize(richtext::WriteRtf(*t.Document()));
}
BENCHMARK(BM_SaveRtf);

// Zoom 100 is the design view (456 px square); 625 is 600 dpi output (2850 px square).
void BM_ParseAndRender(benchmark::State& state) {
  const int zoom = static_cast<int>(state.range(0));
  const int side = 456 * zoom / 100;
  const QByteArray rtf = OnePage();
  QImage img(side, side, QImage::Format_RGB32);
  for (auto _ : state) {
    img.fill(0xFEFEFE);
    richtext::TRichText::ClearParsedCache();
    richtext::TRichText t;
    t.LoadRtf(rtf);
    t.Render(img, img.rect(), zoom);
  }
}
BENCHMARK(BM_ParseAndRender)->Arg(100)->Arg(625)->Unit(benchmark::kMillisecond);

// Redrawing a parsed text (every mouse move): the layout is cached.
void BM_RenderCached(benchmark::State& state) {
  const int zoom = static_cast<int>(state.range(0));
  const int side = 456 * zoom / 100;
  richtext::TRichText t;
  t.LoadRtf(OnePage());
  QImage img(side, side, QImage::Format_RGB32);
  t.Render(img, img.rect(), zoom);
  for (auto _ : state) {
    img.fill(0xFEFEFE);
    t.Render(img, img.rect(), zoom);
  }
}
BENCHMARK(BM_RenderCached)->Arg(100)->Arg(625)->Unit(benchmark::kMillisecond);

// What a text object does on each drawing: the background attribute white, its source saved,
// merge values put in (none here), rendered, the source loaded back, the background restored.
void BM_DrawRound(benchmark::State& state) {
  const int zoom = static_cast<int>(state.range(0));
  const int side = 456 * zoom / 100;
  richtext::TRichText t;
  t.LoadRtf(OnePage());
  QImage img(side, side, QImage::Format_RGB32);
  for (auto _ : state) {
    img.fill(0xFEFEFE);
    t.SelectAll();
    t.SetSelBackColor(0xFFFFFF);
    const QByteArray source = t.SaveRtf();
    t.LoadRtf(source);
    t.Render(img, img.rect(), zoom);
    t.LoadRtf(source);
    t.SelectAll();
    t.SetSelBackColor(0x00FFFF);
  }
}
BENCHMARK(BM_DrawRound)->Arg(100)->Arg(625)->Unit(benchmark::kMillisecond);

void BM_EncodeCyrillic(benchmark::State& state) {
  const QString text = QString::fromUtf8("Ђорђе Балашевић — Јутро на Дунаву ").repeated(100);
  for (auto _ : state) benchmark::DoNotOptimize(codepage::Encode(text, 1251));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_EncodeCyrillic);

}  // namespace
