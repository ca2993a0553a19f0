#include "bdo/bdo_module.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// The paths below the interface's root.
constexpr char kTokenPath[] = "/WasteRegister/v1/Auth/generateEupAccessToken";
constexpr char kSearchPath[] = "/WasteRegister/WasteTransferCard/v1/Kpok/receiver/search";
constexpr char kConfirmPath[] =
    "/WasteRegister/WasteTransferCard/v1/Kpok/assign/receiveconfirmation";
// The state of a card whose receipt the site is to confirm.
constexpr char kAwaitingReceipt[] = "CONFIRMATION_GENERATED";
constexpr int kPageSize = 50;
constexpr int kMostPages = 40;

QUrl below(const QUrl &root, const char *path)
{
    QUrl url = root;
    QString p = url.path();
    while (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    url.setPath(p + QLatin1String(path));
    return url;
}

QString first_text(const QJsonObject &o, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const QJsonValue v = o.value(QLatin1String(name));
        if (v.isString())
            return v.toString();
        if (v.isDouble())
            return QString::number(v.toDouble(), 'f', 0);
    }
    return {};
}

// The database's words from an answer's body: its message, the errors it
// lists, or the body itself.
QString words_of(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject()) {
        const QJsonObject o = doc.object();
        QStringList words;
        for (const char *name : {"message", "Message", "title", "detail", "error"})
            if (o.value(QLatin1String(name)).isString())
                words << o.value(QLatin1String(name)).toString();
        const QJsonValue errors = o.value(QLatin1String("errors"));
        if (errors.isArray())
            for (const QJsonValue &e : errors.toArray())
                words << (e.isObject() ? first_text(e.toObject(), {"message", "Message"})
                                       : e.toString());
        words.removeAll(QString());
        if (!words.isEmpty())
            return words.join(QStringLiteral("; "));
    }
    return QString::fromUtf8(body.left(500)).trimmed();
}

BdoAnswer exchange(const QByteArray &verb, const QUrl &url, const QString &token,
                   const QJsonObject &body, int timeout_ms, QJsonDocument *answer)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setTransferTimeout(timeout_ms);
    // A manager of the call's own: calls come from the worker's thread, and a
    // manager kept per thread outlives the thread's event dispatcher.
    QNetworkAccessManager network;
    QNetworkReply *reply = network.sendCustomRequest(
        request, verb, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline.start(timeout_ms);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray data = reply->readAll();
    const QString failure = reply->errorString();
    reply->deleteLater();
    BdoAnswer a;
    if (status >= 200 && status < 300) {
        *answer = QJsonDocument::fromJson(data);
        a.kind = BdoAnswer::Done;
    } else if (status == 401 || status == 403) {
        a.kind = BdoAnswer::Unauthorised;
        a.words = words_of(data);
    } else if (status >= 400 && status < 500 && status != 408 && status != 429) {
        a.kind = BdoAnswer::Refused;
        a.words = words_of(data);
        if (a.words.isEmpty())
            a.words = QStringLiteral("HTTP %1").arg(status);
    } else {
        a.kind = BdoAnswer::Unreachable;
        a.words = status ? QStringLiteral("HTTP %1 %2").arg(status).arg(words_of(data))
                         : QString::fromUtf8("BDO nie odpowiada: %1").arg(failure);
    }
    return a;
}

} // namespace

BdoAnswer BdoModule::token(const QUrl &root, const QString &client_id, const QString &secret,
                           const QString &place_id, int timeout_ms)
{
    QJsonDocument doc;
    BdoAnswer a = exchange("POST", below(root, kTokenPath), {},
                           {{QStringLiteral("clientId"), client_id},
                            {QStringLiteral("clientSecret"), secret},
                            {QStringLiteral("eupId"), place_id}},
                           timeout_ms, &doc);
    if (a.kind != BdoAnswer::Done)
        return a;
    a.token = first_text(doc.object(), {"AccessToken", "accessToken", "access_token"});
    if (a.token.isEmpty())
        return {BdoAnswer::Unreachable, QString::fromUtf8("BDO nie dało tokenu dostępu"), {}, {}};
    return a;
}

BdoAnswer BdoModule::awaiting_receipt(const QUrl &root, const QString &token, int timeout_ms)
{
    BdoAnswer all{BdoAnswer::Done, {}, {}, {}};
    for (int page = 1; page <= kMostPages; ++page) {
        QJsonDocument doc;
        const BdoAnswer a = exchange(
            "POST", below(root, kSearchPath), token,
            {{QStringLiteral("paginationParameters"),
              QJsonObject{{QStringLiteral("page"), page}, {QStringLiteral("pageSize"), kPageSize}}},
             {QStringLiteral("cardStatusCodeNames"), QLatin1String(kAwaitingReceipt)}},
            timeout_ms, &doc);
        if (a.kind != BdoAnswer::Done)
            return a;
        const QJsonObject o = doc.object();
        for (const QJsonValue &v : o.value(QLatin1String("items")).toArray()) {
            const QJsonObject item = v.toObject();
            BdoCard card;
            card.id = first_text(item, {"kpokId", "kpoId"});
            card.number = first_text(item, {"cardNumber"});
            card.sender = first_text(item, {"senderName"});
            card.sender_nip = first_text(item, {"senderNip"});
            card.registration = first_text(item, {"vehicleRegNumber"});
            card.waste_code = first_text(item, {"wasteCode", "wasteCodeAndDescription"});
            card.planned = QDate::fromString(
                first_text(item, {"plannedTransportTime", "transportTime"}).left(10), Qt::ISODate);
            if (!card.id.isEmpty())
                all.cards << card;
        }
        if (!o.value(QLatin1String("hasNextPage")).toBool())
            break;
    }
    return all;
}

BdoAnswer BdoModule::confirm(const QUrl &root, const QString &token,
                             const BdoConfirmation &confirmation, int timeout_ms)
{
    QJsonDocument doc;
    return exchange("PUT", below(root, kConfirmPath), token,
                    {{QStringLiteral("kpokId"), confirmation.card_id},
                     {QStringLiteral("correctedWasteMass"), confirmation.mass_mg},
                     {QStringLiteral("remarks"), confirmation.remarks}},
                    timeout_ms, &doc);
}
