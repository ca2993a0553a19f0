#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>

// A table whose rows its owner keeps in its own row type (the main window's
// lists, the master data lists). The view asks only for the rows it shows,
// so a cell is made when asked for: tens of thousands of rows cost no text
// until they scroll into view.
class TableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // What a cell shows in a role (text, icon, alignment); an invalid value
    // for none.
    using Cell = std::function<QVariant(int row, int column, int role)>;

    TableModel(QStringList headers, Cell cell, QObject *parent = nullptr);

    // The owner changes its rows between the two calls.
    void begin_reset() { beginResetModel(); }
    void end_reset(int rows);
    // A column after the others, for what only some stations show.
    void add_column(const QString &caption);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // A column caption replaced by the interface translation.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

private:
    QStringList headers_;
    Cell cell_;
    int rows_ = 0;
};
