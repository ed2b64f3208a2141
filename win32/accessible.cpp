#include "accessible.h"

#include <string>

#include "runtime/flexgrid.h"
#include "runtime/picturebox.h"
#include "text.h"

namespace {

std::wstring window_text(HWND window)
{
    std::wstring current(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    current.resize(static_cast<std::size_t>(GetWindowTextW(window, current.data(), static_cast<int>(current.size()))));
    return current;
}

void set_name(HWND window, const std::wstring& name)
{
    if (window_text(window) == name)
        return;
    SetWindowTextW(window, name.c_str());
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}

} // namespace

namespace accessible {

void describe_sheet(HWND sheet, const rt::FlexGrid& grid)
{
    std::string name = "Sheet";
    const std::int32_t row = grid.Row(), col = grid.Col();
    if (grid.contains(row, col) && !grid.is_fixed(row, col)) {
        name += ", row " + std::to_string(row) + ", column " + std::to_string(col);
        const std::string& left = grid.text_at(row, 0);
        const std::string& top = grid.text_at(0, col);
        if (!left.empty() && !top.empty())
            name += ": " + left + " plus " + top;
        const std::string& entry = grid.text_at(row, col);
        name += entry.empty() ? ", empty" : ", entry " + entry;
    }
    set_name(sheet, text::widen(name));
}

void describe_picture(HWND box, const rt::PictureBox& picture)
{
    set_name(box, picture.Visible() ? text::widen(picture.picture + " sign") : std::wstring {});
}

} // namespace accessible
