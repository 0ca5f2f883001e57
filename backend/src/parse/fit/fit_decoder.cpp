/*
 * Decodes FIT records one at a time and turns data records into named fields. next_object is
 * called repeatedly with a running offset and returns a header, definition, data or CRC object. It
 * keeps per-file state that reset_decoder clears between files: local definitions, the last full
 * time stamp, developer field descriptions and accumulator totals. decode_message reads a data
 * record's raw values and converts them under the profile. It then resolves sub-fields against
 * reference fields, expands bit-packed components (possibly in chains) and adds developer fields.
 * The scratch buffers live on the decoder and are reused on every call.
 */
#include "parse/fit/fit_decoder.h"

#include "parse/fit/fit_base_type.h"
#include "parse/fit/fit_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tl::fit {

namespace {

constexpr uint16_t MESG_FIELD_DESCRIPTION = 206;
constexpr uint16_t MESG_DEVELOPER_DATA_ID = 207;
constexpr uint8_t FIELD_TIMESTAMP = 253;

// Renders error positions in lower-case hex; for example, 300 gives 0x12c. The do loop makes 0
// print as 0x0.
std::string hex(size_t n)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    do {
        s.insert(s.begin(), digits[n & 15]);
        n >>= 4;
    } while (n);
    return "0x" + s;
}

std::string requires_more(size_t missing)
{
    return "parser error: requires " + std::to_string(missing) + " more bytes";
}

// Reads bits little end first across the values of a field, each value
// contributing its base type's width.
class BitReader {
public:
    // m_left counts the total bits available; three uint16 values, for example, give 48.
    BitReader(std::span<uint64_t const> values, unsigned bits_per_value)
        : m_values(values), m_width(bits_per_value), m_left(values.size() * bits_per_value) { }

    size_t available() const { return m_left; }

    // Callers check available() first. Bits are taken from what is left of the current value
    // before moving on to the next value. Reading 12 bits at width 8 takes 8 bits from value 0 and
    // 4 bits from value 1, and those 4 land at bit 8 of the result.
    uint64_t read(unsigned bits)
    {
        uint64_t out = 0;
        for (unsigned got = 0; got < bits;) {
            unsigned take = std::min(bits - got, m_width - m_bit);
            uint64_t chunk = m_values[m_index] >> m_bit;
            // take reaches 64 only at width 64, where shifting by 64 would be undefined.
            if (take < 64)
                chunk &= (uint64_t(1) << take) - 1;
            out |= chunk << got;
            got += take;
            m_bit += take;
            if (m_bit == m_width) {
                m_bit = 0;
                ++m_index;
            }
        }
        m_left -= bits;
        return out;
    }

private:
    std::span<uint64_t const> m_values;
    unsigned m_width;
    size_t m_left;
    size_t m_index = 0;
    unsigned m_bit = 0;
};

// The value of one raw number under a profile type, scale and offset; none
// when the result is no usable value.
FitValue convert(uint64_t raw, BaseTypeInfo const& info, ProfileType const& type, double scale, double offset)
{
    // Time stamps get FIT_EPOCH_UNIX added. A named type returns a name only for an unsigned raw
    // value that has one; otherwise it falls through to the numeric rules. Scaling is raw / scale
    // - offset, so raw 2500 at scale 100 and offset 5 gives 20.
    switch (type.kind) {
    case ProfileTypeKind::DateTime:
        return FitValue::timestamp(int64_t(raw) + FIT_EPOCH_UNIX);
    case ProfileTypeKind::Named:
        if (!info.is_float && !info.is_signed) {
            if (auto name = type_value_name(type, raw))
                return FitValue::string(*name);
        }
        break;
    default:
        break;
    }
    if (scale != 1.0 || offset != 0.0)
        return FitValue::floating(raw_to_double(raw, info) / scale - offset);
    if (info.is_float)
        return FitValue::floating(raw_to_double(raw, info));
    if (info.is_signed)
        return FitValue::signed_integer(raw_to_signed(raw, info));
    return FitValue::unsigned_integer(raw);
}

// The component that accumulates into a field, whose units a full value of
// that field is kept in.
ProfileComponent const* accumulating_component(ProfileMessage const& message, uint8_t field)
{
    // Every field's own components are searched, then its sub-fields' components. The first match
    // wins, and nullptr means nothing accumulates into the field.
    for (auto const& other : fields_of(message)) {
        for (auto const& c : components_of(other))
            if (c.field == field && c.accumulate)
                return &c;
        for (auto const& sub : sub_fields_of(other))
            for (auto const& c : components_of(sub))
                if (c.field == field && c.accumulate)
                    return &c;
    }
    return nullptr;
}

