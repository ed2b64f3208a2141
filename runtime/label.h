#pragma once

// A line of text that the player reads. It has no border and never takes the focus.

#include "control.h"

namespace rt {

class Label : public CaptionedControl {
public:
    Label(Form& form, std::string name)
        : CaptionedControl(form, Kind::Label, std::move(name))
    {
    }

    Alignment alignment { Alignment::Left };
};

} // namespace rt
