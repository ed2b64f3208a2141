#pragma once

// A form's window in the page, and the form's host. The window is the page's DOM, which the
// page's script (window.js) builds and redraws; this side describes it. On open it hands the
// page the whole form (every control with its place from the presentation layer, its font,
// colours, role and state); on each record of an event it hands over what the record names,
// each named control whole through one path per kind of control; and it feeds the form every
// action of the player that the page forwards, each after handing the form the time. The core
// owns all the state, the keyboard focus included, and the presentation layer every rule of
// how it shows: the window keeps no state that the core also holds and decides nothing about
// looks or navigation, and the page draws what it is told.
//
// Controls are known to the page by their place in the form's order of creation.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entrybox.h"
#include "present/input.h"
#include "json.h"
#include "present/narration.h"
#include "record.h"
#include "record/recorder.h"
#include "runtime/form.h"
#include "sheetview.h"
#include "ticker.h"

class Window : public rt::Host {
public:
    Window();
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Shows a form that has been started: hands the page the whole window, with the focus
    // where the core put it. A form that already ended shows nothing.
    void open(rt::Form& form);

    // Called once the program has ended, after its last record has gone to the page; the
    // owner then tears the form and the window down (not from inside this call).
    std::function<void()> on_ended;

    // ---- Input from the page: each is one top-level event, the time first ----

    void click(int id);
    // The browser moved its focus onto a control by itself (a press on a button, a click into
    // the entry box, an assistive tool).
    void focus(int id);
    // A press on the sheet at a point in CSS pixels from its top left corner.
    void grid_press(int id, int x, int y);
    // The player changed the entry box's text by typing, pasting, dropping or deleting: the
    // `removed` UTF-16 code units at code unit `at` gave way to `text`. Only the edit crosses
    // over, so that a long text costs nothing per key.
    void edit(int id, std::size_t at, std::size_t removed, std::string_view text);
    // A key pressed on control `target` (-1: on none). Navigation keys go to the presentation
    // layer, characters typed into an entry box through its key filter.
    present::KeyAnswer key_down(int target, std::string_view key, int modifiers, bool repeat);
    // Hands the page a control's view again (after the browser changed the element by itself,
    // as an input method does).
    void refresh(int id);
    // The text of text box `id` as the core holds it (empty for any other control), valid until
    // the next input: the page's tests compare the page's box with it.
    const std::string& text(int id) const;

    // The record of earlier drills was read, or emptied: the narrator's comparison with the best.
    void record_read(const present::BestTimes& best);
    void record_forgotten();

    // rt::Host
    void update(const rt::Update& update) override;
    void beep() override;

private:
    rt::Control* control(int id) const;
    int id_of(const rt::Control* control) const;
    template <class F>
    void feed(F&& action);

    void write_tree(Json& json, const rt::Control& control);
    void write_design(Json& json, const rt::Control& control);
    void write_view(Json& json, const rt::Control& control);
    void write_focus(Json& json);
    std::uint64_t& page_text(const rt::TextBox& box);
    // The byte at which UTF-16 code unit `units` of a text box's text starts, found from where
    // the page's last edit of it ended while the text is as that edit left it: the next edit,
    // most often beside it, then costs no pass over a long text.
    std::size_t byte_of_unit(const rt::TextBox& box, std::size_t units) const;
    void deliver(Json& json);

    rt::Form* m_form { nullptr };
    // For each entry box, the revision of its text that the page's box holds: the text is handed
    // over only when the core's differs, not back after each of the player's own edits.
    std::vector<std::pair<const rt::TextBox*, std::uint64_t>> m_page_texts;
    // Where the page's last edit of a text box ended, and the revision of the text it left.
    struct EditEnd {
        const rt::TextBox* box { nullptr };
        std::uint64_t revision { 0 };
        std::size_t units { 0 };
        std::size_t bytes { 0 };
    };
    EditEnd m_edit_end;
    std::vector<std::pair<const rt::FlexGrid*, std::unique_ptr<SheetView>>> m_sheets;
    std::optional<present::Narrator> m_narrator;
    Ticker m_ticker;
    Json m_json;
    // The record of the drills, beside the window: the page keeps each closed drill.
    record::Recorder m_record { [](record::Drill d) { webrecord::keep(d); } };
};
