/*
 * Presents a table to screen readers through IAccessible. table_object answers a request for the
 * window's client object with a node for the whole table; nodes for rows and cells are made on
 * demand from child ids, navigation, hit tests or the current cell. A node holds only its kind and
 * position and shares the Table, which it asks anew for texts, places and the current cell. Row 0
 * holds the column headers and column 0 the row headers, and the corner where they meet is no
 * object. Once the window is gone, queries about the table's content fail with RPC_E_DISCONNECTED.
 */
#include "tableaccessible.h"

#include <oleacc.h>

#include <optional>
#include <utility>

#include "accessibleobject.h"

namespace accessible {

// The table's ids number the rows first, 1 to rows + 1, then the places row by row, cols + 1 to a
// row. With 3 rows and 2 columns, place (2, 1) gets 5 + 2 * 3 + 1 = 12. child_of reverses this, so
// the two must change together. The corner uses up an id that child_of refuses.
long cell_id(const Table& table, int row, int col) { return table.rows + 2 + row * (table.cols + 1) + col; }

namespace {

// Cell covers the headers too; row 0 or column 0 tells them apart.
enum class Kind { Table, Row, Cell };

// S_FALSE with an empty variant is the answer for "nothing there", as distinct from an error.
HRESULT empty(VARIANT* out)
{
    if (!out)
        return E_POINTER;
    VariantInit(out);
    return S_FALSE;
}

// One object of the table: the table itself (the window's client object, which hands what it
// does not know to the system's standard object, the only one of them that holds one), a row,
// or a header or cell.
class Node final : public Object {
public:
    // Only a Table node is given a standard object, so m_standard may be used only where the kind
    // is Table.
    Node(std::shared_ptr<Table> table, Kind kind, int row = 0, int col = 0, IAccessible* standard = nullptr)
        : Object(standard)
        , m_t(std::move(table))
        , m_kind(kind)
        , m_row(row)
        , m_col(col)
    {
    }

