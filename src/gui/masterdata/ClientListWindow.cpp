/*
 * Implements the clients window on top of MasterListWindow. The constructor builds a seven-column
 * model whose cells are read from rows_ through client_cell, then hands the widgets to bind().
 * load() refills rows_ through client_rows, and opening() decides whether a read is needed at all.
 * add() and edit() run the one shared ClientEditDialog modally and store the client through
 * client_add or client_change. They then save the mail settings under the resulting code, read the
 * whole list again and select the client by name. Failed lookups and writes are reported through
 * change_failed, which on Gone also reloads the list itself.
 */
#include "gui/masterdata/ClientListWindow.h"

#include "ui_ClientListWindow.h"

#include "core/mail/client_mail.h"
#include "core/masterdata/master_copy.h"
#include "core/masterdata/master_tables.h"
#include "core/operations/operations.h"
#include "core/operations/queries.h"
#include "core/station/station.h"
#include "gui/app/Dialogs.h"
#include "gui/app/TableModel.h"
#include "gui/app/WaitCursor.h"
#include "gui/masterdata/ClientEditDialog.h"
#include "gui/print/LinePrinter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>

ClientListWindow::ClientListWindow(Station &station, Dialogs &dialogs, const Platform &platform,
                                   QWidget *parent)
    : MasterListWindow(station, dialogs, platform, parent),
      ui(std::make_unique<Ui::ClientListWindow>())
{
    ui->setupUi(this);
    // Only the display role yields text; every other role gets an empty QVariant. Row indices stay
    // within rows_ because load() gives the model rows_.size() as its row count.
    model_ = new TableModel(
        {QStringLiteral("Kod"), QString::fromUtf8("Skrót"), QStringLiteral("Nazwa kontrahenta"),
         QStringLiteral("Adres"), QStringLiteral("Tel./fax"), QStringLiteral("NIP"),
         QStringLiteral("Regon")},
        [this](int row, int column, int role) {
            return role == Qt::DisplayRole ? QVariant(client_cell(rows_[row].client, column))
                                           : QVariant();
        },
        this);
    // bind copies these controls. Because ok, cancel and close are all set, set_mode switches all
    // three between picking and managing.
    Controls c;
    c.list = ui->LVclient;
    c.search = ui->Esearch_client;
    c.search_on = ui->Lsearch_client_enable;
    c.ok = ui->BBok;
    c.cancel = ui->BBcancel;
    c.close = ui->BBclose;
    c.pick_hint = QString::fromUtf8("Kliknij dwukrotnie aby wybrać klienta");
    // A message key, looked up in station_.messages when OK is pressed with no row selected.
    // remove() looks up the same key.
    c.not_selected_key = "M_FCLIENT_CLIENT_NOT_SELECTED";
    bind(c, model_);
    // Widths are in pixels, one per header, in header order.
    int column = 0;
    for (int width : {60, 100, 260, 260, 100, 100, 100})
        ui->LVclient->setColumnWidth(column++, width);
    ui->SBcopy->setToolTip(QString::fromUtf8("Kopiuj tabelę kontrahentów do schowka"));
    ui->SBprint->setToolTip(QString::fromUtf8("Drukuj tabelę kontrahentów"));

    // One editor is created and reused by add() and edit(); callers outside reach it through
    // editor().
    editor_ = new ClientEditDialog(station_, dialogs_, this);
    connect(ui->BBadd, &QPushButton::clicked, this, &ClientListWindow::add);
    connect(ui->BBedit, &QPushButton::clicked, this, &ClientListWindow::edit);
    connect(ui->BBdelete, &QPushButton::clicked, this, &ClientListWindow::remove);
    connect(ui->SBcopy, &QToolButton::clicked, this, &ClientListWindow::copy);
    connect(ui->SBprint, &QToolButton::clicked, this, &ClientListWindow::print);
    // The list is read when the window first opens, not with the main
    // window: a yard of many thousand clients would delay every start.
}

ClientListWindow::~ClientListWindow() = default;

void ClientListWindow::set_edit_allowed(bool allowed)
{
    ui->BBedit->setEnabled(allowed);
    ui->BBdelete->setEnabled(allowed);
}

client_record ClientListWindow::picked() const
{
    // Gives a default client_record when nothing is selected, so callers should rely on pick()
    // having returned true.
    const int row = selected_row();
    return row >= 0 ? rows_[row].client : client_record{};
}

void ClientListWindow::load(const QString &filter)
{
    // rows_ is replaced between begin_reset and end_reset, so the view only learns the new size
    // once the new rows are in place. loaded_ is set even when the read failed, so a missing file
    // is not read again on the next opening unless a search was active.
    WaitCursor wait;
    model_->begin_reset();
    const Result read = client_rows(station_, filter, &rows_);
    loaded_ = true;
    model_->end_reset(int(rows_.size()));
    // Reported after the reset, so the message appears over the already refreshed, possibly empty,
    // list.
    report_read(read, QString::fromUtf8("Nie znaleziono pliku z kontrahentami!"));
}

