// The event-stream fuzzer of Numora's core. Each input launches a fresh `Form1` with a recording
// host and a generator seeded from the input's first eight bytes, then plays the rest of the
// input as a stream of what a player and the clock can do: clicks, keys, pastes, clicks on the
// grid, Tab and Shift+Tab, focus clicks, Exit and close, and the time running on. After every
// event the window is checked against what must hold whatever came before, and against what
// that one event must have done; a broken check prints what broke and traps.
//
// The input, byte by byte (a missing byte reads as 0; numbers are little-endian):
//
//   seed      8 bytes
//   event*    an opcode byte, taken modulo 32, and its operands:
//     0-5   key       1 byte: 0-9 the digit, 10 Enter, 11 Backspace, else the byte as the code
//     6-7   key       2 bytes: any 16-bit key code
//     8-10  Enter
//     11-13 answer    1 byte: a player who knows the sum types it (see `answer`)
//     14-16 click     1 byte mod 5: Start, Stop, Short, Middle, Long
//     17    Option1_Click called directly, 2 bytes: any 16-bit index
//     18-19 paste     1 byte mode (bit 0: append, else replace), 1 byte pattern length n,
//                     2 bytes repeat count (0 reads as 1), n bytes pattern; at most 1 MiB
//     20-21 grid      2 bytes: row and column as signed 8-bit numbers
//     22    grid      8 bytes: row and column as signed 32-bit numbers
//     23-24 tab       1 byte: bit 0 set for Shift+Tab
//     25-26 focus     1 byte: the control, by its place in the creation order
//     27-28 time      2 bytes: milliseconds
//     29-30 time      4 bytes: seconds
//     31    end       1 byte: bit 0 set for the window's close command, else Exit
//
// fuzz/make_corpus.py writes the seed corpus in this format.
//
// The counts of inputs, events and timer ticks are printed at exit; with NUMORA_FUZZ_STATS set
// to a folder, each process also keeps them in a file of its own there, so that the runs of
// several fuzzing jobs can be added up. NUMORA_FUZZ_TRACE=1 prints every event as it is played.

#include <unistd.h> // getpid

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/form1.h"
#include "recording_host.h"

