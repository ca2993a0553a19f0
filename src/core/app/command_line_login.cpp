/*
 * Reads the operator's login from exactly two program arguments. When the password argument is
 * "-", the password comes instead from the given stream, with terminal echo switched off while it
 * is typed.
 */
#include "core/app/command_line_login.h"

#include <termios.h>
#include <unistd.h>

namespace {

QString read_line(std::FILE *input)
{
    QByteArray line;
    // Reading stops at the first newline or at end of input, so input that ends at once gives an
    // empty password.
    for (int c = std::fgetc(input); c != EOF && c != '\n'; c = std::fgetc(input))
        line.append(char(c));
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromLocal8Bit(line);
}

QString read_secret(std::FILE *input)
{
    const int fd = fileno(input);
    termios saved{};
    const bool terminal = fd >= 0 && isatty(fd) && tcgetattr(fd, &saved) == 0;
    if (!terminal)
        return read_line(input);
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    // TCSAFLUSH discards anything typed before the prompt, so stray keystrokes cannot become part
    // of the password.
    tcsetattr(fd, TCSAFLUSH, &quiet);
    std::fputs("Hasło: ", stderr);
    std::fflush(stderr);
    const QString line = read_line(input);
    tcsetattr(fd, TCSAFLUSH, &saved);
    std::fputs("\n", stderr);
    return line;
}

} // namespace

CommandLineLogin command_line_login(const QStringList &arguments, std::FILE *input)
{
    CommandLineLogin login;
    if (arguments.size() != 2)
        return login;
    login.given = true;
    login.name = arguments[0];
    login.password =
        arguments[1] == QLatin1String("-") && input ? read_secret(input) : arguments[1];
    return login;
}
