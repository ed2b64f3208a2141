/*
 * Turns an event's record into update() requests for the touched cells or the whole widget; Qt
 * later calls paintEvent(), which reads the model as it then stands and draws the cells that meet
 * the dirty rectangle. Painting, repaint requests and hit testing share geometry rebuilt from the
 * grid and the DPI at each use, so they agree after the grid changes. A left press leaves as
 * cellPressed and alters nothing here.
 */
#include "sheetview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "look.h"
#include "present/look.h"

SheetView::SheetView(const rt::FlexGrid& grid, QWidget* parent)
    : QWidget(parent)
    , m_grid(grid)
    , m_redraw(grid)
{
    // Focusable for the core and the assistive tools, but a click does not move Qt's focus: the
    // click goes to the core, which selects the cell before the grid takes the focus.
    setFocusPolicy(Qt::TabFocus);
    // Qt no longer clears the background before a paint, so paintEvent() must cover every pixel of
    // the dirty rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

present::SheetGeometry SheetView::sheetGeometry() const { return { m_grid, { logicalDpiX(), logicalDpiY() } }; }

QRect SheetView::cellRect(int row, int col) const { return to_qrect(sheetGeometry().cell_rect(row, col)); }

QSize SheetView::sizeHint() const
{
    return to_qrect(present::control_rect(m_grid, { logicalDpiX(), logicalDpiY() })).size();
}

QSize SheetView::minimumSizeHint() const { return sizeHint(); }

void SheetView::apply(const rt::Update& record)
{
    const present::SheetRedraw::Cells redraw = m_redraw.after(record);
    if (redraw.whole)
        update();
    for (const present::SheetGeometry::Cell& cell : redraw.cells)
        updateCell(cell.row, cell.col);
}

void SheetView::updateCell(int row, int col)
{
    // A cell outside the grid's present bounds is skipped, before any geometry is asked for it.
    if (m_grid.contains(row, col))
        update(cellRect(row, col));
}

void SheetView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Fills first, so that any area no cell covers still gets a colour.
    painter.fillRect(event->rect(), to_qcolor(m_grid.BackColorBkg));
    const present::SheetGeometry sheet = sheetGeometry();
    for (int row = 0; row < m_grid.Rows(); ++row)
        for (int col = 0; col < m_grid.Cols(); ++col)
            if (to_qrect(sheet.cell_rect(row, col)).intersects(event->rect()))
                drawCell(painter, sheet, row, col);
}

void SheetView::drawCell(QPainter& painter, const present::SheetGeometry& sheet, int row, int col) const
{
    const QRect cell = to_qrect(sheet.cell_rect(row, col));
    if (cell.isEmpty())
        return;
    const present::CellLook look = present::cell_look(m_grid, row, col);
    const QColor back = to_qcolor(look.back);
    const QColor line = to_qcolor(look.line);

    painter.fillRect(cell, back);
    // QRect::right() is left + width - 1, so the line lies inside the cell: one at x 0, 10 wide,
    // has its line at x 9 and leaves 0 to 8 for text.
    painter.fillRect(QRect(cell.right(), cell.top(), 1, cell.height()), line);
    painter.fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), line);

    const QRect inside = cell.adjusted(0, 0, -1, -1);
    if (!look.text.empty()) {
        const int margin = sheet.text_margin();
        // The clip must end with the text, or it would also cut the focus frame drawn below.
        painter.save();
        painter.setClipRect(inside);
        painter.setPen(to_qcolor(look.fore));
        painter.setFont(font());
        const QRect box = inside.adjusted(margin, 0, -margin, 0);
        const std::string_view shown = present::shown_text(look.text, look.align.h, box.width());
        // The length goes along because a string_view need not end in a null.
        painter.drawText(box, to_qt(look.align) | Qt::TextSingleLine,
            QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())));
        painter.restore();
    }

    if (look.focus_frame) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = to_qrect(sheet.focus_frame(row, col));
        option.backgroundColor = back;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void SheetView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const auto [row, col] = sheetGeometry().cell_at(at.x(), at.y());
    emit cellPressed(row, col);
}
