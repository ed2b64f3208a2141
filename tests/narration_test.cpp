// What a player who hears the window is told after each event (present/narration.h), and the
// parts of the record that the words come from: the event, its target, its key and its beeps.

#include <optional>
#include <utility>

#include <gtest/gtest.h>

#include "fake_host.h"
#include "present/narration.h"

namespace {

// Column digits 3 4 5 6 7 8 9 1 2 3, row digits 4 5 6 7 8 9 1 2 3 4.
std::deque<float> known_digits()
{
    std::deque<float> draws;
    for (int d : { 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4 })
        draws.push_back(draw_for(d));
    return draws;
}

// A recording host that hands every record to one narrator as it comes, as a front-end does.
class NarratingHost : public FakeHost {
public:
    void update(const rt::Update& update) override
    {
        FakeHost::update(update);
        if (narrator) {
            const present::Narration narration = narrator->narrate(update);
            if (!narration.words.empty())
                words += (words.empty() ? "" : " ") + narration.words;
            sign_renamed = sign_renamed || narration.sign_renamed;
            alerted = alerted || narration.alerted;
        }
    }
    std::optional<present::Narrator> narrator;
    std::string words;
    bool sign_renamed { false }, alerted { false }; // by any record since the last heard()
};

// A launched window whose every record goes through one narrator.
struct Heard {
    NarratingHost host;
    Form1 form { host };

    Heard()
    {
        host.watch(form);
        host.narrator.emplace(form);
        form.set_random(std::make_unique<ScriptedRandom>(known_digits()));
        form.start();
    }
    void start() { form.click(form.cmdStart); }
    // The words since the last call.
    std::string heard()
    {
        host.sign_renamed = host.alerted = false;
        return std::exchange(host.words, {});
    }
    // The sign's meaning while it shows, empty while it does not.
    std::string alert() const { return form.pic1.shown() ? host.narrator->sign_name(form.pic1) : std::string {}; }
};

void answer_row(Form1& f)
{
    for (int c = 0; c < 10; ++c)
        answer_right(f);
}

} // namespace

