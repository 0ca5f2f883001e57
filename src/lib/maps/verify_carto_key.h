#pragma once

#include "net/http_client.h"
#include "net/service_hosts.h"

#include <expected>
#include <string>

namespace tl {

// True when CARTO serves the probe tile with the key differently from
// without it (an unknown key gets the same watermark tile). A key that is
// empty after trimming is false without a request.
std::expected<bool, std::string> verify_carto_key(std::string const& key, ServiceHosts const&, HttpClient const&);

}
