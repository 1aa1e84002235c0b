/*
 * Builds the proxy of a web request from the proxy settings; the overload without values takes
 * them from the settings store, or counts the proxy as unused when there is none.
 */
#include "core/settings/web_proxy.h"

#include "core/common/globals.h"
#include "core/settings/registry_center.h"

namespace settings {

http::Proxy WebProxy(const TKeyValues& values, TWithoutProxy without) {
  return http::Proxy::Chosen(Get<UseProxy>(values), Get<ProxyServer>(values), Get<ProxyPort>(values),
                             without == TWithoutProxy::EnvironmentProxy);
}

http::Proxy WebProxy(TWithoutProxy without) {
  if (const TRegistryCenter* store = GetSettings()) return WebProxy(store->Values(), without);
  return http::Proxy::Chosen(false, QString(), 0, without == TWithoutProxy::EnvironmentProxy);
}

}  // namespace settings
