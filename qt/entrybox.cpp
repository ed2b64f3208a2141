#include "entrybox.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <memory>

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include "selection.h"
#include "present/utf8.h"

namespace {

// QLineEdit's margins between its contents rectangle and its text.
constexpr int horizontal_margin = 2;

// The longest text that the box keeps a copy of as an assistive tool last heard it.
constexpr std::size_t heard_limit = 64 * 1024;

// The most of an inserted or removed text that an event tells an assistive tool, in bytes. A
// screen reader speaks the text of the event (Orca says "Pasted" where it equals the clipboard,
// and otherwise speaks it), and reads the box's text itself through the text interface, which
// always holds all of it. A longer text is told by its start: a megabyte in an event is a
// second copy of the text in the program, and more in the bus's message, for words that nobody
// listens to the end of.
constexpr std::size_t told_limit = 4096;

int units(std::string_view text) { return static_cast<int>(present::utf16_length(text)); }

// UTF-16 to UTF-8, a lone surrogate as U+FFFD, as QString::toUtf8 does.
template <class Out>
void each_utf8(QStringView in, Out&& out)
{
    for (qsizetype i = 0; i < in.size(); ++i) {
        char32_t c = in[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < in.size() && QChar::isLowSurrogate(in[i + 1].unicode()))
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), in[++i].unicode());
        else if (QChar::isSurrogate(c))
            c = 0xFFFD;
        present::encode_utf8(c, out);
    }
}

std::size_t utf8_size(QStringView in)
{
    std::size_t size = 0;
    each_utf8(in, [&](char) { ++size; });
    return size;
}

// What an event tells of the inserted or removed `part`: all of it, or its first told_limit
// bytes, cut where a character starts.
QString told(std::string_view part)
{
    if (part.size() > told_limit)
        part = part.substr(0, present::char_start(part, told_limit));
    return QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size()));
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void notify(QAccessibleEvent& event) { QAccessible::updateAccessibility(&event); }

} // namespace

// ---- The part shown ----

struct EntryBox::Shown {
    std::size_t from;
    std::string_view part;
    std::unique_ptr<QTextLayout> owned { std::make_unique<QTextLayout>() };
    QTextLayout& layout { *owned };
    // The x of a byte offset of the text, from the part's start (clamped to the part).
    qreal x_of(std::size_t at) const
    {
        const std::size_t within = std::clamp(at, from, from + part.size()) - from;
        return layout.lineAt(0).cursorToX(units(part.substr(0, within)));
    }
    qreal width() const { return layout.lineAt(0).naturalTextWidth(); }
};

EntryBox::Shown EntryBox::shown_from(std::size_t from, std::size_t to) const
{
    Shown shown { from, m_text.substr(from, to - from) };
    QString drawn = QString::fromUtf8(shown.part.data(), static_cast<qsizetype>(shown.part.size()));
    // As a desktop's line edit does: controls draw as spaces, rather than as boxes.
    for (QChar& c : drawn)
        if ((c.unicode() < 0x20 && c.unicode() != 0x09) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
            || c == QChar::ObjectReplacementCharacter)
            c = QLatin1Char(' ');
    shown.layout.setText(drawn);
    shown.layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    shown.layout.setTextOption(option);
    shown.layout.setCacheEnabled(true);
    shown.layout.beginLayout();
    QTextLine line = shown.layout.createLine();
    line.setLineWidth(1e6);
    line.setPosition(QPointF(0, 0));
    shown.layout.endLayout();
    return shown;
}

// ---- Building ----

EntryBox::EntryBox(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_MacShowFocusRect);
    setBackgroundRole(QPalette::Base);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
}

void EntryBox::set_input_method_off(bool off)
{
    m_input_method_off = off;
    setAttribute(Qt::WA_InputMethodEnabled, !off);
}

void EntryBox::setAlignment(Qt::Alignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    keep_caret_in_view();
    update();
}

