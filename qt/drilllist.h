#pragma once

// The list of drills as a Qt table model, newest first, its rows' texts from the core
// (progress::drill_row), made only for the rows that a view or an assistive tool asks for: a
// record of a hundred thousand drills costs nothing until it is scrolled through.

#include <QAbstractTableModel>

#include "progress/history.h"

class DrillList : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit DrillList(QObject* parent = nullptr);

    // Shows another record; `history` must outlive the model or the next call.
    void show_history(const progress::History* history);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const progress::History* m_history { nullptr };
};
