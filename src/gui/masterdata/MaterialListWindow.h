#pragma once

#include "core/masterdata/master_lists.h"
#include "gui/masterdata/MasterListWindow.h"

#include <QIcon>
#include <QSet>

#include <memory>

namespace Ui {
class MaterialListWindow;
}

class TableModel;
class MaterialEditDialog;

// The materials window: lists material.txt with prices, VAT, stock and the
// stock's state, searches, adds, edits, deletes, copies and prints
// materials, and serves as the material picker of the weighing document.
class MaterialListWindow : public MasterListWindow
{
    Q_OBJECT
public:
    MaterialListWindow(Station &station, Dialogs &dialogs, const Platform &platform,
                       QWidget *parent = nullptr);
    ~MaterialListWindow() override;

    void set_edit_allowed(bool allowed);
    // The card-reader code column and the editor's card field.
    void set_card_reader_shown(bool shown);

    // The material of the selected row (after pick()).
    m_record picked() const;
    const QList<MaterialRow> &rows() const { return rows_; }
    MaterialEditDialog &editor() const { return *editor_; }

protected:
    void load(const QString &filter) override;
    void opening() override;

private:
    void add();
    void edit();
    void remove();
    void copy();
    void print();
    void store_added_or_changed(const m_record &material);
    QString missing_file_text() const override;
    QString record_gone_text() const override;
    int decimals() const;
    QVariant cell(int row, int column, int role) const;

    std::unique_ptr<Ui::MaterialListWindow> ui;
    TableModel *model_;
    MaterialEditDialog *editor_;
    QList<MaterialRow> rows_;
    QIcon below_zero_;
    QIcon at_minimum_;
    QSet<QString> reported_; // unreadable lines already shown this run
};