void ClientListWindow::opening()
{
    // The list read before stays unless a search had narrowed it.
    const bool searched = search_shown();
    // search_shown() must be read before clear_search() hides the label. For example, if a search
    // for ABC was left on when the window closed, the next opening reads the full list; if there
    // was no search and rows were already loaded, no read happens.
    clear_search();
    if (searched || !loaded_)
        load({});
}

QString ClientListWindow::missing_file_text() const
{
    return QString::fromUtf8(
        "Plik z kontrahentami nie istnieje !?!?!? Błąd systemu lub uszkodzony dysk?!?!?");
}

QString ClientListWindow::record_gone_text() const
{
    return station_.messages.text("M_FCLIENT_CLIENT_GONE");
}

void ClientListWindow::select_name(const QString &name)
{
    // Linear scan by exact name: with duplicate names the first row wins. When no row matches, row
    // 0 is selected and the error is shown.
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_[i].client.name == name) {
            select_row(i, true);
            return;
        }
    }
    select_row(0);
    dialogs_.error(this, QString::fromUtf8("Błąd!? Brak kontrahenta."));
}

void ClientListWindow::add()
{
    // The next code is taken before the editor opens and passed to client_add as well.
    client_record fresh;
    fresh.code = client_next_code(station_);
    editor_->set_client(fresh);
    // Clears the mail fields so a new client does not start with the last edited client's
    // addresses.
    editor_->set_mail({});
    if (editor_->exec() != QDialog::Accepted)
        return;
    client_record added = editor_->client();
    // added is passed by address. Its code afterwards is the one the mail is stored under, and its
    // name is the one selected.
    const Result result = client_add(station_, &added, fresh.code);
    if (!result.ok())
        dialogs_.error(this, station_.messages.text(result.error));
    else
        store_mail({}, added.code);
    clear_search_and_load();
    select_name(added.name);
}

void ClientListWindow::edit()
{
    const int row = selected_row();
    if (row < 0) {
        dialogs_.error(this, QString::fromUtf8("Nie wskazano kontrahenta!"));
        return;
    }
    // The record is read again from the file by code and name, so the editor starts from the
    // stored version rather than the list row. A record changed or removed elsewhere ends here
    // through change_failed's Gone case.
    const client_record &shown = rows_[row].client;
    client_record old;
    if (change_failed(client_find(station_, shown.code, shown.name, &old)))
        return;
    editor_->set_client(old);
    ClientMail mail;
    // A failure to read the mail settings stops the edit before the editor opens.
    if (change_failed(client_mail_of(station_.data.dir, old.code, &mail)))
        return;
    editor_->set_mail(mail);
    if (editor_->exec() != QDialog::Accepted)
        return;
    const client_record changed = editor_->client();
    if (change_failed(client_change(station_, old, changed)))
        return;
    // The mail is written only after the client change succeeded. Passing old.code lets a changed
    // code clear the entry under the old one.
    store_mail(old.code, changed.code);
    clear_search_and_load();
    select_name(changed.name);
}

void ClientListWindow::store_mail(const QString &old_code, const QString &code)
{
    // For example, renaming K1 to K2 first writes an empty, not-sending entry under K1, then the
    // editor's mail under K2. If the first write fails, the second is skipped. After an add,
    // old_code is empty, so only the second write happens.
    ClientMail mail = editor_->mail();
    mail.client_code = code;
    // A code changed takes its addresses along.
    if (!old_code.isEmpty() && old_code != code &&
        change_failed(save_client_mail(station_.data.dir, {old_code, {}, false})))
        return;
    // Reported through change_failed; the result is not used further because this is the last
    // step.
    change_failed(save_client_mail(station_.data.dir, mail));
}

void ClientListWindow::remove()
{
    const int row = selected_row();
    if (row < 0) {
        dialogs_.error(this, station_.messages.text("M_FCLIENT_CLIENT_NOT_SELECTED"));
        return;
    }
    const client_record shown = rows_[row].client;
    const QString question = station_.messages.text("M_FCLIENT_CONFIRM_DELETE_CLIENT") +
                             QLatin1Char(' ') + shown.code + QStringLiteral(" ?");
    // Declining changes nothing and puts the focus back on the list.
    if (!dialogs_.confirm(this, question)) {
        ui->LVclient->setFocus();
        return;
    }
    client_record old;
    if (change_failed(client_find(station_, shown.code, shown.name, &old)))
        return;
    if (change_failed(client_remove(station_, old)))
        return;
    clear_search_and_load();
    // select_row clamps the index. For example, deleting row 9 of 10 leaves 9 rows, and row 8 is
    // selected.
    select_row(row, true);
}

void ClientListWindow::copy()
{
    WaitCursor wait;
    // Copies rows_ as currently loaded, so an active search narrows what is copied.
    QGuiApplication::clipboard()->setText(clients_clipboard_text(rows_));
}

void ClientListWindow::print()
{
    // Prints only the rows currently loaded, searched or not.
    print_table(station_, dialogs_, platform_, this, clients_table(station_.messages),
                clients_table_rows(rows_));
}
