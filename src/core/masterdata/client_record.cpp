#include "core/masterdata/client_record.h"

#include "core/store/fields.h"

client_record client_line_parse(const QString &line)
{
    const QStringList f = split_fields(line);
    auto at = [&](int number) { return number <= f.size() ? f[number - 1] : QString(); };
    client_record c;
    c.name = at(1);
    c.address = at(2);
    c.shortname = at(3);
    c.nip = at(4);
    c.code = at(5);
    c.regon = at(6);
    c.phone = at(7);
    fit_client_texts(&c);
    return c;
}

QString client_line_format(const client_record &client)
{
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
