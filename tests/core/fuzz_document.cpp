// Feeds arbitrary bytes to the document reader (current and old format, file and snapshot)
// with the object kinds the program is built with. Whatever it accepts must write back the
// same bytes after a second load, also when read over the design it replaced; whatever it
// refuses must leave the label it was read into as it was.
#include <QByteArray>
#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/document/cd_label.h"
#include "core/stream/document_stream.h"

namespace {

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "fuzz_document";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_document: %s\n", what);
  std::abort();
}

// A snapshot of a label with two cached pictures: it must read back to the same snapshot.
void TrySnapshot(const QByteArray& bytes) {
  TCDLabel s;
  s.FImageCache.push_back(std::make_shared<TStoredPicture>());
  s.FImageCache.push_back(std::make_shared<TStoredPicture>());
  const QByteArray before = s.SaveToBytes(true);
  try {
    s.LoadFromStream(bytes, true);
  } catch (const TStreamError&) {
    if (s.SaveToBytes(true) != before) Fail("a refused snapshot changed the label");
    return;
  }
  const QByteArray snap = s.SaveToBytes(true);
  s.LoadFromStream(snap, true);
  if (s.SaveToBytes(true) != snap) Fail("a snapshot does not read back to itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureApplication();
  if (size > (4u << 20)) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  static const QByteArray empty = TCDLabel().SaveToBytes(false);
  TCDLabel l;
  try {
    l.LoadFromStream(bytes, false);
  } catch (const TStreamError&) {
    if (l.SaveToBytes(false) != empty) Fail("a refused file changed the label");
    TrySnapshot(bytes);
    return 0;
  }
  const QByteArray saved = l.SaveToBytes(false);
  TCDLabel again;
  again.LoadFromStream(saved, false);
  if (again.SaveToBytes(false) != saved) Fail("a saved design does not read back to itself");
  // Read over the design it came from: the parts take the same content again.
  l.LoadFromStream(saved, false);
  if (l.SaveToBytes(false) != saved) Fail("a design read over itself writes other bytes");
  return 0;
}
