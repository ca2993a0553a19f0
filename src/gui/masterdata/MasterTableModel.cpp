/*
 * A table model whose row count is set by its owner and whose cells come from a callback; the data
 * itself lives elsewhere. end_reset stores the new count and finishes a reset the owner began.
 * Headers can be renamed one by one.
 */
#include "gui/masterdata/MasterTableModel.h"

MasterTableModel::MasterTableModel(QStringList headers, Cell cell, QObject *parent)
    : QAbstractTableModel(parent), headers_(std::move(headers)), cell_(std::move(cell))
{
}

void MasterTableModel::end_reset(int rows)
{
    rows_ = rows;
    endResetModel();
}

int MasterTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int MasterTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(headers_.size());
}

QVariant MasterTableModel::data(const QModelIndex &index, int role) const
{
    // Rows at or beyond the count yield nothing, so the callback only sees rows below the count.
    if (!index.isValid() || index.row() >= rows_)
        return {};
    return cell_(index.row(), index.column(), role);
}

QVariant MasterTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return headers_.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void MasterTableModel::set_header(int section, const QString &text)
{
    // A section out of range is ignored and emits no signal.
    if (section >= 0 && section < headers_.size()) {
        headers_[section] = text;
        emit headerDataChanged(Qt::Horizontal, section, section);
    }
}
