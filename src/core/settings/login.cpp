/*
 * Checks a typed password for a listed operator and the command-line name-and-password login, each
 * returning a LoginCheck whose outcome stays Passed unless a check fails.
 */
#include "core/settings/login.h"

LoginCheck check_password(const OperatorList &operators, int index, const QString &typed,
                          const MessageTable &messages)
{
    LoginCheck c;
    c.index = index;
    // An index outside the list counts as a wrong password, not as an unknown user, and the index
    // is still reported back.
    if (index < 0 || index >= operators.size() || operators[index].password != typed) {
        c.outcome = LoginCheck::WrongPassword;
        c.message = messages.text("M_FLOGIN_WRONG_PASSWORD");
    }
    return c;
}

LoginCheck check_command_line_login(const OperatorList &operators, const QString &name,
                                    const QString &password, const MessageTable &messages)
{
    const int index = find_operator(operators, name);
    if (index < 0) {
        LoginCheck c;
        c.outcome = LoginCheck::UnknownUser;
        // This message is built here in Polish rather than taken from the message table, and the
        // index stays -1.
        c.message = QStringLiteral("Błędny użytkownik: ") + name;
        return c;
    }
    return check_password(operators, index, password, messages);
}
