#pragma once

// A single-line entry box. Assigning `Text` raises `on_change` inside the assignment when the
// text changes, and raises nothing when it stays the same. Character keys typed into the box
// pass through `on_key_press` first, which may discard them by setting the code to 0. The
// caret, the selection and the clipboard are the front-end's; the text is the model's.

#include "basic.h"
#include "control.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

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
    // A player's edit in place: `length` bytes at byte `at` (each cut to the text) give way to
    // `text`; raises `on_change` as the assignment does. A long text is not copied for it.
    void replace(std::size_t at, std::size_t length, std::string_view text);
    // Goes up with every change of the text: a front-end that keeps its own copy of the text
    // knows from it whether that copy is still the model's.
    std::uint64_t revision() const { return m_revision; }

    Alignment alignment { Alignment::Left };
    // The input method stays off while the box has the focus, so that composed text cannot
    // arrive without passing through the key filter.
    bool input_method_off { false };

    bool takes_focus() const override { return true; }

    std::function<void(Integer& KeyAscii)> on_key_press;
    std::function<void()> on_change;

private:
    void text_changed();

    std::string m_text;
    std::uint64_t m_revision { 0 };
};

} // namespace rt
