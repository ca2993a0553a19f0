#pragma once

#include "core/remotelog/remote_statements.h"

#include <QList>
#include <QString>

#include <optional>

// The journal's anchor in the remote log: with each weighing row sent, the
// station's chain value as it stands after the weighing goes to a table of
// ours beside the log's (WAGA_JOURNAL_HEAD, scripts/remote-log-schema.sql).
// The stations' account needs only INSERT on it, so one who can rewrite the
// data folder cannot rewrite what the server holds; `waga verify --remote`
// reads the rows back and checks each still lies on its chain.
struct SentHead
{
    QString station;
    QString file; // the journal file in dziennik/
    QString chain;
};

// `site` as in remote_statements.h.
SqlStatement journal_head_statement(const QString &site, const SentHead &head);
// This station's head as its journal now ends; none without a journal.
std::optional<SqlStatement> journal_head_statement(const QString &site, const QString &data_dir);
SqlStatement journal_heads_select_statement(const QString &site);

// The heads sent from this site, through the connection zdalny_log.ini of
// `data_dir` names. False with the reason when they cannot be read.
bool fetch_sent_heads(const QString &data_dir, QList<SentHead> *heads, QString *error,
                      int timeout_s = 10);
