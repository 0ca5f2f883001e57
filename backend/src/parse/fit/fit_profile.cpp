/*
 * Looks up entries in the generated FIT profile tables: messages by global number, fields by field
 * number and type values by value, each by binary search, plus slices of the shared field,
 * component, sub-field and map arrays. The slices are defined by the begin and count that each
 * record stores.
 */
#include "parse/fit/fit_profile.h"

#include <algorithm>

namespace tl::fit {

ProfileMessage const* find_message(uint16_t global_number)
{
    // The binary search assumes the messages are sorted by ascending number; an absent number
    // yields null rather than a neighbour.
    auto messages = profile_tables().messages;
    auto it = std::lower_bound(messages.begin(), messages.end(), global_number,
        [](ProfileMessage const& m, uint16_t n) { return m.num < n; });
    if (it == messages.end() || it->num != global_number)
        return nullptr;
    return &*it;
}

std::span<ProfileField const> fields_of(ProfileMessage const& message)
{
    return profile_tables().fields.subspan(message.field_begin, message.field_count);
}

ProfileField const* find_field(ProfileMessage const& message, uint8_t field_number)
{
    auto fields = fields_of(message);
    // Fields of a message must be sorted by field number within their slice for this search.
    auto it = std::lower_bound(fields.begin(), fields.end(), field_number,
        [](ProfileField const& f, uint8_t n) { return f.num < n; });
    if (it == fields.end() || it->num != field_number)
        return nullptr;
    return &*it;
}

std::span<ProfileComponent const> components_of(ProfileField const& field)
{
    return profile_tables().components.subspan(field.component_begin, field.component_count);
}

std::span<ProfileComponent const> components_of(ProfileSubField const& field)
{
    return profile_tables().components.subspan(field.component_begin, field.component_count);
}

std::span<ProfileSubField const> sub_fields_of(ProfileField const& field)
{
    return profile_tables().sub_fields.subspan(field.sub_field_begin, field.sub_field_count);
}

std::span<ProfileSubFieldMap const> maps_of(ProfileSubField const& field)
{
    return profile_tables().sub_field_maps.subspan(field.map_begin, field.map_count);
}

ProfileType const& type_at(uint16_t index)
{
    // The index is not checked here; it must be one the types table holds.
    return profile_tables().types[index];
}

std::optional<std::string_view> type_value_name(ProfileType const& type, uint64_t value)
{
    auto values = profile_tables().type_values.subspan(type.value_begin, type.value_count);
    // Values of one type must be sorted ascending; an unnamed value gives nullopt.
    auto it = std::lower_bound(values.begin(), values.end(), value,
        [](ProfileTypeValue const& v, uint64_t n) { return v.value < n; });
    if (it == values.end() || it->value != value)
        return std::nullopt;
    return it->name;
}

}
