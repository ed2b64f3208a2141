#include "textbox.h"

namespace rt {

void TextBox::set_Text(std::string text)
{
    if (m_text == text)
        return;
    m_text = std::move(text);
    changed(Property::Text);
    if (on_change)
        on_change();
}

} // namespace rt
