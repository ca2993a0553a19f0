#pragma once

#include <QSslConfiguration>
#include <QString>

// The certificate and key of `waga serve --cert --key`, checked as the
// server starts rather than at a client's first handshake: both readable
// PEM, the key private to its owner (as the tokens file), unencrypted, and
// the key the one of the certificate. RSA, EC and Ed25519 keys are taken:
// the key is read by OpenSSL itself and handed to Qt as a native key, as
// Qt's own reader of Qt 6.4 knows no Ed25519.
bool load_tls_files(const QString &cert_path, const QString &key_path, QSslConfiguration *config,
                    QString *error);
