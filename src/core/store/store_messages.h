#pragma once

#include <QString>
#include <QStringList>

#include <span>

// The messages the store layer gives the operator (the data folder busy, a
// write that failed, a change that could not be undone), with their keys.
// The store layer sits below the message table, so it words them in Polish
// and keeps the key beside the text; the message table takes these into its
// built-in table, and a translated table words them again
// (MessageTable::text(const StoreError &)).
struct StoreMessage
{
    const char *key;
    const char *text; // UTF-8, with %1, %2... for the arguments
};

std::span<const StoreMessage> store_messages();

// The built-in text of a key, filled with the arguments.
QString store_message(const char *key, const QStringList &args = {});
