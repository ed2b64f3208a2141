// The Progress window's rules (progress/): the summary's words, the table of facts, the list of
// drills and the chart's display list, on a small record whose figures are worked out by hand.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "progress/chart.h"
#include "progress/factgrid.h"
#include "progress/facts.h"
#include "progress/from_record.h"
#include "progress/words.h"

using namespace progress;

namespace {

// One hour in seconds, the offset east of UTC that the test drills carry. Local dates and UTC
// dates differ for a drill begun between midnight and one o'clock.
constexpr std::int32_t cet = 3600;

// The UTC moment of a local time at `offset`.
std::int64_t at(int y, unsigned m, unsigned d, int hour, int minute, std::int32_t offset = cet)
{
    namespace c = std::chrono;
    // Counts whole days from 1 January 1970, negative before it: 31 December 1969 is day -1.
    const auto days = c::sys_days { c::year { y } / c::month { m } / c::day { d } }.time_since_epoch().count();
    // The offset is taken off because local time runs ahead of UTC east of Greenwich: 00:30 at
    // 3600 becomes 23:30 of the day before. The day count is widened to 64 bits before the
    // multiplication, so a far date cannot overflow.
    return static_cast<std::int64_t>(days) * 86400 + hour * 3600 + minute * 60 - offset;
}

// Builds a drill whose total of wrong answers is summed from its own answers, so the two cannot
// disagree in a test. The offset stored is cet, whatever offset the moment was made with.
Drill sheet(std::int64_t begun, Length length, int seconds, bool done = true, std::vector<Answer> answers = {})
{
    // The answers are moved into the drill here, so the loop below must read drill.answers; the
    // parameter no longer holds them.
    Drill drill { begun, cet, length, seconds, done, 0, std::move(answers) };
    for (const Answer& answer : drill.answers)
        drill.wrong += static_cast<int>(answer.wrong.size());
    return drill;
}

// 10:00 local time on 19 December. Its offset matters as much as its moment, since it decides
// which local day counts as today.
const Moment now { at(2026, 12, 19, 10, 0), cet };

// Seven done Short sheets: 60 52 41 50 47 45 41 seconds. The best is the first 41 (18 Dec, the
// later 41 only equals it); the median of the last seven is 47. Three of them are on 19 Dec,
// local time: the one at 00:30 is still 18 Dec in UTC. A Short sheet left unfinished and a
// Middle sheet count for neither the chart nor the summary of Short.
History fixture()
{
    // The sheets are handed over out of time order, the one of 09:30 first, so the tests on order
    // and on the last sheets hold only if History puts them in order itself.
    return History({
        sheet(at(2026, 12, 19, 9, 30), Length::Short, 41, true,
            { { 7, 8, 3200, { "14" } }, { 7, 8, 3000, {} }, { 7, 8, 2800, {} }, { 9, 6, 2900, {} }, { 9, 6, 3100, {} }, { 3, 4, 900, {} },
                { 2, 2, std::nullopt, { "5", "3" } } }),
        sheet(at(2026, 12, 15, 9, 0), Length::Short, 60),
        sheet(at(2026, 12, 16, 9, 0), Length::Short, 52),
        sheet(at(2026, 12, 18, 20, 0), Length::Short, 41),
        sheet(at(2026, 12, 18, 23, 30), Length::Short, 50),
        sheet(at(2026, 12, 19, 0, 30), Length::Short, 47),
        sheet(at(2026, 12, 19, 8, 0), Length::Short, 45),
        sheet(at(2026, 12, 19, 9, 45), Length::Short, 20, false, { { 1, 1, 700, { "3" } } }),
        sheet(at(2026, 12, 19, 9, 50), Length::Middle, 90),
        // Forty days ago: outside the table of facts.
        sheet(at(2026, 11, 9, 9, 0), Length::Long, 300, false, { { 3, 4, 9000, { "1", "2" } } }),
    });
}

} // namespace

