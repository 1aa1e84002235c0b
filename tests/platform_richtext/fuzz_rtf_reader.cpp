// Fuzz entry for the RTF reader: any input must read without a crash or a hang, what the
// writer makes of the result must read back to the same RTF, and the text must draw.
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <cstdio>

#include "platform/richtext/rich_text.h"

static void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "fuzz_rtf_reader";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureApplication();
  if (size > (1u << 20)) return 0;
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  richtext::TRichText text;
  text.LoadRtf(input);
  const QByteArray once = text.SaveRtf();
  richtext::TRichText again;
  again.LoadRtf(once);
  const QByteArray twice = again.SaveRtf();
  if (once != twice) {
    std::fprintf(stderr, "round trip differs:\n%s\n---\n%s\n", once.constData(), twice.constData());
    std::abort();
  }
  (void)text.TextWithoutBreaks();
  // Whatever was read lays out and draws into a small picture, and lays out whole (as a text
  // of automatic size does).
  QImage picture(160, 120, QImage::Format_RGB32);
  picture.fill(0xFEFEFE);
  text.Render(picture, picture.rect(), 100);
  (void)text.LayoutHeight(160, 100);
  return 0;
}
