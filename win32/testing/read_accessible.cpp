// For run-tests.sh: reads back, as a screen reader does through Microsoft Active Accessibility,
// what Numora.exe's windows tell of themselves: the sheet (class NumoraSheet), the warning sign
// (class NumoraPicture), the entry box (the EDIT control) and the seconds display (the STATIC
// control that is a status bar) of the running window titled "Numora", and three of the sheet's
// cells. For each it prints one line: its name for the test, its role number and role text, its
// accessible name, its value and its description. The entry box has one more line, "edit": the
// index of its first character in view (0 while a short text shows whole), its text, its margins
// and the width of its client area.
//
//   read_accessible.exe
//   sheet 24 table | Sheet | row 1, column 1: 4 plus 7 |
//   sign 8 alert | Digits only | |
//   edit 0 | 412 | margins 0 0 of 29
//   entry 42 editable text | Ans. |  | row 1, column 1: 4 plus 7
//   status 23 status bar | 3 | |
//   cells 44
//   cell 0 1 25 column header | 7 | |
//   ...
//
// With "listen SECONDS" it listens instead, as a screen reader does, to the WinEvents of the
// window for that long and prints one line for each change of a description (how Numora gives a
// screen reader its words) with the description read at once, and each system alert:
//
//   read_accessible.exe listen 10
//   said 7 plus 9.
//   alert Wrong answer

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

std::string narrow(const wchar_t* text, int length = -1)
{
    if (!text)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    if (length < 0 && !out.empty())
        out.pop_back(); // the terminating NUL
    return out;
}

std::string taken(BSTR text)
{
    std::string out = text ? narrow(text, static_cast<int>(SysStringLen(text))) : std::string {};
    SysFreeString(text);
    return out;
}

VARIANT child_id(long id)
{
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// Role, name, value and description of one object or child, as one line's tail.
std::string describe(IAccessible* object, long id)
{
    VARIANT self = child_id(id);
    VARIANT role;
    VariantInit(&role);
    long role_number = -1;
    if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4)
        role_number = role.lVal;
    wchar_t role_text[64] = L"";
    GetRoleTextW(static_cast<DWORD>(role_number), role_text, 64);
    BSTR name = nullptr, value = nullptr, description = nullptr;
    object->get_accName(self, &name);
    object->get_accValue(self, &value);
    object->get_accDescription(self, &description);
    return std::to_string(role_number) + " " + narrow(role_text) + " | " + taken(name) + " | " + taken(value) + " | "
        + taken(description);
}

IAccessible* object_of(HWND window)
{
    IAccessible* object = nullptr;
    if (!window
        || FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
            reinterpret_cast<void**>(&object))))
        return nullptr;
    return object;
}

// The entry box, the status bar, and three cells of the sheet (a column header, a row header,
// the first answer cell) with the number of the sheet's children.
void read_more(HWND top)
{
    if (IAccessible* entry = object_of(FindWindowExW(top, nullptr, L"Edit", nullptr))) {
        std::printf("entry %s\n", describe(entry, CHILDID_SELF).c_str());
        entry->Release();
    }
    for (HWND label = FindWindowExW(top, nullptr, L"Static", nullptr); label;
         label = FindWindowExW(top, label, L"Static", nullptr))
        if (IAccessible* object = object_of(label)) {
            const std::string line = describe(object, CHILDID_SELF);
            if (line.rfind(std::to_string(ROLE_SYSTEM_STATUSBAR) + " ", 0) == 0)
                std::printf("status %s\n", line.c_str());
            object->Release();
        }
    if (IAccessible* sheet = object_of(FindWindowExW(top, nullptr, L"NumoraSheet", nullptr))) {
        LONG count = 0;
        sheet->get_accChildCount(&count);
        std::printf("cells %ld\n", static_cast<long>(count));
        const long cols = 11;
        for (const auto& [row, col] : { std::pair { 0L, 1L }, { 1L, 0L }, { 1L, 1L } })
            std::printf("cell %ld %ld %s\n", row, col, describe(sheet, 1 + row * cols + col).c_str());
        sheet->Release();
    }
}

void CALLBACK heard(HWINEVENTHOOK, DWORD event, HWND window, LONG object_id, LONG child, DWORD, DWORD)
{
    IAccessible* object = nullptr;
    VARIANT id;
    VariantInit(&id);
    if (FAILED(AccessibleObjectFromEvent(window, static_cast<DWORD>(object_id), static_cast<DWORD>(child), &object, &id))
        || !object)
        return;
    BSTR text = nullptr;
    if (event == EVENT_OBJECT_DESCRIPTIONCHANGE) {
        object->get_accDescription(id, &text);
        std::printf("said %s\n", taken(text).c_str());
    } else {
        object->get_accName(id, &text);
        std::printf("alert %s\n", taken(text).c_str());
    }
    std::fflush(stdout);
    object->Release();
}

int listen(int seconds)
{
    HWINEVENTHOOK descriptions = SetWinEventHook(EVENT_OBJECT_DESCRIPTIONCHANGE, EVENT_OBJECT_DESCRIPTIONCHANGE,
        nullptr, heard, 0, 0, WINEVENT_OUTOFCONTEXT);
    HWINEVENTHOOK alerts
        = SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_SYSTEM_ALERT, nullptr, heard, 0, 0, WINEVENT_OUTOFCONTEXT);
    if (!descriptions || !alerts) {
        std::printf("no hook\n");
        return 1;
    }
    std::printf("listening\n");
    std::fflush(stdout);
    const DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    UnhookWinEvent(descriptions);
    UnhookWinEvent(alerts);
    return 0;
}

bool read(HWND top, const wchar_t* window_class, const char* what)
{
    HWND window = FindWindowExW(top, nullptr, window_class, nullptr);
    IAccessible* object = nullptr;
    const HRESULT found = window ? AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                       __uuidof(IAccessible), reinterpret_cast<void**>(&object))
                                 : E_FAIL;
    if (FAILED(found) || !object) {
        std::printf("%s none (window %s, 0x%08lx)\n", what, window ? "found" : "not found",
            static_cast<unsigned long>(found));
        return false;
    }
    std::printf("%s %s\n", what, describe(object, CHILDID_SELF).c_str());
    object->Release();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    CoInitialize(nullptr);
    if (argc == 3 && std::string(argv[1]) == "listen") {
        const int status = listen(std::atoi(argv[2]));
        CoUninitialize();
        return status;
    }
    HWND top = FindWindowW(L"Numora", L"Numora");
    if (!top) {
        std::printf("no window\n");
        return 1;
    }
    const bool sheet = read(top, L"NumoraSheet", "sheet");
    const bool sign = read(top, L"NumoraPicture", "sign");
    if (HWND entry = FindWindowExW(top, nullptr, L"Edit", nullptr)) {
        wchar_t text[64] = L""; // WM_GETTEXT, which another process's GetWindowText does not send
        SendMessageW(entry, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
        RECT client {};
        GetClientRect(entry, &client);
        const auto margins = static_cast<DWORD>(SendMessageW(entry, EM_GETMARGINS, 0, 0));
        std::printf("edit %ld | %s | margins %u %u of %ld\n", static_cast<long>(SendMessageW(entry, EM_GETFIRSTVISIBLELINE, 0, 0)),
            narrow(text).c_str(), LOWORD(margins), HIWORD(margins), static_cast<long>(client.right));
    }
    read_more(top);
    std::fflush(stdout);
    CoUninitialize();
    return sheet && sign ? 0 : 1;
}
