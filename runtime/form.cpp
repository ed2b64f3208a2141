/*
 * Turns each player action or timer tick into one event: `dispatch` runs the procedure, the
 * controls it touches note their changes in `m_pending`, and `report` completes that record and
 * hands it to the host. A call made from inside a running procedure runs inline and adds to the
 * same record. Control and cell changes are noted only once `start` has shown the window. Time
 * comes in through `advance_time` alone, which runs due timers as events of their own.
 */
#include "form.h"

#include <algorithm>
#include <utility> // std::exchange
#include <charconv> // std::to_chars
#include <new>

#include "commandbutton.h"
#include "flexgrid.h"
#include "optionbutton.h"
#include "textbox.h"

namespace rt {

namespace {

std::string decimal_text(std::int32_t value)
{
    // The longest value, -2147483648, takes 11 characters, so the conversion always fits.
    // `to_chars` writes no terminating zero, hence the string is built from the end pointer.
    char buffer[16];
    auto end = std::to_chars(std::begin(buffer), std::end(buffer), value).ptr;
    return { buffer, end };
}

} // namespace

Form::Form(Host& host)
    : m_host(host)
    , m_random(std::make_unique<SeededRandom>(SeededRandom::os_seed()))
{
}

Form::~Form() = default;

Control* Form::find(std::string_view name, int index) const
{
    // Name and index must both match: with the default index of -1, a control that has any other
    // index is not found.
    for (Control* c : m_order)
        if (c->name() == name && c->index() == index)
            return c;
    return nullptr;
}

const ControlChange* Update::change_of(const Control& control) const
{
    // Matches by address, not by name. The pointer returned leads into `controls`, so it holds
    // only while this record lives and that list is unchanged.
    const auto found = std::find_if(controls.begin(), controls.end(), [&](const ControlChange& c) { return c.control == &control; });
    return found == controls.end() ? nullptr : &*found;
}

const Fact* Update::fact(FactKind kind) const
{
    // Gives the first fact of the kind; a later one of the same kind is reached only through
    // `facts`.
    const auto found = std::find_if(facts.begin(), facts.end(), [&](const Fact& f) { return f.kind == kind; });
    return found == facts.end() ? nullptr : &*found;
}

template <class F>
bool Form::dispatch(Event event, F&& procedure, std::int16_t key)
{
    // Tested before the nested case, so once `End` has run, even calls from the procedure that is
    // still running are refused.
    if (m_ended || m_reporting)
        return false;
    // Nested calls catch nothing: an error passes up through the calling procedure to the
    // outermost event, which alone reports.
    if (m_depth > 0) {
        procedure();
        return true;
    }
    m_pending.event = event;
    m_pending.key = key;
    bool out_of_memory = false;
    {
        // Restored however the procedure leaves, so that no escaping exception can make every
        // later event look nested.
        struct Depth {
            int& depth;
            explicit Depth(int& d) : depth(++d) { }
            ~Depth() { --depth; }
        } depth(m_depth);
        try {
            procedure();
        } catch (const RuntimeError& error) {
            // As the run time does with an error that no handler takes: report it, then end.
            m_pending.error = error.what();
            End();
        } catch (const std::bad_alloc&) {
            out_of_memory = true;
        }
    }
    // The depth is back to 0 by now, so during the host's call only `m_reporting` keeps input out.
    report();
    // Memory ran out (an edit whose text cannot grow): the host has been told what changed
    // before that, and hears of the failure itself from the exception.
    if (out_of_memory)
        throw std::bad_alloc();
    return true;
}

void Form::note(const Control& control, Property what)
{
    // Nothing is drawn before the window is first shown; the front-end renders it whole then.
    if (!m_shown)
        return;
    auto& changes = m_pending.controls;
    // One entry per control, in order of first change: a caption and then a value changed on one
    // button give a single entry with both bits set.
    auto found = std::find_if(changes.begin(), changes.end(), [&](const ControlChange& c) { return c.control == &control; });
    if (found == changes.end())
        found = changes.insert(changes.end(), ControlChange { &control, 0 });
    found->properties |= static_cast<std::uint16_t>(what);
}

void Form::note_cell(const FlexGrid& grid, std::int32_t row, std::int32_t col)
{
    if (!m_shown)
        return;
    const CellChange cell { &grid, row, col };
    if (std::find(m_pending.cells.begin(), m_pending.cells.end(), cell) == m_pending.cells.end())
        m_pending.cells.push_back(cell);
}

void Form::report()
{
    // Emptied before the host is called, so that the next event starts with a clear record.
    Update update = std::exchange(m_pending, {});
    // A grid may shrink after a cell was noted, so cells are checked against its final size, and
    // the host is never pointed at one that is gone.
    std::erase_if(update.cells, [](const CellChange& c) { return !c.grid->contains(c.row, c.col); });
    if (m_shown) {
        for (const Control* c : m_order) {
            if (c->kind() != Kind::Grid)
                continue;
            const auto* grid = static_cast<const FlexGrid*>(c);
            auto last = std::find_if(m_reported_cells.begin(), m_reported_cells.end(),
                [&](const CurrentCell& cell) { return cell.grid == grid; });
            // Position and text both count: moving to another cell with the same text is still
            // reported, and so is new text in the same cell.
            if (last != m_reported_cells.end() && last->row == grid->Row() && last->col == grid->Col()
                && last->text == grid->Text())
                continue;
            CurrentCell now { grid, grid->Row(), grid->Col(), grid->Text() };
            if (last == m_reported_cells.end())
                m_reported_cells.push_back(now);
            else
                *last = now;
            update.current = std::move(now);
        }
    }
    // Compared with the last report, not the last move: focus that leaves and returns within one
    // event counts as unmoved.
    update.focus_moved = m_focus != m_reported_focus;
    update.focus = m_focus;
    m_reported_focus = m_focus;
    update.timers_changed = std::exchange(m_timers_changed, false);
    update.next_due = m_ended ? std::nullopt : next_due();
    update.ended = m_ended;
    m_reporting = true;
    // Clears the flag even if the host throws; otherwise the form would refuse input for good.
    struct Reporting {
        bool& flag;
        ~Reporting() { flag = false; }
    } reporting { m_reporting };
    m_host.update(update);
}

void Form::give_focus(Control* control)
{
    // Keeps GotFocus from being raised again for a control that already has the focus.
    if (control == m_focus)
        return;
    if (control && !control->can_focus())
        raise(ErrorCode::InvalidProcedureCall);
    // Set before GotFocus runs, so that the procedure finds its own control focused and can move
    // the focus on.
    m_focus = control;
    if (control && control->on_got_focus)
        control->on_got_focus();
}

void Form::start()
{
    dispatch(Event::Start, [this] {
        if (on_load)
            on_load();
        // Comes after Load, so nothing that Load changes is noted. An error in Load skips this
        // line and leaves the window unshown.
        m_shown = true;
        Control* first = nullptr;
        // The strict comparison lets the control created first win when two share the lowest
        // `TabIndex`.
        for (Control* c : m_order)
            if (c->is_tab_stop() && c->can_focus() && (!first || c->TabIndex < first->TabIndex))
                first = c;
        give_focus(first);
    });
}

void Form::click(Control& button)
{
    dispatch(Event::Click, [&] {
        if (!button.can_focus())
            return;
        give_focus(&button);
        if (button.kind() == Kind::CommandButton) {
            auto& command = static_cast<CommandButton&>(button);
            if (command.on_click)
                command.on_click();
        } else if (button.kind() == Kind::OptionButton) {
            // `set_Value` raises the button's `on_click` itself, and does nothing when the button
            // is already selected.
            static_cast<OptionButton&>(button).set_Value(true);
        }
    });
}

void Form::focus(Control& control)
{
    dispatch(Event::Focus, [&] {
        // Tested here because `give_focus` treats a control that cannot take the focus as a
        // run-time error, which would end the program.
        if (control.can_focus())
            give_focus(&control);
    });
}

std::int16_t Form::key_press(TextBox& box, std::int16_t KeyAscii)
{
    Integer code = KeyAscii;
    const bool taken = dispatch(
        Event::Key,
        [&] {
            if (box.on_key_press)
                box.on_key_press(code);
        },
        KeyAscii);
    // The procedure may have rewritten `code` through its reference. A key is also discarded when
    // the form refused the event or ended during it.
    return !taken || m_ended ? std::int16_t { 0 } : code.value();
}

void Form::edit(TextBox& box, std::string text)
{
    dispatch(Event::Edit, [&] { box.set_Text(std::move(text)); });
}

void Form::edit(TextBox& box, std::size_t from, std::size_t removed, std::string inserted)
{
    dispatch(Event::Edit, [&] { box.replace(from, removed, std::move(inserted)); });
}

void Form::grid_click(FlexGrid& grid, std::int32_t row, std::int32_t col)
{
    dispatch(Event::GridClick, [&] {
        if (!grid.can_focus())
            return;
        // The cell is selected before the focus moves, so GotFocus already sees the new current
        // cell.
        grid.select(row, col);
        give_focus(&grid);
    });
}

void Form::tab(bool forward)
{
    dispatch(Event::Tab, [&] {
        std::vector<Control*> stops;
        for (Control* c : m_order)
            if (c->is_tab_stop() && c->can_focus())
                stops.push_back(c);
        if (stops.empty())
            return;
        std::stable_sort(stops.begin(), stops.end(), [](const Control* a, const Control* b) { return a->TabIndex < b->TabIndex; });
        // The focus may sit on a control that is no stop (an option button that is not
        // selected); start from its place in the order all the same.
        auto after = std::find_if(stops.begin(), stops.end(), [&](Control* c) {
            return m_focus && (c == m_focus || c->TabIndex > m_focus->TabIndex);
        });
        // With stops at 1, 3 and 5 and the focus on 3, `at` is 1: forward gives 5, backward 1.
        // With the focus on a non-stop at 4, `at` is 2: forward gives 5, backward 3. With no
        // focus, `after` is the end: forward gives the first stop, backward the last.
        std::size_t at = static_cast<std::size_t>(after - stops.begin());
        std::size_t n = stops.size();
        std::size_t target;
        if (forward) {
            bool on_stop = after != stops.end() && *after == m_focus;
            target = after == stops.end() ? 0 : (on_stop ? at + 1 : at) % n;
        } else {
            // Adding `n` first keeps the unsigned value from dropping below zero when `at` is 0.
            target = (at + n - 1) % n;
        }
        give_focus(stops[target]);
    });
}

void Form::close()
{
    dispatch(Event::Close, [this] { End(); });
}

std::optional<Millis> Form::next_due() const
{
    std::optional<Millis> earliest;
    for (const Control* c : m_order)
        if (c->kind() == Kind::Timer)
            if (auto due = static_cast<const Timer*>(c)->due(); due && (!earliest || *due < *earliest))
                earliest = due;
    return earliest;
}

void Form::advance_time(Millis now)
{
    // No tick falls inside an event, nor inside the host's handling of one.
    if (busy())
        return;
    if (now < m_now) // a clock that went backwards is not believed
        now = m_now;
    // Picks the earliest timer afresh on each pass, since a tick may start or stop timers or end
    // the form. On equal due times the timer created first goes first.
    while (!m_ended) {
        Timer* next = nullptr;
        for (Control* c : m_order)
            if (c->kind() == Kind::Timer)
                if (auto* t = static_cast<Timer*>(c); t->due() && *t->due() <= now && (!next || *t->due() < *next->due()))
                    next = t;
        if (!next)
            break;
        // The tick happens at its due time, and the next one is due an interval later,
        // however late this call comes: ticks neither drift nor get lost. (No tick is due
        // beyond the end of the clock's range.)
        m_now = *next->due();
        // Set before the procedure runs, so that whatever it does to its own timer stands. With an
        // interval of 1000, first due at 1000, a call at 3500 ticks at 1000, 2000 and 3000 and
        // leaves 4000 due.
        next->m_due = later(m_now, next->Interval());
        dispatch(Event::Tick, [next] {
            if (next->on_timer)
                next->on_timer();
        });
    }
    m_now = std::max(m_now, now);
}

bool Form::ready_for_input(Millis now)
{
    if (m_ended || busy())
        return false;
    advance_time(now);
    return !m_ended && !busy();
}

std::string Form::Str(Long value) const { return decimal_text(value.value()); }

// Only sets the flag: the running procedure still goes on to its end, and the host learns of it
// from that event's record.
void Form::End() { m_ended = true; }

} // namespace rt
