/*
 * Turns a Qt key event into the presentation layer's key in one pass: modifiers, repeat flag and
 * text are copied for every key, and then a switch adds a key name or a letter where one applies.
 */
#include "keys.h"

#include <QKeyEvent>

present::KeyInput key_input(const QKeyEvent& event)
{
    using present::KeyName;
    namespace modifier = present::modifier;
    present::KeyInput key;
    const Qt::KeyboardModifiers held = event.modifiers();
    key.modifiers = (held & Qt::ShiftModifier ? modifier::shift : 0) | (held & Qt::ControlModifier ? modifier::ctrl : 0)
        | (held & Qt::AltModifier ? modifier::alt : 0) | (held & Qt::MetaModifier ? modifier::meta : 0)
        | (held & Qt::GroupSwitchModifier ? modifier::altgraph : 0);
    key.repeat = event.isAutoRepeat();
    key.text = event.text().toStdString();
    switch (event.key()) {
    case Qt::Key_Backtab: // Shift+Tab, which some platforms give without Shift
        key.key = KeyName::Tab;
        key.modifiers |= modifier::shift;
        break;
    case Qt::Key_Tab: key.key = KeyName::Tab; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: key.key = KeyName::Enter; break;
    case Qt::Key_Space: key.key = KeyName::Space; break;
    case Qt::Key_Up: key.key = KeyName::Up; break;
    case Qt::Key_Down: key.key = KeyName::Down; break;
    case Qt::Key_Left: key.key = KeyName::Left; break;
    case Qt::Key_Right: key.key = KeyName::Right; break;
    case Qt::Key_Backspace: key.key = KeyName::Backspace; break;
    case Qt::Key_Escape: key.key = KeyName::Escape; break;
    case Qt::Key_Delete: key.key = KeyName::Delete; break;
    default:
        // Qt numbers Key_A to Key_Z consecutively and gives the same code with or without Shift,
        // so Key_C becomes 'a' + 2, a lower-case 'c'. Any other key keeps the default name and
        // letter, and its text has to tell what it types.
        if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
            key.letter = static_cast<char>('a' + (event.key() - Qt::Key_A));
        break;
    }
    return key;
}