void EntryBox::show_text(const present::EntryView& view)
{
    // The box's own edit, as the core made it; or the text that it shows already; or another.
    const bool own = m_edit && view.revision == m_revision + 1 && view.edit
        && *view.edit == rt::TextEdit { m_edit->from, m_edit->removed, m_edit->inserted };
    const bool same = view.revision == m_revision;
    m_text = view.text; // the text that the box showed is no longer read: it may be gone
    m_revision = view.revision;
    if (own) {
        m_caret = m_anchor = m_edit->caret;
    } else if (!same) {
        m_caret = m_anchor = m_text.size();
        m_first = 0;
        m_undo.reset(); // a text that the program sets leaves nothing to undo
    } else {
        m_caret = std::min(m_caret, m_text.size());
        m_anchor = std::min(m_anchor, m_text.size());
    }
    keep_caret_in_view();
    update();
    if (own || !same)
        tell_tools(own ? m_edit : std::nullopt, true, true);
}

QString EntryBox::text() const { return QString::fromUtf8(m_text.data(), static_cast<qsizetype>(m_text.size())); }

int EntryBox::cursorPosition() const { return units(m_text.substr(0, m_caret)); }

void EntryBox::selection_units(int* start, int* end) const
{
    *start = units(m_text.substr(0, selection_start()));
    *end = *start + units(m_text.substr(selection_start(), selection_end() - selection_start()));
}

void EntryBox::set_selection_units(int start, int end)
{
    select(present::bytes_of_units(m_text, static_cast<std::size_t>(std::max(start, 0))),
        present::bytes_of_units(m_text, static_cast<std::size_t>(std::max(end, 0))));
}

void EntryBox::replace_units(int start, int end, const QString& text)
{
    const std::size_t from = present::bytes_of_units(m_text, static_cast<std::size_t>(std::max(start, 0)));
    const std::size_t to = present::bytes_of_units(m_text, static_cast<std::size_t>(std::max(end, start)));
    replace(from, std::max(from, to), text);
}

// ---- Drawing ----

void EntryBox::init_style_option(QStyleOptionFrame* option) const
{
    option->initFrom(this);
    option->rect = contentsRect();
    option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, option, this);
    option->midLineWidth = 0;
    option->state |= QStyle::State_Sunken;
    option->features = QStyleOptionFrame::None;
}

// The line that the text sits on, as QLineEdit places it: within the style's contents
// rectangle, less the margins, centred vertically.
QRect EntryBox::line_rect() const
{
    QStyleOptionFrame panel;
    init_style_option(&panel);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    const int height = fontMetrics().height();
    int top = r.y() + (r.height() - height + 1) / 2;
    if (m_alignment & Qt::AlignTop)
        top = r.y() + 1;
    else if (m_alignment & Qt::AlignBottom)
        top = r.y() + r.height() - height - 1;
    return { r.x() + horizontal_margin, top, r.width() - 2 * horizontal_margin, height };
}

int EntryBox::text_x(const Shown& shown) const
{
    const QRect line = line_rect();
    if (m_first != 0 || shown.from + shown.part.size() != m_text.size())
        return line.x();
    const int width = static_cast<int>(std::ceil(shown.width()));
    const int spare = line.width() - width;
    if (spare <= 0)
        return line.x();
    if (m_alignment & Qt::AlignHCenter)
        return line.x() + spare / 2;
    if (m_alignment & Qt::AlignRight)
        return line.x() + spare;
    return line.x();
}

void EntryBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionFrame panel;
    init_style_option(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setClipRect(style()->subElementRect(QStyle::SE_LineEditContents, &panel, this));

    const QRect line = line_rect();
    // No character that takes room is narrower than a pixel.
    const std::size_t room = static_cast<std::size_t>(std::max(line.width(), 0)) + 2;
    const Shown shown = shown_from(m_first, present::chars_forward(m_text, m_first, room));
    const QPointF origin(text_x(shown), line.y());

    QList<QTextLayout::FormatRange> selections;
    if (has_selection() && selection_end() > shown.from && selection_start() < shown.from + shown.part.size()) {
        const std::size_t start = std::max(selection_start(), shown.from) - shown.from;
        const std::size_t end = std::min(selection_end(), shown.from + shown.part.size()) - shown.from;
        QTextLayout::FormatRange range;
        range.start = units(shown.part.substr(0, start));
        range.length = units(shown.part.substr(start, end - start));
        range.format.setBackground(palette().brush(QPalette::Highlight));
        range.format.setForeground(palette().brush(QPalette::HighlightedText));
        selections.append(range);
    }
    painter.setPen(palette().color(QPalette::Text));
    shown.layout.draw(&painter, origin, selections);
    // The caret does not blink: it shows while the box has the focus.
    if (hasFocus() && m_caret >= shown.from && m_caret <= shown.from + shown.part.size())
        shown.layout.drawCursor(&painter, origin, units(shown.part.substr(0, m_caret - shown.from)),
            style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this));
}

