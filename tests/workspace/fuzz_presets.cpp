// Feeds arbitrary bytes to the presets file reader, as the label properties dialog reads
// "Presets.ini": whatever it reads must write a file that reads back to the same presets, and
// each preset must draw its previews.
#include <QImage>
#include <cstdint>
#include <cstdlib>

#include "core/document/cd_label.h"
#include "workspace/dialogs/label_presets.h"

#include "tests/support/fuzz_application.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(labelprops::kMaxPresetsFileBytes)) return 0;  // the file reader refuses it
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  static const labelprops::TPreset current = [] {
    TCDLabel label;
    return labelprops::PresetFromLabel(label);
  }();
  const labelprops::TPresetArray presets = labelprops::ParsePresets(bytes, current);
  if (presets.size() > size_t(labelprops::kMaxPresets)) std::abort();
  const QByteArray written = labelprops::FormatPresets(presets);
  if (labelprops::FormatPresets(labelprops::ParsePresets(written, current)) != written) std::abort();
  // The first presets as the dialog shows them, on every tab.
  QImage preview(60, 60, QImage::Format_RGB32);
  for (size_t i = 0; i < presets.size() && i < 3; ++i)
    for (int entry = 0; entry < labelprops::kEntryCount; ++entry)
      labelprops::DrawPreview(preview, presets[i], entry, 5);
  return 0;
}
