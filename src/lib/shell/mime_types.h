#pragma once

#include <string_view>

namespace tl::shell {

// The MIME type served for a file name, by its extension (any case);
// "application/octet-stream" when unknown.
std::string_view mime_type_for(std::string_view file_name);

}
