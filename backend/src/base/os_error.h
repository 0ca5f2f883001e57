#pragma once

#include <string>

namespace tl {

// The system's text for an errno value, as every message of ours quotes it:
// "No such file or directory (os error 2)".
std::string os_error_text(int error_number);

// Same for the current errno.
std::string last_os_error_text();

}
