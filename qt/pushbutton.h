#pragma once

// A command button. Enter presses it too while it has the focus, as Space does, the way a
// button behaves on Windows; it is never a default button, so Enter elsewhere presses nothing.

#include <QPushButton>

class PushButton : public QPushButton {
    Q_OBJECT

public:
    explicit PushButton(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
