// The run time's contract: checked arithmetic, event nesting, focus, tab order, timers and the
// grid's shape.

#include <gtest/gtest.h>

#include "fake_host.h"
#include "runtime/commandbutton.h"
#include "runtime/flexgrid.h"
#include "runtime/form.h"
#include "runtime/textbox.h"
#include "runtime/timer.h"

#include <algorithm>

using rt::ErrorCode;
using rt::Integer;
using rt::Long;

namespace {

ErrorCode error_of(auto&& f)
{
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        return e.code();
    }
    return ErrorCode {};
}

// A small window of its own for the contract: a text box, a button, a grid and a timer.
class TestForm : public rt::Form {
public:
    explicit TestForm(rt::Host& host)
        : rt::Form(host)
    {
        box.TabIndex = 1;
        button.TabIndex = 0;
        grid.TabIndex = 2;
        timer.set_Interval(1000);
    }
    rt::TextBox& box { create<rt::TextBox>("box") };
    rt::CommandButton& button { create<rt::CommandButton>("button") };
    rt::FlexGrid& grid { create<rt::FlexGrid>("grid") };
    rt::Timer& timer { create<rt::Timer>("timer") };
};

} // namespace

TEST(checked_arithmetic, overflow_raises_error_6)
{
    EXPECT_EQ(error_of([] { Integer(32767) + 1; }), ErrorCode::Overflow);
    EXPECT_EQ(error_of([] { Integer(-32768) - 1; }), ErrorCode::Overflow);
    EXPECT_EQ(error_of([] { Integer(200) * 200; }), ErrorCode::Overflow);
    EXPECT_EQ(error_of([] { rt::CInt(Long(40000)); }), ErrorCode::Overflow);
    EXPECT_EQ(error_of([] { Long(2147483647) + 1; }), ErrorCode::Overflow);
    EXPECT_EQ((Integer(32766) + 1).value(), 32767);
    EXPECT_EQ((Long(Integer(32767)) + 1).value(), 32768); // widening is free
}

TEST(checked_arithmetic, array_subscripts_are_checked)
{
    rt::Array<Integer, 0, 10> a;
    a(10) = 5;
    EXPECT_EQ(a(10).value(), 5);
    EXPECT_EQ(a(0).value(), 0);
    EXPECT_EQ(error_of([&] { a(11); }), ErrorCode::SubscriptOutOfRange);
    EXPECT_EQ(error_of([&] { a(-1); }), ErrorCode::SubscriptOutOfRange);
}

TEST(text_box, change_is_raised_inside_the_assignment_only_when_the_text_changes)
{
    FakeHost host;
    TestForm form(host);
    std::vector<std::string> seen;
    form.box.on_change = [&] { seen.push_back(form.box.Text()); };
    form.box.set_Text("12");
    form.box.set_Text("12");
    form.box.set_Text("");
    form.box.set_Text("");
    EXPECT_EQ(seen, (std::vector<std::string> { "12", "" }));
}

// An edit in place changes the text as an assignment of the whole would: the change is raised
// only when the text changes, the range is cut to the text, and the revision counts the changes.
TEST(text_box, an_edit_in_place_raises_change_only_when_the_text_changes)
{
    FakeHost host;
    TestForm form(host);
    std::vector<std::string> seen;
    form.box.on_change = [&] { seen.push_back(form.box.Text()); };
    form.box.set_Text("12");
    const std::uint64_t revision = form.box.revision();
    struct Case {
        std::size_t at, length;
        std::string_view text;
        std::string after;
    };
    for (const Case& c : {
             Case { 2, 0, "3", "123" }, // typed at the end
             Case { 1, 1, "", "13" }, // deleted in the middle
             Case { 0, 2, "13", "13" }, // the same text: nothing changes
             Case { 1, 99, "4", "14" }, // a length past the end is cut to it
             Case { 99, 5, "5", "145" }, // a place past the end is the end
         }) {
        form.box.replace(c.at, c.length, std::string { c.text });
        EXPECT_EQ(form.box.Text(), c.after) << c.at << "," << c.length;
    }
    EXPECT_EQ(seen, (std::vector<std::string> { "12", "123", "13", "14", "145" }));
    EXPECT_EQ(form.box.revision(), revision + 4);
}

TEST(focus, got_focus_runs_inside_set_focus_and_not_again_for_the_focused_control)
{
    FakeHost host;
    TestForm form(host);
    form.start();
    int got = 0;
    bool box_had_focus = false;
    form.grid.on_got_focus = [&] {
        ++got;
        form.box.SetFocus(); // a hand-back, as the sheet does
        box_had_focus = form.box.has_focus();
    };
    form.click(form.button);
    form.grid_click(form.grid, 3, 3);
    EXPECT_EQ(got, 1);
    EXPECT_TRUE(box_had_focus);
    EXPECT_EQ(form.focused(), &form.box);
    // The host hears of the focus once per top-level event, where it ends.
    EXPECT_EQ(host.focus_reports.back(), &form.box);
    EXPECT_EQ(form.grid.Row(), 3);
}

