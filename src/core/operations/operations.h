#pragma once

#include "core/masterdata/client_record.h"
#include "core/masterdata/material_record.h"
#include "core/operations/queries.h"
#include "core/scale/auto_capture.h"
#include "core/station/station.h"
#include "core/store/record.h"
#include "core/store/result.h"
#include "core/weighing/weighing_change.h"

#include <QString>
#include <QStringList>

#include <functional>

// Every change the program makes to the data folder. Each one takes the
// data-folder lock, undoes an operation another station left unfinished,
// checks under the lock that what it changes is still there, and writes all
// of its files or none of them (see DataOperation). Windows call these and
// show the result; they never write a data file themselves.
//
// Storing the weighing document, the one change that also prints, is
// store_weighing (store_weighing.h); it is built from the same pieces.
//
// Nothing else opens a data operation or takes the folder's lock
// (scripts/check-layers.sh fails otherwise): a feature above this folder
// that keeps a file of its own in the data folder (report templates, the
// transfer cards' numbers, the remote log's outbox) changes it through
// run_data_operation.

// --- the one way to run a change ------------------------------------------------

// How a change keeps the folder whole.
enum class DataChange
{
    // Several files, all or none: the writes `change` makes are collected
    // and written together when it comes to Done (a journalled operation,
    // see DataOperation); anything else drops them. An operation another
    // station left unfinished is undone first.
    Whole,
    // One file replaced whole or appended to, which is safe on its own: only
    // the lock is held, so another station's change of the same file comes
    // before or after, never between the read and the write; the writes go
    // straight to the disk with their own step numbers. An operation a dead
    // station left unfinished is undone first here too, so `change` never
    // sees (nor keeps, nor appends behind) a line that is not committed:
    // this is also how a reader of an outbox reads only committed lines.
    OneFile,
};

// Runs `change` as one change of the data folder named `name` (the name
// another station waiting for the lock is shown). Failed without calling
// `change` when the lock cannot be had within `wait_ms` (0: the lock's usual
// wait) or an unfinished operation cannot be undone. Returns what `change`
// returned, or the commit's failure.
Result run_data_operation(const QString &data_dir, const QString &name, DataChange kind,
                          const std::function<Result()> &change, int wait_ms = 0);

// Hands `result` back after telling the station's listeners (Station::changes)
// that `what` changed, when it did: Done, and Gone too, since a weighing or
// line another station took away means the lists showing it are out of date.
// A refusal or a failure changed nothing and tells nothing. Every operation
// below that changes what a window shows ends through this.
Result announced(const Station &station, DataKinds what, const Result &result);

// --- weighings ----------------------------------------------------------------

// What the operator is told when the weighing a change works on is no longer
// stored: another station finished, removed or deleted it first.
QString weighing_gone_text(const Station &station, const OpenWeighingKey &key);
QString weighing_gone_text(const Station &station, const FinishedWeighingKey &key);

// A new document number: under the lock the counter is read (with its
// reset rule), its number taken and the next one written, so no two
// documents of the stations sharing the folder get the same number and the
// counter never goes back. The station's counter follows.
Result reserve_document_number(Station &station, int *number);

// The open weighing and its entries leave the yard (SBdel_site). Gone when
// another station finished or removed it first.
Result remove_open_weighing(const Station &station, const OpenWeighingKey &key);

// A finished weighing and its entries are deleted and the stock change it
// made is undone, together (SBdel_last). Gone when it is no longer in its
// file; the stock is then left alone.
// `within_delete` is told of each record deleted, inside the operation (the
// webhooks' line of the deletion goes with it or not at all); its failure
// deletes nothing.
Result delete_finished_weighing(
    const Station &station, const FinishedWeighingKey &key,
    const std::function<Result(const w_record &record, WeighingChange change)> &within_delete = {});

// The tare of a vehicle and trailer taken now (BBweight_car_tare).
Result store_vehicle_tare(const Station &station, const QString &registry, const QString &trailer,
                          double mass);

// Adds to the stock of the material named `name`; every line of the name
// or none (a line whose stock is not a number stops it).
Result add_material_stock(const Station &station, const QString &name, double amount);

// The weighing document of an open or finished weighing, as stored now.
struct StoredWeighing
{
    Result result; // Gone when the weighing is no longer there
    w_record record;
    QString line;         // the line as stored
    int entry_count = -1; // entries of a visit of several portions; -1 none
};
StoredWeighing load_open_weighing(const Station &station, const OpenWeighingKey &key);
StoredWeighing load_finished_weighing(const Station &station, const FinishedWeighingKey &key);

