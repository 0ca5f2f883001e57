/*
 * Reads the gpmd telemetry track of an MP4/MOV file. read_gpmd_table loads the moov box and finds
 * the track's sample table. decode_payloads then reads each listed payload and feeds it to
 * parse_gpmf_payload, and gpmf_track turns the filled accumulator into a Track. Container failures
 * end the read, but a payload that cannot be read is only skipped.
 */
#include "parse/gpmf/gpmf_merge.h"
#include "parse/gpmf/mp4_container.h"
#include "parse/gpmf/mp4_sample_table.h"
#include "parse/readers.h"

#include <unordered_set>

namespace tl {

namespace {

constexpr char const* FORMAT = "gpmf";
constexpr char const* UNREADABLE = "not a readable MP4/MOV container";

struct PayloadKey {
    uint64_t offset;
    uint32_t size;
    bool operator==(PayloadKey const&) const = default;
};

struct PayloadKeyHash {
    size_t operator()(PayloadKey const& key) const
    {
        // Mixes offset and size with a multiply and an XOR, so payloads at the same offset with
        // different sizes hash differently.
        return std::hash<uint64_t> {}(key.offset * 0x9E3779B97F4A7C15ull ^ key.size);
    }
};

// Reads the listed payloads one at a time into one buffer. Each decoded
// payload starts where the previous decoded one ended; skipped ones take no time.
void decode_payloads(InputFile const& file, std::vector<SampleRef> const& table, GpmfAccumulator& accumulator)
{
    std::unordered_set<PayloadKey, PayloadKeyHash> seen;
    std::vector<uint8_t> buffer;
    double start = 0;
    for (auto const& sample : table) {
        // The cap is checked before each payload, so the total can exceed MAX_GPMF_ELEMENTS by at
        // most one payload's entries.
        if (accumulator.element_count() > MAX_GPMF_ELEMENTS)
            break;
        if (sample.size > MAX_GPMF_PAYLOAD_BYTES)
            continue;
        // A payload listed twice with the same offset and size is decoded only once.
        if (!seen.insert({ sample.offset, sample.size }).second)
            continue;
        buffer.resize(sample.size);
        auto got = file.read_at(sample.offset, std::as_writable_bytes(std::span(buffer)));
        if (!got)
            continue;
        // A negative duration counts as zero, so start never moves backwards.
        double const duration = std::max(0.0, sample.duration);
        // Only the bytes actually read are parsed, so a short read gives a shorter payload.
        parse_gpmf_payload(Bytes(buffer.data(), *got), start, duration, accumulator);
        start += duration;
    }
}

}

namespace {

// The telemetry track's sample table, or the failure that ends the read. The
// `moov` buffer is dropped before any payload is read.
ParseResult<std::vector<SampleRef>> read_gpmd_table(InputFile const& file)
{
    auto moov = read_moov(file);
    if (!moov)
        return std::unexpected(ParseError::io(moov.error()));
    // An absent or oversized moov counts as an unreadable container, and only read failures become
    // I/O errors.
    if (!*moov)
        return std::unexpected(ParseError::parse(FORMAT, UNREADABLE));
    Bytes const buffer(**moov);

    auto const moov_box = parse_box_header(buffer, 0, buffer.size());
    if (!moov_box || moov_box->type != fourcc("moov"))
        return std::unexpected(ParseError::parse(FORMAT, UNREADABLE));
    auto table = find_gpmd_sample_table(buffer, *moov_box);
    if (!table)
        return std::unexpected(ParseError::parse(FORMAT, UNREADABLE));
    if (!*table)
        return std::unexpected(ParseError::no_telemetry("no GoPro gpmd track in container"));
    return std::move(**table);
}

}

ParseResult<Track> parse_gpmf(InputFile const& file, std::string name)
{
    auto table = read_gpmd_table(file);
    if (!table)
        return std::unexpected(table.error());
    GpmfAccumulator accumulator;
    decode_payloads(file, *table, accumulator);
    return gpmf_track(accumulator, std::move(name));
}

}
