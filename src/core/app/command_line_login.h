#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

// The login of the program's arguments: exactly two, the operator's name
// and password. A password on the command line can be read by every local
// user (ps, /proc), so "-" in its place reads it from standard input instead.
struct CommandLineLogin
{
    bool given = false;
    QString name;
    QString password;
};

// `input` is read only when the password is "-": its first line, without
// the line end. With a terminal, the typed characters are not echoed.
CommandLineLogin command_line_login(const QStringList &arguments, std::FILE *input);