TEST(narration, each_event_in_words)
{
    const struct {
        const char* name;
        std::function<void(Form1&, Heard&)> before; // what came first, its words unheard
        std::function<void(Form1&)> act;
        std::string said;
        std::string alert;
        bool sign_stays { false }; // the sign shows already with that meaning: no new alert
    } cases[] = {
        { "launch says nothing: the screen reader tells the focus", nullptr, [](Form1&) { }, "", "" },
        { "Start: the first cell's task", nullptr, [](Form1& f) { f.click(f.cmdStart); },
            "Row 1. 4 plus 3.", "" },
        { "a digit typed: its echo is the screen reader's", [](Form1&, Heard& h) { h.start(); },
            [](Form1& f) { type(f, "7"); }, "", "" },
        { "a right answer: the next task alone", [](Form1&, Heard& h) { h.start(); }, [](Form1& f) { answer_right(f); },
            "4 plus 4.", "" },
        { "a wrong answer: the sign's meaning and the same task", [](Form1&, Heard& h) { h.start(); },
            [](Form1& f) {
                type(f, "99");
                enter(f);
            },
            "Wrong answer. 4 plus 3.", present::wrong_answer },
        { "an empty answer is wrong too", [](Form1&, Heard& h) { h.start(); }, [](Form1& f) { enter(f); },
            "Wrong answer. 4 plus 3.", present::wrong_answer },
        { "a refused key, again while the sign shows", [](Form1& f, Heard& h) {
             h.start();
             type(f, "a");
         },
            [](Form1& f) { type(f, "+"); }, "Digits only.", present::refused_key },
        { "a right answer after a refused key hides the sign and its meaning",
            [](Form1& f, Heard& h) {
                h.start();
                type(f, "a");
            },
            [](Form1& f) { answer_right(f); }, "4 plus 4.", "" },
        { "the wrap to the next row", [](Form1& f, Heard& h) {
             h.start();
             for (int c = 0; c < 9; ++c)
                 answer_right(f);
         },
            [](Form1& f) { answer_right(f); }, "Row 2. 5 plus 3.", "" },
        { "a click on an answered cell: its answer stands in the entry box",
            [](Form1& f, Heard& h) {
                h.start();
                answer_right(f);
            },
            [](Form1& f) { f.grid_click(f.MSFlexGrid1, 1, 1); },
            "Row 1, column 1: 4 plus 3, answer 7.", "" },
        { "a click on a header cell names no task", [](Form1&, Heard& h) { h.start(); },
            [](Form1& f) { f.grid_click(f.MSFlexGrid1, 0, 3); }, "", "" },
        { "a change of length: the rows and the cell, numbered anew", [](Form1&, Heard& h) { h.start(); },
            [](Form1& f) { f.click(f.Option1(1)); }, "Sheet of 5 rows.", "" },
        { "the end of a short sheet: the stopped time, and the old answer in the box",
            [](Form1& f, Heard& h) {
                h.start();
                f.advance_time(f.now() + 3000);
                answer_row(f);
                answer_row(f);
                for (int c = 0; c < 9; ++c)
                    answer_right(f);
            },
            [](Form1& f) { answer_right(f); },
            "Sheet done in 3 seconds.", "" },
        { "a sheet done within the first second", [](Form1& f, Heard& h) {
             h.start();
             answer_row(f);
             answer_row(f);
             for (int c = 0; c < 9; ++c)
                 answer_right(f);
         },
            [](Form1& f) { answer_right(f); },
            "Sheet done in 0 seconds.", "" },
        // Start leaves the entry box as it is: the answer that stood in the first cell stays
        // there, and what is typed next is added to it.
        { "Start after a finished sheet: the old answer is still in the entry box",
            [](Form1& f, Heard& h) {
                h.start();
                for (int c = 0; c < 30; ++c)
                    answer_right(f);
            },
            [](Form1& f) { f.click(f.cmdStart); }, "Row 1. 1 plus 1. The entry box holds 7.", "" },
        { "Stop: the time at which the clock stands", [](Form1& f, Heard& h) {
             h.start();
             f.advance_time(f.now() + 1000);
         },
            [](Form1& f) { f.click(f.cmdStop); }, "Clock stopped at 1 second.", "" },
        { "Shift+Tab from the entry box after an empty Enter: the focus comes back, the cell's text "
          "in the box, and the cell is told in full",
            [](Form1& f, Heard& h) {
                h.start();
                enter(f);
            },
            [](Form1& f) { f.tab(false); }, "Row 1, column 1: 4 plus 3, answer 0.", present::wrong_answer, true },
        { "Tab from the entry box to an option: the screen reader tells the focus", [](Form1&, Heard& h) { h.start(); },
            [](Form1& f) { f.tab(true); }, "", "" },
        { "a tick says nothing", [](Form1&, Heard& h) { h.start(); },
            [](Form1& f) { f.advance_time(f.now() + 1000); }, "", "" },
    };
    for (const auto& c : cases) {
        Heard h;
        Form1& f = h.form;
        h.heard();
        if (c.before) {
            c.before(f, h);
            h.heard();
        }
        const std::string alert_before = h.alert();
        c.act(f);
        // The sign alerts where it shows with a meaning, and is renamed where its meaning changed.
        EXPECT_EQ(h.host.alerted, !std::string(c.alert).empty() && !c.sign_stays) << c.name;
        EXPECT_EQ(h.host.sign_renamed, alert_before != c.alert) << c.name;
        EXPECT_EQ(h.heard(), c.said) << c.name;
        EXPECT_EQ(h.alert(), c.alert) << c.name;
    }
}

TEST(narration, cell_task_and_description)
{
    Launched w;
    Form1& f = w.form;
    f.set_random(std::make_unique<ScriptedRandom>(known_digits()));
    f.click(f.cmdStart);
    answer_right(f);
    EXPECT_EQ(present::cell_task(f.MSFlexGrid1, 1, 1), "4 plus 3");
    EXPECT_EQ(present::cell_place(f.MSFlexGrid1, 1, 1), "row 1, column 1");
    EXPECT_EQ(present::cell_place_and_task(f.MSFlexGrid1, 1, 1), "row 1, column 1: 4 plus 3");
    EXPECT_EQ(present::cell_description(f.MSFlexGrid1, 1, 1), "row 1, column 1: 4 plus 3, answer 7");
    EXPECT_EQ(present::cell_description(f.MSFlexGrid1, 3, 10), "row 3, column 10: 6 plus 3");
    for (const auto& [row, col] : { std::pair { 0, 0 }, { 0, 4 }, { 2, 0 }, { 4, 1 }, { 1, 11 }, { -1, 1 } }) {
        EXPECT_EQ(present::cell_task(f.MSFlexGrid1, row, col), "") << row << "," << col;
        EXPECT_EQ(present::cell_place(f.MSFlexGrid1, row, col), "") << row << "," << col;
        EXPECT_EQ(present::cell_description(f.MSFlexGrid1, row, col), "") << row << "," << col;
    }
}

