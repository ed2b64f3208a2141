#include "window.h"

#include <optional>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include "accessible.h"
#include "entrybox.h"
#include "keys.h"
#include "look.h"
#include "pictures.h"
#include "pictureview.h"
#include "present/accessible.h"
#include "present/look.h"
#include "present/input.h"
#include "pushbutton.h"
#include "record/store.h"
#include "radiobutton.h"
#include "runtime/commandbutton.h"
#include "runtime/flexgrid.h"
#include "runtime/frame.h"
#include "runtime/label.h"
#include "runtime/optionbutton.h"
#include "runtime/picturebox.h"
#include "runtime/textbox.h"
#include "sheetview.h"

using rt::Kind;

namespace {

QString qstring(const std::string& text) { return QString::fromStdString(text); }

// A frame whose inside is the face colour it is given, as its option buttons are: Fusion fills
// a group box's inside with a tint of its own, which left the buttons as lighter patches on it.
// The style draws the frame's line and title only.
class FrameBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        const QRect frame = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
        painter.setClipRegion(QRegion(rect()) - QRegion(frame.adjusted(2, 2, -2, -2)));
        painter.drawComplexControl(QStyle::CC_GroupBox, option);
    }
};

void show_state(const rt::Control& control, QWidget* widget)
{
    widget->setVisible(control.Visible());
    widget->setEnabled(control.Enabled());
}

} // namespace

Window::Window()
{
    const std::string path = record::default_path();
    m_progress_record = {
        [this, path](progress::Moment now) { return progress::read_record(path, now, m_session, m_record.writer().trouble()); },
        [path](const std::string& to, const std::string& answers_to) { return progress::export_record(path, to, answers_to); },
        [this, path] {
            m_session.clear();
            auto error = progress::forget_record(path);
            if (!error && m_narrator)
                m_narrator->record_forgotten();
            return error;
        },
    };
    accessible::expose_window(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { qt_focus_moved(now); });
    m_say_timer = new QTimer(this);
    m_say_timer->setSingleShot(true);
    connect(m_say_timer, &QTimer::timeout, this, [this] { accessible::say(std::exchange(m_unsaid, {}).toStdString()); });
    // Tab reaches the core from wherever it is pressed, the window itself included.
    installEventFilter(this);
}

Window::~Window()
{
    // The form is made after the window and so is gone first: nothing that the widgets do
    // while they are destroyed may reach it.
    disconnect(qApp, nullptr, this, nullptr);
    m_ticker.stop();
    m_form = nullptr;
}

void Window::open(rt::Form& form)
{
    m_form = &form;
    m_narrator.emplace(form);
    // The window's font first, and as the application's, so that nothing is ever measured or
    // drawn in another face (loading one costs start-up time).
    QApplication::setFont(to_qfont(form.font));
    setFont(to_qfont(form.font));
    setWindowTitle(qstring(form.Caption()));
    for (rt::Control* control : form.controls())
        build(*control);
    for (const rt::Control* control : form.controls())
        if (const rt::Label* label = present::label_for(form, *control))
            static_cast<QLabel*>(widget_of(*label))->setBuddy(widget_of(*control));
    resize(to_qrect(present::client_rect(form, dpi())).size());
    refresh_all();
    m_ticker.attach(form);
    m_ticker.schedule(form.next_due());
    apply_focus(Qt::OtherFocusReason);
    if (form.ended())
        return;
    show();
    // On a bare X server, with no window manager, a window becomes active only when asked.
    activateWindow();
    raise();
}

QWidget* Window::widget_of(const rt::Control& control) const
{
    const auto found = m_widgets.find(&control);
    return found == m_widgets.end() ? nullptr : found->second;
}

rt::Control* Window::control_of(const QWidget* widget) const
{
    const auto found = m_controls.find(widget);
    return found == m_controls.end() ? nullptr : found->second;
}

// ---- Building ----

QWidget* Window::build(rt::Control& control)
{
    if (const auto found = m_widgets.find(&control); found != m_widgets.end())
        return found->second;
    QWidget* parent = control.container ? build(*control.container) : nullptr;
    QWidget* built = make_widget(control, parent ? parent : this);
    m_widgets.emplace(&control, built);
    if (built) {
        m_controls.emplace(built, &control);
        built->installEventFilter(this);
    }
    return built;
}

