#pragma once

#include "core/store/data_folder.h"
#include "core/store/result.h"

#include <QList>
#include <QString>

#include <optional>

// The numbers of the transfer cards: per client and year, kept in the data
// folder in "<year>_kpo_num.txt", one line per issued card (month 1-12,
// client code, material code, number; TAB-separated). A line whose material
// is "zmiana_num" holds a number set by hand: the client's next card gets
// one more.
//
// Stations that share the folder may issue cards at the same moment, so a
// number is taken and recorded in one step under the data-folder lock
// (reserve_card_number), before the card is written, and given back when
// the card could not be written.

struct CardNumberLine
{
    int month = 0;
    QString client_code;
    QString material_code;
    int number = 0;
};

QString card_numbering_path(const DataFolder &data, int year);

// The lines that can be read; a line that cannot is kept in the file but
// never gives a number. Missing when the file does not exist.
Result read_card_numbers(const QString &path, QList<CardNumberLine> *lines);

// The stored number of a card, if any.
std::optional<int> stored_card_number(const QList<CardNumberLine> &lines, int month,
                                      const QString &client_code, const QString &material_code);
// One more than the client's largest number, its hand-set lines included; 1
// for a client without any.
int next_card_number(const QList<CardNumberLine> &lines, const QString &client_code);

// The card's number: the stored one, or the client's next one, recorded at
// once (`fresh` then true). A failed write is the write error numbered 30
// (the scratch file) or 31 (its taking the file's place).
Result reserve_card_number(const DataFolder &data, int year, int month, const QString &client_code,
                           const QString &material_code, int *number, bool *fresh);
// Gives a fresh number back when its card was not written, unless another
// station has changed that card's line since.
Result release_card_number(const DataFolder &data, int year, int month, const QString &client_code,
                           const QString &material_code, int number);

// The next number the client's card of the year gets (for the operator to
// change it).
Result client_next_card_number(const DataFolder &data, int year, const QString &client_code,
                               int *number);

// Makes `next` the client's next number from `month` on: the client's
// lines of that month and later go (their cards get new numbers when
// generated again), and a hand-set line records next - 1.
Result set_next_card_number(const DataFolder &data, int year, int month, const QString &client_code,
                            int next);
