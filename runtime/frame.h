#pragma once

// A captioned frame that groups the controls inside it. It never takes the focus.

#include "control.h"

namespace rt {

class Frame : public Control {
public:
    Frame(Form& form, std::string name)
        : Control(form, Kind::Frame, std::move(name))
    {
    }

    std::string Caption;
};

} // namespace rt
