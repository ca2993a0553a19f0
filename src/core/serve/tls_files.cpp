/*
 * Checks a PEM certificate and key and loads them into a Qt TLS configuration, parsing with
 * OpenSSL and handing the key to Qt; each failure fills `error` with a Polish message and returns
 * false.
 */
#include "core/serve/tls_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslKey>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace {

bool read_file(const QString &path, QByteArray *bytes, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QString::fromUtf8("nie można odczytać %1: %2").arg(path, f.errorString());
        return false;
    }
    *bytes = f.readAll();
    return true;
}

// A key with a pass phrase is refused rather than asked for on a terminal
// no one watches.
int no_pass_phrase(char *, int, int, void *)
{
    return -1;
}

// These deleters free each OpenSSL object on every early return.
struct BioFree
{
    void operator()(BIO *b) const { BIO_free(b); }
};
struct X509Free
{
    void operator()(X509 *x) const { X509_free(x); }
};
struct KeyFree
{
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};

// Makes a read-only memory BIO over `bytes`; the caller's temporary unique_ptr frees it at the end
// of the full expression, after the PEM read returns, and `bytes` must outlive it.
std::unique_ptr<BIO, BioFree> memory_of(const QByteArray &bytes)
{
    return std::unique_ptr<BIO, BioFree>(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

} // namespace

bool load_tls_files(const QString &cert_path, const QString &key_path, QSslConfiguration *config,
                    QString *error)
{
    const QFile::Permissions open_to_others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // The permission check runs only on an existing key, and a missing one fails below at reading.
    // Any group or other read or write bit refuses it, so 0640 fails and 0600 passes.
    if (QFileInfo(key_path).exists() && (QFileInfo(key_path).permissions() & open_to_others)) {
        *error = QString::fromUtf8("plik klucza %1 mogą czytać lub zmieniać inni niż jego "
                                   "właściciel; zostaw dostęp tylko jemu: chmod 600 %1")
                     .arg(key_path);
        return false;
    }
    QByteArray cert_bytes, key_bytes;
    if (!read_file(cert_path, &cert_bytes, error) || !read_file(key_path, &key_bytes, error))
        return false;
    // The file may hold the chain after the site's own certificate.
    const QList<QSslCertificate> chain = QSslCertificate::fromData(cert_bytes, QSsl::Pem);
    // Only the first certificate is read here, the site's own, and it is the one matched against
    // the key.
    std::unique_ptr<X509, X509Free> own(
        PEM_read_bio_X509(memory_of(cert_bytes).get(), nullptr, no_pass_phrase, nullptr));
    if (chain.isEmpty() || !own) {
        *error = QString::fromUtf8("nie można odczytać certyfikatu %1 (PEM)").arg(cert_path);
        return false;
    }
    std::unique_ptr<EVP_PKEY, KeyFree> key(
        PEM_read_bio_PrivateKey(memory_of(key_bytes).get(), nullptr, no_pass_phrase, nullptr));
    if (!key) {
        *error = QString::fromUtf8("nie można odczytać klucza %1 (PEM, bez hasła; RSA, EC lub "
                                   "Ed25519)")
                     .arg(key_path);
        return false;
    }
    // A result of 1 means the key's public part matches the certificate.
    if (X509_check_private_key(own.get(), key.get()) != 1) {
        *error =
            QString::fromUtf8("klucz %1 nie należy do certyfikatu %2").arg(key_path, cert_path);
        return false;
    }
    // Qt takes the native key over and frees it.
    const QSslKey native(Qt::HANDLE(key.release()), QSsl::PrivateKey);
    if (native.isNull()) {
        *error = QString::fromUtf8("nie można użyć klucza %1").arg(key_path);
        return false;
    }
    *config = QSslConfiguration::defaultConfiguration();
    config->setLocalCertificateChain(chain);
    config->setPrivateKey(native);
    config->setPeerVerifyMode(QSslSocket::VerifyNone);
    return true;
}
