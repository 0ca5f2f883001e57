#pragma once

#include <string>
#include <utility>
#include <vector>

#include <webkit2/webkit2.h>

namespace tl::account {
class LocalAccountStore;
}

namespace tl::shell {

class Application;

inline constexpr char const* local_account_prefix = "/__account";

// Answers a request to the built-in account service on a worker thread (the
// password hash takes a noticeable moment) and finishes it on the main thread.
void serve_local_account(Application&, account::LocalAccountStore&, WebKitURISchemeRequest*, std::string path,
    std::vector<std::pair<std::string, std::string>> const& headers, std::string body);

}