QWidget* Window::make_widget(rt::Control& control, QWidget* parent)
{
    switch (control.kind()) {
    case Kind::CommandButton: {
        auto* button = new PushButton(parent);
        connect(button, &QAbstractButton::clicked, this, [this, &control] { feed([&](rt::Form& form) { form.click(control); }); });
        return button;
    }
    case Kind::OptionButton: {
        auto* button = new RadioButton(parent);
        connect(button, &QAbstractButton::clicked, this, [this, &control] { feed([&](rt::Form& form) { form.click(control); }); });
        return button;
    }
    case Kind::Frame:
        return new FrameBox(parent);
    case Kind::Label: {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        label->setMargin(0);
        label->setIndent(0);
        if (present::role_of(control) == present::Role::StatusBar)
            accessible::expose_status(label, [label] { return label->text().toStdString(); });
        return label;
    }
    case Kind::TextBox: {
        auto& box = static_cast<rt::TextBox&>(control);
        auto* entry = new EntryBox(parent);
        entry->set_input_method_off(box.input_method_off);
        entry->on_edit = [this, &box](std::size_t from, std::size_t removed, std::string inserted) {
            feed([&](rt::Form& form) { form.edit(box, from, removed, std::move(inserted)); });
        };
        entry->accessible_description = [this, &box] { return m_form ? present::description_of(*m_form, box) : std::string {}; };
        return entry;
    }
    case Kind::PictureBox: {
        auto* view = new PictureView(parent);
        view->set_picture(static_cast<const rt::PictureBox&>(control).picture, present::picture_drawing(control, dpi()));
        accessible::expose_picture(view, [this, &control] { return m_narrator ? m_narrator->sign_name(control) : std::string {}; });
        return view;
    }
    case Kind::Grid: {
        auto& grid = static_cast<rt::FlexGrid&>(control);
        auto* view = new SheetView(grid, parent);
        accessible::expose_sheet(view, grid);
        connect(view, &SheetView::cellPressed, this,
            [this, &grid](int row, int col) { feed([&](rt::Form& form) { form.grid_click(grid, row, col); }); });
        return view;
    }
    case Kind::Timer:
        return nullptr;
    }
    return nullptr;
}

void Window::place(const rt::Control& control, QWidget* widget)
{
    widget->setGeometry(to_qrect(present::control_rect(control, dpi())));
    widget->setFont(to_qfont(control.font));
    QPalette palette = widget->palette();
    const QColor back = to_qcolor(control.BackColor);
    const QColor fore = to_qcolor(control.ForeColor);
    switch (control.kind()) {
    case Kind::CommandButton:
        palette.setColor(QPalette::Button, back);
        palette.setColor(QPalette::ButtonText, fore);
        break;
    case Kind::TextBox:
        palette.setColor(QPalette::Base, back);
        palette.setColor(QPalette::Text, fore);
        break;
    case Kind::Grid: // it paints with the grid's own colours
        break;
    default:
        palette.setColor(QPalette::Window, back);
        palette.setColor(QPalette::WindowText, fore);
        widget->setAutoFillBackground(true);
        break;
    }
    widget->setPalette(palette);
}

void Window::refresh_all()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, to_qcolor(m_form->BackColor));
    palette.setColor(QPalette::WindowText, to_qcolor(m_form->ForeColor));
    setPalette(palette);
    setFont(to_qfont(m_form->font));
    for (const rt::Control* control : m_form->controls()) {
        if (QWidget* w = widget_of(*control)) {
            place(*control, w);
            refresh(*control);
            w->update();
        }
    }
}

// ---- Applying an event's record ----