// A NaN float counts as invalid even when its bits differ from the marker.
bool is_invalid(uint64_t raw, BaseTypeInfo const& info)
{
    if (raw == info.invalid)
        return true;
    return info.is_float && std::isnan(raw_to_double(raw, info));
}

}

std::expected<FitObject, std::string> FitDecoder::next_object(std::span<uint8_t const> bytes, size_t offset, bool header_expected,
    std::optional<uint32_t> data_size)
{
    // left is 0, rather than wrapping around, when offset lies past the end.
    size_t left = offset < bytes.size() ? bytes.size() - offset : 0;
    uint8_t const* p = bytes.data() + offset;

    if (header_expected) {
        if (left == 0)
            return std::unexpected("parser error: requires more data");
        uint8_t header_size = p[0];
        // At least 12 bytes must be present before the size byte is judged, so a truncated header
        // reports how many bytes are missing.
        size_t need = std::max<size_t>(12, header_size);
        if (left < need)
            return std::unexpected(requires_more(need - left));
        if (header_size < 12)
            return std::unexpected("parser error: 'Verify' at position: " + hex(offset));
        if (std::memcmp(p + 8, ".FIT", 4) != 0)
            return std::unexpected("parser error: 'Tag' at position: " + hex(offset + 8));
        FitObject object { FitObject::Kind::Header };
        object.header_size = header_size;
        // A size passed in by the caller overrides the declared one. m_data_end marks where the
        // CRC is expected.
        object.data_size = data_size.value_or(uint32_t(read_unsigned(p + 4, 4, false)));
        object.next = offset + header_size;
        m_data_end = offset + header_size + size_t(object.data_size);
        return object;
    }

    // At or past the data end, the next two bytes are taken as the file's CRC.
    if (offset >= m_data_end) {
        if (left < 2)
            return std::unexpected(requires_more(2 - left));
        FitObject object { FitObject::Kind::Crc };
        object.next = offset + 2;
        return object;
    }

    if (left == 0)
        return std::unexpected("parser error: requires more data");
    uint8_t record_header = p[0];
    // Top bits 01 mark a definition record.
    if ((record_header & 0xC0) == 0x40)
        return read_definition(bytes, offset);

    bool compressed = record_header & 0x80;
    // A compressed time stamp header holds the local number in bits 6..5, giving 0..3. A normal
    // header holds it in the low four bits, giving 0..15.
    uint8_t local = compressed ? (record_header >> 5) & 0x03 : record_header & 0x0F;
    auto const& definition = m_definitions[local];
    if (!definition)
        return std::unexpected("No definition found for local message number " + std::to_string(local) + " at position " + hex(offset));
    // definition->size is the content length, not counting the one header byte.
    if (left - 1 < definition->size)
        return std::unexpected(requires_more(definition->size - (left - 1)));

    FitObject object { FitObject::Kind::Data };
    object.next = offset + 1 + definition->size;
    object.data.definition = &*definition;
    object.data.content = bytes.subspan(offset + 1, definition->size);
    if (compressed) {
        // The header carries the low five bits of the time; the rest comes
        // from the last full time stamp, rolling over forwards.
        uint32_t last = m_last_timestamp.value_or(0);
        uint32_t time_offset = record_header & 0x1F;
        // For example, with last at 1000 (low bits 8), offset 10 gives 1002, while offset 5 rolls
        // over to 1029.
        uint32_t timestamp = last + ((time_offset - last) & 0x1F);
        m_last_timestamp = timestamp;
        object.data.compressed_timestamp = timestamp;
    } else if (definition->timestamp_offset) {
        uint32_t raw = uint32_t(read_unsigned(object.data.content.data() + *definition->timestamp_offset, 4, definition->big_endian));
        // An invalid time stamp leaves the last valid one in place.
        if (raw != 0xFFFFFFFF)
            m_last_timestamp = raw;
    }
    // Descriptions are captured while they are walked, even when decode_message is never called
    // for the record.
    if (definition->global == MESG_FIELD_DESCRIPTION || definition->global == MESG_DEVELOPER_DATA_ID)
        remember_developer_message(object.data);
    return object;
}

