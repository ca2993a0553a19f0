/*
 * Runs the built program's serve command as a child process on loopback port 0, learns the real
 * scheme and port from the address it prints, and sends it GET requests that block in a local
 * event loop. start writes a tokens file and hands over to start_with, which must succeed before
 * get or get_with, since both build their URLs from the scheme and port it captured. The
 * destructor ends a server still running. waga_report runs the report command in a folder and
 * returns its standard output.
 */
#pragma once

// `waga serve` started as the program itself on a free port of loopback,
// and requests to it over real HTTP, for the tests and the benchmark.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

inline QString waga_program()
{
    return qEnvironmentVariable("WAGA_BINARY_DIR") + "/src/waga";
}

struct HttpAnswer
{
    int status = 0; // 0: no answer
    QByteArray body;
    QByteArray content_type;
    QByteArray retry_after;
    QByteArray etag;

    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

class ServeProcess
{
public:
    static constexpr const char *kToken = "k3Jx9-test-token-0123456789";

    // Writes the tokens file (owner only) into `workdir` and starts the
    // server there; false, with its words in `output()`, when it did not
    // come up.
    bool start(const QString &workdir, const QStringList &extra = {})
    {
        const QString tokens = QDir(workdir).filePath("waga-serve.tokens");
        QFile file(tokens);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        // Each line of the tokens file holds a token, a space and a label.
        file.write(QByteArray(kToken) + " office\n");
        file.close();
        // The permissions are narrowed after the file is written and closed, to owner read and
        // write.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return start_with(workdir, QStringList{"--tokens", tokens} + extra);
    }

    bool start_with(const QString &workdir, const QStringList &args)
    {
        process_.setWorkingDirectory(workdir);
        // Port 0 lets the system choose a free port, so runs side by side do not collide; the
        // chosen one is read back from the output.
        process_.start(waga_program(), QStringList{"serve", "--listen", "127.0.0.1:0"} + args);
        static const QRegularExpression line(R"((https?)://127\.0\.0\.1:(\d+)/)");
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 30000) {
            // Stops early only when 200 ms passed without output and the process has exited;
            // otherwise it keeps collecting standard output until the address appears or 30
            // seconds pass.
            if (!process_.waitForReadyRead(200) && process_.state() == QProcess::NotRunning)
                break;
            output_ += process_.readAllStandardOutput();
            const auto m = line.match(QString::fromUtf8(output_));
            if (m.hasMatch()) {
                scheme_ = m.captured(1);
                port_ = m.captured(2).toInt();
                return true;
            }
        }
        // On failure the process is given time to exit, so that output() holds its last words.
        process_.waitForFinished(5000);
        output_ += process_.readAll();
        return false;
    }

    ~ServeProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            // Terminate first, and kill only when it has not exited within five seconds.
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished();
            }
        }
    }

    // Standard error is not read in start_with, so it is added here on each call.
    QByteArray output() { return output_ + process_.readAllStandardError(); }
    QProcess &process() { return process_; }
    int port() const { return port_; }
    QString scheme() const { return scheme_; }

    HttpAnswer get(const QString &path_and_query, const QByteArray &token = kToken)
    {
        return get_with(path_and_query, {}, token);
    }

    HttpAnswer get_with(const QString &path_and_query,
                        const QList<std::pair<QByteArray, QByteArray>> &headers,
                        const QByteArray &token = kToken)
    {
        QNetworkRequest request(QUrl(
            QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme_).arg(port_).arg(path_and_query)));
        // An empty token sends no Authorization header, which lets a test make a request without a
        // login.
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        // These headers are set after Authorization, so one named Authorization replaces the
        // bearer token.
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply *reply = network_.get(request);
        // The tests' certificates are their own, made for the run.
        if (scheme_ == QLatin1String("https"))
            reply->ignoreSslErrors();
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Waiting is capped at two minutes; a reply without a status attribute leaves status at 0.
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        HttpAnswer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = reply->readAll();
        a.content_type = reply->rawHeader("Content-Type");
        a.retry_after = reply->rawHeader("Retry-After");
        a.etag = reply->rawHeader("ETag");
        // The reply is deleted when control next returns to an event loop, not at once.
        reply->deleteLater();
        return a;
    }

private:
    QProcess process_;
    QByteArray output_;
    int port_ = 0;
    QString scheme_ = QStringLiteral("http");
    QNetworkAccessManager network_;
};

// `waga report` of the same folder: its bytes on standard output.
inline QByteArray waga_report(const QString &workdir, const QStringList &args, int *exit_code)
{
    QProcess p;
    p.setWorkingDirectory(workdir);
    p.start(waga_program(), QStringList{"report"} + args);
    // Five-minute cap; a killed run ends abnormally, so the check below reports its exit code as
    // -1.
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
    }
    *exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}