void Window::update(const rt::Update& update)
{
    // The same moment for the record and for this session's list of drills.
    const record::WallTime now = Ticker::wall_now();
    m_record.observe(update, now);
    m_session_recorder.observe(update, now);
    // The record of start-up comes before the window opens, which renders the form whole; an
    // error of the Load event is shown all the same, and the window then never opens.
    if (!m_form) {
        if (update.error)
            QMessageBox::critical(nullptr, QStringLiteral("Numora"), qstring(*update.error));
        if (update.ended)
            end_program();
        return;
    }
    // An entry box that this record gives the focus tells assistive tools of its new text and
    // caret only once it has the focus: told before, they would move their focus to it silently.
    EntryBox* taking_focus = nullptr;
    if (update.focus_moved && m_form->focused())
        taking_focus = qobject_cast<EntryBox*>(widget_of(*m_form->focused()));
    if (taking_focus && taking_focus->hasFocus())
        taking_focus = nullptr;
    if (taking_focus)
        taking_focus->set_tools_told_at_focus(true);
    for (const rt::ControlChange& change : update.controls)
        refresh(*change.control);
    for (const rt::Control* control : m_form->controls())
        if (auto* view = qobject_cast<SheetView*>(widget_of(*control))) {
            const auto previous = view->drawnCurrent();
            view->apply(update);
            accessible::sheet_updated(view, update, previous);
        }
    if (update.error) {
        // No tick may run inside the message box's event loop; the program ends after it.
        m_ticker.stop();
        QMessageBox::critical(isVisible() ? this : nullptr, QStringLiteral("Numora"), qstring(*update.error));
    }
    if (update.ended) {
        end_program();
        return;
    }
    if (update.focus_moved)
        apply_focus(m_focus_reason);
    if (taking_focus)
        taking_focus->set_tools_told_at_focus(false);
    m_ticker.schedule(update.next_due);
    // Said once the focus is where the event left it: the words go to the focused object. The
    // record's best times, read on the record's own thread, reach the narrator before a sheet
    // ends that is compared with them.
    if (const auto best = m_record.writer().take_best_times())
        m_narrator->record_read(*best);
    const present::Narration narration = m_narrator->narrate(update);
    if (narration.sign_renamed)
        for (const rt::Control* control : m_form->controls())
            if (control->kind() == Kind::PictureBox)
                accessible::picture_renamed(widget_of(*control));
    // The words of a key typed into the entry box wait for a pause in the player's typing, new
    // words replacing them; the words of any other action are said at once.
    if (!narration.words.empty())
        m_unsaid = QString::fromStdString(narration.words);
    if (!m_unsaid.isEmpty() && (update.event == rt::Event::Key || update.event == rt::Event::Edit))
        m_say_timer->start(present::narration_pause_ms);
    else if (!narration.words.empty()) {
        m_say_timer->stop();
        accessible::say(std::exchange(m_unsaid, {}).toStdString());
    }
}

// One refresh path per kind of control: everything that the control shows, from its model.
void Window::refresh(const rt::Control& control)
{
    QWidget* w = widget_of(control);
    if (!w)
        return;
    switch (control.kind()) {
    case Kind::CommandButton:
        static_cast<QPushButton*>(w)->setText(qstring(static_cast<const rt::CommandButton&>(control).Caption()));
        break;
    case Kind::OptionButton: {
        const auto& option = static_cast<const rt::OptionButton&>(control);
        auto* button = static_cast<RadioButton*>(w);
        button->setText(qstring(option.Caption()));
        button->show_value(option.Value());
        break;
    }
    case Kind::Frame:
        static_cast<QGroupBox*>(w)->setTitle(qstring(static_cast<const rt::Frame&>(control).Caption()));
        break;
    case Kind::Label: {
        const auto& label = static_cast<const rt::Label&>(control);
        auto* qlabel = static_cast<QLabel*>(w);
        qlabel->setText(qstring(label.Caption()));
        qlabel->setAlignment(to_qt(present::label_alignment(label)));
        break;
    }
    case Kind::TextBox: {
        const auto& box = static_cast<const rt::TextBox&>(control);
        auto* entry = static_cast<EntryBox*>(w);
        entry->show_text(present::entry_view(box));
        entry->setAlignment(to_qt(present::entry_alignment(box)));
        break;
    }
    case Kind::Grid:
        // The grid's height follows the model; its width stays the design's.
        w->setGeometry(to_qrect(present::control_rect(control, dpi())));
        break;
    case Kind::PictureBox:
    case Kind::Timer:
        break;
    }
    show_state(control, w);
}

// ---- Input ----

template <class F>
void Window::feed(F&& action)
{
    if (m_form && m_form->ready_for_input(m_ticker.now()))
        action(*m_form);
}

