#pragma once

#include "core/store/store_error.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The table of translatable messages: key (M_ + window + meaning) to text.
// It starts with the built-in Polish texts; the message translation replaces
// them at start-up. Every message that has a key is taken from here.
class MessageTable
{
public:
    MessageTable();

    // The text of a key. An unknown key is a programming error: it asserts in
    // debug builds and shows the key itself otherwise.
    QString text(const char *key) const;
    QString text(const QString &key) const;
    // A store-layer problem in this table's words, with the file and line it
    // points at; one without a key keeps its own text.
    QString text(const StoreError &error) const;

    void set(const QString &key, const QString &text);
    void reset_to_defaults();

    bool contains(const QString &key) const { return texts_.contains(key); }
    // Keys in the order of the built-in table (the translation reads them so).
    static QStringList keys();
    static QString default_text(const QString &key);

private:
    QHash<QString, QString> texts_;
};
