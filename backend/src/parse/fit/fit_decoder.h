#pragma once

// Stream decoder over the bytes of one or more FIT files: next_object walks
// headers, definitions, data messages and closing CRCs; decode_message
// applies the profile to a data message. CRCs are never verified.

#include "parse/fit/fit_profile.h"
#include "parse/fit/fit_value.h"

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tl::fit {

struct FitFieldDefinition {
    uint8_t number = 0;
    uint8_t size = 0;
    uint8_t base_type = 0;
    uint32_t offset = 0; // within the message content
    ProfileField const* profile = nullptr;
    ProfileType const* type = nullptr;
    ProfileComponent const* accumulate_seed = nullptr;
    // Values of the base type in the field; 0 when the size does not divide.
    uint8_t count = 0;
};

struct FitDeveloperFieldDefinition {
    uint8_t number = 0;
    uint8_t size = 0;
    uint8_t developer_index = 0;
    uint32_t offset = 0;
};

struct FitDefinition {
    bool big_endian = false;
    uint16_t global = 0;
    uint32_t size = 0; // content bytes of a data message (up to 2 × 255 × 255)
    ProfileMessage const* profile = nullptr;
    std::optional<uint32_t> timestamp_offset; // field 253 as a 32-bit value
    std::vector<FitFieldDefinition> fields;
    std::vector<FitDeveloperFieldDefinition> developer_fields;
};

struct FitDataRecord {
    FitDefinition const* definition = nullptr;
    std::span<uint8_t const> content;
    std::optional<uint32_t> compressed_timestamp; // FIT seconds, from a compressed header
};

struct FitObject {
    enum class Kind { Header, Definition, Data, Crc } kind;
    size_t next = 0; // offset of the byte after the object
    uint8_t header_size = 0;
    uint32_t data_size = 0;
    FitDataRecord data;
};

class FitDecoder {
public:
    // The object that starts at `offset`; a header when `header_expected`,
    // the closing CRC once the current file's data has been consumed. A
    // header's data size can be overridden (the reader's repair).
    std::expected<FitObject, std::string> next_object(std::span<uint8_t const> bytes, size_t offset, bool header_expected,
        std::optional<uint32_t> data_size = std::nullopt);
    // Texts, arrays and the field list go into the arena.
    FitMessage decode_message(FitDataRecord const&, FitArena&);
    // Forgets definitions, developer field descriptions, accumulated values
    // and the last time stamp, so that a chained file starts clean.
    void reset_decoder();

private:
    struct DeveloperField {
        uint8_t developer_index;
        uint8_t number;
        uint8_t base_type;
        std::string_view name;
        std::string_view units;
    };
    struct Accumulated {
        uint16_t message;
        uint8_t field;
        uint64_t value;
        uint64_t last;
    };

    std::expected<FitObject, std::string> read_definition(std::span<uint8_t const>, size_t offset);
    void remember_developer_message(FitDataRecord const&);
    uint64_t accumulate(uint16_t message, uint8_t field, uint64_t value, uint8_t bits);
    void seed_accumulator(uint16_t message, uint8_t field, uint64_t value);

    struct RawField {
        ProfileField const* profile;
        uint8_t base_type;
        uint32_t raw_begin;
        uint32_t raw_count;
    };
    // Working space of decode_message, kept to spare allocations per message.
    struct Scratch {
        struct Expansion {
            uint32_t raw_begin;
            uint32_t raw_count;
            uint8_t base_type;
            std::span<ProfileComponent const> components;
        };
        struct Expanded {
            ProfileField const* target;
            FitValue value;
        };
        std::vector<FitField> out;
        std::vector<uint64_t> raws;
        std::vector<RawField> raw_fields;
        // (field number, first raw value) of every raw field, sorted: what a
        // sub-field's reference looks up, however many fields a message has.
        std::vector<std::pair<uint8_t, uint64_t>> references;
        std::vector<FitValue> items;
        std::vector<Expansion> queue;
        std::vector<Expanded> expanded;
    };

    std::array<std::optional<FitDefinition>, 16> m_definitions;
    DeveloperField const* find_developer_field(uint8_t developer_index, uint8_t number) const;

    std::vector<DeveloperField> m_developer_fields;
    // Position + 1 in m_developer_fields by developer index and field number
    // (0: not described), so a record's developer fields are found in
    // constant time however many descriptions the file holds.
    std::vector<uint32_t> m_developer_slots;
    std::vector<Accumulated> m_accumulated;
    std::optional<uint32_t> m_last_timestamp;
    size_t m_data_end = 0;
    FitArena m_names;
    Scratch m_scratch; // developer field names outlive a reset: messages refer to them
};

}
