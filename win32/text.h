#pragma once

// The core keeps its text in UTF-8; the Windows API takes UTF-16. These two conversions are the
// only place where the front-end crosses between them. Invalid input is replaced, never refused:
// a caption must always show something.

#include <string>
#include <string_view>

namespace text {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

} // namespace text
