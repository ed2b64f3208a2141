#pragma once

// The Progress window on Win32, "Progress — Numora": a top-level window of its own beside the
// drill window, opened from the drill window's system menu and by F2. It shows the core's
// summary (its first control), the chart as the core lays it out, painted with GDI item by
// item, the table of facts as the core draws it (a table for screen readers too: FactsView),
// the five slowest sums, and the list of drills as a report list view with the core's texts; Export CSV… through the save dialog and Forget everything… behind
// a confirmation. It reads the record from its file each time it is opened or comes to the
// front. It decides no word, colour or place of the chart itself.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "progress/chart.h"
#include "progress/facts.h"
#include "progress/history.h"
#include "progress/words.h"
#include "record/drill.h"

class FactsView;

class ProgressWindow {
public:
    explicit ProgressWindow(HINSTANCE instance);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // Opens the window on `length`, reading the record and the drills of this session that it
    // may not hold yet (`session`, which must outlive the window); when it is open, brings it
    // to the front. `trouble` is the record writer's line, the notice when the file reads well.
    void open_on(progress::Length length, const std::string& trouble, std::vector<record::Drill>* session);
    // A drill closed: reads the record anew while the window shows.
    void record_changed();
    // Called once Forget everything has emptied the record.
    std::function<void()> on_forgotten;
    HWND hwnd() const { return m_hwnd; }

private:
    template <class T>
    friend LRESULT CALLBACK created_object_window_proc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK chart_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void create();
    void read_record();
    void show_record();
    void lay_out();
    progress::DisplayList chart_picture(HWND chart, const RECT& client) const;
    void export_csv();
    void forget();
    progress::Length length() const;

    HINSTANCE m_instance;
    HWND m_hwnd { nullptr };
    HWND m_summary { nullptr }, m_length { nullptr }, m_notice { nullptr }, m_chart { nullptr };
    std::unique_ptr<FactsView> m_facts;
    HWND m_slowest { nullptr }, m_drills { nullptr };
    HWND m_export { nullptr }, m_forget { nullptr }, m_close { nullptr };
    HFONT m_font { nullptr };
    progress::History m_history;
    progress::Trouble m_trouble { progress::Trouble::None };
    std::string m_detail, m_write_trouble;
    std::vector<record::Drill>* m_session { nullptr }; // the drill window's, cleared by Forget everything
};
