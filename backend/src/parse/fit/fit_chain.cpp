/*
 * Walks a buffer that may hold several FIT files back to back, passes each data record to a
 * callback and notes whether any file was damaged. repaired_first_data_size runs once before the
 * walk and may override the first header's data size. The loop then alternates between expecting a
 * header and letting the decoder step through records until a CRC object closes the file. At that
 * point the decoder is reset, so the next file starts with no definitions. decode_chain collects
 * the decoded messages into a result that also owns the decoder and arena they refer to.
 */
#include "parse/fit/fit_chain.h"

#include "parse/fit/fit_crc.h"

#include <cstring>

namespace tl::fit {

std::optional<uint32_t> repaired_first_data_size(std::span<uint8_t const> bytes)
{
    size_t length = bytes.size();
    if (length == 0)
        return std::nullopt;
    size_t header_size = bytes[0];
    // A header needs at least 12 bytes, plus room for a two-byte CRC after it.
    if (header_size < 12 || header_size + 2 > length)
        return std::nullopt;
    uint64_t data_size = uint64_t(bytes[4]) | uint64_t(bytes[5]) << 8 | uint64_t(bytes[6]) << 16 | uint64_t(bytes[7]) << 24;
    // No repair is made when the declared size reaches the end or passes it. For example, a
    // 100-byte buffer with a 14-byte header and 84 declared bytes ends exactly at the CRC.
    if (data_size + header_size + 2 >= length)
        return std::nullopt;
    uint64_t next = data_size + header_size + 2;
    if (next + 12 <= length) {
        uint8_t const* header = bytes.data() + next;
        if (std::memcmp(header + 8, ".FIT", 4) == 0)
            return std::nullopt;
        // A following file whose signature is damaged still starts with a
        // header size and a protocol version: the first file's size is right,
        // and reading on would turn the next header into records.
        bool header_size_byte = header[0] == 12 || header[0] == 14;
        bool protocol = (header[1] >> 4) == 1 || (header[1] >> 4) == 2;
        if (header_size_byte && protocol)
            return std::nullopt;
    }
    // Everything between the header and the last two bytes is counted as data. With 100 bytes and
    // a 14-byte header that is 84 bytes.
    return uint32_t(length - header_size - 2);
}

ParseResult<ChainWalk> walk_chain(std::span<uint8_t const> bytes, FitDecoder& decoder, std::function<void(FitDataRecord const&)> const& on_data)
{
    ChainWalk walk;
    size_t file_start = 0;
    size_t decoded = 0;
    size_t offset = 0;
    bool header_expected = true;
    std::optional<size_t> data_end;
    std::optional<uint32_t> first_data_size = repaired_first_data_size(bytes);

    while (offset < bytes.size()) {
        size_t left = bytes.size() - offset;
        // If a record ran past the declared data end, the CRC position was stepped over, so the
        // walk looks for a new header at this offset.
        if (header_expected || (data_end && offset > *data_end)) {
            if (left < 12)
                break;
            uint8_t header_size = bytes[offset];
            // Once any data was decoded, a bad header only ends the walk and keeps what was
            // gathered. Only a bad header before any data fails the whole parse.
            if (header_size < 12 || header_size > left) {
                if (decoded > 0)
                    break;
                return std::unexpected(ParseError::parse("fit", "invalid FIT header size " + std::to_string(header_size)));
            }
            header_expected = true;
        }
        // Only the header at offset 0 takes the repaired size.
        auto object = decoder.next_object(bytes, offset, header_expected, offset == 0 ? first_data_size : std::nullopt);
        if (!object) {
            if (decoded > 0) {
                walk.damaged |= !header_expected;
                break;
            }
            return std::unexpected(ParseError::parse("fit", std::move(object.error())));
        }
        switch (object->kind) {
        case FitObject::Kind::Header:
            file_start = offset;
            data_end = offset + object->header_size + size_t(object->data_size);
            header_expected = false;
            break;
        case FitObject::Kind::Data:
            ++decoded;
            on_data(object->data);
            break;
        case FitObject::Kind::Crc:
            // The CRC is taken from the start of the current file's header up to and including
            // these two CRC bytes.
            walk.damaged |= fit_crc(bytes.subspan(file_start, object->next - file_start)) != 0;
            // The reset keeps one file's local definitions, developer fields, accumulators and
            // time stamp from leaking into the next file.
            decoder.reset_decoder();
            header_expected = true;
            break;
        case FitObject::Kind::Definition:
            break;
        }
        offset = object->next;
    }
    // The bytes ran out inside a file's data, before its closing CRC.
    walk.damaged |= !header_expected && decoded > 0;
    return walk;
}

ParseResult<FitMessages> decode_chain(std::span<uint8_t const> bytes, FitMessageFilter filter)
{
    FitMessages result;
    auto walked = walk_chain(bytes, *result.decoder, [&](FitDataRecord const& record) {
        if (!filter || filter(record.definition->global))
            result.messages.push_back(result.decoder->decode_message(record, *result.arena));
    });
    if (!walked)
        return std::unexpected(walked.error());
    result.damaged = walked->damaged;
    return result;
}

}
