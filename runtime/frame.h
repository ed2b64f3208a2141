#pragma once

// A captioned frame that groups the controls inside it. It never takes the focus.

#include "control.h"

namespace rt {

class Frame : public CaptionedControl {
public:
    Frame(Form& form, std::string name)
        : CaptionedControl(form, Kind::Frame, std::move(name))
    {
    }
};

} // namespace rt