namespace {

// ---- Counts over the whole run ----

struct Counts {
    unsigned long long inputs { 0 };
    unsigned long long events { 0 };
    unsigned long long ticks { 0 };
    unsigned long long right { 0 };
    unsigned long long wrong { 0 };
    unsigned long long refused { 0 };
    unsigned long long sheets { 0 }; // sheets answered to their last cell
};

Counts g_counts;
const char* g_stats_dir = nullptr;
bool g_trace = false;

void format_counts(char* out, std::size_t size)
{
    std::snprintf(out, size,
        "inputs=%llu events=%llu ticks=%llu right=%llu wrong=%llu refused=%llu sheets=%llu\n",
        g_counts.inputs, g_counts.events, g_counts.ticks, g_counts.right, g_counts.wrong,
        g_counts.refused, g_counts.sheets);
}

// Replaces this process's file of counts in NUMORA_FUZZ_STATS, by a rename so that a reader
// never sees half a line.
void save_counts()
{
    if (!g_stats_dir)
        return;
    char line[256];
    format_counts(line, sizeof line);
    const std::string path = std::string(g_stats_dir) + "/counts." + std::to_string(getpid());
    const std::string temporary = path + ".tmp";
    if (std::FILE* f = std::fopen(temporary.c_str(), "w")) {
        std::fputs(line, f);
        std::fclose(f);
        std::rename(temporary.c_str(), path.c_str());
    }
}

void print_counts_at_exit()
{
    char line[256];
    format_counts(line, sizeof line);
    std::fprintf(stderr, "numora-fuzz: %s", line);
    save_counts();
}

// ---- Limits that keep one input's run short ----

// A stream may paste a megabyte and then type into it; each event then moves the whole text.
// The bytes of text that the events handle are added up, and the stream stops beyond this.
constexpr std::size_t work_budget = 8u << 20;
constexpr std::size_t paste_limit = 1u << 20;
// A Start and a long wait give 32768 ticks, a run of the clock to its stop at 32767 seconds;
// the stream stops once it has had a little more than one such run, since the ticks would
// otherwise take most of the fuzzer's time.
constexpr unsigned long long tick_budget = 40'000;
// The front-end's monotonic clock in milliseconds; the stream's time stays far below the
// range of the form's 64-bit arithmetic on it.
constexpr rt::Millis time_cap = rt::Millis { 1 } << 50;

constexpr std::int16_t key_enter = 13;
constexpr std::int16_t key_backspace = 8;
constexpr std::int16_t max_count = 32767;

// ---- The input ----

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool done() const { return m_at >= m_size; }
    std::uint8_t u8() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::uint16_t u16()
    {
        const unsigned lo = u8();
        return static_cast<std::uint16_t>(lo | unsigned { u8() } << 8);
    }
    std::uint32_t u32()
    {
        const std::uint32_t lo = u16();
        return lo | std::uint32_t { u16() } << 16;
    }
    std::uint64_t u64()
    {
        const std::uint64_t lo = u32();
        return lo | std::uint64_t { u32() } << 32;
    }
    std::string_view bytes(std::size_t n)
    {
        n = std::min(n, m_size - std::min(m_at, m_size));
        std::string_view v(reinterpret_cast<const char*>(m_data + m_at), n);
        m_at += n;
        return v;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at { 0 };
};

enum class Op { Key, KeyWide, Enter, Answer, Click, OptionDirect, Paste, GridSmall, GridWide, Tab, Focus, TimeMs, TimeSeconds, End };

constexpr std::array<Op, 32> opcodes {
    Op::Key, Op::Key, Op::Key, Op::Key, Op::Key, Op::Key, // 0-5
    Op::KeyWide, Op::KeyWide, // 6-7
    Op::Enter, Op::Enter, Op::Enter, // 8-10
    Op::Answer, Op::Answer, Op::Answer, // 11-13
    Op::Click, Op::Click, Op::Click, // 14-16
    Op::OptionDirect, // 17
    Op::Paste, Op::Paste, // 18-19
    Op::GridSmall, Op::GridSmall, // 20-21
    Op::GridWide, // 22
    Op::Tab, Op::Tab, // 23-24
    Op::Focus, Op::Focus, // 25-26
    Op::TimeMs, Op::TimeMs, // 27-28
    Op::TimeSeconds, Op::TimeSeconds, // 29-30
    Op::End, // 31
};

// ---- Judgements made apart from the program's own code ----

// Whether the entry's text is a right answer for `sum`: spaces around a run of ASCII digits
// whose value is `sum`, and never 0. The value saturates, so that no length of digits can
// come back round to a small number. The fuzzer's coverage is left out of this loop over a
// megabyte of entry: it would only slow the run.
__attribute__((no_sanitize("coverage"))) bool is_right_answer(std::string_view text, int sum)
{
    std::size_t first = 0, last = text.size();
    while (first < last && text[first] == ' ')
        ++first;
    while (last > first && text[last - 1] == ' ')
        --last;
    if (first == last)
        return false;
    long long value = 0;
    for (std::size_t i = first; i < last; ++i) {
        const char ch = text[i];
        if (ch < '0' || ch > '9')
            return false;
        value = std::min(value * 10 + (ch - '0'), 1'000'000LL);
    }
    return value != 0 && value == sum;
}

// The key filter: the digits and every control code below 32, negative codes included.
bool key_passes(int code) { return (code >= '0' && code <= '9') || code < 32; }

struct Cell {
    std::int32_t row, col;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// ---- One input's run ----

class Stream {
public:
    Stream(const std::uint8_t* data, std::size_t size)
        : m_in(data, size)
    {
        host.watch(form, grid());
        form.set_random(std::make_unique<rt::SeededRandom>(m_in.u64()));
        // Every tick is checked as it happens, around the window's own procedure.
        auto tick = std::move(form.Timer.on_timer);
        form.Timer.on_timer = [this, tick = std::move(tick)] {
            const std::int16_t before = form.secCount.value();
            const std::string caption = form.Label3.Caption();
            tick();
            ++g_counts.ticks;
            ++m_ticks;
            if (before == max_count) {
                expect(form.secCount.value() == max_count, "the count went past 32767");
                expect(!form.Timer.Enabled(), "the clock runs on after 32767 seconds");
                expect(form.Label3.Caption() == caption, "the display changed on a tick that counted nothing");
            } else {
                expect(form.secCount.value() == before + 1, "a tick did not count one second");
                expect(form.Label3.Caption() == std::to_string(before + 1), "the display does not show the count");
                expect(form.Timer.Enabled(), "a tick stopped the clock before 32767 seconds");
            }
        };
    }

