#pragma once

// The sheet: draws the grid model cell by cell as the presentation layer describes each cell
// (present/look.h), at the places that it gives them (present/geometry.h). It renders the model
// and reports where the player presses; it keeps no cell of its own and decides nothing.

#include <QWidget>

#include "present/geometry.h"
#include "runtime/flexgrid.h"
#include "runtime/update.h"

class SheetView : public QWidget {
    Q_OBJECT

public:
    explicit SheetView(const rt::FlexGrid& grid, QWidget* parent = nullptr);

    const rt::FlexGrid& grid() const { return m_grid; }

    // Repaints what an event's record touched of the grid: its cells, the cells that the current
    // cell left and entered, or all of it.
    void apply(const rt::Update& record);
    // The current cell as last drawn.
    present::SheetGeometry::Cell drawnCurrent() const { return m_redraw.drawn_current(); }

    // A cell's rectangle in the widget, its grid lines along its right and bottom edges.
    QRect cellRect(int row, int col) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void cellPressed(int row, int col);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    present::SheetGeometry sheetGeometry() const;
    void drawCell(QPainter& painter, const present::SheetGeometry& geometry, int row, int col) const;
    void updateCell(int row, int col);

    const rt::FlexGrid& m_grid;
    // What each record asks to repaint; it remembers the current cell as last drawn.
    present::SheetRedraw m_redraw;
};
