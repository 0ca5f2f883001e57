/*
 * Checks and repairs UTF-8 by the standard's well-formedness rules. step_at judges the sequence at
 * one offset, and each public function works through it, stepping over ASCII bytes directly.
 * Repair copies each stretch of good bytes unchanged and writes U+FFFD for the bad ones, one per
 * byte or one per run as the caller chooses.
 */
#include "base/utf8.h"

namespace tl {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

struct Step {
    // The sequence's length when valid, else the length of the ill-formed
    // subpart; `cut_short` when that subpart ran into the end of the text.
    size_t length;
    bool valid;
    bool cut_short;
};

Step step_at(std::string_view text, size_t i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80)
        return { 1, true, false };
    size_t width;
    // Bounds for the second byte: after E0 it must be A0 or above (no overlong forms), after ED at
    // most 9F (no surrogates), after F0 at least 90, and after F4 at most 8F (nothing above
    // U+10FFFF).
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        width = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        width = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        width = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        // Continuation bytes, C0, C1 and F5 to FF start no sequence, so the bad run is that one
        // byte.
        return { 1, false, false };
    }
    for (size_t k = 1; k < width; ++k) {
        if (i + k >= text.size())
            return { k, false, true };
        unsigned char next = byte(i + k);
        // A byte out of range ends the bad run just before it: E0 80 gives length 1, and the 80 is
        // then judged on its own.
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return { k, false, false };
    }
    return { width, true, false };
}

}

size_t utf8_sequence_length(std::string_view text, size_t i)
{
    Step step = step_at(text, i);
    return step.valid ? step.length : 0;
}

size_t utf8_invalid_run_length(std::string_view text, size_t i)
{
    return step_at(text, i).length;
}

bool is_valid_utf8(std::string_view text)
{
    return !first_utf8_fault(text);
}

std::optional<Utf8Fault> first_utf8_fault(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        Step step = step_at(text, i);
        if (!step.valid)
            return Utf8Fault { i, step.length, step.cut_short };
        i += step.length;
    }
    return std::nullopt;
}

std::string utf8_lossy(std::string_view text, Utf8Replacement rule)
{
    std::string out;
    out.reserve(text.size());
    size_t plain = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        Step step = step_at(text, i);
        if (step.valid) {
            i += step.length;
            continue;
        }
        out.append(text.substr(plain, i - plain));
        out.append(replacement);
        // For E2 82 cut off at the end, PerInvalidRun writes one U+FFFD, while PerByte steps one
        // byte and then writes a second one for the lone 82.
        i += rule == Utf8Replacement::PerByte ? 1 : step.length;
        plain = i;
    }
    out.append(text.substr(plain));
    return out;
}

}