    void run()
    {
        event("start");
        form.start();
        settled();
        expect(form.shown(), "the window is not shown after start-up");
        expect(form.focused() == &form.cmdStart, "Start does not have the focus at launch");
        expect(cursor() == Cell { 1, 1 }, "the cursor is not on the first answer cell at launch");
        expect(!form.Label3.Visible() && form.Label3.Caption() == "100", "the seconds display is not as designed");
        check_window();
        while (!m_in.done() && !m_over_budget && !form.ended())
            play(opcodes[m_in.u8() % opcodes.size()]);
    }

private:
    rt::FlexGrid& grid() { return form.MSFlexGrid1; }
    Cell cursor() const { return { form.MSFlexGrid1.Row(), form.MSFlexGrid1.Col() }; }
    int sum_at(Cell at) const { return form.rowDigits(at.row - 1).value() + form.colDigits(at.col - 1).value(); }

    // ---- Reporting ----

    void event(const char* name, long long a = 0, long long b = 0)
    {
        ++g_counts.events;
        ++m_event;
        m_name = name;
        m_a = a;
        m_b = b;
        m_work += form.Text1.Text().size() + 64;
        if (m_work > work_budget)
            m_over_budget = true;
        if (g_trace)
            std::fprintf(stderr, "#%llu %s %lld %lld\n", m_event, name, a, b);
    }

    void expect(bool holds, const char* what) const
    {
        if (holds)
            return;
        std::fprintf(stderr, "numora-fuzz: broken after event #%llu (%s %lld %lld): %s\n", m_event, m_name, m_a, m_b, what);
        if (!host.error_text.empty())
            std::fprintf(stderr, "numora-fuzz: the host was told: %s\n", host.error_text.c_str());
        __builtin_trap();
    }

    // ---- What holds after every event ----

    // First of all, right after the form has handled an input: no run-time error, no breach of
    // the host contract, and no end of the program that the player did not ask for.
    void settled() const
    {
        expect(host.breach == nullptr, host.breach ? host.breach : "");
        if (host.errors != 0)
            expect(false, "a run-time error was reported");
        expect(form.ended() == host.ended, "the form and the host disagree on the end");
        expect(!form.ended() || m_end_sent, "the program ended without Exit or close");
    }

