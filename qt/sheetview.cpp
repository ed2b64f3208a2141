#include "sheetview.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "accessible.h"
#include "look.h"
#include "runtime/twips.h"

namespace {

// Room between a cell's text and its edges, as the grid leaves it.
constexpr int text_margin = 2;

// Widths and heights add up in 64 bits: a program may give the grid sizes whose sum no twips
// value holds; the far edge then stays at the largest one.
rt::Twips clamp_twips(std::int64_t twips)
{
    return static_cast<rt::Twips>(std::min<std::int64_t>(twips, std::numeric_limits<rt::Twips>::max()));
}

// Whether the grid's General alignment takes the text for a number: an optional sign, digits
// with at most one decimal point, spaces around.
bool reads_as_number(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= u'0' && t[i] <= u'9')
            digits = true;
        else if (t[i] == u'.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

Qt::Alignment alignment_of(rt::CellAlign align, const QString& text)
{
    using rt::CellAlign;
    switch (align) {
    case CellAlign::LeftTop:
        return Qt::AlignLeft | Qt::AlignTop;
    case CellAlign::LeftCenter:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case CellAlign::LeftBottom:
        return Qt::AlignLeft | Qt::AlignBottom;
    case CellAlign::CenterTop:
        return Qt::AlignHCenter | Qt::AlignTop;
    case CellAlign::CenterCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case CellAlign::CenterBottom:
        return Qt::AlignHCenter | Qt::AlignBottom;
    case CellAlign::RightTop:
        return Qt::AlignRight | Qt::AlignTop;
    case CellAlign::RightCenter:
        return Qt::AlignRight | Qt::AlignVCenter;
    case CellAlign::RightBottom:
        return Qt::AlignRight | Qt::AlignBottom;
    case CellAlign::General:
        break;
    }
    return (reads_as_number(text) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

} // namespace

SheetView::SheetView(const rt::FlexGrid& grid, QWidget* parent)
    : QWidget(parent)
    , m_grid(grid)
    , m_drawn_row(grid.Row())
    , m_drawn_col(grid.Col())
{
    install_accessibility();
    // Focusable for the core and the assistive tools, but a click does not move Qt's focus: the
    // click goes to the core, which selects the cell before the grid takes the focus.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int SheetView::colLeft(int col) const
{
    std::int64_t twips = 0;
    for (int c = 0; c < col; ++c)
        twips += m_grid.ColWidth(c);
    return rt::to_pixels(clamp_twips(twips), logicalDpiX());
}

int SheetView::rowTop(int row) const
{
    std::int64_t twips = 0;
    for (int r = 0; r < row; ++r)
        twips += m_grid.RowHeight(r);
    return rt::to_pixels(clamp_twips(twips), logicalDpiY());
}

QRect SheetView::cellRect(int row, int col) const
{
    if (!m_grid.contains(row, col))
        return {};
    const int left = colLeft(col);
    const int top = rowTop(row);
    return QRect(left, top, colLeft(col + 1) - left, rowTop(row + 1) - top);
}

std::pair<int, int> SheetView::cellAt(QPoint point) const
{
    auto find = [](int coordinate, int count, auto&& edge) {
        if (coordinate < 0)
            return -1;
        for (int i = 0; i < count; ++i)
            if (coordinate < edge(i + 1))
                return i;
        return -1;
    };
    return { find(point.y(), m_grid.Rows(), [this](int r) { return rowTop(r); }),
        find(point.x(), m_grid.Cols(), [this](int c) { return colLeft(c); }) };
}

QSize SheetView::sizeHint() const
{
    const auto height = static_cast<rt::Twips>(std::lround(m_grid.Height()));
    return { rt::to_pixels(m_grid.geometry.width, logicalDpiX()), rt::to_pixels(height, logicalDpiY()) };
}

QSize SheetView::minimumSizeHint() const { return sizeHint(); }

void SheetView::changed(rt::Property what)
{
    switch (what) {
    case rt::Property::Cell:
        updateCell(m_grid.changed_row(), m_grid.changed_col());
        notify_cell_changed(*this, m_grid.changed_row(), m_grid.changed_col());
        break;
    case rt::Property::CurrentCell: {
        const int old_row = m_drawn_row;
        const int old_col = m_drawn_col;
        updateCell(old_row, old_col);
        m_drawn_row = m_grid.Row();
        m_drawn_col = m_grid.Col();
        updateCell(m_drawn_row, m_drawn_col);
        notify_current_cell_moved(*this, old_row, old_col);
        break;
    }
    case rt::Property::Shape:
        m_drawn_row = m_grid.Row();
        m_drawn_col = m_grid.Col();
        update();
        notify_sheet_reshaped(*this);
        break;
    case rt::Property::Size:
        updateGeometry();
        update();
        break;
    case rt::Property::Drawing:
        update();
        break;
    default:
        break;
    }
}

void SheetView::updateCell(int row, int col)
{
    if (m_grid.contains(row, col))
        update(cellRect(row, col));
}

void SheetView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), to_qcolor(m_grid.BackColorBkg));
    for (int row = 0; row < m_grid.Rows(); ++row)
        for (int col = 0; col < m_grid.Cols(); ++col)
            if (cellRect(row, col).intersects(event->rect()))
                drawCell(painter, row, col);
}

void SheetView::drawCell(QPainter& painter, int row, int col) const
{
    const QRect cell = cellRect(row, col);
    if (cell.isEmpty())
        return;
    const bool fixed = m_grid.is_fixed(row, col);
    const bool current = !fixed && row == m_grid.Row() && col == m_grid.Col();
    // HighLight: 0 never, 1 always, 2 while the grid has the focus.
    const bool lit = current && (m_grid.HighLight() == 1 || (m_grid.HighLight() == 2 && hasFocus()));

    const QColor back = to_qcolor(fixed ? m_grid.BackColorFixed : lit ? m_grid.BackColorSel : m_grid.back_color);
    const QColor fore = to_qcolor(fixed ? m_grid.ForeColorFixed : lit ? m_grid.ForeColorSel : m_grid.fore_color);
    const QColor line = to_qcolor(fixed ? m_grid.GridColorFixed : m_grid.GridColor);

    painter.fillRect(cell, back);
    painter.fillRect(QRect(cell.right(), cell.top(), 1, cell.height()), line);
    painter.fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), line);

    const QRect inside = cell.adjusted(0, 0, -1, -1);
    const QString text = QString::fromStdString(m_grid.text_at(row, col));
    if (!text.isEmpty()) {
        painter.save();
        painter.setClipRect(inside);
        painter.setPen(fore);
        painter.setFont(font());
        painter.drawText(inside.adjusted(text_margin, 0, -text_margin, 0),
            alignment_of(m_grid.align_at(row, col), text) | Qt::TextSingleLine, text);
        painter.restore();
    }

    if (current && m_grid.FocusRect() != 0 && hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = inside.adjusted(1, 1, -1, -1);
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
    const auto [row, col] = cellAt(event->position().toPoint());
    emit cellPressed(row, col);
}

void SheetView::focusInEvent(QFocusEvent* event)
{
    updateCell(m_grid.Row(), m_grid.Col());
    QWidget::focusInEvent(event);
}

void SheetView::focusOutEvent(QFocusEvent* event)
{
    updateCell(m_grid.Row(), m_grid.Col());
    QWidget::focusOutEvent(event);
}
