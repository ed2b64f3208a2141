#include "window.h"

#include <emscripten/emscripten.h>

#include <algorithm>

#include "accessible.h"
#include "beep.h"
#include "keys.h"
#include "look.h"
#include "present/accessible.h"
#include "present/geometry.h"
#include "present/look.h"
#include "present/input.h"
#include "present/utf8.h"
#include "runtime/commandbutton.h"
#include "runtime/flexgrid.h"
#include "runtime/frame.h"
#include "runtime/label.h"
#include "runtime/optionbutton.h"
#include "runtime/picturebox.h"
#include "runtime/textbox.h"

using rt::Kind;

// The page's side of a record (window.js).
EM_JS(void, page_apply, (const char* record), { Module.numoraApply(UTF8ToString(record)); });

namespace {

const char* kind_name(Kind kind)
{
    switch (kind) {
    case Kind::CommandButton:
        return "button";
    case Kind::OptionButton:
        return "option";
    case Kind::Frame:
        return "frame";
    case Kind::Label:
        return "label";
    case Kind::TextBox:
        return "entry";
    case Kind::PictureBox:
        return "picture";
    case Kind::Timer:
        return "timer";
    case Kind::Grid:
        return "grid";
    }
    return "";
}

void write_rect(Json& json, const present::Rect& rect)
{
    json.begin_array().value(rect.left).value(rect.top).value(rect.width).value(rect.height).end_array();
}

// No revision of a text: the page's box may hold anything.
constexpr std::uint64_t unknown_revision = ~std::uint64_t { 0 };

// The page lays out at CSS pixels: 96 of them to the inch at a zoom of 100 %, and the browser
// scales them with its zoom.
constexpr present::Dpi css_pixels {};

} // namespace

Window::Window() = default;

Window::~Window()
{
    // The form is made after the window and so is gone first.
    m_ticker.stop();
    m_form = nullptr;
}

rt::Control* Window::control(int id) const
{
    if (!m_form || id < 0 || static_cast<std::size_t>(id) >= m_form->controls().size())
        return nullptr;
    return m_form->controls()[static_cast<std::size_t>(id)];
}

int Window::id_of(const rt::Control* control) const
{
    if (!m_form || !control)
        return -1;
    const auto& controls = m_form->controls();
    const auto found = std::find(controls.begin(), controls.end(), control);
    return found == controls.end() ? -1 : static_cast<int>(found - controls.begin());
}

// ---- Opening ----

void Window::record_read(const present::BestTimes& best)
{
    if (m_narrator)
        m_narrator->record_read(best);
}

void Window::record_forgotten()
{
    if (m_narrator)
        m_narrator->record_forgotten();
}

void Window::open(rt::Form& form)
{
    if (form.ended())
        return;
    m_form = &form;
    m_narrator.emplace(form);
    for (const rt::Control* c : form.controls())
        if (c->kind() == Kind::Grid) {
            const auto* grid = static_cast<const rt::FlexGrid*>(c);
            m_sheets.emplace_back(grid, std::make_unique<SheetView>(*grid));
        }

    m_json.clear();
    m_json.begin_object();
    m_json.key("open").begin_object();
    m_json.key("title").value(form.Caption());
    m_json.key("icon").value(form.icon);
    m_json.key("rect");
    write_rect(m_json, present::client_rect(form, css_pixels));
    m_json.key("font").value(css_font(form.font));
    m_json.key("back").value(css_face_colour(form.BackColor));
    m_json.key("fore").value(css_colour(form.ForeColor));
    m_json.key("controls").begin_array();
    for (const rt::Control* c : form.controls())
        if (!c->container)
            write_tree(m_json, *c);
    m_json.end_array();
    m_json.end_object();
    m_json.key("sheets").begin_array();
    for (auto& [grid, sheet] : m_sheets) {
        m_json.begin_object();
        m_json.key("id").value(id_of(grid));
        sheet->write_whole(m_json);
        m_json.end_object();
    }
    m_json.end_array();
    write_focus(m_json);
    m_json.end_object();

    m_ticker.attach(form);
    deliver(m_json);
    m_ticker.schedule(form.next_due());
}

// A control and, after it, the controls inside it in their tab order: the page's elements stand
// in that order, which is the order in which a screen reader reads them and counts an option's
// place in its group, and the order in which the arrow keys walk the group
// (present::next_option); the window's own controls stand in the order of their creation.
void Window::write_tree(Json& json, const rt::Control& c)
{
    write_design(json, c);
    std::vector<const rt::Control*> inside;
    for (const rt::Control* other : m_form->controls())
        if (other->container == &c)
            inside.push_back(other);
    std::stable_sort(inside.begin(), inside.end(),
        [](const rt::Control* a, const rt::Control* b) { return a->TabIndex < b->TabIndex; });
    for (const rt::Control* other : inside)
        write_tree(json, *other);
}

