#pragma once

#include "core/settings/messages.h"
#include "core/settings/operator_file.h"

#include <QString>

// The password checks of the operators window, without the window.
struct LoginCheck
{
    enum Outcome
    {
        Passed,
        UnknownUser,
        WrongPassword,
    };
    Outcome outcome = Passed;
    int index = -1;  // the operator found in the list
    QString message; // what the operator is told when it did not pass; never the password
};

// A password typed for the operator at `index`: compared exactly, capital
// and small letters apart.
LoginCheck check_password(const OperatorList &operators, int index, const QString &typed,
                          const MessageTable &messages);

// The login of the two program arguments: the name is found without regard
// to case, the password must be exact.
LoginCheck check_command_line_login(const OperatorList &operators, const QString &name,
                                    const QString &password, const MessageTable &messages);