std::expected<FitObject, std::string> FitDecoder::read_definition(std::span<uint8_t const> bytes, size_t offset)
{
    // The layout is: record header, one unused byte, architecture at byte 2 (nonzero means
    // big-endian), global number at bytes 3..4, field count at byte 5, then three bytes per field.
    size_t left = bytes.size() - offset;
    uint8_t const* p = bytes.data() + offset;
    if (left < 6)
        return std::unexpected(requires_more(6 - left));
    uint8_t record_header = p[0];
    FitDefinition definition;
    definition.big_endian = p[2] != 0;
    definition.global = uint16_t(read_unsigned(p + 3, 2, definition.big_endian));
    definition.profile = find_message(definition.global);
    size_t field_count = p[5];
    // The developer count byte is included when bit 5 of the header flags developer fields.
    size_t need = 6 + 3 * field_count + ((record_header & 0x20) ? 1 : 0);
    if (left < need)
        return std::unexpected(requires_more(need - left));
    definition.fields.reserve(field_count);
    uint32_t content_offset = 0;
    for (size_t i = 0; i < field_count; ++i) {
        uint8_t const* f = p + 6 + 3 * i;
        FitFieldDefinition field { f[0], f[1], f[2], content_offset, nullptr };
        uint8_t value_size = base_type_info(field.base_type).size;
        // count is 0 when the size is not a whole number of values, such as 3 bytes of uint16.
        // decode_message then skips the field.
        field.count = field.size % value_size == 0 ? uint8_t(field.size / value_size) : 0;
        if (definition.profile) {
            field.profile = find_field(*definition.profile, field.number);
            if (field.profile)
                field.type = &type_at(field.profile->type);
            if (field.profile && field.profile->accumulated)
                field.accumulate_seed = accumulating_component(*definition.profile, field.number);
        }
        // Only a 4-byte field 253 of a 4-byte type serves as the running time stamp for compressed
        // headers.
        if (field.number == FIELD_TIMESTAMP && field.size == 4 && base_type_info(field.base_type).size == 4)
            definition.timestamp_offset = content_offset;
        content_offset += field.size;
        definition.fields.push_back(field);
    }
    size_t end = 6 + 3 * field_count;
    if (record_header & 0x20) {
        size_t developer_count = p[end];
        end += 1;
        need = end + 3 * developer_count;
        if (left < need)
            return std::unexpected(requires_more(need - left));
        for (size_t i = 0; i < developer_count; ++i) {
            uint8_t const* f = p + end + 3 * i;
            definition.developer_fields.push_back({ f[0], f[1], f[2], content_offset });
            // Developer fields follow the regular ones in the content, each taking its declared
            // size.
            content_offset += f[1];
        }
        end = need;
    }
    definition.size = content_offset;
    // A new definition for the same local number replaces the old one.
    m_definitions[record_header & 0x0F] = std::move(definition);
    FitObject object { FitObject::Kind::Definition };
    object.next = offset + end;
    return object;
}

void FitDecoder::remember_developer_message(FitDataRecord const& record)
{
    // Developer data id messages pass through here without being stored.
    if (record.definition->global != MESG_FIELD_DESCRIPTION)
        return;
    std::optional<uint8_t> index, number, base_type;
    std::string_view name, units;
    for (auto const& field : record.definition->fields) {
        auto bytes = record.content.subspan(field.offset, field.size);
        if (bytes.empty())
            continue;
        switch (field.number) {
        case 0:
            index = bytes[0];
            break;
        case 1:
            number = bytes[0];
            break;
        case 2:
            base_type = bytes[0];
            break;
        case 3:
            name = first_text(bytes);
            break;
        case 8:
            units = first_text(bytes);
            break;
        }
    }
    // A description needs an index, a number, a type and a name; index 0xFF is rejected.
    if (!index || !number || !base_type || *index == 0xFF || name.empty())
        return;
    DeveloperField described { *index, *number, *base_type, store_text(name, m_names), store_text(units, m_names) };
    // There is one slot per index/number pair, 65536 in all, allocated on first use. A slot holds
    // the position in m_developer_fields plus one, so 0 means empty. A repeated description
    // overwrites the earlier one.
    if (m_developer_slots.empty())
        m_developer_slots.resize(size_t(1) << 16);
    uint32_t& slot = m_developer_slots[size_t(*index) << 8 | *number];
    if (slot) {
        m_developer_fields[slot - 1] = described;
    } else {
        m_developer_fields.push_back(described);
        slot = uint32_t(m_developer_fields.size());
    }
}