bool Window::eventFilter(QObject* watched, QEvent* event)
{
    // F2 opens the Progress window from wherever the focus is in the drill window: no key that
    // the drill's key filter takes (every Ctrl+letter is a control code to it, F2 is none).
    if (event->type() == QEvent::KeyPress && m_form) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F2 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            open_progress();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && m_form) {
        const present::KeyInput key = key_input(*static_cast<QKeyEvent*>(event));
        rt::Control* control = watched->isWidgetType() ? control_of(static_cast<QWidget*>(watched)) : nullptr;
        auto* box = control && control->kind() == Kind::TextBox ? static_cast<rt::TextBox*>(control) : nullptr;
        // Focus that moves by the keyboard shows its focus frame.
        const auto navigation = present::navigation_key(key);
        m_focus_reason = navigation == present::Key::Tab ? Qt::TabFocusReason
            : navigation == present::Key::BackTab        ? Qt::BacktabFocusReason
                                                         : Qt::OtherFocusReason;
        const present::KeyAnswer answer = present::key_down(*m_form, box, key, m_ticker.now());
        m_focus_reason = Qt::OtherFocusReason;
        switch (answer.action) {
        case present::KeyAnswer::Action::Native:
            break;
        case present::KeyAnswer::Action::Replace:
            if (auto* entry = qobject_cast<EntryBox*>(watched))
                entry->type(QString::fromStdString(answer.text));
            [[fallthrough]];
        case present::KeyAnswer::Action::Discard:
        case present::KeyAnswer::Action::Handled:
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The core keeps the tab order. Qt asks here on Tab (which the event filter has taken already),
// on arrow keys over a push button and when it hides or disables the focused widget; the answer
// is always that it is handled, so Qt's own chain never moves the focus.
bool Window::focusNextPrevChild(bool) { return true; }

void Window::closeEvent(QCloseEvent* event)
{
    feed([](rt::Form& form) { form.close(); });
    event->accept();
}

// The window's background, where the design has no menu, offers the Progress window; the
// controls keep theirs (the entry box its edit menu) or none.
void Window::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_form || childAt(event->pos())) {
        event->ignore();
        return;
    }
    QMenu menu(this);
    QAction* progress = menu.addAction(QStringLiteral("&Progress…"));
    progress->setShortcut(QKeySequence(Qt::Key_F2));
    connect(progress, &QAction::triggered, this, &Window::open_progress, Qt::QueuedConnection);
    menu.exec(event->globalPos());
}

void Window::set_record(RecordAccess record) { m_progress_record = std::move(record); }

void Window::drill_closed(record::Drill drill)
{
    m_session.push_back(std::move(drill));
    if (m_progress)
        m_progress->record_changed();
}

void Window::open_progress()
{
    if (!m_form || m_form->ended())
        return;
    if (!m_progress)
        m_progress = std::make_unique<ProgressWindow>(m_progress_record);
    // The drill window's length first: its sheet's answer rows.
    progress::Length length = progress::Length::Short;
    for (const rt::Control* control : m_form->controls())
        if (control->kind() == Kind::Grid)
            length = progress::length_of_rows(static_cast<const rt::FlexGrid*>(control)->Rows() - 1).value_or(length);
    m_progress->open_on(length);
}

bool Window::event(QEvent* event)
{
    // The system colours are looked up anew when the desktop's palette changes.
    if (event->type() == QEvent::ApplicationPaletteChange && m_form)
        refresh_all();
    const bool handled = QWidget::event(event);
    // The icon waits until the window has first been drawn: decoding it would only delay the
    // window's first appearance, and the title bar shows it a moment later all the same.
    if (event->type() == QEvent::UpdateRequest && m_form && !m_icon_set) {
        m_icon_set = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                setWindowIcon(load_picture(m_form->icon));
                m_record.start();
            },
            Qt::QueuedConnection);
    }
    return handled;
}

// ---- Focus ----

void Window::apply_focus(Qt::FocusReason reason)
{
    if (!m_form)
        return;
    QWidget* target = m_form->focused() ? widget_of(*m_form->focused()) : nullptr;
    if (target == focusWidget())
        return;
    // A text box keeps its caret and selection as they were: Qt would select all of its text
    // for a focus that comes by Tab.
    if (target)
        target->setFocus(qobject_cast<EntryBox*>(target) ? Qt::OtherFocusReason : reason);
    else if (QWidget* current = focusWidget())
        current->clearFocus();
}

// Qt moved the focus by itself: a mouse press on a button or into the entry box, or an
// assistive tool. The core hears of it as the player giving that control the focus; where the
// core keeps its focus elsewhere, the record of that event moves the native focus back.
void Window::qt_focus_moved(QWidget* now)
{
    rt::Control* control = control_of(now);
    if (control && m_form && present::focus_moved(*m_form, *control, m_ticker.now()))
        apply_focus(Qt::OtherFocusReason);
}

// ---- Services ----

void Window::beep() { m_beep.play(); }

void Window::end_program()
{
    m_ticker.stop();
    hide();
    if (m_progress)
        m_progress->hide();
    // Queued, so that it also ends a program that ends before its event loop runs.
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