    void check_window()
    {
        settled();
        if (form.ended())
            return;
        expect(!form.busy(), "a procedure is still running between events");

        const rt::Control* focus = form.focused();
        expect(focus != nullptr, "no control has the focus");
        expect(focus != &form.MSFlexGrid1, "the focus rests on the grid");
        expect(host.focus_told && host.focus == focus, "the host was not told where the focus is");

        int selected = -1, count = 0;
        for (int i = 0; i < 3; ++i)
            if (form.Option1(i).Value()) {
                selected = i;
                ++count;
            }
        expect(count == 1, "not exactly one length is selected");
        const int rows = std::array { 3, 5, 10 }[static_cast<std::size_t>(selected)];
        expect(form.sheetRows.value() == rows, "sheetRows does not follow the selected length");
        const rt::FlexGrid& g = form.MSFlexGrid1;
        expect(g.Rows() == rows + 1 && g.Cols() == 11 && g.FixedRows() == 1 && g.FixedCols() == 1, "the sheet has the wrong shape");
        expect(g.Visible(), "the sheet is hidden");
        const Cell at = cursor();
        expect(at.row >= 1 && at.row < g.Rows() && at.col >= 1 && at.col <= 10, "the cursor is not on an answer cell");

        // The clock: the model's count and state, and a tick due within the next second.
        expect(form.secCount.value() >= 0 && form.secCount.value() <= max_count, "secCount out of range");
        expect(form.secCount.value() == m_seconds, "secCount is not the number of ticks since Start");
        expect(form.Timer.Interval() == 1000, "the timer's interval changed");
        expect(form.Timer.Enabled() == m_clock_runs, "the clock runs when it should not, or stands when it should run");
        const auto due = form.next_due();
        expect(form.Timer.Enabled() == due.has_value(), "the timer's state and its next tick disagree");
        expect(!due || (*due > form.now() && *due <= form.now() + 1000), "the next tick is not within a second");
        if (m_started) {
            expect(form.Label3.Visible(), "the seconds display is hidden during a drill");
            expect(form.Label3.Caption() == (m_seconds == 0 ? std::string {} : std::to_string(m_seconds)), "the display does not show the count");
        } else {
            expect(!form.Label3.Visible() && form.Label3.Caption() == "100", "the seconds display changed before any Start");
        }
        expect(form.pic1.Visible() == m_sign, "the warning sign is wrong for the last answer or key");

        // The digits change only at Start, and the headers show them until a layout numbers
        // the headers again.
        for (int k = 0; k <= 10; ++k) {
            expect(form.colDigits(k).value() == m_col_digits[k] && form.rowDigits(k).value() == m_row_digits[k], "a digit changed outside Start");
        }
        expect(g.text_at(0, 0).empty(), "the corner cell was written");
        for (int c = 1; c <= 10; ++c)
            expect(g.text_at(0, c) == std::to_string(m_digits_shown ? m_col_digits[c - 1] : c)
                    && g.align_at(0, c) == rt::CellAlign::CenterCenter,
                "a column header is wrong");
        for (int r = 1; r < g.Rows(); ++r)
            expect(g.text_at(r, 0) == std::to_string(m_digits_shown ? m_row_digits[r - 1] : r)
                    && g.align_at(r, 0) == rt::CellAlign::CenterCenter,
                "a row header is wrong");
    }

    // The answer cells' texts, by their hash, to see which a layout kept.
    std::vector<std::size_t> answer_cells()
    {
        std::vector<std::size_t> hashes;
        const rt::FlexGrid& g = form.MSFlexGrid1;
        for (int r = 1; r < g.Rows(); ++r)
            for (int c = 1; c <= 10; ++c) {
                m_work += g.text_at(r, c).size();
                hashes.push_back(std::hash<std::string> {}(g.text_at(r, c)));
            }
        return hashes;
    }

    // A layout keeps the answers of the rows that remain, brings new rows empty, and puts the
    // cursor on the first answer cell; the headers then show numbers.
    void check_layout(const std::vector<std::size_t>& before)
    {
        const auto after = answer_cells();
        const std::size_t kept = std::min(before.size(), after.size());
        expect(std::equal(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(kept), before.begin()), "a layout changed a kept answer");
        const std::size_t empty = std::hash<std::string> {}(std::string {});
        expect(std::all_of(after.begin() + static_cast<std::ptrdiff_t>(kept), after.end(), [&](std::size_t h) { return h == empty; }), "a new row is not empty");
        expect(cursor() == Cell { 1, 1 }, "a layout did not put the cursor on the first answer cell");
        m_digits_shown = false;
    }

    // ---- The events, each with what it must do ----

