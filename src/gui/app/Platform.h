#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What start-up asks of the machine: printers (the CUPS queues, named as
// Qt's print support names them) and the free space of the working
// directory. Tests put in their own answers.
struct Platform
{
    std::function<QStringList()> installed_printers;
    std::function<QString()> default_printer;
    std::function<qint64(const QString &path)> free_bytes;

    static Platform system();
    // The same, with the printer question put to the spooler at once, on a
    // thread of its own: made before the application, the answer is ready
    // when the start needs it. The first question of each kind takes that
    // answer; any later one asks again.
    static Platform system_asking_ahead();

    // The same machine, each printer question answered once and that answer
    // given again: start-up asks at several steps within a few milliseconds,
    // and the spooler answers every question with a description of every
    // queue.
    Platform asking_printers_once() const;
};
