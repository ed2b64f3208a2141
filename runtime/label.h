#pragma once

// A line of text that the player reads. It has no border and never takes the focus.

#include "control.h"

namespace rt {

class Label : public Control {
public:
    Label(Form& form, std::string name)
        : Control(form, Kind::Label, std::move(name))
    {
    }

    const std::string& Caption() const { return m_caption; }
    void set_Caption(std::string caption);

    Alignment alignment { Alignment::Left };

private:
    std::string m_caption;
};

} // namespace rt