// Pins the whole sentence, plurals included, for a length with many sheets, with one, and with
// none done.
TEST(progress_summary, words_of_a_record)
{
    const History history = fixture();
    // Sorted, the seven times are 41 41 45 47 50 52 60, and the fourth is the median. The
    // unfinished sheet of 20 seconds would be the best if it counted.
    EXPECT_EQ(summary(history, Length::Short, now), "Short: best 41 s (18 Dec). Last 7 sheets: median 47 s. Today: 3 sheets.");
    // A single sheet has no median to speak of: the words turn to "Last sheet" and "1 sheet".
    EXPECT_EQ(summary(history, Length::Middle, now), "Middle: best 90 s (19 Dec). Last sheet: 90 s. Today: 1 sheet.");
    // The only Long sheet is unfinished, so it counts as none done.
    EXPECT_EQ(summary(history, Length::Long, now), "Long: no sheet done yet. Today: 0 sheets.");
    // A day later nothing was played today; of two sheets the lower middle one is the median.
    const Moment tomorrow { now.utc + 86400, cet };
    // Sorted, the two are 44 and 50, and with an even count the lower middle one, 44, is taken
    // instead of their mean, 47.
    EXPECT_EQ(summary(History({ sheet(now.utc - 60, Length::Short, 50), sheet(now.utc - 30, Length::Short, 44) }), Length::Short, tomorrow),
        "Short: best 44 s (19 Dec). Last 2 sheets: median 44 s. Today: 0 sheets.");
}

TEST(progress_summary, dates_are_local_to_each_drill)
{
    // 23:30 UTC is the next day east of Greenwich and the same day west of it.
    const std::int64_t late = at(2026, 12, 31, 23, 30, 0);
    // An hour added to 23:30 crosses midnight, and here the month and the year as well.
    EXPECT_EQ(day_month(late, 3600), "1 Jan");
    EXPECT_EQ(date_time(late, 3600), "2027-01-01 00:30");
    EXPECT_EQ(date_time(late, -5 * 3600), "2026-12-31 18:30");
    // This moment is -60 seconds. The day must be rounded down to -1; a division that cuts towards
    // zero would give day 0, 1 January 1970.
    EXPECT_EQ(date_time(at(1969, 12, 31, 23, 59, 0), 0), "1969-12-31 23:59");
}

TEST(progress_summary, comparison_with_the_best_before)
{
    // The record compared with stands for the one before the new sheet, so the time passed in is
    // not among its drills.
    const History before = fixture();
    EXPECT_EQ(comparison(before, Length::Short, 47), "Your best on Short: 41.");
    // Equalling the best is no new best: only a strictly lower time, as 40 against 41 below,
    // changes the words.
    EXPECT_EQ(comparison(before, Length::Short, 41), "Your best on Short: 41.");
    EXPECT_EQ(comparison(before, Length::Short, 40), "A new best on Short: the best was 41.");
    EXPECT_EQ(comparison(before, Length::Long, 200), ""); // the Long sheet before was not done
}

TEST(progress_summary, notice_and_empty_state)
{
    // The detail goes in brackets after the failure. When it is empty, as in the next case, the
    // brackets go too, and with no trouble at all the detail is ignored.
    EXPECT_EQ(notice(Trouble::CannotRead, "file is not a database"),
        "Numora cannot read its record (file is not a database). The drills of this session are kept until Numora closes.");
    EXPECT_EQ(notice(Trouble::CannotWrite, ""), "Numora cannot write its record. The drills of this session are kept until Numora closes.");
    EXPECT_EQ(notice(Trouble::None, "whatever"), "");
    EXPECT_EQ(export_failed("disk full"), "The record could not be exported: disk full.");
    EXPECT_EQ(exported("/home/ann/d.csv", "/home/ann/d-answers.csv"),
        "The drills are in /home/ann/d.csv, their answers in /home/ann/d-answers.csv.");
    // A record without drills must still give a complete sentence, since it is what a first start
    // shows.
    const History none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(summary(none, Length::Short, now), "Short: no sheet done yet. Today: 0 sheets.");
}

TEST(progress_list, newest_first_with_every_drill)
{
    const History history = fixture();
    // The list holds unfinished sheets and every length, unlike the summary, which counts the done
    // sheets of one length. The check must stop the test, because rows up to index 9 are read
    // below.
    ASSERT_EQ(history.drills().size(), 10u);
    // Row 0 is the latest drill by time, not the first one handed to History.
    const DrillRow newest = drill_row(history, 0);
    EXPECT_EQ(newest.when, "2026-12-19 09:50");
    EXPECT_EQ(newest.length, "Middle");
    const DrillRow unfinished = drill_row(history, 1);
    EXPECT_EQ(unfinished.when, "2026-12-19 09:45");
    EXPECT_EQ(unfinished.length, "Short");
    EXPECT_EQ(unfinished.seconds, "20");
    EXPECT_EQ(unfinished.wrong, "1");
    EXPECT_EQ(unfinished.done, "not done");
    EXPECT_EQ(drill_row(history, 2).wrong, "3"); // 14 in 7 + 8, then 5 and 3 in 2 + 2
    EXPECT_EQ(drill_row(history, 9).when, "2026-11-09 09:00");
}

