#pragma once

#include "core/store/result.h"

#include "core/store/data_folder.h"

#include <QString>

// The weighbridge owner as printed at the top of the document and the ticket.
// It is fixed for an installation and kept in the data folder:
//   wlasciciel.txt  five lines (Windows-1250, CR LF): company name, address
//                   line 1, address line 2, place name, REGON; missing lines
//                   are empty texts
//   logo.png        the owner's logo (any size; drawn 200/600 inch high)
struct OwnerData
{
    QString company;
    QString address1;
    QString address2;
    QString place;
    QString regon;

    bool operator==(const OwnerData &) const = default;
};

inline QString owner_data_path(const DataFolder &data)
{
    return data.file(QStringLiteral("wlasciciel.txt"));
}

inline QString owner_logo_path(const DataFolder &data)
{
    return data.file(QStringLiteral("logo.png"));
}

// An installation without the file prints no owner: not an error. Failed
// only when the file exists and cannot be read.
Result load_owner_data(const DataFolder &data, OwnerData *owner);
