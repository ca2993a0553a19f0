#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// A list of rows with a checkbox before the first column: a key (a client's
// short name, a material's code) and a name. Whether a row is checked is
// whether its key is in a set kept outside the model, so rows rebuilt for a
// search show the same choice, and rows of one key check together.
class CheckListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Row
    {
        QString key;
        QString name;
    };

    CheckListModel(const QStringList &headers, QSet<QString> *chosen, QObject *parent = nullptr);

    void set_rows(QList<Row> rows);
    const QList<Row> &rows() const { return rows_; }
    bool checked(int row) const { return chosen_->contains(rows_.at(row).key); }
    // Checks an unchecked row and the other way round.
    void toggle(int row);
    // After the set was changed from outside.
    void refresh_checks();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void chosen_changed();

private:
    void set_checked(int row, bool on);

    QStringList headers_;
    QSet<QString> *chosen_;
    QList<Row> rows_;
};