TEST(focus, clicks_on_the_grid_select_only_unfixed_cells)
{
    FakeHost host;
    TestForm form(host);
    form.start();
    const struct {
        const char* name;
        std::int32_t row, col, want_row, want_col;
    } cases[] = {
        { "answer cell", 4, 5, 4, 5 },
        { "header row", 0, 7, 4, 5 },
        { "header column", 6, 0, 4, 5 },
        { "beyond the last row", 10, 2, 4, 5 },
        { "negative", -1, -1, 4, 5 },
    };
    for (const auto& c : cases) {
        form.grid_click(form.grid, c.row, c.col);
        EXPECT_EQ(form.grid.Row(), c.want_row) << c.name;
        EXPECT_EQ(form.grid.Col(), c.want_col) << c.name;
    }
}

TEST(tab_order, follows_tab_indices_with_only_the_selected_option_as_a_stop)
{
    Launched w;
    Form1& f = w.form;
    ASSERT_EQ(f.focused(), &f.cmdStart);
    // The grid hands the focus straight on to the entry box, so Tab passes it by.
    const std::vector<const rt::Control*> forward { &f.cmdEnd, &f.cmdStop, &f.Text1, &f.Option1(0), &f.cmdStart };
    for (const rt::Control* want : forward) {
        f.tab(true);
        EXPECT_EQ(f.focused(), want) << (want ? want->name() : "none");
    }
    f.click(f.Option1(2));
    EXPECT_EQ(f.focused(), &f.Option1(2));
    f.tab(true);
    EXPECT_EQ(f.focused(), &f.cmdStart);
    f.tab(false);
    EXPECT_EQ(f.focused(), &f.Option1(2));
    f.tab(false);
    EXPECT_EQ(f.focused(), &f.Text1);
    // Shift+Tab from the entry box lands on the grid, which hands the focus back.
    f.tab(false);
    EXPECT_EQ(f.focused(), &f.Text1);
}

TEST(timer, ticks_neither_drift_nor_get_lost)
{
    FakeHost host;
    TestForm form(host);
    std::vector<rt::Millis> ticks;
    form.timer.on_timer = [&] { ticks.push_back(form.now()); };
    form.start();
    form.advance_time(500);
    form.timer.set_Enabled(true); // due at 1500
    EXPECT_EQ(form.next_due(), 1500);
    form.advance_time(1499);
    EXPECT_TRUE(ticks.empty());
    form.advance_time(1520); // a little late
    form.advance_time(5600); // a stall of four seconds
    EXPECT_EQ(ticks, (std::vector<rt::Millis> { 1500, 2500, 3500, 4500, 5500 }));
    EXPECT_EQ(form.next_due(), 6500);
}

TEST(timer, enabling_an_enabled_timer_keeps_its_phase_and_re_enabling_restarts_it)
{
    FakeHost host;
    TestForm form(host);
    form.start();
    form.timer.set_Enabled(true); // at 0: due 1000
    form.advance_time(700);
    form.timer.set_Enabled(true);
    EXPECT_EQ(form.next_due(), 1000);
    form.timer.set_Enabled(false);
    EXPECT_EQ(form.next_due(), std::nullopt);
    form.timer.set_Enabled(true);
    EXPECT_EQ(form.next_due(), 1700);
}

