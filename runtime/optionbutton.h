#pragma once

// An option button. The option buttons of one container form a group in which exactly one is
// selected; selecting one clears the others. `on_click` is raised when a button becomes the
// selected one, whether the player or the program selects it; a click on the button that is
// already selected raises nothing, so that it cannot redo work for a choice already made.
// Of a group only the selected button is a stop of the Tab key.

#include "basic.h"
#include "control.h"

namespace rt {

class OptionButton : public CaptionedControl {
public:
    OptionButton(Form& form, std::string name, int index)
        : CaptionedControl(form, Kind::OptionButton, std::move(name), index)
    {
    }

    bool Value() const { return m_value; }
    void set_Value(bool value);

    bool takes_focus() const override { return true; }
    bool is_tab_stop() const override { return m_value; }

    // Raised with the control's index when the button becomes selected.
    std::function<void(Integer& Index)> on_click;

    // Sets the design value without raising anything.
    void design_value(bool value) { m_value = value; }

private:
    bool m_value { false };
};

} // namespace rt