// A control's design, which never changes, and its view.
void Window::write_design(Json& json, const rt::Control& c)
{
    json.begin_object();
    json.key("id").value(id_of(&c));
    json.key("kind").value(kind_name(c.kind()));
    json.key("name").value(c.name());
    json.key("index").value(c.index());
    json.key("container").value(id_of(c.container));
    json.key("rect");
    write_rect(json, present::control_rect(c, css_pixels));
    json.key("font").value(css_font(c.font));
    json.key("back").value(c.kind() == Kind::CommandButton || c.kind() == Kind::TextBox || c.kind() == Kind::Grid
            ? css_colour(c.BackColor)
            : css_face_colour(c.BackColor));
    json.key("fore").value(css_colour(c.ForeColor));
    if (const rt::Label* label = present::label_for(*m_form, c))
        json.key("label").value(id_of(label));
    if (c.kind() == Kind::PictureBox) {
        const auto& box = static_cast<const rt::PictureBox&>(c);
        const present::PictureDrawing drawing = present::picture_drawing(c, css_pixels);
        json.key("picture").value(box.picture);
        json.key("image");
        write_rect(json, drawing.image);
        json.key("clip");
        write_rect(json, drawing.clip);
    }
    json.key("view").begin_object();
    write_view(json, c);
    json.end_object();
    json.end_object();
}

// ---- Applying an event's record ----

void Window::update(const rt::Update& update)
{
    m_record.observe(update, webrecord::wall_now());
    // The record of start-up comes before the window opens, which renders the form whole; an
    // error of the Load event is told all the same, and the window then never opens.
    m_json.clear();
    m_json.begin_object();
    if (m_form) {
        m_json.key("controls").begin_array();
        for (const rt::ControlChange& change : update.controls) {
            m_json.begin_object();
            m_json.key("id").value(id_of(change.control));
            write_view(m_json, *change.control);
            m_json.end_object();
        }
        // The entry box is described by the current cell: a new current cell describes it anew.
        if (update.current)
            for (const rt::Control* c : m_form->controls())
                if (c->kind() == Kind::TextBox && !update.change_of(*c)) {
                    m_json.begin_object();
                    m_json.key("id").value(id_of(c));
                    write_view(m_json, *c);
                    m_json.end_object();
                }
        m_json.end_array();
        m_json.key("sheets").begin_array();
        for (auto& [grid, sheet] : m_sheets) {
            Json part;
            part.begin_object();
            part.key("id").value(id_of(grid));
            if (sheet->write_changes(update, part))
                m_json.raw(part.end_object().text());
        }
        m_json.end_array();
        if (update.focus_moved)
            write_focus(m_json);
        // What the event tells a player who hears the window; a new meaning of the sign renames it.
        const present::Narration narration = m_narrator->narrate(update);
        if (narration.sign_renamed) {
            m_json.key("renamed").begin_array();
            for (const rt::Control* c : m_form->controls())
                if (c->kind() == Kind::PictureBox)
                    m_json.begin_object().key("id").value(id_of(c)).key("name").value(m_narrator->sign_name(*c)).end_object();
            m_json.end_array();
        }
        if (!narration.words.empty())
            m_json.key("say").value(narration.words);
    }
    if (update.error)
        m_json.key("error").value(*update.error);
    if (update.ended) {
        m_ticker.stop();
        m_json.key("ended").value(true);
    }
    m_json.end_object();
    deliver(m_json);
    if (update.ended) {
        if (on_ended)
            on_ended();
        return;
    }
    m_ticker.schedule(update.next_due);
}

// One path per kind of control: everything that the control shows, from its model.
void Window::write_view(Json& json, const rt::Control& c)
{
    json.key("visible").value(c.Visible());
    json.key("enabled").value(c.Enabled());
    accessible::write(json, *m_form, c);
    switch (c.kind()) {
    case Kind::CommandButton:
        json.key("caption").value(static_cast<const rt::CommandButton&>(c).Caption());
        break;
    case Kind::OptionButton: {
        const auto& option = static_cast<const rt::OptionButton&>(c);
        json.key("caption").value(option.Caption());
        json.key("checked").value(option.Value());
        break;
    }
    case Kind::Frame:
        json.key("caption").value(static_cast<const rt::Frame&>(c).Caption());
        break;
    case Kind::Label: {
        const auto& label = static_cast<const rt::Label&>(c);
        const present::TextAlign align = present::label_alignment(label);
        json.key("caption").value(label.Caption());
        json.key("h").value(css_align(align.h));
        json.key("v").value(css_align(align.v));
        break;
    }
    case Kind::TextBox: {
        const auto& box = static_cast<const rt::TextBox&>(c);
        std::uint64_t& held = page_text(box);
        entrybox::write_view(json, box, held != box.revision());
        held = box.revision();
        json.key("description").value(present::description_of(*m_form, c));
        break;
    }
    case Kind::Grid: {
        // The grid's height follows the model; its width stays the design's.
        json.key("rect");
        write_rect(json, present::control_rect(c, css_pixels));
        break;
    }
    case Kind::PictureBox:
        json.key("name").value(m_narrator ? m_narrator->sign_name(c) : present::name_of(*m_form, c));
        break;
    case Kind::Timer:
        break;
    }
}

