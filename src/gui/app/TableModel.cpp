/*
 * A table model that stores no rows, only the header captions and a row count, and asks the
 * owner's cell function for each value a view requests; the row count changes only through
 * end_reset, after begin_reset.
 */
#include "gui/app/TableModel.h"

TableModel::TableModel(QStringList headers, Cell cell, QObject *parent)
    : QAbstractTableModel(parent), headers_(std::move(headers)), cell_(std::move(cell))
{
}

void TableModel::end_reset(int rows)
{
    rows_ = rows;
    endResetModel();
}

void TableModel::add_column(const QString &caption)
{
    beginInsertColumns({}, int(headers_.size()), int(headers_.size()));
    headers_ << caption;
    endInsertColumns();
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent index has no rows or columns.
    return parent.isValid() ? 0 : rows_;
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(headers_.size());
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    // Indexes at or past the row count get an invalid value without calling the cell function.
    if (!index.isValid() || index.row() >= rows_)
        return {};
    return cell_(index.row(), index.column(), role);
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return headers_.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool TableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                               int role)
{
    // Only horizontal display or edit captions of existing columns are replaced; anything else
    // returns false.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) ||
        section < 0 || section >= headers_.size())
        return false;
    headers_[section] = value.toString();
    emit headerDataChanged(Qt::Horizontal, section, section);
    return true;
}