    void key(std::int16_t code)
    {
        event("key", code);
        const std::string before = form.Text1.Text();
        const Cell at = cursor();
        const long long beeps = host.beeps;
        const int sum = sum_at(at);
        const std::int16_t left = form.key_press(form.Text1, code);
        settled();

        if (!key_passes(code)) {
            ++g_counts.refused;
            expect(left == 0, "a refused key came back");
            expect(host.beeps == beeps + 1, "a refused key did not beep once");
            expect(form.Text1.Text() == before && cursor() == at, "a refused key changed the entry or the cursor");
            m_sign = true;
        } else if (code == key_enter) {
            expect(left == 0, "Enter reached the entry box");
            if (is_right_answer(before, sum)) {
                ++g_counts.right;
                Cell next { at.row, at.col + 1 };
                if (at.col == 10)
                    next = at.row + 1 < grid().Rows() ? Cell { at.row + 1, 1 } : Cell { 1, 1 };
                expect(cursor() == next, "a right answer did not move the cursor to the next cell");
                expect(grid().text_at(at.row, at.col) == before, "a right answer is not kept in its cell as typed");
                expect(host.beeps == beeps, "a right answer beeped");
                expect(form.focused() == &form.Text1, "the entry box lost the focus after a right answer");
                expect(form.Text1.Text() == grid().Text(), "the entry box does not show the next cell");
                if (at.col == 10 && next.row == 1) {
                    ++g_counts.sheets;
                    m_clock_runs = false;
                }
                m_sign = false;
            } else {
                ++g_counts.wrong;
                expect(cursor() == at, "a wrong answer moved the cursor");
                expect(form.Text1.Text().empty(), "a wrong answer was not wiped from the entry box");
                expect(grid().Text() == (before.empty() ? "0" : ""), "a wrong answer left the wrong text in its cell");
                expect(host.beeps == beeps + 1, "a wrong answer did not beep once");
                m_sign = true;
            }
        } else {
            expect(left == code, "a key that passes the filter was changed");
            expect(host.beeps == beeps && form.Text1.Text() == before && cursor() == at, "a key that passes did something");
        }
        check_window();

        // The entry box applies the key that came back, as a text box does.
        std::string text = before;
        if (left >= '0' && left <= '9')
            text.push_back(static_cast<char>(left));
        else if (left == key_backspace && !text.empty())
            text.pop_back();
        else
            return;
        edit(std::move(text));
    }

    void edit(std::string text) { edit_as(text, [&] { form.edit(form.Text1, text); }); }

    // An edit handed over as the bytes that it replaces: the text that it makes is the model's.
    void edit_range(std::size_t from, std::size_t removed, std::string inserted)
    {
        std::string text = form.Text1.Text().str();
        const std::size_t at = std::min(from, text.size());
        text.replace(at, std::min(removed, text.size() - at), inserted);
        edit_as(text, [&] { form.edit(form.Text1, from, removed, std::move(inserted)); });
    }

    template <class Apply>
    void edit_as(const std::string& text, Apply&& apply)
    {
        event("edit", static_cast<long long>(text.size()));
        const bool changes = text != form.Text1.Text();
        const Cell at = cursor();
        const std::string cell_before = changes ? std::string {} : grid().Text().str();
        apply();
        settled();
        expect(form.Text1.Text() == text, "the entry box does not hold the edited text");
        expect(cursor() == at, "an edit moved the cursor");
        // After every change of the entry box the current cell shows the same text.
        expect(grid().Text() == (changes ? text : cell_before), "the current cell does not mirror the entry box");
        check_window();
    }

    void paste()
    {
        const std::uint8_t mode = m_in.u8();
        const std::size_t length = m_in.u8();
        const std::size_t repeat = std::max<std::size_t>(m_in.u16(), 1);
        const std::string_view pattern = m_in.bytes(length);
        const bool as_range = (mode & 2) != 0; // pasted into the text where the caret is
        std::string text = (mode & 1) && !as_range ? form.Text1.Text().str() : std::string {};
        const std::size_t total = std::min(pattern.size() * repeat, paste_limit);
        text.reserve(text.size() + total);
        for (std::size_t n = 0; n < total; n += pattern.size())
            text.append(pattern.substr(0, std::min(pattern.size(), total - n)));
        m_work += total;
        if (as_range) {
            const std::size_t from = m_in.u16();
            const std::size_t removed = (mode & 1) ? m_in.u16() : 0;
            edit_range(from, removed, std::move(text));
        } else {
            edit(std::move(text));
        }
    }

