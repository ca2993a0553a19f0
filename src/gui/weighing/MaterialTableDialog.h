#pragma once

#include "core/masterdata/material_record.h"
#include "core/weighing/material_table.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class MaterialTableDialog;
}

struct Station;
class Dialogs;

// The net of one final weighing split among several materials. The
// weighing document opens it and stores the rows on its own OK.
class MaterialTableDialog : public QDialog
{
    Q_OBJECT
public:
    MaterialTableDialog(Station &station, Dialogs &dialogs, QWidget *parent = nullptr);
    ~MaterialTableDialog() override;

    // Chooses a material (the materials window); false when none was chosen.
    using Picker = std::function<bool(m_record *picked)>;
    void set_picker(Picker picker) { picker_ = std::move(picker); }

    // The rows so far and the net of the document the table must account for.
    void prepare(const QList<MaterialTableRow> &rows, double net);
    const QList<MaterialTableRow> &rows() const { return rows_; }
    double missing_mass() const;

    void add_material();    // "Dodaj materiał"
    void remove_material(); // "Usuń materiał"
    void change_mass();     // "Zmień masę"
    void fill_missing();    // "Uzupełnij brak. masę"

public slots:
    void accept() override;

private:
    int selected() const;
    bool ask_mass(const QString &name, const QString &shown, double *mass);
    QString mass(double v) const;
    void recompute();

    std::unique_ptr<Ui::MaterialTableDialog> ui;
    Station &station_;
    Dialogs &dialogs_;
    Picker picker_;
    QList<MaterialTableRow> rows_;
    double net_ = 0;
};
