#pragma once

#include "core/masterdata/master_forms.h"
#include "core/store/result.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

namespace Ui {
class MaterialEditDialog;
}

struct Station;
class Dialogs;

// The material editor: code, name, prices with the computed gross price,
// VAT rate, stock with its warning level, observation and the card-reader
// code. OK closes it only when the checks pass; the caller then stores
// material().
class MaterialEditDialog : public QDialog
{
    Q_OBJECT
public:
    // Reads the VAT rates, warning when vat.txt is missing.
    MaterialEditDialog(Station &station, Dialogs &dialogs, QWidget *parent = nullptr);
    ~MaterialEditDialog() override;

    // Reads the VAT rates of vat.txt again into the list. Failed, after
    // telling the operator why and with no rate offered, when vat.txt is
    // there but cannot be read: the editor must not open then, since a rate
    // the list lacks would be stored as its first entry.
    Result::Status read_vat_rates();

    void set_card_reader_shown(bool shown);

    // The VAT rate is the list's entry equal to the form's, else the first.
    void set_form(const MaterialForm &form);
    MaterialForm form() const;
    // The checked record, valid after OK.
    const m_record &material() const { return material_; }
    const QStringList &vat_list() const { return vat_list_; }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void recompute_gross(bool fill_empty_net);
    void show_help();

    std::unique_ptr<Ui::MaterialEditDialog> ui;
    Station &station_;
    Dialogs &dialogs_;
    QStringList vat_list_;
    m_record material_;
    bool card_reader_shown_ = true; // the card code is checked only while shown
};
