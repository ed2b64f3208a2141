#pragma once

// The entry box. Every character typed into it passes the core's key filter first, which may
// discard it; every change that the player makes to the text (typing, pasting, dropping, the
// context menu) is reported by textEdited; the text that the core sets comes in through
// show_text(). The player's caret, selection and clipboard stay QLineEdit's own.

#include <cstdint>
#include <functional>

#include <QLineEdit>

#include "present/look.h"

class EntryBox : public QLineEdit {
    Q_OBJECT

public:
    explicit EntryBox(QWidget* parent = nullptr);

    // The core's KeyPress: takes a typed key code and returns the code to apply, 0 to discard.
    std::function<std::int16_t(std::int16_t)> key_filter;

    // With the input method off, no composed text can arrive without passing the key filter.
    void set_input_method_off(bool off);
    // Shows the core's text with the caret where the presentation layer puts it, and emits
    // nothing; a text that the box already shows is left alone, caret and selection too.
    void show_text(const present::EntryView& view);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool m_input_method_off { false };
};
