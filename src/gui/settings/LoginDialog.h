#pragma once

#include "core/app/command_line_login.h"
#include "core/settings/operator_file.h"

#include <QDialog>

#include <memory>

namespace Ui {
class LoginDialog;
}

struct Station;
class Dialogs;

// The operators window "Wybierz operatora": the login at start-up, and the
// management of operators and passwords from the settings window. It reads
// operator.txt each time it is shown; every change is written at once (see
// operator_add and its siblings).
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Mode
    {
        Login,
        Manage,
    };

    LoginDialog(Station &station, Dialogs &dialogs, QWidget *parent = nullptr);
    ~LoginDialog() override;

    // Reads operator.txt, creating it with the administrator on a first
    // start. False when it cannot be read or created; the error has been shown.
    bool load();

    // The login of the main window's first activation. The program's two
    // arguments log in without showing the window when they pass; otherwise
    // (after their message) the window asks. True when an operator logged
    // in: the station's operator name is set. False for "Anuluj", and when
    // the operator file cannot be read (the program must end then).
    bool login(const CommandLineLogin &command_line);
    // "Operatorzy ..." of the settings window.
    void manage();

    Mode mode() const { return mode_; }
    const OperatorList &operators() const { return operators_; }
    // The row chosen in the list; -1 when none.
    int selected_row() const;
    void select_row(int row);

    void add_operator();
    void delete_operator();
    void change_password();

    // The second question of a new password, and what a mismatch is told.
    static QString repeat_password_text();
    static QString passwords_differ_text();

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A new password, asked twice; false when cancelled or the two differ
    // (which has been said).
    bool ask_new_password(const QString &caption, const QString &description, QString *password);
    void set_mode(Mode mode);
    void refill(int select);
    void prepare_to_show();
    // The result of a change: the list as the file now holds it, and its
    // message when it did not pass.
    void after_change(const Result &result, int select);

    std::unique_ptr<Ui::LoginDialog> ui;
    Station &station_;
    Dialogs &dialogs_;
    OperatorList operators_;
    Mode mode_ = Mode::Login;
};
