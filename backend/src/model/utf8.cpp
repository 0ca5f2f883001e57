/*
 * Checks UTF-8 one sequence at a time. utf8_sequence_length returns the byte count of the sequence
 * at i, or 0 when it is ill-formed, and is_valid_utf8 walks the text with it.
 */
#include "model/utf8.h"

namespace tl {

size_t utf8_sequence_length(std::string_view text, size_t i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    size_t length;
    // Narrowed second-byte ranges refuse overlong forms after E0 and F0, surrogates after ED, and
    // code points past U+10FFFF after F4. For example, E0 80 80 fails because 0x80 < 0xA0.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as ill-formed.
    if (i + length > text.size())
        return 0;
    unsigned char second = byte(i + 1);
    if (second < low || second > high)
        return 0;
    for (size_t k = 2; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

bool is_valid_utf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        size_t length = utf8_sequence_length(text, i);
        if (!length)
            return false;
        i += length;
    }
    return true;
}

}
