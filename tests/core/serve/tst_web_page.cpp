/*
 * Checks the built-in manager page: every file listed by web_page_paths() is non-empty and refers
 * to no other server, all of them together stay under 300 KiB, and an unknown path gives empty
 * bytes. It then serves the page through an ApiServer with one token loaded and fetches each path
 * without a token, expecting the same bytes, status 200 and a UTF-8 content type, while an API
 * route still answers 401.
 */
#include "core/serve/api_server.h"
#include "core/serve/web_page.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The manager's page: small enough for a phone on a slow line, everything
// from the program itself, and open before a token is known (it holds no
// data) while the API behind it is not.
class TestWebPage : public QObject
{
    Q_OBJECT

private slots:
    void is_small_and_self_contained();
    void is_served_without_a_token();
};

void TestWebPage::is_small_and_self_contained()
{
    qint64 total = 0;
    for (const QString &path : web_page_paths()) {
        const QByteArray bytes = web_page_file(path);
        QVERIFY2(!bytes.isEmpty(), qPrintable(path));
        total += bytes.size();
        // No address of another server: no scheme, no protocol-relative
        // link. The SVG namespace is a name, never fetched.
        const QString text =
            QString::fromUtf8(bytes).remove(QStringLiteral("http://www.w3.org/2000/svg"));
        const QRegularExpression elsewhere(
            QStringLiteral("(https?://|(src|href)\\s*=\\s*[\"']//|url\\()"));
        QVERIFY2(!text.contains(elsewhere), qPrintable(path));
    }
    // 300 * 1024 is 307200 bytes for all files together.
    QVERIFY2(total < 300 * 1024, qPrintable(QString::number(total)));
    QCOMPARE(web_page_file(QStringLiteral("/nothing.js")), QByteArray());
}

void TestWebPage::is_served_without_a_token()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("tokens")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("0123456789abcdefXYZ kierownik\n");
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    AccessTokens tokens;
    QCOMPARE(tokens.load(file.fileName()), QString());
    ApiServer server(tokens, RateLimit{});
    add_web_page_routes(server);
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    QVERIFY(port != 0);

    QNetworkAccessManager network;
    // Runs a local event loop until the reply finishes, so each request completes before the next,
    // then fills status and content type.
    auto get = [&](const QString &path, int *status, QByteArray *type) {
        QNetworkReply *reply = network.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path))));
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        *type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    };
    int status = 0;
    QByteArray type;
    for (const QString &path : web_page_paths()) {
        QCOMPARE(get(path, &status, &type), web_page_file(path));
        QCOMPARE(status, 200);
        QVERIFY2(type.endsWith("; charset=utf-8"), type.constData());
    }
    get(QStringLiteral("/api/v1/weighings"), &status, &type);
    // No token was sent, so the API refuses the request.
    QCOMPARE(status, 401);
}

QTEST_GUILESS_MAIN(TestWebPage)
#include "tst_web_page.moc"