    // IAccessible. A child id other than CHILDID_SELF names a child object, which answers for
    // itself: every row and cell is an object, none a simple element.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        if (!parent)
            return E_POINTER;
        *parent = nullptr;
        // The result was set to null first, so a caller finds no stale pointer after a failure.
        if (!alive())
            return RPC_E_DISCONNECTED;
        switch (m_kind) {
        case Kind::Table:
            return m_standard->get_accParent(parent);
        case Kind::Row:
            *parent = table_node();
            // A table node needs the system's standard object; without one there is no parent to
            // give.
            return *parent ? S_OK : E_FAIL;
        case Kind::Cell:
            *parent = new Node(m_t, Kind::Row, m_row);
            return S_OK;
        }
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override
    {
        // With 3 rows and 2 columns the table has 4 children, the header row 2, the other rows 3
        // and a cell none. The table counts its rows only, although child_of also accepts the cell
        // ids beyond that count.
        if (!count)
            return E_POINTER;
        if (!alive())
            return RPC_E_DISCONNECTED;
        *count = m_kind == Kind::Table ? m_t->rows + 1 : m_kind == Kind::Row ? (m_row == 0 ? m_t->cols : m_t->cols + 1) : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!alive())
            return RPC_E_DISCONNECTED;
        // CHILDID_SELF names no child and ends as E_INVALIDARG. The reference that child_of
        // returns passes to the caller.
        Node* node = child_of(child);
        if (!node)
            return E_INVALIDARG;
        *object = node;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        // `n` may be this node or a child made for the call; both share the same m_t, so only the
        // position has to come from `n`.
        return on(child, [&](Node& n) {
            if (n.m_kind == Kind::Table)
                return text_of(m_t->name(), name);
            if (n.m_kind == Kind::Row)
                return text_of(n.m_row == 0 ? std::string() : m_t->row_header(n.m_row), name);
            if (n.m_row == 0)
                return text_of(m_t->column_header(n.m_col), name);
            if (n.m_col == 0)
                return text_of(m_t->row_header(n.m_row), name);
            return text_of(m_t->cell(n.m_row, n.m_col), name);
        });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        return on(child, [&](Node& n) {
            role->vt = VT_I4;
            role->lVal = n.m_kind == Kind::Table ? ROLE_SYSTEM_TABLE
                : n.m_kind == Kind::Row          ? ROLE_SYSTEM_ROW
                : n.m_row == 0                   ? ROLE_SYSTEM_COLUMNHEADER
                : n.m_col == 0                   ? ROLE_SYSTEM_ROWHEADER
                                                 : ROLE_SYSTEM_CELL;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        return on(child, [&](Node& n) {
            if (n.m_kind == Kind::Table) {
                // child_of yields only rows and cells, so a Table node here is this very object
                // and m_standard is its own.
                const HRESULT got = m_standard->get_accState(self(), state);
                if (SUCCEEDED(got) && state->vt == VT_I4)
                    state->lVal |= STATE_SYSTEM_FOCUSABLE;
                return got;
            }
            state->vt = VT_I4;
            state->lVal = STATE_SYSTEM_READONLY;
            // Headers and rows stay merely read-only. The current cell is selected whether or not
            // the window has the keyboard, but focused only while it has.
            if (n.m_kind == Kind::Cell && n.m_row > 0 && n.m_col > 0) {
                state->lVal |= STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
                if (m_t->current() == std::pair { n.m_row, n.m_col }) {
                    state->lVal |= STATE_SYSTEM_SELECTED;
                    if (GetFocus() == m_t->window)
                        state->lVal |= STATE_SYSTEM_FOCUSED;
                }
            }
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        return on(child, [&](Node& n) { return n.m_kind == Kind::Table ? m_standard->get_accValue(self(), value) : text_of({}, value); });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override
    {
        return on(child, [&](Node& n) { return n.m_kind == Kind::Table ? m_standard->get_accDescription(self(), text) : text_of({}, text); });
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override
    {
        return on(child, [&](Node&) { return text_of({}, text); });
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override
    {
        if (file)
            *file = nullptr;
        if (topic)
            *topic = 0;
        // Both results are cleared before the call reports that there is no help topic.
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* text) override
    {
        return on(child, [&](Node& n) {
            return n.m_kind == Kind::Table ? m_standard->get_accKeyboardShortcut(self(), text) : text_of({}, text);
        });
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override
    {
        if (!alive())
            return RPC_E_DISCONNECTED;
        // Only the table reports a focus inside itself, and only while its window has the
        // keyboard; rows and cells answer empty.
        if (m_kind != Kind::Table || GetFocus() != m_t->window)
            return empty(child);
        return current_cell(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override
    {
        if (!alive())
            return RPC_E_DISCONNECTED;
        if (m_kind != Kind::Table)
            return empty(children);
        // Unlike the focus, the selection does not depend on the keyboard: it is the one current
        // cell.
        return current_cell(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* text) override
    {
        return on(child, [&](Node&) { return text_of({}, text); });
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override
    {
        return on(child, [&](Node& n) {
            // Headers cannot be chosen, and flags that ask for neither focus nor selection, such
            // as SELFLAG_ADDSELECTION alone, are refused.
            if (n.m_kind != Kind::Cell || n.m_row == 0 || n.m_col == 0 || !(flags & (SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION)))
                return E_INVALIDARG;
            // SELFLAG_TAKESELECTION alone moves the current cell and leaves the keyboard where it
            // is.
            if (flags & SELFLAG_TAKEFOCUS)
                SetFocus(m_t->window);
            m_t->choose(n.m_row, n.m_col);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override
    {
        if (!left || !top || !width || !height)
            return E_POINTER;
        return on(child, [&](Node& n) {
            if (n.m_kind == Kind::Table)
                return m_standard->accLocation(left, top, width, height, self());
            // The rectangle has exclusive right and bottom edges, so plain differences give width
            // and height.
            const RECT r = n.screen_rect();
            *left = r.left;
            *top = r.top;
            *width = r.right - r.left;
            *height = r.bottom - r.top;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override
    {
        if (!end)
            return E_POINTER;
        return on(start, [&](Node& n) {
            // The table's own siblings are the system's business; only the way down to its rows is
            // answered here.
            if (n.m_kind == Kind::Table && direction != NAVDIR_FIRSTCHILD && direction != NAVDIR_LASTCHILD)
                return m_standard->accNavigate(direction, self(), end);
            const std::optional<std::pair<int, int>> to = n.neighbour(direction);
            if (!to)
                return empty(end);
            end->vt = VT_DISPATCH;
            // A column of -1 marks a whole row in what neighbour returns.
            end->pdispVal = to->second < 0 ? new Node(m_t, Kind::Row, to->first) : new Node(m_t, Kind::Cell, to->first, to->second);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override
    {
        if (!child)
            return E_POINTER;
        if (!alive())
            return RPC_E_DISCONNECTED;
        const POINT at { x, y };
        if (m_kind != Kind::Table) {
            const RECT r = screen_rect();
            if (!PtInRect(&r, at))
                return empty(child);
            child->vt = VT_I4;
            child->lVal = CHILDID_SELF;
            return S_OK;
        }
        // The standard object goes first: a point outside the window or over something else keeps
        // its answer. Only when it names the table itself are the cells searched.
        const HRESULT hit = m_standard->accHitTest(x, y, child);
        if (hit != S_OK || child->vt != VT_I4 || child->lVal != CHILDID_SELF)
            return hit;
        // The header row starts at column 1 to leave out the corner. A point on no place falls
        // through to the answer already in `child`, the table itself.
        for (int r = 0; r <= m_t->rows; ++r)
            for (int c = r == 0 ? 1 : 0; c <= m_t->cols; ++c) {
                // A temporary serves for the rectangle alone; the node handed out must be made
                // with new, since the caller will release it.
                const RECT place = Node(m_t, Kind::Cell, r, c).screen_rect();
                if (PtInRect(&place, at)) {
                    child->vt = VT_DISPATCH;
                    child->pdispVal = new Node(m_t, Kind::Cell, r, c);
                    return S_OK;
                }
            }
        return hit;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Private, so that code outside the class lets go of a node through Release and cannot destroy
    // it directly.
    ~Node() = default;

    // A client may keep a node longer than the window lives. The shared Table is still there then,
    // but its window handle no longer names a window.
    bool alive() const { return m_t->window && IsWindow(m_t->window); }
    static VARIANT self()
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = CHILDID_SELF;
        return v;
    }
    Node* table_node() const
    {
        IAccessible* standard = standard_object(m_t->window);
        return standard ? new Node(m_t, Kind::Table, 0, 0, standard) : nullptr;
    }

    // The child object that a child id names, with a reference for the caller; none for an id
    // that names no child.
    Node* child_of(const VARIANT& child) const
    {
        // Zero is CHILDID_SELF, which `on` deals with before it comes here.
        if (child.vt != VT_I4 || child.lVal <= 0)
            return nullptr;
        const long id = child.lVal;
        const Table& t = *m_t;
        if (m_kind == Kind::Table) {
            // Id 1 is the header row, row 0.
            if (id <= t.rows + 1)
                return new Node(m_t, Kind::Row, static_cast<int>(id - 1));
            // Ids up to rows + 1 are dealt with, so the index cannot be negative. With 3 rows and
            // 2 columns, id 12 gives index 7, hence row 7 / 3 = 2 and column 7 % 3 = 1.
            const long index = id - (t.rows + 2);
            const int r = static_cast<int>(index / (t.cols + 1)), c = static_cast<int>(index % (t.cols + 1));
            // The first test catches ids past the last cell, the second the corner's id.
            if (r > t.rows || (r == 0 && c == 0))
                return nullptr;
            return new Node(m_t, Kind::Cell, r, c);
        }
        if (m_kind == Kind::Row) {
            const long count = m_row == 0 ? t.cols : t.cols + 1;
            if (id > count)
                return nullptr;
            // The header row has no column 0, so its id 1 is column 1; in the other rows id 1 is
            // the row header, column 0.
            return new Node(m_t, Kind::Cell, m_row, static_cast<int>(m_row == 0 ? id : id - 1));
        }
        return nullptr;
    }

    // Runs `ask` on the object that `child` names: this one for CHILDID_SELF, else the child.
    template <typename Ask>
    HRESULT on(const VARIANT& child, Ask ask)
    {
        // Checked before `ask` runs, so the callers' lambdas can count on a window that exists.
        if (!alive())
            return RPC_E_DISCONNECTED;
        if (child.vt == VT_I4 && child.lVal == CHILDID_SELF)
            return ask(*this);
        Node* node = child_of(child);
        if (!node)
            return E_INVALIDARG;
        const HRESULT result = ask(*node);
        // child_of gave a reference to a node that serves this one question, so it is dropped once
        // the answer is in.
        node->Release();
        return result;
    }

    HRESULT current_cell(VARIANT* out) const
    {
        if (!out)
            return E_POINTER;
        const auto [row, col] = m_t->current();
        out->vt = VT_DISPATCH;
        // The cell goes out as an object, not as an id, and the caller owns the reference.
        out->pdispVal = new Node(m_t, Kind::Cell, row, col);
        return S_OK;
    }

    // A row's or a place's rectangle on the screen.
    RECT screen_rect() const
    {
        RECT r;
        if (m_kind == Kind::Row) {
            // A row spans from its first place to its last; the header row starts at column 1, as
            // the corner is no place.
            const RECT first = m_t->place(m_row, m_row == 0 ? 1 : 0), last = m_t->place(m_row, m_t->cols);
            r = { first.left, first.top, last.right, last.bottom };
        } else {
            r = m_t->place(m_row, m_col);
        }
        // The rectangle is converted from client to screen coordinates as two points, its top left
        // and bottom right corners.
        MapWindowPoints(m_t->window, nullptr, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    // The row (column -1) or place that a direction leads to from a row or a place.
    std::optional<std::pair<int, int>> neighbour(LONG direction) const
    {
        const Table& t = *m_t;
        // Bounds are checked here, so the cases below may step off the edge freely. The corner
        // counts as outside: up from (1, 0) leads nowhere, while up from (1, 2) reaches the column
        // header (0, 2).
        const auto place = [&](int r, int c) -> std::optional<std::pair<int, int>> {
            if (r < 0 || r > t.rows || c < 0 || c > t.cols || (r == 0 && c == 0))
                return std::nullopt;
            return std::pair { r, c };
        };
        const auto row = [&](int r) -> std::optional<std::pair<int, int>> {
            if (r < 0 || r > t.rows)
                return std::nullopt;
            return std::pair { r, -1 };
        };
        switch (m_kind) {
        case Kind::Table:
            // accNavigate lets only the two child directions through for a table, so anything but
            // the first child means the last row.
            return direction == NAVDIR_FIRSTCHILD ? row(0) : row(t.rows);
        case Kind::Row:
            switch (direction) {
            case NAVDIR_FIRSTCHILD:
                return place(m_row, m_row == 0 ? 1 : 0);
            case NAVDIR_LASTCHILD:
                return place(m_row, t.cols);
            case NAVDIR_NEXT:
            case NAVDIR_DOWN:
                return row(m_row + 1);
            case NAVDIR_PREVIOUS:
            case NAVDIR_UP:
                return row(m_row - 1);
            default:
                return std::nullopt;
            }
        case Kind::Cell:
            switch (direction) {
            // Steps do not wrap: next from the last column gives nothing, not the start of the row
            // below.
            case NAVDIR_NEXT:
            case NAVDIR_RIGHT:
                return place(m_row, m_col + 1);
            case NAVDIR_PREVIOUS:
            case NAVDIR_LEFT:
                return place(m_row, m_col - 1);
            case NAVDIR_UP:
                return place(m_row - 1, m_col);
            case NAVDIR_DOWN:
                return place(m_row + 1, m_col);
            default:
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // Shared, so the table's data lasts as long as any node that a client still holds.
    std::shared_ptr<Table> m_t;
    Kind m_kind;
    // Both are 0 in a Table node, and the column is 0 in a Row node, where neither says anything
    // about a place.
    int m_row, m_col;
};

} // namespace

LRESULT table_object(const std::shared_ptr<Table>& table, WPARAM wParam, LPARAM lParam)
{
    // Object ids are 32 bits wide and OBJID_CLIENT is negative as a LONG, so both sides are cut to
    // LONG; a 64-bit lParam without sign extension would otherwise not match. Zero tells the
    // caller that no object was given.
    if (static_cast<LONG>(lParam) != static_cast<LONG>(OBJID_CLIENT) || !table->window)
        return 0;
    IAccessible* standard = standard_object(table->window);
    if (!standard)
        return 0;
    return hand_over(new Node(table, Kind::Table, 0, 0, standard), wParam);
}

} // namespace accessible
