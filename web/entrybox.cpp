#include "entrybox.h"

#include "look.h"
#include "present/look.h"
#include "present/utf8.h"

namespace entrybox {

namespace {

// A code that the box shows as a character: not a control code.
bool printable(std::int16_t code)
{
    const int c = code; // a key code is at most 32767, below the surrogates
    return c >= 32 && c != 127;
}

} // namespace

Outcome filter(const std::vector<std::int16_t>& codes, const std::function<std::int16_t(std::int16_t)>& key_filter)
{
    Outcome outcome;
    if (codes.empty())
        return outcome;
    bool as_typed = true;
    for (std::int16_t code : codes) {
        const std::int16_t result = key_filter(code);
        as_typed = as_typed && result == code;
        if (result > 0 && printable(result))
            present::append_utf8(outcome.replacement, static_cast<char32_t>(result));
    }
    if (as_typed) {
        outcome.replacement.clear();
        return outcome;
    }
    outcome.action = outcome.replacement.empty() ? Outcome::Action::Discard : Outcome::Action::Replace;
    return outcome;
}

void write_view(Json& json, const rt::TextBox& box)
{
    const present::EntryView view = present::entry_view(box);
    const present::TextAlign align = present::entry_alignment(box);
    json.key("text").value(view.text);
    json.key("caret").value(static_cast<std::int64_t>(view.caret()));
    json.key("h").value(css_align(align.h));
    json.key("v").value(css_align(align.v));
    json.key("imeOff").value(box.input_method_off);
}

} // namespace entrybox
