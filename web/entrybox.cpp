/*
 * Writes a text box's members into a JSON object that the caller has already opened.
 */
#include "entrybox.h"

#include "look.h"
#include "present/look.h"

namespace entrybox {

void write_view(Json& json, const rt::TextBox& box, bool with_text)
{
    const present::TextAlign align = present::entry_alignment(box);
    if (with_text) {
        const present::EntryView view = present::entry_view(box);
        json.key("text").value(view.text);
        json.key("caret").value(static_cast<std::int64_t>(view.caret()));
    }
    // Only the horizontal alignment is sent; align.v is left out.
    json.key("h").value(css_align(align.h));
    json.key("imeOff").value(box.input_method_off);
}

} // namespace entrybox
