#pragma once

// The entry box: a text input of the page. Every character typed into it passes the core's key
// filter first (the window's key path), which may discard it or put another in its place; every change that the player
// makes to the text (typing, pasting, dropping, the context menu) reaches the form as an edit;
// the text that the core sets reaches the page through the box's view. Text typed without a key
// (a phone's keyboard, an input method while the box keeps it off) passes the same filter a
// character at a time (entrybox.js): the page puts the form's text back when a composition ends
// and inserts what passed, so no character arrives without passing the key filter, and none
// passes it twice. The caret, the selection and the clipboard of a short text stay the
// browser's; a long text lies in the page's input only as a window around the caret, and the
// page's box does what reaches beyond it (entrybox.js).

#include "json.h"
#include "runtime/textbox.h"

namespace entrybox {

// The members of the box's view: alignment and the input method's setting, and the text and
// caret unless `with_text` is false (the page's box holds the text already).
void write_view(Json& json, const rt::TextBox& box, bool with_text);

} // namespace entrybox
