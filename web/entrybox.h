#pragma once

// The entry box: a text input of the page. Every character typed into it passes the core's key
// filter first (the window's key path), which may discard it or put another in its place; every change that the player
// makes to the text (typing, pasting, dropping, the context menu) reaches the form as an edit;
// the text that the core sets reaches the page through the box's view. Composed text (an input
// method) is refused while the box keeps its input method off: the page puts the form's text
// back when a composition ends, so no character arrives without passing the key filter. The
// caret, the selection and the clipboard stay the browser's.

#include "json.h"
#include "runtime/textbox.h"

namespace entrybox {

// The members of the box's view: text, caret, horizontal alignment (a single-line input centres
// its line by itself) and the input method's setting.
void write_view(Json& json, const rt::TextBox& box);

} // namespace entrybox
