#pragma once

// A push button with a caption. A click, by the mouse or by Enter or Space while it has the
// focus, raises `on_click`. No button of a form is a default or cancel button.

#include "control.h"

namespace rt {

class CommandButton : public CaptionedControl {
public:
    CommandButton(Form& form, std::string name)
        : CaptionedControl(form, Kind::CommandButton, std::move(name))
    {
    }

    bool takes_focus() const override { return true; }

    std::function<void()> on_click;
};

} // namespace rt
