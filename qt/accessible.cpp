#include "accessible.h"

#include <map>
#include <optional>

#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "accessibletext.h"
#include "atspi.h"
#include "entryaccessible.h"
#include "look.h"
#include "present/accessible.h"
#include "present/geometry.h"
#include "present/narration.h"

namespace {

using atspi::object_data;
using atspi::send_event;

// ---- The widgets ----

// The widgets that the window registered, with what each shows as.
struct Exposed {
    enum class As { Sheet, Picture, Window, Status } as;
    const rt::FlexGrid* grid { nullptr };
    std::function<std::string()> name {};
};
QHash<const QObject*, Exposed>& exposed()
{
    static QHash<const QObject*, Exposed> widgets;
    return widgets;
}

const rt::FlexGrid& grid_of(const QWidget* view) { return *exposed().value(view).grid; }

present::SheetGeometry geometry_of(const QWidget* view)
{
    return { grid_of(view), { view->logicalDpiX(), view->logicalDpiY() } };
}

QAccessible::Role qt_role(present::Role role)
{
    switch (role) {
    case present::Role::ColumnHeader:
        return QAccessible::ColumnHeader;
    case present::Role::RowHeader:
        return QAccessible::RowHeader;
    case present::Role::Cell:
        return QAccessible::Cell;
    case present::Role::Table:
        return QAccessible::Table;
    case present::Role::Alert:
        return QAccessible::AlertMessage;
    case present::Role::Window:
        return QAccessible::Window;
    case present::Role::StatusBar:
        return QAccessible::StatusBar;
    default:
        return QAccessible::NoRole;
    }
}

class SheetTable;

// One cell of the sheet. It lives as long as the table that made it, and answers as invalid
// once the grid no longer has its row or column.
class SheetCell : public QAccessibleInterface, public QAccessibleTableCellInterface, public SegmentedText {
public:
    SheetCell(QWidget* view, int row, int col)
        : m_view(view)
        , m_row(row)
        , m_col(col)
    {
    }

