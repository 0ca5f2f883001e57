#include "base/shortest_decimal.h"

#include <charconv>

namespace tl {

std::string shortest_decimal(double value)
{
    // Fixed notation of the largest double takes 309 digits.
    char buffer[400];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc())
        return "0";
    return std::string(buffer, end);
}

}
