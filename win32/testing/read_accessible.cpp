// For run-tests.sh: reads back, as a screen reader does through Microsoft Active Accessibility,
// what Numora.exe's own windows tell of themselves: the sheet (class NumoraSheet) and the warning
// sign (class NumoraPicture) of the running window titled "Numora". For each it prints one line:
// its name for the test, its role number and role text, its accessible name and its value. Then
// the entry box (the EDIT control): the index of its first character in view, which is 0 while
// the whole of a short text shows, its text, its margins and the width of its client area.
//
//   read_accessible.exe
//   sheet 24 table | Sheet | Sheet, row 1, column 1: 4 plus 7, empty
//   sign 8 alert | Digits only |
//   entry 0 | 412 | margins 2 2 of 29

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <string>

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
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role;
    VariantInit(&role);
    long role_number = -1;
    if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4)
        role_number = role.lVal;
    wchar_t role_text[64] = L"";
    GetRoleTextW(static_cast<DWORD>(role_number), role_text, 64);
    BSTR name = nullptr, value = nullptr;
    object->get_accName(self, &name);
    object->get_accValue(self, &value);
    std::printf("%s %ld %s | %s | %s\n", what, role_number, narrow(role_text).c_str(), taken(name).c_str(),
        taken(value).c_str());
    object->Release();
    return true;
}

} // namespace

int main()
{
    CoInitialize(nullptr);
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
        std::printf("entry %ld | %s | margins %u %u of %ld\n", static_cast<long>(SendMessageW(entry, EM_GETFIRSTVISIBLELINE, 0, 0)),
            narrow(text).c_str(), LOWORD(margins), HIWORD(margins), static_cast<long>(client.right));
    }
    std::fflush(stdout);
    CoUninitialize();
    return sheet && sign ? 0 : 1;
}
