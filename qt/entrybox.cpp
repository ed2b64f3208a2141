#include "entrybox.h"

#include <limits>

#include <QKeyEvent>
#include <QSignalBlocker>

#include "keys.h"

EntryBox::EntryBox(QWidget* parent)
    : QLineEdit(parent)
{
    // A text box holds text of any length; QLineEdit would cut it at 32,767 characters.
    setMaxLength(std::numeric_limits<int>::max());
}

void EntryBox::set_input_method_off(bool off)
{
    m_input_method_off = off;
    // Not enough by itself (QLineEdit still answers that it takes input methods), hence the
    // two overrides below.
    setAttribute(Qt::WA_InputMethodEnabled, !off);
}

void EntryBox::show_text(const present::EntryView& view)
{
    const QString text = QString::fromStdString(view.text);
    if (this->text() == text)
        return;
    const QSignalBlocker blocker(this);
    setText(text);
    setCursorPosition(static_cast<int>(view.caret));
}

QVariant EntryBox::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (m_input_method_off && query == Qt::ImEnabled)
        return false;
    return QLineEdit::inputMethodQuery(query);
}

void EntryBox::inputMethodEvent(QInputMethodEvent* event)
{
    if (m_input_method_off) {
        event->ignore();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void EntryBox::keyPressEvent(QKeyEvent* event)
{
    const std::vector<std::int16_t> typed = typed_key_ascii(*event);
    if (typed.empty() || !key_filter) {
        QLineEdit::keyPressEvent(event);
        return;
    }

    bool as_typed = true;
    QString replacement;
    for (std::int16_t code : typed) {
        const std::int16_t result = key_filter(code);
        as_typed = as_typed && result == code;
        if (result > 0 && QChar(static_cast<char16_t>(result)).isPrint())
            replacement += QChar(static_cast<char16_t>(result));
    }
    if (as_typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The filter discarded the key (its code came back 0) or put another character in its place.
    event->accept();
    if (!replacement.isEmpty())
        insert(replacement);
}
