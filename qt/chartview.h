#pragma once

// The chart of times: paints the display list that the core lays out for the widget's size
// (progress/chart.h), item by item, with QPainter. It lays out anew whenever it is resized or
// shown another record, and decides no place, colour or word of its own.

#include <functional>

#include <QWidget>

#include "progress/chart.h"

class ChartView : public QWidget {
    Q_OBJECT

public:
    // `lay_out` makes the display list for a size in logical pixels.
    explicit ChartView(QWidget* parent = nullptr);

    void set_layout(std::function<progress::DisplayList(double width, double height)> lay_out);
    // Lays the chart out again (a new record, another length, other colours).
    void relayout();

    // The display list as last laid out.
    const progress::DisplayList& display_list() const { return m_list; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::function<progress::DisplayList(double, double)> m_lay_out;
    progress::DisplayList m_list;
};

// Paints a display list; shared with the benchmark.
class QPainter;
void paint_display_list(QPainter& painter, const progress::DisplayList& list);
