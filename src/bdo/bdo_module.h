#pragma once

#include "core/bdo/bdo_client.h"

#include <QObject>

// The network module's one object: the national waste database's REST
// interface over HTTP. Loaded by QPluginLoader at the first use.
class BdoModule : public QObject, public BdoClient
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WAGA_BDO_CLIENT_IID)
    Q_INTERFACES(BdoClient)
public:
    BdoAnswer token(const QUrl &root, const QString &client_id, const QString &secret,
                    const QString &place_id, int timeout_ms) override;
    BdoAnswer awaiting_receipt(const QUrl &root, const QString &token, int timeout_ms) override;
    BdoAnswer confirm(const QUrl &root, const QString &token, const BdoConfirmation &confirmation,
                      int timeout_ms) override;
    BdoAnswer card(const QUrl &root, const QString &token, BdoCard::Kind kind,
                   const QString &card_id, int timeout_ms) override;
};
