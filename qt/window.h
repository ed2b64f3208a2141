#pragma once

// The top-level window of a form, and the form's host. It builds one real widget per control at
// the place that the presentation layer gives it, applies the record of each event to the
// widgets that it names (one refresh path per kind of control), and feeds the core every action
// of the player through the form's input methods, each after handing the form the time. The
// core owns all the state, the keyboard focus included, and the presentation layer every rule
// of how it shows: the window keeps no state that the core also holds, decides nothing about
// looks or navigation, and never reads state back out of a widget.
//
// Nothing moves when the window is resized or maximised: the controls keep their design places,
// and new room shows the window's background.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include <QTimer>
#include <QWidget>

#include "beep.h"
#include "present/geometry.h"
#include "present/narration.h"
#include "progresswindow.h"
#include "record/keeper.h"
#include "record/recorder.h"
#include "runtime/form.h"
#include "ticker.h"

namespace rt {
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
    QWidget* widget_of(const rt::Control& control) const;

    // The Progress window, beside the drill window and never part of it: F2 and the context menu
    // of the window's background open it, and nothing of the drill changes when it opens. It
    // shows the record on disk (set_record() may give it another, as the tests do) joined with
    // the drills that this window closed.
    void set_record(RecordAccess record);
    void open_progress();
    ProgressWindow* progress_window() const { return m_progress.get(); }

    // rt::Host
    void update(const rt::Update& update) override;
    void beep() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QWidget* build(rt::Control& control);
    QWidget* make_widget(rt::Control& control, QWidget* parent);
    present::Dpi dpi() const { return { logicalDpiX(), logicalDpiY() }; }

    // Design state (place, size, font, colours), applied when building and when the desktop's
    // colours change.
    void place(const rt::Control& control, QWidget* widget);
    void refresh_all();
    void refresh(const rt::Control& control);

    // Input to the core.
    template <class F>
    void feed(F&& action);

    // The core's focus, shown natively.
    void apply_focus(Qt::FocusReason reason);
    void qt_focus_moved(QWidget* now);
    rt::Control* control_of(const QWidget* widget) const;
    void end_program();

    rt::Form* m_form { nullptr };
    // What each event tells a player who hears the window, said through the screen reader.
    std::optional<present::Narrator> m_narrator;
    std::unordered_map<const rt::Control*, QWidget*> m_widgets;
    std::unordered_map<const QWidget*, rt::Control*> m_controls;
    Ticker m_ticker;
    // The narrator's words waiting for a pause in the player's keys (present::narration_pause_ms).
    QString m_unsaid;
    QTimer* m_say_timer { nullptr };
    Beep m_beep;
    // The record of the drills, beside the window: it is handed every record and opens its
    // database once the window has first been drawn.
    record::Keeper m_record;
    Qt::FocusReason m_focus_reason { Qt::OtherFocusReason }; // why the core's focus moves now
    bool m_icon_set { false }; // the icon is set, and the record opened, once the window has first been drawn
    // The drills of this session as the record's recorder closes them, for the Progress window
    // (which shows them at once, written yet or not), and how it reads the record.
    std::vector<record::Drill> m_session;
    record::Recorder m_session_recorder { [this](record::Drill drill) { drill_closed(std::move(drill)); } };
    void drill_closed(record::Drill drill);
    RecordAccess m_progress_record;
    std::unique_ptr<ProgressWindow> m_progress; // made when it is first opened
};
