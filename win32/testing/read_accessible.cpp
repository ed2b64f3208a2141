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
// With "progress" it reads the Progress window ("Progress — Numora") instead: the place of its
// chart on the screen, and its table of facts as a screen reader walks it (AccessibleChildren):
// the table, each of its rows, and each row's children with their role, name, state and place
// on the screen; then what a hit test at the middle of a cell of row 7, column 8 finds, and
// the parent of what it found:
//
//   read_accessible.exe progress
//   chart 12 100 976 300
//   table 24 table | Facts: median seconds to the right answer, last 30 days | rows 10
//   row 0 28 row |  | children 9
//   place 0 1 25 column header | Column digit 1 | 64 | 54 312 60 24
//   row 1 28 row | Row digit 1 | children 10
//   place 1 0 26 row header | Row digit 1 | 64 | 24 336 30 34
//   place 1 1 29 cell | 1 + 1: 2.5 s | 3145792 | 54 336 60 34
//   ...
//   hit 7 8 29 cell | 7 + 8: 3.0 s, 1 wrong | parent 28 row | Row digit 7
//
// With "listen SECONDS" it listens instead, as a screen reader does, to the WinEvents of the
// window for that long and prints one line for each change of a description (how Numora gives a
// screen reader its words) with the description read at once, and each system alert; with
// "listen SECONDS focus", each focus event with the role and name of the object that has it:
//
//   read_accessible.exe listen 10
//   said 7 plus 9.
//   alert Wrong answer
//   read_accessible.exe listen 10 focus
//   focus 29 | 1 + 2: 1.9 s

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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
    if (event == EVENT_OBJECT_FOCUS) {
        VARIANT role;
        VariantInit(&role);
        object->get_accRole(id, &role);
        object->get_accName(id, &text);
        std::printf("focus %ld | %s\n", role.vt == VT_I4 ? static_cast<long>(role.lVal) : -1L, taken(text).c_str());
    } else if (event == EVENT_OBJECT_DESCRIPTIONCHANGE) {
        object->get_accDescription(id, &text);
        std::printf("said %s\n", taken(text).c_str());
    } else {
        object->get_accName(id, &text);
        std::printf("alert %s\n", taken(text).c_str());
    }
    std::fflush(stdout);
    object->Release();
}

int listen(int seconds, bool focus)
{
    const DWORD first = focus ? EVENT_OBJECT_FOCUS : EVENT_OBJECT_DESCRIPTIONCHANGE;
    HWINEVENTHOOK descriptions = SetWinEventHook(first, first, nullptr, heard, 0, 0, WINEVENT_OUTOFCONTEXT);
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

// The object of a child that AccessibleChildren gave, with a reference; none for a simple element.
IAccessible* object_of_child(VARIANT& child)
{
    IAccessible* object = nullptr;
    if (child.vt == VT_DISPATCH && child.pdispVal)
        child.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&object));
    VariantClear(&child);
    return object;
}

long role_of(IAccessible* object)
{
    VARIANT role;
    VariantInit(&role);
    VARIANT self = child_id(CHILDID_SELF);
    return SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4 ? role.lVal : -1;
}

// The children of an object as a screen reader gets them, each with a reference.
std::vector<IAccessible*> children_of(IAccessible* object)
{
    LONG count = 0;
    object->get_accChildCount(&count);
    std::vector<VARIANT> got(static_cast<std::size_t>(count > 0 ? count : 0));
    LONG obtained = 0;
    std::vector<IAccessible*> children;
    if (count > 0 && SUCCEEDED(AccessibleChildren(object, 0, count, got.data(), &obtained)))
        for (LONG i = 0; i < obtained; ++i)
            children.push_back(object_of_child(got[static_cast<std::size_t>(i)]));
    return children;
}

std::string place_of(IAccessible* object)
{
    LONG x = 0, y = 0, w = 0, h = 0;
    object->accLocation(&x, &y, &w, &h, child_id(CHILDID_SELF));
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
}

long state_of(IAccessible* object)
{
    VARIANT state;
    VariantInit(&state);
    return SUCCEEDED(object->get_accState(child_id(CHILDID_SELF), &state)) && state.vt == VT_I4 ? state.lVal : -1;
}

int read_progress()
{
    HWND top = FindWindowW(L"NumoraProgress", nullptr);
    if (!top) {
        std::printf("no window\n");
        return 1;
    }
    if (IAccessible* chart = object_of(FindWindowExW(top, nullptr, L"NumoraChart", nullptr))) {
        std::printf("chart %s\n", place_of(chart).c_str());
        chart->Release();
    }
    IAccessible* table = object_of(FindWindowExW(top, nullptr, L"NumoraFacts", nullptr));
    if (!table) {
        std::printf("table none\n");
        return 1;
    }
    const std::vector<IAccessible*> rows = children_of(table);
    std::printf("table %s | rows %zu\n", describe(table, CHILDID_SELF).c_str(), rows.size());
    std::string hit_name;
    POINT middle {};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (!rows[r]) {
            std::printf("row %zu none\n", r);
            continue;
        }
        const std::vector<IAccessible*> places = children_of(rows[r]);
        std::printf("row %zu %s | children %zu\n", r, describe(rows[r], CHILDID_SELF).c_str(), places.size());
        for (std::size_t c = 0; c < places.size(); ++c) {
            if (!places[c])
                continue;
            // The header row has no corner: its first child is column 1.
            const std::size_t col = r == 0 ? c + 1 : c;
            BSTR name = nullptr;
            places[c]->get_accName(child_id(CHILDID_SELF), &name);
            const long role = role_of(places[c]);
            wchar_t role_text[64] = L"";
            GetRoleTextW(static_cast<DWORD>(role), role_text, 64);
            std::printf("place %zu %zu %ld %s | %s | %ld | %s\n", r, col, role, narrow(role_text).c_str(), taken(name).c_str(),
                state_of(places[c]), place_of(places[c]).c_str());
            if (r == 7 && col == 8) {
                LONG x = 0, y = 0, w = 0, h = 0;
                places[c]->accLocation(&x, &y, &w, &h, child_id(CHILDID_SELF));
                middle = { x + w / 2, y + h / 2 };
            }
            places[c]->Release();
        }
        rows[r]->Release();
    }
    // What a screen reader finds under the mouse: the cell itself, in its row.
    VARIANT hit;
    VariantInit(&hit);
    if (SUCCEEDED(table->accHitTest(middle.x, middle.y, &hit))) {
        if (IAccessible* cell = object_of_child(hit)) {
            std::string line = "hit 7 8 " + describe(cell, CHILDID_SELF);
            IDispatch* parent = nullptr;
            IAccessible* row = nullptr;
            if (SUCCEEDED(cell->get_accParent(&parent)) && parent
                && SUCCEEDED(parent->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&row)))) {
                BSTR name = nullptr;
                row->get_accName(child_id(CHILDID_SELF), &name);
                wchar_t role_text[64] = L"";
                GetRoleTextW(static_cast<DWORD>(role_of(row)), role_text, 64);
                line += " | parent " + std::to_string(role_of(row)) + " " + narrow(role_text) + " | " + taken(name);
                row->Release();
            }
            if (parent)
                parent->Release();
            std::printf("%s\n", line.c_str());
            cell->Release();
        }
    }
    table->Release();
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
    if (argc >= 3 && std::string(argv[1]) == "listen") {
        const int status = listen(std::atoi(argv[2]), argc == 4 && std::string(argv[3]) == "focus");
        CoUninitialize();
        return status;
    }
    if (argc == 2 && std::string(argv[1]) == "progress") {
        const int status = read_progress();
        std::fflush(stdout);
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
