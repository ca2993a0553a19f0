#pragma once

#include "core/store/record.h"
#include "core/store/result.h"

#include "core/store/texts.h"

#include "core/station/station.h"
#include "core/store/store_error.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The three lists of the main window, built fresh from the data files.

// Open weighings: one row per line of plac.txt, each cell the field's text
// as stored: document number, registration, first time, first mass, client,
// material, net price, VAT, gross price, driver, remarks.
struct OpenRow
{
    QStringList cells;   // 11 cells, the document number first
    OpenWeighingKey key; // the weighing the row stands for
};
enum class OpenColumn
{
    Doc = 0,
    Registry,
    TimeIn,
    WeightIn,
    Client,
    Material,
    PriceNet,
    Vat,
    PriceGross,
    Driver,
    Info,
    Count
};

// Failed when plac.txt exists but cannot be read (the list then stays as it
// was); a missing file is an empty list. A line whose first mass does not
// read as a number ends the list.
Result read_open_rows(const Station &station, QList<OpenRow> *rows);

// Finished weighings of the last 25 months, at most `Ilosc_wazen_zakonczonych`
// of the newest, formatted for the list.
struct FinishedRow
{
    enum Icon
    {
        NoIcon = -1,
        Loading = 0,
        Unloading = 1,
        Single = 4
    };
    QStringList cells;       // 14 cells, the document number first
    FinishedWeighingKey key; // the weighing the row stands for
    Icon icon = NoIcon;
    QString month_file; // where the record lives
};
enum class FinishedColumn
{
    Doc = 0,
    Registry,
    TimeIn,
    TimeOut,
    WeightIn,
    WeightOut,
    WeightNet,
    Client,
    Material,
    PriceGross,
    TotalGross,
    Driver,
    Info,
    UpdateInfo,
    Count
};

struct FinishedList
{
    QList<FinishedRow> rows;
    bool complete = true; // false when a monthly file could not be opened
    // Unreadable lines met (the first of each file; the rest counted there).
    QList<StoreError> problems;
};

// `today` is the station's date: the months are counted back from it and,
// with `Wazenia_zakonczone_tylko_dzisiejsze`, only weighings first weighed on
// it are listed. Lines skipped because the list is full, or because they
// were first weighed on another day, are not parsed.
FinishedList read_finished_rows(const Station &station, const QDate &today);

// Materials marked as observed, with their state icon: below zero, at or
// below the minimum, or none.
struct ObservedRow
{
    enum State
    {
        Normal = -1,
        BelowZero = 0,
        AtMinimum = 1
    };
    QStringList cells; // icon column (empty), name, net price, VAT, gross price, stock, minimum
    State state = Normal;
};

Result read_observed_rows(const Station &station, QList<ObservedRow> *rows);

// Sorts by one column, ascending or descending, with list_text_compare.
template <typename Row> void sort_rows(QList<Row> &rows, int column, bool descending);

// The clipboard text of the open list from row `first` (from 0), at most
// 1000 rows: cells joined by tabs, CR LF after each row, and the masses and
// prices written with the system decimal separator for spreadsheets.
constexpr int kMaxCopiedRows = 1000;
QString open_rows_clipboard_text(const QList<OpenRow> &rows, int first, QChar decimal_separator);

// Column widths of the lists grow with their font size.
int list_column_width(int base_width, int font_size);
