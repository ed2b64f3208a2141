/*
 * Turns key, focus and timer events into calls on the form and tells the front-end what is left
 * for it to do. A key goes first to navigate; only one left Native, with a text box given, goes on
 * to type, where each code passes through the form's key_press. The form is asked ready_for_input
 * before it is given a key or the focus, as an earlier event may have ended it or made it busy. No
 * state is kept between calls.
 */
#include "input.h"

#include "present/utf8.h"
#include "runtime/keys.h"

namespace present {

namespace {

std::optional<rt::Kind> focused_kind(const rt::Form& form)
{
    const rt::Control* focused = form.focused();
    return focused ? std::optional { focused->kind() } : std::nullopt;
}

} // namespace

std::optional<Key> navigation_key(const KeyInput& key)
{
    if (key.modifiers & (modifier::alt | modifier::meta | modifier::altgraph))
        return std::nullopt;
    switch (key.key) {
    case KeyName::Tab:
        return key.modifiers & modifier::shift ? Key::BackTab : Key::Tab;
    case KeyName::Enter:
        return Key::Enter;
    case KeyName::Up:
        return Key::Up;
    case KeyName::Down:
        return Key::Down;
    case KeyName::Left:
        return Key::Left;
    case KeyName::Right:
        return Key::Right;
    case KeyName::Space: // the native buttons'
    case KeyName::Other:
    case KeyName::Backspace:
    case KeyName::Escape:
    case KeyName::Delete:
        break;
    }
    return std::nullopt;
}

bool printable(std::int16_t code)
{
    const int c = code; // a key code is at most 32767, below the surrogates
    // Codes 127 to 159 are control characters like those below 32; a negative code fails the first
    // test.
    return c >= 32 && !(c >= 127 && c < 160);
}

std::vector<std::int16_t> typed_codes(const KeyInput& key)
{
    // Windows reports AltGr as Ctrl and Alt together, so this flag has to overrule both, here and
    // at the Ctrl test below.
    const bool altgraph = (key.modifiers & modifier::altgraph) != 0;
    // Alt and the Command key make shortcuts; AltGr types the character of its key.
    if (!altgraph && (key.modifiers & (modifier::alt | modifier::meta)))
        return {};
    switch (key.key) {
    case KeyName::Enter:
        return { rt::key_ascii(U'\r') };
    case KeyName::Backspace:
        return { rt::key_ascii(U'\b') };
    case KeyName::Escape:
        return { rt::key_ascii(U'\x1b') };
    case KeyName::Tab:
    case KeyName::Delete:
        return {};
    case KeyName::Space:
    case KeyName::Up:
    case KeyName::Down:
    case KeyName::Left:
    case KeyName::Right:
    case KeyName::Other:
        break;
    }
    if (!altgraph && (key.modifiers & modifier::ctrl)) {
        // Ctrl+C gives 'c' - 'a' + 1 = 3.
        if (key.letter >= 'a' && key.letter <= 'z')
            return { static_cast<std::int16_t>(key.letter - 'a' + 1) };
        return {};
    }
    std::vector<std::int16_t> codes;
    for (std::size_t at = 0; at < key.text.size(); at = next_char(key.text, at)) {
        const char32_t typed = code_point_at(key.text, at);
        // The control characters that a platform puts into a key's text (X11 gives Ctrl+V as
        // 22, Delete as 127) come from the key, above, or not at all.
        if (typed >= 32 && typed != 127)
            codes.push_back(rt::key_ascii(typed));
    }
    return codes;
}

KeyAnswer navigate(rt::Form& form, const KeyInput& key, rt::Millis now)
{
    const std::optional<Key> navigation = navigation_key(key);
    if (!navigation)
        return {};
    const Move move = move_of(*navigation, focused_kind(form));
    if (move == Move::None)
        return {};
    // A held key presses no button again.
    if (!(key.repeat && move == Move::Press) && form.ready_for_input(now))
        press(form, *navigation);
    // Handled even when nothing was pressed: a held Enter or a busy form still swallows the key,
    // so the native control cannot act on it instead.
    return { KeyAnswer::Action::Handled, {} };
}

KeyAnswer type(rt::Form& form, rt::TextBox& box, const KeyInput& key, rt::Millis now)
{
    const std::vector<std::int16_t> codes = typed_codes(key);
    if (codes.empty())
        return {};
    bool as_typed = true;
    std::string replacement;
    for (std::int16_t code : codes) {
        // Each code is one event; the form takes none while it is busy or once it has ended.
        const std::int16_t left = form.ready_for_input(now) ? form.key_press(box, code) : std::int16_t { 0 };
        as_typed = as_typed && left == code;
        // If the filter turns the codes of "ab" into 0 and 'b', as_typed becomes false and "b"
        // takes the key's place. A form not ready yields 0, which counts as a refusal.
        if (left > 0 && printable(left))
            append_utf8(replacement, static_cast<char32_t>(left));
    }
    if (as_typed)
        return {};
    if (replacement.empty())
        return { KeyAnswer::Action::Discard, {} };
    return { KeyAnswer::Action::Replace, std::move(replacement) };
}

KeyAnswer key_down(rt::Form& form, rt::TextBox* box, const KeyInput& key, rt::Millis now)
{
    KeyAnswer answer = navigate(form, key, now);
    if (answer.action != KeyAnswer::Action::Native || !box)
        return answer;
    return type(form, *box, key, now);
}

bool focus_moved(rt::Form& form, rt::Control& control, rt::Millis now)
{
    if (&control == form.focused())
        return false;
    if (form.ready_for_input(now))
        form.focus(control);
    // Asked again after focus(), since the form may have kept its focus elsewhere or ended; an
    // ended form claims no focus back.
    return !form.ended() && form.focused() != &control;
}

TimerAnswer timer_fired(rt::Form& form, rt::Millis now)
{
    if (form.busy())
        return {};
    form.advance_time(now);
    // next_due is read after advance_time, because the ticks just raised may have changed it or
    // ended the form.
    return { true, form.ended() ? std::nullopt : form.next_due() };
}

} // namespace present
