// Qt's keys through the Qt front-end's key table and the key path: the table of keys that every
// front-end answers alike (tests/conformance/keys.h), each made into the QKeyEvent that Qt's X11
// platform delivers for it on a US layout.

#include <QInputDevice>
#include <QKeyEvent>
#include <QString>

#include <gtest/gtest.h>

#include "conformance/keys.h"
#include "present/utf8.h"
#include "qt/keys.h"

namespace {

using conformance::Keycap;
namespace modifier = present::modifier;

// The key code and text of X11's key event: a key's name, or the character that it types, with
// the control character that X11 types for Ctrl with a letter.
QKeyEvent event_of(const conformance::Press& press)
{
    int key = Qt::Key_unknown;
    QString text;
    switch (press.keycap) {
    case Keycap::Tab:
        key = press.modifiers & modifier::shift ? Qt::Key_Backtab : Qt::Key_Tab;
        text = press.modifiers & modifier::shift ? QString() : QStringLiteral("\t");
        break;
    case Keycap::Enter: key = Qt::Key_Return; text = QStringLiteral("\r"); break;
    case Keycap::Space: key = Qt::Key_Space; text = QStringLiteral(" "); break;
    case Keycap::Up: key = Qt::Key_Up; break;
    case Keycap::Down: key = Qt::Key_Down; break;
    case Keycap::Left: key = Qt::Key_Left; break;
    case Keycap::Right: key = Qt::Key_Right; break;
    case Keycap::Backspace: key = Qt::Key_Backspace; text = QStringLiteral("\b"); break;
    case Keycap::Escape: key = Qt::Key_Escape; text = QStringLiteral("\x1b"); break;
    case Keycap::Delete: key = Qt::Key_Delete; text = QStringLiteral("\x7f"); break;
    case Keycap::Home: key = Qt::Key_Home; break;
    case Keycap::Insert: key = Qt::Key_Insert; break;
    case Keycap::F5: key = Qt::Key_F5; break;
    case Keycap::Char: {
        const char32_t c = press.ch;
        // Qt names a Latin-1 key by its upper-case character.
        key = c < 256 ? static_cast<int>(QChar::toUpper(c)) : static_cast<int>(Qt::Key_unknown);
        const char letter = conformance::letter_of(press);
        if (letter && (press.modifiers & modifier::ctrl) && !(press.modifiers & modifier::altgraph))
            text = QChar(letter - 'a' + 1);
        else
            text = QString::fromUcs4(&c, 1);
        break;
    }
    }
    Qt::KeyboardModifiers held;
    if (press.modifiers & modifier::altgraph) {
        // X11's AltGr is a level of its own, not Ctrl and Alt.
        held |= Qt::GroupSwitchModifier;
    } else {
        if (press.modifiers & modifier::ctrl)
            held |= Qt::ControlModifier;
        if (press.modifiers & modifier::alt)
            held |= Qt::AltModifier;
    }
    if (press.modifiers & modifier::shift)
        held |= Qt::ShiftModifier;
    if (press.modifiers & modifier::meta)
        held |= Qt::MetaModifier;
    // The keyboard is the test's own: Qt's default one is made on first use and, with no
    // application to own it, never freed.
    static const QInputDevice keyboard(QStringLiteral("keys_test"), 1, QInputDevice::DeviceType::Keyboard);
    return QKeyEvent(QEvent::KeyPress, key, held, 0, 0, 0, text, press.repeat, 1, &keyboard);
}

} // namespace

TEST(keys, every_case_of_the_table)
{
    for (const conformance::Result& r : conformance::run(
             [](rt::Form& form, rt::TextBox* box, const conformance::Press& press, rt::Millis now) {
                 return present::key_down(form, box, key_input(event_of(press)), now);
             }))
        EXPECT_TRUE(r.ok) << r.of->what << ": " << r.got;
}
