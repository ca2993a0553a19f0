/*
 * Serves rows of text and optional first-column icons to Qt views from two parallel lists that
 * set_rows replaces together. The column captions are kept apart from the rows, so a translated
 * caption survives every refill.
 */
#include "gui/app/list_model.h"

ListModel::ListModel(QStringList headers, QObject *parent)
    : QAbstractTableModel(parent), headers_(std::move(headers))
{
}

void ListModel::set_rows(QList<QStringList> cells, QList<QIcon> icons)
{
    // A reset makes attached views drop every index and read again, since the number of rows may
    // change freely.
    beginResetModel();
    cells_ = std::move(cells);
    icons_ = std::move(icons);
    endResetModel();
}

int ListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no child rows.
    return parent.isValid() ? 0 : int(cells_.size());
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(headers_.size());
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= cells_.size())
        return {};
    if (role == Qt::DisplayRole)
        return cells_[index.row()].value(index.column());
    // The icon list may be shorter than the rows, and a null icon shows nothing.
    if (role == Qt::DecorationRole && index.column() == 0 && index.row() < icons_.size() &&
        !icons_[index.row()].isNull())
        return icons_[index.row()];
    return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return headers_.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                              int role)
{
    // EditRole is the default role of the override, and the interface translation passes
    // DisplayRole, so both are accepted.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) ||
        section < 0 || section >= headers_.size())
        return false;
    headers_[section] = value.toString();
    emit headerDataChanged(Qt::Horizontal, section, section);
    return true;
}
