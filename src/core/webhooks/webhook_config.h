#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// `webhooki.ini` in the data folder: the addresses every stored final or
// single weighing is sent to. Stations read it to know whether to keep their
// weighings for sending; `waga serve` reads it to know where to send them.
//
//   ; comment
//   [webhooki]
//   url=https://ksiegowosc.example/waga
//   url=http://10.0.0.5:8080/wazenia
//
// Every key that starts with "url" names one address (url, url1, url2...);
// only http and https. The file names no secret: the folder is a share.
struct WebhookConfig
{
    QStringList urls; // in the file's order, each once

    static QString file_name() { return QStringLiteral("webhooki.ini"); }
};

enum class WebhookConfigStatus
{
    Missing, // no file: the site sends no weighings
    Loaded,
    Damaged, // the file is there but a line cannot be used; `error` says which
};

WebhookConfigStatus webhook_config_read(const QString &path, WebhookConfig *config,
                                        QString *error = nullptr);

// Whether a station keeps its weighings for sending: the file names an
// address, or is there but damaged (the installer is still setting it up,
// and a weighing kept is one not lost when the file is mended).
bool webhooks_wanted(const QString &data_dir);

// The secret the bodies are signed with: the first line of a file outside the
// share that only its owner may read or change. Refused (empty, `error`
// saying why) when the group or others have any right to it, or it is empty.
QByteArray webhook_secret_read(const QString &path, QString *error);

// "sha256=" and the hex HMAC-SHA256 of `body` with `secret`: the value of
// the X-Waga-Signature header.
QByteArray webhook_signature(const QByteArray &body, const QByteArray &secret);
