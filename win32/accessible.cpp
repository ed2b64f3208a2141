#include "accessible.h"

#include "text.h"

namespace accessible {

void set_name(HWND window, const std::string& name)
{
    const std::wstring wide = text::widen(name);
    std::wstring current(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    current.resize(static_cast<std::size_t>(GetWindowTextW(window, current.data(), static_cast<int>(current.size()))));
    if (current == wide)
        return;
    SetWindowTextW(window, wide.c_str());
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}

} // namespace accessible
