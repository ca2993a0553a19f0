#pragma once

// The stand-in of the national waste database (tests/bdo/bdo_standin.py) as
// the tests and the benchmark start, stop and read it.

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>

#include <memory>

inline QJsonObject standin_card(const QString &id, const QString &sender,
                                const QString &registration, const QString &code,
                                const QDate &planned,
                                const QString &state = QStringLiteral("CONFIRMATION_GENERATED"))
{
    return {{QStringLiteral("kpokId"), id},
            {QStringLiteral("cardNumber"), QStringLiteral("KPOK/%1/2026").arg(id)},
            {QStringLiteral("senderName"), sender},
            {QStringLiteral("vehicleRegNumber"), registration},
            {QStringLiteral("wasteCode"), code},
            {QStringLiteral("plannedTransportTime"), planned.toString(Qt::ISODate) + "T08:00:00"},
            {QStringLiteral("cardStatusCodeName"), state}};
}

// The same card as a KPO, a transfer card of waste in general: its id in
// "kpoId", its number "KPO/...".
inline QJsonObject as_kpo(QJsonObject card)
{
    const QString id = card.take(QStringLiteral("kpokId")).toString();
    card.insert(QStringLiteral("kpoId"), id);
    card.insert(QStringLiteral("cardNumber"), QStringLiteral("KPO/%1/2026").arg(id));
    return card;
}

class BdoStandIn
{
public:
    // The credentials the stand-in takes.
    static QString client_id() { return QStringLiteral("waga-test"); }
    static QString client_secret() { return QStringLiteral("sekret-testowy"); }

    BdoStandIn(const QString &dir, const QJsonArray &cards, double token_life_s = 3600)
        : dir_(dir), token_life_s_(token_life_s)
    {
        QFile f(cards_path());
        if (f.open(QIODevice::WriteOnly))
            f.write(QJsonDocument(cards).toJson());
    }
    ~BdoStandIn() { stop(); }

    // Switches of the stand-in for its next start ("--lose-answer", "k1", ...).
    void set_options(const QStringList &options) { options_ = options; }

    // On `port`, or on a free one the first time.
    bool start()
    {
        launch();
        if (!process_->waitForStarted(10000))
            return false;
        while (!process_->canReadLine())
            if (!process_->waitForReadyRead(10000))
                return false;
        port_ = process_->readLine().trimmed().toInt();
        return port_ > 0;
    }
    // Started again on its port without waiting for it to listen: a
    // benchmark's probe of the event loop must not measure the start.
    void restart_in_background() { launch(); }
    void stop()
    {
        if (!process_)
            return;
        process_->kill();
        process_->waitForFinished(5000);
        process_.reset();
    }

    QUrl root() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(port_)); }

    // The lines of its log of `kind` ("token", "put": every receive
    // confirmation that came in, taken or not, {"card", "id"}; "confirm": those
    // taken, {"card": "KPO" or "KPOK", "id", "mass", "remarks"}), oldest first.
    QList<QJsonObject> log(const QString &kind) const
    {
        QList<QJsonObject> entries;
        QFile f(log_path());
        if (!f.open(QIODevice::ReadOnly))
            return entries;
        while (!f.atEnd()) {
            const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
            if (o.value(QStringLiteral("kind")).toString() == kind)
                entries << o;
        }
        return entries;
    }

private:
    void launch()
    {
        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{qEnvironmentVariable("WAGA_SOURCE_DIR") +
                                  QStringLiteral("/tests/bdo/bdo_standin.py"),
                              QStringLiteral("--port"),
                              QString::number(port_),
                              QStringLiteral("--cards"),
                              cards_path(),
                              QStringLiteral("--log"),
                              log_path(),
                              QStringLiteral("--token-life"),
                              QString::number(token_life_s_)};
        process_->start(QStringLiteral("python3"), arguments + options_);
    }

    QString cards_path() const { return QDir(dir_).filePath(QStringLiteral("karty.json")); }
    QString log_path() const { return QDir(dir_).filePath(QStringLiteral("log.jsonl")); }

    QString dir_;
    double token_life_s_;
    QStringList options_;
    int port_ = 0;
    std::unique_ptr<QProcess> process_;
};
