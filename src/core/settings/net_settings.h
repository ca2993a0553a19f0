#pragma once

#include "core/store/result.h"

#include <QString>

// Network settings of `konfig_net.txt`, held for the run. No connection is
// opened to these addresses; the file's presence in the data folder is what
// marks the folder as shared (the main window then watches it).
struct NetSettings
{
    QString server_dir = QStringLiteral("\\\\serwer\\waga\\");
    QString server_address = QStringLiteral("192.168.1.1");
    int server_port = 2222;
    QString client_address1 = QStringLiteral("192.168.1.1");
    QString client_address2 = QStringLiteral("192.168.1.1");
    QString client_address3 = QStringLiteral("192.168.1.1");
    bool file_present = false;
};

// Missing file, missing keys and unreadable values give the defaults.
// `read` (when given) is Failed when the file is there but cannot be read:
// the folder must not then be taken for one that is not shared.
NetSettings net_settings_load(const QString &path, Result *read = nullptr);
