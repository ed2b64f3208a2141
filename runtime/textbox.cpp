/*
 * Both ways of changing the text ignore a change that leaves it as it was, and otherwise finish in
 * `text_changed`.
 */
#include "textbox.h"

#include <algorithm>

namespace rt {

void TextBox::set_Text(SharedText text)
{
    if (m_text == text)
        return;
    m_text = std::move(text);
    m_last_edit.reset();
    text_changed();
}

void TextBox::replace(std::size_t from, std::size_t removed, std::string inserted)
{
    from = std::min(from, m_text.size());
    removed = std::min(removed, m_text.size() - from);
    if (removed == inserted.size() && std::string_view(m_text).substr(from, removed) == inserted)
        return;
    // Taken before the move below, which may leave `inserted` empty.
    const std::size_t added = inserted.size();
    if (from == 0 && removed == m_text.size())
        m_text = SharedText(std::move(inserted));
    else
        m_text.replace(from, removed, inserted);
    // Recorded before `on_change` runs, so that the procedure sees this edit.
    m_last_edit = TextEdit { from, removed, added };
    text_changed();
}

void TextBox::text_changed()
{
    ++m_revision;
    changed(Property::Text);
    if (on_change)
        on_change();
}

} // namespace rt
