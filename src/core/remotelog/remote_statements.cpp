/*
 * Builds the remote log's SQL statements and the texts their values are made of. Times, masses and
 * free texts are first turned into the remote text forms. weighing_values gives the 15 texts that
 * the outbox keeps for a row, and weighing_statement later turns such rows back into one multi-row
 * insert whose values are bound with their kinds. Every value travels as a parameter; only the
 * site name is set into the table names.
 */
#include "core/remotelog/remote_statements.h"

#include "core/store/texts.h"

QString remote_time_text(const QDateTime &t)
{
    // An invalid time gives an empty text rather than a formatted one.
    if (!t.isValid())
        return {};
    return t.toString(QStringLiteral("yyyy-MM-dd, hh.mm.ss"));
}

QString remote_mass_text(double value)
{
    return mass_text(value, 2, 8);
}

QString remote_text(const QString &text)
{
    QString t = text;
    // Every colon becomes a point, so "A:B" is sent as "A.B".
    t.replace(QLatin1Char(':'), QLatin1Char('.'));
    return t;
}

SqlStatement config_select_statement(const QString &site)
{
    return {QStringLiteral("select log_event,log_weight,log_current_weight from QX_CONFIG where "
                           "CLIENT_NAME = ?"),
            {SqlValue::of_text(site)}};
}

SqlStatement event_statement(const QString &site, const QDateTime &now, int event_id,
                             const QString &info, double value)
{
    // The site name ends the event table's name; the four values are bound in the order of the
    // column list.
    return {QStringLiteral("insert into QX_LOG_EVENT_%1 (DATETIME,EVENT_ID,VALUE,INFO) "
                           "values(?,?,?,?)")
                .arg(site),
            {SqlValue::of_text(remote_time_text(now)), SqlValue::of_int(event_id),
             SqlValue::of_decimal(remote_mass_text(value)), SqlValue::of_text(remote_text(info))}};
}

QStringList weighing_values(const w_record &r)
{
    // This order must match the column list in weighing_statement, which reads index 2 back as an
    // integer and indices 5 to 7 as masses.
    return {remote_text(r.weight_doc),
            remote_text(r.registry),
            QString::number(r.weight_type),
            remote_time_text(r.time_in),
            remote_time_text(r.time_out),
            remote_mass_text(r.weight_in),
            remote_mass_text(r.weight_out),
            remote_mass_text(r.weight_net),
            remote_text(r.driver),
            remote_text(r.client_code),
            remote_text(r.client_name),
            remote_text(r.material_code),
            remote_text(r.material_name),
            remote_text(r.operator_name),
            remote_text(r.info)};
}

bool weighing_statement(const QString &site, const QList<QStringList> &rows,
                        SqlStatement *statement)
{
    // An empty batch gives false and leaves *statement as it was.
    if (rows.isEmpty())
        return false;
    SqlStatement s;
    // One group of 15 marks per row, joined by commas: two rows give "values(?,…),(?,…)" with 30
    // bound values.
    const QString marks = QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    s.sql =
        QStringLiteral("insert into QX_LOG_WEIGHT_%1 "
                       "(WEIGHT_DOC,REGISTRY,WEIGHT_TYPE,TIME1,TIME2,WEIGHT1,WEIGHT2,WEIGHT_NET,"
                       "DRIVER,CLIENT_CODE,CLIENT_NAME,MATERIAL_CODE,MATERIAL_NAME,USER,INFO) "
                       "values")
            .arg(site) +
        QStringList(rows.size(), marks).join(QLatin1Char(','));
    for (const QStringList &values : rows) {
        // A single row of the wrong size fails the whole batch; *statement is assigned only at the
        // end, so it is never left half built.
        if (values.size() != 15)
            return false;
        for (int i = 0; i < values.size(); ++i) {
            bool ok = true;
            if (i == 2) {
                // The type must read back as an integer; text such as "x" sets ok to false and
                // fails the batch.
                s.values << SqlValue::of_int(values[i].toInt(&ok));
            } else if (i >= 5 && i <= 7) {
                // The mass is only checked to read as a number; it is bound as its original text,
                // so the server gets exactly the digits the outbox kept.
                values[i].toDouble(&ok);
                s.values << SqlValue::of_decimal(values[i]);
            } else {
                s.values << SqlValue::of_text(values[i]);
            }
            if (!ok)
                return false;
        }
    }
    *statement = s;
    return true;
}

bool weighing_statement(const QString &site, const QStringList &values, SqlStatement *statement)
{
    return weighing_statement(site, QList<QStringList>{values}, statement);
}

SqlStatement weighing_statement(const QString &site, const w_record &record)
{
    SqlStatement s;
    // When the values do not pass the check, the empty default statement is returned.
    weighing_statement(site, weighing_values(record), &s);
    return s;
}

SqlStatement current_weight_statement(const QString &site, const QString &display_text)
{
    return {QStringLiteral("update QX_CURRENT_WEIGHT set WEIGHT = ?, NUM_OF_WRITE = NUM_OF_WRITE + "
                           "1 where CLIENT_NAME = ?"),
            {SqlValue::of_text(remote_text(display_text)), SqlValue::of_text(site)}};
}

SqlStatement sent_key_statement(const QString &site, const QString &station,
                                const QStringList &row_ids)
{
    SqlStatement s;
    // Each id adds one (?,?,?) group, and the site and station are repeated in every group.
    s.sql = QStringLiteral("insert into %1 (SITE,STATION,ROW_ID) values").arg(remote_sent_table()) +
            QStringList(row_ids.size(), QStringLiteral("(?,?,?)")).join(QLatin1Char(','));
    for (const QString &id : row_ids)
        s.values << SqlValue::of_text(site) << SqlValue::of_text(station) << SqlValue::of_text(id);
    return s;
}

QString login_event_info(const QString &operator_name)
{
    return operator_name + QStringLiteral(" (4.13.7)");
}
