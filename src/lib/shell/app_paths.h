#pragma once

#include <string>

namespace tl::shell {

// $XDG_DATA_HOME (or ~/.local/share) + "/com.bramo.tessaloom".
std::string app_data_dir();
// $XDG_CACHE_HOME (or ~/.cache) + "/com.bramo.tessaloom".
std::string app_cache_dir();
// The XDG documents folder, else the home folder.
std::string documents_dir();
std::string home_dir();

}
