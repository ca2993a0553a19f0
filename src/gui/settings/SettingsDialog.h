#pragma once

#include "core/settings/params_form.h"
#include "core/settings/settings.h"
#include "gui/app/Platform.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class SettingsDialog;
}

struct Station;
class Dialogs;
class RadioGroup;
class QComboBox;
class QLineEdit;

// The settings window "Ustawienia": shows the settings record on its tabs
// and, on OK, hands the values it took to the main window, which applies
// them (apply_settings). It also opens the operators window, packs the data
// archive and prints a test ticket.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    // What the window asks of the main window.
    struct Hooks
    {
        std::function<void()> manage_operators; // "Operatorzy ..."
        std::function<void()> test_print;       // "Test wydruku"
    };

    SettingsDialog(Station &station, Dialogs &dialogs, const Platform &platform,
                   QWidget *parent = nullptr);
    ~SettingsDialog() override;

    void set_hooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // Loads every control from the station and shows the window modally.
    // True for OK; taken() then holds the values.
    bool run();
    // Fills the controls without showing the window (run() does it first).
    void load();

    // The settings as the controls show them, on the station's settings.
    Settings taken() const;
    // The next document number when the operator changed it.
    std::optional<int> changed_next_document() const;
    // The technical-mode box: for this run only, kept between openings.
    bool technical_mode() const;

    // The port checks, as choosing a port or changing the tab runs them.
    void check_ports();
    // "Archiwizuj dane".
    void archive_data();

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct PortGroups;

    void scroll_tabs();
    void build_groups();
    void connect_checks();
    void connect_help();
    // One field's check; false (after the error box, with the focus back
    // in the field) when it does not pass.
    bool check_field(QLineEdit *field);

    void load_ports();
    void take_ports(Settings &s) const;
    void load_printers();
    // The clients' mail: its subject and body, a file of its own saved at
    // once (`BBmail_template`).
    void edit_mail_template();
    void take_printers(Settings &s) const;
    void load_other();
    void take_other(Settings &s) const;
    void load_look();
    void take_look(Settings &s) const;
    void load_devices();
    void take_devices(Settings &s) const;

    std::unique_ptr<Ui::SettingsDialog> ui;
    Station &station_;
    Dialogs &dialogs_;
    const Platform &platform_;
    Hooks hooks_;
    std::unique_ptr<PortGroups> groups_;
    int loaded_next_document_ = 0;
    bool checking_ = false;
};
