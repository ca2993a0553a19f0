/*
 * Runs the operator window in two modes over one list. In Login mode, OK or a double click asks
 * for the selected operator's password while the station still requires one. In Manage mode, the
 * tool buttons add, delete or re-password operators. Both login and manage load the operator file
 * first and then run the dialog modally, and manage puts the window back into Login mode
 * afterwards. Each change goes through an operator_* function that is given operators_ to update,
 * and after_change then rebuilds the list from operators_ and reselects a row.
 */
#include "gui/settings/LoginDialog.h"

#include "ui_LoginDialog.h"

#include "core/operations/operations.h"
#include "core/settings/login.h"
#include "core/station/station.h"
#include "gui/app/Dialogs.h"

#include <QKeyEvent>

LoginDialog::LoginDialog(Station &station, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::LoginDialog>()), station_(station), dialogs_(dialogs)
{
    ui->setupUi(this);
    connect(ui->BBok, &QPushButton::clicked, this, &LoginDialog::accept);
    connect(ui->BBcancel, &QPushButton::clicked, this, &LoginDialog::reject);
    connect(ui->BBclose, &QPushButton::clicked, this, &LoginDialog::reject);
    connect(ui->SBadd_user, &QToolButton::clicked, this, &LoginDialog::add_operator);
    connect(ui->SBdel_user, &QToolButton::clicked, this, &LoginDialog::delete_operator);
    connect(ui->SBchange_password, &QToolButton::clicked, this, &LoginDialog::change_password);
    connect(ui->LVuser, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (mode_ == Mode::Login)
            accept();
    });
    // The filter lets the Delete key remove the selected operator in Manage mode; see eventFilter.
    ui->LVuser->installEventFilter(this);
    set_mode(Mode::Login);
}

LoginDialog::~LoginDialog() = default;

bool LoginDialog::load()
{
    const Result read = operators_load(station_.data, &operators_);
    // The list is refilled even when reading failed, so it shows whatever operators_ holds at that
    // point.
    refill(0);
    if (read.ok())
        return true;
    dialogs_.error(this, station_.messages.text(read.error));
    return false;
}

void LoginDialog::set_mode(Mode mode)
{
    mode_ = mode;
    const bool login = mode == Mode::Login;
    ui->Ptools->setVisible(!login);
    ui->BBok->setVisible(login);
    ui->BBcancel->setVisible(login);
    ui->BBclose->setVisible(!login);
}

void LoginDialog::refill(int select)
{
    ui->LVuser->clear();
    for (const OperatorAccount &o : operators_)
        ui->LVuser->addTopLevelItem(new QTreeWidgetItem(QStringList{o.name}));
    // Rows follow the order of operators_, so a row number indexes it directly. The requested row
    // is clamped to the last one: asking for 5 with 3 operators selects row 2. With no operators
    // the row is -1, topLevelItem returns null and nothing is selected.
    select_row(std::min(select, int(operators_.size()) - 1));
}

int LoginDialog::selected_row() const
{
    const QList<QTreeWidgetItem *> chosen = ui->LVuser->selectedItems();
    return chosen.isEmpty() ? -1 : ui->LVuser->indexOfTopLevelItem(chosen.first());
}

void LoginDialog::select_row(int row)
{
    ui->LVuser->clearSelection();
    if (QTreeWidgetItem *item = ui->LVuser->topLevelItem(row)) {
        item->setSelected(true);
        ui->LVuser->setCurrentItem(item);
    }
}

void LoginDialog::prepare_to_show()
{
    select_row(0);
    ui->LVuser->setFocus();
}

bool LoginDialog::login(const CommandLineLogin &command_line)
{
    set_mode(Mode::Login);
    if (!load())
        return false;
    // The arguments are checked only while a password is still required. Once they pass, the flag
    // is cleared, so accept no longer asks for a password.
    if (command_line.given && station_.password_required) {
        const LoginCheck check = check_command_line_login(operators_, command_line.name,
                                                          command_line.password, station_.messages);
        if (check.outcome == LoginCheck::Passed) {
            station_.password_required = false;
            // The name as given: "administrator" typed there is not the administrator.
            station_.operator_name = command_line.name;
            return true;
        }
        dialogs_.error(this, check.message);
    }
    prepare_to_show();
    if (exec() != QDialog::Accepted)
        return false;
    // accept closes the dialog as Accepted only when a row is selected, so the index here is at
    // least 0.
    station_.operator_name = operators_[selected_row()].name;
    return true;
}

void LoginDialog::manage()
{
    set_mode(Mode::Manage);
    load();
    prepare_to_show();
    exec();
    // Returning to Login mode means the next showing starts with the login buttons rather than the
    // tools.
    set_mode(Mode::Login);
}

void LoginDialog::accept()
{
    // accept also serves as a slot; outside Login mode it does nothing.
    if (mode_ != Mode::Login)
        return;
    const int row = selected_row();
    if (row < 0) {
        dialogs_.error(this, station_.messages.text("M_FLOGIN_NONE_USER_SELECTED"));
        return;
    }
    if (!station_.password_required) {
        QDialog::accept();
        return;
    }
    Dialogs::Prompt prompt;
    prompt.caption = station_.messages.text("M_FLOGIN_PASSWORD");
    prompt.description = station_.messages.text("M_FLOGIN_ENTER_PASSWORD");
    prompt.masked = true;
    // Cancelling the password prompt leaves the dialog open on the same row.
    if (!dialogs_.input(this, prompt))
        return;
    const LoginCheck check = check_password(operators_, row, prompt.text, station_.messages);
    if (check.outcome != LoginCheck::Passed) {
        dialogs_.error(this, check.message);
        return;
    }
    station_.password_required = false;
    QDialog::accept();
}

