#include "radiobutton.h"

#include <QKeyEvent>

RadioButton::RadioButton(QWidget* parent)
    : QRadioButton(parent)
{
}

void RadioButton::show_value(bool value)
{
    if (value) {
        setChecked(true);
        return;
    }
    // Qt refuses to clear the checked button of an exclusive group; the core may.
    const bool exclusive = autoExclusive();
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(exclusive);
}

void RadioButton::nextCheckState()
{
    // The core decides: the front-end shows its Value when the core reports it.
}

void RadioButton::keyPressEvent(QKeyEvent* event)
{
    // The arrow keys that the key path leaves here (with Alt, say) are not Qt's either: its own
    // would move the focus and the mark among the buttons by their places on the screen.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        event->ignore();
        return;
    default:
        QRadioButton::keyPressEvent(event);
    }
}