// Scrolls the text so that the caret shows, and so that no room is left unused at the end
// while text lies before the start. Lays out at most a box's width of characters.
void EntryBox::keep_caret_in_view()
{
    const int width = std::max(line_rect().width(), 1);
    const std::size_t room = static_cast<std::size_t>(width) + 2;
    const int caret_width = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    m_first = present::char_start(m_text, m_first);
    if (m_caret < m_first)
        m_first = m_caret;
    // The caret must sit within the width from the first character shown.
    const std::size_t back = std::max(present::chars_backward(m_text, m_caret, room), m_first);
    const auto fit_before = [&](std::size_t from, std::size_t to) {
        // The first offset in [from, to] from which the text up to `to` fits the width.
        const Shown shown = shown_from(from, to);
        const qreal end = shown.width();
        std::size_t at = from;
        while (at < to && end - shown.x_of(at) > width - caret_width)
            at = present::next_char(m_text, at);
        return at;
    };
    if (back > m_first || shown_from(m_first, m_caret).width() > width - caret_width)
        m_first = fit_before(back, m_caret);
    // Room left at the end: show more of the text before.
    if (m_first > 0) {
        const std::size_t tail_from = present::chars_backward(m_text, m_text.size(), room);
        if (tail_from <= m_first)
            m_first = std::min(m_first, fit_before(tail_from, m_text.size()));
    }
}

void EntryBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    keep_caret_in_view();
}

QSize EntryBox::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    QStyleOptionFrame option;
    init_style_option(&option);
    const QSize text(metrics.horizontalAdvance(QLatin1Char('x')) * 17 + 2 * horizontal_margin,
        std::max(metrics.height(), 14) + 2);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, this);
}

QSize EntryBox::minimumSizeHint() const
{
    return { fontMetrics().maxWidth(), fontMetrics().height() + 4 };
}

std::size_t EntryBox::position_at(int x) const
{
    const QRect line = line_rect();
    const std::size_t room = static_cast<std::size_t>(std::max(line.width(), 0)) + 2;
    const Shown shown = shown_from(m_first, present::chars_forward(m_text, m_first, room));
    const int unit = shown.layout.lineAt(0).xToCursor(x - text_x(shown));
    return shown.from + present::bytes_of_units(shown.part, static_cast<std::size_t>(std::max(unit, 0)));
}

QRect EntryBox::character_rect(int offset) const
{
    const std::size_t at = present::bytes_of_units(m_text, static_cast<std::size_t>(std::max(offset, 0)));
    const QRect line = line_rect();
    const std::size_t room = static_cast<std::size_t>(std::max(line.width(), 0)) + 2;
    const Shown shown = shown_from(m_first, present::chars_forward(m_text, m_first, room));
    const int x = text_x(shown);
    const qreal left = shown.x_of(at), right = shown.x_of(present::next_char(m_text, at));
    return QRect(QPoint(x + static_cast<int>(left), line.y()), QPoint(x + static_cast<int>(right), line.bottom()));
}

int EntryBox::offset_at(const QPoint& point) const
{
    if (!rect().contains(point))
        return -1;
    return units(m_text.substr(0, position_at(point.x())));
}

// ---- Editing ----

// The core's answer comes back through show_text(), within the call when the core takes it.
void EntryBox::replace(std::size_t from, std::size_t to, QStringView inserted, bool typing)
{
    if (!on_edit || (from == to && inserted.isEmpty()))
        return;
    std::string utf8;
    utf8.reserve(utf8_size(inserted));
    each_utf8(inserted, [&](char c) { utf8.push_back(c); });
    replace_utf8(from, to, std::move(utf8), typing);
}

