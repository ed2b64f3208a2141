#include "window.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include "accessible.h"
#include "entrybox.h"
#include "look.h"
#include "pictures.h"
#include "pictureview.h"
#include "pushbutton.h"
#include "radiobutton.h"
#include "runtime/commandbutton.h"
#include "runtime/flexgrid.h"
#include "runtime/frame.h"
#include "runtime/label.h"
#include "runtime/optionbutton.h"
#include "runtime/picturebox.h"
#include "runtime/textbox.h"
#include "runtime/twips.h"
#include "sheetview.h"

using rt::Kind;
using rt::Property;

namespace {

QString qstring(const std::string& text) { return QString::fromStdString(text); }

Qt::Alignment alignment_of(rt::Alignment alignment)
{
    return (alignment == rt::Alignment::Centre ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop;
}

void show_state(const rt::Control& control, QWidget* widget)
{
    widget->setVisible(control.Visible());
    widget->setEnabled(control.Enabled());
}

} // namespace

Window::Window()
{
    install_accessibility();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { qt_focus_moved(now); });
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
    // The window's font first, and as the application's, so that nothing is ever measured or
    // drawn in another face (loading one costs start-up time).
    QApplication::setFont(to_qfont(form.font));
    setFont(to_qfont(form.font));
    setWindowTitle(qstring(form.Caption));
    for (rt::Control* control : form.controls())
        build(*control);
    label_entry_boxes();
    resize(to_x(form.client_width), to_y(form.client_height));
    refresh_all();
    m_ticker.attach(form);
    apply_focus();
    if (form.ended())
        return;
    show();
    // On a bare X server, with no window manager, a window becomes active only when asked.
    activateWindow();
    raise();
}

QWidget* Window::widget(const rt::Control& control) const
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
        connect(button, &RadioButton::arrowPressed, this,
            [this, &control](bool forward) { step_option(static_cast<const rt::OptionButton&>(control), forward); });
        return button;
    }
    case Kind::Frame:
        return new QGroupBox(parent);
    case Kind::Label: {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        label->setMargin(0);
        label->setIndent(0);
        return label;
    }
    case Kind::TextBox: {
        auto& box = static_cast<rt::TextBox&>(control);
        auto* entry = new EntryBox(parent);
        entry->set_input_method_off(box.input_method_off);
        entry->key_filter = [this, &box](std::int16_t code) { return key_press(box, code); };
        connect(entry, &QLineEdit::textEdited, this,
            [this, &box](const QString& text) { feed([&](rt::Form& form) { form.edit(box, text.toStdString()); }); });
        return entry;
    }
    case Kind::PictureBox: {
        auto* view = new PictureView(parent);
        view->set_picture(static_cast<const rt::PictureBox&>(control).picture);
        return view;
    }
    case Kind::Grid: {
        auto& grid = static_cast<rt::FlexGrid&>(control);
        auto* view = new SheetView(grid, parent);
        connect(view, &SheetView::cellPressed, this,
            [this, &grid](int row, int col) { feed([&](rt::Form& form) { form.grid_click(grid, row, col); }); });
        return view;
    }
    case Kind::Timer:
        return nullptr;
    }
    return nullptr;
}

// A text box is named by the label just before it on its line, as a reader of the window takes
// it: "Ans." names the entry box. Qt's accessibility reads the name from the label's buddy.
void Window::label_entry_boxes()
{
    for (const rt::Control* box : m_form->controls()) {
        if (box->kind() != Kind::TextBox)
            continue;
        const rt::Geometry& b = box->geometry;
        const rt::Control* nearest = nullptr;
        for (const rt::Control* label : m_form->controls()) {
            const rt::Geometry& g = label->geometry;
            const bool same_line = g.top < b.top + b.height && b.top < g.top + g.height;
            const bool before = g.left + g.width <= b.left;
            if (label->kind() == Kind::Label && label->container == box->container && same_line && before
                && (!nearest || g.left + g.width > nearest->geometry.left + nearest->geometry.width))
                nearest = label;
        }
        if (nearest)
            static_cast<QLabel*>(widget(*nearest))->setBuddy(widget(*box));
    }
}

