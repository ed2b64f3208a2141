#pragma once

// The Progress window, "Progress — Numora": a window of its own beside the drill window, never
// part of its design. It shows the record of drills for the length chosen in it: the summary
// in words (its first text), the chart of times, the table of facts with the five slowest sums,
// and the list of drills, newest first; with Export CSV… and Forget everything…. Every word,
// colour and place of the chart is the core's (progress/); this window only lays out widgets
// and paints. It reads the record through the functions it is given and never touches a drill.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "progress/history.h"
#include "progress/reading.h"
#include "progress/theme.h"
#include "progress/words.h"

class ChartView;
class DrillList;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;

// What the record gives the window, and what it does for it.
struct RecordAccess {
    // The record as of a moment.
    std::function<progress::Reading(progress::Moment now)> read;
    // Writes the drills as CSV to the first path and their answers to the second; what went
    // wrong, or nothing.
    std::function<std::optional<std::string>(const std::string& to, const std::string& answers_to)> export_csv;
    // Removes every drill from the record; what went wrong, or nothing.
    std::function<std::optional<std::string>()> forget;
};

class ProgressWindow : public QWidget {
    Q_OBJECT

public:
    explicit ProgressWindow(RecordAccess record, QWidget* parent = nullptr);
    ~ProgressWindow() override;

    // Opens the window on `length` (the drill window's length), reading the record anew; or, when
    // it is open already, brings it to the front as it stands.
    void open_on(progress::Length length);
    // The record changed (a sheet ended): shows it anew while the window is open.
    void record_changed();

    const progress::History& history() const { return m_history; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void read_record();
    void show_record();
    void show_facts();
    void export_csv();
    void forget();
    progress::Length length() const;
    const progress::Palette& colours() const;

    RecordAccess m_record;
    progress::History m_history;
    progress::Trouble m_trouble { progress::Trouble::None };
    std::string m_detail;

    QLabel* m_summary { nullptr };
    QComboBox* m_length { nullptr };
    QLabel* m_notice { nullptr };
    ChartView* m_chart { nullptr };
    QTableWidget* m_facts { nullptr };
    QLabel* m_legend { nullptr };
    QLabel* m_slowest { nullptr };
    QTableView* m_list { nullptr };
    DrillList* m_drills { nullptr };
    QPushButton* m_export { nullptr };
    QPushButton* m_forget { nullptr };
};
