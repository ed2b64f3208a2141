#pragma once

// The window procedure of a window class whose messages one C++ object handles. The object
// comes as CreateWindowExW's creation parameter; from WM_NCCREATE on it is kept in the window's
// user data, knows its window handle (m_hwnd) and gets every message through its handle().
// A class that uses it makes this template its friend.

#include <windows.h>

template <class T>
LRESULT CALLBACK object_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->m_hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    if (auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
        return self->handle(message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
