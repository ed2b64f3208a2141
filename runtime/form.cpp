#include "form.h"

#include <algorithm>
#include <charconv> // std::to_chars

#include "commandbutton.h"
#include "flexgrid.h"
#include "optionbutton.h"
#include "textbox.h"

namespace rt {

namespace {

std::string decimal_text(std::int32_t value)
{
    char buffer[16];
    auto end = std::to_chars(std::begin(buffer), std::end(buffer), value).ptr;
    return { buffer, end };
}

} // namespace

Form::Form(Host& host)
    : m_host(host)
    , m_random(std::make_unique<SeededRandom>(SeededRandom::os_seed()))
    , m_str(decimal_text)
{
}

Form::~Form() = default;

Control* Form::find(std::string_view name, int index) const
{
    for (Control* c : m_order)
        if (c->name() == name && c->index() == index)
            return c;
    return nullptr;
}

template <class F>
void Form::dispatch(F&& procedure)
{
    if (m_ended)
        return;
    if (m_depth > 0) {
        procedure();
        return;
    }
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
            m_host.runtime_error(error);
            End();
        }
    }
    if (m_ended)
        return;
    if (m_focus != m_reported_focus) {
        m_reported_focus = m_focus;
        m_host.focus_changed(m_focus);
    }
    if (m_timers_changed) {
        m_timers_changed = false;
        m_host.timers_changed();
    }
}

void Form::give_focus(Control* control)
{
    if (control == m_focus)
        return;
    if (control && !control->can_focus())
        raise(ErrorCode::InvalidProcedureCall);
    m_focus = control;
    if (control && control->on_got_focus)
        control->on_got_focus();
}

void Form::start()
{
    dispatch([this] {
        if (on_load)
            on_load();
        m_shown = true;
        Control* first = nullptr;
        for (Control* c : m_order)
            if (c->is_tab_stop() && c->can_focus() && (!first || c->tab_index < first->tab_index))
                first = c;
        give_focus(first);
    });
}

void Form::click(Control& button)
{
    dispatch([&] {
        if (!button.can_focus())
            return;
        give_focus(&button);
        if (button.kind() == Kind::CommandButton) {
            auto& command = static_cast<CommandButton&>(button);
            if (command.on_click)
                command.on_click();
        } else if (button.kind() == Kind::OptionButton) {
            static_cast<OptionButton&>(button).set_Value(true);
        }
    });
}

void Form::focus(Control& control)
{
    dispatch([&] {
        if (control.can_focus())
            give_focus(&control);
    });
}

std::int16_t Form::key_press(TextBox& box, std::int16_t KeyAscii)
{
    if (m_ended)
        return 0;
    Integer code = KeyAscii;
    dispatch([&] {
        if (box.on_key_press)
            box.on_key_press(code);
    });
    return m_ended ? std::int16_t { 0 } : code.value();
}

void Form::edit(TextBox& box, std::string text)
{
    dispatch([&] { box.set_Text(std::move(text)); });
}

void Form::grid_click(FlexGrid& grid, std::int32_t row, std::int32_t col)
{
    dispatch([&] {
        if (!grid.can_focus())
            return;
        grid.select(row, col);
        give_focus(&grid);
    });
}

void Form::tab(bool forward)
{
    dispatch([&] {
        std::vector<Control*> stops;
        for (Control* c : m_order)
            if (c->is_tab_stop() && c->can_focus())
                stops.push_back(c);
        if (stops.empty())
            return;
        std::ranges::stable_sort(stops, {}, &Control::tab_index);
        // The focus may sit on a control that is no stop (an option button that is not
        // selected); start from its place in the order all the same.
        auto after = std::ranges::find_if(stops, [&](Control* c) {
            return m_focus && (c == m_focus || c->tab_index > m_focus->tab_index);
        });
        std::size_t at = static_cast<std::size_t>(after - stops.begin());
        std::size_t n = stops.size();
        std::size_t target;
        if (forward) {
            bool on_stop = after != stops.end() && *after == m_focus;
            target = after == stops.end() ? 0 : (on_stop ? at + 1 : at) % n;
        } else {
            target = (at + n - 1) % n;
        }
        give_focus(stops[target]);
    });
}

void Form::close()
{
    dispatch([this] { End(); });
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
    if (now < m_now) // a clock that went backwards is not believed
        now = m_now;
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
        next->m_due = later(m_now, next->Interval());
        dispatch([next] {
            if (next->on_timer)
                next->on_timer();
        });
    }
    m_now = std::max(m_now, now);
}

std::string Form::Str(Long value) const { return m_str(value.value()); }

void Form::End()
{
    if (m_ended)
        return;
    m_ended = true;
    m_host.end_program();
}

} // namespace rt
