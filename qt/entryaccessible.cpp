/*
 * Lets assistive tools read and change an EntryBox through Qt's text interfaces. The adapter keeps
 * no text or caret of its own: it asks the box at each call. Offsets here count UTF-16 units,
 * while the box works in UTF-8 bytes and converts them. Edits go through replace_units(), caret
 * and selection through set_selection_units().
 */
#include "entryaccessible.h"

#include <QAccessibleWidget>

#include "entrybox.h"
#include "present/utf8.h"

namespace {

// The box as an editable text named by its label.
class EntryAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit EntryAccessible(EntryBox* box)
        : QAccessibleWidget(box, QAccessible::EditableText)
    {
    }

    EntryBox* box() const { return static_cast<EntryBox*>(widget()); }

    // Each base class has its own address within the object, so the pointer is cast to the wanted
    // interface before it becomes a void*.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->text();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        // A new value replaces the whole text as one edit.
        if (t == QAccessible::Value)
            box()->replace_units(0, characterCount(), text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.selectableText = true;
        return state;
    }

    // QAccessibleTextInterface
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index == 0)
            box()->selection_units(start, end);
    }
    // An empty selection, where start equals end, counts as none.
    int selectionCount() const override
    {
        int start = 0, end = 0;
        box()->selection_units(&start, &end);
        return start != end ? 1 : 0;
    }
    // The box has a single selection, so adding one replaces the last; start becomes the anchor
    // and end the caret.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override
    {
        const int caret = box()->cursorPosition();
        box()->set_selection_units(caret, caret);
    }
    void setSelection(int, int start, int end) override { box()->set_selection_units(start, end); }
    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->set_selection_units(position, position); }
    QString text(int start, int end) const override
    {
        // A negative end means the end of the text: for "hello", text(2, -1) takes 3 units from 2
        // and gives "llo".
        if (end < 0)
            end = characterCount();
        return box()->text().mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(present::utf16_length(box()->utf8())); }
    QRect characterRect(int offset) const override
    {
        // The box answers in its own coordinates, and tools expect those of the screen; only the
        // corner needs mapping.
        const QRect local = box()->character_rect(offset);
        return QRect(box()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override { return box()->offset_at(box()->mapFromGlobal(point)); }
    // The box scrolls to keep its caret in view, so the caret moves to the substring's end, which
    // also collapses a selection.
    void scrollToSubstring(int, int end) override { box()->set_selection_units(end, end); }
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = offset;
        *end = offset;
        return {};
    }

    // QAccessibleEditableTextInterface: changes the player's way, through the core.
    void deleteText(int start, int end) override { box()->replace_units(start, end, {}); }
    // An empty range at the offset removes nothing, and a selection elsewhere is not replaced.
    void insertText(int offset, const QString& text) override { box()->replace_units(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override { box()->replace_units(start, end, text); }
};

} // namespace

QAccessibleInterface* entry_accessible(QObject* object)
{
    if (auto* box = qobject_cast<EntryBox*>(object))
        return new EntryAccessible(box);
    return nullptr;
}
