/*
 * Keeps the state that controls share and reports its changes to the form. A setter that alters
 * nothing returns early, so only real changes are noted; visibility and usability are worked out
 * by walking up the container chain, while focus is held by the form.
 */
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
    // Called once m_enabled holds the new value, so an override of this hook sees the current
    // state.
    enabled_changed();
    changed(Property::Enabled);
}

bool Control::shown() const
{
    for (const Control* c = this; c; c = c->container)
        if (!c->Visible())
            return false;
    return true;
}

bool Control::usable() const
{
    for (const Control* c = this; c; c = c->container)
        if (!c->Enabled())
            return false;
    return true;
}

bool Control::inside(const Control& outer) const
{
    // Starts at the container, so a control is not inside itself.
    for (const Control* c = container; c; c = c->container)
        if (c == &outer)
            return true;
    return false;
}

bool Control::can_focus() const { return shown() && usable() && takes_focus(); }

void Control::SetFocus() { m_form.give_focus(this); }

bool Control::has_focus() const { return m_form.focused() == this; }

void Control::changed(Property what) const { m_form.note(*this, what); }

void CaptionedControl::set_Caption(std::string caption)
{
    if (m_caption == caption)
        return;
    m_caption = std::move(caption);
    changed(Property::Caption);
}

} // namespace rt