TEST(progress_facts, medians_wrong_answers_and_bands_of_the_last_30_days)
{
    // The table gathers answers from all lengths, from done and unfinished sheets alike, and
    // leaves out drills older than its thirty days.
    const FactTable table = fact_table(fixture(), now, palette(Theme::Light));
    // The row digit comes first. 8 + 7 is a cell of its own and takes nothing from the answers to
    // 7 + 8.
    const FactCell& hard = table.cell(7, 8); // 3200 3000 2800: median 3.0 s, one wrong
    EXPECT_EQ(hard.median_ms, 3000);
    // An answer with a time was got right in the end, even after a wrong try: the 3200 ms one
    // followed a wrong 14, and counts both as right and as one wrong.
    EXPECT_EQ(hard.right, 3);
    EXPECT_EQ(hard.figure, "3.0");
    EXPECT_EQ(hard.wrong_text, "1 wrong");
    EXPECT_EQ(hard.spoken, "7 + 8: 3.0 s, 1 wrong");
    // 3000 ms lies exactly on a limit and belongs to the slower band, since a band includes its
    // lower end.
    EXPECT_EQ(hard.look.back, palette(Theme::Light).bands[4].back); // 3 to 5 s

    EXPECT_EQ(table.cell(9, 6).median_ms, 2900); // the lower of 2900 and 3100
    EXPECT_EQ(table.cell(9, 6).spoken, "9 + 6: 2.9 s");
    // 3 + 4 counts only this month's 900 ms, not the 9000 ms forty days ago, nor its wrong ones.
    EXPECT_EQ(table.cell(3, 4).median_ms, 900);
    // The two wrong tries on this sum belong to the old Long sheet, so they drop out together with
    // its time.
    EXPECT_EQ(table.cell(3, 4).wrong, 0);
    EXPECT_EQ(table.cell(3, 4).look.back, palette(Theme::Light).bands[0].back);
    // An unfinished sheet's answers count too.
    EXPECT_EQ(table.cell(1, 1).median_ms, 700);
    EXPECT_EQ(table.cell(1, 1).wrong, 1);

    // 2 + 2 was answered wrongly twice and never rightly. It has no median and looks like an empty
    // cell, yet its spoken words still give the wrong tries, which sets it apart from 5 + 5, never
    // asked.
    const FactCell& never = table.cell(2, 2);
    EXPECT_FALSE(never.median_ms);
    EXPECT_EQ(never.figure, "–");
    EXPECT_EQ(never.spoken, "2 + 2: no right answer yet, 2 wrong");
    EXPECT_EQ(never.look.back, palette(Theme::Light).empty_cell);
    EXPECT_EQ(table.cell(5, 5).spoken, "5 + 5: no answer yet");

    // Only four sums have a median, so the list is shorter than five. 2 + 2 is not among them, as
    // it has no time to rank by.
    EXPECT_EQ(slowest_words(table), "Slowest: 7 + 8 (3.0 s), 9 + 6 (2.9 s), 3 + 4 (0.9 s), 1 + 1 (0.7 s).");
    // A table kept by a front-end is a copy: the slowest sums go with it (they once pointed
    // into the table they were computed in).
    FactTable kept;
    kept = fact_table(fixture(), now, palette(Theme::Light));
    EXPECT_EQ(slowest_words(kept), slowest_words(table));
    EXPECT_EQ(slowest_words(fact_table(History(), now, palette(Theme::Light))), "Slowest: none yet.");
}

// Eleven sums compete for five places, and ten of them share the median of 2.0 s, so the order
// rests on the rules for ties.
TEST(progress_facts, five_slowest_ties_go_to_more_wrong_answers)
{
    std::vector<Answer> answers;
    // Nine sums with equal times and no wrong answer: among themselves they keep the order of
    // their column digits, and 4 + 4 to 4 + 9 fall off the list.
    for (int c = 1; c <= 9; ++c)
        answers.push_back({ 4, c, 2000, {} });
    // Added after the nine but listed before them: the time is the same, and the one wrong answer
    // decides.
    answers.push_back({ 6, 6, 2000, { "1" } });
    answers.push_back({ 8, 9, 2500, {} });
    const FactTable table = fact_table(History({ sheet(now.utc - 60, Length::Long, 100, true, answers) }), now, palette(Theme::Dark));
    EXPECT_EQ(slowest_words(table), "Slowest: 8 + 9 (2.5 s), 6 + 6 (2.0 s), 4 + 1 (2.0 s), 4 + 2 (2.0 s), 4 + 3 (2.0 s).");
}

