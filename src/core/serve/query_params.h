#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

// The query of a request read strictly: the first parameter that is not
// understood (unknown, malformed, out of range) is kept as the error, worded
// for the client and naming it, and the request is refused with it.
class QueryParams
{
public:
    explicit QueryParams(const QUrlQuery &query);

    // The text given, or empty. Reading a name marks it as known.
    QString text(const QString &name);
    // yyyy-MM-dd, or `absent` when not given.
    QDate date(const QString &name, const QDate &absent);
    int integer(const QString &name, int absent, int lowest, int highest);
    // The index of the value among `values`, 0 when not given.
    int choice(const QString &name, const QStringList &values);

    // The first problem, after every name the route knows was read; an
    // unknown parameter is one, so a misspelt filter never passes as none.
    QString error() const;

private:
    void fail(const QString &message);

    QList<std::pair<QString, QString>> items_;
    QStringList known_;
    QString error_;
};
