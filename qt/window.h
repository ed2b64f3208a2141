#pragma once

// The top-level window of a form, and the form's host. It builds one real widget per control at
// the control's design place and size, refreshes a widget whenever the core reports a change of
// its control (one refresh path per kind of control), and feeds the core every action of the
// player through the form's input methods, each after handing the form the time. The core owns
// all the state, the keyboard focus included: the window keeps none that the core also holds,
// and it never reads state back out of a widget.
//
// Nothing moves when the window is resized or maximised: the controls keep their design places,
// and new room shows the window's background.

#include <cstdint>
#include <unordered_map>

#include <QWidget>

#include "beep.h"
#include "runtime/form.h"
#include "ticker.h"

namespace rt {
class FlexGrid;
class OptionButton;
class TextBox;
}

class Window : public QWidget, public rt::Host {
    Q_OBJECT

public:
    Window();
    ~Window() override;

    // Shows a form that has been started: builds its widgets, then shows and activates the
    // window with the focus where the core put it. A form that already ended shows nothing.
    void open(rt::Form& form);

    // The widget that shows a control (nullptr for a control without one, a timer).
    QWidget* widget(const rt::Control& control) const;

    // rt::Host
    void changed(const rt::Control& control, rt::Property what) override;
    void focus_changed(const rt::Control* control) override;
    void timers_changed() override;
    void beep() override;
    void end_program() override;
    void runtime_error(const rt::RuntimeError& error) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* build(rt::Control& control);
    QWidget* make_widget(rt::Control& control, QWidget* parent);
    QRect design_rect(const rt::Control& control) const;
    int to_x(rt::Twips twips) const;
    int to_y(rt::Twips twips) const;

    // Design state (place, size, font, colours), applied when building and when the desktop's
    // colours change.
    void place(const rt::Control& control, QWidget* widget);
    void refresh_all();
    void refresh(const rt::Control& control, rt::Property what);
    void refresh_button(const rt::Control& control, QWidget* widget);
    void refresh_option(const rt::Control& control, QWidget* widget);
    void refresh_frame(const rt::Control& control, QWidget* widget);
    void refresh_label(const rt::Control& control, QWidget* widget);
    void refresh_entry(const rt::Control& control, QWidget* widget);
    void refresh_picture(const rt::Control& control, QWidget* widget);
    void refresh_grid(const rt::Control& control, QWidget* widget, rt::Property what);
    void label_entry_boxes();

    // Input to the core.
    bool takes_input() const;
    template <class F>
    void feed(F&& action);
    std::int16_t key_press(rt::TextBox& box, std::int16_t code);
    void step_option(const rt::OptionButton& option, bool forward);

    // Focus: the core's focus shown natively, and Qt's own moves routed to the core.
    void apply_focus();
    void qt_focus_moved(QWidget* now);
    rt::Control* control_of(const QWidget* widget) const;

    rt::Form* m_form { nullptr };
    std::unordered_map<const rt::Control*, QWidget*> m_widgets;
    std::unordered_map<const QWidget*, rt::Control*> m_controls;
    Ticker m_ticker;
    Beep m_beep;
    Qt::FocusReason m_focus_reason { Qt::OtherFocusReason }; // why the core's focus moves now
    bool m_icon_set { false }; // the icon is set once the window has first been drawn
    bool m_applying_focus { false }; // giving the native focus to the core's control
    bool m_routing_qt_focus { false }; // telling the core of a focus move that Qt made
};
