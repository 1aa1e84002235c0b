/*
 * Expands the settings list into one shared array of rows, built on first use, and serves it whole
 * or by id.
 */
#include "core/settings/setting_table.h"

#include <vector>

namespace settings {

namespace {

QVariant StoredDefault(TSettingType type, const QVariant& value) {
  // A flag is stored as a DWORD: its default as 1 or 0.
  return type == TSettingType::Flag ? QVariant(value.toBool() ? 1 : 0) : value;
}

// "Print" becomes "\Print", while an empty folder gets no backslash.
QString Folder(const char* folder) {
  return *folder ? QLatin1Char('\\') + QLatin1String(folder) : QString();
}

const std::vector<TSettingRow>& Rows() {
#define QUILLORA_SETTING_ROW(name, type, value, folder)                               \
  TSettingRow{TSettingId::name, #name, TSettingType::type,                            \
              StoredDefault(TSettingType::type, QVariant::fromValue(name::Default())), \
              Folder(folder)},
  // Static, so spans and references handed out outlive the call.
  static const std::vector<TSettingRow> rows = {QUILLORA_SETTINGS(QUILLORA_SETTING_ROW)};
#undef QUILLORA_SETTING_ROW
  return rows;
}

}  // namespace

std::span<const TSettingRow> SettingRows() { return Rows(); }

// Unchecked index: ids and rows expand from the same list, so an id equals its row's position.
const TSettingRow& Row(TSettingId id) { return Rows()[static_cast<size_t>(id)]; }

QString NameOf(TSettingId id) { return QString::fromLatin1(Row(id).name); }

}  // namespace settings