// --- master data ----------------------------------------------------------------

// The code the editor proposes for a new client or material: one more than
// the greatest numeric code in the file now. The add checks it again.
QString client_next_code(const Station &station);
QString material_next_code(const Station &station);

// Adds a client. When the code is still the one proposed and another
// station took it meanwhile, the next free code is given instead; `client`
// holds what was stored.
Result client_add(const Station &station, client_record *client, const QString &proposed_code);
// The client a list row showed, as stored now (Gone when changed elsewhere).
Result client_find(const Station &station, const QString &code, const QString &name,
                   client_record *found);
// Replaces (or removes) every line equal to `old`; Gone when none is left.
Result client_change(const Station &station, const client_record &old,
                     const client_record &changed);
Result client_remove(const Station &station, const client_record &old);

Result material_add(const Station &station, m_record *material, const QString &proposed_code);
Result material_find(const Station &station, const QString &code, const QString &name,
                     m_record *found);
Result material_change(const Station &station, const m_record &old, const m_record &changed);
Result material_remove(const Station &station, const m_record &old);

// Vehicles are known by their whole line.
Result vehicle_add(const Station &station, const QString &line);
Result vehicle_change(const Station &station, const QString &old_line, const QString &line);
Result vehicle_remove(const Station &station, const QString &old_line);

// Word lists (packaging, places, remarks).
Result word_add(const Station &station, WordList list, const QString &word);
Result word_remove(const Station &station, WordList list, const QString &word);

// --- operators ------------------------------------------------------------------

// The operators as operator.txt holds them now. A missing file is created
// (inside the data-folder lock) with the administrator and the default
// password; a file that cannot be created fails with the creation message.
Result operators_load(const DataFolder &data, OperatorList *operators);

// The changes of the operators window. Each reads the file afresh under the
// data-folder lock, checks there what it needs, and writes the whole file
// back, so two stations changing operators at once lose neither change.
// `operators` gets the list as it now stands, whatever the outcome. A
// refusal (blank name, a name taken, a blank password, the administrator)
// fails with the message-table key of its message; nothing is written then.
// So does a name or password with a character the file cannot hold.
// Names and passwords are cut to 32 characters first.
Result operator_add(const DataFolder &data, const MessageTable &messages, const QString &name,
                    const QString &password, OperatorList *operators);
// Gone when no operator of that exact name is left.
Result operator_remove(const DataFolder &data, const MessageTable &messages, const QString &name,
                       OperatorList *operators);
Result operator_set_password(const DataFolder &data, const MessageTable &messages,
                             const QString &name, const QString &password, OperatorList *operators);

// --- the folder itself ----------------------------------------------------------

// At start-up: an operation left unfinished is undone and the scratch files
// of stations that died are removed.
Result tidy_data_folder(const Station &station);

// The whole data folder packed into one zip archive between two changes
// (see archive_data_folder).
Result pack_data_folder(const Station &station, const QString &archive_path,
                        const std::function<void(int percent)> &progress = {});

// The name of this machine as the data folder's scratch files and the
// remote log know it.
QString station_host_name();

// --- automatically captured weighings ---------------------------------------------

// Appends captured weighings to auto_waga.txt, waiting at most `wait_ms`
// for the lock: another station may be removing used captures, and a line
// appended to a file being replaced would be lost with it.
Result append_captured_weighings(const Station &station, const QStringList &lines, int wait_ms);

// One platform visit of the unattended lane appended to przejazdy.txt.
struct Visit;
Result append_visit(const Station &station, const Visit &visit);
// The same as the writer a Scale (and its AutoCapture) is built with.
CaptureStore captured_weighings_store(const Station &station);

// Removes every line of auto_waga.txt whose time is one of `times`: a capture
// used by a weighing, or deleted by the operator. Only the lines named go, so
// a capture written meanwhile by the capturing station stays. `affected`
// counts the lines removed; Missing when there is no file.
Result remove_captured_weighings(const Station &station, const QStringList &times);
// Inside the operation of the weighing that takes the captured weighing of
// `time`: its line leaves auto_waga.txt with that weighing, all or nothing.
// Failed (nothing to be stored) when the line is no longer there: another
// station, or this one before a crash, weighed it already.
Result consume_captured_weighing(const Station &station, const QString &time);
