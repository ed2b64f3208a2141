#include "progress/chart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "progress/words.h"

namespace progress {

namespace {

// The width of a text of `chars` characters at font size `size`: an estimate on the wide side
// of a sans-serif face's digits and letters, enough to keep labels apart.
double text_width(std::size_t chars, double size) { return static_cast<double>(chars) * size * 0.62; }

double local_days(const Drill& drill) { return static_cast<double>(drill.begun + drill.offset) / 86400.0; }

// The step of the seconds axis: 1, 2 or 5 times a power of ten, the smallest whose ticks are at
// least `room` pixels apart over `height` pixels; the axis ends at the tick at or above `most`.
struct Scale {
    int step { 1 };
    int top { 1 };
};
Scale seconds_scale(int most, double height, double room)
{
    most = std::max(most, 1);
    for (long long power = 1;; power *= 10)
        for (int factor : { 1, 2, 5 }) {
            const long long step = factor * power;
            const long long top = (most + step - 1) / step * step;
            if (static_cast<double>(top / step) * room <= height || step >= most)
                return { static_cast<int>(step), static_cast<int>(top) };
        }
}

// The step of the days axis, in days: the smallest of a day, two, a week, a fortnight, four
// weeks, or a multiple of 13 weeks whose labels, `label` pixels wide, fit `per_day` apart.
std::int64_t day_step(double per_day, double label)
{
    for (std::int64_t step : { 1, 2, 7, 14, 28 })
        if (static_cast<double>(step) * per_day >= label)
            return step;
    std::int64_t step = 91;
    while (static_cast<double>(step) * per_day < label)
        step += 91;
    return step;
}

} // namespace

DisplayList chart(const History& history, Length length, double width, double height, double scale, const Palette& palette)
{
    DisplayList list { width, height, palette.back, {} };
    auto& items = list.items;
    const double font = 12 * scale;
    const auto& sheets = history.done(length);
    const auto& drills = history.drills();
    if (sheets.empty()) {
        items.push_back(Text { width / 2, height / 2, std::string("No ") + length_name(length) + " sheet done yet.", palette.text, font, Anchor::Middle });
        return list;
    }

    int most = 0;
    for (std::size_t i : sheets)
        most = std::max(most, drills[i].seconds);
    const double first_day = std::floor(local_days(drills[sheets.front()]));
    const double last_day = std::floor(local_days(drills[sheets.back()])) + 1;
    const bool years = last_day - first_day > 330;

    // The frame of the plot: room for the seconds' labels at the left, the legend above, the
    // days' labels and the axis's name below.
    const std::size_t label_chars = std::to_string(most).size() + 2;
    const double left = std::max(text_width(label_chars, font), text_width(std::string(chart_y_words).size(), font) / 2) + 10 * scale;
    const double top = font * 2.4;
    const double right = width - std::max(16 * scale, text_width(6, font) / 2);
    const double bottom = height - font * 3.4;
    const double plot_w = right - left, plot_h = bottom - top;
    if (plot_w < 20 * scale || plot_h < 20 * scale)
        return list;

    const Scale y_scale = seconds_scale(most, plot_h, font * 2.2);
    const auto y_of = [&](double seconds) { return bottom - seconds / y_scale.top * plot_h; };
    const double per_day = plot_w / (last_day - first_day);
    const auto x_of = [&](double days) { return left + (days - first_day) * per_day; };

    // The grid and the seconds' ticks.
    for (int s = 0; s <= y_scale.top; s += y_scale.step) {
        const double y = y_of(s);
        if (s > 0)
            items.push_back(Line { left, y, right, y, scale, palette.grid });
        items.push_back(Line { left - 4 * scale, y, left, y, scale, palette.axis });
        items.push_back(Text { left - 6 * scale, y, std::to_string(s), palette.text, font, Anchor::End });
    }
    // The days' ticks, each labelled with its date.
    const double label_w = text_width(years ? 11 : 6, font) + 12 * scale;
    const std::int64_t step = day_step(per_day, label_w);
    const auto day0 = static_cast<std::int64_t>(first_day), day_end = static_cast<std::int64_t>(last_day);
    for (std::int64_t day = day0; day <= day_end; day += step) {
        const double x = x_of(static_cast<double>(day));
        items.push_back(Line { x, bottom, x, bottom + 4 * scale, scale, palette.axis });
        // A label centred on the tick, or on the middle of a single day.
        const double at = step == 1 && day < day_end ? x + per_day / 2 : x;
        if (at + text_width(years ? 11 : 6, font) / 2 > width)
            continue;
        std::string label = day_month(day * 86400, 0);
        if (years)
            label += " " + date_time(day * 86400, 0).substr(0, 4);
        if (step > 1 || day < day_end)
            items.push_back(Text { at, bottom + font * 1.1, label, palette.text, font, Anchor::Middle });
    }
    items.push_back(Line { left, top, left, bottom, scale, palette.axis });
    items.push_back(Line { left, bottom, right, bottom, scale, palette.axis });
    items.push_back(Text { left + plot_w / 2, height - font * 0.8, chart_x_words, palette.text, font, Anchor::Middle });
    items.push_back(Text { 4 * scale, font * 0.9, chart_y_words, palette.text, font, Anchor::Start });

    // The sheets: one mark for each pixel that any falls on, so that a record of a hundred
    // thousand sheets costs a front-end no more than the plot's area.
    const double dot = 5 * scale;
    std::vector<std::uint8_t> column(static_cast<std::size_t>(plot_h) + 2);
    long long column_x = -1;
    for (std::size_t i : sheets) {
        const double x = x_of(local_days(drills[i])), y = y_of(drills[i].seconds);
        const auto px = std::llround(x);
        const auto py = static_cast<std::size_t>(std::clamp(std::llround(y - top), 0LL, static_cast<long long>(column.size() - 1)));
        if (px != column_x) {
            std::fill(column.begin(), column.end(), 0);
            column_x = px;
        }
        if (column[py])
            continue;
        column[py] = 1;
        items.push_back(Box { x - dot / 2, y - dot / 2, dot, dot, palette.point, std::nullopt, 1 });
    }

    // The trend: at each sheet the median of it and the six before it, one vertex for each
    // column of pixels (the last sheet's in it).
    std::vector<std::pair<double, double>> trend;
    std::vector<int> window;
    for (std::size_t k = 0; k < sheets.size(); ++k) {
        window.clear();
        for (std::size_t j = k + 1 > trend_sheets ? k + 1 - trend_sheets : 0; j <= k; ++j)
            window.push_back(drills[sheets[j]].seconds);
        const double x = x_of(local_days(drills[sheets[k]]));
        const double y = y_of(lower_median(window));
        if (!trend.empty() && std::llround(trend.back().first) == std::llround(x))
            trend.back() = { x, y };
        else
            trend.emplace_back(x, y);
    }
    for (std::size_t k = 1; k < trend.size(); ++k)
        items.push_back(Line { trend[k - 1].first, trend[k - 1].second, trend[k].first, trend[k].second, 2 * scale, palette.trend });

    // The best time: a frame around its mark, and its figure beside it.
    const Drill& best = drills[*history.best(length)];
    const double bx = x_of(local_days(best)), by = y_of(best.seconds), ring = 13 * scale;
    items.push_back(Box { bx - ring / 2, by - ring / 2, ring, ring, std::nullopt, palette.best, 2 * scale });
    const std::string best_label = std::string(chart_best_words) + " " + std::to_string(best.seconds) + " s";
    const bool room_right = bx + ring + text_width(best_label.size(), font) < width;
    items.push_back(Text { room_right ? bx + ring : bx - ring, std::max(by + font, top + font / 2), best_label, palette.text, font,
        room_right ? Anchor::Start : Anchor::End });

    // The legend, above the plot at its right.
    double x = right;
    const double ly = font * 0.9;
    auto legend = [&](const char* words) {
        x -= text_width(std::string(words).size(), font);
        items.push_back(Text { x, ly, words, palette.text, font, Anchor::Start });
        x -= 6 * scale;
    };
    legend(chart_best_words);
    items.push_back(Box { x - ring, ly - ring / 2, ring, ring, std::nullopt, palette.best, 2 * scale });
    x -= ring + 14 * scale;
    legend(chart_trend_words);
    items.push_back(Line { x - 18 * scale, ly, x, ly, 2 * scale, palette.trend });
    x -= 18 * scale + 14 * scale;
    legend(chart_sheet_words);
    items.push_back(Box { x - dot, ly - dot / 2, dot, dot, palette.point, std::nullopt, 1 });
    return list;
}

std::string chart_words(const History& history, Length length)
{
    const auto& sheets = history.done(length);
    if (sheets.empty())
        return std::string("No ") + length_name(length) + " sheet done yet.";
    const Drill& first = history.drills()[sheets.front()];
    const Drill& last = history.drills()[sheets.back()];
    const Drill& best = history.drills()[*history.best(length)];
    const std::size_t last_n = std::min(sheets.size(), trend_sheets);
    return "Seconds of " + std::to_string(sheets.size()) + " " + length_name(length) + (sheets.size() == 1 ? " sheet" : " sheets")
        + " from " + day_month(first.begun, first.offset) + " to " + day_month(last.begun, last.offset) + ". Best "
        + std::to_string(best.seconds) + " s, median of the last " + std::to_string(last_n) + " "
        + std::to_string(*history.median_of_last(length, trend_sheets)) + " s. The list of drills holds every time.";
}

} // namespace progress
