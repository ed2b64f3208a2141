/*
 * Adapts a progress::History to Qt's table interface through a borrowed pointer. No row is cached:
 * each text asked for is built again from the history, and with no history there are no rows.
 */
#include "drilllist.h"

#include "progress/words.h"

DrillList::DrillList(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void DrillList::show_history(const progress::History* history)
{
    // The pointer changes between the two reset calls, so that views drop their indexes into the
    // old record and ask for the counts again.
    beginResetModel();
    m_history = history;
    endResetModel();
}

int DrillList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_history ? 0 : static_cast<int>(m_history->drills().size());
}

int DrillList::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(progress::drill_column_count); }

QVariant DrillList::data(const QModelIndex& index, int role) const
{
    if (!m_history || !index.isValid() || (role != Qt::DisplayRole && role != Qt::TextAlignmentRole))
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == 2 || index.column() == 3 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    const progress::DrillRow row = progress::drill_row(*m_history, static_cast<std::size_t>(index.row()));
    // This order must match progress::drill_columns, where headerData() finds the titles; columns
    // 2 and 3, right-aligned above, are seconds and wrong.
    const std::string* cells[] = { &row.when, &row.length, &row.seconds, &row.wrong, &row.done };
    return QString::fromStdString(*cells[index.column()]);
}

QVariant DrillList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < static_cast<int>(progress::drill_column_count) ? QString::fromUtf8(progress::drill_columns[section]) : QVariant();
    // Rows are numbered from 1: section 0 reads 1.
    return section + 1;
}
