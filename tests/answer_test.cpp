// Answer entry: the key filter, the check at Enter, the move of the cursor, the mirror of the
// entry box into the current cell and the grid's hand-back of the focus.

#include <gtest/gtest.h>

#include "drill/entry.h"
#include "fake_host.h"

namespace {

// A drill on a sheet whose every column digit is 3 and every row digit 4: each answer is 7.
struct Sevens : FakeHost {
    Form1 form { *this };
    explicit Sevens(int option = 0)
    {
        watch(form);
        form.start();
        form.click(form.Option1(option));
        std::deque<float> draws(10, draw_for(3));
        draws.insert(draws.end(), 10, draw_for(4));
        form.set_random(std::make_unique<ScriptedRandom>(draws));
        form.click(form.cmdStart);
        log.clear();
        beeps = 0;
    }
    std::pair<int, int> cursor() const { return { form.MSFlexGrid1.Row(), form.MSFlexGrid1.Col() }; }
};

} // namespace

TEST(key_filter, passes_digits_and_control_codes_and_refuses_everything_else)
{
    Launched w;
    Form1& f = w.form;
    f.click(f.cmdStart);
    for (int code = -32768; code <= 32767; ++code) {
        if (code == 13)
            continue; // Enter checks the answer; the check has tests of its own
        const bool passes = code <= 57 && (code >= 48 || code < 32);
        const int beeps = w.host.beeps;
        f.pic1.set_Visible(false);
        const std::int16_t left = f.key_press(f.Text1, static_cast<std::int16_t>(code));
        ASSERT_EQ(left, passes ? code : 0) << code;
        ASSERT_EQ(w.host.beeps, beeps + (passes ? 0 : 1)) << code;
        ASSERT_EQ(f.pic1.Visible(), !passes) << code;
    }
}

TEST(key_filter, a_refused_key_beeps_then_shows_the_sign_and_never_reaches_the_box)
{
    Sevens s;
    type(s.form, "7a");
    EXPECT_EQ(s.log, (std::vector<std::string> { "Text1 text", "MSFlexGrid1 cell", "beep", "pic1 shown" }));
    EXPECT_EQ(s.form.Text1.Text(), "7");
    EXPECT_EQ(s.form.MSFlexGrid1.Text(), "7"); // typing shows in the current cell at once
    // The sign stays through later keys until a right answer: Backspace and a digit pass the
    // filter and leave it shown.
    type(s.form, "\b7");
    EXPECT_EQ(s.form.Text1.Text(), "7");
    EXPECT_TRUE(s.form.pic1.Visible());
    enter(s.form);
    EXPECT_FALSE(s.form.pic1.Visible());
}

