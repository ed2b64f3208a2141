#pragma once

// The record of drills as the Progress window reads it: every drill, oldest first, and for each
// length the sheets that were done, from which the chart and the summary are computed. It holds
// values only; nothing here reads a clock or a file.

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "progress/drills.h"

namespace progress {

// The lower median: the middle value of an odd count, the lower of the two middle ones of an
// even count. It is always one of the values, so a median of whole seconds is whole seconds.
// `values` is reordered; it must not be empty.
template <class T>
T lower_median(std::vector<T>& values);

class History {
public:
    History() = default;
    // Takes the drills in any order; they are kept by the moment they began, oldest first.
    explicit History(std::vector<Drill> drills);

    const std::vector<Drill>& drills() const { return m_drills; }
    bool empty() const { return m_drills.empty(); }

    // The done sheets of `length`, as indices into drills(), oldest first.
    const std::vector<std::size_t>& done(Length length) const;
    // The fastest done sheet of `length`; of equal times the earliest.
    std::optional<std::size_t> best(Length length) const;
    // The lower median of the seconds of the last `count` done sheets of `length` (of all of
    // them while there are fewer); none before the first.
    std::optional<int> median_of_last(Length length, std::size_t count) const;

private:
    std::vector<Drill> m_drills;
    std::array<std::vector<std::size_t>, 3> m_done;
};

// How many sheets the trend and the summary take the median of.
inline constexpr std::size_t trend_sheets = 7;

} // namespace progress
