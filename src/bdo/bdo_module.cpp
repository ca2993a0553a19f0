#include "bdo/bdo_module.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <cstring>

namespace {

// The interface as its generated client's documentation describes it
// (SwaggerClient-php/docs of the public description; the model names are
// those files' names): paths below the interface's root, and the JSON names
// of the fields we send and read.
//
// Api/AuthApi.md, generateEupAccessToken: Model JwtRequest in, JwtAccessToken out.
constexpr char kTokenPath[] = "/WasteRegister/v1/Auth/generateEupAccessToken";

// One kind of card: its search as the receiver (Api/KpoApi.md
// searchKpoAsReceiver, Api/KpokApi.md searchKpokAsReceiver) and its receive
// confirmation (assignReceiveConfirmationToKpo, ...ToKpok), whose request
// names the card by the kind's own id field, as the search items do.
struct KindPaths
{
    const char *search;
    const char *confirm;
    const char *id_field;
};

KindPaths paths_of(BdoCard::Kind kind)
{
    if (kind == BdoCard::Kpo)
        return {"/WasteRegister/WasteTransferCard/v1/Kpo/receiver/search",
                "/WasteRegister/WasteTransferCard/v1/Kpo/assign/receiveconfirmation", "kpoId"};
    return {"/WasteRegister/WasteTransferCard/v1/Kpok/receiver/search",
            "/WasteRegister/WasteTransferCard/v1/Kpok/assign/receiveconfirmation", "kpokId"};
}

// kBdoAwaitingReceipt: the code name of the state "Potwierdzenie
// wygenerowane", the one whose card the receiver confirms (the confirmation
// moves it to "Potwierdzenie przejęcia"). The description lists no code
// names (they come from GET /WasteRegister/v1/CardStatus); this one is the
// state's name as its paths spell it (confirmationgenerated,
// promote...ToConfirmationGenerated).
constexpr const char *kAwaitingReceipt = kBdoAwaitingReceipt;
// Model CollectionsPage: "min 1, max 50" results a page.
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

QString text_of(const QJsonObject &o, const char *name)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'f', 0);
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
                words << (e.isObject() ? e.toObject().value(QLatin1String("message")).toString()
                                       : e.toString());
        words.removeAll(QString());
        if (!words.isEmpty())
            return words.join(QStringLiteral("; "));
    }
    return QString::fromUtf8(body.left(500)).trimmed();
}

