/*
 * Reads and checks the string headers of a raw-body request. A header is found by an ASCII
 * case-insensitive name match and must contain only tab or printable ASCII. It is then
 * percent-decoded, with "+" as a space, and checked as UTF-8. Number headers also go through an
 * unsigned 64-bit decimal parse. Every error is a message string naming the missing header, a bad
 * digit, an overflow or a UTF-8 byte index.
 */
#include "dispatch/raw_body.h"

#include "base/utf8.h"

#include <limits>

namespace tl {

std::optional<std::string_view> RawBodyRequest::header(std::string_view name) const
{
    // Only A to Z are folded, so other bytes must match exactly. The first header whose name
    // matches wins, so a later duplicate is never seen.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    for (auto const& [key, value] : headers) {
        // Names of different length cannot match, and this check also keeps name[i] in range
        // below.
        if (key.size() != name.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < key.size() && same; ++i)
            same = lower(key[i]) == lower(name[i]);
        if (same)
            return std::string_view(value);
    }
    return std::nullopt;
}

bool is_visible_ascii(std::string_view value)
{
    for (unsigned char c : value) {
        // Control characters other than tab fail, and so does every byte above 0x7E, including all
        // non-ASCII bytes.
        if (c != '\t' && (c < 0x20 || c > 0x7E))
            return false;
    }
    return true;
}

std::expected<uint64_t, std::string> parse_u64(std::string_view text)
{
    if (text.empty())
        return std::unexpected("cannot parse integer from empty string");
    std::string_view digits = text;
    if (digits.front() == '+') {
        digits.remove_prefix(1);
        if (digits.empty())
            return std::unexpected("invalid digit found in string");
    }
    // Digit by digit, as the integer reader goes: whichever fault comes first.
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::unexpected("invalid digit found in string");
        uint64_t digit = uint64_t(c - '0');
        // Overflow is checked before multiplying. With value 1844674407370955161 and digit 6, (max
        // - 6) / 10 is 1844674407370955160, which is less than value, so "18446744073709551616" is
        // rejected. Digit 5 passes and gives the maximum.
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            return std::unexpected("number too large to fit in target type");
        value = value * 10 + digit;
    }
    return value;
}

std::expected<void, std::string> check_utf8(std::string_view bytes)
{
    auto fault = first_utf8_fault(bytes);
    if (!fault)
        return {};
    if (fault->cut_short)
        return std::unexpected("incomplete utf-8 byte sequence from index " + std::to_string(fault->index));
    return std::unexpected("invalid utf-8 sequence of " + std::to_string(fault->length) + " bytes from index " + std::to_string(fault->index));
}

static int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::expected<std::string, std::string> url_decode_header(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        // A "%" needs two characters after it. A "%" in either of the last two positions is copied
        // as is, so "a%4" stays "a%4".
        if (c == '%' && i + 2 < value.size()) {
            // The pair is read as a hexadecimal number, so "+F" is 15 too.
            char first = value[i + 1];
            int low = hex_value(value[i + 2]);
            int high = first == '+' ? 0 : hex_value(first);
            if (high < 0 || low < 0)
                return std::unexpected("invalid digit found in string");
            // Decoded bytes are only checked as UTF-8 once the whole value is built, so a
            // character spread over several escapes is judged as a whole.
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (c == '+') {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    if (auto ok = check_utf8(out); !ok)
        return std::unexpected(ok.error());
    return out;
}

std::expected<std::string, std::string> required_header(RawBodyRequest const& request, std::string_view name)
{
    auto value = request.header(name);
    if (!value)
        return std::unexpected("missing " + std::string(name) + " header");
    if (!is_visible_ascii(*value))
        return std::unexpected("failed to convert header to a str");
    return url_decode_header(*value);
}

std::expected<uint64_t, std::string> number_header(RawBodyRequest const& request, std::string_view name)
{
    auto value = request.header(name);
    if (!value)
        return std::unexpected("missing " + std::string(name) + " header");
    if (!is_visible_ascii(*value))
        return std::unexpected("failed to convert header to a str");
    // A "+" before the digits is the number's sign, not an encoded space.
    bool sign = value->starts_with('+');
    // Example: "+12" decodes "12" and parses "+12" as 12, while "1+2" decodes to "1 2" and fails
    // as an invalid digit.
    auto text = url_decode_header(value->substr(sign ? 1 : 0));
    if (!text)
        return std::unexpected(text.error());
    return parse_u64(sign ? "+" + *text : *text);
}

}
