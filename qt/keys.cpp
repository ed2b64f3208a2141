#include "keys.h"

#include <QKeyEvent>

#include "runtime/keys.h"

std::vector<std::int16_t> typed_key_ascii(const QKeyEvent& event)
{
    // X11 gives Delete the text DEL; the key deletes, it types nothing, as on Windows.
    if (event.key() == Qt::Key_Delete)
        return {};

    std::vector<std::int16_t> codes;
    for (char32_t typed : event.text().toUcs4())
        codes.push_back(rt::key_ascii(typed));
    if (!codes.empty())
        return codes;

    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return { rt::key_ascii(U'\r') };
    case Qt::Key_Backspace:
        return { rt::key_ascii(U'\b') };
    case Qt::Key_Escape:
        return { rt::key_ascii(U'\x1b') };
    default:
        break;
    }
    if ((event.modifiers() & Qt::ControlModifier) && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return { static_cast<std::int16_t>(event.key() - Qt::Key_A + 1) };
    return {};
}
