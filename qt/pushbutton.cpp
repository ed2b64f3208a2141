/*
 * Clears both default-button flags at construction.
 */
#include "pushbutton.h"

PushButton::PushButton(QWidget* parent)
    : QPushButton(parent)
{
    // Qt otherwise turns this on inside a QDialog.
    setAutoDefault(false);
    setDefault(false);
}
