#pragma once

// The form run time: a window's controls, its keyboard focus and tab order, its timers and the
// services that event procedures call (random numbers, the decimal text of an integer, the beep,
// the end of the program). A window of the program derives from `Form`, creates its controls in
// its constructor and wires their events to its event procedures.
//
// The front-end feeds the form the player's actions through the input methods below; each is one
// top-level event, handled to its end before the method returns. Events that happen inside it
// (a text box's Change inside a Text assignment, GotFocus inside SetFocus) nest synchronously.
// The form never reads a clock: the front-end hands it the time. When an event has run to its
// end, the form hands its host one record of what the event changed (update.h).
//
// Names: a member that stands for a property, method or event of the design keeps its design
// name (`Rows()` and `set_Rows()`, `Caption()`, `BackColor`, `TabIndex`, `SetFocus()`, `Str()`);
// everything that is the run time's own is snake_case (`text_at()`, `can_focus()`, `on_click`).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basic.h"
#include "control.h"
#include "host.h"
#include "update.h"
#include "random.h"
#include "timer.h"

namespace rt {

class FlexGrid;
class TextBox;

class Form {
public:
    explicit Form(Host& host);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // The window's title.
    const std::string& Caption() const { return m_caption; }
    void set_Caption(std::string caption) { m_caption = std::move(caption); }

    // Design state of the window itself.
    Twips client_width { 0 }, client_height { 0 };
    Font font {};
    Colour BackColor { syscolour::ButtonFace };
    Colour ForeColor { syscolour::ButtonText };
    std::string icon;
    // The control that shows the window's status as it changes (the seconds display), which
    // assistive tools know as the window's status bar; none by default.
    const Control* status_display { nullptr };

    // The window's Load event.
    std::function<void()> on_load;

    const std::vector<Control*>& controls() const { return m_order; }
    Control* find(std::string_view name, int index = -1) const;
    Control* focused() const { return m_focus; }
    bool shown() const { return m_shown; }
    bool ended() const { return m_ended; }
    // True while an event procedure runs, and while the host applies the record of an event:
    // the form takes no input then.
    bool busy() const { return m_depth > 0 || m_reporting; }
    // What the running event has changed so far (empty between events). The host is handed the
    // whole record when the event ends; its tests look in here to see what came before a beep.
    const Update& pending() const { return m_pending; }

    // ---- Input from the front-end: each call is one top-level event. ----

    // Start-up: raises Load, shows the window and gives the focus to the first tab stop.
    void start();
    // A click on a command or option button, by the mouse or by Enter or Space (the arrow keys
    // within an option group select and so click too). The button takes the focus first.
    void click(Control& button);
    // The player gives a control the focus without clicking it (a click into a text box).
    void focus(Control& control);
    // A character key typed into a text box; returns the key code left by its KeyPress, 0 when
    // the key is discarded. The front-end applies a key that comes back non-zero.
    std::int16_t key_press(TextBox& box, std::int16_t KeyAscii);
    // The player changed a text box's text by editing, pasting or dropping: to the whole new
    // text, or by replacing bytes [from, from + removed) of it by `inserted`, which costs what
    // the edit does, however long the text (offsets clamped to the text; an edit that replaces
    // the whole text takes `inserted` as the new text, without a copy). Either is one Edit.
    void edit(TextBox& box, std::string text);
    void edit(TextBox& box, std::size_t from, std::size_t removed, std::string inserted);
    // A click on the grid at a cell (any values: outside the cells too).
    void grid_click(FlexGrid& grid, std::int32_t row, std::int32_t col);
    // The Tab key (forward) or Shift+Tab (backward).
    void tab(bool forward);
    // The window's close command.
    void close();

    // ---- Time ----

    // When the earliest enabled timer next ticks, or nothing while no timer runs.
    std::optional<Millis> next_due() const;
    // The time is now `now`: raises every tick that came due by then, one event each, in order.
    // The front-end also calls this before handing over a player's action, so that a timer
    // enabled by that action counts its interval from the right moment.
    void advance_time(Millis now);
    Millis now() const { return m_now; }
    // Before a player's action: the time is now `now` (as advance_time says), and true when the
    // form takes the action. It takes none once it has ended (a tick that came due may just have
    // ended it) or while it is busy.
    bool ready_for_input(Millis now);

    // ---- Services for event procedures ----

    float Rnd() { return m_random->next(); }
    std::string Str(Long value) const;
    void Beep()
    {
        ++m_pending.beeps;
        m_host.beep();
    }
    void End();
    // States a fact of the drill in the running event's record, at the form's present time.
    void state(Fact fact)
    {
        fact.at = m_now;
        m_pending.facts.push_back(std::move(fact));
    }

    void set_random(std::unique_ptr<Random> random) { m_random = std::move(random); }

protected:
    template <class C, class... Args>
    C& create(Args&&... args)
    {
        auto control = std::make_unique<C>(*this, std::forward<Args>(args)...);
        C& ref = *control;
        m_order.push_back(control.get());
        m_owned.push_back(std::move(control));
        return ref;
    }

private:
    friend class Control;
    friend class FlexGrid;
    friend class Timer;

    // Runs one top-level event: nested calls run inline; the outermost catches run-time errors
    // and hands the host the event's record. False when the form takes no input now (it ended,
    // or the host is applying a record).
    template <class F>
    bool dispatch(Event event, F&& procedure, std::int16_t key = 0);
    // Completes the running event's record and hands it to the host.
    void report();
    void give_focus(Control* control);
    void timer_changed() { m_timers_changed = true; }
    void note(const Control& control, Property what);
    void note_cell(const FlexGrid& grid, std::int32_t row, std::int32_t col);

    Host& m_host;
    std::string m_caption;
    std::vector<std::unique_ptr<Control>> m_owned;
    std::vector<Control*> m_order;
    std::unique_ptr<Random> m_random;
    Control* m_focus { nullptr };
    const Control* m_reported_focus { nullptr };
    Update m_pending;
    std::vector<CurrentCell> m_reported_cells; // each grid's current cell as last reported
    Millis m_now { 0 };
    int m_depth { 0 };
    bool m_shown { false };
    bool m_ended { false };
    bool m_reporting { false };
    bool m_timers_changed { false };
};

} // namespace rt
