/*
 * Defines one constant character array, updater_pubkey, holding an encoded text.
 */
#include "app_context.h"

namespace tl::config {

char const updater_pubkey[]
    = "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRUI4NTREMDQ1MDc0REUyMQpSV1FoM25SUUJFMkY2MHRB"
      "czZtNkYrM2tJRERRcTVHUFNkZjg3VzVXSmhHQ1FxdzRiM1RSdG9KVwo=";

}
