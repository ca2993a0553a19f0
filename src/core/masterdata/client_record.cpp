/*
 * Converts client_record values to and from the tab-separated lines of the clients file. Parsing
 * cuts each field to its width as it is read, and formatting cuts a copy the same way before
 * joining, so both directions keep the same capacities.
 */
#include "core/masterdata/client_record.h"

#include <algorithm>
#include <iterator>

#include "core/store/fields.h"

client_record client_line_parse(const QString &line)
{
    // Taken field by field without splitting the whole line: the clients
    // window reads tens of thousands of these when it is created.
    client_record c;
    // fields and widths pair by index, in line order: name, address, short name, NIP, code, REGON,
    // telephone. Reordering one array means reordering the other.
    QString *const fields[] = {&c.name, &c.address, &c.shortname, &c.nip,
                               &c.code, &c.regon,   &c.phone};
    const int widths[] = {client_record::kNameWidth,      client_record::kAddressWidth,
                          client_record::kShortnameWidth, client_record::kNipWidth,
                          client_record::kCodeWidth,      client_record::kRegonWidth,
                          client_record::kPhoneWidth};
    const QStringView view(line);
    qsizetype start = 0;
    // The loop stops after the seventh field or once start passes the end, so a line with fewer
    // tabs leaves the rest empty. A line ending in a tab gives start equal to the size, which
    // still yields one empty field.
    for (int f = 0; f < int(std::size(fields)) && start <= view.size(); ++f) {
        qsizetype end = view.indexOf(QLatin1Char('\t'), start);
        if (end < 0)
            end = view.size();
        *fields[f] = view.sliced(start, std::min<qsizetype>(end - start, widths[f])).toString();
        start = end + 1;
    }
    return c;
}

QString client_line_format(const client_record &client)
{
    // A copy is cut, so the caller's record keeps its full texts.
    client_record c = client;
    fit_client_texts(&c);
    return join_fields({c.name, c.address, c.shortname, c.nip, c.code, c.regon, c.phone});
}

void fit_client_texts(client_record *c)
{
    c->code.truncate(client_record::kCodeWidth);
    c->name.truncate(client_record::kNameWidth);
    c->shortname.truncate(client_record::kShortnameWidth);
    c->address.truncate(client_record::kAddressWidth);
    c->phone.truncate(client_record::kPhoneWidth);
    c->nip.truncate(client_record::kNipWidth);
    c->regon.truncate(client_record::kRegonWidth);
}
