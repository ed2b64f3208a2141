#include "radiobutton.h"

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
