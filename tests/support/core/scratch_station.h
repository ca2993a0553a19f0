#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A working directory of its own for one test, with an empty `dane/`.
class ScratchStation
{
public:
    ScratchStation();
    bool ok() const { return dir_.isValid(); }
    QString working_directory() const { return dir_.path(); }
    QString data_dir() const { return dir_.path() + QStringLiteral("/dane/"); }
    QString data_file(const QString &name) const { return data_dir() + name; }
    // Writes raw bytes to a data file.
    void put(const QString &name, const QByteArray &bytes) const;
    QByteArray get(const QString &name) const;

private:
    QTemporaryDir dir_;
};