    void click(rt::Control& button)
    {
        event("click", static_cast<long long>(&button == &form.cmdStart ? 0 : &button == &form.cmdStop ? 1 : 2 + button.index()));
        const std::string box = form.Text1.Text();
        const Cell at = cursor();
        const auto due = form.next_due();
        const long long reports = host.timer_reports;

        if (&button == &form.cmdStart) {
            form.click(button);
            settled();
            for (int k = 0; k <= 9; ++k) {
                m_col_digits[k] = form.colDigits(k).value();
                m_row_digits[k] = form.rowDigits(k).value();
                expect(m_col_digits[k] >= 1 && m_col_digits[k] <= 9 && m_row_digits[k] >= 1 && m_row_digits[k] <= 9, "a drawn digit is not 1 to 9");
            }
            for (int r = 1; r < grid().Rows(); ++r)
                for (int c = 1; c <= 10; ++c)
                    expect(grid().text_at(r, c).empty(), "Start left an answer cell written");
            expect(cursor() == Cell { 1, 1 }, "Start did not put the cursor on the first answer cell");
            expect(form.focused() == &form.Text1, "Start did not give the entry box the focus");
            expect(form.Text1.Text() == box, "Start changed the entry box");
            // A clock that runs keeps its phase; a stopped one counts its second from now.
            expect(form.next_due() == (due ? due : std::optional<rt::Millis> { form.now() + 1000 }), "Start did not keep or start the clock's phase");
            expect(due || host.timer_reports > reports, "the host was not told that the clock started");
            m_started = true;
            m_digits_shown = true;
            m_seconds = 0;
            m_clock_runs = true;
            m_sign = false;
        } else if (&button == &form.cmdStop) {
            form.click(button);
            settled();
            expect(cursor() == at && form.Text1.Text() == box, "Stop changed the sheet or the entry");
            expect(!due || host.timer_reports > reports, "the host was not told that the clock stopped");
            m_clock_runs = false;
        } else {
            auto& option = static_cast<rt::OptionButton&>(button);
            const bool was_selected = option.Value();
            const auto cells = was_selected ? std::vector<std::size_t> {} : answer_cells();
            form.click(button);
            settled();
            expect(option.Value(), "the clicked length is not selected");
            expect(form.Text1.Text() == box, "a length changed the entry box");
            expect(form.next_due() == due, "a length changed the clock");
            if (was_selected)
                expect(cursor() == at, "a click on the selected length moved the cursor");
            else
                check_layout(cells);
        }
        expect(form.focused() == (&button == &form.cmdStart ? &form.Text1 : &button), "the clicked button does not have the focus");
        check_window();
    }

    // Option1_Click as its own top-level event. The form's input methods are the only way into
    // its event dispatch, so the call rides on a key press whose handler is swapped for it for
    // that one event; the key code plays no part.
    void option_direct(std::int16_t index)
    {
        event("option_click", index);
        const auto cells = answer_cells();
        const std::string box = form.Text1.Text();
        const rt::Control* focus = form.focused();
        const auto due = form.next_due();
        auto key_press = std::move(form.Text1.on_key_press);
        form.Text1.on_key_press = [this, index](rt::Integer&) {
            rt::Integer Index = index;
            form.Option1_Click(Index);
        };
        form.key_press(form.Text1, 0);
        form.Text1.on_key_press = std::move(key_press);
        settled();
        check_layout(cells);
        expect(form.focused() == focus && form.Text1.Text() == box, "a layout changed the focus or the entry box");
        expect(form.next_due() == due, "a layout changed the clock");
        check_window();
    }

    void grid_click(std::int32_t row, std::int32_t col)
    {
        event("grid_click", row, col);
        const Cell at = cursor();
        form.grid_click(grid(), row, col);
        settled();
        const bool answer_cell = row >= 1 && row < grid().Rows() && col >= 1 && col <= 10;
        expect(cursor() == (answer_cell ? Cell { row, col } : at), "a click on the grid chose the wrong cell");
        expect(form.focused() == &form.Text1, "the grid did not hand the focus to the entry box");
        expect(form.Text1.Text() == grid().Text(), "the entry box was not loaded with the current cell");
        check_window();
    }