void EntryBox::replace_utf8(std::size_t from, std::size_t to, std::string inserted, bool typing)
{
    if (!on_edit || (from == to && inserted.empty()))
        return;
    // What the edit removes, for an assistive tool that listens and for Undo: the core may change
    // its text in place, so it is read now.
    if (QAccessible::isActive())
        m_removed = told(m_text.substr(from, to - from));
    std::string removed(m_text.substr(from, to - from));
    const std::size_t added = inserted.size();
    const std::uint64_t before = m_revision;
    m_edit = Edit { from + added, from, to - from, added };
    try {
        on_edit(from, to - from, std::move(inserted));
    } catch (const std::bad_alloc&) {
        // The core's text could not grow: the edit is refused, the drill plays on.
        std::fprintf(stderr, "numora: the text (%zu bytes more) does not fit in the memory left; the edit was refused\n",
            added);
        std::fflush(stderr);
    }
    m_edit.reset();
    m_removed.clear();
    if (m_revision == before)
        return; // the core took no edit now
    // Typing on where the last typing ended joins its step.
    typing = typing && removed.empty();
    if (typing && m_undo && m_undo->joins && m_undo->from + m_undo->inserted == from)
        m_undo->inserted += added;
    else
        m_undo = UndoStep { from, added, std::move(removed), typing };
}

void EntryBox::undo()
{
    if (!m_undo)
        return;
    const UndoStep step = std::move(*m_undo);
    m_undo.reset();
    replace(step.from, step.from + step.inserted,
        QString::fromUtf8(step.removed.data(), static_cast<qsizetype>(step.removed.size())));
    // Undo again does what this one took back; typing after it starts a step of its own.
    if (m_undo)
        m_undo->joins = false;
}

void EntryBox::insert(QStringView text, bool typing) { replace(selection_start(), selection_end(), text, typing); }

void EntryBox::erase_selection() { replace(selection_start(), selection_end(), {}); }

// The text comes when its owner sends it, through the event loop: the window draws and the clock
// runs meanwhile. The keys typed after the paste wait behind it, so that they land after the
// pasted text, as they were typed; a paste that never comes is dropped without a word.
void EntryBox::paste(QClipboard::Mode mode)
{
    SelectionReader& reader = SelectionReader::instance();
    if (reader.pending())
        return;
    hold_keys();
    reader.request(mode, [box = QPointer<EntryBox>(this)](SelectionReader::Result result) {
        if (box)
            box->pasted(std::move(result));
    });
}

void EntryBox::pasted(SelectionReader::Result result)
{
    if (result.too_large) {
        std::fprintf(stderr, "numora: the pasted text (%zu bytes or more) does not fit in the memory left; nothing was pasted\n",
            result.too_large);
        std::fflush(stderr);
    } else if (result.text && (!result.text->empty() || has_selection())) {
        replace_utf8(selection_start(), selection_end(), std::move(*result.text));
    }
    release_keys();
}

// While a paste is on its way, the keys for the window wait in order, and go on to the widget
// with the focus once it came or was given up on. (A click is not held: Exit ends the program
// at once, paste or no paste.)
void EntryBox::hold_keys()
{
    if (!m_holding)
        qApp->installEventFilter(this);
    m_holding = true;
}

void EntryBox::release_keys()
{
    m_holding = false;
    while (!m_held.empty() && !SelectionReader::instance().pending()) {
        std::unique_ptr<QEvent> event = std::move(m_held.front());
        m_held.pop_front();
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != window())
            continue;
        m_replaying = true;
        QCoreApplication::sendEvent(focus, event.get());
        m_replaying = false;
    }
    if (m_holding || SelectionReader::instance().pending())
        return; // a key replayed was itself a paste: the rest wait behind that one
    m_held.clear();
    qApp->removeEventFilter(this);
}

bool EntryBox::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_holding || m_replaying || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != window())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken as the box's own, so that no shortcut acts before the keys ahead of it.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        m_held.emplace_back(event->clone());
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void EntryBox::copy(QClipboard::Mode mode) const
{
    if (!has_selection())
        return;
    const std::string_view part = m_text.substr(selection_start(), selection_end() - selection_start());
    QGuiApplication::clipboard()->setText(QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size())), mode);
}

