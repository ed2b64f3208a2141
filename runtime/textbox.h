#pragma once

// A single-line entry box. Assigning `Text` raises `on_change` inside the assignment when the
// text changes, and raises nothing when it stays the same; so does an edit (`replace`), which
// changes only the bytes that it names. Character keys typed into the box pass through
// `on_key_press` first, which may discard them by setting the code to 0. The caret, the
// selection and the clipboard are the front-end's; the text is the model's, one copy of it
// (text.h), which the cell that mirrors it shares.

#include <cstdint>
#include <optional>

#include "basic.h"
#include "control.h"
#include "text.h"

namespace rt {

// One change of a text box's text: bytes [from, from + removed) of the text before it were
// replaced by the `inserted` bytes at [from, from + inserted) of the text after it.
struct TextEdit {
    std::size_t from { 0 }, removed { 0 }, inserted { 0 };
    friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

class TextBox : public Control {
public:
    TextBox(Form& form, std::string name)
        : Control(form, Kind::TextBox, std::move(name))
    {
        BackColor = syscolour::WindowBackground;
        ForeColor = syscolour::WindowText;
    }

    const SharedText& Text() const { return m_text; }
    void set_Text(SharedText text);
    // Replaces bytes [from, from + removed) of the text by `inserted` (both clamped to the text);
    // where that is the whole text, `inserted` becomes the text itself, without a copy.
    void replace(std::size_t from, std::size_t removed, std::string inserted);

    // Counts the changes of the text, so that a front-end tells a text that it shows from a new
    // one without comparing them; and the last change, when it was an edit rather than a whole
    // new text.
    std::uint64_t revision() const { return m_revision; }
    const std::optional<TextEdit>& last_edit() const { return m_last_edit; }

    Alignment alignment { Alignment::Left };
    // The input method stays off while the box has the focus, so that composed text cannot
    // arrive without passing through the key filter.
    bool input_method_off { false };

    bool takes_focus() const override { return true; }

    std::function<void(Integer& KeyAscii)> on_key_press;
    std::function<void()> on_change;

private:
    void text_changed();

    SharedText m_text;
    std::uint64_t m_revision { 0 };
    std::optional<TextEdit> m_last_edit;
};

} // namespace rt
