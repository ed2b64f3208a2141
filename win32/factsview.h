#pragma once

// The Progress window's table of facts on Win32: a window of Numora's own class that paints the
// core's picture of the table (progress/factgrid.h) with GDI, at the window's dots per inch, and
// moves its current cell with the keys and the mouse by the core's moves. For a screen reader it
// is a table with its header row, its rows with their row headers and its cells, each named by
// the core's words (win32/tableaccessible.h), and the current cell has the focus: it is
// announced (EVENT_OBJECT_FOCUS) when the table takes the focus and at each move. It decides no
// colour, place or word.

#include <windows.h>

#include <memory>

#include "progress/factgrid.h"
#include "progress/facts.h"
#include "progress/theme.h"
#include "tableaccessible.h"

class FactsView {
public:
    // Makes the window, a child of `parent` with the control id `id`.
    FactsView(HINSTANCE instance, HWND parent, int id);
    ~FactsView();
    FactsView(const FactsView&) = delete;
    FactsView& operator=(const FactsView&) = delete;

    HWND hwnd() const { return m_hwnd; }
    // Shows `table` in `palette`'s colours; the current cell stays where it is, and a screen
    // reader hears its new words when they changed while it has the focus.
    void show(const progress::FactTable& table, const progress::Palette& palette);
    // The window's size for its dots per inch, the legend included.
    SIZE size() const;

private:
    template <class T>
    friend LRESULT CALLBACK created_object_window_proc(HWND, UINT, WPARAM, LPARAM);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    progress::FactGrid grid() const;
    void move_to(progress::FactPlace place);
    void announce_focus() const;

    HWND m_hwnd { nullptr };
    progress::FactTable m_table;
    const progress::Palette* m_palette { &progress::palette(progress::Theme::Light) };
    progress::FactPlace m_current;
    std::shared_ptr<accessible::Table> m_accessible;
};
