#pragma once

// The entry box: a single-line text box of Numora's own. It keeps no text of its own: it draws
// the part of the core's text that can show (the view that show_text() hands it, which stays
// valid until the core changes the text, and every such change comes with a new view) and lays
// out only that part, so that a text of megabytes costs what a short one does. Every character
// typed into it has passed the core's key filter first (the window's key path, which may discard
// it or put others in its place, type()); every change that the player makes (typing, deleting,
// pasting, cutting, the primary selection's middle click) goes to the core as an edit through
// on_edit (the bytes replaced, never the whole text), and shows once the core's view comes back.
// The caret, the selection and the clipboard are the box's own, as a desktop's line edit has
// them: Left, Right, Home, End (with Shift to select, Ctrl by words), Backspace, Delete, Ctrl+A,
// Ctrl+C, Ctrl+X, Ctrl+V, the mouse, and X11's primary selection; and one step of Undo (Ctrl+Z
// and the menu), as a Windows edit control keeps it. It draws a native line edit's
// frame, and shows to assistive tools as an editable text named by its label.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QClipboard>
#include <QEvent>
#include <QString>
#include <QWidget>

#include "present/look.h"
#include "selection.h"

class QStyleOptionFrame;
class QTextLayout;

class EntryBox : public QWidget {
    Q_OBJECT

public:
    explicit EntryBox(QWidget* parent = nullptr);

    // The player changed the text: bytes [from, from + removed) replaced by `inserted`, for the
    // core (Form::edit), which answers with show_text().
    std::function<void(std::size_t from, std::size_t removed, std::string inserted)> on_edit;
    // What describes the box to assistive tools (nothing when unset).
    std::function<std::string()> accessible_description;

    // With the input method off, no composed text can arrive without passing the key filter.
    void set_input_method_off(bool off);
    // Shows the core's text with the caret where the presentation layer puts it, and emits
    // nothing; a text that the box already shows is left alone, caret and selection too.
    void show_text(const present::EntryView& view);
    void setAlignment(Qt::Alignment alignment);
    // Types `typed` at the caret, in place of the selection: the characters that the core's
    // KeyPress put in place of a key's.
    void type(QStringView typed) { insert(typed, true); }
    // While on, and the box has no focus, its changes of text and caret are told to no assistive
    // tool: the focus that comes to it makes them read it anew.
    void set_tools_told_at_focus(bool on) { m_tools_told_at_focus = on; }

    // The text shown, whole (for assistive tools and tests).
    QString text() const;
    std::string_view utf8() const { return m_text; }
    // The caret and the selection, in UTF-16 code units as Qt counts.
    int cursorPosition() const;
    void selection_units(int* start, int* end) const;
    // Edits from an assistive tool, in UTF-16 code units; they go to the core as the player's.
    void set_selection_units(int start, int end);
    void replace_units(int start, int end, const QString& text);
    // Where a character is drawn, and the character at a point, in widget coordinates.
    QRect character_rect(int offset) const;
    int offset_at(const QPoint& point) const;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The part of the text laid out for drawing: bytes [from, to) of the text.
    struct Shown;
    Shown shown_from(std::size_t from, std::size_t to) const;
    QRect line_rect() const;
    void init_style_option(QStyleOptionFrame* option) const;
    int text_x(const Shown& shown) const; // where the shown part's first character starts
    std::size_t position_at(int x) const;  // the byte offset nearest to x

    bool editing_key(QKeyEvent* event);
    void insert(QStringView text, bool typing = false);
    void replace(std::size_t from, std::size_t to, QStringView inserted, bool typing = false);
    void replace_utf8(std::size_t from, std::size_t to, std::string inserted, bool typing = false);
    void paste(QClipboard::Mode mode);
    void pasted(SelectionReader::Result result);
    void hold_keys();
    void release_keys();
    void undo();
    void copy(QClipboard::Mode mode) const;
    void erase_selection();
    void move_caret(std::size_t to, bool select);
    void select(std::size_t anchor, std::size_t caret);
    void caret_moved(bool selection_changed);
    void keep_caret_in_view();

    bool has_selection() const { return m_caret != m_anchor; }
    std::size_t selection_start() const { return std::min(m_caret, m_anchor); }
    std::size_t selection_end() const { return std::max(m_caret, m_anchor); }
    std::size_t word_before(std::size_t at) const;
    std::size_t word_after(std::size_t at) const;

    // What the box shows: the core's text (the view that came last), its revision, and the
    // caret, the selection's other end and the first byte drawn, as byte offsets into it.
    std::string_view m_text;
    std::uint64_t m_revision { 0 };
    std::size_t m_caret { 0 };
    std::size_t m_anchor { 0 };
    std::size_t m_first { 0 };
    Qt::Alignment m_alignment { Qt::AlignLeft | Qt::AlignVCenter };
    bool m_input_method_off { false };
    bool m_dragging { false };
    // The keys that came while a paste was on its way, held until it came or was given up on.
    bool m_holding { false };
    bool m_replaying { false };
    std::deque<std::unique_ptr<QEvent>> m_held;

    // The one step that Undo takes back, as a Windows edit control keeps it: bytes [from, from +
    // inserted) of the text stand where `removed` stood. Undo puts it back and keeps the
    // reverse, so a second Undo does the step again; typing on where typing ended joins it; a
    // text that the program sets leaves nothing to undo.
    struct UndoStep {
        std::size_t from, inserted;
        std::string removed;
        bool joins;
    };
    std::optional<UndoStep> m_undo;

    // The player's edit on its way to the core: the caret after it, and the bytes replaced,
    // [from, from + removed) by [from, from + inserted); and, while a tool listens, what it removed.
    struct Edit {
        std::size_t caret, from, removed, inserted;
    };
    std::optional<Edit> m_edit;
    QString m_removed;

    // While an assistive tool listens, the text as it last heard it (while short), so that it
    // can be told what a change that the box did not make removed.
    QString m_heard;
    bool m_heard_valid { false };
    int m_told_caret { -1 }; // the caret as last told, told again only where it moved
    bool m_tools_told_at_focus { false };
    void tell_tools(const std::optional<Edit>& edit, bool text_changed, bool caret_changed);
};
