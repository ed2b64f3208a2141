#pragma once

// A command button. It is never a default button, so Enter elsewhere presses nothing; Enter on
// the button itself is a navigation key that the window hands to the presentation layer.

#include <QPushButton>

class PushButton : public QPushButton {
    Q_OBJECT

public:
    explicit PushButton(QWidget* parent = nullptr);
};
