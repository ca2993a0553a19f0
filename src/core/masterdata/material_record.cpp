/*
 * Reads and writes one line of material.txt as an m_record. Parsing splits the fields and cuts the
 * name and code to their widths. It reads the numeric fields through read_real, which stores 0 and
 * records only the first field that fails. Formatting writes the fields back in the same order, 1
 * to 9.
 */
#include "core/masterdata/material_record.h"

#include "core/store/fields.h"
#include "core/store/texts.h"

namespace {

bool read_real(const QString &text, int number, double *value, QString *problem)
{
    if (parse_number(text, value))
        return true;
    *value = 0;
    // Only an empty problem is filled. Because the parse clears it first, the message names the
    // first bad field, not the last.
    if (problem && problem->isEmpty())
        *problem = QStringLiteral("pole %1 nie jest liczbą: „%2”").arg(number).arg(text);
    return false;
}

} // namespace

bool material_line_parse(const QString &line, m_record *m, QString *problem)
{
    const QStringList f = split_fields(line);
    // Field numbers are 1-based, and a field the line lacks reads as empty.
    auto at = [&](int number) { return number <= f.size() ? f[number - 1] : QString(); };
    if (problem)
        problem->clear();
    *m = m_record();
    m->name = at(1).left(m_record::kNameWidth);
    m->observed = at(4) == QLatin1String("T");
    m->vat = at(6);
    m->code = at(8).left(m_record::kCodeWidth);
    // Each read_real runs before "&& ok", so every numeric field is still read and set after an
    // earlier one fails.
    bool ok = read_real(at(2), 2, &m->min_stock, problem);
    ok = read_real(at(3), 3, &m->stock, problem) && ok;
    ok = read_real(at(5), 5, &m->price_net, problem) && ok;
    ok = read_real(at(7), 7, &m->price_gross, problem) && ok;
    bool card_ok = false;
    // An empty or missing field 9 fails toLongLong. A line with fewer than nine fields therefore
    // always returns false.
    m->card_code = at(9).trimmed().toLongLong(&card_ok);
    if (!card_ok) {
        m->card_code = 0;
        if (problem && problem->isEmpty())
            *problem = QStringLiteral("pole 9 nie jest liczbą: „%1”").arg(at(9));
    }
    return ok && card_ok;
}

QString material_line_format(const m_record &m, int decimals)
{
    return join_fields({
        m.name.left(m_record::kNameWidth),
        mass_text(m.min_stock, decimals),
        mass_text(m.stock, decimals),
        m.observed ? QStringLiteral("T") : QStringLiteral("N"),
        money_text(m.price_net),
        m.vat,
        money_text(m.price_gross),
        m.code.left(m_record::kCodeWidth),
        QString::number(m.card_code),
    });
}
