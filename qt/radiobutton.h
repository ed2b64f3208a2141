#pragma once

// An option button whose check mark only the core sets. A click (by the mouse or Space) asks the
// core, which selects the button and raises its Click; Qt never toggles the mark by itself (the
// arrow keys go to the presentation layer's key path, and those that it leaves move nothing
// here). The button stays auto-exclusive, which makes it a radio button to assistive tools, but
// that never keeps the core from clearing its mark.

#include <QRadioButton>

class RadioButton : public QRadioButton {
    Q_OBJECT

public:
    explicit RadioButton(QWidget* parent = nullptr);

    // Shows the core's Value.
    void show_value(bool value);

protected:
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent* event) override;
};
