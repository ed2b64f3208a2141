#include "look.h"

#include <cstdint>
#include <cstring>

#include "utf8.h"

namespace present {

namespace {

// Whether every byte of `block` is a digit, looked at without a branch for each byte, so that the
// compiler takes many bytes at a time: the cell of a long pasted text is read at each repaint.
bool all_digits(std::string_view block)
{
    unsigned char other = 0;
    for (const char c : block)
        other |= static_cast<unsigned char>(static_cast<unsigned char>(c) - '0') > 9 ? 1 : 0;
    return other == 0;
}

} // namespace

bool reads_as_number(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return false;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (text.front() == '+' || text.front() == '-')
        text.remove_prefix(1);
    // The digits in whole blocks first; the rest, and the block that holds anything else, byte
    // by byte.
    constexpr std::size_t block = 256;
    std::size_t at = 0;
    while (text.size() - at >= block && all_digits(text.substr(at, block)))
        at += block;
    bool digit = at > 0;
    bool point = false;
    for (char c : text.substr(at)) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

TextAlign cell_alignment(rt::CellAlign align, std::string_view text)
{
    using A = rt::CellAlign;
    switch (align) {
    case A::LeftTop:
        return { HAlign::Left, VAlign::Top };
    case A::LeftCenter:
        return { HAlign::Left, VAlign::Centre };
    case A::LeftBottom:
        return { HAlign::Left, VAlign::Bottom };
    case A::CenterTop:
        return { HAlign::Centre, VAlign::Top };
    case A::CenterCenter:
        return { HAlign::Centre, VAlign::Centre };
    case A::CenterBottom:
        return { HAlign::Centre, VAlign::Bottom };
    case A::RightTop:
        return { HAlign::Right, VAlign::Top };
    case A::RightCenter:
        return { HAlign::Right, VAlign::Centre };
    case A::RightBottom:
        return { HAlign::Right, VAlign::Bottom };
    case A::General:
        break;
    }
    return { reads_as_number(text) ? HAlign::Right : HAlign::Left, VAlign::Centre };
}

TextAlign label_alignment(const rt::Label& label)
{
    return { label.alignment == rt::Alignment::Centre ? HAlign::Centre : HAlign::Left, VAlign::Top };
}

TextAlign entry_alignment(const rt::TextBox& box)
{
    return { box.alignment == rt::Alignment::Centre ? HAlign::Centre : HAlign::Left, VAlign::Centre };
}

CellLook cell_look(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col)
{
    const bool fixed = grid.is_fixed(row, col);
    const bool current = !fixed && row == grid.Row() && col == grid.Col();
    const bool focused = grid.has_focus();
    const bool lit = current && (grid.HighLight() == 1 || (grid.HighLight() == 2 && focused));
    const std::string& text = grid.text_at(row, col);
    return {
        .back = fixed ? grid.BackColorFixed : lit ? grid.BackColorSel : grid.BackColor,
        .fore = fixed ? grid.ForeColorFixed : lit ? grid.ForeColorSel : grid.ForeColor,
        .line = fixed ? grid.GridColorFixed : grid.GridColor,
        .align = cell_alignment(grid.align_at(row, col), text),
        .text = text,
        .highlighted = lit,
        .focus_frame = current && focused && grid.FocusRect() != 0,
    };
}

std::string_view shown_text(std::string_view text, HAlign align, int room)
{
    const std::size_t most = room > 0 ? static_cast<std::size_t>(room) : 0;
    // At most `most` characters take at most four bytes each; cheaper to bound by bytes first.
    if (text.size() <= most)
        return text;
    switch (align) {
    case HAlign::Left:
        return text.substr(0, chars_forward(text, 0, most));
    case HAlign::Right:
        return text.substr(chars_backward(text, text.size(), most));
    case HAlign::Centre: {
        // The middle of the text, found by bytes and moved back to a character's start.
        const std::size_t middle = char_start(text, text.size() / 2);
        const std::size_t start = chars_backward(text, middle, most / 2 + 1);
        return text.substr(start, chars_forward(text, middle, most / 2 + 1) - start);
    }
    }
    return text;
}

EntryView entry_view(const rt::TextBox& box) { return { box.Text(), box.revision(), box.last_edit() }; }

std::size_t EntryView::caret() const { return utf16_length(text); }

bool restyled(const rt::Update& record, const rt::Control& control)
{
    for (const rt::ControlChange& change : record.controls) {
        if (change.control == &control)
            return true;
        if ((change.has(rt::Property::Visible) || change.has(rt::Property::Enabled)) && control.inside(*change.control))
            return true;
    }
    return false;
}

} // namespace present
