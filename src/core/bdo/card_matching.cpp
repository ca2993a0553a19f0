#include "core/bdo/card_matching.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

QString plain(const QString &text)
{
    QString s = text.toUpper();
    s.remove(QRegularExpression(QStringLiteral("[\\s.,\"-]")));
    return s;
}

bool same_sender(const BdoCard &card, const CardQuery &query)
{
    const QString a = plain(card.sender_nip), b = plain(query.sender_nip);
    if (!a.isEmpty() && !b.isEmpty())
        return a == b;
    return !query.sender.trimmed().isEmpty() && plain(card.sender) == plain(query.sender);
}

} // namespace

QString waste_code_key(const QString &code)
{
    QString key;
    for (const QChar c : code)
        if (c.isDigit() || c == QLatin1Char('*'))
            key += c;
    return key;
}

QList<BdoCard> matching_cards(const QList<BdoCard> &cards, const CardQuery &query)
{
    QList<BdoCard> found;
    const QString code = waste_code_key(query.waste_code);
    const QString registration = plain(query.registration);
    for (const BdoCard &card : cards) {
        if (code.isEmpty() || waste_code_key(card.waste_code) != code)
            continue;
        if (registration.isEmpty() || plain(card.registration) != registration)
            continue;
        if (!card.planned.isValid() || qAbs(card.planned.daysTo(query.date)) > 1)
            continue;
        if (!same_sender(card, query))
            continue;
        found << card;
    }
    // The card planned for the weighing's own day first.
    std::stable_sort(found.begin(), found.end(), [&](const BdoCard &a, const BdoCard &b) {
        return qAbs(a.planned.daysTo(query.date)) < qAbs(b.planned.daysTo(query.date));
    });
    return found;
}

QString matching_text(const QList<BdoCard> &matches)
{
    if (matches.isEmpty())
        return QString::fromUtf8("Brak karty przekazania w BDO dla tego ważenia");
    if (matches.size() == 1)
        return QString::fromUtf8("Karta przekazania w BDO: %1").arg(matches.first().number);
    return QString::fromUtf8("Kart pasujących w BDO: %1, wybierz jedną").arg(matches.size());
}
