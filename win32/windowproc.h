#pragma once

// The window procedure of a window class whose messages one C++ object handles. The object
// comes as CreateWindowExW's creation parameter; from WM_NCCREATE on it is kept in the window's
// user data, knows its window handle (m_hwnd) and gets every message through its handle().
// A class that uses it makes this template its friend. created_object_window_proc is the same
// for an object that takes its window handle from CreateWindowExW's result and clears it at
// WM_DESTROY: its handle() gets the messages in between, DefWindowProc the ones before and after.
// register_window_class registers a class of the program's own, with the arrow cursor.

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

template <class T>
LRESULT CALLBACK created_object_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self || !self->m_hwnd)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

inline ATOM register_window_class(HINSTANCE instance, const wchar_t* name, WNDPROC proc, HICON icon = nullptr,
    HICON small_icon = nullptr, HBRUSH background = nullptr)
{
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = icon;
    wc.hIconSm = small_icon;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return RegisterClassExW(&wc);
}
