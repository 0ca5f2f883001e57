/*
 * Recognizes exactly two secret names, session_secret and carto_key_secret.
 */
#include "secret_store.h"

namespace tl::secrets {

bool is_known_secret(std::string_view name)
{
    return name == session_secret || name == carto_key_secret;
}

}