// A request's body that can be read once only. The network access manager
// sends a request again by itself, a PUT too, when the connection closes
// before the answer; to do that it reads the body anew from its start, which
// this body refuses, so the request ends with ContentReSendError instead of
// reaching the database twice.
class BodyReadOnce : public QIODevice
{
public:
    explicit BodyReadOnce(const QByteArray &data) : data_(data) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    bool seek(qint64) override { return false; }
    qint64 bytesAvailable() const override
    {
        return data_.size() - at_ + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *to, qint64 most) override
    {
        const qint64 n = qMin(most, qint64(data_.size()) - at_);
        memcpy(to, data_.constData() + at_, size_t(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 at_ = 0;
};

// Errors by which nothing of the request reached the database.
bool nothing_sent(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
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
    const QByteArray data = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // A search may be asked again at will; a PUT changes the card, so it is
    // sent once and its body is not kept where the manager could read it
    // again. HTTP/1.1 only: the way it sends again is the one above.
    const bool once = verb == "PUT";
    BodyReadOnce once_body(data);
    if (once) {
        request.setHeader(QNetworkRequest::ContentLengthHeader, data.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    }
    // A manager of the call's own: calls come from the worker's thread, and a
    // manager kept per thread outlives the thread's event dispatcher.
    QNetworkAccessManager network;
    QNetworkReply *reply = once ? network.sendCustomRequest(request, verb, &once_body)
                                : network.sendCustomRequest(request, verb, data);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline.start(timeout_ms);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply is closed: nothing to read.
    const QByteArray got = reply->isOpen() ? reply->readAll() : QByteArray();
    const QString failure = reply->errorString();
    const QNetworkReply::NetworkError error = reply->error();
    reply->deleteLater();
    BdoAnswer a;
    a.words = words_of(got);
    if (a.words.isEmpty() && status)
        a.words = QStringLiteral("HTTP %1").arg(status);
    if (status >= 200 && status < 300) {
        *answer = QJsonDocument::fromJson(got);
        a.kind = BdoAnswer::Done;
        a.words.clear();
    } else if (status == 401) {
        a.kind = BdoAnswer::Unauthorised;
    } else if (status == 403) {
        a.kind = BdoAnswer::Forbidden;
    } else if (status == 408 || status == 429) {
        // Said before it did anything: too slow a request, too many.
        a.kind = BdoAnswer::Unreachable;
    } else if (status >= 400 && status < 500) {
        a.kind = BdoAnswer::Refused;
    } else if (status) {
        // A server error may come after the work was done.
        a.kind = BdoAnswer::NoAnswer;
        a.words = QStringLiteral("HTTP %1 %2").arg(status).arg(words_of(got)).trimmed();
    } else {
        a.kind = nothing_sent(error) ? BdoAnswer::Unreachable : BdoAnswer::NoAnswer;
        a.words = QString::fromUtf8("BDO nie odpowiada: %1").arg(failure);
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
    a.token = text_of(doc.object(), "accessToken");
    if (a.token.isEmpty())
        return {BdoAnswer::Unreachable, QString::fromUtf8("BDO nie dało tokenu dostępu"), {}, {}};
    return a;
}

namespace {

// One kind's cards, page by page: those awaiting receipt, or (with `wanted`)
// the one card of that id in whatever state. The search's request
// (Model ...SearchKpoAsReceiverRequest, ...SearchKpokAsReceiverRequest)
// pages through paginationParameters (Model CollectionsPaginationParameters)
// and its page (Model CollectionsPage: index, size); the answer (Model
// CollectionsPaginatedPage1...AsReceiverSearchResultDto...) says whether a
// next page follows. Items: Model ...KpoAsReceiverSearchResultDto and
// ...KpokAsReceiverSearchResultDto.
BdoAnswer search(const QUrl &root, const QString &token, BdoCard::Kind kind, int timeout_ms,
                 const QString &wanted, QList<BdoCard> *cards)
{
    const KindPaths paths = paths_of(kind);
    for (int page = 1; page <= kMostPages; ++page) {
        QJsonDocument doc;
        const QJsonObject pagination{
            {QStringLiteral("page"),
             QJsonObject{{QStringLiteral("index"), page}, {QStringLiteral("size"), kPageSize}}}};
        QJsonObject request{{QStringLiteral("paginationParameters"), pagination}};
        if (wanted.isEmpty())
            request.insert(QStringLiteral("cardStatusCodeNames"), QLatin1String(kAwaitingReceipt));
        const BdoAnswer a =
            exchange("POST", below(root, paths.search), token, request, timeout_ms, &doc);
        if (a.kind != BdoAnswer::Done)
            return a;
        const QJsonObject o = doc.object();
        for (const QJsonValue &v : o.value(QLatin1String("items")).toArray()) {
            const QJsonObject item = v.toObject();
            BdoCard card;
            card.kind = kind;
            card.id = text_of(item, paths.id_field);
            card.status = text_of(item, "cardStatusCodeName");
            // A card in another state is not one to confirm, whatever the
            // search let through.
            if (card.id.isEmpty() ||
                (wanted.isEmpty() ? card.status != QLatin1String(kAwaitingReceipt)
                                  : card.id != wanted))
                continue;
            card.number = text_of(item, "cardNumber");
            card.sender = text_of(item, "senderName");
            card.registration = text_of(item, "vehicleRegNumber");
            card.waste_code = text_of(item, "wasteCode");
            card.planned =
                QDate::fromString(text_of(item, "plannedTransportTime").left(10), Qt::ISODate);
            cards->append(card);
            if (!wanted.isEmpty())
                return {BdoAnswer::Done, {}, {}, {}};
        }
        if (!o.value(QLatin1String("hasNextPage")).toBool())
            break;
    }
    return {BdoAnswer::Done, {}, {}, {}};
}

} // namespace

BdoAnswer BdoModule::awaiting_receipt(const QUrl &root, const QString &token, int timeout_ms)
{
    BdoAnswer all{BdoAnswer::Done, {}, {}, {}};
    for (const BdoCard::Kind kind : {BdoCard::Kpo, BdoCard::Kpok}) {
        const BdoAnswer a = search(root, token, kind, timeout_ms, {}, &all.cards);
        if (a.kind != BdoAnswer::Done)
            return a;
    }
    return all;
}

BdoAnswer BdoModule::confirm(const QUrl &root, const QString &token,
                             const BdoConfirmation &confirmation, int timeout_ms)
{
    // Model ...AssignReceiveConfirmationToKpoRequest and ...ToKpokRequest:
    // the card's id, the corrected mass (megagrams) and the remarks.
    const KindPaths paths = paths_of(confirmation.kind);
    QJsonDocument doc;
    return exchange("PUT", below(root, paths.confirm), token,
                    {{QLatin1String(paths.id_field), confirmation.card_id},
                     {QStringLiteral("correctedWasteMass"), confirmation.mass_mg},
                     {QStringLiteral("remarks"), confirmation.remarks}},
                    timeout_ms, &doc);
}

BdoAnswer BdoModule::card(const QUrl &root, const QString &token, BdoCard::Kind kind,
                          const QString &card_id, int timeout_ms)
{
    QList<BdoCard> found;
    BdoAnswer a = search(root, token, kind, timeout_ms, card_id, &found);
    a.cards = found;
    return a;
}
