#include "textbox.h"

#include <algorithm>

namespace rt {

void TextBox::set_Text(std::string text)
{
    if (m_text == text)
        return;
    m_text = std::move(text);
    text_changed();
}

void TextBox::replace(std::size_t at, std::size_t length, std::string_view text)
{
    at = std::min(at, m_text.size());
    length = std::min(length, m_text.size() - at);
    if (m_text.compare(at, length, text) == 0)
        return;
    m_text.replace(at, length, text);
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
