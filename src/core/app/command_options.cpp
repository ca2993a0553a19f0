/*
 * Walks the arguments left to right and splits "--name=value" forms. A valued option written
 * without "=" takes the following argument as its value. Each finished option goes to the caller's
 * take callback, which can stop the walk with its own error.
 */
#include "core/app/command_options.h"

bool read_command_options(const QStringList &arguments, const QStringList &flags,
                          const QStringList &valued,
                          const std::function<bool(const CommandOption &, QString *error)> &take,
                          QString *error)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        CommandOption option{arguments[i], {}};
        bool inline_value = false;
        // Only names that start with "--" and have "=" after their first character are split, and
        // only at the first "=": "--out=a=b" gives the name "--out" and the value "a=b".
        if (const qsizetype eq = option.name.indexOf(QLatin1Char('='));
            option.name.startsWith(QLatin1String("--")) && eq > 0) {
            option.value = option.name.mid(eq + 1);
            option.name.truncate(eq);
            inline_value = true;
        }
        // A flag given an inline value falls through to the valued check and, unless it is also
        // listed there, is reported as an unknown argument.
        if (flags.contains(option.name) && !inline_value) {
            if (!take(option, error))
                return false;
            continue;
        }
        if (!valued.contains(option.name)) {
            *error =
                QString::fromUtf8("nieznany argument „%1” (--help: lista opcji)").arg(option.name);
            return false;
        }
        if (!inline_value) {
            if (i + 1 >= arguments.size()) {
                *error = QString::fromUtf8("brak wartości opcji %1").arg(option.name);
                return false;
            }
            // The next argument is taken even if it starts with "--".
            option.value = arguments[++i];
        }
        if (!take(option, error))
            return false;
    }
    return true;
}