TEST(progress_facts, bands_from_quick_to_slow)
{
    // One time with the band and the figure expected of it; the name tells which row failed.
    struct Case {
        const char* name;
        std::int64_t ms;
        std::size_t band;
        const char* figure;
    };
    for (const Case& c : std::initializer_list<Case> {
             { "quickest", 0, 0, "0.0" },
             { "just under a second", 999, 0, "1.0" },
             { "a second", 1000, 1, "1.0" },
             { "half up to the tenth", 1450, 1, "1.5" },
             { "under half", 1449, 1, "1.4" },
             { "two seconds", 2000, 3, "2.0" },
             { "five seconds", 5000, 5, "5.0" },
             { "a minute", 60000, 5, "60.0" },
         }) {
        EXPECT_EQ(band_of(c.ms), c.band) << c.name;
        EXPECT_EQ(tenths(c.ms), c.figure) << c.name;
    }
    // The first band has no lower end and the last no upper one, so their words differ in form
    // from those between.
    EXPECT_EQ(band_words(0), "under 1 s");
    EXPECT_EQ(band_words(1), "1 to 1.5 s");
    EXPECT_EQ(band_words(5), "5 s or more");
    // Each theme's bands darken (or lighten, on black) steadily, so that their order reads in grey.
    for (Theme theme : { Theme::Light, Theme::Dark, Theme::HighContrast }) {
        // Starts at band 1 so that each band has one before it. The comparison is strict and runs
        // the same way in all three themes: a slower band is the darker one.
        const auto& bands = palette(theme).bands;
        for (std::size_t b = 1; b < bands.size(); ++b) {
            // The weights add up to 1000. Only the order of two greys matters, so the sum is left
            // undivided and stays in whole numbers.
            const auto grey = [](Rgb c) { return 299 * c.r + 587 * c.g + 114 * c.b; };
            EXPECT_LT(grey(bands[b].back), grey(bands[b - 1].back)) << "band " << b;
        }
    }
}