TEST(answer_check, right_and_wrong_entries)
{
    const struct {
        const char* name;
        std::string entry; // what reaches the entry box: typed, or pasted
        bool right;
        std::string cell_after_wrong;
    } cases[] = {
        { "the sum", "7", true, "" },
        { "leading zeros", "007", true, "" },
        { "a million zeros, then the sum", std::string(1'000'000, '0') + "7", true, "" },
        { "spaces around the sum", "  7 ", true, "" },
        { "another number", "8", false, "" },
        { "zero", "0", false, "" },
        { "zeros", "00", false, "" },
        { "empty: the cell keeps the 0 it was given", "", false, "0" },
        { "spaces only", "   ", false, "" },
        { "a plus sign", "+7", false, "" },
        { "a minus sign", "-7", false, "" },
        { "a decimal point", "7.0", false, "" },
        { "an exponent", "0.7e1", false, "" },
        { "hexadecimal", "&H7", false, "" },
        { "a group separator", "0,7", false, "" },
        { "full-width digit", "\xEF\xBC\x97", false, "" },
        { "letters", "seven", false, "" },
        { "a tab", "\t7", false, "" },
        { "a control character", "7\x01", false, "" },
        { "four hundred nines", std::string(400, '9'), false, "" },
        { "the sum plus 2^64", "18446744073709551623", false, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sevens s;
        s.form.edit(s.form.Text1, c.entry);
        enter(s.form);
        if (c.right) {
            EXPECT_EQ(s.cursor(), std::make_pair(1, 2));
            EXPECT_EQ(s.form.MSFlexGrid1.text_at(1, 1), c.entry); // kept exactly as typed
            EXPECT_FALSE(s.form.pic1.Visible());
            EXPECT_EQ(s.beeps, 0);
        } else {
            EXPECT_EQ(s.cursor(), std::make_pair(1, 1));
            EXPECT_EQ(s.form.Text1.Text(), "");
            EXPECT_EQ(s.form.MSFlexGrid1.Text(), c.cell_after_wrong);
            EXPECT_TRUE(s.form.pic1.Visible());
            EXPECT_EQ(s.beeps, 1);
        }
        EXPECT_EQ(s.form.focused(), &s.form.Text1);
        EXPECT_TRUE(s.errors.empty());
    }
}

TEST(answer_check, a_wrong_answer_empties_the_cell_before_the_sign_and_the_beep)
{
    Sevens s;
    type(s.form, "5");
    s.log.clear();
    enter(s.form);
    EXPECT_EQ(s.log, (std::vector<std::string> { "Text1 text", "MSFlexGrid1 cell", "pic1 shown", "beep" }));
}

TEST(answer_check, before_the_first_start_every_answer_is_wrong)
{
    for (const char* entry : { "0", "", "2", "1" }) {
        Launched w;
        Form1& f = w.form;
        f.focus(f.Text1);
        type(f, entry);
        enter(f);
        EXPECT_EQ(f.MSFlexGrid1.Row(), 1) << entry;
        EXPECT_EQ(f.MSFlexGrid1.Col(), 1) << entry;
        EXPECT_EQ(w.host.beeps, 1) << entry;
    }
}

TEST(answer_check, uses_the_digits_of_the_last_start_not_the_header_text)
{
    Sevens s;
    s.form.click(s.form.Option1(2)); // renumbers the headers 1 to 10
    s.form.focus(s.form.Text1);
    type(s.form, "2"); // 1 + 1 by the headers: wrong
    enter(s.form);
    EXPECT_EQ(s.cursor(), std::make_pair(1, 1));
    type(s.form, "7");
    enter(s.form);
    EXPECT_EQ(s.cursor(), std::make_pair(1, 2));
}

TEST(answer_check, enter_while_a_header_cell_is_current_is_a_wrong_answer)
{
    Sevens s;
    s.form.MSFlexGrid1.set_Row(0); // as no player can: the grid selects only answer cells
    type(s.form, "7");
    enter(s.form);
    EXPECT_TRUE(s.errors.empty());
    EXPECT_EQ(s.beeps, 1);
    EXPECT_EQ(s.form.MSFlexGrid1.Row(), 0);
}

TEST(moves, walk_the_sheet_row_by_row_and_wrap_with_the_clock_off)
{
    for (int option : { 0, 1, 2 }) {
        Sevens s(option);
        const int rows = s.form.sheetRows.value();
        std::vector<std::pair<int, int>> path;
        for (int i = 0; i < rows * 10; ++i) {
            ASSERT_TRUE(s.form.Timer.Enabled()) << i;
            type(s.form, "7");
            enter(s.form);
            path.push_back(s.cursor());
        }
        EXPECT_EQ(path[8], std::make_pair(1, 10)) << option; // column 9 to 10
        EXPECT_EQ(path[9], std::make_pair(2, 1)) << option; // column 10 to the next row
        EXPECT_EQ(path.back(), std::make_pair(1, 1)) << option; // the last cell wraps
        EXPECT_FALSE(s.form.Timer.Enabled()) << option;
        EXPECT_EQ(s.form.Text1.Text(), "7") << option; // reloaded from the first cell
        EXPECT_EQ(s.beeps, 0);
    }
}

TEST(moves, after_the_wrap_enter_on_unchanged_entries_walks_the_sheet_again)
{
    Sevens s;
    for (int i = 0; i < 30; ++i)
        answer_right(s.form);
    ASSERT_FALSE(s.form.Timer.Enabled());
    for (int i = 0; i < 30; ++i)
        enter(s.form);
    EXPECT_EQ(s.cursor(), std::make_pair(1, 1));
    EXPECT_FALSE(s.form.Timer.Enabled());
    EXPECT_EQ(s.beeps, 0);
}

TEST(moves, a_longer_length_mid_drill_moves_the_end_of_the_sheet)
{
    Sevens s;
    for (int i = 0; i < 30; ++i) {
        if (i == 25)
            s.form.click(s.form.Option1(2)); // back to 1,1 on a sheet of ten rows
        answer_right(s.form);
    }
    EXPECT_TRUE(s.form.Timer.Enabled());
    EXPECT_EQ(s.cursor(), std::make_pair(1, 6));
}

TEST(moves, a_half_typed_entry_stays_in_its_cell_when_a_click_moves_the_cursor)
{
    Sevens s;
    answer_right(s.form);
    answer_right(s.form);
    type(s.form, "4");
    s.form.grid_click(s.form.MSFlexGrid1, 1, 1); // an answered cell
    EXPECT_EQ(s.form.MSFlexGrid1.text_at(1, 3), "4");
    EXPECT_EQ(s.cursor(), std::make_pair(1, 1));
    EXPECT_EQ(s.form.Text1.Text(), "7"); // the hand-back loads the box from the cell
    EXPECT_EQ(s.form.focused(), &s.form.Text1);
    // A header click selects nothing, and the hand-back still runs.
    s.form.focus(s.form.cmdStop);
    s.form.grid_click(s.form.MSFlexGrid1, 0, 5);
    EXPECT_EQ(s.cursor(), std::make_pair(1, 1));
    EXPECT_EQ(s.form.focused(), &s.form.Text1);
}

TEST(moves, after_stop_answers_are_still_checked_and_the_cursor_moves)
{
    Sevens s;
    s.form.click(s.form.cmdStop);
    s.form.focus(s.form.Text1);
    type(s.form, "6");
    enter(s.form);
    EXPECT_EQ(s.beeps, 1);
    for (int i = 0; i < 30; ++i)
        answer_right(s.form);
    EXPECT_EQ(s.cursor(), std::make_pair(1, 1));
    EXPECT_FALSE(s.form.Timer.Enabled());
}

TEST(entry, reads_only_runs_of_ascii_digits)
{
    EXPECT_TRUE(drill::Entry("0012").equals(12));
    EXPECT_TRUE(drill::Entry("000").is_zero());
    EXPECT_FALSE(drill::Entry("").equals(0)); // no number at all, not zero
    EXPECT_FALSE(drill::Entry("1 2").equals(12));
    EXPECT_FALSE(drill::Entry("12").equals(-12));
}
