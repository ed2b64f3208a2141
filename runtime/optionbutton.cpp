/*
 * Selecting a button clears the others in its container, then raises `on_click`.
 */
#include "optionbutton.h"

#include "form.h"

namespace rt {

void OptionButton::set_Value(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    changed(Property::Value);
    // Ends the nested calls made below, so clearing a button neither touches the group nor raises
    // a click.
    if (!value)
        return;
    for (Control* other : form().controls()) {
        if (other != this && other->kind() == Kind::OptionButton && other->container == container)
            static_cast<OptionButton*>(other)->set_Value(false);
    }
    if (on_click) {
        Integer Index = index();
        on_click(Index);
    }
}

} // namespace rt
