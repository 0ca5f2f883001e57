/*
 * Checks event names byte by byte. Any byte outside ASCII letters, digits and -/:_ fails, and an
 * empty name fails too.
 */
#include "app/event_sink.h"

namespace tl {

bool valid_event_name(std::string_view name)
{
    if (name.empty())
        return false;
    for (char c : name) {
        bool letter_or_digit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter_or_digit && c != '-' && c != '/' && c != ':' && c != '_')
            return false;
    }
    return true;
}

}