FitDecoder::DeveloperField const* FitDecoder::find_developer_field(uint8_t developer_index, uint8_t number) const
{
    if (m_developer_slots.empty())
        return nullptr;
    uint32_t slot = m_developer_slots[size_t(developer_index) << 8 | number];
    return slot ? &m_developer_fields[slot - 1] : nullptr;
}

uint64_t FitDecoder::accumulate(uint16_t message, uint8_t field, uint64_t value, uint8_t bits)
{
    // Adds the wrapped difference from the last value. With 8 bits, a last value of 250 followed
    // by 4 adds (4 - 250) & 255 = 10. The first value for a message/field pair starts the total.
    uint64_t mask = bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
    for (auto& a : m_accumulated) {
        if (a.message == message && a.field == field) {
            a.value += (value - a.last) & mask;
            a.last = value;
            return a.value;
        }
    }
    m_accumulated.push_back({ message, field, value, value });
    return value;
}

void FitDecoder::seed_accumulator(uint16_t message, uint8_t field, uint64_t value)
{
    for (auto& a : m_accumulated) {
        if (a.message == message && a.field == field) {
            // Setting both the total and last makes the next compressed value's difference count
            // from this full value.
            a.value = a.last = value;
            return;
        }
    }
    m_accumulated.push_back({ message, field, value, value });
}

void FitDecoder::reset_decoder()
{
    // Only the filled slots are cleared, and the 65536-entry table stays allocated.
    for (auto& d : m_definitions)
        d.reset();
    for (auto const& d : m_developer_fields)
        m_developer_slots[size_t(d.developer_index) << 8 | d.number] = 0;
    m_developer_fields.clear();
    m_accumulated.clear();
    m_last_timestamp.reset();
    m_data_end = 0;
}

