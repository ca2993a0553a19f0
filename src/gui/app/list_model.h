#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QStringList>

// The rows of one of the main window's lists: text cells and an optional
// icon in the first column. Filled whole at each refill.
class ListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ListModel(QStringList headers, QObject *parent = nullptr);

    void set_rows(QList<QStringList> cells, QList<QIcon> icons = {});
    const QStringList &row(int r) const { return cells_[r]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // A column caption replaced by the interface translation.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

private:
    QStringList headers_;
    QList<QStringList> cells_;
    QList<QIcon> icons_;
};