int Window::to_x(rt::Twips twips) const { return rt::to_pixels(twips, logicalDpiX()); }

int Window::to_y(rt::Twips twips) const { return rt::to_pixels(twips, logicalDpiY()); }

// Relative to the container's outer corner: the frame's, for the option buttons inside it.
QRect Window::design_rect(const rt::Control& control) const
{
    const rt::Geometry& g = control.geometry;
    return QRect(to_x(g.left), to_y(g.top), to_x(g.width), to_y(g.height));
}

void Window::place(const rt::Control& control, QWidget* widget)
{
    widget->setGeometry(design_rect(control));
    widget->setFont(to_qfont(control.font));
    QPalette palette = widget->palette();
    const QColor back = to_qcolor(control.back_color);
    const QColor fore = to_qcolor(control.fore_color);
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
    palette.setColor(QPalette::Window, to_qcolor(m_form->back_color));
    palette.setColor(QPalette::WindowText, to_qcolor(m_form->fore_color));
    setPalette(palette);
    setFont(to_qfont(m_form->font));
    for (const rt::Control* control : m_form->controls()) {
        if (QWidget* w = widget(*control)) {
            place(*control, w);
            // Size re-lays the grid out and repaints all of it; the other kinds refresh whole.
            refresh(*control, Property::Size);
        }
    }
}

// ---- Refreshing ----

void Window::changed(const rt::Control& control, rt::Property what) { refresh(control, what); }

void Window::refresh(const rt::Control& control, rt::Property what)
{
    QWidget* w = widget(control);
    if (!w)
        return;
    switch (control.kind()) {
    case Kind::CommandButton:
        refresh_button(control, w);
        break;
    case Kind::OptionButton:
        refresh_option(control, w);
        break;
    case Kind::Frame:
        refresh_frame(control, w);
        break;
    case Kind::Label:
        refresh_label(control, w);
        break;
    case Kind::TextBox:
        refresh_entry(control, w);
        break;
    case Kind::PictureBox:
        refresh_picture(control, w);
        break;
    case Kind::Grid:
        refresh_grid(control, w, what);
        break;
    case Kind::Timer:
        break;
    }
}

void Window::refresh_button(const rt::Control& control, QWidget* widget)
{
    static_cast<QPushButton*>(widget)->setText(qstring(static_cast<const rt::CommandButton&>(control).Caption));
    show_state(control, widget);
}

void Window::refresh_option(const rt::Control& control, QWidget* widget)
{
    const auto& option = static_cast<const rt::OptionButton&>(control);
    auto* button = static_cast<RadioButton*>(widget);
    button->setText(qstring(option.Caption));
    button->show_value(option.Value());
    show_state(control, widget);
}

void Window::refresh_frame(const rt::Control& control, QWidget* widget)
{
    static_cast<QGroupBox*>(widget)->setTitle(qstring(static_cast<const rt::Frame&>(control).Caption));
    show_state(control, widget);
}

void Window::refresh_label(const rt::Control& control, QWidget* widget)
{
    const auto& label = static_cast<const rt::Label&>(control);
    auto* qlabel = static_cast<QLabel*>(widget);
    qlabel->setText(qstring(label.Caption()));
    qlabel->setAlignment(alignment_of(label.alignment));
    show_state(control, widget);
}

