#pragma once

#include <QString>

// A client (contractor) of klient.txt. Each text holds at most its capacity;
// longer texts in the file are cut on reading, and an edit writes the cut
// text back.
struct client_record
{
    static constexpr int kCodeWidth = 15;
    static constexpr int kNameWidth = 255;
    static constexpr int kShortnameWidth = 15;
    static constexpr int kAddressWidth = 255;
    static constexpr int kPhoneWidth = 15;
    static constexpr int kNipWidth = 13;
    static constexpr int kRegonWidth = 15;

    QString code;      // field 5
    QString name;      // field 1
    QString shortname; // field 3
    QString address;   // field 2
    QString phone;     // field 7
    QString nip;       // field 4
    QString regon;     // field 6

    bool operator==(const client_record &) const = default;
};

// Line fields: name, address, short name, NIP, code, REGON, telephone.
client_record client_line_parse(const QString &line);
QString client_line_format(const client_record &client);
void fit_client_texts(client_record *client);
