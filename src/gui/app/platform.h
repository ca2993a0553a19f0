#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What start-up asks of the machine: printers (CUPS through Qt print
// support) and the free space of the working directory. Tests put in their
// own answers.
struct Platform
{
    std::function<QStringList()> installed_printers;
    std::function<QString()> default_printer;
    std::function<qint64(const QString &path)> free_bytes;

    static Platform system();
};