void EntryBox::move_caret(std::size_t to, bool select_to) { select(select_to ? m_anchor : to, to); }

void EntryBox::select(std::size_t anchor, std::size_t caret)
{
    anchor = std::min(anchor, m_text.size());
    caret = std::min(caret, m_text.size());
    if (anchor == m_anchor && caret == m_caret)
        return;
    const bool selection_changed = has_selection() || anchor != caret;
    m_anchor = anchor;
    m_caret = caret;
    caret_moved(selection_changed);
}

void EntryBox::caret_moved(bool selection_changed)
{
    keep_caret_in_view();
    update();
    if (QAccessible::isActive()) {
        if (selection_changed) {
            int start = 0, end = 0;
            selection_units(&start, &end);
            QAccessibleTextSelectionEvent event(this, start, end);
            event.setCursorPosition(cursorPosition());
            notify(event);
        }
        tell_tools(std::nullopt, false, true);
    }
}

std::size_t EntryBox::word_before(std::size_t at) const
{
    while (at > 0 && is_space(m_text[at - 1]))
        at = present::previous_char(m_text, at);
    while (at > 0 && !is_space(m_text[at - 1]))
        at = present::previous_char(m_text, at);
    return at;
}

std::size_t EntryBox::word_after(std::size_t at) const
{
    while (at < m_text.size() && !is_space(m_text[at]))
        at = present::next_char(m_text, at);
    while (at < m_text.size() && is_space(m_text[at]))
        at = present::next_char(m_text, at);
    return at;
}

// ---- Input ----

void EntryBox::keyPressEvent(QKeyEvent* event)
{
    // The key has passed the key path (present/input.h) already: it comes here as typed.
    if (editing_key(event)) {
        event->accept();
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        insert(text, true);
        event->accept();
        return;
    }
    event->ignore();
}

// The keys of a desktop's line edit; true when the key was one.
bool EntryBox::editing_key(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (event->matches(QKeySequence::Undo)) {
        undo();
    } else if (event->matches(QKeySequence::Paste)) {
        paste(QClipboard::Clipboard);
    } else if (event->matches(QKeySequence::Copy)) {
        copy(QClipboard::Clipboard);
    } else if (event->matches(QKeySequence::Cut)) {
        copy(QClipboard::Clipboard);
        erase_selection();
    } else if (event->matches(QKeySequence::SelectAll)) {
        select(0, m_text.size());
        copy(QClipboard::Selection);
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        if (has_selection())
            erase_selection();
        else
            replace(word_before(m_caret), m_caret, {});
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        if (has_selection())
            erase_selection();
        else
            replace(m_caret, word_after(m_caret), {});
    } else if (event->key() == Qt::Key_Backspace && !control) {
        if (has_selection())
            erase_selection();
        else
            replace(present::previous_char(m_text, m_caret), m_caret, {});
    } else if (event->key() == Qt::Key_Delete && !control && !shift) {
        if (has_selection())
            erase_selection();
        else
            replace(m_caret, present::next_char(m_text, m_caret), {});
    } else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        const bool left = event->key() == Qt::Key_Left;
        std::size_t to = left ? present::previous_char(m_text, m_caret) : present::next_char(m_text, m_caret);
        if (control)
            to = left ? word_before(m_caret) : word_after(m_caret);
        else if (has_selection() && !shift)
            to = left ? selection_start() : selection_end();
        move_caret(to, shift);
    } else if (event->key() == Qt::Key_Home || event->key() == Qt::Key_End) {
        move_caret(event->key() == Qt::Key_Home ? 0 : m_text.size(), shift);
    } else {
        return false;
    }
    if (shift && has_selection() && event->key() != Qt::Key_Delete && event->key() != Qt::Key_Insert)
        copy(QClipboard::Selection);
    return true;
}

QVariant EntryBox::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return !m_input_method_off;
    case Qt::ImCursorRectangle:
        return character_rect(cursorPosition());
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        return query == Qt::ImCursorPosition ? cursorPosition() : units(m_text.substr(0, m_anchor));
    case Qt::ImFont:
        return font();
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhNone);
    default:
        return QWidget::inputMethodQuery(query);
    }
}