// The record names the event that it closes, the key typed and the beeps;
// the current cell comes once, where the event left it, however many cells Start walked through.
TEST(narration, the_record_of_an_event)
{
    Launched w;
    Form1& f = w.form;
    EXPECT_EQ(w.host.updates.back().event, rt::Event::Start);
    f.click(f.cmdStart);
    answer_right(f);
    f.click(f.cmdStart);
    const rt::Update& start = w.host.updates.back();
    EXPECT_EQ(start.event, rt::Event::Click);
    EXPECT_EQ(start.beeps, 0);
    ASSERT_TRUE(start.current);
    EXPECT_EQ(std::pair(start.current->row, start.current->col), std::pair(1, 1));
    EXPECT_EQ(start.current->text, "");

    EXPECT_EQ(f.key_press(f.Text1, 'a'), 0);
    const rt::Update& refused = w.host.updates.back();
    EXPECT_EQ(refused.event, rt::Event::Key);
    EXPECT_EQ(refused.key, 'a');
    EXPECT_EQ(refused.beeps, 1);
    EXPECT_FALSE(refused.current);

    f.advance_time(f.now() + 1000);
    EXPECT_EQ(w.host.updates.back().event, rt::Event::Tick);
    EXPECT_EQ(w.host.updates.back().beeps, 0);
}

// The end of a sheet compared with the best of its length before it: the record's, handed to the
// narrator once read, and the sheets done since. A record that was never read adds nothing.
TEST(narration, sheet_done_with_the_best_before)
{
    // A Short sheet done in `seconds`: what its last answer says.
    const auto sheet_in = [](Heard& h, int seconds) {
        h.start();
        h.form.advance_time(h.form.now() + seconds * 1000);
        for (int c = 0; c < 29; ++c)
            answer_right(h.form);
        h.heard();
        answer_right(h.form);
        return h.heard();
    };
    const struct {
        const char* name;
        std::function<void(Heard&)> before; // the record read (or not) and the sheets done first
        std::string said; // at the end of a Short sheet of 47 seconds
    } cases[] = {
        { "slower than the record's best", [](Heard& h) { h.host.narrator->record_read({ { 3, 41 }, { 5, 30 } }); },
            "Sheet done in 47 seconds. Your best on Short: 41." },
        { "as fast as the best is no new best", [](Heard& h) { h.host.narrator->record_read({ { 3, 47 } }); },
            "Sheet done in 47 seconds. Your best on Short: 47." },
        { "a new best", [](Heard& h) { h.host.narrator->record_read({ { 3, 52 } }); },
            "Sheet done in 47 seconds. A new best on Short: the best was 52." },
        { "the first done Short sheet: only Middle ones before", [](Heard& h) { h.host.narrator->record_read({ { 5, 30 } }); },
            "Sheet done in 47 seconds." },
        { "a record that could not be read, with a sheet done before", [&](Heard& h) { sheet_in(h, 20); },
            "Sheet done in 47 seconds." },
        { "an empty record, then a sheet of 50 seconds",
            [&](Heard& h) {
                h.host.narrator->record_read({});
                sheet_in(h, 50);
            },
            "Sheet done in 47 seconds. A new best on Short: the best was 50." },
        { "a sheet of 30 seconds done before the record of 41 was read",
            [&](Heard& h) {
                sheet_in(h, 30);
                h.host.narrator->record_read({ { 3, 41 } });
            },
            "Sheet done in 47 seconds. Your best on Short: 30." },
        { "the record forgotten after a sheet of 30 seconds",
            [&](Heard& h) {
                h.host.narrator->record_read({ { 3, 41 } });
                sheet_in(h, 30);
                h.host.narrator->record_forgotten();
            },
            "Sheet done in 47 seconds." },
    };
    for (const auto& c : cases) {
        Heard h;
        c.before(h);
        h.heard();
        EXPECT_EQ(sheet_in(h, 47), c.said) << c.name;
    }
    // The sheet just done is the best that the next one is compared with.
    Heard h;
    h.host.narrator->record_read({ { 3, 52 } });
    sheet_in(h, 47);
    EXPECT_EQ(sheet_in(h, 49), "Sheet done in 49 seconds. Your best on Short: 47.");
}