FitMessage FitDecoder::decode_message(FitDataRecord const& record, FitArena& arena)
{
    FitDefinition const& definition = *record.definition;
    ProfileMessage const* profile = definition.profile;
    FitMessage message;
    message.global = definition.global;
    if (profile)
        message.name = profile->name;

    Scratch& s = m_scratch;
    s.out.clear();
    s.raws.clear();
    s.raw_fields.clear();
    s.queue.clear();
    s.expanded.clear();

    // A compressed header's time goes first, as a field named timestamp.
    if (record.compressed_timestamp)
        s.out.push_back({ "timestamp", "s", FitValue::timestamp(int64_t(*record.compressed_timestamp) + FIT_EPOCH_UNIX) });

    // Values of a field under a profile type; an array only when it holds several.
    auto make_value = [&](uint32_t begin, uint32_t count, uint8_t base_type, ProfileType const& type,
                          double scale, double offset) -> std::optional<FitValue> {
        auto const& info = base_type_info(base_type);
        // A single value gives nothing when it is invalid. Arrays drop invalid items, except byte
        // arrays. An array gives nothing when every item is invalid, and becomes a plain value
        // when only one item remains.
        if (count == 1) {
            uint64_t raw = s.raws[begin];
            if (is_invalid(raw, info))
                return std::nullopt;
            return convert(raw, info, type, scale, offset);
        }
        // A byte array is invalid only as a whole: its single bytes are data.
        bool whole = base_type_number(base_type) == BASE_TYPE_BYTE;
        s.items.clear();
        bool any_valid = false;
        for (uint32_t i = 0; i < count; ++i) {
            uint64_t raw = s.raws[begin + i];
            bool invalid = is_invalid(raw, info);
            any_valid |= !invalid;
            if (!invalid || whole)
                s.items.push_back(convert(raw, info, type, scale, offset));
        }
        if (!any_valid || s.items.empty())
            return std::nullopt;
        if (s.items.size() == 1)
            return s.items[0];
        return FitValue::array(arena.copy(std::span<FitValue const>(s.items)));
    };

    auto read_raws = [&](std::span<uint8_t const> bytes, BaseTypeInfo const& info) -> std::pair<uint32_t, uint32_t> {
        uint32_t begin = uint32_t(s.raws.size());
        uint32_t count = uint32_t(bytes.size() / info.size);
        for (uint32_t i = 0; i < count; ++i)
            s.raws.push_back(read_unsigned(bytes.data() + i * info.size, info.size, definition.big_endian));
        return { begin, count };
    };

    for (auto const& field : definition.fields) {
        ProfileField const* pf = field.profile;
        // Fields without a profile entry, or whose size is not a whole count of values, are
        // dropped.
        if (!pf)
            continue;
        if (field.count == 0)
            continue;
        auto const& info = base_type_info(field.base_type);
        uint8_t const* bytes = record.content.data() + field.offset;
        if (info.is_string) {
            auto text = first_text({ bytes, field.size });
            if (!text.empty())
                s.out.push_back({ pf->name, pf->units, FitValue::string(store_text(text, arena)) });
            continue;
        }
        uint32_t begin = uint32_t(s.raws.size());
        uint32_t count = field.count;
        for (uint32_t i = 0; i < count; ++i)
            s.raws.push_back(read_unsigned(bytes + i * info.size, info.size, definition.big_endian));
        // raw_fields keeps every profile field with its raw values, even when they turn out
        // invalid, so sub-field references and components can use them later.
        s.raw_fields.push_back({ pf, field.base_type, begin, count });
        auto value = make_value(begin, count, field.base_type, *field.type, pf->scale, pf->offset);
        if (!value)
            continue;
        s.out.push_back({ pf->name, pf->units, *value });
        if (field.accumulate_seed) {
            // Later compressed values continue from this full value, in the
            // units of the component that accumulates into it.
            auto const* c = field.accumulate_seed;
            // The field's last value, in field units, is rescaled into the component's units. For
            // example, a field value of 12.5 with component scale 10 and offset 0 seeds 125.
            double last = raw_to_double(s.raws[begin + count - 1], info) / pf->scale - pf->offset;
            double seed = std::round((last + c->offset) * c->scale);
            if (seed >= 0 && seed < 18446744073709551616.0)
                seed_accumulator(definition.global, pf->num, uint64_t(seed));
        }
    }

    if (profile) {
        s.references.clear();
        bool referenced = false;
        for (auto const& rf : s.raw_fields) {
            if (rf.profile->sub_field_count == 0 && rf.profile->component_count == 0)
                continue;
            // The reference list is built once per message, and only if some field has sub-fields.
            // It holds the sorted (field number, first raw value) pairs of every field. A
            // sub-field applies when any of its maps matches one of these pairs.
            if (rf.profile->sub_field_count && !referenced) {
                referenced = true;
                for (auto const& ref : s.raw_fields)
                    if (ref.raw_count > 0)
                        s.references.emplace_back(uint8_t(ref.profile->num), s.raws[ref.raw_begin]);
                std::sort(s.references.begin(), s.references.end());
            }
            for (auto const& sub : sub_fields_of(*rf.profile)) {
                bool matches = false;
                for (auto const& map : maps_of(sub)) {
                    std::pair<uint8_t, uint64_t> wanted { uint8_t(map.field), uint64_t(map.value) };
                    if (std::binary_search(s.references.begin(), s.references.end(), wanted)) {
                        matches = true;
                        break;
                    }
                }
                if (!matches)
                    continue;
                // A matching sub-field adds its own value from the same raw values, and its
                // components join the queue. The parent field's components are queued as well.
                if (auto value = make_value(rf.raw_begin, rf.raw_count, rf.base_type, type_at(sub.type), sub.scale, sub.offset))
                    s.out.push_back({ sub.name, sub.units, *value });
                if (sub.component_count)
                    s.queue.push_back({ rf.raw_begin, rf.raw_count, rf.base_type, components_of(sub) });
            }
            if (rf.profile->component_count)
                s.queue.push_back({ rf.raw_begin, rf.raw_count, rf.base_type, components_of(*rf.profile) });
        }

        // Components may expand into fields that have components themselves;
        // the profile's chains are short, a bound keeps a bad table finite.
        for (size_t q = 0; q < s.queue.size() && q < 64; ++q) {
            Scratch::Expansion work = s.queue[q];
            auto const& info = base_type_info(work.base_type);
            std::span<uint64_t const> work_raws(s.raws.data() + work.raw_begin, work.raw_count);
            // A source whose raw values are all invalid expands to nothing.
            if (std::all_of(work_raws.begin(), work_raws.end(), [&](uint64_t r) { return is_invalid(r, info); }))
                continue;
            // Copied: the queue below may grow the raw values.
            uint64_t local[16];
            // At most 16 values feed the bit reader.
            size_t n = std::min<size_t>(work_raws.size(), 16);
            std::copy_n(work_raws.begin(), n, local);
            BitReader bits(std::span<uint64_t const>(local, n), info.size * 8);
            for (auto const& c : work.components) {
                // Components read upward from the low bits in order; once too few bits remain, the
                // rest are skipped.
                if (bits.available() < c.bits)
                    break;
                uint64_t v = bits.read(c.bits);
                ProfileField const* target = find_field(*profile, c.field);
                if (!target)
                    continue;
                if (c.accumulate)
                    v = accumulate(definition.global, c.field, v, c.bits);
                double value = double(v) / c.scale - c.offset;
                auto const& target_info = base_type_info(target->base_type);
                // The component's value is converted back into the target field's raw units so it
                // can be checked against the target's invalid marker. For example, component bits
                // 100 at scale 5 give 20, and a target with scale 10 stores 200.
                double target_raw = std::round((value + target->offset) * target->scale);
                // Values below zero or beyond 64 bits are dropped.
                if (!(target_raw >= 0 && target_raw < 18446744073709551616.0))
                    continue;
                uint64_t raw = uint64_t(target_raw);
                // The invalid-marker test applies only to targets narrower than 8 bytes.
                if (!(target_info.size < 8 && raw == target_info.invalid)) {
                    auto const& type = type_at(target->type);
                    FitValue out_value;
                    // Named and time types are converted from the target's raw value. Unscaled
                    // components keep their integer bits, and all others keep the scaled double.
                    if (type.kind == ProfileTypeKind::Named || type.kind == ProfileTypeKind::DateTime)
                        out_value = convert(raw, target_info, type, 1.0, 0.0);
                    else if (c.scale == 1.0 && c.offset == 0.0)
                        out_value = FitValue::unsigned_integer(v);
                    else
                        out_value = FitValue::floating(value);
                    s.expanded.push_back({ target, out_value });
                    if (target->component_count) {
                        // The target's raw value is appended so the queued entry can read its own
                        // components from it.
                        s.raws.push_back(raw);
                        s.queue.push_back({ uint32_t(s.raws.size() - 1), 1, target->base_type, components_of(*target) });
                    }
                }
                if (bits.available() == 0)
                    break;
            }
        }
        // Gather the values of each expanded field in order of first appearance.
        for (size_t i = 0; i < s.expanded.size(); ++i) {
            ProfileField const* target = s.expanded[i].target;
            if (!target)
                continue;
            // A field the message carries itself keeps its own, finer value.
            bool carried = std::any_of(s.out.begin(), s.out.end(), [&](FitField const& f) { return f.name == target->name; })
                && std::any_of(s.raw_fields.begin(), s.raw_fields.end(), [&](RawField const& rf) { return rf.profile == target; });
            s.items.clear();
            // Later entries for the same target are merged into this one and cleared, so each
            // target is emitted only once.
            for (size_t k = i; k < s.expanded.size(); ++k) {
                if (s.expanded[k].target == target) {
                    s.items.push_back(s.expanded[k].value);
                    s.expanded[k].target = nullptr;
                }
            }
            if (carried)
                continue;
            // Several values become an array only for array fields; otherwise the first value is
            // used.
            FitValue value = target->array && s.items.size() > 1
                ? FitValue::array(arena.copy(std::span<FitValue const>(s.items)))
                : s.items[0];
            s.out.push_back({ target->name, target->units, value });
        }
    }

    for (auto const& field : definition.developer_fields) {
        auto const* described = find_developer_field(field.developer_index, field.number);
        // A field whose description has not been seen is skipped: its size
        // is known from the definition, so the rest of the message stands.
        if (!described)
            continue;
        auto const& info = base_type_info(described->base_type);
        auto bytes = record.content.subspan(field.offset, field.size);
        // A field whose size is not a whole count of the described type is skipped.
        if (bytes.empty() || bytes.size() % info.size != 0)
            continue;
        if (info.is_string) {
            auto text = first_text(bytes);
            if (!text.empty())
                s.out.push_back({ described->name, described->units, FitValue::string(store_text(text, arena)) });
            continue;
        }
        auto [begin, count] = read_raws(bytes, info);
        // Developer values are converted with scale 1 and offset 0.
        if (auto value = make_value(begin, count, described->base_type, type_at(0), 1.0, 0.0))
            s.out.push_back({ described->name, described->units, *value });
    }

    // Copying the fields out of s.out lets the next call reuse the scratch buffers.
    message.fields = arena.copy(std::span<FitField const>(s.out));
    return message;
}

}
