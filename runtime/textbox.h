#pragma once

// A single-line entry box. Assigning `Text` raises `on_change` inside the assignment when the
// text changes, and raises nothing when it stays the same. Character keys typed into the box
// pass through `on_key_press` first, which may discard them by setting the code to 0. The
// caret, the selection and the clipboard are the front-end's; the text is the model's.

#include "basic.h"
#include "control.h"

namespace rt {

class TextBox : public Control {
public:
    TextBox(Form& form, std::string name)
        : Control(form, Kind::TextBox, std::move(name))
    {
        BackColor = syscolour::WindowBackground;
        ForeColor = syscolour::WindowText;
    }

    const std::string& Text() const { return m_text; }
    void set_Text(std::string text);

    Alignment alignment { Alignment::Left };
    // The input method stays off while the box has the focus, so that composed text cannot
    // arrive without passing through the key filter.
    bool input_method_off { false };

    bool takes_focus() const override { return true; }

    std::function<void(Integer& KeyAscii)> on_key_press;
    std::function<void()> on_change;

private:
    std::string m_text;
};

} // namespace rt
