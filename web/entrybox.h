#pragma once

// The entry box: a text input of the page. Every character typed into it passes the core's key
// filter first, which may discard it or put another in its place; every change that the player
// makes to the text (typing, pasting, dropping, the context menu) reaches the form as an edit;
// the text that the core sets reaches the page through the box's view. Text typed without a key
// (a phone's keyboard, an input method while the box keeps it off) passes the same filter a
// character at a time (entrybox.js): the page puts the form's text back when a composition ends
// and inserts what passed, so no character arrives without passing the key filter, and none
// passes it twice. The caret, the selection and the clipboard stay the browser's.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "json.h"
#include "runtime/textbox.h"

namespace entrybox {

// What the page does with a key typed into the box.
struct Outcome {
    enum class Action {
        Browser, // the key types nothing here, or passed the filter as it is: the browser applies it
        Discard, // the filter discarded it
        Replace, // the filter put other characters in its place: the page inserts `replacement`
    } action { Action::Browser };
    std::string replacement;
};

// Runs each code through the filter (the form's KeyPress) in turn.
Outcome filter(const std::vector<std::int16_t>& codes, const std::function<std::int16_t(std::int16_t)>& key_filter);

// The members of the box's view: alignment and the input method's setting, and the text and
// caret unless `with_text` is false (the page's box holds the text already).
void write_view(Json& json, const rt::TextBox& box, bool with_text);

} // namespace entrybox
