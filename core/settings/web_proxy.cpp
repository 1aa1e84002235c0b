#include "core/settings/web_proxy.h"

#include "core/common/globals.h"
#include "core/settings/registry_center.h"
#include "core/settings/setting_names.h"

namespace settings {

http::Proxy WebProxy(const TKeyValues& values, TWithoutProxy without) {
  const auto name = [](const char* n) { return QString::fromLatin1(n); };
  return http::Proxy::Chosen(values.GetFlag(name(names::kUseProxy)), values.GetString(name(names::kProxyServer)),
                             values.GetInt(name(names::kProxyPort)), without == TWithoutProxy::EnvironmentProxy);
}

http::Proxy WebProxy(TWithoutProxy without) {
  if (const TRegistryCenter* store = GetSettings()) return WebProxy(store->Values(), without);
  return http::Proxy::Chosen(false, QString(), 0, without == TWithoutProxy::EnvironmentProxy);
}

}  // namespace settings
