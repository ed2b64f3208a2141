#pragma once

// The core keeps its text in UTF-8; the Windows API takes UTF-16. These conversions, and the
// window texts read and set through them, are the only place where the front-end crosses between
// them. Invalid input is replaced, never refused: a caption must always show something.

#include <windows.h>

#include <string>
#include <string_view>

namespace text {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

std::wstring window_text(HWND window);
// Sets a window's text only when it differs, so that a refresh that changes nothing leaves the
// caret and the selection of an entry box where they are; true when it set the text.
bool set_window_text(HWND window, std::string_view utf8);

} // namespace text
