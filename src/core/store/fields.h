#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

// Tab-separated fields of a data line, numbered from 1. A field the line does
// not reach is empty; splitting never fails.
QString field(const QString &line, int number);
QStringList split_fields(const QString &line);
// The same, as a view into the line (its text, or its bytes as stored),
// for scans that read a few fields of many lines without copying them.
QStringView field_view(QStringView line, int number);
QByteArrayView field_view(QByteArrayView line, int number);

// Joins fields with single tabs. A tab or line break inside a field would
// split the record, so each becomes a blank.
QString join_fields(const QStringList &fields);
QString clean_field(QString text);