// Checks the colours against a contrast computed here, independently of the code that picks them.
TEST(progress_theme, forced_colours_keep_the_systems_own_and_marks_that_stand_out)
{
    // Relative luminance, from 0 for black to 1 for white. The stored channel values are not
    // linear in light, so each is made linear before the three are weighted.
    const auto luminance = [](Rgb c) {
        const auto channel = [](std::uint8_t v) {
            const double x = v / 255.0;
            // Near black the sRGB curve is a straight line; above that it is a power. Taking the
            // power throughout would misjudge the darkest colours.
            return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
    };
    const auto contrast = [&](Rgb a, Rgb b) {
        const double la = luminance(a), lb = luminance(b);
        // The lighter colour goes on top, so the order of the arguments does not matter. Black
        // against white gives 1.05 / 0.05 = 21, and equal colours give 1.
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    // A light system's colours, a dark one's, and a dark one that is not pure black.
    for (const auto& [back, text] : { std::pair { Rgb { 255, 255, 255 }, Rgb { 0, 0, 0 } }, std::pair { Rgb { 0, 0, 0 }, Rgb { 255, 255, 255 } },
             std::pair { Rgb { 0x20, 0x20, 0x20 }, Rgb { 0xff, 0xff, 0xff } }, std::pair { Rgb { 0xff, 0xfa, 0xef }, Rgb { 0x3d, 0x3d, 0x3d } } }) {
        // Background, text, axis and points must be exactly the system's two colours. Only the
        // trend, the best mark and the grid are worked out from them.
        const Palette p = forced_palette(back, text);
        EXPECT_EQ(p.back, back);
        EXPECT_EQ(p.text, text);
        EXPECT_EQ(p.axis, text);
        EXPECT_EQ(p.point, text);
        for (Rgb mark : { p.trend, p.best })
            EXPECT_GE(contrast(mark, back), 4.5) << int { back.r };
        // Both marks are drawn on the same chart, so standing out from the background is not
        // enough: they must differ from each other as well.
        EXPECT_NE(p.trend, p.best);
        EXPECT_NE(p.grid, back);
        EXPECT_NE(p.grid, text);
        // One channel is enough to tell light from dark here, because the backgrounds in the list
        // are greys or nearly so: 0x20 is below 0x80, 0xff above.
        EXPECT_EQ(light_on_dark(p), back.r < 0x80);
    }
    EXPECT_FALSE(light_on_dark(palette(Theme::Light)));
    EXPECT_TRUE(light_on_dark(palette(Theme::Dark)));
    EXPECT_TRUE(light_on_dark(palette(Theme::HighContrast)));
}

namespace {

// Picks boxes by their exact fill, the only trace of what a box stands for. They come in drawing
// order, on which the tests rely when they index them, and as copies, so the list may be a
// temporary.
std::vector<Box> boxes_of(const DisplayList& list, Rgb fill)
{
    std::vector<Box> found;
    for (const Item& item : list.items)
        if (const Box* box = std::get_if<Box>(&item); box && box->fill == fill)
            found.push_back(*box);
    return found;
}

// The same for lines by their colour. Drawing order makes the first segment of a trend the one
// that starts at the earliest sheet.
std::vector<Line> lines_of(const DisplayList& list, Rgb colour)
{
    std::vector<Line> found;
    for (const Item& item : list.items)
        if (const Line* line = std::get_if<Line>(&item); line && line->colour == colour)
            found.push_back(*line);
    return found;
}

// Collects the texts whatever their colour, size or anchor.
std::vector<std::string> texts_of(const DisplayList& list)
{
    std::vector<std::string> found;
    for (const Item& item : list.items)
        if (const Text* text = std::get_if<Text>(&item))
            found.push_back(text->text);
    return found;
}

// Compares whole texts, so "0" is not found in "10".
bool has(const std::vector<std::string>& texts, const std::string& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); }

} // namespace

TEST(progress_chart, points_best_trend_and_axes)
{
    const Palette& colours = palette(Theme::Light);
    const DisplayList list = chart(fixture(), Length::Short, 640, 320, 1, colours);
    EXPECT_EQ(list.background, colours.back);

    // Seven sheets, seven marks, left to right in time, higher for more seconds.
    const auto points = boxes_of(list, colours.point);
    // Must stop the test on failure, since the marks are indexed below. In time order their
    // seconds are 60 52 41 50 47 45 41.
    ASSERT_EQ(points.size(), 7u + 1u); // and the legend's mark, last
    // Ends before index 7, the legend's mark, whose place has nothing to do with time.
    for (std::size_t i = 1; i < 7; ++i)
        EXPECT_LT(points[i - 1].x, points[i].x);
    // y grows downwards, so a slower sheet has the smaller y.
    const auto centre_y = [](const Box& b) { return b.y + b.h / 2; };
    EXPECT_LT(centre_y(points[0]), centre_y(points[1])); // 60 s above 52 s
    EXPECT_DOUBLE_EQ(centre_y(points[2]), centre_y(points[6])); // both 41 s

    // The best is framed: the first of the two 41 s sheets.
    std::vector<Box> frames;
    // The frames are known by their stroke, not their fill, so boxes_of cannot find them.
    for (const Item& item : list.items)
        if (const Box* box = std::get_if<Box>(&item); box && box->stroke == colours.best)
            frames.push_back(*box);
    ASSERT_EQ(frames.size(), 2u); // the mark and the legend's
    // Centres are compared because a frame and the mark inside it need not be the same size.
    EXPECT_DOUBLE_EQ(frames[0].x + frames[0].w / 2, points[2].x + points[2].w / 2);
    EXPECT_DOUBLE_EQ(frames[0].y + frames[0].h / 2, centre_y(points[2]));

    // The trend runs through every sheet and ends at the median of the last seven, 47 s: the
    // height of the 47 s sheet.
    const auto trend = lines_of(list, colours.trend);
    // Seven points are joined by six segments.
    ASSERT_EQ(trend.size(), 6u + 1u); // and the legend's
    // At the first sheet the median covers that sheet alone, so the trend starts on its mark.
    EXPECT_DOUBLE_EQ(trend[0].y1, centre_y(points[0]));
    EXPECT_DOUBLE_EQ(trend[5].y2, centre_y(points[4]));
    EXPECT_DOUBLE_EQ(trend[5].x2, points[6].x + points[6].w / 2);

    const auto texts = texts_of(list);
    // No sheet was played on 17 December, yet the day is named: the axis runs over time, not over
    // sheets.
    for (const char* expected : { "Day", "Seconds", "15 Dec", "16 Dec", "17 Dec", "18 Dec", "19 Dec", "0", "best 41 s", "median of last 7" })
        EXPECT_TRUE(has(texts, expected)) << expected;
    // Every item lies inside the chart.
    for (const Item& item : list.items)
        std::visit(
            [&](const auto& it) {
                using T = std::decay_t<decltype(it)>;
                // The choice is made at compile time, since each kind of item has members that the
                // others lack; the last branch is left for texts, which are judged by the point
                // they are placed at.
                if constexpr (std::is_same_v<T, Line>) {
                    EXPECT_TRUE(it.x1 >= 0 && it.x2 <= 640 && it.y1 >= 0 && it.y2 <= 320);
                } else if constexpr (std::is_same_v<T, Box>) {
                    EXPECT_TRUE(it.x >= 0 && it.x + it.w <= 640 && it.y >= 0 && it.y + it.h <= 320);
                } else {
                    EXPECT_TRUE(it.x >= 0 && it.x <= 640 && it.y >= 0 && it.y <= 320) << it.text;
                }
            },
            item);
}

TEST(progress_chart, seconds_axis_ends_at_a_round_tick_above_the_slowest)
{
    // The labels of the seconds axis are the texts that end at their anchor in the text's colour.
    // Such texts must all be numbers, or std::stoi throws.
    const auto ticks = [](const DisplayList& list, Rgb colour) {
        std::vector<int> found;
        for (const Item& item : list.items)
            if (const Text* text = std::get_if<Text>(&item); text && text->colour == colour && text->anchor == Anchor::End)
                found.push_back(std::stoi(text->text));
        return found;
    };
    const Palette& colours = palette(Theme::Light);
    // The slowest Short sheet, 60 s, falls on a tick, so the axis ends there without another step
    // above. The Middle sheet of 90 s has no part in it.
    EXPECT_EQ(ticks(chart(fixture(), Length::Short, 640, 320, 1, colours), colours.text), (std::vector<int> { 0, 10, 20, 30, 40, 50, 60 }));
    // Less room: fewer ticks, twenty seconds apart.
    EXPECT_EQ(ticks(chart(fixture(), Length::Short, 640, 200, 1, colours), colours.text), (std::vector<int> { 0, 20, 40, 60 }));
}

TEST(progress_chart, laid_out_anew_for_its_size_and_scale)
{
    // Doubling the size and the scale together must give the same picture twice as large: the same
    // items in the same order.
    const Palette& colours = palette(Theme::Dark);
    const DisplayList small = chart(fixture(), Length::Short, 400, 250, 1, colours);
    const DisplayList twice = chart(fixture(), Length::Short, 800, 500, 2, colours);
    ASSERT_EQ(small.items.size(), twice.items.size());
    for (std::size_t i = 0; i < small.items.size(); ++i)
        if (const Text* text = std::get_if<Text>(&small.items[i])) {
            // std::get throws if the item at this index is not a text as well, so a change of
            // order fails the test.
            const Text& big = std::get<Text>(twice.items[i]);
            EXPECT_EQ(big.text, text->text);
            EXPECT_DOUBLE_EQ(big.size, 2 * text->size);
            // Positions are compared with a small tolerance for the rounding of floating-point
            // sums.
            EXPECT_NEAR(big.x, 2 * text->x, 1e-9);
            EXPECT_NEAR(big.y, 2 * text->y, 1e-9);
        }
    // Too small to plot: the background alone.
    EXPECT_TRUE(chart(fixture(), Length::Short, 40, 30, 1, colours).items.empty());
}

TEST(progress_chart, many_sheets_on_one_pixel_are_one_mark)
{
    // A thousand sheets of equal seconds at two moments one second apart, all in the same spot of
    // the chart.
    std::vector<Drill> drills;
    for (int i = 0; i < 1000; ++i)
        drills.push_back(sheet(now.utc - 3600 + i % 2, Length::Short, 50));
    // This sheet stretches the axis to nearly twenty days. Over at most 640 pixels that is more
    // than 2600 seconds a pixel, so the two moments above cannot be told apart.
    drills.push_back(sheet(now.utc - 20 * 86400, Length::Short, 70));
    const Palette& colours = palette(Theme::HighContrast);
    EXPECT_EQ(boxes_of(chart(History(std::move(drills)), Length::Short, 640, 320, 1, colours), colours.point).size(), 2u + 1u);
}

TEST(progress_chart, no_sheet_of_the_length)
{
    // The one Long sheet is unfinished, so a single message stands in place of axes, legend and
    // marks.
    const DisplayList list = chart(fixture(), Length::Long, 640, 320, 1, palette(Theme::Light));
    EXPECT_EQ(texts_of(list), (std::vector<std::string> { "No Long sheet done yet." }));
    // The chart in words counts the same seven sheets as the picture; the unfinished one is not
    // among them.
    EXPECT_EQ(chart_words(fixture(), Length::Short),
        "Seconds of 7 Short sheets from 15 Dec to 19 Dec. Best 41 s, median of the last 7 47 s. The list of drills holds every time.");
}

TEST(progress_fact_grid, places_and_hit_test_agree_at_each_scale)
{
    for (double scale : { 1.0, 1.5, 2.0 }) {
        const FactGrid grid = fact_grid(scale);
        // The extra line closes the right edge: each cell's width covers only one of its two
        // borders.
        EXPECT_DOUBLE_EQ(grid.width, grid.header_w + 9 * grid.cell_w + grid.line) << scale;
        EXPECT_GT(grid.height, grid.header_h + 9 * grid.cell_h) << "room for the legend at " << scale;
        for (int r = 1; r <= 9; ++r)
            for (int c = 1; c <= 9; ++c) {
                // Probes just inside two opposite corners, so that place and cell_at must agree on
                // the limits between neighbours, at a fractional scale too.
                const Box box = grid.place(r, c);
                EXPECT_EQ(grid.cell_at(box.x + 1, box.y + 1), (FactPlace { r, c })) << r << "," << c << " at " << scale;
                EXPECT_EQ(grid.cell_at(box.x + box.w - 0.5, box.y + box.h - 0.5), (FactPlace { r, c }));
            }
        // The headers, the corner and the legend are no cells.
        EXPECT_FALSE(grid.cell_at(grid.place(0, 4).x + 2, 2));
        // Row or column 0 gives the place of a header, which place knows but cell_at must refuse.
        EXPECT_FALSE(grid.cell_at(2, grid.place(4, 0).y + 2));
        EXPECT_FALSE(grid.cell_at(grid.header_w + 2, grid.legend_y + 2));
        EXPECT_FALSE(grid.cell_at(grid.width + 1, grid.header_h + 2));
    }
    EXPECT_DOUBLE_EQ(fact_grid(2).cell_w, 2 * fact_grid(1).cell_w);
}

TEST(progress_fact_grid, picture_in_the_bands_with_figures_and_the_focus_framed)
{
    const Palette& colours = palette(Theme::Light);
    const FactTable table = fact_table(fixture(), now, colours);
    const FactGrid grid = fact_grid(1);
    const DisplayList plain = fact_picture(table, grid, colours, std::nullopt);
    EXPECT_EQ(plain.background, colours.back);
    // 7 + 8 is in the band of 3 to 5 s, its figure and its wrong answer written in the band's colour.
    const Box cell = grid.place(7, 8);
    bool filled = false;
    // Containment is asked for, not equal size, because the fill may leave room for the lines
    // around it. The legend has a box in this colour too, but it lies outside the cell and cannot
    // satisfy the check.
    for (const Box& box : boxes_of(plain, colours.bands[4].back))
        filled = filled || (box.x >= cell.x && box.x + box.w <= cell.x + cell.w && box.y >= cell.y && box.y + box.h <= cell.y + cell.h);
    EXPECT_TRUE(filled);
    // Lines in the grid's colour behind the cells and behind the legend's bands: a band as dark
    // as the background keeps its edges.
    const std::vector<Box> lines = boxes_of(plain, colours.grid);
    // One box lies behind the cells and one behind the legend, in that order; the next three
    // checks tell them apart by their edges.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0].x, grid.header_w);
    EXPECT_DOUBLE_EQ(lines[0].x + lines[0].w, grid.width);
    EXPECT_DOUBLE_EQ(lines[1].y + lines[1].h, grid.height);
    std::vector<std::string> in_cell;
    // A text belongs to the cell in which its anchor point lies, found by the same hit test that
    // the pointer uses.
    for (const Item& item : plain.items)
        if (const Text* text = std::get_if<Text>(&item); text && grid.cell_at(text->x, text->y) == FactPlace { 7, 8 }) {
            EXPECT_EQ(text->colour, colours.bands[4].fore);
            in_cell.push_back(text->text);
        }
    EXPECT_EQ(in_cell, (std::vector<std::string> { "3.0", "1 wrong" }));
    // The empty cells in their own colour, with the dash.
    EXPECT_EQ(boxes_of(plain, colours.empty_cell).size(), 81u - 4u);
    const std::vector<std::string> texts = texts_of(plain);
    for (const char* word : { "+", "1", "9", "Quick to slow:", "under 1 s", "5 s or more" })
        EXPECT_TRUE(has(texts, word)) << word;

    // The focus adds its frames, in the text's colour around the background's; nothing else changes.
    const DisplayList focused = fact_picture(table, grid, colours, FactPlace { 2, 3 });
    // The two frames are the only items added, so moving the focus cannot disturb the rest of the
    // picture.
    EXPECT_EQ(focused.items.size(), plain.items.size() + 2);
    const auto frames = [](const DisplayList& list, Rgb colour) {
        std::vector<Box> found;
        for (const Item& item : list.items)
            if (const Box* box = std::get_if<Box>(&item); box && box->stroke == colour)
                found.push_back(*box);
        return found;
    };
    // Stops the test if the frame is missing, since front() on an empty vector is undefined.
    ASSERT_EQ(frames(focused, colours.text).size(), 1u);
    ASSERT_EQ(frames(focused, colours.back).size(), 1u);
    EXPECT_TRUE(frames(plain, colours.text).empty());
    const Box frame = frames(focused, colours.text).front();
    // Both opposite corners must hit the focused cell, so the frame never reaches into a
    // neighbour.
    EXPECT_EQ(grid.cell_at(frame.x, frame.y), (FactPlace { 2, 3 }));
    EXPECT_EQ(grid.cell_at(frame.x + frame.w, frame.y + frame.h), (FactPlace { 2, 3 }));
}

// A step stops at the edge instead of wrapping round, so rows and columns stay within 1 to 9 and
// index 0, the headers, is out of reach.
TEST(progress_fact_grid, keys_move_between_cells_and_never_onto_a_header)
{
    // One key step: the cell it leaves and the cell it must reach.
    struct Case {
        const char* name;
        FactPlace from;
        FactStep step;
        FactPlace to;
    };
    for (const Case& c : std::initializer_list<Case> {
             { "right", { 4, 4 }, FactStep::Right, { 4, 5 } },
             { "left", { 4, 4 }, FactStep::Left, { 4, 3 } },
             { "down", { 4, 4 }, FactStep::Down, { 5, 4 } },
             { "up", { 4, 4 }, FactStep::Up, { 3, 4 } },
             { "up from the first row stays", { 1, 4 }, FactStep::Up, { 1, 4 } },
             { "left from the first column stays", { 4, 1 }, FactStep::Left, { 4, 1 } },
             { "right from the last column stays", { 4, 9 }, FactStep::Right, { 4, 9 } },
             { "down from the last row stays", { 9, 4 }, FactStep::Down, { 9, 4 } },
             { "home", { 4, 6 }, FactStep::RowStart, { 4, 1 } },
             { "end", { 4, 6 }, FactStep::RowEnd, { 4, 9 } },
             { "page up", { 4, 6 }, FactStep::ColumnStart, { 1, 6 } },
             { "page down", { 4, 6 }, FactStep::ColumnEnd, { 9, 6 } },
             { "ctrl+home", { 4, 6 }, FactStep::First, { 1, 1 } },
             { "ctrl+end", { 4, 6 }, FactStep::Last, { 9, 9 } },
         })
        EXPECT_EQ(step(c.from, c.step), c.to) << c.name;
    EXPECT_EQ(row_header_name(7), "Row digit 7");
    EXPECT_EQ(column_header_name(8), "Column digit 8");
}

TEST(progress_from_record, drills_of_the_record_by_their_digits)
{
    record::Summary summary;
    // Milliseconds since 1970 and an offset in minutes. A drill keeps seconds for both, so 60
    // becomes 3600.
    summary.begun = { 1'797'000'123'999, 60 };
    // The number of rows decides the length: three make a Short sheet.
    summary.rows = 3;
    summary.col_digits = "3456789123";
    summary.row_digits = "456";
    summary.seconds = 47;
    summary.done = true;
    summary.wrong = 2;
    // Rows and columns count from 1, so column 10 is the last of the ten digits, a 3. Of each
    // wrong try only the text is kept; its time, 900 or 1200, is dropped.
    const std::vector<record::Answer> cells { { 2, 5, 1800, { { 900, "12" }, { 1200, "13" } } }, { 3, 10, std::nullopt, {} } };
    const auto drill = from_record(summary, cells);
    // Must stop the test when nothing came back, because the drill is dereferenced below.
    ASSERT_TRUE(drill);
    EXPECT_EQ(drill->begun, 1'797'000'123); // whole seconds, down
    EXPECT_EQ(drill->offset, 3600);
    EXPECT_EQ(drill->length, Length::Short);
    EXPECT_EQ(drill->seconds, 47);
    EXPECT_TRUE(drill->done);
    EXPECT_EQ(drill->wrong, 2);
    ASSERT_EQ(drill->answers.size(), 2u);
    EXPECT_EQ(drill->answers[0].row_digit, 5); // row 2 of "456"
    EXPECT_EQ(drill->answers[0].col_digit, 7); // column 5 of "3456789123"
    EXPECT_EQ(drill->answers[0].ms, 1800);
    EXPECT_EQ(drill->answers[0].wrong, (std::vector<std::string> { "12", "13" }));
    EXPECT_EQ(drill->answers[1].col_digit, 3);
    EXPECT_FALSE(drill->answers[1].ms);

    summary.begun.unix_ms = -1; // a moment before 1970 rounds down too
    // Cutting towards zero would turn -1 ms into second 0; rounding down gives -1.
    EXPECT_EQ(from_record(summary, {})->begun, -1);
    summary.rows = 4;
    // No length has four rows, so there is no drill to return. The negative moment is not the
    // cause, as the call before succeeded with it.
    EXPECT_FALSE(from_record(summary, {}));
}
