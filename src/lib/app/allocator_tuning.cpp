/*
 * Sets the allocator tunables for child processes only when GLIBC_TUNABLES is unset or empty, and
 * leaves a value the user already set alone.
 */
#include "app/allocator_tuning.h"

#include <cstdlib>

namespace tl {

std::optional<std::string> child_allocator_tunables(char const* current)
{
    if (current && *current)
        return std::nullopt;
    return std::string(allocator_tunables);
}

void tune_child_allocators()
{
    if (auto value = child_allocator_tunables(std::getenv("GLIBC_TUNABLES")))
        ::setenv("GLIBC_TUNABLES", value->c_str(), 1);
}

}
