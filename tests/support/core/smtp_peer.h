/*
 * Runs a Python SMTP script as a child process on a loopback port, with TLS from a certificate
 * such as make_certificate produces and a fixed login, and reads back the messages it saved as
 * .eml files in a temporary folder. free_port chooses the port given to the SmtpServer
 * constructor; start launches the script and waits for it to print "ready"; messages and count
 * read the folder; stop or the destructor ends the process.
 */
#pragma once

// An SMTP server on loopback for the mail tests and benchmarks: Python's
// aiosmtpd (tests/mail/smtp_server.py, run by Debian's /usr/bin/python3,
// which has the package), with TLS, a login, and each message it takes kept
// as a file. $WAGA_SOURCE_DIR names the tree the script is in.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

namespace smtp_peer {

// The login handed to the script; tests log in with these same values.
inline const QString kUser = QStringLiteral("waga@stacja.example");
inline const QString kPassword = QStringLiteral("tajne;haslo");

inline int free_port()
{
    // Listening on port 0 makes the system choose a free port, which is released when probe goes
    // out of scope; a failed listen gives 0.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class SmtpServer
{
public:
    SmtpServer(const QString &cert, const QString &key, int port)
        : cert_(cert), key_(key), port_(port)
    {
    }
    ~SmtpServer() { stop(); }

    bool start(bool implicit_tls, const QStringList &extra = {})
    {
        const QString script =
            qEnvironmentVariable("WAGA_SOURCE_DIR") + QStringLiteral("/tests/mail/smtp_server.py");
        // Only standard output is captured, so the "ready" line is read from it, while the
        // script's errors go to the test's own standard error.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(
            QStringLiteral("/usr/bin/python3"),
            QStringList{script, QStringLiteral("--port"), QString::number(port_),
                        QStringLiteral("--cert"), cert_, QStringLiteral("--key"), key_,
                        QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword,
                        QStringLiteral("--dir"), dir_.path(), QStringLiteral("--tls"),
                        implicit_tls ? QStringLiteral("implicit") : QStringLiteral("starttls")} +
                extra);
        if (!process_.waitForStarted(10000))
            return false;
        // Every chunk that arrives within 10 seconds is checked for "ready"; start returns false
        // once the script stays silent for 10 seconds or exits, and the marker must arrive within
        // a single chunk.
        while (process_.waitForReadyRead(10000))
            if (process_.readAll().contains("ready"))
                return true;
        return false;
    }
    void stop()
    {
        // Returns at once when nothing runs, so the destructor's call after an explicit stop does
        // nothing.
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        // Terminate first, kill only when ten seconds pass without exit.
        if (!process_.waitForFinished(10000))
            process_.kill();
        process_.waitForFinished(10000);
    }
    QList<QByteArray> messages() const
    {
        QList<QByteArray> out;
        const QDir dir(dir_.path());
        // Sorting by file name fixes the order in which the saved messages come back.
        for (const QString &name :
             dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                out << f.readAll();
        }
        return out;
    }
    int count() const
    {
        // Counts the files without reading them.
        return int(QDir(dir_.path()).entryList({QStringLiteral("*.eml")}, QDir::Files).size());
    }
    int port() const { return port_; }

private:
    QString cert_, key_;
    int port_;
    QTemporaryDir dir_;
    QProcess process_;
};

// A self-signed certificate for 127.0.0.1 and its key, made by openssl.
inline bool make_certificate(const QString &cert, const QString &key)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                   key, QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("2"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // True only when openssl ran within a minute, exited normally and returned 0.
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit &&
           openssl.exitCode() == 0;
}

} // namespace smtp_peer
