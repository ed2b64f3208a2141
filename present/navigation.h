#pragma once

// What the navigation keys do: Tab and Shift+Tab walk the form's tab order, Enter and Space
// press the focused button, and the arrow keys step among the option buttons of a group. The
// form decides all of it; the front-end translates its key events into `Key` and hands them
// here, and never lets its toolkit's own focus chain or automatic option buttons act on them.

#include <optional>

#include "runtime/control.h"
#include "runtime/form.h"
#include "runtime/optionbutton.h"

namespace present {

enum class Key { Tab, BackTab, Enter, Space, Up, Down, Left, Right };

// What a navigation key means with the focus on a control of kind `focused` (nothing: on no
// control); None where the key is the focused control's own (Enter in the entry box, an arrow
// key in it). A front-end MUST NOT hand a key that means something here to its native control.
enum class Move { None, Tab, BackTab, Press, NextOption, PreviousOption };
Move move_of(Key key, std::optional<rt::Kind> focused);

// The option button that an arrow key selects from `option`: the next (or the previous) of the
// buttons in its container that can take the focus, in tab order, round the end. The button
// itself stays in the cycle, so a group of one gives the button itself.
rt::OptionButton& next_option(const rt::Form& form, rt::OptionButton& option, bool forward);

// Runs what the key means as one event of the form, from the control that has the form's focus;
// true when the key was a navigation key (the front-end then drops it). The front-end MUST hand
// the form the time first, as with any input.
bool press(rt::Form& form, Key key);

} // namespace present
