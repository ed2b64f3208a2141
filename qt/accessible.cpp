#include "accessible.h"

#include <map>

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include "sheetview.h"

namespace {

class SheetTable;

// One cell of the sheet. It lives as long as the table that made it, and answers as invalid
// once the grid no longer has its row or column.
class SheetCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    SheetCell(SheetView* view, int row, int col)
        : m_view(view)
        , m_row(row)
        , m_col(col)
    {
    }

    bool isValid() const override { return m_view && m_view->grid().contains(m_row, m_col); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return QString::fromStdString(m_view->grid().text_at(m_row, m_col));
    }
    void setText(QAccessible::Text, const QString&) override { }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect cell = m_view->cellRect(m_row, m_col);
        return QRect(m_view->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::Role role() const override
    {
        if (isValid() && m_row < m_view->grid().FixedRows())
            return QAccessible::ColumnHeader;
        if (isValid() && m_col < m_view->grid().FixedCols())
            return QAccessible::RowHeader;
        return QAccessible::Cell;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        if (!m_view->isVisible())
            state.invisible = true;
        if (!m_view->grid().is_fixed(m_row, m_col)) {
            state.selectable = true;
            state.selected = isSelected();
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override
    {
        if (!isValid())
            return false;
        const rt::FlexGrid& grid = m_view->grid();
        return !grid.is_fixed(m_row, m_col) && grid.Row() == m_row && grid.Col() == m_col;
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override { return m_col; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<SheetView> m_view;
    int m_row;
    int m_col;
};

class SheetTable : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit SheetTable(SheetView* view)
        : QAccessibleWidget(view, QAccessible::Table)
    {
    }
    ~SheetTable() override
    {
        for (const auto& [place, id] : m_cells)
            QAccessible::deleteAccessibleInterface(id);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return rowCount() * columnCount(); }
    QAccessibleInterface* child(int index) const override
    {
        const int cols = columnCount();
        if (index < 0 || cols == 0 || index >= childCount())
            return nullptr;
        return cellAt(index / cols, index % cols);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        auto* cell = child ? const_cast<QAccessibleInterface*>(child)->tableCellInterface() : nullptr;
        if (!cell || cell->table() != this || !grid().contains(cell->rowIndex(), cell->columnIndex()))
            return -1;
        return cell->rowIndex() * columnCount() + cell->columnIndex();
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const auto [row, col] = view()->cellAt(view()->mapFromGlobal(QPoint(x, y)));
        return cellAt(row, col);
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }

    QAccessibleInterface* cellAt(int row, int col) const override
    {
        if (!grid().contains(row, col))
            return nullptr;
        auto found = m_cells.find({ row, col });
        if (found != m_cells.end())
            return QAccessible::accessibleInterface(found->second);
        auto* cell = new SheetCell(view(), row, col);
        m_cells.emplace(std::pair { row, col }, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    int selectedCellCount() const override { return static_cast<int>(selectedCells().size()); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        if (grid().is_fixed(grid().Row(), grid().Col()))
            return {};
        return { cellAt(grid().Row(), grid().Col()) };
    }

    // A column is described by its header cell, a row by its own.
    QString columnDescription(int col) const override
    {
        return grid().FixedRows() > 0 && grid().contains(0, col) ? QString::fromStdString(grid().text_at(0, col)) : QString();
    }
    QString rowDescription(int row) const override
    {
        return grid().FixedCols() > 0 && grid().contains(row, 0) ? QString::fromStdString(grid().text_at(row, 0)) : QString();
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return grid().Cols(); }
    int rowCount() const override { return grid().Rows(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    // The selection is the core's current cell: an assistive tool cannot change it from here.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }

    // Forgets the cells that the grid no longer has; the others keep their ids.
    void modelChange(QAccessibleTableModelChangeEvent*) override
    {
        for (auto it = m_cells.begin(); it != m_cells.end();) {
            if (grid().contains(it->first.first, it->first.second)) {
                ++it;
                continue;
            }
            QAccessible::deleteAccessibleInterface(it->second);
            it = m_cells.erase(it);
        }
    }

private:
    SheetView* view() const { return static_cast<SheetView*>(widget()); }
    const rt::FlexGrid& grid() const { return view()->grid(); }

    mutable std::map<std::pair<int, int>, QAccessible::Id> m_cells;
};

QList<QAccessibleInterface*> SheetCell::columnHeaderCells() const
{
    QList<QAccessibleInterface*> headers;
    if (!isValid() || m_row < m_view->grid().FixedRows())
        return headers;
    auto* table = parent()->tableInterface();
    for (int r = 0; r < m_view->grid().FixedRows(); ++r)
        headers.append(table->cellAt(r, m_col));
    return headers;
}

QList<QAccessibleInterface*> SheetCell::rowHeaderCells() const
{
    QList<QAccessibleInterface*> headers;
    if (!isValid() || m_col < m_view->grid().FixedCols())
        return headers;
    auto* table = parent()->tableInterface();
    for (int c = 0; c < m_view->grid().FixedCols(); ++c)
        headers.append(table->cellAt(m_row, c));
    return headers;
}

QAccessibleInterface* make_interface(const QString& class_name, QObject* object)
{
    if (class_name == QLatin1String("SheetView"))
        return new SheetTable(static_cast<SheetView*>(object));
    if (class_name == QLatin1String("PictureView"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    // Qt takes a top-level QWidget for a mere client area; the window is a frame.
    if (class_name == QLatin1String("Window") && object->isWidgetType() && static_cast<QWidget*>(object)->isWindow())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

QAccessibleTableInterface* table_of(SheetView& view)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&view);
    return iface ? iface->tableInterface() : nullptr;
}

void notify(QAccessibleInterface* iface, QAccessible::Event event)
{
    if (!iface)
        return;
    QAccessibleEvent e(iface, event);
    QAccessible::updateAccessibility(&e);
}

} // namespace

void install_accessibility() { QAccessible::installFactory(make_interface); }

void notify_cell_changed(SheetView& view, int row, int col)
{
    if (!QAccessible::isActive())
        return;
    if (auto* table = table_of(view))
        notify(table->cellAt(row, col), QAccessible::NameChanged);
}

void notify_current_cell_moved(SheetView& view, int old_row, int old_col)
{
    if (!QAccessible::isActive())
        return;
    auto* table = table_of(view);
    if (!table)
        return;
    const rt::FlexGrid& grid = view.grid();
    if (old_row == grid.Row() && old_col == grid.Col())
        return;
    // Each event carries the cell whose selected state changed; the bridge reads the state.
    notify(table->cellAt(old_row, old_col), QAccessible::SelectionRemove);
    notify(table->cellAt(grid.Row(), grid.Col()), QAccessible::Selection);
}

void notify_sheet_reshaped(SheetView& view)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleTableModelChangeEvent event(&view, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&event);
}