std::uint64_t& Window::page_text(const rt::TextBox& box)
{
    for (auto& [known, revision] : m_page_texts)
        if (known == &box)
            return revision;
    return m_page_texts.emplace_back(&box, unknown_revision).second;
}

void Window::write_focus(Json& json)
{
    json.key("focus").value(id_of(m_form ? m_form->focused() : nullptr));
}

void Window::deliver(Json& json) { page_apply(json.text().c_str()); }

void Window::refresh(int id)
{
    const rt::Control* c = control(id);
    if (!c)
        return;
    // The browser changed the element: the page's box holds no text of the core's.
    if (c->kind() == Kind::TextBox)
        page_text(static_cast<const rt::TextBox&>(*c)) = unknown_revision;
    m_json.clear();
    m_json.begin_object();
    m_json.key("controls").begin_array();
    m_json.begin_object();
    m_json.key("id").value(id);
    write_view(m_json, *c);
    m_json.end_object();
    m_json.end_array();
    m_json.end_object();
    deliver(m_json);
}

const std::string& Window::text(int id) const
{
    static const std::string none;
    const rt::Control* c = control(id);
    return c && c->kind() == Kind::TextBox ? static_cast<const rt::TextBox&>(*c).Text().str() : none;
}

// ---- Input ----

template <class F>
void Window::feed(F&& action)
{
    if (m_form && m_form->ready_for_input(m_ticker.now()))
        action(*m_form);
}

void Window::click(int id)
{
    if (rt::Control* c = control(id))
        feed([c](rt::Form& form) { form.click(*c); });
}

void Window::focus(int id)
{
    rt::Control* c = control(id);
    if (!c || !m_form || !present::focus_moved(*m_form, *c, m_ticker.now()))
        return;
    // The form keeps its focus elsewhere (or took no input now): the browser's focus goes back to
    // it, which the record of the event moved only if the form's focus moved.
    m_json.clear();
    m_json.begin_object();
    write_focus(m_json);
    m_json.end_object();
    deliver(m_json);
}

void Window::grid_press(int id, int x, int y)
{
    rt::Control* c = control(id);
    if (!c || c->kind() != Kind::Grid)
        return;
    for (auto& [grid, sheet] : m_sheets)
        if (grid == c) {
            const auto cell = sheet->cell_at(x, y);
            feed([c, cell](rt::Form& form) { form.grid_click(static_cast<rt::FlexGrid&>(*c), cell.row, cell.col); });
        }
}

void Window::edit(int id, std::size_t at, std::size_t removed, std::string_view text)
{
    rt::Control* c = control(id);
    if (!c || c->kind() != Kind::TextBox)
        return;
    auto& box = static_cast<rt::TextBox&>(*c);
    const std::string_view old = box.Text();
    const std::size_t start = byte_of_unit(box, at);
    const std::size_t length = present::bytes_of_units(old.substr(start), removed);
    const std::uint64_t revision = box.revision();
    // The page's box holds the edited text: the core's after the edit, unless the event
    // changes it again (its record then hands the page the new text).
    std::uint64_t& held = page_text(box);
    held = box.revision() + 1;
    bool taken = false;
    feed([&](rt::Form& form) {
        taken = true;
        form.edit(box, start, length, std::string { text });
    });
    if (!taken)
        page_text(box) = unknown_revision;
    // Where the edit ended, while nothing else changed the text.
    if (taken && box.revision() == revision + 1)
        m_edit_end = { &box, box.revision(), at + present::utf16_length(text), start + text.size() };
}

std::size_t Window::byte_of_unit(const rt::TextBox& box, std::size_t units) const
{
    const std::string_view text = box.Text();
    const EditEnd& mark = m_edit_end;
    if (mark.box != &box || mark.revision != box.revision() || mark.bytes > text.size() || units < mark.units / 2)
        return present::bytes_of_units(text, units);
    if (units >= mark.units)
        return mark.bytes + present::bytes_of_units(text.substr(mark.bytes), units - mark.units);
    // Back from the mark by whole characters; a unit inside a surrogate pair falls before the
    // pair, as counted from the start.
    std::size_t at = mark.bytes;
    for (std::size_t back = mark.units - units; back > 0 && at > 0;) {
        at = present::previous_char(text, at);
        const std::size_t width = static_cast<unsigned char>(text[at]) >= 0xF0 ? 2 : 1;
        back -= std::min(back, width);
    }
    return at;
}

present::KeyAnswer Window::key_down(int target, std::string_view key, int modifiers, bool repeat)
{
    if (!m_form)
        return {};
    rt::Control* c = control(target);
    auto* box = c && c->kind() == Kind::TextBox ? static_cast<rt::TextBox*>(c) : nullptr;
    return present::key_down(*m_form, box, key_input(key, modifiers, repeat), m_ticker.now());
}

// ---- Services ----

void Window::beep() { play_beep(); }
