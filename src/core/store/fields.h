#pragma once

#include <QString>
#include <QStringList>

// Tab-separated fields of a data line, numbered from 1. A field the line does
// not reach is empty; splitting never fails.
QString field(const QString &line, int number);
QStringList split_fields(const QString &line);

// Joins fields with single tabs. A tab or line break inside a field would
// split the record, so each becomes a blank.
QString join_fields(const QStringList &fields);
QString clean_field(QString text);
