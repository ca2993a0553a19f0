/*
 * Creates the scratch folder's dane/ subfolder and reads or replaces whole files in it; put fails
 * silently, and get returns an empty array for an unreadable file.
 */
#include "support/core/scratch_station.h"

#include <QDir>
#include <QFile>

ScratchStation::ScratchStation()
{
    if (dir_.isValid())
        QDir(dir_.path()).mkpath(QStringLiteral("dane"));
}

void ScratchStation::put(const QString &name, const QByteArray &bytes) const
{
    QFile f(data_file(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray ScratchStation::get(const QString &name) const
{
    QFile f(data_file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
