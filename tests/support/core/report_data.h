#pragma once

// Finished weighings as the monthly files hold them, for the report tests
// and the report benchmark.

#include "core/store/codepage.h"
#include "core/store/record.h"
#include "core/store/texts.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// A finished weighing: first weighing 40 minutes before the second, the net
// mass the difference, no prices.
inline w_record finished_weighing(const QString &doc, const QString &registry,
                                  const QDateTime &time_out, double weight_in, double weight_out)
{
    w_record r;
    r.weight_doc = doc;
    r.registry = registry;
    r.time_out = time_out;
    r.time_in = time_out.addSecs(-40 * 60);
    r.weight_in = weight_in;
    r.weight_out = weight_out;
    r.weight_net = std::abs(weight_in - weight_out);
    r.operator_name = QStringLiteral("Ola");
    r.weight_type = derived_weight_type(r);
    return r;
}

// A single weighing against a stored tare: both times equal.
inline w_record single_weighing(const QString &doc, const QString &registry, const QDateTime &time,
                                double gross, double tare)
{
    w_record r = finished_weighing(doc, registry, time, gross, tare);
    r.time_in = time;
    r.weight_type = 3;
    return r;
}

// The bytes of a record file: Windows-1250, CR LF.
inline QByteArray record_lines(const QList<w_record> &records, int decimals = 0)
{
    QByteArray out;
    for (const w_record &r : records)
        out += cp1250_encode(format_record(r, decimals)) + "\r\n";
    return out;
}
