// Feeds arbitrary bytes to the document reader (current and old format, file and snapshot)
// with the object kinds the program is built with, over an open design. Whatever it accepts
// must write back the same bytes after a second load, also when read over the design it
// replaced, and the parts must stay the same objects; whatever it refuses must leave the open
// design as it was.
#include <QByteArray>
#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/document/back_side.h"
#include "core/document/booklet.h"
#include "core/document/cd_label.h"
#include "core/document/round_side.h"
#include "core/objects/cd_group.h"
#include "core/objects/cd_shape.h"
#include "core/objects/cd_text.h"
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

// A design with a text, a shape, a group and spine texts, as written.
QByteArray OpenDesign() {
  TCDLabel l;
  auto text = std::make_unique<TCDText>(l.FFront);
  text->FBounds = {10, 10, 120, 40};
  text->SetText(QStringLiteral("Open design"));
  l.FFront->FObjects->Add(std::move(text));
  auto group = std::make_unique<TCDObjectGroup>(l.FDisc);
  auto shape = std::make_unique<TCDShape>(l.FDisc);
  shape->FBounds = {30, 30, 90, 90};
  group->FObjects.Add(std::move(shape));
  group->UpdateBounds();
  l.FDisc->FObjects->Add(std::move(group));
  l.FBack->FSpine->SetText(QStringLiteral("Spine"));
  l.FBooklet->AddPage();
  l.FFileList.Add(QStringLiteral("Track"));
  return l.SaveToBytes(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureApplication();
  if (size > (4u << 20)) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  static const QByteArray design = OpenDesign();
  // Read over an open design, as File > Open into a document window does.
  TCDLabel l;
  l.LoadFromStream(design, false);
  TCDSide* const front = l.FFront;
  TCDSpine* const spine = l.FBack->FSpine.get();
  try {
    l.LoadFromStream(bytes, false);
  } catch (const TStreamError&) {
    if (l.SaveToBytes(false) != design) Fail("a refused file changed the open design");
    TrySnapshot(bytes);
    return 0;
  }
  if (l.FFront != front || l.FBack->FSpine.get() != spine) Fail("a load replaced a part");
  const QByteArray saved = l.SaveToBytes(false);
  TCDLabel again;
  again.LoadFromStream(saved, false);
  if (again.SaveToBytes(false) != saved) Fail("a saved design does not read back to itself");
  // Read over the design it came from: the parts take the same content again.
  l.LoadFromStream(saved, false);
  if (l.SaveToBytes(false) != saved) Fail("a design read over itself writes other bytes");
  return 0;
}