    void tab(bool forward)
    {
        event(forward ? "tab" : "shift_tab");
        // The stops in the order of the design's tab indices.
        std::vector<const rt::Control*> stops;
        for (const rt::Control* c : form.controls())
            if (c->is_tab_stop() && c->can_focus())
                stops.push_back(c);
        std::ranges::sort(stops, {}, &rt::Control::TabIndex);
        const int from = form.focused()->TabIndex;
        const rt::Control* want = nullptr;
        if (forward) {
            auto next = std::ranges::find_if(stops, [&](const rt::Control* c) { return c->TabIndex > from; });
            want = next != stops.end() ? *next : stops.front();
        } else {
            auto prev = std::ranges::find_if(stops.rbegin(), stops.rend(), [&](const rt::Control* c) { return c->TabIndex < from; });
            want = prev != stops.rend() ? *prev : stops.back();
        }
        const bool via_grid = want == &form.MSFlexGrid1;
        form.tab(forward);
        settled();
        expect(form.focused() == (via_grid ? &form.Text1 : want), "Tab went to the wrong control");
        if (via_grid)
            expect(form.Text1.Text() == grid().Text(), "the entry box was not loaded with the current cell");
        check_window();
    }

    void focus(rt::Control& control)
    {
        event("focus", static_cast<long long>(std::ranges::find(form.controls(), &control) - form.controls().begin()));
        const rt::Control* before = form.focused();
        const bool can = control.can_focus();
        form.focus(control);
        settled();
        if (&control == &form.MSFlexGrid1) {
            expect(form.focused() == &form.Text1, "the grid did not hand the focus to the entry box");
            expect(form.Text1.Text() == grid().Text(), "the entry box was not loaded with the current cell");
        } else {
            expect(form.focused() == (can ? &control : before), "the focus went to the wrong control");
        }
        check_window();
    }

    void advance(rt::Millis delta)
    {
        if (m_ticks > tick_budget) {
            m_over_budget = true;
            return;
        }
        const rt::Millis now = std::min(form.now() + delta, time_cap);
        event("time", delta);
        const auto due = form.next_due();
        const long long reports = host.timer_reports;
        // The ticks that come due by `now`, each one second after the last: none lost, none
        // doubled. The count stops at 32767, and the tick after that stops the clock.
        long long ticks = due && *due <= now ? (now - *due) / 1000 + 1 : 0;
        const bool stops = ticks > max_count - m_seconds;
        if (stops)
            ticks = max_count - m_seconds + 1;
        form.advance_time(now);
        settled();
        expect(form.now() == now, "the form's time is not the time it was handed");
        m_seconds = stops ? max_count : static_cast<int>(m_seconds + ticks);
        if (stops) {
            m_clock_runs = false;
            expect(host.timer_reports > reports, "the host was not told that the clock stopped at 32767");
        } else if (due) {
            expect(form.next_due() == *due + 1000 * ticks, "the ticks drifted");
        }
        check_window();
    }

    void end(bool close)
    {
        event(close ? "close" : "exit");
        m_end_sent = true;
        if (close)
            form.close();
        else
            form.click(form.cmdEnd);
        settled();
        expect(form.ended() && host.ended, "the program did not end");
        check_window();
    }

    // A player who knows the sum of the current cell enters it, or a near miss, in one of
    // several ways.
    void answer()
    {
        const std::uint8_t v = m_in.u8();
        const unsigned extra = v >> 3;
        const int sum = sum_at(cursor());
        const std::string digits = std::to_string(sum);
        auto type = [this](std::string_view text) {
            for (char ch : text)
                if (!form.ended())
                    key(ch);
        };
        auto enter = [this] {
            if (!form.ended())
                key(key_enter);
        };
        switch (v % 8) {
        case 0: // typed
            edit("");
            type(digits);
            enter();
            break;
        case 1: // typed with leading zeros
            edit("");
            type(std::string(extra % 3 + 1, '0') + digits);
            enter();
            break;
        case 2: // pasted between spaces
            edit(std::string(extra % 4, ' ') + digits + std::string(extra / 4 % 4, ' '));
            enter();
            break;
        case 3: // a wrong number, typed
            edit("");
            type(std::to_string(sum + 1 + static_cast<int>(extra % 9)));
            enter();
            break;
        case 4: // typed, not confirmed
            edit("");
            type(digits);
            break;
        case 5: // pasted after a long run of zeros
            edit(std::string(std::min<std::size_t>(extra * 32768u, paste_limit), '0') + digits);
            enter();
            break;
        case 6: { // the sum with something before or after it that makes it no number
            static constexpr std::array<std::string_view, 8> marks { "x", "\t", ".", "+", "-", "\xd9\xa7", std::string_view("\0", 1), "\r\n" };
            const std::string mark { marks[extra / 2 % marks.size()] };
            edit(extra % 2 ? mark + digits : digits + mark);
            enter();
            break;
        }
        default: // whatever the entry holds
            enter();
            break;
        }
    }

