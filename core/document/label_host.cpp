#include "core/document/label_host.h"

#include "core/common/globals.h"
#include "core/settings/registry_center.h"
#include "core/settings/setting_names.h"

#include "platform/lang/lang.h"

namespace names = settings::names;

namespace {

TLabelHost g_defaultHost;
TLabelHost* g_host = nullptr;

}  // namespace

QFont TLabelHost::MainFont() const { return QFont(QStringLiteral("Tahoma"), 8); }

QString TLabelHost::CommonString(int id) const { return lang::CommonText(id); }

canvas::TColor TLabelHost::DesignBackgroundColor() const {
  return static_cast<canvas::TColor>(IntSetting(names::kBackColor, 0xE8D4C5));
}

int TLabelHost::IntSetting(const QString& name, int fallback) const {
  if (const TRegistryCenter* settings = GetSettings(); settings && settings->ValueExists(name))
    return settings->Values().GetInt(name);
  // The program's defaults for the settings the label model reads.
  if (name == QLatin1String(names::kGridSize)) return 20;
  if (name == QLatin1String(names::kMeasUnit)) return 0;
  return fallback;
}

bool TLabelHost::BoolSetting(const QString& name, bool fallback) const {
  // A check box may have written -1 into an integer setting: any non-zero value is on.
  if (const TRegistryCenter* settings = GetSettings(); settings && settings->ValueExists(name))
    return settings->Values().GetFlag(name);
  if (name == QLatin1String(names::kGridDots)) return true;
  return fallback;
}

TLabelHost& LabelHost() { return g_host ? *g_host : g_defaultHost; }

TLabelHost* SetLabelHost(TLabelHost* host) {
  TLabelHost* previous = g_host;
  g_host = host;
  return previous;
}
