#pragma once

// Decoded FIT messages. Texts, arrays and field lists live in a FitArena
// owned by whoever keeps the messages, so a message is a few plain words.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tl::fit {

// Unix second of the FIT epoch, 1989-12-31T00:00:00Z.
constexpr int64_t FIT_EPOCH_UNIX = 631065600;

enum class FitValueKind : uint8_t { Timestamp, Signed, Unsigned, Float, Text, Array };

struct FitValue {
    FitValueKind kind = FitValueKind::Unsigned;
    uint32_t size = 0; // text bytes or array items
    union {
        int64_t i; // Signed; Timestamp: Unix seconds
        uint64_t u;
        double f;
        char const* text;
        FitValue const* items;
    };

    FitValue() : u(0) { }
    static FitValue timestamp(int64_t unix_seconds) { FitValue v; v.kind = FitValueKind::Timestamp; v.i = unix_seconds; return v; }
    static FitValue signed_integer(int64_t x) { FitValue v; v.kind = FitValueKind::Signed; v.i = x; return v; }
    static FitValue unsigned_integer(uint64_t x) { FitValue v; v.kind = FitValueKind::Unsigned; v.u = x; return v; }
    static FitValue floating(double x) { FitValue v; v.kind = FitValueKind::Float; v.f = x; return v; }
    static FitValue string(std::string_view s) { FitValue v; v.kind = FitValueKind::Text; v.text = s.data(); v.size = uint32_t(s.size()); return v; }
    static FitValue array(std::span<FitValue const> items) { FitValue v; v.kind = FitValueKind::Array; v.items = items.data(); v.size = uint32_t(items.size()); return v; }

    std::string_view as_text() const { return kind == FitValueKind::Text ? std::string_view(text, size) : std::string_view(); }
    std::span<FitValue const> as_array() const { return kind == FitValueKind::Array ? std::span(items, size) : std::span<FitValue const>(); }
};

struct FitField {
    std::string_view name;
    std::string_view units;
    FitValue value;
};

struct FitMessage {
    uint16_t global = 0;
    std::string_view name;
    std::span<FitField const> fields;

    // The first field of that exact name.
    FitValue const* field(std::string_view field_name) const
    {
        for (auto const& f : fields)
            if (f.name == field_name)
                return &f.value;
        return nullptr;
    }
};

// An integer or float as a 64-bit float; texts, time stamps and arrays are no number.
inline std::optional<double> numeric_value(FitValue const& value)
{
    switch (value.kind) {
    case FitValueKind::Signed:
        return double(value.i);
    case FitValueKind::Unsigned:
        return double(value.u);
    case FitValueKind::Float:
        return value.f;
    default:
        return std::nullopt;
    }
}

// Whole seconds of a time stamp since 1970-01-01T00:00:00Z.
inline std::optional<int64_t> unix_seconds(FitValue const& value)
{
    if (value.kind != FitValueKind::Timestamp)
        return std::nullopt;
    return value.i;
}

// Bump allocator for trivially destructible data; freed as a whole.
class FitArena {
public:
    template<typename T>
    T* allocate(size_t count)
    {
        static_assert(std::is_trivially_destructible_v<T>);
        void* p = allocate_bytes(count * sizeof(T), alignof(T));
        return static_cast<T*>(p);
    }
    std::string_view copy(std::string_view text);
    // Forgets everything allocated, keeping the first block for reuse.
    void reset();
    template<typename T>
    std::span<T const> copy(std::span<T const> items)
    {
        if (items.empty())
            return {};
        T* p = allocate<T>(items.size());
        std::uninitialized_copy(items.begin(), items.end(), p);
        return { p, items.size() };
    }

private:
    void* allocate_bytes(size_t size, size_t align);

    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::byte* m_cursor = nullptr;
    size_t m_left = 0;
    size_t m_first_size = 0;
};

}
