#pragma once

// The sheet: draws the grid model cell by cell. Header cells (the fixed rows and columns) show
// in their own colours with black lines between them, answer cells with light grey lines, the
// current cell highlighted, and the dark grey ground beyond the last row and column. It renders
// the model and reports where the player presses; it keeps no cell of its own.

#include <utility>

#include <QWidget>

#include "runtime/flexgrid.h"

class SheetView : public QWidget {
    Q_OBJECT

public:
    explicit SheetView(const rt::FlexGrid& grid, QWidget* parent = nullptr);

    const rt::FlexGrid& grid() const { return m_grid; }

    // The model changed `what`: repaints what it touched (one cell, the cells that the current
    // cell left and entered, or everything) and tells the assistive tools.
    void changed(rt::Property what);

    // Geometry in pixels of the widget. A cell's rectangle holds its lines along its right and
    // bottom edges.
    QRect cellRect(int row, int col) const;
    // The cell under a point; -1 for a row or column beyond the cells.
    std::pair<int, int> cellAt(QPoint point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void cellPressed(int row, int col);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The left edge of a column and the top edge of a row; colLeft(Cols) is the right edge of
    // the last column. Each edge is its twips from the corner converted once, so that rounding
    // never adds up.
    int colLeft(int col) const;
    int rowTop(int row) const;
    void drawCell(QPainter& painter, int row, int col) const;
    void updateCell(int row, int col);

    const rt::FlexGrid& m_grid;
    // The current cell as last drawn, so that its old place is repainted when it moves.
    int m_drawn_row { -1 };
    int m_drawn_col { -1 };
};
