#pragma once

#include "core/masterdata/master_lists.h"
#include "gui/masterdata/MasterListWindow.h"

#include <QSet>

#include <memory>

namespace Ui {
class ClientListWindow;
}

class TableModel;
class ClientEditDialog;

// The clients window: lists klient.txt, searches, adds, edits, deletes,
// copies and prints clients, and serves as the client picker of the
// weighing document, the report window and the vehicle editor.
class ClientListWindow : public MasterListWindow
{
    Q_OBJECT
public:
    ClientListWindow(Station &station, Dialogs &dialogs, const Platform &platform,
                     QWidget *parent = nullptr);
    ~ClientListWindow() override;

    // The operator's rights: editing and deleting may be the
    // administrator's alone; adding stays possible.
    void set_edit_allowed(bool allowed);

    // The client of the selected row (after pick()).
    client_record picked() const;
    const QList<ClientRow> &rows() const { return rows_; }
    ClientEditDialog &editor() const { return *editor_; }

protected:
    void load(const QString &filter) override;
    void opening() override;

private:
    void add();
    void edit();
    // The editor's mail fields under the client's (new) code.
    void store_mail(const QString &old_code, const QString &code);
    void remove();
    void copy();
    void print();
    // After an add or edit: the first row of that name, or the message.
    void select_name(const QString &name);
    QString missing_file_text() const override;
    QString record_gone_text() const override;

    std::unique_ptr<Ui::ClientListWindow> ui;
    TableModel *model_;
    ClientEditDialog *editor_;
    QList<ClientRow> rows_;
    bool loaded_ = false; // read once the window first opened
};
