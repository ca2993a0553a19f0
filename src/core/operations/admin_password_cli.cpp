/*
 * Runs the reset-admin-password command. It refuses any arguments and requires the data folder in
 * the working directory. It then loads the station's messages and sets the ADMINISTRATOR password
 * back to the default through operator_set_password. It reports on the given out or err device and
 * returns one of the kAdminPassword exit codes. admin_password_command_main binds those devices to
 * the process's standard streams.
 */
#include "core/operations/admin_password_cli.h"

#include "core/operations/operations.h"
#include "core/settings/messages.h"
#include "core/settings/operator_file.h"
#include "core/settings/translation.h"
#include "core/store/data_folder.h"

#include <QDir>
#include <QFile>
#include <QIODevice>

namespace {

// Writes the text and a line break in the local 8-bit encoding.
void say(QIODevice &to, const QString &text)
{
    to.write((text + QLatin1Char('\n')).toLocal8Bit());
}

} // namespace

int run_admin_password_command(const QStringList &arguments, const QString &working_directory,
                               QIODevice &out, QIODevice &err)
{
    // Any argument at all is bad usage, exit code 2.
    if (!arguments.isEmpty()) {
        say(err, QString::fromUtf8("Użycie: waga reset-admin-password (w katalogu stanowiska, "
                                   "tym z folderem dane/)"));
        return kAdminPasswordBadUsage;
    }
    const DataFolder data = DataFolder::in_working_directory(working_directory);
    if (!data.exists()) {
        // Never a new folder of its own where the station's is not.
        say(err, QString::fromUtf8("Brak folderu danych %1: uruchom polecenie w katalogu "
                                   "stanowiska.")
                     .arg(QDir::toNativeSeparators(data.dir)));
        return kAdminPasswordFailed;
    }
    MessageTable messages;
    // Loads the messages first so that a failure is reported in the station's texts.
    translate_messages(messages, data);
    OperatorList operators;
    const Result changed =
        operator_set_password(data, messages, kAdministrator,
                              QString::fromLatin1(kDefaultAdministratorPassword), &operators);
    if (!changed.ok()) {
        // The error is turned into text through the message table.
        say(err, messages.text(changed.error));
        return kAdminPasswordFailed;
    }
    say(out, QString::fromUtf8("Hasło operatora %1 to znów %2; pozostali operatorzy (%3) bez "
                               "zmian. Zmień je po zalogowaniu: Ustawienia, Uprawnienia, "
                               "Operatorzy.")
                 .arg(kAdministrator, QString::fromLatin1(kDefaultAdministratorPassword))
                 .arg(operators.size() - 1));
    return kAdminPasswordDone;
}

int admin_password_command_main(const QStringList &arguments)
{
    QFile out, err;
    // When either stream cannot be opened, the command fails with code 1 and prints nothing.
    if (!out.open(stdout, QIODevice::WriteOnly) || !err.open(stderr, QIODevice::WriteOnly))
        return kAdminPasswordFailed;
    return run_admin_password_command(arguments, QDir::currentPath(), out, err);
}
