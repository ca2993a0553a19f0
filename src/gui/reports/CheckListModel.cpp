/*
 * Table model whose rows are replaced all at once by set_rows, with the check state kept only in
 * the shared chosen_ set. data reads that set, while setData and toggle change it through
 * set_checked, which announces every row's check as changed and emits chosen_changed. Only column
 * 0 is checkable and shows the key; every other column shows the name.
 */
#include "gui/reports/CheckListModel.h"

CheckListModel::CheckListModel(const QStringList &headers, QSet<QString> *chosen, QObject *parent)
    : QAbstractTableModel(parent), headers_(headers), chosen_(chosen)
{
}

void CheckListModel::set_rows(QList<Row> rows)
{
    // A reset rather than per-row signals, so the attached views reread every row.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void CheckListModel::toggle(int row)
{
    if (row >= 0 && row < rows_.size())
        set_checked(row, !checked(row));
}

void CheckListModel::refresh_checks()
{
    // Only column 0 carries a check, so only that column is announced, over all rows.
    if (!rows_.isEmpty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, 0), {Qt::CheckStateRole});
}

void CheckListModel::set_checked(int row, bool on)
{
    const QString &key = rows_.at(row).key;
    // Setting a row to the state its key already has emits nothing, so repeated clicks or setData
    // calls cause no signals.
    if (on == chosen_->contains(key))
        return;
    if (on)
        chosen_->insert(key);
    else
        chosen_->remove(key);
    // Other rows of the same key follow.
    refresh_checks();
    emit chosen_changed();
}

int CheckListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int CheckListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(headers_.size());
}

QVariant CheckListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row &r = rows_.at(index.row());
    // Any column after 0 shows the name; the number of columns comes from the headers.
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? r.key : r.name;
    if (role == Qt::CheckStateRole && index.column() == 0)
        return chosen_->contains(r.key) ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool CheckListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    set_checked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags CheckListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant CheckListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return headers_.value(section);
    return {};
}
