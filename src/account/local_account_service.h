#pragma once

#include <string>
#include <utility>
#include <vector>

#include "account/local_account_store.h"

namespace tl::account {

// The built-in account service's answers to the requests the interface makes
// of an account service, for the machine on which none is configured.
struct ServiceRequest {
    std::string method;
    std::string path; // without the query
    std::string authorization;
    std::string body;
};

struct ServiceAnswer {
    int status = 200;
    std::string body; // JSON, or empty for no content
    std::vector<std::pair<std::string, std::string>> headers;
};

inline constexpr char const* publishing_needs_service
    = "Publishing to the gallery needs the Tessaloom online service, and none is configured on this machine.";
inline constexpr char const* browser_sign_in_needs_service
    = "Signing in through the browser needs an online account service, and none is configured on this machine. "
      "Sign in with your email and a password instead.";
inline constexpr char const* password_reset_needs_service
    = "This machine's local account can't send reset links: there is no online account service. "
      "Sign in with another email address to start a new local account.";

ServiceAnswer answer_local_request(LocalAccountStore&, ServiceRequest const&);

}
