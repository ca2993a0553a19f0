#pragma once

#include "core/mail/client_mail.h"
#include "core/masterdata/client_record.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class ClientEditDialog;
}

struct Station;
class Dialogs;
class QCheckBox;
class QLineEdit;

// The client editor: one client's seven texts. OK closes it only when the
// checks pass; the caller then stores client().
class ClientEditDialog : public QDialog
{
    Q_OBJECT
public:
    ClientEditDialog(Station &station, Dialogs &dialogs, QWidget *parent = nullptr);
    ~ClientEditDialog() override;

    // Fills the fields; the focus starts in the code.
    void set_client(const client_record &client);
    client_record client() const;
    // Whom the client's weighing documents are mailed to, and whether they
    // are (klient_email.txt, beside the client file). The caller stores it
    // under the client's code once the client is stored.
    void set_mail(const ClientMail &mail);
    ClientMail mail() const;

public slots:
    void accept() override;

private:
    std::unique_ptr<Ui::ClientEditDialog> ui;
    Station &station_;
    Dialogs &dialogs_;
    QLineEdit *email_;
    QCheckBox *send_documents_;
};
