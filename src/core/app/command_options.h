#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The options of a command form (`waga report`, `waga verify`): flags, and
// valued options as "--name value" or "--name=value".
struct CommandOption
{
    QString name;
    QString value; // empty for a flag
};

// Hands each option to `take` in order. An unknown name, a flag given a
// value, or a valued option without its value ends the reading with the
// message for the command line, as does a `take` that returns false with
// its own. True when every option was taken.
bool read_command_options(const QStringList &arguments, const QStringList &flags,
                          const QStringList &valued,
                          const std::function<bool(const CommandOption &, QString *error)> &take,
                          QString *error);
