// "Start": the wipe, the twenty draws and the headers, the clock, the sign and the focus.

#include <gtest/gtest.h>

#include "fake_host.h"

TEST(start, draws_twenty_digits_in_order_and_shows_those_on_the_sheet)
{
    FakeHost host;
    Form1 form(host);
    std::deque<float> draws;
    for (int i = 0; i < 20; ++i)
        draws.push_back(draw_for(i % 9 + 1));
    form.set_random(std::make_unique<ScriptedRandom>(draws));
    form.start();
    form.click(form.cmdStart);
    for (int k = 0; k <= 9; ++k) {
        EXPECT_EQ(form.colDigits(k).value(), k % 9 + 1);
        EXPECT_EQ(form.rowDigits(k).value(), (k + 10) % 9 + 1);
        EXPECT_EQ(form.MSFlexGrid1.text_at(0, k + 1), std::to_string(k % 9 + 1));
    }
    // "Short" shows three of the ten row digits; the others are drawn all the same.
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(form.MSFlexGrid1.text_at(r, 0), std::to_string((r - 1 + 10) % 9 + 1));
    EXPECT_EQ(form.colDigits(10).value(), 0);
    EXPECT_EQ(form.rowDigits(10).value(), 0);
    EXPECT_EQ(form.MSFlexGrid1.text_at(0, 0), "");
}

TEST(start, the_draw_maps_the_whole_unit_interval_onto_one_to_nine)
{
    const struct {
        const char* name;
        float x;
        int digit;
    } cases[] = {
        { "zero", 0.0f, 1 },
        { "just below a ninth", 0x1.c71c7p-4f, 1 }, // 0.11111110
        { "a ninth", 1.0f / 9.0f, 2 }, // rounded up in single precision
        { "a half", 0.5f, 5 },
        { "largest below one", 0x1.fffffep-1f, 9 },
    };
    for (const auto& c : cases) {
        FakeHost host;
        Form1 form(host);
        form.set_random(std::make_unique<ScriptedRandom>(std::deque<float>(20, c.x)));
        form.start();
        form.click(form.cmdStart);
        EXPECT_EQ(form.colDigits(0).value(), c.digit) << c.name;
    }
}

TEST(start, digits_of_a_seeded_sequence_lie_in_one_to_nine_and_every_digit_occurs)
{
    Launched w(7);
    std::array<int, 10> seen {};
    for (int drill = 0; drill < 50; ++drill) {
        w.form.click(w.form.cmdStart);
        for (int k = 0; k <= 9; ++k)
            for (int d : { w.form.colDigits(k).value(), w.form.rowDigits(k).value() }) {
                ASSERT_GE(d, 1);
                ASSERT_LE(d, 9);
                ++seen[static_cast<std::size_t>(d)];
            }
    }
    for (int d = 1; d <= 9; ++d)
        EXPECT_GT(seen[static_cast<std::size_t>(d)], 0) << d;
}

TEST(start, wipes_every_answer_cell_of_each_length_and_leaves_the_entry_box)
{
    for (int option : { 0, 1, 2 }) {
        Launched w;
        Form1& f = w.form;
        f.click(f.Option1(option));
        f.click(f.cmdStart);
        for (int i = 0; i < 12; ++i)
            answer_right(f);
        type(f, "3");
        f.click(f.cmdStart);
        for (int r = 1; r < f.MSFlexGrid1.Rows(); ++r)
            for (int c = 1; c <= 10; ++c)
                EXPECT_EQ(f.MSFlexGrid1.text_at(r, c), "") << option << ": " << r << "," << c;
        EXPECT_EQ(f.Text1.Text(), "3");
        EXPECT_EQ(f.MSFlexGrid1.Row(), 1);
        EXPECT_EQ(f.MSFlexGrid1.Col(), 1);
        EXPECT_EQ(f.focused(), &f.Text1);
    }
}

TEST(start, restarts_the_clock_hides_the_sign_and_shows_an_empty_display)
{
    Launched w;
    Form1& f = w.form;
    f.click(f.cmdStart);
    f.advance_time(3000);
    EXPECT_EQ(f.Label3.Caption(), "3");
    type(f, "x"); // refused: the sign shows
    ASSERT_TRUE(f.pic1.Visible());
    f.advance_time(3400);
    f.click(f.cmdStart); // during a running drill
    EXPECT_EQ(f.secCount.value(), 0);
    EXPECT_EQ(f.Label3.Caption(), "");
    EXPECT_TRUE(f.Label3.Visible());
    EXPECT_FALSE(f.pic1.Visible());
    EXPECT_TRUE(f.Timer.Enabled());
    // The timer was not stopped in between: it keeps its phase.
    f.advance_time(3999);
    EXPECT_EQ(f.Label3.Caption(), "");
    f.advance_time(4000);
    EXPECT_EQ(f.Label3.Caption(), "1");
}

TEST(start, after_stop_and_after_the_last_answer_the_clock_runs_again_from_zero)
{
    for (bool by_stop : { true, false }) {
        Launched w;
        Form1& f = w.form;
        f.click(f.cmdStart);
        f.advance_time(5000);
        if (by_stop)
            f.click(f.cmdStop);
        else
            for (int i = 0; i < 30; ++i)
                answer_right(f);
        ASSERT_FALSE(f.Timer.Enabled());
        f.advance_time(9000);
        f.click(f.cmdStart);
        f.advance_time(10000);
        EXPECT_EQ(f.Label3.Caption(), "1") << by_stop;
    }
}
