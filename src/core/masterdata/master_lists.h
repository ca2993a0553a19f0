#pragma once

#include "core/masterdata/client_record.h"
#include "core/masterdata/material_record.h"
#include "core/store/data_folder.h"
#include "core/store/result.h"
#include "core/store/text_file.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The rows of the clients, materials and vehicles windows, read fresh from
// their files. A non-empty filter (already in capitals) keeps only the lines
// that contain it anywhere (master_filter_match). Every row keeps the line it
// came from, so that an edit or a delete finds exactly that line again.

// The key whose byte order is the order of list_text_compare: letters a to z
// without regard to case, every other character by its Windows-1250 code.
// Sorting tens of thousands of rows by precomputed keys keeps the windows
// responsive.
QByteArray list_sort_key(const QString &text);

struct ClientRow
{
    client_record client;
    QString line;
};
// Sorted by name.
Result read_client_rows(const QString &path, const QString &filter, QList<ClientRow> *rows);
// The list's columns: code, short name, name, address, telephone, NIP, REGON.
constexpr int kClientColumns = 7;
QString client_cell(const client_record &client, int column);
QStringList client_cells(const client_record &client);

enum class StockState
{
    Normal,
    BelowZero, // stock below 0
    AtMinimum  // stock not above the warning level
};
StockState stock_state(const m_record &material);

struct MaterialRow
{
    m_record material;
    StockState state = StockState::Normal;
    QString line;
};
enum class MaterialColumn
{
    Icon = 0,
    Observed,
    Code,
    Name,
    PriceNet,
    Vat,
    PriceGross,
    Minimum,
    Stock,
    CardCode,
    Count
};
// Sorted by name. A line with a field that should hold a number and does not
// is listed with 0 there and reported in `problems` (file and line).
Result read_material_rows(const QString &path, const QString &filter, QList<MaterialRow> *rows,
                          QList<StoreError> *problems = nullptr);
// The list's cells (the icon column empty); numbers with ".". A list shows
// only some rows at a time, so cells are made when asked for.
QString material_cell(const m_record &material, MaterialColumn column, int decimals);
QStringList material_cells(const m_record &material, int decimals);

enum class VehicleColumn
{
    Registry = 0,
    Driver,
    ClientCode,
    ClientShortname,
    ClientName,
    ClientAddress,
    ClientNip,
    ClientRegon,
    Tare,
    TareTime,
    Card,
    Count
};
struct VehicleRow
{
    QString line;
    QString tare; // mass text; 0 when none is stored
    QString tare_time;

    QString cell(VehicleColumn column) const;
    QStringList cells() const; // the list's eleven columns
};
// Sorted by registration. The tare is that of the vehicle without a trailer
// (pojazdy_tara.txt is read once for the whole list). Failed, with no rows,
// when either file is there but cannot be read.
Result read_vehicle_rows(const DataFolder &data, const QString &filter, int decimals,
                         QList<VehicleRow> *rows);
