#pragma once

#include "core/settings/operator_file.h"

#include <QStringList>

// The program's two arguments that log the administrator of a new operator
// file in without showing the login window, for tests that start the main
// window and are not about the login.
inline QStringList admin_login_arguments()
{
    return {kAdministrator, QString::fromLatin1(kDefaultAdministratorPassword)};
}
