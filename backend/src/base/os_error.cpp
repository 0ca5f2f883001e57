/*
 * Formats an errno value as the system's message followed by the number in parentheses.
 */
#include "base/os_error.h"

#include <cerrno>
#include <cstring>

namespace tl {

std::string os_error_text(int error_number)
{
    char buffer[256];
    char const* text = strerror_r(error_number, buffer, sizeof buffer);
    return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

std::string last_os_error_text()
{
    return os_error_text(errno);
}

}
