#pragma once
// The proxy of the program's web requests, from the settings "UseProxy", "ProxyServer" and
// "ProxyPort" (Tools > Options, CDDB page). The CDDB lookup, the layout download, the update
// check with its download and the error reports all take it from here.
#include "platform/http/http_client.h"

class TKeyValues;

namespace settings {

// Where the settings name no proxy: the request goes straight to its server, or through the
// environment's proxy as the desktop's other programs do.
enum class TWithoutProxy { Direct, EnvironmentProxy };

http::Proxy WebProxy(const TKeyValues& values, TWithoutProxy without);
// The same from the program's settings store; without one, no proxy of the settings.
http::Proxy WebProxy(TWithoutProxy without);

}  // namespace settings
