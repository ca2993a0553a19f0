#pragma once

#include "core/print/owner_data.h"
#include "core/wastecards/waste_month.h"
#include "core/workbooks/office_suite.h"

#include <QList>
#include <QString>

// The waste record card (one material, one year: what came in and went out
// each month) and the waste transfer card (one client, material and month:
// the parties, the carrier and the quantities, by vehicle or in one row),
// each as the cells an office suite writes into a copy of its form.

// A card's file name with the characters that a file system or the office
// suite would refuse (! / \ ? > < , " ' :) turned into "@".
QString card_safe_name(const QString &name);

// "KEO_<year>_<material code>.xls".
QString record_card_file_name(int year, const QString &material_code);
// "KPO_<year>-<month>_<client code>_<material code>.xls"; "KPOz_" for a card
// without the split by vehicles.
QString transfer_card_file_name(int year, int month, const QString &client_code,
                                const QString &material_code, bool aggregated);
// The folder of a client's transfer cards inside the target folder.
QString transfer_card_folder_name(const QString &client_name);

// The error for a form that is not in the data folder.
QString card_template_missing_text(const QString &template_path);

// What every card of a batch shares.
struct CardSigner
{
    OwnerData owner;
    QString operator_name; // who signs the record card's months
};

// The twelve months of a record card's year, January first.
using WasteYear = QList<WasteMonth>;

struct RecordCard
{
    QString material_code;
    QString material_name;
    int year = 0;
};

// The cells of a record card; the month rows are 22 (January) to 33.
OfficeFill record_card_fill(const RecordCard &card, const WasteYear &year, const CardSigner &signer,
                            const QString &template_path, const QString &target_path);

struct TransferCard
{
    QString client_code;
    QString client_name; // as the client list shows it
    QString material_code;
    int year = 0;
    int month = 0;
    bool aggregated = false; // one row for all vehicles
    int number = 0;
};

// The cells of a transfer card. The vehicles take rows 18 onwards, each
// below the form's row 18 a copy of it.
OfficeFill transfer_card_fill(const TransferCard &card, const WasteMonth &month,
                              const CardSigner &signer, const QString &template_path,
                              const QString &target_path);

// A client of the transfer-card list: its code once, with the short name and
// name of its first loading or unloading of the month.
struct CardClient
{
    QString code;
    QString shortname;
    QString name;
};
// Sorted by name without regard to case.
QList<CardClient> card_clients(const WasteMonth &month);
// Whether the client's code, short name or name holds the search text
// (capitals, the Polish letters included).
bool card_client_matches(const CardClient &client, const QString &search);
// The material codes of a client's weighings of the month, each once, in
// the order they first occur: one transfer card each.
QStringList card_materials_of(const WasteMonth &month, const QString &client_code);
