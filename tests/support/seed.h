#pragma once

// The one thing that the test build of each front-end adds to the program (numora-seeded on
// Linux, NumoraSeeded.exe on Windows; neither is installed): NUMORA_SEED=<decimal number> fixes
// the digits of the sheets, so that a test knows them beforehand. The shipped program reads no
// variable of its own and draws fresh digits at every launch.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/form.h"

namespace seeded {

// A seed is 1 to 20 decimal digits that fit in 64 bits, and nothing else: no sign, no space,
// no other character.
std::optional<std::uint64_t> parse(std::string_view text);

// Seeds the form from NUMORA_SEED; call it before the form starts. Where the variable is not
// set the form keeps its fresh digits. Where it holds no seed (empty, not a number, too large),
// the form is left alone and the line to print comes back; the program then ends with status 2.
std::optional<std::string> from_environment(rt::Form& form);

} // namespace seeded
