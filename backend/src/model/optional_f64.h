/*
 * Stores an optional double in one double. Absence is a single reserved bit pattern, and every NaN
 * passed to a constructor or assignment is rewritten so that it can never match that pattern.
 * Presence is tested by comparing raw bits. Conversions to and from std::optional<double> let it
 * stand where the standard type is expected, and the comparisons all go through that conversion.
 */
#pragma once

#include <bit>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>

namespace tl {

// An optional double in 8 bytes instead of 16: absence is one reserved
// signalling-NaN bit pattern, which no arithmetic produces. Present NaNs are
// stored as the quiet NaN, so a value is never mistaken for absence. Behaves
// like std::optional<double>; samples carry two dozen of these.
class OptionalF64 {
public:
    constexpr OptionalF64() noexcept = default;
    // Relies on the member initializer below, so it starts absent just like the default
    // constructor.
    constexpr OptionalF64(std::nullopt_t) noexcept { }
    constexpr OptionalF64(double value) noexcept
        : m_value(store(value))
    {
    }
    constexpr OptionalF64(std::optional<double> value) noexcept
        : m_value(value ? store(*value) : absent())
    {
    }

    constexpr OptionalF64& operator=(std::nullopt_t) noexcept
    {
        m_value = absent();
        return *this;
    }
    constexpr OptionalF64& operator=(double value) noexcept
    {
        m_value = store(value);
        return *this;
    }

    // Compares bits, not values: the absent pattern is a NaN, and NaN compares unequal to
    // everything, itself included, so m_value == absent() would always be false.
    constexpr bool has_value() const noexcept { return std::bit_cast<uint64_t>(m_value) != absent_bits; }
    constexpr explicit operator bool() const noexcept { return has_value(); }
    // Unchecked, as with std::optional: on an absent value this yields the reserved NaN. Writes
    // through the mutable overload skip store(), so they can set any bits.
    constexpr double const& operator*() const noexcept { return m_value; }
    constexpr double& operator*() noexcept { return m_value; }
    constexpr double value() const
    {
        if (!has_value())
            throw std::bad_optional_access();
        return m_value;
    }
    constexpr double value_or(double fallback) const noexcept { return has_value() ? m_value : fallback; }
    constexpr void reset() noexcept { m_value = absent(); }
    constexpr operator std::optional<double>() const noexcept
    {
        return has_value() ? std::optional<double>(m_value) : std::nullopt;
    }

    // Goes through std::optional<double>, so two absent values are equal and two present NaNs are
    // not.
    friend constexpr bool operator==(OptionalF64 a, OptionalF64 b) noexcept
    {
        return std::optional<double>(a) == std::optional<double>(b);
    }
    friend constexpr bool operator==(OptionalF64 a, std::optional<double> const& b) noexcept
    {
        return std::optional<double>(a) == b;
    }
    friend constexpr bool operator==(OptionalF64 a, std::nullopt_t) noexcept { return !a.has_value(); }
    // A present NaN never equals any double, since *a == b is false for NaN.
    friend constexpr bool operator==(OptionalF64 a, double b) noexcept { return a.has_value() && *a == b; }

private:
    static constexpr uint64_t absent_bits = 0x7FF4'0000'A85E'0001ull;
    static constexpr double absent() noexcept { return std::bit_cast<double>(absent_bits); }

    // value != value holds only for NaN. Any NaN, whatever its payload and including the absent
    // pattern itself, becomes the standard quiet NaN, so assigning a NaN always gives a present
    // value.
    static constexpr double store(double value) noexcept
    {
        return value != value ? std::numeric_limits<double>::quiet_NaN() : value;
    }

    double m_value = absent();
};

// Guards the point of the class: it must stay exactly one double wide.
static_assert(sizeof(OptionalF64) == 8);

}
