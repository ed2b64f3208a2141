#pragma once

// The run time's arithmetic. `Integer` is a 16-bit and `Long` a 32-bit signed integer whose
// operations detect overflow, and `Array` is a fixed-bounds array whose subscripts are checked.
// Every fault raises a `RuntimeError` with the run time's error number, so nothing that the
// event procedures compute is ever undefined behaviour.

#include <compare>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace rt {

// The run-time errors that the event procedures can raise.
enum class ErrorCode : int {
    InvalidProcedureCall = 5,
    Overflow = 6,
    SubscriptOutOfRange = 9,
    InvalidPropertyValue = 380,
    InvalidRowValue = 30009,
    InvalidColValue = 30010,
};

class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(ErrorCode code);
    ErrorCode code() const { return m_code; }

private:
    ErrorCode m_code;
};

[[noreturn]] void raise(ErrorCode code);

// Narrows a wide value into T, raising Overflow when it does not fit.
template <class T>
constexpr T checked_narrow(std::int64_t v)
{
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
        raise(ErrorCode::Overflow);
    return static_cast<T>(v);
}

// A checked signed integer of the width of Rep. Both widths share this one template; the
// aliases below give them the names the event procedures use.
template <class Rep>
class Checked {
public:
    constexpr Checked() = default;
    // Implicit from plain integers so that constants read naturally (`headerIndex <= 10`);
    // a value that does not fit raises Overflow.
    constexpr Checked(std::int64_t v) // NOLINT(google-explicit-constructor)
        : m_value(checked_narrow<Rep>(v))
    {
    }
    // A narrower checked integer widens without a check.
    template <class Narrow>
        requires(sizeof(Narrow) < sizeof(Rep))
    constexpr Checked(Checked<Narrow> n) // NOLINT(google-explicit-constructor)
        : m_value(n.value())
    {
    }

    constexpr Rep value() const { return m_value; }

    friend constexpr Checked operator+(Checked a, Checked b) { return Checked(std::int64_t { a.m_value } + b.m_value); }
    friend constexpr Checked operator-(Checked a, Checked b) { return Checked(std::int64_t { a.m_value } - b.m_value); }
    friend constexpr Checked operator*(Checked a, Checked b) { return Checked(std::int64_t { a.m_value } * b.m_value); }
    constexpr Checked& operator+=(Checked b) { return *this = *this + b; }
    friend constexpr bool operator==(Checked, Checked) = default;
    friend constexpr auto operator<=>(Checked, Checked) = default;

    static constexpr Rep max() { return std::numeric_limits<Rep>::max(); }

private:
    Rep m_value { 0 };
};

using Integer = Checked<std::int16_t>;
using Long = Checked<std::int32_t>;

// Narrows a Long to an Integer, raising Overflow when it does not fit.
constexpr Integer CInt(Long v) { return Integer(v.value()); }

// An array with the fixed bounds Lo to Hi, indexed with parentheses as the event procedures
// write it; an index outside the bounds raises SubscriptOutOfRange.
template <class T, int Lo, int Hi>
class Array {
public:
    static constexpr bool in_bounds(Long i) { return i.value() >= Lo && i.value() <= Hi; }

    T& operator()(Long i)
    {
        check(i);
        return m_items[static_cast<std::size_t>(i.value() - Lo)];
    }
    const T& operator()(Long i) const
    {
        check(i);
        return m_items[static_cast<std::size_t>(i.value() - Lo)];
    }

private:
    static void check(Long i)
    {
        if (!in_bounds(i))
            raise(ErrorCode::SubscriptOutOfRange);
    }
    T m_items[Hi - Lo + 1] {};
};

} // namespace rt
