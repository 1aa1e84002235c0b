#pragma once
// A proxy put on a transfer of the network library, for the program's requests that are no
// plain GET (an error report's POST): they go the way the GET requests go.
#include <curl/curl.h>

#include "platform/http/http_client.h"

namespace http {

// Sets the transfer's proxy: the given one, the environment's, or none (see Proxy).
void ApplyProxy(CURL* easy, const Proxy& proxy);

}  // namespace http
