// The API's description is kept true: every route the server answers, on a
// data folder or over the remote log's sites, is in it, and it names no
// route the server does not have.
#include "core/serve/api_server.h"
#include "core/serve/remote_weighings.h"
#include "core/serve/serve_routes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

class ApiRoutesTest : public QObject
{
    Q_OBJECT

private slots:
    void description_names_every_route();
};

void ApiRoutesTest::description_names_every_route()
{
    ApiServer server{AccessTokens(), RateLimit()};
    add_serve_routes(server, ServeData());
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(openapi_document(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QVERIFY(doc.object().value("openapi").toString().startsWith("3."));

    ApiServer remote_server{AccessTokens(), RateLimit()};
    RemoteWeighings remote(QString{});
    add_remote_serve_routes(remote_server, &remote, nullptr);
    const QStringList routes = server.api_patterns() + remote_server.api_patterns();
    QVERIFY(routes.contains("/api/v1/weighings"));
    const QStringList described = doc.object().value("paths").toObject().keys();
    const QSet<QString> served(routes.begin(), routes.end());
    const QSet<QString> documented(described.begin(), described.end());
    QCOMPARE(served - documented, QSet<QString>());
    QCOMPARE(documented - served, QSet<QString>());
    // Each documented path says what it answers.
    for (const QString &path : described) {
        const QJsonObject get =
            doc.object().value("paths").toObject().value(path).toObject().value("get").toObject();
        QVERIFY2(get.value("responses").toObject().contains("200"), qPrintable(path));
        QVERIFY2(get.value("responses").toObject().contains("401"), qPrintable(path));
    }
}

QTEST_GUILESS_MAIN(ApiRoutesTest)
#include "tst_api_routes.moc"
