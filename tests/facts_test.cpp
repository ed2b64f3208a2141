// The facts of a drill that each event's record states: Start with its digits, answers judged
// right or wrong with their cell and value, refused keys, Stop, the end of the sheet with its
// seconds and a change of length, each at the time the front-end handed over.

#include <gtest/gtest.h>

#include "fake_host.h"

namespace {

using rt::Fact;
using rt::FactKind;

// A short drill whose column digits are 1..9,1 and row digits 2, 3, 4.
struct Drill : FakeHost {
    Form1 form { *this };
    Drill()
    {
        watch(form);
        form.start();
        std::deque<float> draws;
        for (int d : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2 })
            draws.push_back(draw_for(d));
        form.set_random(std::make_unique<ScriptedRandom>(draws));
    }
    // The facts of the last record.
    const std::vector<Fact>& facts() const { return updates.back().facts; }
    // Every kind stated since the drill's construction, in order.
    std::vector<FactKind> kinds() const
    {
        std::vector<FactKind> k;
        for (const rt::Update& u : updates)
            for (const Fact& f : u.facts)
                k.push_back(f.kind);
        return k;
    }
};

} // namespace

TEST(facts, start_states_the_sheet_it_drew_at_the_time_handed_over)
{
    Drill d;
    ASSERT_TRUE(d.form.ready_for_input(1234));
    d.form.click(d.form.cmdStart);
    ASSERT_EQ(d.facts().size(), 1u);
    const Fact& f = d.facts()[0];
    EXPECT_EQ(f.kind, FactKind::Started);
    EXPECT_EQ(f.at, 1234);
    EXPECT_EQ(f.rows, 3);
    EXPECT_EQ(f.col_digits, (std::vector<std::int8_t> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 1 }));
    EXPECT_EQ(f.row_digits, (std::vector<std::int8_t> { 2, 3, 4 })); // only the sheet's rows
}

TEST(facts, answers_are_stated_with_their_cell_and_the_value_judged)
{
    const struct {
        const char* name;
        std::string entry;
        bool right;
        std::string value;
    } cases[] = {
        { "right", "3", true, "3" },
        { "right with leading zeros and spaces", " 003", true, " 003" },
        { "wrong", "4", false, "4" },
        { "empty, judged as 0", "", false, "0" },
    };
    for (const auto& c : cases) {
        Drill d;
        d.form.click(d.form.cmdStart);
        d.form.edit(d.form.Text1, c.entry);
        ASSERT_TRUE(d.form.ready_for_input(500));
        enter(d.form);
        ASSERT_EQ(d.facts().size(), 1u) << c.name;
        const Fact& f = d.facts()[0];
        EXPECT_EQ(f.kind, FactKind::Answered) << c.name;
        EXPECT_EQ(f.at, 500) << c.name;
        EXPECT_EQ(std::pair(f.row, f.col), std::pair(1, 1)) << c.name;
        EXPECT_EQ(f.right, c.right) << c.name;
        EXPECT_EQ(f.value, c.value) << c.name;
    }
}

TEST(facts, a_refused_key_is_stated_with_its_code_and_a_passed_one_states_nothing)
{
    Drill d;
    d.form.click(d.form.cmdStart);
    type(d.form, "5");
    EXPECT_TRUE(d.facts().empty());
    d.form.key_press(d.form.Text1, 'x');
    ASSERT_EQ(d.facts().size(), 1u);
    EXPECT_EQ(d.facts()[0].kind, FactKind::Refused);
    EXPECT_EQ(d.facts()[0].key, 'x');
}

TEST(facts, the_last_right_answer_states_the_end_of_the_sheet_with_the_seconds_shown)
{
    Drill d;
    d.form.click(d.form.cmdStart);
    d.form.advance_time(7'500);
    for (int i = 0; i < 29; ++i)
        answer_right(d.form);
    EXPECT_EQ(d.updates.back().fact(FactKind::SheetDone), nullptr);
    answer_right(d.form);
    ASSERT_EQ(d.facts().size(), 2u);
    EXPECT_EQ(d.facts()[0].kind, FactKind::Answered);
    EXPECT_EQ(std::pair(d.facts()[0].row, d.facts()[0].col), std::pair(3, 10));
    EXPECT_EQ(d.facts()[1].kind, FactKind::SheetDone);
    EXPECT_EQ(d.facts()[1].seconds, 7);
    EXPECT_EQ(d.facts()[1].seconds, std::stoi(d.form.Label3.Caption()));
}

TEST(facts, stop_and_a_change_of_length_are_stated_and_start_up_states_nothing)
{
    Drill d;
    EXPECT_TRUE(d.kinds().empty()); // Form_Load at start-up is no change of length
    d.form.click(d.form.cmdStart);
    d.form.advance_time(3'100);
    EXPECT_EQ(d.facts().at(0).kind, FactKind::Counted);
    EXPECT_EQ(d.facts().at(0).seconds, 3);
    d.form.click(d.form.cmdStop);
    EXPECT_EQ(d.facts().at(0).kind, FactKind::Stopped);
    EXPECT_EQ(d.facts().at(0).seconds, 3);
    d.form.click(d.form.Option1(2));
    EXPECT_EQ(d.facts().at(0).kind, FactKind::LengthChanged);
    EXPECT_EQ(d.facts().at(0).rows, 10);
    d.form.click(d.form.Option1(2)); // already chosen: no click, no fact
    EXPECT_EQ(d.kinds(), (std::vector { FactKind::Started, FactKind::Counted, FactKind::Counted, FactKind::Counted,
                             FactKind::Stopped, FactKind::LengthChanged }));
}