    void play(Op op)
    {
        switch (op) {
        case Op::Key: {
            const std::uint8_t b = m_in.u8();
            key(b < 10 ? static_cast<std::int16_t>('0' + b) : b == 10 ? key_enter : b == 11 ? key_backspace : static_cast<std::int16_t>(b));
            break;
        }
        case Op::KeyWide:
            key(static_cast<std::int16_t>(m_in.u16()));
            break;
        case Op::Enter:
            key(key_enter);
            break;
        case Op::Answer:
            answer();
            break;
        case Op::Click: {
            const std::array<rt::Control*, 5> buttons { &form.cmdStart, &form.cmdStop, &form.Option1(0), &form.Option1(1), &form.Option1(2) };
            click(*buttons[m_in.u8() % buttons.size()]);
            break;
        }
        case Op::OptionDirect:
            option_direct(static_cast<std::int16_t>(m_in.u16()));
            break;
        case Op::Paste:
            paste();
            break;
        case Op::GridSmall: {
            const auto row = static_cast<std::int8_t>(m_in.u8());
            const auto col = static_cast<std::int8_t>(m_in.u8());
            grid_click(row, col);
            break;
        }
        case Op::GridWide: {
            const auto row = static_cast<std::int32_t>(m_in.u32());
            const auto col = static_cast<std::int32_t>(m_in.u32());
            grid_click(row, col);
            break;
        }
        case Op::Tab:
            tab((m_in.u8() & 1) == 0);
            break;
        case Op::Focus:
            focus(*form.controls()[m_in.u8() % form.controls().size()]);
            break;
        case Op::TimeMs:
            advance(m_in.u16());
            break;
        case Op::TimeSeconds:
            advance(rt::Millis { m_in.u32() } * 1000);
            break;
        case Op::End:
            end((m_in.u8() & 1) != 0);
            break;
        }
    }

    Reader m_in;
    RecordingHost host;
    Form1 form { host };

    // The model of the window, kept by the fuzzer from the events alone.
    bool m_started { false };
    bool m_digits_shown { false }; // the headers show the digits (after Start) or numbers
    bool m_clock_runs { false };
    bool m_sign { false };
    bool m_end_sent { false };
    int m_seconds { 0 };
    std::array<int, 11> m_col_digits {};
    std::array<int, 11> m_row_digits {};

    // Where the stream is, for the report of a broken check, and its budgets.
    unsigned long long m_event { 0 };
    const char* m_name { "" };
    long long m_a { 0 }, m_b { 0 };
    std::size_t m_work { 0 };
    unsigned long long m_ticks { 0 };
    bool m_over_budget { false };
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_stats_dir = std::getenv("NUMORA_FUZZ_STATS");
    const char* trace = std::getenv("NUMORA_FUZZ_TRACE");
    g_trace = trace && *trace && *trace != '0';
    std::atexit(print_counts_at_exit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ++g_counts.inputs;
    Stream(data, size).run();
    // Keep the file of counts fresh, so that a job that is stopped still leaves them.
    static auto last_save = std::chrono::steady_clock::now();
    if ((g_counts.inputs & 255) == 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_save > std::chrono::seconds(5)) {
            last_save = now;
            save_counts();
        }
    }
    return 0;
}
