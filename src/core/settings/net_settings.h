#pragma once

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
NetSettings net_settings_load(const QString &path);
