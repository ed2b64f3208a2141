/*
 * Wraps the standard accessible object of a window's client area for WM_GETOBJECT, and raises the
 * events and notifications that tell a screen reader of a change. get_object builds the wrapper;
 * asked for a role, name, value or description, it looks first for a table cell in the child id,
 * then for the object itself with a part of its own, and otherwise passes the question on. The
 * annotation's functions run when a question comes, not when the object is made, so whatever they
 * and the grid pointer refer to must still exist as long as a client may ask.
 */
#include "accessible.h"

#include <oleacc.h>

#include <optional>
#include <utility>

#include "accessibleobject.h"
#include "present/accessible.h"
#include "present/words.h"
#include "text.h"

namespace accessible {

namespace {

// The standard accessible object of a client area, with its own role, name and value; every
// other question goes to the standard object.
class Annotated final : public Object {
public:
    Annotated(IAccessible* standard, Annotation annotation)
        : Object(standard)
        , m_a(std::move(annotation))
    {
    }

    // IAccessible: the role, name and value of the object itself are Numora's.
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        if (const auto cell = cell_of(child)) {
            role->vt = VT_I4;
            switch (present::cell_role(*m_a.cells, cell->first, cell->second)) {
            case present::Role::ColumnHeader:
                role->lVal = ROLE_SYSTEM_COLUMNHEADER;
                break;
            case present::Role::RowHeader:
                role->lVal = ROLE_SYSTEM_ROWHEADER;
                break;
            default:
                role->lVal = ROLE_SYSTEM_CELL;
                break;
            }
            return S_OK;
        }
        // A role of 0 counts as not set, and a child id that is neither a cell nor the object
        // itself also goes to the standard object.
        if (!is_self(child) || !m_a.role)
            return m_standard->get_accRole(child, role);
        role->vt = VT_I4;
        role->lVal = m_a.role;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        // A cell with no text gets a null name and S_FALSE from text_of.
        if (const auto cell = cell_of(child))
            return text_of(present::cell_name(*m_a.cells, cell->first, cell->second), name);
        if (!is_self(child) || !m_a.name)
            return m_standard->get_accName(child, name);
        return text_of(m_a.name(), name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        // A cell has no value, since its text is already its name; the empty string makes text_of
        // answer with a null BSTR and S_FALSE.
        if (cell_of(child))
            return text_of({}, value);
        if (!is_self(child) || !m_a.value)
            return m_standard->get_accValue(child, value);
        return text_of(m_a.value(), value);
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return m_standard->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override
    {
        if (!m_a.cells)
            return m_standard->get_accChildCount(count);
        if (!count)
            return E_POINTER;
        *count = m_a.cells->Rows() * m_a.cells->Cols();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override
    {
        if (!m_a.cells)
            return m_standard->get_accChild(child, object);
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // S_FALSE with a null object sends the client back to this object with the child id for
        // every detail. Id 0, the table itself, and ids past the last cell are invalid here.
        return cell_of(child) ? S_FALSE : E_INVALIDARG; // a cell is a simple element of the table
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override
    {
        if (const auto cell = cell_of(child))
            return text_of(present::cell_task(*m_a.cells, cell->first, cell->second), text);
        if (!is_self(child) || !m_a.description)
            return m_standard->get_accDescription(child, text);
        return text_of(m_a.description(), text);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        if (const auto cell = cell_of(child)) {
            state->vt = VT_I4;
            state->lVal = STATE_SYSTEM_READONLY;
            // Fixed cells, the headers, stay read-only without being selectable.
            if (!m_a.cells->is_fixed(cell->first, cell->second))
                state->lVal |= STATE_SYSTEM_SELECTABLE;
            if (present::cell_selected(*m_a.cells, cell->first, cell->second))
                state->lVal |= STATE_SYSTEM_SELECTED;
            return S_OK;
        }
        return m_standard->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override { return m_standard->get_accHelp(child, text); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override
    {
        return m_standard->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* text) override
    {
        return m_standard->get_accKeyboardShortcut(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return m_standard->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override
    {
        if (!m_a.cells)
            return m_standard->get_accSelection(children);
        const rt::FlexGrid& grid = *m_a.cells;
        // At most one cell is selected, the grid's current one, and only if the presentation layer
        // shows it so; otherwise the answer is an empty VARIANT with S_FALSE.
        if (!present::cell_selected(grid, grid.Row(), grid.Col())) {
            children->vt = VT_EMPTY;
            return S_FALSE;
        }
        children->vt = VT_I4;
        // The inverse of cell_of: in a grid of 5 columns, row 2, column 3 is 1 + 2 * 5 + 3 = 14,
        // and cell_of turns 14 back into 13 / 5 = 2 and 13 % 5 = 3.
        children->lVal = 1 + grid.Row() * grid.Cols() + grid.Col();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* text) override
    {
        return m_standard->get_accDefaultAction(child, text);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override { return m_standard->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override
    {
        if (const auto cell = cell_of(child)) {
            // The rectangle is already in screen coordinates, as MSAA wants it; only its right and
            // bottom edges have to become a width and a height.
            const RECT r = m_a.screen_rect(cell->first, cell->second);
            *left = r.left;
            *top = r.top;
            *width = r.right - r.left;
            *height = r.bottom - r.top;
            return S_OK;
        }
        return m_standard->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override
    {
        return m_standard->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override
    {
        // The standard object decides first whether the point is in the client area at all. Only
        // its answer "the object itself" is refined to a cell; a miss, an error or another child
        // is returned as it is.
        const HRESULT hit = m_standard->accHitTest(left, top, child);
        if (!m_a.cells || hit != S_OK || child->vt != VT_I4 || child->lVal != CHILDID_SELF)
            return hit;
        const rt::FlexGrid& grid = *m_a.cells;
        for (std::int32_t row = 0; row < grid.Rows(); ++row)
            for (std::int32_t col = 0; col < grid.Cols(); ++col) {
                const RECT r = m_a.screen_rect(row, col);
                // The right and bottom edges are excluded, so a point on the border of two
                // adjoining cells belongs to just one of them.
                if (left >= r.left && left < r.right && top >= r.top && top < r.bottom) {
                    child->lVal = 1 + row * grid.Cols() + col;
                    return S_OK;
                }
            }
        // Inside the table but on no cell: the hit stays the table itself.
        return hit;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return m_standard->accDoDefaultAction(child); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Private, so that no holder can delete the object directly; it ends when Object::Release
    // counts down to zero.
    ~Annotated() = default;

    static bool is_self(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }
    // The row and column of a child id that names a cell, none for the object itself or an id
    // past the table.
    std::optional<std::pair<std::int32_t, std::int32_t>> cell_of(const VARIANT& child) const
    {
        if (!m_a.cells || child.vt != VT_I4 || child.lVal <= 0)
            return std::nullopt;
        const rt::FlexGrid& grid = *m_a.cells;
        const long index = child.lVal - 1;
        // The grid's size is read anew for each question, so an id kept from a larger table is
        // refused. With 4 rows of 5 columns, id 20 is index 19, the last cell, and id 21 is none.
        // The test for columns also protects the division below.
        if (grid.Cols() <= 0 || index >= static_cast<long>(grid.Rows()) * grid.Cols())
            return std::nullopt;
        return std::pair { static_cast<std::int32_t>(index / grid.Cols()), static_cast<std::int32_t>(index % grid.Cols()) };
    }
    Annotation m_a;
};

} // namespace

void set_name(HWND window, const std::string& name)
{
    // The event names the client area itself, the object that get_object answers for, and follows
    // the new text, so a client that asks on hearing it gets the current name.
    if (text::set_window_text(window, name))
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}

void set_value(HWND window, const std::string& value)
{
    if (text::set_window_text(window, value))
        NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}

// Raised on every call, with no comparison as in set_name: the caller decides when the sign counts
// as new.
void alert(HWND window) { NotifyWinEvent(EVENT_SYSTEM_ALERT, window, OBJID_CLIENT, CHILDID_SELF); }

void described(HWND window) { NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, window, OBJID_CLIENT, CHILDID_SELF); }

bool notify(HWND window, const std::string& words)
{
    // Looked up at run time, so that the program needs no DLL that an older system lacks. The
    // provider is IRawElementProviderSimple, used here only as the IUnknown it is.
    using HostProvider = HRESULT(WINAPI*)(HWND, IUnknown**);
    using RaiseNotification = HRESULT(WINAPI*)(IUnknown*, int kind, int processing, BSTR text, BSTR activity);
    // Looked up once, at the first call, and kept; the library is never freed, so the pointers
    // stay valid. If the library or either function is absent, every call returns false.
    static const auto [host_provider, raise_notification] = [] {
        HMODULE uia = LoadLibraryW(L"uiautomationcore.dll");
        return std::pair {
            uia ? reinterpret_cast<HostProvider>(reinterpret_cast<void*>(GetProcAddress(uia, "UiaHostProviderFromHwnd"))) : nullptr,
            uia ? reinterpret_cast<RaiseNotification>(reinterpret_cast<void*>(GetProcAddress(uia, "UiaRaiseNotificationEvent"))) : nullptr
        };
    }();
    if (!host_provider || !raise_notification)
        return false;
    IUnknown* provider = nullptr;
    if (FAILED(host_provider(window, &provider)) || !provider)
        return false;
    constexpr int other = 4; // NotificationKind_Other
    constexpr int most_recent = 3; // NotificationProcessing_MostRecent
    const std::wstring wide = text::widen(words);
    BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    BSTR activity = SysAllocString(L"Numora");
    // Both strings and the provider reference belong to this function, and are given up only after
    // the call that uses them.
    const HRESULT raised = raise_notification(provider, other, most_recent, text, activity);
    SysFreeString(text);
    SysFreeString(activity);
    provider->Release();
    // A failed call also returns false, so the caller can turn to described instead.
    return SUCCEEDED(raised);
}

LRESULT get_object(HWND window, WPARAM wParam, LPARAM lParam, long role, std::function<std::string()> name,
    std::function<std::string()> value)
{
    // The description and the cells stay unset, so those questions go to the standard object.
    Annotation annotation;
    annotation.role = role;
    annotation.name = std::move(name);
    annotation.value = std::move(value);
    return get_object(window, wParam, lParam, std::move(annotation));
}

LRESULT get_object(HWND window, WPARAM wParam, LPARAM lParam, Annotation annotation)
{
    // Only the low 32 bits count: in a 64-bit process the id may arrive with its upper half zero
    // or sign-extended, and both forms become the same LONG, -4.
    if (static_cast<LONG>(lParam) != static_cast<LONG>(OBJID_CLIENT))
        return 0;
    IAccessible* standard = standard_object(window);
    if (!standard)
        return 0;
    // The wrapper takes over the reference to the standard object and releases it with its own
    // last one; hand_over gives up the wrapper's first reference.
    return hand_over(new Annotated(standard, std::move(annotation)), wParam);
}

} // namespace accessible
