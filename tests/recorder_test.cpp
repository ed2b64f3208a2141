// The record of a drill, built from the facts of the window's events: when it began, its sheet,
// the time of each right answer, the wrong values and refused keys, Stop, a change of length,
// the seconds at its end, and when a drill is closed and kept.

#include <gtest/gtest.h>

#include "fake_host.h"
#include "record/recorder.h"

namespace {

// A window whose every record goes to a recorder, with the wall clock 1000 s past 1970 plus the
// form's time, two hours east of UTC.
struct Recorded : FakeHost {
    Form1 form { *this };
    std::vector<record::Drill> kept;
    record::Recorder recorder { [this](record::Drill d) { kept.push_back(std::move(d)); } };
    rt::Millis now { 0 };

    Recorded()
    {
        watch(form);
        form.set_random(std::make_unique<rt::SeededRandom>(7));
        form.start();
    }
    void update(const rt::Update& u) override
    {
        FakeHost::update(u);
        recorder.observe(u, { 1'000'000 + now, 120 });
    }
    void at(rt::Millis t)
    {
        now = t;
        ASSERT_TRUE(form.ready_for_input(t));
    }
};

} // namespace

TEST(recorder, a_sheet_played_to_the_end_is_one_done_drill_with_every_answer_time)
{
    Recorded r;
    r.at(500);
    r.form.click(r.form.cmdStart);
    ASSERT_TRUE(r.recorder.open());
    // Each cell 1.2 s after the last; one wrong value and one refused key on the way.
    for (int i = 0; i < 30; ++i) {
        r.at(500 + 1200 * (i + 1));
        if (i == 4) {
            type(r.form, "x");
            r.form.edit(r.form.Text1, "99");
            enter(r.form);
        }
        answer_right(r.form);
    }
    ASSERT_EQ(r.kept.size(), 1u);
    EXPECT_FALSE(r.recorder.open());
    const record::Drill& d = r.kept[0];
    EXPECT_EQ(d.begun, (record::WallTime { 1'000'500, 120 }));
    EXPECT_EQ(d.rows, 3);
    EXPECT_EQ(d.col_digits.size(), 10u);
    EXPECT_EQ(d.row_digits.size(), 3u);
    EXPECT_EQ(d.col_digits[2] - '0', r.form.colDigits(2).value());
    EXPECT_EQ(d.row_digits[1] - '0', r.form.rowDigits(1).value());
    EXPECT_TRUE(d.done());
    EXPECT_EQ(d.cells_right(), 30);
    EXPECT_EQ(d.seconds, 36);
    EXPECT_EQ(d.answer_ms(), 36'000); // the sum of the answer times is the time shown
    for (const record::Answer& a : d.answers)
        EXPECT_EQ(a.ms, 1200) << a.row << "," << a.col;
    ASSERT_EQ(d.cell(1, 5)->wrong.size(), 1u);
    EXPECT_EQ(d.cell(1, 5)->wrong[0], (record::Wrong { 6000, "99" }));
    EXPECT_EQ(d.refused, (std::vector<record::Refusal> { { 6000, 'x' } }));
    EXPECT_FALSE(d.stopped);
    EXPECT_FALSE(d.length_changed);

    // After the end of the sheet the answers belong to no drill until the next Start.
    answer_right(r.form);
    r.form.click(r.form.cmdEnd);
    EXPECT_EQ(r.kept.size(), 1u);
}

TEST(recorder, a_drill_left_unfinished_is_kept_as_not_done_only_after_an_answer)
{
    const struct {
        const char* name;
        std::function<void(Recorded&)> leave;
        bool length_changed;
    } ways[] = {
        { "Start again", [](Recorded& r) { r.form.click(r.form.cmdStart); }, false },
        { "another length", [](Recorded& r) { r.form.click(r.form.Option1(1)); }, true },
        { "Exit", [](Recorded& r) { r.form.click(r.form.cmdEnd); }, false },
        { "the close box", [](Recorded& r) { r.form.close(); }, false },
    };
    for (const auto& way : ways) {
        // Without an answer nothing is kept.
        {
            Recorded r;
            r.form.click(r.form.cmdStart);
            type(r.form, "x"); // a refused key is no answer
            way.leave(r);
            EXPECT_TRUE(r.kept.empty()) << way.name;
        }
        Recorded r;
        r.at(0);
        r.form.click(r.form.cmdStart);
        r.at(2'500);
        answer_right(r.form);
        r.form.edit(r.form.Text1, "0");
        enter(r.form);
        r.at(4'100);
        r.form.click(r.form.cmdStop);
        way.leave(r);
        ASSERT_EQ(r.kept.size(), 1u) << way.name;
        const record::Drill& d = r.kept[0];
        EXPECT_FALSE(d.done()) << way.name;
        EXPECT_EQ(d.cells_right(), 1) << way.name;
        EXPECT_EQ(d.cell(1, 1)->ms, 2'500) << way.name;
        EXPECT_EQ(d.cell(1, 2)->wrong, (std::vector<record::Wrong> { { 2'500, "0" } })) << way.name;
        EXPECT_TRUE(d.stopped) << way.name;
        EXPECT_EQ(d.seconds, 4) << way.name;
        EXPECT_EQ(d.length_changed, way.length_changed) << way.name;
    }
}

TEST(recorder, the_clock_stops_at_the_last_cell_but_the_drill_is_done_only_with_every_cell)
{
    Recorded r;
    r.at(0);
    r.form.click(r.form.cmdStart);
    // Answer the first cell, then jump to the last one and answer it: the clock stops.
    r.at(1'000);
    answer_right(r.form);
    r.form.grid_click(r.form.MSFlexGrid1, 3, 10);
    r.at(3'000);
    answer_right(r.form);
    ASSERT_EQ(r.kept.size(), 1u);
    EXPECT_EQ(r.kept[0].cells_right(), 2);
    EXPECT_FALSE(r.kept[0].done());
    EXPECT_EQ(r.kept[0].cell(3, 10)->ms, 2'000);
    EXPECT_EQ(r.kept[0].seconds, 3);
}

TEST(recorder, a_cell_answered_right_again_keeps_its_first_time)
{
    Recorded r;
    r.at(0);
    r.form.click(r.form.cmdStart);
    r.at(1'000);
    answer_right(r.form);
    r.form.grid_click(r.form.MSFlexGrid1, 1, 1);
    r.at(5'000);
    answer_right(r.form); // (1, 1) again: no new time, and no reset of the next one
    r.at(6'000);
    answer_right(r.form); // (1, 2)
    r.form.close();
    ASSERT_EQ(r.kept.size(), 1u);
    EXPECT_EQ(r.kept[0].cell(1, 1)->ms, 1'000);
    EXPECT_EQ(r.kept[0].cell(1, 2)->ms, 5'000);
}

TEST(recorder, iso8601_gives_local_time_with_its_offset)
{
    const struct {
        record::WallTime t;
        const char* text;
    } cases[] = {
        { { 0, 0 }, "1970-01-01T00:00:00.000+00:00" },
        { { 1'797'665'405'250, 60 }, "2026-12-19T08:30:05.250+01:00" },
        { { 1'797'665'405'250, -330 }, "2026-12-19T02:00:05.250-05:30" },
        { { 951'782'400'000, 0 }, "2000-02-29T00:00:00.000+00:00" },
        { { -1, 0 }, "1969-12-31T23:59:59.999+00:00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(record::iso8601(c.t), c.text);
}
