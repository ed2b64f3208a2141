/*
 * Maps a key and the kind of the focused control to a move, then carries the move out on the form
 * as a tab step or a click. press ties the two together: move_of decides, and next_option finds
 * the button that an arrow key clicks.
 */
#include "navigation.h"

#include <algorithm>
#include <vector>

namespace present {

Move move_of(Key key, std::optional<rt::Kind> focused)
{
    // An empty optional equals no kind, so without a focus only Tab and BackTab mean anything.
    const bool button = focused == rt::Kind::CommandButton || focused == rt::Kind::OptionButton;
    switch (key) {
    case Key::Tab:
        return Move::Tab;
    case Key::BackTab:
        return Move::BackTab;
    case Key::Enter:
    case Key::Space:
        return button ? Move::Press : Move::None;
    case Key::Up:
    case Key::Left:
        return focused == rt::Kind::OptionButton ? Move::PreviousOption : Move::None;
    case Key::Down:
    case Key::Right:
        return focused == rt::Kind::OptionButton ? Move::NextOption : Move::None;
    }
    return Move::None;
}

rt::OptionButton& next_option(const rt::Form& form, rt::OptionButton& option, bool forward)
{
    std::vector<rt::OptionButton*> group;
    // The button itself goes in even when it cannot take the focus, so the search below finds it
    // and the group is never empty.
    for (rt::Control* c : form.controls())
        if (c->kind() == rt::Kind::OptionButton && c->container == option.container && (c == &option || c->can_focus()))
            group.push_back(static_cast<rt::OptionButton*>(c));
    std::stable_sort(group.begin(), group.end(),
        [](const rt::Control* a, const rt::Control* b) { return a->TabIndex < b->TabIndex; });
    const auto at = static_cast<std::size_t>(std::find(group.begin(), group.end(), &option) - group.begin());
    const std::size_t n = group.size();
    // Adding n - 1 steps back without going below zero in unsigned arithmetic: from 0 of 3, (0 +
    // 2) % 3 gives 2, the last.
    return *group[(at + (forward ? 1 : n - 1)) % n];
}

bool press(rt::Form& form, Key key)
{
    rt::Control* focused = form.focused();
    const Move move = move_of(key, focused ? std::optional { focused->kind() } : std::nullopt);
    switch (move) {
    case Move::None:
        return false;
    case Move::Tab:
    case Move::BackTab:
        form.tab(move == Move::Tab);
        return true;
    case Move::Press:
        form.click(*focused);
        return true;
    case Move::NextOption:
    case Move::PreviousOption: {
        auto& option = static_cast<rt::OptionButton&>(*focused);
        rt::OptionButton& next = next_option(form, option, move == Move::NextOption);
        // Alone in its group, the button is not clicked again, yet the key still counts as used.
        if (&next != &option)
            form.click(next);
        return true;
    }
    }
    return false;
}

} // namespace present
