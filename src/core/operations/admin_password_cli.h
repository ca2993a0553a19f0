#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

// `waga reset-admin-password`: the way back in for a station whose
// ADMINISTRATOR password was forgotten. It gives ADMINISTRATOR the password
// of a new installation again and leaves every other operator as it is.
// Whoever may change the data folder may run it (the machine's
// administrator, as the user the station runs as); a damaged operator.txt is
// refused, not replaced.

constexpr int kAdminPasswordDone = 0;
constexpr int kAdminPasswordFailed = 1;
constexpr int kAdminPasswordBadUsage = 2;

int run_admin_password_command(const QStringList &arguments, const QString &working_directory,
                               QIODevice &out, QIODevice &err);
// The same on the process's standard output and error, in the working directory.
int admin_password_command_main(const QStringList &arguments);
