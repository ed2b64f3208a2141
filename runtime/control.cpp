#include "control.h"

#include "form.h"

namespace rt {

Control::Control(Form& form, Kind kind, std::string name, int index)
    : m_form(form)
    , m_kind(kind)
    , m_name(std::move(name))
    , m_index(index)
{
}

void Control::set_Visible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    changed(Property::Visible);
}

void Control::set_Enabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    enabled_changed();
    changed(Property::Enabled);
}

bool Control::can_focus() const
{
    for (const Control* c = this; c; c = c->container)
        if (!c->Visible() || !c->Enabled())
            return false;
    return takes_focus();
}

void Control::SetFocus() { m_form.give_focus(this); }

bool Control::has_focus() const { return m_form.focused() == this; }

void Control::changed(Property what) const
{
    // Nothing is drawn before the window is first shown; the front-end renders it whole then.
    if (m_form.shown())
        m_form.host().changed(*this, what);
}

} // namespace rt
