/*
 * Puts the drills in order once, on construction, and files the index of each done one under its
 * length; the best time and the medians are computed from those lists at each call. The indices
 * point into m_drills, so they hold as long as its order stays as the constructor left it.
 */
#include "progress/history.h"

#include <algorithm>
#include <cassert>

namespace progress {

namespace {

// The place of a length in m_done, which has three entries: another length needs a case here and a
// larger array.
std::size_t slot(Length length)
{
    switch (length) {
    case Length::Short:
        return 0;
    case Length::Middle:
        return 1;
    case Length::Long:
        return 2;
    }
    return 0;
}

} // namespace

template <class T>
T lower_median(std::vector<T>& values)
{
    assert(!values.empty() && "the median of nothing");
    // Taking 1 off first picks the lower middle: four values give index 1, five give index 2. On
    // an empty vector the unsigned subtraction would wrap.
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>((values.size() - 1) / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The template's body is in this file, so a caller elsewhere can link to just the types
// instantiated here.
template int lower_median<int>(std::vector<int>&);
template std::int64_t lower_median<std::int64_t>(std::vector<std::int64_t>&);

History::History(std::vector<Drill> drills)
    : m_drills(std::move(drills))
{
    // The record comes in the order of writing, which is mostly that of beginning already.
    const auto earlier = [](const Drill& a, const Drill& b) { return a.begun < b.begun; };
    // The sort is stable, so drills begun in the same second keep the order they came in.
    if (!std::is_sorted(m_drills.begin(), m_drills.end(), earlier))
        std::stable_sort(m_drills.begin(), m_drills.end(), earlier);
    for (std::size_t i = 0; i < m_drills.size(); ++i)
        if (m_drills[i].done)
            m_done[slot(m_drills[i].length)].push_back(i);
}

const std::vector<std::size_t>& History::done(Length length) const { return m_done[slot(length)]; }

std::optional<std::size_t> History::best(Length length) const
{
    std::optional<std::size_t> best;
    // The strict comparison leaves the earlier of two equal times in place, as the indices run
    // oldest first.
    for (std::size_t i : done(length))
        if (!best || m_drills[i].seconds < m_drills[*best].seconds)
            best = i;
    return best;
}

std::optional<int> History::median_of_last(Length length, std::size_t count) const
{
    const auto& sheets = done(length);
    if (sheets.empty())
        return std::nullopt;
    std::vector<int> seconds;
    // Ten sheets and a `count` of 7 start at 3. Comparing before subtracting keeps the unsigned
    // difference from wrapping; `count` must be at least 1, since lower_median takes no empty
    // list.
    for (std::size_t k = sheets.size() > count ? sheets.size() - count : 0; k < sheets.size(); ++k)
        seconds.push_back(m_drills[sheets[k]].seconds);
    return lower_median(seconds);
}

} // namespace progress