TEST(timer, a_tick_that_stops_its_timer_ends_the_catch_up)
{
    FakeHost host;
    TestForm form(host);
    int ticks = 0;
    form.timer.on_timer = [&] {
        if (++ticks == 3)
            form.timer.set_Enabled(false);
    };
    form.start();
    form.timer.set_Enabled(true);
    form.advance_time(10'000);
    EXPECT_EQ(ticks, 3);
}

// Before each action of the player the front-end hands the form the time: a tick that came due
// runs first, and an action after a tick that ended the program is not taken.
TEST(timer, a_tick_due_before_an_action_runs_first_and_may_refuse_it)
{
    FakeHost host;
    TestForm form(host);
    form.timer.on_timer = [&] { form.End(); };
    form.start();
    form.timer.set_Enabled(true);
    EXPECT_TRUE(form.ready_for_input(999));
    EXPECT_FALSE(form.ended());
    EXPECT_FALSE(form.ready_for_input(1000));
    EXPECT_TRUE(form.ended());
    EXPECT_FALSE(form.ready_for_input(5000));
}

// A time near the end of the clock's range once overflowed the next tick's due time.
TEST(timer, a_time_at_the_end_of_the_range_does_not_overflow)
{
    FakeHost host;
    TestForm form(host);
    int ticks = 0;
    form.timer.on_timer = [&] { ++ticks; };
    form.start();
    const rt::Millis end = std::numeric_limits<rt::Millis>::max();
    form.advance_time(end - 1500);
    form.timer.set_Enabled(true);
    form.advance_time(end);
    EXPECT_EQ(ticks, 1); // at end - 500; the next one would lie beyond the range
    EXPECT_EQ(form.next_due(), std::nullopt);
    form.timer.set_Enabled(false);
    form.timer.set_Enabled(true);
    EXPECT_EQ(form.next_due(), std::nullopt);
}

TEST(grid, reshaping_keeps_the_text_of_the_cells_that_remain)
{
    FakeHost host;
    TestForm form(host);
    auto& g = form.grid;
    g.set_Row(2);
    g.set_Col(3);
    g.set_Text("kept");
    g.set_Row(8);
    g.set_Text("dropped");
    g.set_Rows(4);
    EXPECT_EQ(g.Row(), 3); // the current row follows the shrinking grid
    g.set_Rows(11);
    EXPECT_EQ(g.text_at(2, 3), "kept");
    EXPECT_EQ(g.text_at(8, 3), "");
    g.set_Cols(2);
    g.set_Cols(11);
    EXPECT_EQ(g.text_at(2, 3), "");
    EXPECT_EQ(error_of([&] { g.set_Row(11); }), ErrorCode::InvalidRowValue);
    EXPECT_EQ(error_of([&] { g.set_Col(-1); }), ErrorCode::InvalidColValue);
    EXPECT_EQ(error_of([&] { g.set_ColWidth(11, 500); }), ErrorCode::SubscriptOutOfRange);
}

TEST(random, values_lie_in_zero_to_one_never_one)
{
    rt::SeededRandom random(42);
    for (int i = 0; i < 100000; ++i) {
        const float x = random.next();
        ASSERT_GE(x, 0.0f);
        ASSERT_LT(x, 1.0f);
    }
}

TEST(form, a_runtime_error_is_reported_and_ends_the_program)
{
    FakeHost host;
    TestForm form(host);
    form.button.on_click = [&] { form.grid.set_Row(99); };
    form.start();
    form.click(form.button);
    EXPECT_EQ(host.errors, (std::vector<std::string> { "Run-time error '30009': Invalid Row value" }));
    EXPECT_TRUE(host.ended);
    EXPECT_TRUE(form.ended());
    EXPECT_EQ(form.key_press(form.box, '5'), 0); // no more input once ended
}

// ---- The record of an event ----

// Start walks the current cell over every answer cell and every header; a screen reader that
// heard each step would read the whole sheet. The record holds where it ended, once.
TEST(update, start_reports_its_cells_once_and_the_current_cell_once_where_it_ends)
{
    Launched w;
    Form1& f = w.form;
    f.click(f.Option1(2)); // Long: 100 answer cells
    f.edit(f.Text1, "9"); // one answer cell holds text, so the wipe changes it
    w.host.updates.clear();
    f.click(f.cmdStart);
    ASSERT_EQ(w.host.updates.size(), 1u);
    const rt::Update& u = w.host.updates.front();
    ASSERT_TRUE(u.current);
    EXPECT_EQ(u.current->grid, &f.MSFlexGrid1);
    EXPECT_EQ(std::pair(u.current->row, u.current->col), std::pair(1, 1));
    EXPECT_EQ(u.current->text, "");
    // The wiped cell and the twenty headers whose digits changed, each once, by coordinates.
    std::vector<std::pair<int, int>> cells;
    for (const rt::CellChange& c : u.cells)
        cells.emplace_back(c.row, c.col);
    EXPECT_EQ(std::ranges::count(cells, std::pair(1, 1)), 1);
    for (const auto& cell : cells) {
        EXPECT_EQ(std::ranges::count(cells, cell), 1);
        EXPECT_TRUE(cell.first == 0 || cell.second == 0 || cell == std::pair(1, 1));
    }
    EXPECT_TRUE(u.focus_moved);
    EXPECT_EQ(u.focus, &f.Text1);
    EXPECT_TRUE(u.timers_changed);
    EXPECT_EQ(u.next_due, f.next_due());
    const rt::ControlChange* grid = u.change_of(f.MSFlexGrid1);
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->has(rt::Property::Visible)); // hidden and shown again during the wipe
    EXPECT_TRUE(f.MSFlexGrid1.Visible());
}

