// The proxy of the program's web requests, read from the settings in one place.
#include "core/settings/web_proxy.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/settings/registry_center.h"

namespace {

TEST(WebProxy, TheSettingsChooseTheProxyOrNone) {
  QTemporaryDir dir;
  TRegistryCenter center(dir.filePath("settings.dat"));
  settings::SetupProgramSettings(center);
  TKeyValues& v = center.Values();
  const struct {
    QVariant use;
    const char* server;
    QVariant port;
    const char* host;  // chosen host; "" for none
    quint16 chosenPort;
  } cases[] = {
      {-1, "proxy.example.test", 3128, "proxy.example.test", 3128},  // a ticked check box stores -1
      {1, "  proxy.example.test \t", 8080, "proxy.example.test", 8080},
      {true, "proxy.example.test", "3129", "proxy.example.test", 3129},  // the wizard stores the port as text
      {0, "proxy.example.test", 3128, "", 0},                        // not ticked: the server is kept, unused
      {-1, "   ", 3128, "", 0},                                       // ticked without a server
      {-1, "proxy.example.test", 70000, "proxy.example.test", 0},    // no such port: the proxy's default
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    v.SetValue("UseProxy", c.use);
    v.SetValue("ProxyServer", QString::fromLatin1(c.server));
    v.SetTypedValue("ProxyPort", c.port);
    for (const auto without : {settings::TWithoutProxy::Direct, settings::TWithoutProxy::EnvironmentProxy}) {
      const http::Proxy p = settings::WebProxy(v, without);
      EXPECT_EQ(p.host, QString::fromLatin1(c.host));
      EXPECT_EQ(p.port, c.chosenPort);
      // Only a request without a proxy of the settings may take the environment's.
      EXPECT_EQ(p.useEnvironment, p.host.isEmpty() && without == settings::TWithoutProxy::EnvironmentProxy);
    }
  }
}

}  // namespace