void EntryBox::inputMethodEvent(QInputMethodEvent* event)
{
    if (m_input_method_off) {
        event->ignore();
        return;
    }
    if (!event->commitString().isEmpty())
        insert(event->commitString());
    event->accept();
}

void EntryBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->ignore();
        return;
    }
    const std::size_t at = position_at(event->position().toPoint().x());
    move_caret(at, event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
    m_dragging = event->button() == Qt::LeftButton;
    event->accept();
}

void EntryBox::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move_caret(position_at(event->position().toPoint().x()), true);
}

void EntryBox::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    if (!QGuiApplication::clipboard()->supportsSelection())
        return;
    if (event->button() == Qt::LeftButton)
        copy(QClipboard::Selection);
    else if (event->button() == Qt::MiddleButton)
        paste(QClipboard::Selection);
}

void EntryBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::size_t at = position_at(event->position().toPoint().x());
    std::size_t start = at, end = at;
    while (start > 0 && !is_space(m_text[start - 1]))
        start = present::previous_char(m_text, start);
    while (end < m_text.size() && !is_space(m_text[end]))
        end = present::next_char(m_text, end);
    select(start, end);
    m_dragging = false;
}

// The edit menu of a desktop's line edit.
void EntryBox::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool selected = has_selection();
    // Whether the clipboard has an owner, asked of the X server: its owner may never answer.
    const bool clipboard = SelectionReader::instance().has_owner(QClipboard::Clipboard);
    menu->addAction(QStringLiteral("&Undo"), this, [this] { undo(); })->setEnabled(m_undo.has_value());
    menu->addSeparator();
    menu->addAction(QStringLiteral("Cu&t"), this, [this] {
        copy(QClipboard::Clipboard);
        erase_selection();
    })->setEnabled(selected);
    menu->addAction(QStringLiteral("&Copy"), this, [this] { copy(QClipboard::Clipboard); })->setEnabled(selected);
    menu->addAction(QStringLiteral("&Paste"), this, [this] { paste(QClipboard::Clipboard); })
        ->setEnabled(clipboard);
    menu->addAction(QStringLiteral("Delete"), this, [this] { erase_selection(); })->setEnabled(selected);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Select All"), this, [this] {
        select(0, m_text.size());
        copy(QClipboard::Selection);
    })->setEnabled(!m_text.empty());
    menu->popup(event->globalPos());
    event->accept();
}

void EntryBox::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void EntryBox::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        select(m_caret, m_caret);
    update();
}

// ---- Assistive tools ----

void EntryBox::tell_tools(const std::optional<Edit>& edit, bool text_changed, bool caret_changed)
{
    if (!QAccessible::isActive()) {
        m_heard_valid = false;
        m_told_caret = -1;
        m_heard.clear();
        return;
    }
    if (m_tools_told_at_focus && !hasFocus()) {
        m_heard = m_text.size() <= heard_limit ? text() : QString();
        m_heard_valid = true;
        m_told_caret = cursorPosition();
        return;
    }
    if (text_changed) {
        if (edit && m_heard_valid) {
            const int at = units(m_text.substr(0, edit->from));
            const QString inserted = told(m_text.substr(edit->from, edit->inserted));
            if (!m_removed.isEmpty()) {
                QAccessibleTextRemoveEvent removed(this, at, m_removed);
                notify(removed);
            }
            if (!inserted.isEmpty()) {
                QAccessibleTextInsertEvent added(this, at, inserted);
                notify(added);
            }
        } else {
            QAccessibleTextUpdateEvent updated(this, 0, m_heard_valid ? m_heard : QString(), told(m_text));
            notify(updated);
        }
        // The text as the tool heard it, for the next change that the box did not make itself;
        // kept only while it is short: a long one is told as new without its old words.
        m_heard = m_text.size() <= heard_limit ? text() : QString();
        m_heard_valid = true;
    }
    if (caret_changed && cursorPosition() != m_told_caret) {
        m_told_caret = cursorPosition();
        QAccessibleTextCursorEvent event(this, m_told_caret);
        notify(event);
    }
}