void LoginDialog::after_change(const Result &result, int select)
{
    refill(select);
    // A status of Gone is not reported; any other failure shows its message after the list has
    // been rebuilt.
    if (!result.ok() && result.status != Result::Gone)
        dialogs_.error(this, station_.messages.text(result.error));
    ui->LVuser->setFocus();
}

void LoginDialog::add_operator()
{
    Dialogs::Prompt name;
    name.caption = station_.messages.text("M_FLOGIN_NEW_USER");
    name.description = station_.messages.text("M_FLOGIN_ENTER_USER_NAME");
    if (!dialogs_.input(this, name))
        return;
    // Names longer than kOperatorTextLength are cut to that length before any check, so the
    // duplicate test compares the form that will be stored.
    const QString new_name = name.text.left(kOperatorTextLength);
    // Told before the password is asked, as the file stands now.
    if (is_blank(new_name)) {
        dialogs_.error(this, station_.messages.text("M_FLOGIN_WRONG_USER_NAME"));
        return;
    }
    if (!storable_in_operator_file(new_name)) {
        dialogs_.error(this, station_.messages.text("M_FLOGIN_CHARACTER_NOT_STORABLE"));
        return;
    }
    // The file is read again before the duplicate check, so the check sees the file's current
    // contents. A read failure is reported through after_change, with row 0 selected.
    if (const Result read = operators_load(station_.data, &operators_); !read.ok()) {
        after_change(read, 0);
        return;
    }
    if (find_operator(operators_, new_name) >= 0) {
        // refill shows the list just read from the file, keeping the current row.
        refill(selected_row());
        dialogs_.error(this, station_.messages.text("M_FLOGIN_USER_ALREADY_EXISTS"));
        return;
    }
    QString password;
    if (!ask_new_password(station_.messages.text("M_FLOGIN_PASSWORD"),
                          station_.messages.text("M_FLOGIN_ENTER_PASSWORD_NEW_USER"), &password))
        return;
    const Result added =
        operator_add(station_.data, station_.messages, new_name, password, &operators_);
    // Selects the new operator's row; if the name is not found, find_operator's -1 becomes row 0.
    after_change(added, std::max(0, int(find_operator(operators_, new_name))));
}

void LoginDialog::delete_operator()
{
    const int row = selected_row();
    if (row < 0) {
        dialogs_.error(this, station_.messages.text("M_FLOGIN_NONE_USER_SELECTED"));
        return;
    }
    const QString name = operators_[row].name;
    if (!dialogs_.confirm(this, station_.messages.text("M_FLOGIN_CONFIRM_DELETE_USER") +
                                    QStringLiteral(" \"") + name + QStringLiteral("\"?"))) {
        ui->LVuser->setFocus();
        return;
    }
    // The administrator is refused only after the confirmation, by comparing the name with
    // kAdministrator.
    if (name == kAdministrator) {
        dialogs_.error(this, station_.messages.text("M_FLOGIN_ADMIN_CANT_BE_DELETED"));
        ui->LVuser->setFocus();
        return;
    }
    // operator_remove is given operators_ to update before the row is clamped: deleting row 3 of 4
    // leaves 3 operators and selects row 2.
    const Result removed = operator_remove(station_.data, station_.messages, name, &operators_);
    // The operator at the old position, or the last one past the end.
    after_change(removed, std::min(row, int(operators_.size()) - 1));
}

bool LoginDialog::ask_new_password(const QString &caption, const QString &description,
                                   QString *password)
{
    // Typed twice, unseen: a slip of a finger would lock the operator out.
    Dialogs::Prompt first(caption, description, QString(), true);
    if (!dialogs_.input(this, first))
        return false;
    Dialogs::Prompt again(caption, repeat_password_text(), QString(), true);
    if (!dialogs_.input(this, again))
        return false;
    // Both prompts must be confirmed; if the two entries differ, this is reported and nothing is
    // stored.
    if (again.text != first.text) {
        dialogs_.error(this, passwords_differ_text());
        return false;
    }
    *password = first.text;
    return true;
}

QString LoginDialog::repeat_password_text()
{
    return QString::fromUtf8("Powtórz hasło:");
}

QString LoginDialog::passwords_differ_text()
{
    return QString::fromUtf8("Wpisane hasła różnią się. Nic nie zostało zmienione.");
}

void LoginDialog::change_password()
{
    const int row = selected_row();
    if (row < 0) {
        dialogs_.error(this, station_.messages.text("M_FLOGIN_NONE_USER_SELECTED"));
        return;
    }
    const QString name = operators_[row].name;
    QString password;
    if (!ask_new_password(station_.messages.text("M_FLOGIN_CHANGE_PASSWORD"),
                          station_.messages.text("M_FLOGIN_ENTER_NEW_PASSWORD"), &password))
        return;
    const Result changed =
        operator_set_password(station_.data, station_.messages, name, password, &operators_);
    // Reselects the row whose password was changed.
    after_change(changed, row);
}

bool LoginDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only Delete pressed on the list in Manage mode is taken here; returning true keeps the list
    // from seeing the key. In Login mode, Delete passes through.
    if (watched == ui->LVuser && event->type() == QEvent::KeyPress && mode_ == Mode::Manage &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        delete_operator();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