    bool isValid() const override { return m_view && grid().contains(m_row, m_col); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // Named by its text, described by nothing: its headers tell its task.
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return QString::fromStdString(present::cell_name(grid(), m_row, m_col));
        return {};
    }
    void setText(QAccessible::Text, const QString&) override { }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect cell = to_qrect(geometry_of(m_view).cell_rect(m_row, m_col));
        return QRect(m_view->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::Role role() const override
    {
        return isValid() ? qt_role(present::cell_role(grid(), m_row, m_col)) : QAccessible::Cell;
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
        if (!grid().is_fixed(m_row, m_col)) {
            state.selectable = true;
            state.selected = isSelected();
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return nullptr;
    }

    // The cell's text, read only, with no caret and no selection.
    QString text(int start, int end) const override { return content().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(content().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    int selectionCount() const override { return 0; }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint&) const override { return 0; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

    bool isSelected() const override { return isValid() && present::cell_selected(grid(), m_row, m_col); }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override { return isValid() ? m_col : -1; }
    int rowIndex() const override { return isValid() ? m_row : -1; }
    int columnExtent() const override { return isValid() ? 1 : 0; }
    int rowExtent() const override { return isValid() ? 1 : 0; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    const rt::FlexGrid& grid() const { return grid_of(m_view); }
    QString content() const { return isValid() ? QString::fromStdString(grid().text_at(m_row, m_col)) : QString {}; }

    QPointer<QWidget> m_view;
    int m_row;
    int m_col;
};

class SheetTable : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit SheetTable(QWidget* view)
        : QAccessibleWidget(view, QAccessible::Table)
        , m_rows(grid().Rows())
        , m_cols(grid().Cols())
    {
    }

    // "Sheet", described by the current cell in full.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QString::fromStdString(present::name_of(grid().form(), grid()));
        if (t == QAccessible::Description)
            return QString::fromStdString(present::description_of(grid().form(), grid()));
        return QAccessibleWidget::text(t);
    }
    ~SheetTable() override
    {
        for (const auto& [place, id] : m_cells)
            QAccessible::deleteAccessibleInterface(id);
        if (m_outside)
            QAccessible::deleteAccessibleInterface(m_outside);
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
        return cell(index / cols, index % cols);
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
        const QPoint at = view()->mapFromGlobal(QPoint(x, y));
        const auto [row, col] = geometry_of(view()).cell_at(at.x(), at.y());
        return cell(row, col);
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }

    // Qt's bridge reads what it asks of the cell at any row and column without looking whether
    // there is one (a screen reader's call with a row or column outside the table would end the
    // program): outside the grid, the answer is a cell that is none, invalid, at row and
    // column -1, spanning nothing.
    QAccessibleInterface* cellAt(int row, int col) const override
    {
        if (QAccessibleInterface* found = cell(row, col))
            return found;
        if (!m_outside)
            m_outside = QAccessible::registerAccessibleInterface(new SheetCell(view(), -1, -1));
        return QAccessible::accessibleInterface(m_outside);
    }
    // The cell of the grid at a row and column, none outside it.
    QAccessibleInterface* cell(int row, int col) const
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
        return { cell(grid().Row(), grid().Col()) };
    }

    // A column is described by its header cell, a row by its own.
    QString columnDescription(int col) const override
    {
        return QString::fromStdString(present::column_description(grid(), col));
    }
    QString rowDescription(int row) const override
    {
        return QString::fromStdString(present::row_description(grid(), row));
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

    // Forgets the cells that the grid no longer has; the others keep their ids. The table
    // manages its descendants (the bridge says so), so its tools keep none of its cells: one
    // change of its children tells them of a new shape, naming the first cell added or removed.
    void modelChange(QAccessibleTableModelChangeEvent*) override
    {
        const int old_count = m_rows * m_cols, count = grid().Rows() * grid().Cols();
        const QString children = QStringLiteral("ChildrenChanged");
        if (count > old_count)
            send_event(this, children, QStringLiteral("add"), old_count, 0,
                object_data(cell(old_count / grid().Cols(), old_count % grid().Cols())));
        std::optional<QVariant> first_removed;
        for (auto it = m_cells.begin(); it != m_cells.end();) {
            if (grid().contains(it->first.first, it->first.second)) {
                ++it;
                continue;
            }
            if (!first_removed && it->first.first * m_cols + it->first.second == count)
                first_removed = object_data(QAccessible::accessibleInterface(it->second));
            QAccessible::deleteAccessibleInterface(it->second);
            it = m_cells.erase(it);
        }
        if (count < old_count)
            send_event(this, children, QStringLiteral("remove"), count, 0,
                first_removed.value_or(atspi::null_object()));
        m_rows = grid().Rows();
        m_cols = grid().Cols();
    }

private:
    QWidget* view() const { return widget(); }
    const rt::FlexGrid& grid() const { return grid_of(view()); }

    mutable std::map<std::pair<int, int>, QAccessible::Id> m_cells;
    mutable QAccessible::Id m_outside { 0 };
    int m_rows, m_cols; // the shape that the tools were last told of
};

// A column's header cells are those of the header row; a header cell of that row is its
// column's header itself (the bridge finds a table's column header through the cell in row 0,
// and its row header through the cell in column 0).
QList<QAccessibleInterface*> SheetCell::columnHeaderCells() const
{
    QList<QAccessibleInterface*> headers;
    if (!isValid())
        return headers;
    auto* table = parent()->tableInterface();
    for (int r = 0; r < grid().FixedRows(); ++r)
        headers.append(table->cellAt(r, m_col));
    return headers;
}

QList<QAccessibleInterface*> SheetCell::rowHeaderCells() const
{
    QList<QAccessibleInterface*> headers;
    if (!isValid())
        return headers;
    auto* table = parent()->tableInterface();
    for (int c = 0; c < grid().FixedCols(); ++c)
        headers.append(table->cellAt(m_row, c));
    return headers;
}

// The warning sign: an alert, named by its meaning; the seconds display: the window's status
// bar, named by the seconds.
class Named : public QAccessibleWidget {
public:
    Named(QWidget* view, QAccessible::Role role, std::function<std::string()> name)
        : QAccessibleWidget(view, role)
        , m_name(std::move(name))
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QString::fromStdString(m_name());
        return QAccessibleWidget::text(t);
    }

private:
    std::function<std::string()> m_name;
};

// Qt asks for each class of an object's class chain in turn; the entry box is known by its
// class, the other widgets by their registration.
QAccessibleInterface* make_interface(const QString&, QObject* object)
{
    if (QAccessibleInterface* entry = entry_accessible(object))
        return entry;
    const auto found = exposed().constFind(object);
    if (found == exposed().constEnd())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    switch (found->as) {
    case Exposed::As::Sheet:
        return new SheetTable(widget);
    case Exposed::As::Picture:
        return new Named(widget, QAccessible::AlertMessage, found->name);
    case Exposed::As::Status:
        return new Named(widget, QAccessible::StatusBar, found->name);
    case Exposed::As::Window:
        return new QAccessibleWidget(widget, qt_role(present::Role::Window));
    }
    return nullptr;
}

void expose(QWidget* widget, Exposed how)
{
    static const bool installed = [] {
        QAccessible::installFactory(make_interface);
        return true;
    }();
    (void)installed;
    exposed().insert(widget, how);
    QObject::connect(widget, &QObject::destroyed, [widget] { exposed().remove(widget); });
}

void notify(QAccessibleInterface* iface, QAccessible::Event event)
{
    if (!iface)
        return;
    QAccessibleEvent e(iface, event);
    QAccessible::updateAccessibility(&e);
}

} // namespace

namespace accessible {

void expose_sheet(QWidget* view, const rt::FlexGrid& grid) { expose(view, { Exposed::As::Sheet, &grid }); }

void expose_picture(QWidget* view, std::function<std::string()> name)
{
    expose(view, { Exposed::As::Picture, nullptr, std::move(name) });
}

void expose_status(QWidget* view, std::function<std::string()> name)
{
    expose(view, { Exposed::As::Status, nullptr, std::move(name) });
}

void expose_window(QWidget* window)
{
    expose(window, { Exposed::As::Window });
}

void sheet_updated(QWidget* view, const rt::Update& update, present::SheetGeometry::Cell previous)
{
    if (!QAccessible::isActive())
        return;
    auto* table = dynamic_cast<SheetTable*>(QAccessible::queryAccessibleInterface(view));
    if (!table)
        return;
    QAccessibleInterface* iface = table;
    const rt::FlexGrid& grid = grid_of(view);
    const rt::ControlChange* change = update.change_of(grid);
    if (change && change->has(rt::Property::Shape)) {
        QAccessibleTableModelChangeEvent event(view, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
    // The cells whose text changed, each by itself: but not when an event rewrote more of them
    // than a row holds (Start, a new length), whose many events would flood a screen reader,
    // which then drops the words that matter. Tools keep no cell of the table and read the new
    // texts anew; the cell being typed into is told all the same.
    std::size_t changed = 0;
    for (const rt::CellChange& cell : update.cells)
        changed += cell.grid == &grid ? 1 : 0;
    for (const rt::CellChange& cell : update.cells)
        if (cell.grid == &grid
            && (changed <= static_cast<std::size_t>(grid.Cols()) || (cell.row == grid.Row() && cell.col == grid.Col())))
            notify(table->cell(cell.row, cell.col), QAccessible::NameChanged);
    if (update.current && update.current->grid == &grid
        && (previous.row != grid.Row() || previous.col != grid.Col())) {
        // Each event carries the cell whose selected state changed; the bridge reads the state.
        notify(table->cell(previous.row, previous.col), QAccessible::SelectionRemove);
        QAccessibleInterface* current = table->cell(grid.Row(), grid.Col());
        notify(current, QAccessible::Selection);
        // The bridge drops Qt's active-descendant event.
        if (current)
            send_event(iface, QStringLiteral("ActiveDescendantChanged"), {}, iface->indexOfChild(current), 0,
                object_data(current));
    }
}

void picture_renamed(QWidget* view)
{
    if (QAccessible::isActive())
        notify(QAccessible::queryAccessibleInterface(view), QAccessible::NameChanged);
}

void say(const std::string& words)
{
    if (words.empty() || !QAccessible::isActive())
        return;
    QWidget* focus = QApplication::focusWidget();
    QAccessibleInterface* iface = focus ? QAccessible::queryAccessibleInterface(focus) : nullptr;
    if (!iface)
        return;
    // The second change carries no text: Orca 43 speaks nothing for it, and the tools' copy of
    // the description (libatspi keeps the text of the last change) is dropped, so that they read
    // the description itself anew.
    const QString description = QStringLiteral("accessible-description");
    send_event(iface, QStringLiteral("PropertyChange"), description, 0, 0, QString::fromStdString(words));
    send_event(iface, QStringLiteral("PropertyChange"), description, 0, 0, QVariant(0));
}

} // namespace accessible
