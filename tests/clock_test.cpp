// The clock of a drill: ticks, "Stop", the limit of the count, and "Exit".

#include <gtest/gtest.h>

#include "fake_host.h"

TEST(clock, counts_one_per_tick_from_one)
{
    Launched w;
    Form1& f = w.form;
    f.advance_time(250);
    f.click(f.cmdStart);
    f.advance_time(1249);
    EXPECT_EQ(f.Label3.Caption(), "");
    f.advance_time(1250);
    EXPECT_EQ(f.Label3.Caption(), "1");
    f.advance_time(100'250);
    EXPECT_EQ(f.Label3.Caption(), "100");
    EXPECT_EQ(f.secCount.value(), 100);
}

TEST(clock, stop_freezes_the_display_and_changes_nothing_else)
{
    Launched w;
    Form1& f = w.form;
    f.click(f.cmdStop); // before any Start: nothing to see
    EXPECT_FALSE(f.Label3.Visible());
    EXPECT_EQ(f.next_due(), std::nullopt);
    f.click(f.cmdStart);
    type(f, "5");
    f.advance_time(4000);
    w.host.changes.clear();
    f.click(f.cmdStop);
    f.click(f.cmdStop);
    for (const auto& change : w.host.changes)
        EXPECT_EQ(change.control, &f.Timer);
    f.advance_time(60'000);
    EXPECT_EQ(f.Label3.Caption(), "4");
    EXPECT_EQ(f.Text1.Text(), "5");
    EXPECT_EQ(f.focused(), &f.cmdStop); // the focus is not handed back to the entry box
}

TEST(clock, a_change_of_length_lets_the_count_go_on)
{
    Launched w;
    Form1& f = w.form;
    f.click(f.cmdStart);
    f.advance_time(2000);
    f.click(f.Option1(1));
    f.advance_time(5000);
    EXPECT_EQ(f.Label3.Caption(), "5");
}

TEST(clock, the_last_answer_leaves_the_final_count_standing)
{
    Launched w;
    Form1& f = w.form;
    f.click(f.cmdStart);
    f.advance_time(12'000);
    for (int i = 0; i < 30; ++i)
        answer_right(f);
    f.advance_time(50'000);
    EXPECT_EQ(f.Label3.Caption(), "12");
}

// The count is a 16-bit integer: after 32767 seconds it can count no more. The clock then stops
// at 32767 rather than raising an overflow, which would end the program.
TEST(clock, stops_at_32767_seconds_without_an_error)
{
    Launched w;
    Form1& f = w.form;
    f.click(f.cmdStart);
    f.advance_time(32'767'000);
    EXPECT_EQ(f.Label3.Caption(), "32767");
    EXPECT_TRUE(f.Timer.Enabled());
    f.advance_time(40'000'000);
    EXPECT_EQ(f.Label3.Caption(), "32767");
    EXPECT_EQ(f.secCount.value(), 32767);
    EXPECT_FALSE(f.Timer.Enabled());
    EXPECT_TRUE(w.host.errors.empty());
    EXPECT_FALSE(w.host.ended);
    // Start begins again from nothing.
    f.click(f.cmdStart);
    f.advance_time(40'001'000);
    EXPECT_EQ(f.Label3.Caption(), "1");
}