TEST(update, a_record_names_only_what_changed_since_the_last)
{
    Launched w;
    Form1& f = w.form;
    f.click(f.cmdStart);
    w.host.updates.clear();
    f.advance_time(1000); // one tick
    ASSERT_EQ(w.host.updates.size(), 1u);
    const rt::Update& tick = w.host.updates.back();
    ASSERT_EQ(tick.controls.size(), 1u);
    EXPECT_EQ(tick.controls[0].control, &f.Label3);
    EXPECT_TRUE(tick.controls[0].has(rt::Property::Caption));
    EXPECT_TRUE(tick.cells.empty());
    EXPECT_FALSE(tick.current); // the current cell neither moved nor changed
    EXPECT_FALSE(tick.focus_moved);
    EXPECT_FALSE(tick.timers_changed);
    EXPECT_EQ(tick.next_due, 2000);
    // Typing changes the current cell's text: it is reported with its final text.
    f.edit(f.Text1, "1");
    ASSERT_TRUE(w.host.updates.back().current);
    EXPECT_EQ(w.host.updates.back().current->text, "1");
    EXPECT_EQ(w.host.updates.back().cells, (std::vector<rt::CellChange> { { &f.MSFlexGrid1, 1, 1 } }));
}

// An edit hands over the bytes that changed, not the whole text: the box, the cell that mirrors
// it, the form's last report and the record then hold one copy of the text between them.
TEST(update, an_edit_changes_only_its_bytes_and_the_text_is_one_copy_everywhere)
{
    Launched w;
    Form1& f = w.form;
    f.click(f.cmdStart);
    struct Case {
        std::size_t from, removed;
        std::string inserted, text;
    };
    const Case cases[] = {
        { 0, 0, "12", "12" }, // typed into an empty box
        { 2, 0, "3", "123" }, // at the end
        { 0, 0, "9", "9123" }, // at the start
        { 1, 2, "", "93" }, // a selection deleted
        { 1, 1, "45", "945" }, // a selection replaced
        { 99, 5, "6", "9456" }, // offsets past the end are clamped
        { 0, 99, "7", "7" }, // the whole text replaced
    };
    for (const Case& c : cases) {
        const std::uint64_t before = f.Text1.revision();
        w.host.updates.clear();
        f.edit(f.Text1, c.from, c.removed, c.inserted);
        EXPECT_EQ(f.Text1.Text(), c.text) << c.text;
        EXPECT_EQ(f.MSFlexGrid1.Text(), c.text) << c.text;
        EXPECT_EQ(f.Text1.revision(), before + 1) << c.text;
        ASSERT_TRUE(f.Text1.last_edit()) << c.text;
        EXPECT_EQ(f.Text1.last_edit()->inserted, c.inserted.size()) << c.text;
        ASSERT_EQ(w.host.updates.size(), 1u);
        ASSERT_TRUE(w.host.updates.back().current) << c.text;
        EXPECT_TRUE(w.host.updates.back().current->text.shares(f.Text1.Text())) << c.text;
        EXPECT_TRUE(f.MSFlexGrid1.Text().shares(f.Text1.Text())) << c.text;
    }
    // The same bytes again change nothing and raise nothing; a whole new text drops the edit.
    const std::uint64_t now = f.Text1.revision();
    f.edit(f.Text1, 0, 1, "7");
    EXPECT_EQ(f.Text1.revision(), now);
    f.edit(f.Text1, "8");
    EXPECT_EQ(f.Text1.revision(), now + 1);
    EXPECT_FALSE(f.Text1.last_edit());
    EXPECT_EQ(f.MSFlexGrid1.Text(), "8");
}

TEST(update, the_end_and_an_error_come_in_the_record_and_no_input_after)
{
    Launched w;
    Form1& f = w.form;
    f.click(f.cmdEnd);
    ASSERT_FALSE(w.host.updates.empty());
    EXPECT_TRUE(w.host.updates.back().ended);
    EXPECT_EQ(w.host.updates.back().next_due, std::nullopt);
    const auto records = w.host.updates.size();
    f.click(f.cmdStart);
    EXPECT_EQ(f.key_press(f.Text1, '5'), 0);
    EXPECT_EQ(w.host.updates.size(), records);
}

// A host that hands the form input while it applies a record (a native focus change that
// echoes back) must not start an event inside the one being reported.
TEST(update, input_during_the_hosts_update_is_ignored)
{
    struct EchoHost : FakeHost {
        Form1* form { nullptr };
        std::int16_t echoed { -1 };
        void update(const rt::Update& u) override
        {
            FakeHost::update(u);
            if (form && form->shown()) {
                echoed = form->key_press(form->Text1, 'a');
                form->click(form->cmdEnd);
            }
        }
    } host;
    Form1 form(host);
    host.form = &form;
    form.start();
    EXPECT_EQ(host.echoed, 0);
    EXPECT_EQ(host.beeps, 0);
    EXPECT_FALSE(form.ended());
    EXPECT_TRUE(form.busy() == false);
}
