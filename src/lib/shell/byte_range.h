/*
 * Turns an HTTP Range header and a known file size into one of three answers: the whole file, one
 * inclusive byte range, or unsatisfiable. Anything the parser does not accept falls back to the
 * whole file, and any range it returns lies inside the file.
 */
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tl::shell {

// A satisfiable single byte range of a file of known size, end inclusive.
struct ByteRange {
    uint64_t first = 0;
    uint64_t last = 0;
    // Ends are inclusive: first 0 and last 99 give 100 bytes.
    uint64_t length() const { return last - first + 1; }
};

enum class RangeKind {
    Whole,         // no usable Range header: answer the whole file
    Partial,       // answer 206 with `range`
    Unsatisfiable, // answer 416
};

struct RangeRequest {
    RangeKind kind = RangeKind::Whole;
    ByteRange range;
};

// Reads "bytes=A-B", "bytes=A-" and "bytes=-N". Anything else, several
// ranges included, is ignored (the whole file is served), as HTTP allows.
inline RangeRequest parse_byte_range(std::optional<std::string_view> header, uint64_t size)
{
    auto trim = [](std::string_view text) {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        return text;
    };
    auto number = [](std::string_view text) -> std::optional<uint64_t> {
        if (text.empty())
            return std::nullopt;
        uint64_t value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Trailing characters, signs and values too large for 64 bits all count as no number.
        if (error != std::errc() || end != text.data() + text.size())
            return std::nullopt;
        return value;
    };
    // A default-built result means Whole.
    if (!header)
        return {};
    std::string_view text = trim(*header);
    if (!text.starts_with("bytes="))
        return {};
    text = trim(text.substr(6));
    // Several ranges are not split; the whole file is served.
    if (text.find(',') != std::string_view::npos)
        return {};
    size_t dash = text.find('-');
    if (dash == std::string_view::npos)
        return {};
    std::string_view first_text = trim(text.substr(0, dash));
    std::string_view last_text = trim(text.substr(dash + 1));

    if (first_text.empty()) {
        auto suffix = number(last_text);
        if (!suffix)
            return {};
        // Suffix form: on 1000 bytes, "bytes=-300" gives 700..999 and "-5000" is clamped to
        // 0..999; "-0" or an empty file is answered 416.
        if (*suffix == 0 || size == 0)
            return { RangeKind::Unsatisfiable, {} };
        uint64_t length = *suffix < size ? *suffix : size;
        return { RangeKind::Partial, { size - length, size - 1 } };
    }
    auto first = number(first_text);
    if (!first)
        return {};
    std::optional<uint64_t> last;
    if (!last_text.empty()) {
        last = number(last_text);
        // An end before the start makes the header invalid, so the whole file is served rather
        // than 416.
        if (!last || *last < *first)
            return {};
    }
    // A start at or past the end, e.g. "bytes=1000-" on 1000 bytes, is unsatisfiable.
    if (*first >= size)
        return { RangeKind::Unsatisfiable, {} };
    // An open or oversized end is clamped to the last byte: "bytes=500-" on 1000 bytes gives
    // 500..999.
    uint64_t end = (!last || *last >= size) ? size - 1 : *last;
    return { RangeKind::Partial, { *first, end } };
}

}
