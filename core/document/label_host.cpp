/*
 * Answers the label model's questions about its surroundings through one global host pointer,
 * falling back to a static default host while that is null. The pointer is not owned, so a host
 * must be uninstalled before it is destroyed.
 */
#include "core/document/label_host.h"

#include "core/common/globals.h"
#include "core/settings/registry_center.h"

#include "platform/lang/lang.h"

namespace {

TLabelHost g_defaultHost;
TLabelHost* g_host = nullptr;

}  // namespace

QFont TLabelHost::MainFont() const { return QFont(QStringLiteral("Tahoma"), 8); }

QString TLabelHost::CommonString(int id) const { return lang::CommonText(id); }

canvas::TColor TLabelHost::DesignBackgroundColor() const {
  return static_cast<canvas::TColor>(settings::Get<settings::BackColor>(*this));
}

int TLabelHost::IntSetting(settings::TSettingId id) const {
  if (const TRegistryCenter* store = GetSettings()) return settings::ReadInt(store->Values(), id);
  // A default that does not convert to an integer counts as 0.
  return VariantToInt32(settings::Row(id).storedDefault).value_or(0);
}

bool TLabelHost::BoolSetting(settings::TSettingId id) const {
  if (const TRegistryCenter* store = GetSettings()) return settings::ReadFlag(store->Values(), id);
  return VariantToBool(settings::Row(id).storedDefault).value_or(false);
}

TLabelHost& LabelHost() { return g_host ? *g_host : g_defaultHost; }

TLabelHost* SetLabelHost(TLabelHost* host) {
  // The previous pointer may be null; passing it back in restores the default host.
  TLabelHost* previous = g_host;
  g_host = host;
  return previous;
}
