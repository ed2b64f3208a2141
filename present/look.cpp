#include "look.h"

namespace present {

bool reads_as_number(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return false;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (text.front() == '+' || text.front() == '-')
        text.remove_prefix(1);
    bool digit = false;
    bool point = false;
    for (char c : text) {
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
    const auto lead = [&](std::size_t at) { return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80; };
    // `count` characters from byte `from` onwards: the byte where they end.
    const auto forward = [&](std::size_t from, std::size_t count) {
        std::size_t at = from;
        for (std::size_t n = 0; n < count && at < text.size(); ++n)
            do
                ++at;
            while (!lead(at));
        return at;
    };
    switch (align) {
    case HAlign::Left:
        return text.substr(0, forward(0, most));
    case HAlign::Right: {
        std::size_t at = text.size();
        for (std::size_t n = 0; n < most && at > 0; ++n)
            do
                --at;
            while (at > 0 && !lead(at));
        return text.substr(at);
    }
    case HAlign::Centre: {
        // The middle of the text, found by bytes and moved back to a character's start.
        std::size_t middle = text.size() / 2;
        while (middle > 0 && !lead(middle))
            --middle;
        std::size_t start = middle;
        for (std::size_t n = 0; n < most / 2 + 1 && start > 0; ++n)
            do
                --start;
            while (start > 0 && !lead(start));
        return text.substr(start, forward(middle, most / 2 + 1) - start);
    }
    }
    return text;
}

std::size_t utf16_length(std::string_view utf8)
{
    std::size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte adds nothing
        units += c >= 0xF0 ? 2 : 1; // a four-byte sequence lies beyond the BMP: a surrogate pair
    }
    return units;
}

EntryView entry_view(const rt::TextBox& box) { return { box.Text(), utf16_length(box.Text()) }; }

} // namespace present