void Window::refresh_entry(const rt::Control& control, QWidget* widget)
{
    const auto& box = static_cast<const rt::TextBox&>(control);
    auto* entry = static_cast<EntryBox*>(widget);
    entry->show_text(qstring(box.Text()));
    entry->setAlignment((box.alignment == rt::Alignment::Centre ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    show_state(control, widget);
}

void Window::refresh_picture(const rt::Control& control, QWidget* widget) { show_state(control, widget); }

void Window::refresh_grid(const rt::Control& control, QWidget* widget, rt::Property what)
{
    auto* view = static_cast<SheetView*>(widget);
    // The grid's height follows the model; its width stays the design's.
    if (what == Property::Size)
        view->setGeometry(QRect(design_rect(control).topLeft(), view->sizeHint()));
    view->changed(what);
    show_state(control, widget);
}

// ---- Input ----

bool Window::takes_input() const { return m_form && !m_form->ended() && !m_form->busy(); }

template <class F>
void Window::feed(F&& action)
{
    if (!takes_input())
        return;
    m_form->advance_time(m_ticker.now());
    action(*m_form);
}

std::int16_t Window::key_press(rt::TextBox& box, std::int16_t code)
{
    if (!takes_input())
        return 0;
    m_form->advance_time(m_ticker.now());
    return m_form->key_press(box, code);
}

// The arrow keys select the next or the previous option button of the group, in tab order,
// round the end.
void Window::step_option(const rt::OptionButton& option, bool forward)
{
    if (!m_form)
        return;
    std::vector<rt::Control*> group;
    for (rt::Control* c : m_form->controls())
        if (c->kind() == Kind::OptionButton && c->container == option.container && (c == &option || c->can_focus()))
            group.push_back(c);
    std::ranges::stable_sort(group, {}, &rt::Control::tab_index);
    const auto at = static_cast<std::size_t>(std::ranges::find(group, &option) - group.begin());
    const std::size_t n = group.size();
    rt::Control* next = group[(at + (forward ? 1 : n - 1)) % n];
    if (next != &option)
        feed([next](rt::Form& form) { form.click(*next); });
}

bool Window::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            // Focus that moves by the keyboard shows its focus frame.
            m_focus_reason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
            feed([forward](rt::Form& form) { form.tab(forward); });
            m_focus_reason = Qt::OtherFocusReason;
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
        QMetaObject::invokeMethod(this, [this] { setWindowIcon(load_picture(m_form->icon)); }, Qt::QueuedConnection);
    }
    return handled;
}

// ---- Focus ----

void Window::focus_changed(const rt::Control*)
{
    // A move that Qt made itself is settled by qt_focus_moved once Qt has finished it.
    if (!m_routing_qt_focus)
        apply_focus();
}

void Window::apply_focus()
{
    if (!m_form)
        return;
    QWidget* target = m_form->focused() ? widget(*m_form->focused()) : nullptr;
    if (target == focusWidget())
        return;
    // A text box keeps its caret and selection as they were: Qt would select all of its text
    // for a focus that comes by Tab.
    const Qt::FocusReason reason = qobject_cast<QLineEdit*>(target) ? Qt::OtherFocusReason : m_focus_reason;
    m_applying_focus = true;
    if (target)
        target->setFocus(reason);
    else if (QWidget* current = focusWidget())
        current->clearFocus();
    m_applying_focus = false;
}

// Qt moved the focus by itself: a mouse press on a button or into the entry box, or an
// assistive tool. The core hears of it as the player giving that control the focus.
void Window::qt_focus_moved(QWidget* now)
{
    if (m_applying_focus || !m_form || m_form->ended())
        return;
    rt::Control* control = control_of(now);
    if (!control) // the focus left the window
        return;
    if (control != m_form->focused() && takes_input()) {
        m_routing_qt_focus = true;
        feed([control](rt::Form& form) { form.focus(*control); });
        m_routing_qt_focus = false;
    }
    // Where the core keeps the focus elsewhere, show it there once Qt has finished this move:
    // no setFocus may run inside Qt's own focus change.
    if (m_form->focused() != control)
        QTimer::singleShot(0, this, &Window::apply_focus);
}

// ---- Services ----

void Window::timers_changed() { m_ticker.rearm(); }

void Window::beep() { m_beep.play(); }

void Window::end_program()
{
    m_ticker.stop();
    hide();
    // Queued, so that it also ends a program that ends before its event loop runs.
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void Window::runtime_error(const rt::RuntimeError& error)
{
    // No tick may run inside the message box's event loop; the program ends after it.
    m_ticker.stop();
    QMessageBox::critical(isVisible() ? this : nullptr, QStringLiteral("Numora"), QString::fromUtf8(error.what()));
}
